-- The waiting wrappers of the game's binding, run as scheduled scripts against stand-ins of the
-- functions they call (the message, animation and squad functions come with their own topics).
-- The stand-ins are assigned, not declared, so that their names stay global.

CMsgSay = function(Target, Speaker, JumpToTarget, PanelParam, Wait, Label)
  msgCalls = (msgCalls or 0) + 1
  msgTarget = Target
  return msgResult, 7, msgFadeOut
end

DynastyIsAI = function(Target)
  return Target == "OtherDynasty"
end

CLoopAnimation = function(Object, Name, Layer)
  loopCalls = (loopCalls or "") .. Name .. ";"
  return 1.5
end

SquadIsReady = function(SquadAlias)
  return false
end

function Say()
  said = MsgSay("Sim", "@L_TEST", 3, "x")
end

function AskComputer()
  answer = MsgSayInteraction("OtherDynasty", "Sim", 0, "", function(arg) return "AI" .. arg[1] end, "@L_TEST", 5)
end

function AskPlayer()
  answer = MsgSayInteraction("Dynasty", "Sim", 0, "", nil, "@L_TEST")
end

function Loop()
  looped = LoopAnimation("Sim", "dance", 2)
end

function WaitForSquad()
  SquadWait("Sim")
  squadDone = true
end
