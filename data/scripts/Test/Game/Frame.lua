-- The frame of the game's script functions on the sample world, run for the player's character
-- inside the simulation step (aliases "Sim", "Dynasty", "Other", "OtherDynasty", "Building",
-- "Settlement", and "Gone", a sim that has left the world).
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    -- constants of the package
    {"handicraft is 7", ITEM_CATEGORY_HANDICRAFT, 7},
    {"the doctor's title", NOBILITY_DOCTOR, 20},
    {"an unknown squad", SQUAD_UNKNOWN, -1},
    {"a skill", SECRET_KNOWLEDGE, 10},
    -- misuse gives the failure value and the script goes on
    {"no arguments", SimSetAge(), false},
    {"an alias of the wrong type", SimSetAge({}, 30), false},
    {"an unknown alias", SimSetAge("Nobody", 30), false},
    {"a sim that left the world", SimSetAge("Gone", 30), false},
    {"an object of another class", SimSetAge("Building", 30), false},
    {"a number for an integer", SimSetAge("Sim", "x"), false},
    {"too many arguments", SimSetAge("Sim", 30, 1), false},
    {"a numeric string for an integer", SimSetAge("Sim", "31"), true},
    {"the empty alias is the context object", SimSetAge("", 32), true},
    {"an animation of nobody lasts 0", CPlayAnimation("Nobody", "walk"), 0},
    {"no weather value 4", Weather_GetValue(4), 0},
    {"money to a dynasty", CreditMoney("Dynasty", 10, "IncomeOther"), true},
    -- objects handed back
    {"the nearest building", FindNearestBuilding("Sim", -1, -1, -1, false, "Near"), true},
    {"it is aliased", AliasExists("Near"), true},
    {"a building of no class", FindNearestBuilding("Sim", 999, -1, -1, false, "None"), false},
    {"no alias for nothing", AliasExists("None"), false},
    -- scheduled calls
    {"a call in two hours", CreateScriptcall("frame_call", 2, "Test/Game/Frame.lua", "Called", "Sim"), true},
    {"a call with a destination", CreateScriptcall("frame_call", 1, "Test/Game/Frame.lua", "Called", "Sim",
                                                   "Building", "p"), true},
    {"a script outside the folder", CreateScriptcall("frame_bad", 1, "../Frame.lua", "Called", "Sim"), false},
    {"no owner", CreateScriptcall("frame_bad", 1, "Test/Game/Frame.lua", "Called", "Nobody"), false},
    {"removed by name", RemoveScriptcall("frame_call"), true},
    {"a state call", NotifyOnStateChange("Sim", 3, "Test/Game/Frame.lua", "Called"), true},
    {"no state 64", NotifyOnStateChange("Sim", 64, "Test/Game/Frame.lua", "Called"), false},
  })
end

-- The function the scheduled calls name: it counts its calls and keeps what it was given.
function Called(Param, State)
  calledCount = (calledCount or 0) + 1
  calledWith = Param .. "/" .. State
  if AliasExists("Destination") then calledDestination = GetID("Destination") end
end

-- A state call's function: the state's name and whether the object has the state as it runs.
function SeenState(Param, State)
  local has = "false"
  if HasStateNow(State) then has = "true" end
  seenStates = (seenStates or "") .. Param .. ":" .. has .. ";"
end
