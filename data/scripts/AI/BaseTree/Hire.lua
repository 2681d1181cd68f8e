-- Staff: a workshop of the dynasty with room for one more worker, for whom its town has a
-- candidate, gets one; the dynasty's head runs the hiring measure on it.
Include("Library/ai.lua")

local kWorkshopClass = 2

-- The first workshop of the dynasty that can take a worker its town offers, as "Shop".
local function ShopWithRoom()
  for i = 0, DynastyGetBuildingCount2("dynasty") - 1 do
    if DynastyGetBuilding2("dynasty", i, "Shop") and BuildingGetClass("Shop") == kWorkshopClass and
       BuildingCanHireNewWorker("Shop") and FindWorker("Shop", "Candidate") == "" then
      return true
    end
  end
  return false
end

function Weight()
  if ShopWithRoom() then
    return 2
  end
  return 0
end

function Execute()
  return ShopWithRoom() and DynastyGetMember("dynasty", 0, "Head") and
         AIPlanStart("Hire", "Head", "Shop", "HireWorker")
end
