-- The scenario functions on the sample world, run for the player's character inside the
-- simulation step (aliases "Sim", "Dynasty", "Other", "OtherDynasty", "Building", "Settlement").
Include("Test/Binding/Cases.lua")

function Run()
  local item, value, post = ScenarioGetKontorGoodInfo(0)
  local none = {ScenarioGetKontorGoodInfo(15)}
  failures = CheckRows({
    {"the world handed back", GetScenario("World"), true},
    {"a single-player game", IsMultiplayerGame(), false},
    -- scroll boundaries: four whole pairs or nothing
    {"three pairs change nothing", ScenarioSetOutdoorScrollBoundaries(1, 2, 3, 4, 5, 6), false},
    {"four pairs", ScenarioSetOutdoorScrollBoundaries(10, 20, 30, 20, 30, 40, 10, 40), true},
    -- the trading posts' goods
    {"fifteen goods", ScenarioGetKontorGoodCount(), 15},
    {"the first good's item", item ~= nil, true},
    {"its value", value ~= nil, true},
    {"its trading post", post ~= nil, true},
    {"nothing for 15", #none, 0},
    -- tables
    {"an item beyond the table", ScenarioGetItemIdByNumber(ScenarioGetItemIdCount()), -1},
    {"an item before it", ScenarioGetItemIdByNumber(-1), -1},
    {"the first item", ScenarioGetItemIdByNumber(0) >= 0, true},
    {"a building of no class", ScenarioFindBuildingProto(99), -1},
    {"any building", ScenarioFindBuildingProto() > 0, true},
    -- objects by class
    {"the sims", ScenarioGetObjects("Sim", 0, "S") > 1, true},
    {"the first is named", AliasExists("S0"), true},
    {"two at most", ScenarioGetObjects("cl_Sim", 2, "Two"), 2},
    {"no third", AliasExists("Two2"), false},
    {"an unknown class", ScenarioGetObjects("Juggler", 0, "J"), false},
    {"a class without objects", ScenarioGetObjects("Root", 0, "R"), 0},
    {"by name: none", ScenarioGetObjectByName("Sim", "Nobody at all", "Named"), false},
    {"at random", ScenarioGetRandomObject("Building", "Any"), true},
    {"no random one of none", ScenarioGetRandomObject("Juggler", "Any"), false},
    -- positions and the AI
    {"a position", ScenarioCreatePosition(100, 120, "Here"), true},
    {"an object at it", Position2OrvelObject("Here", "There"), true},
    {"a resource of no prototype", ScenarioCreateResource("Here", "Juggling", "Res"), false},
    {"the AI paused", ScenarioPauseAI(true), true},
    {"paused again", ScenarioPauseAI(true), true},
    {"no enemies held back", ScenarioGetUnspawnedEnemiesCount(), 0},
    {"the capital cleared", ScenarioSetImperialCapital("Sim"), true},
    {"no capital", ScenarioGetImperialCapitalId(), -1},
    {"none handed back", ScenarioGetImperialCapital("Capital"), false},
    {"the capital set", ScenarioSetImperialCapital("Settlement"), true},
    {"and handed back", ScenarioGetImperialCapital("Capital") and GetID("Capital") == GetID("Settlement"), true},
  })
end
