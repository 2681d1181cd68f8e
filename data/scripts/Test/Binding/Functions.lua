-- The framework's global functions, run for the owner's measure context (a measure driven by
-- the player, interrupt value 25; aliases "Owner" and "Other", 5 units apart, and "House").
Include("Test/Binding/Cases.lua")

local alive = "__F((Object.Property.Health > 0))"

function Run()
  failures = CheckRows({
    -- properties
    {"set on an unknown alias", SetProperty("Nobody", "Gold", 1), false},
    {"set a whole number", SetProperty("Owner", "Gold", 2.5) and SetProperty("Owner", "Gold", 3), true},
    {"whole number read", GetProperty("Owner", "Gold"), 3},
    {"set a fraction", SetProperty("Owner", "Silver", 3) and SetProperty("Owner", "Silver", 3.5), true},
    {"fraction read", GetProperty("Owner", "Silver"), 3.5},
    {"set text", SetProperty("Owner", "Title", "Lord"), true},
    {"text read", GetProperty("Owner", "Title"), "Lord"},
    {"has", HasProperty("Owner", "Title"), true},
    {"remove", RemoveProperty("Owner", "Title"), true},
    {"removed", HasProperty("Owner", "Title"), false},
    {"missing property", GetProperty("Owner", "Title"), nil},
    {"remove missing", RemoveProperty("Nobody", "Title"), false},
    -- lists
    {"new list is empty", (function() ListNew("Folk") return ListSize("Folk") end)(), 0},
    {"add twice counts once", (function() ListAdd("Folk", "Owner") ListAdd("Folk", "Owner") return ListSize("Folk") end)(), 1},
    {"merge adds what is missing", (function()
       ListNew("More") ListAdd("More", "Owner") ListAdd("More", "Other") ListMerge("Folk", "More")
       return ListSize("Folk") end)(), 2},
    {"contains", ListContains("Folk", "Other"), true},
    {"element 1 as alias", ListGetElement("Folk", 1, "Second") and EchoAlias("Second"), "Other"},
    {"index beyond the last", ListGetElement("Folk", 2, "Third"), false},
    {"no alias added", AliasExists("Third"), false},
    {"negative index", ListGetElement("Folk", -1, "Third"), false},
    {"remove compacts", (function() ListRemove("Folk", "Owner") return ListSize("Folk") end)(), 1},
    {"remaining element", ListGetElement("Folk", 0, "First") and EchoAlias("First"), "Other"},
    {"clear", (function() ListClear("Folk") return ListSize("Folk") end)(), 0},
    {"size of no list", ListSize("Nobody"), 0},
    -- search (Owner has health, Other none)
    {"health set", SetProperty("Owner", "Health", 10) and SetProperty("Other", "Health", 0), true},
    {"find in the world", Find("WORLD", alive, "Alive", -1), 1},
    {"found alias", EchoAlias("Alive"), "Owner"},
    {"find by name agrees", FindByName("world", alive, "Alive2", -1), 1},
    {"find by filter ID", FindByID("WORLD", 1, "Alive3", -1), 1},
    {"search over one object", Find("Owner", alive, "Self", -1), 1},
    {"search over another object", Find("Other", alive, "None", -1), 0},
    {"nothing found adds no alias", AliasExists("None"), false},
    {"search over an unknown alias", Find("Nobody", alive, "X", -1), 0},
    -- measure
    {"priority read", MeasureGetPriority(), 25},
    {"priority 0 refused", MeasureSetPriority(0), false},
    {"priority set", MeasureSetPriority(40) and MeasureGetPriority(), 40},
    {"player driven", IsGUIDriven(), true},
    {"not AI driven", IsAIDriven(), false},
    {"not state driven", IsStateDriven(), false},
    {"no current measure", GetCurrentMeasureID("Owner"), 0},
    {"no current measure name", GetCurrentMeasureName("Owner"), nil},
    {"priority of no measure-running object", GetCurrentMeasurePriority("Nobody"), 0},
    -- aliases and data
    {"alias by ID", GetAliasByID(GetID("Other"), "ByID") and EchoAlias("ByID"), "Other"},
    {"alias by unknown ID", GetAliasByID(9999, "ByID2"), false},
    {"empty name is the context object", AliasExists(""), true},
    {"a number is no alias name", AliasExists(5), false},
    {"change alias", ChangeAlias("ByID", "Renamed") and EchoAlias("Renamed"), "Other"},
    {"old name gone", AliasExists("ByID"), false},
    {"remove alias", RemoveAlias("Renamed"), true},
    {"removed alias", AliasExists("Renamed"), false},
    {"number data", (function() SetData("Coins", 12.5) return GetData("Coins") end)(), 12.5},
    {"text data", (function() SetData("Word", "hello") return GetData("Word") end)(), "hello"},
    {"has data", HasData("Word"), true},
    {"remove data", (function() RemoveData("Word") return HasData("Word") end)(), false},
    {"empty data name", GetData(""), 0},
    -- objects
    {"ID", GetID("Owner"), 1},
    {"ID of nothing", GetID("Nobody"), -1},
    {"init flag", (function() SetInit("Other") return IsInit("Other") end)(), true},
    {"ready flag", (function() SetReady("Other") return IsReady("Other") end)(), true},
    {"destroyed flag", IsDestroyed("Other"), false},
    {"distance", CalcDistance("Owner", "Other"), 5},
    {"distance without an object", CalcDistance("Owner", "Nobody"), -1},
    {"inside a house against outside", PutInArea("Other", "House") and CalcDistance("Owner", "Other"), -1},
    {"both inside the house", PutInArea("Owner", "House") and CalcDistance("Owner", "Other"), 5},
    {"inside a house against inside another", PutInArea("Other", "Owner") and CalcDistance("Owner", "Other"), -1},
    {"both outside again", PutInArea("Owner", "") and PutInArea("Other", "") and CalcDistance("Owner", "Other"), 5},
    -- database and settings
    {"database text", GetDatabaseValue("GameConstants", 2, "String"), "Orvelstadt"},
    {"database number", GetDatabaseValue("GameConstants", 5, "value"), 4.5},
    {"database record from text", GetDatabaseValue("GameConstants", "2.9", "name"), "GL_START_TOWN"},
    {"database missing table", GetDatabaseValue("NoTable", 2, "String"), ""},
    {"database missing record", GetDatabaseValue("GameConstants", 4, "String"), ""},
    {"database empty column", GetDatabaseValue("GameConstants", 2, ""), ""},
    {"setting default", GetSettingString("NoSection", "NoKey", "fallback"), "fallback"},
    {"setting number default", GetSettingNumber("NoSection", "NoKey", "1.5"), 1.5},
    -- presentation randomness
    {"graphics random of 0", GFXRand(0), 0},
    {"graphics random of a negative limit", GFXRand(-3), 0},
  })
end
