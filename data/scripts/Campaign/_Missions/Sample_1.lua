-- The sample campaign's first mission: the player's dynasty is to hold some money.

function CheckStart()
  return true
end

function Start()
end

function CheckEnd()
  return HasProperty("Source", "Won") and GetProperty("Source", "Won") == 1
end

-- The mission won, the campaign is over: back to the start menu.
function End()
  CampaignExit(true)
end
