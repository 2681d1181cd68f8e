-- A talk with another sim ("Destination"): the talker greets the other and gestures while they
-- talk, and learns what the other knows (Talk gives how many things it learnt). The talker's
-- player sees a speech bubble above the talker while the talk lasts, and the greeting for as long
-- as it takes to read.

function Run()
  if not AliasExists("Destination") then
    return
  end
  StartEmote("", "TALK", 4)
  ShowOverheadSymbol("", false, false, "Bubble", "@L_MEASURE_Talk_SYMBOL_+0")
  MsgSay("", "@L_MEASURE_Talk_LINE_+0", GetName(""))
  PlayAnimation("", "talk")
  SetData("Learnt", Talk("", "Destination", false))
end

function CleanUp()
  RemoveOverheadSymbol("Bubble")
  StopEmote("")
end
