-- The endless game: the sample world with no goal and no end, the campaign a new game starts when
-- nothing else is named. What it does not say itself comes from the default campaign.
Include("Campaign/DefaultCampaign.lua")

function GetWorld()
  return "Sample.wld"
end

function Prepare()
  return ""
end

-- A computer dynasty gets a head of 30 (old heads die within days, and their dynasty with them),
-- the purse of a starting merchant, and the free residence nearest to its spawn point as its home.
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
