-- The sample campaign's first mission: the player's dynasty is to hold some money.

function CheckStart()
  return true
end

function Start()
  SetMainQuest("Sample")
  SetQuestTitle("@L_MISSION_SAMPLE_1_TITLE_+0")
  SetQuestDescription("@L_MISSION_SAMPLE_1_TEXT_+0", true)
  SetQuestSource("Source")
  SetQuestDestination("Source")
  SetMainQuestTitle("Sample", "@L_MISSION_SAMPLE_TITLE_+0")
  SetMainQuestDescription("Sample", "@L_MISSION_SAMPLE_TEXT_+0")
end

function CheckEnd()
  return HasProperty("Source", "Won") and GetProperty("Source", "Won") == 1
end

-- The mission won, the campaign is over: back to the start menu.
function End()
  CampaignExit(true)
end
