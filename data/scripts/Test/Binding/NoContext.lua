-- Run as a scheduled script with the game as this-object: no run context, so no holder, context object or measure.
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    {"named alias", EchoAlias("Owner"), nil},
    {"one warning", TakeWarnings(), "no alias object with the name Owner found"},
    {"empty alias", EchoAlias(""), nil},
    {"empty alias warning", TakeWarnings(), "no alias object with the name  found"},
    {"script runs on", EchoInt(4, true), 4},
    {"no world to draw from", Rand(10), 0},
    {"draw without a limit", Rand(), 0},
    {"missing limit reported", TakeWarnings(), "wrong parameter 1 - 'number' expected."},
    {"graphics draw without a limit", GFXRand("x"), 0},
    {"its limit reported", TakeWarnings(), "wrong parameter 1 - 'number' expected."},
    {"no holder", AliasExists(""), false},
    {"no measure", CWaitForSelection("Sel", "abc"), -1},
    {"no measure priority", MeasureGetPriority(), -1},
    {"no data", GetData("x"), 0},
    {"waiting selection without a measure", WaitForSelection("Sel", "abc"), -1},
    {"stopping no measure runs on", (function() StopMeasure() return "on" end)(), "on"},
  })
end
