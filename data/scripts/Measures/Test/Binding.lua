-- The measure functions of the binding, as the "Run" of a measure a state started on "Owner"
-- (aliases "Other", alive, and "House", which refuses the measure); the test counts the physics
-- frames in "physicsFrame" (half a second each). Ends with StopMeasure: "afterStop" stays unset.
Include("Test/Binding/Cases.lua")

-- Calls `call` with the arguments and gives its result; "waited" is set to the frames that
-- passed meanwhile.
local function Timed(call, ...)
  local first = physicsFrame
  local result = call(...)
  waited = physicsFrame - first
  return result
end

local alive = "__F((Object.Property.Health > 0))"

function Run()
  SetData("Scratch", 1)
  failures = CheckRows({
    -- the measure's settings
    {"debug message", (function() MsgDebugMeasure("checking %s") return EchoMeasure("DebugMessage") end)(), "checking %s"},
    {"stop mode", (function() MeasureSetStopMode(STOP_NOMOVE) return EchoMeasure("StopMode") end)(), 3},
    {"stop mode from text, truncated", (function() MeasureSetStopMode("2.9") return EchoMeasure("StopMode") end)(), 2},
    {"stop mode missing", (function() MeasureSetStopMode() return EchoMeasure("StopMode") end)(), 0},
    {"missing stop mode reported", TakeWarnings(), "wrong parameter 1 - 'number' expected."},
    {"restartable until told", EchoMeasure("Restart"), true},
    {"not restartable", (function() MeasureSetNotRestartable() return EchoMeasure("Restart") end)(), false},
    {"runtime data cleared", (function() MeasureClearRuntimeData() return HasData("Scratch") end)(), false},
    {"the start's aliases stay", EchoAlias("Other"), "Other"},
    -- commands to other objects: a filter text whose integer value is 1 or more is a filter ID
    {"command to nobody", CSendCommand("Nobody", "Errand", ""), false},
    {"nobody reported", TakeWarnings(), "no alias object with the name Nobody found"},
    {"filter '3' is the filter ID 3, a record without text", CSendCommand("Other", "Errand", "3"), false},
    {"no filter text compiled for '3'", TakeWarnings(), ""},
    {"filter 'abc' is a filter text", CSendCommand("Other", "Errand", "abc"), false},
    {"the text 'abc' compiled", TakeWarnings(), "@Filter #W cl_FilterManager: the filter does not compile: abc"},
    {"the waiting form sends", Timed(SendCommand, "Other", "Errand", "1"), true},
    {"and returns when the command has ended", errands, 1},
    {"the waiting form refused", Timed(SendCommand, "Other", "Errand", "abc"), false},
    {"returns at once", waited, 0},
    {"filter text without waiting", CSendCommand("Other", "Errand", alive), true},
    {"the command runs on", errands, 1},
    {"the other object runs this measure", GetCurrentMeasureName("Other"), "BindingCases"},
    -- blocking objects for the measure
    {"block nobody", BlockChar("Nobody"), false},
    {"block the owner", BlockChar("Owner"), true},
    {"block a refusing object", BlockChar("House"), false},
    {"the refusing object keeps its measure", GetCurrentMeasureName("House"), nil},
    {"block an object of the measure", BlockChar("Other"), true},
    -- the waiting graphics forms sleep for their time after a move or turn that started
    {"waiting move to a position", Timed(GfxMoveToPosition, "Other", 0, 4, 0, 1.5, true), true},
    {"slept 1.5 seconds", waited, 3},
    {"arrived", CalcDistance("Owner", "Other"), 4},
    {"no longer moving", GfxIsMoving("Other"), false},
    {"waiting move to an object", Timed(GfxMoveTo, "Other", "Owner", 1), true},
    {"slept 1 second", waited, 2},
    {"arrived at the object", CalcDistance("Owner", "Other"), 0},
    {"waiting turn to an angle", Timed(GfxRotateToAngle, "Other", 0, 90, 0, 0.5, true), true},
    {"slept half a second", waited, 1},
    {"waiting turn to an object", Timed(GfxRotateTo, "Other", "Owner", 1), true},
    {"slept a second", waited, 2},
    {"move of nobody", Timed(GfxMoveTo, "Nobody", "Owner", 2), false},
    {"no sleep", waited, 0},
    {"move without time", Timed(GfxMoveToPosition, "Other", 1, 1, 1, 0, true), false},
    {"no sleep either", waited, 0},
    {"turn of nobody", Timed(GfxRotateToAngle, "Nobody", 0, 0, 0, 1, true), false},
    {"turn to nobody", Timed(GfxRotateTo, "Other", "Nobody", 1), false},
    {"still no sleep", waited, 0},
  })
  StopMeasure()
  afterStop = true
end

-- Sent to "Other": takes a second.
function Errand()
  Sleep(1.0)
  errands = (errands or 0) + 1
end
