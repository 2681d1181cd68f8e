-- The measure, timer, action, impact and state functions on the sample world, run for the player's
-- character inside the simulation step (aliases "Sim", "Dynasty", "Other", "OtherDynasty",
-- "Building", "Settlement").
Include("Test/Binding/Cases.lua")

function Run()
  local doNothing = GetMeasureRepeatName2("DoNothing")
  SetRepeatTimer("Other", doNothing, 2)
  failures = CheckRows({
    -- measures by name
    {"a measure's identifier", MeasureGetID("Walk"), 13},
    {"an unknown measure", MeasureGetID("Juggle"), -1},
    {"no measure runs this script: no priority", SystemGetMeasurePriority(), -1},
    {"no measure runs this script: no name", SystemGetMeasureName(), "???"},
    {"an idle sim gives way to a fleeing one", CanBeInterruptetBy("Other", "Sim", "Flee"), true},
    {"but not to a measure of interrupt value 0", CanBeInterruptetBy("Other", "Sim", "IDLE"), false},
    {"an unknown measure interrupts nothing", CanBeInterruptetBy("Other", "Sim", "Juggle"), false},
    -- starting measures
    {"an unknown measure is invalid", MeasureRun("Other", nil, "Juggle"), "InvalidMeasure"},
    {"a measure the database lacks", MeasureRun("Other", nil, 99999), "ErrorOnInit"},
    {"a measure whose repeat timer runs", MeasureRun("Other", nil, "DoNothing"), "NotReady"},
    {"forced past its timer", MeasureRun("Other", nil, "DoNothing", true), "ok"},
    {"a measure the object may not run", ForbidMeasure("Other", "DoNothing", 0) and
                                          MeasureRun("Other", nil, "DoNothing", true), "UnableToStart"},
    {"allowed again", AllowAllMeasures("Other"), true},
    {"the timer's name", doNothing, "_MRT_5"},
    {"no name for measure 0", GetMeasureRepeatName2(0), nil},
    {"the timer in minutes", GetMeasureRepeat("Other", "DoNothing"), 120},
    {"a timer of nobody", ReadyToRepeat("Other", "nothing"), true},
    {"a running timer", ReadyToRepeat("Other", doNothing), false},
    {"a held measure", MeasureCreate("Held"), true},
    {"its alias", MeasureAddAlias("Held", "Destination", "Building"), true},
    {"not started while the timer runs", MeasureStart("Held", "Other", nil, "DoNothing"), false},
    -- impacts
    {"an unknown impact adds nothing", AddImpact("Sim", "Juggling", 1, 1), false},
    {"impact 0 adds nothing", AddImpact("Sim", 0, 1, 1), false},
    {"an impact's value", AddImpact("Sim", "Blessed", 2, -1) and GetImpactValue("Sim", "Blessed"), 2},
    {"no time left of an unknown impact", ImpactGetMaxTimeleft("Sim", "Juggling"), false},
    {"nor of impact 0", ImpactGetMaxTimeleft("Sim", 0), -1},
    {"an unknown impact's value", GetImpactValue("Sim", "Juggling"), 0},
    {"no impact of the kind dependent", RemoveAllImpactDependendImpacts("Sim", 0), false},
    -- states
    {"a state set", SetState("Other", STATE_WORKING, true) and GetState("Other", STATE_WORKING), true},
    {"and cleared", SetState("Other", STATE_WORKING, false) and GetState("Other", STATE_WORKING), false},
    {"no state 64", SetState("Other", 64, true), false},
    {"no state script: no state impact", SetStateImpact("no_action"), false},
    {"a state impact nobody set", GetStateImpact("Sim", "no_action"), false},
    -- objects in general
    {"a sim is a sim", IsType("Sim", "Sim"), true},
    {"with or without the prefix", IsType("Sim", "cl_Sim"), true},
    {"a sim is a game object", IsType("Sim", "OrvelObject"), true},
    {"but not exactly", IsTypeExact("Sim", "OrvelObject"), false},
    {"exactly a sim", IsTypeExact("Sim", "Sim"), true},
    {"a building is no sim", IsType("Building", "Sim"), false},
    {"no such class", IsType("Sim", "Juggler"), false},
    {"an alias copied", CopyAlias("Other", "Copied") and GetID("Copied") == GetID("Other"), true},
    {"no name to copy to", CopyAlias("Other"), false},
    {"a dynasty controls its own", CanBeControlled("Sim", "Dynasty"), true},
    {"not another's", CanBeControlled("Sim", "OtherDynasty"), false},
    {"the progress comes back", SetProcessProgress("Building", 0.5), 0.5},
    {"and its maximum", SetProcessMaxProgress("Building", 4), 4},
  })
end
