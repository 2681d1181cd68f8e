-- The endless game: the sample world with no goal and no end, the campaign a new game starts when
-- nothing else is named. What it does not say itself comes from the default campaign; its
-- dynasties start as the sample world's campaigns start them.
Include("Campaign/SampleStart.lua")

function GetWorld()
  return "Sample.wld"
end

function Prepare()
  SamplePrepareCalendarAndView()
  return ""
end

function CreatePlayerDynasty(Color, Spawnpoint, PlayerName, PeerID, DescName)
  return SampleCreatePlayerDynasty(Color, Spawnpoint, PlayerName, PeerID, DescName)
end

function CreateComputerDynasty(Color, Spawnpoint)
  return SampleCreateComputerDynasty(Color, Spawnpoint)
end

function Start()
  return ""
end

-- The game a player starts opens with a tavern at work in every town. The sample campaign, on
-- which the tests measure the towns as the world file left them, does not check.
function GameStart()
  SampleCheckWorkingPlaces()
end

function InitCameraPosition()
end
