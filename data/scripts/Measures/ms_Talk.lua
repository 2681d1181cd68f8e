-- A talk with another sim ("Destination"): the talker greets the other and gestures while they
-- talk, and learns what the other knows (Talk gives how many things it learnt). The greeting
-- does not hold the talk up: the talker goes on while it is shown.

function Run()
  if not AliasExists("Destination") then
    return
  end
  StartEmote("", "TALK", 4)
  MsgSayNoWait("", "@L_MEASURE_Talk_LINE_+0", GetName(""))
  PlayAnimation("", "talk")
  SetData("Learnt", Talk("", "Destination", false))
end

function CleanUp()
  StopEmote("")
end
