-- The justice functions' failure values, family by family, on the sample world for the player's
-- character (aliases "Sim", "Other", "Building", "Settlement", "Gone", a sim that has left the
-- world; "Nobody" names nothing). Each misuse gives its row's failure value and the script goes on.
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    -- penalties and guards
    {"no penalty without a type", CityAddPenalty("Settlement", "Sim"), nil},
    {"no penalty of a building", CityGetPenalty("Building", "Sim", -1, false, "P"), false},
    {"no penalty without the flag", CityGetPenalty("Settlement", "Sim", -1, 1, "P"), false},
    {"not wanted: 0", CityGetWantedTime("Settlement", "Other"), 0},
    {"no wanted time of one gone", CityGetWantedTime("Settlement", "Gone"), 0},
    {"no scan by nothing", CityGuardScan("Nobody", "P"), false},
    {"no breakout of a building", CitySimBreakout("Settlement", "Building"), false},
    {"no type of a sim", PenaltyGetType("Sim"), -1},
    {"no prison time of a building", PenaltyGetPrisonTime("Building"), -1},
    {"no offender of nothing", PenaltyGetOffender("Nobody", "O"), false},
    {"no reset of a sim", PenaltyReset("Sim"), false},
    {"no finish of one gone", PenaltyFinish("Gone"), false},
    -- crimes and evidence
    {"no evidence without a type", AddEvidence("Sim", "Other"), nil},
    {"no removal of nothing", RemoveEvidences("Sim", "Nobody"), nil},
    {"no action data of a sim", ActionIsEvidence("Sim"), false},
    {"no report without a name", ListCrimeReport(), nil},
    {"no crime location of nothing", GetCrimeLocation("Nobody", "L"), false},
    {"no severity of a sim", EvidenceGetSeverity("Sim"), -1},
    {"no actor of a building", EvidenceGetActor("Building", "A"), false},
    {"no evidence value of nothing", CrimeGetEvidenceValue("Nobody"), -1},
    {"no forfeit of a sim", CrimeForfeit("Sim", 1), nil},
    {"no evidence values of a building", GetEvidenceValues("Building", "Sim"), 0},
    {"no alignment of one gone", GetEvidenceAlignmentSum("Sim", "Gone"), 0},
    {"no best evidence without a name", SimGetBestEvidence("Sim", 50), false},
    {"no charge check of a building", SimCanBeCharged("Building"), -1},
    -- charges and trials
    {"no charge of nothing", SimChargeCharacter("Sim", "Nobody"), false},
    {"no trial hours of a sim", GetHoursToNextTrial("Sim"), -1},
    {"no roles of a sim's trial", CityAssignTrialRoles("Sim", "Settlement"), false},
    {"no plunder of nothing", Plunder("Sim", "Nobody"), 0},
  })
end
