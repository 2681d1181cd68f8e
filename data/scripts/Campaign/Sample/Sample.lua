-- The sample campaign: one player in the sample world, two towns and a trading post. What it
-- does not say itself comes from the default campaign.
Include("Campaign/DefaultCampaign.lua")

function GetWorld()
  return "Sample.wld"
end

function Prepare()
  return ""
end

function Start()
  return ""
end

function GameStart()
end

function InitCameraPosition()
end
