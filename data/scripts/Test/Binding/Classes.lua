-- The bound classes and constants, run with the game as this-object; the world is at "\World".
Include("Test/Binding/Cases.lua")

function Run()
  local world = FindNode("\\World")
  failures = CheckRows({
    {"STOP_MEASURE", STOP_MEASURE, 0},
    {"STOP_CANCEL", STOP_CANCEL, 1},
    {"STOP_NOSTOP", STOP_NOSTOP, 2},
    {"STOP_NOMOVE", STOP_NOMOVE, 3},
    {"STOP_FORCE_DWORD", STOP_FORCE_DWORD, -1},
    {"the world is found", world ~= nil, true},
    {"a world draw is an int32 object", Int32Value(world:WorldRand(nil, "Classes", nil)), 0},
    {"an int32 object goes back in", Int32Value(world:WorldRand(world:WorldRand(nil, "Classes", nil), "Classes", nil)), 0},
    {"a float draw is a number", LuaType(world:WorldRandf(1, "Classes", nil)), "number"},
    {"object by name", world:GetObjectByName("Other") ~= nil, true},
    {"a class that is no simulated object", world:CreateNewObject("cl_CountedThing", nil), nil},
    {"the refused class reported", TakeWarnings(), "CreateNewObject: cl_CountedThing is not a simulated object class"},
    {"setting text", this:GetSettingString("NoSection", "NoKey", "fallback"), "fallback"},
    {"setting integer", this:GetSettingInt("NoSection", "NoKey", 7.9), 7},
    {"a class that is no game module", (function()
       this:AttachModule("Thing", "cl_CountedThing") return this:EnableModule("Thing", 1) end)(), false},
    {"log text", (function() LogText("hello %s") return true end)(), true},
  })
  this:EnableModule("X")
  failures = failures .. "EnableModule without its priority did not end the script\n"
end
