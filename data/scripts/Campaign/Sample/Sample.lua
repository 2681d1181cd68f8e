-- The sample campaign: one player in the sample world, two towns and a trading post. What it
-- does not say itself comes from the default campaign.
Include("Campaign/DefaultCampaign.lua")

function GetWorld()
  return "Sample.wld"
end

function Prepare()
  return ""
end

-- The player's dynasty starts as a computer dynasty does: its head at 30, the purse of a starting
-- merchant and the free residence nearest to the spawn point as its home. Without them a dynasty
-- left alone has nowhere to live, nothing to buy a workshop with, and a head drawn an age of 16 to
-- 75 who may die within days.
function CreatePlayerDynasty(Color, Spawnpoint, PlayerName, PeerID, DescName)
  local Result = DefaultCreatePlayerDynasty(Color, Spawnpoint, PlayerName, PeerID, DescName)
  if Result ~= "" then
    return Result
  end
  SimSetAge("PlayerCharacter", 30)
  CreditMoney("PlayerDynasty", 15000, "IncomeOther")
  if FindNearestBuilding(Spawnpoint, 1, 2, -1, true, "PlayerHome") then
    BuildingBuy("PlayerHome", "PlayerCharacter", 2)
  end
  return ""
end

-- A computer dynasty starts as the default one and gets the purse of a starting merchant and a
-- home: the free residence nearest to its spawn point, taken without paying. Without a home and a
-- workshop a computer dynasty dies within a few hours; the purse lets it buy its first workshop.
-- Its head is its only member and would be drawn an age of 16 to 75: an old one dies within days
-- and his dynasty with him. He starts at 30, which leaves him at least eight rounds.
function CreateComputerDynasty(Color, Spawnpoint)
  local Result = DefaultCreateComputerDynasty(Color, Spawnpoint)
  if Result ~= "" then
    return Result
  end
  SimSetAge("ComputerHead", 30)
  CreditMoney("ComputerDynasty", 15000, "IncomeOther")
  if FindNearestBuilding(Spawnpoint, 1, 2, -1, true, "ComputerHome") then
    BuildingBuy("ComputerHome", "ComputerHead", 2)
  end
  return ""
end

function Start()
  return ""
end

function GameStart()
end

function InitCameraPosition()
end
