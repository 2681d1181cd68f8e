-- The town functions' failure values, family by family, on the sample world for the player's
-- character (aliases "Sim", "Other", "Building", "Settlement", "Gone", a sim that has left the
-- world; "Nobody" names nothing). Each misuse gives its row's failure value and the script goes on.
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    -- the settlement and its state
    {"no settlement of nothing", GetSettlement("Nobody", "T"), false},
    {"no settlement ID of one gone", GetSettlementID("Gone"), -1},
    {"no nearest settlement without a name", GetNearestSettlement("Sim"), false},
    {"a sim is no trading post", CityIsKontor("Sim"), false},
    {"no level of a building", CityGetLevel("Building"), -1},
    {"no label without a level", CityLevel2Label(), ""},
    {"no citizens of nothing", CityGetCitizenCount("Nobody"), -1},
    {"no list without a name", CityGetDynastyCharList("Settlement"), nil},
    {"no crime rate of a sim", CityGetCrimeRate("Sim"), -1},
    {"no crime change without a change", CityModifyCrimeRate("Settlement"), -1},
    {"no worker hut level of one gone", CityGetMaxWorkerhutLevel("Gone"), -1},
    {"no worker hut level 0", CitySetMaxWorkerhutLevel("Settlement", 0), false},
    {"no worker hut level by default", CitySetMaxWorkerhutLevel("Settlement"), false},
    {"no fixed price of item 0", CitySetFixedPrice("Settlement", 0, 5, 5, 1), false},
    {"no fixed price of an unknown item", CitySetFixedPrice("Settlement", "Moonstone"), false},
    {"no market of a building", CityGetLocalMarket("Building", "M"), false},
    {"no seller without a count", CityGetSeller("Settlement", "Sim", 3), -1},
    {"no seller of item 0", CityGetSeller("Settlement", "Sim", 0, 1, "S"), -1},
    {"no servants of nothing", CityGetServantCount("Nobody"), 0},
    {"no servant -1", CityGetServant("Settlement", -1, 0, "S"), false},
    {"no servant by default", CityGetServant("Settlement", nil, nil, "S"), false},
    -- the schedule
    {"no events of a sim", CityGetNumEvents("Sim"), 0},
    {"no event beyond the schedule", CityGetEventText("Settlement", 9999), "invalid event index"},
    {"no event text of nothing", CityGetEventText("Nobody", 0), "invalid event index"},
    {"no time of a building", SettlementEventGetTime("Building"), 0},
    -- buildings of a town
    {"no buildings of nothing", CityGetBuildingCount("Nobody"), 0},
    {"no aliases without a prefix", CityGetBuildings("Settlement"), false},
    {"no aliases of a sim", CityGetBuildings("Sim", -1, -1, -1, -1, 2, "B"), false},
    {"no nearest building of a building", CityGetNearestBuilding("Settlement", "Building", -1, -1, -1, -1, 2, "N"), false},
    {"no random building of one gone", CityGetRandomBuilding("Gone", -1, -1, -1, -1, 2, "R"), false},
    {"no building named so", CityGetBuildingByName("Settlement", "No such house", "B"), false},
    {"no workshop for a building", CityGetBuildingForCharacter("Settlement", "Building", 2, "W"), false},
    {"no workshops of class -5", CityGetBuildingCountForCharacter("Settlement", -5), 0},
    {"no building of proto -1", CityBuildNewBuilding("Settlement", -1, nil, "New"), false},
    {"no building for nothing", CityBuildNewBuilding("Nobody", 1, nil, "New"), false},
    -- places and the black board
    {"no crowded place of a building", CityFindCrowdedPlace("Building", "Sim", "P"), 0},
    {"no pamphlet by a building", BlackBoardAddPamphlet("Building", "Building", "@L_X"), -1},
    {"no pamphlet removed that is not there", BlackBoardRemovePamphlet("Building", 3), false},
  })
end
