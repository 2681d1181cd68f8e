-- How the campaigns of the sample world start a dynasty: as the default campaign does, then its
-- head at 30, the purse of a starting merchant and the free residence nearest to the spawn point
-- as its home, taken without paying. Without them a dynasty left alone has nowhere to live,
-- nothing to buy a workshop with, and a head drawn an age of 16 to 75 who may die within days,
-- his dynasty with him; at 30 he has at least eight rounds. Global values (assigned, so their
-- names stay as they are) that a campaign including this file calls from its own functions.
Include("Campaign/DefaultCampaign.lua")

SampleEndowDynasty = function(Head, Dynasty, Spawnpoint, Home)
  SimSetAge(Head, 30)
  CreditMoney(Dynasty, 15000, "IncomeOther")
  if FindNearestBuilding(Spawnpoint, 1, 2, -1, true, Home) then
    BuildingBuy(Home, Head, 2)
  end
end

SampleCreatePlayerDynasty = function(Color, Spawnpoint, PlayerName, PeerID, DescName)
  local Result = DefaultCreatePlayerDynasty(Color, Spawnpoint, PlayerName, PeerID, DescName)
  if Result ~= "" then
    return Result
  end
  SampleEndowDynasty("PlayerCharacter", "PlayerDynasty", Spawnpoint, "PlayerHome")
  return ""
end

SampleCreateComputerDynasty = function(Color, Spawnpoint)
  local Result = DefaultCreateComputerDynasty(Color, Spawnpoint)
  if Result ~= "" then
    return Result
  end
  SampleEndowDynasty("ComputerHead", "ComputerDynasty", Spawnpoint, "ComputerHome")
  return ""
end

-- The sample world's calendar and the outdoor camera's bounds: spring of 1400 from midnight of
-- round 0, four years a round, and the camera kept over the terrain (257 points 32 units apart,
-- centred on the origin).
SamplePrepareCalendarAndView = function()
  SetTime(EN_SEASON_SPRING, 1400, 0, 0)
  ScenarioSetYearsPerRound(4)
  ScenarioSetOutdoorScrollBoundaries(-4096, -4096, 4096, -4096, 4096, 4096, -4096, 4096)
end

-- Every town of the sample keeps a tavern at work from the start: where none has an owner, a free
-- one is handed to a new shadow dynasty of the town, or one is built for it where a plot is free.
-- A place without plots (the trading post) gets none.
SampleCheckWorkingPlaces = function()
  local tavern = Name2BuildingType("tavern")
  local towns = ScenarioGetObjects("Settlement", 0, "SampleTown")
  if not towns or tavern == 0 then
    return
  end
  for i = 0, towns - 1 do
    AICheckWorkingPlace("SampleTown" .. i, tavern, 1)
  end
end
