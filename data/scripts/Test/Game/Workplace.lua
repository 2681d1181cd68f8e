-- The building, worker and home functions' failure values and the edge cases of their rows, run
-- for the player's character inside the simulation step on the sample world (aliases "Sim",
-- "Dynasty", "Other", "Building" (the first building, the town hall, of no dynasty),
-- "Settlement", "Gone", a sim that has left the world, and "GoneBuilding", a building that has).
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    -- type data and prices
    {"no prototype 0 or less", GetBuildingBasePrice(0), -1},
    {"no row", BuildingGetPriceProto(99999), -1},
    {"no hit points of no row", BuildingGetBaseHP(99999), -1},
    {"a sim has no level", BuildingGetLevel("Sim"), -1},
    {"a removed building has none", BuildingGetLevel("GoneBuilding"), -1},
    {"no fixed costs of a sim", BuildingGetFixedCosts("Sim"), 0},
    {"an unknown AI setting", BuildingGetAISetting("Building", "Juggling"), -1},
    {"no item", BuildingCanProduce("Building", "NoSuchThing"), false},
    -- owner, sale, level-up
    {"no owner of a town hall", BuildingGetOwner("Building", "NoOwner"), false},
    {"a sim is sold nothing", BuildingSetForSale("Sim", true), false},
    {"a town hall is no dynasty's to buy with a building", BuildingBuy("Building", "Building"), false},
    {"no level-up to a prototype that is no next level", BuildingLevelMeUp("Building", 4), false},
    -- the building's objects
    {"a list of a sim pushes nothing", #{BuildingGetInsideSimList("Sim", "List")}, 0},
    {"no cart 99", BuildingGetCart("Building", 99, "NoCart"), false},
    {"no flag without a model", BuildingGetFlag("Building", "NoFlag"), 0},
    {"no water position set", BuildingGetWaterPos("Building", false, "NoWater"), false},
    {"no guard for a sim", CreateBuildingGuard("Sim", "Dog"), -1},
    -- a dynasty's buildings
    {"no dynasty: no workshops, not even 0", GetMaxWorkshopCount("Building"), false},
    {"no dynasty: no buildings", DynastyGetBuildingCount("Building"), 0},
    {"no dynasty: nothing drawn", DynastyGetRandomBuilding("Building", nil, nil, "NoDraw"), false},
    {"nothing of class 999", FindNearestBuilding("Sim", 999, -1, -1, false, "NoNear"), false},
    -- workers
    {"a worker of no building", FindWorker("Sim", "NoWorker"), "WrongParams"},
    {"no name to hand it back", FindWorker("Building"), "WrongParams"},
    {"no employer", SimCanBeHired("Sim", "Nobody"), "WrongParams"},
    {"no sim to hire", SimHire("Building", "Building"), "WrongParams"},
    {"a dynasty's member is nobody's worker", SimCanBeHired("Sim", "Building", false), "NoHire"},
    {"no worker -1", BuildingGetWorker("Building", -1, "NoWorker"), false},
    {"no employees of no dynasty", DynastyGetWorker("Building", -1, 0, "NoHand"), false},
    {"the wage of no sim", SimGetWage("Building"), 1},
    {"no working place of a building", SimGetWorkingPlaceID("Building"), -1},
    {"no production found: nothing pushed", #{SimFindProduction("Building")}, 0},
    {"no producers of item 0", BuildingGetProducerCount("Building", PT_ITEM, 0), 0},
    -- homes
    {"no home of no object", GetHomeBuildingId("Nobody"), -1},
    {"a dynasty's head moves, a building does not", ChangeResidence("Building", "Building"), false},
    {"a sim outdoors is in no room", GetInsideRoom("Sim", "NoRoom"), false},
  })
end
