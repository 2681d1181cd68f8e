-- Expand: a computer dynasty with money to spare buys the workshop its labour planner would
-- choose, its head signing, while its standing allows one more; where its title's workshop limit
-- stops it, the head buys the next title; otherwise one of its workshops rises to the next level.
-- A reserve stays for wages and upkeep.
Include("Library/ai.lua")

local kReserve = 5000
local kWorkshopClass = 2

function Weight()
  if GetMoney("dynasty") < kReserve + 1000 then
    return 0
  end
  return 1
end

local function Buy()
  if not CanBuildWorkshop("dynasty") or
     not DynastyFindNewBuilding("dynasty", BM_NORMAL, "NewShop") or
     not DynastyGetMember("dynasty", 0, "Head") then
    return false
  end
  local price = BuildingGetBuyPrice("NewShop")
  if price < 0 or GetMoney("dynasty") - price < kReserve then
    return false
  end
  if not BuildingBuy("NewShop", "Head") then
    return false
  end
  LogMessage("AI plan Expand: dynasty " .. GetID("dynasty") .. " buys a workshop")
  return true
end

-- A dynasty at its title's workshop limit rises a rank: its head runs the title's purchase,
-- which the dynasty pays at the table's price.
local function RiseInRank()
  if CanBuildWorkshop("dynasty") or not DynastyGetMember("dynasty", 0, "Head") or
     GetNobilityTitle("Head", true) then
    return false
  end
  local price = GetDatabaseValue("NobilityTitle", GetNobilityTitle("Head") + 1, "price")
  if price == "" or GetMoney("dynasty") - price < kReserve then
    return false
  end
  return AIPlanStart("Expand", "Head", "Head", "BuyNobilityTitle")
end

-- A workshop at its first level, not yet rising, rises to the next; the dynasty pays the
-- difference of the two prices.
local function LevelUp()
  for i = 0, DynastyGetBuildingCount2("dynasty") - 1 do
    if DynastyGetBuilding2("dynasty", i, "Shop") and BuildingGetClass("Shop") == kWorkshopClass and
       BuildingGetLevel("Shop") == 1 and not HasProperty("Shop", "LevelUpProto") and
       BuildingLevelMeUp("Shop") then
      local cost = BuildingGetPriceProto(GetProperty("Shop", "LevelUpProto")) -
                   BuildingGetPriceProto(BuildingGetProto("Shop"))
      if cost > 0 then
        SpendMoney("dynasty", cost, "BuildingBought")
      end
      LogMessage("AI plan Expand: dynasty " .. GetID("dynasty") .. " raises a workshop")
      return true
    end
  end
  return false
end

function Execute()
  return Buy() or RiseInRank() or LevelUp()
end
