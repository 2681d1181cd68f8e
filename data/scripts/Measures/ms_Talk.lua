-- A talk with another sim ("Destination"): the talker greets the other and gestures while they
-- talk, and learns what the other knows (Talk gives how many things it learnt). A player's
-- talker waits until the player has read the greeting; a computer's goes on at once.

function Run()
  if not AliasExists("Destination") then
    return
  end
  StartEmote("", "talk", 4)
  if DynastyIsPlayer("") then
    MsgSay("", "@L_MEASURE_Talk_LINE_+0", GetName(""))
  else
    MsgSayNoWait("", "@L_MEASURE_Talk_LINE_+0", GetName(""))
  end
  PlayAnimation("", "talk")
  SetData("Learnt", Talk("", "Destination", false))
end

function CleanUp()
  StopEmote("")
end
