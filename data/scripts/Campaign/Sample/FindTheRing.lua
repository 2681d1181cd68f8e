-- A quest of the sample campaign: a townsman lost his ring and asks whoever talks to him to find
-- it. It asks nothing to start and is done once the actor has talked to him again; it is handed
-- in with him.

function Bind()
  if AliasExists("Source") then
    SetQuestSource("Source")
  end
  return true
end

function CheckStart()
  return true
end

function Start()
  SetData("Asked", 1)
  SetQuestTitle("@L_QUEST_FINDTHERING_TITLE_+0")
  SetQuestDescription("@L_QUEST_FINDTHERING_TEXT_+0", true, GetName("Source"))
  if AliasExists("Source") then
    SetQuestDestination("Source")
  end
end

function Run()
  SetData("Found", 1)
  SetQuestDescription("@L_QUEST_FINDTHERING_TEXT_+1", false)
end

function CheckEnd()
  return HasData("Found")
end

function End()
  RemoveData("Asked")
end
