-- The cutscene functions on the sample world, run for the player's character inside the
-- simulation step: two cutscenes ("Vigil", "Trial") made here, the sample's aliases besides.
Include("Test/Binding/Cases.lua")

function Run()
  local made = CreateCutscene("Vigil", "Vigil")
  local madeTrial = CreateCutscene("Trial", "Trial")
  local outside = CreateCutscene("../Measures/Steal", "Outside")
  local absolute = CreateCutscene("/etc/Vigil", "Outside")
  local rows = {
    {"made", made, true},
    {"made another", madeTrial, true},
    {"a script outside the folder", outside, false},
    {"an absolute script", absolute, false},
    {"nothing handed back", AliasExists("Outside"), false},
    -- sims: once each, a sim in one cutscene at a time
    {"a sim joins", CutsceneAddSim("Vigil", "Sim"), true},
    {"not twice", CutsceneAddSim("Vigil", "Sim"), false},
    {"its cutscene", SimGetCutscene("Sim", "Its") and GetID("Its"), GetID("Vigil")},
    {"none of one outside", SimGetCutscene("Other", "None"), false},
    {"not removed by another", CutsceneRemoveSim("Trial", "Sim"), false},
    {"moves to the other", CutsceneAddSim("Trial", "Sim"), true},
    {"removed from its own", CutsceneRemoveSim("Trial", "Sim"), true},
    {"removed once", CutsceneRemoveSim("Trial", "Sim"), false},
    {"joins again", CutsceneAddSim("Vigil", "Sim"), true},
    -- the measure lock
    {"no lock yet", CutsceneGetMeasureLockTime("Vigil"), 0},
  }
  CutsceneSetMeasureLockTime("Vigil", 12.5)
  rows[#rows + 1] = {"a lock time", CutsceneGetMeasureLockTime("Vigil"), 12.5}
  CutsceneSetMeasureLockTime("Vigil")
  rows[#rows + 1] = {"the lock's default", CutsceneGetMeasureLockTime("Vigil"), 0}
  -- objects and data
  rows[#rows + 1] = {"an object given", CopyAliasToCutscene("Other", "Vigil", "Guest"), true}
  rows[#rows + 1] = {"and taken back",
                     CopyAliasFromCutscene("Guest", "Vigil", "Back") and GetID("Back"),
                     GetID("Other")}
  rows[#rows + 1] = {"no such object", CopyAliasFromCutscene("Nobody", "Vigil", "Back2"), false}
  SetData("Kept", 7)
  CutsceneSetData("Vigil", "Kept")
  SetData("Kept", 1)
  rows[#rows + 1] = {"data taken back", CutsceneGetData("Vigil", "Kept"), true}
  rows[#rows + 1] = {"as it was given", GetData("Kept"), 7}
  SetData("Absent", 3)
  rows[#rows + 1] = {"data the cutscene lacks", CutsceneGetData("Vigil", "Absent"), false}
  rows[#rows + 1] = {"leaves the script's", GetData("Absent"), 3}
  -- a building locked for the cutscene, and unlocked
  rows[#rows + 1] = {"locked", BuildingLockForCutscene("Building", "Vigil"), 1}
  rows[#rows + 1] = {"locked for it",
                     BuildingGetCutscene("Building", "LockedFor") and GetID("LockedFor"),
                     GetID("Vigil")}
  rows[#rows + 1] = {"unlocked", BuildingLockForCutscene("Building"), 1}
  rows[#rows + 1] = {"for none", BuildingGetCutscene("Building", "LockedFor2"), false}
  -- every cutscene listed, then one destroyed: its alias goes, a copy names it no more
  ListAllCutscenes("All")
  rows[#rows + 1] = {"both listed", ListSize("All"), 2}
  CopyAlias("Trial", "TrialToo")
  DestroyCutscene("Trial")
  rows[#rows + 1] = {"the alias goes", AliasExists("Trial"), false}
  ListAllCutscenes("All")
  rows[#rows + 1] = {"one listed", ListSize("All"), 1}
  -- bad calls: the failure value
  rows[#rows + 1] = {"a removed cutscene", CutsceneAddSim("TrialToo", "Sim"), false}
  rows[#rows + 1] = {"no arguments", CutsceneAddSim(), false}
  rows[#rows + 1] = {"a table for a cutscene", CutsceneRemoveSim({}, "Sim"), false}
  rows[#rows + 1] = {"no such cutscene", CopyAliasToCutscene("Other", "Nobody", "G"), false}
  rows[#rows + 1] = {"too few", CutsceneCollectEvidences("Vigil"), 0}
  rows[#rows + 1] = {"no settlement",
                     CityScheduleCutsceneEvent("Nobody", "Ev", "Vigil", "Watch", 1, 9, "L"), false}
  rows[#rows + 1] = {"a number for a building", BuildingLockForCutscene({}, "Vigil"), 0}
  rows[#rows + 1] = {"a lock time of none", CutsceneGetMeasureLockTime("Nobody"), 0}
  failures = CheckRows(rows)
end
