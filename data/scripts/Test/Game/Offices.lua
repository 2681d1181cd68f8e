-- The office functions' failure values, family by family, on the sample world for the player's
-- character (aliases "Sim", "Other", "Building", "Settlement", "Gone", a sim that has left the
-- world; "Nobody" names nothing). Each misuse gives its row's failure value and the script goes on.
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    -- the offices of a settlement
    {"no levels of a building", SettlementGetOfficeLevelCnt("Building"), 0},
    {"no highest level of nothing", CityGetHighestOfficeLevel("Nobody"), -1},
    {"no count without a level", SettlementGetOfficeCnt("Settlement"), 0},
    {"no count of level -1", CityGetOfficeCountAtLevel("Settlement", -1), 0},
    {"no office of a sim's town", SettlementGetOffice("Sim", 0, 0, "O"), false},
    {"no office at index -1", CityGetOffice("Settlement", 0, -1, "O"), false},
    {"no office without a name", SettlementGetOffice("Settlement", 0, 0), false},
    {"no holder of one gone", SettlementGetOfficeHolder("Gone", 0, 0, "H"), false},
    {"no office types of a building", GetOfficeTypeHolder("Building", 3, "H"), false},
    {"no chairmen of nothing", CityGetChairmanList("Nobody", "Chairs"), false},
    -- offices: a sim of no office stands for none
    {"no level of an officeless sim", OfficeGetLevel("Sim"), 0},
    {"no index of a sim", OfficeGetIdx("Sim"), -1},
    {"no holder ID of a building", OfficeGetHolderId("Building"), 0},
    {"no holder of nothing", OfficeGetHolder("Nobody", "H"), false},
    {"no fee of a building", OfficeGetChargeCost("Building"), 0},
    {"no rights without a sim", OfficeGetAccessRights("Office", "Building", 8), false},
    {"no applicants of one gone", OfficeGetApplicantCount("Gone"), 0},
    {"no shadow applicants of nothing", OfficeGetShadowApplicantCount("Nobody"), 0},
    {"no block without a flag", OfficeSetBlock("Office", 1), false},
    {"no removal of a building", OfficeRemoveApplicant("Office", "Building"), false},
    {"no privileges of a sim", SetOfficePrivileges("Sim", "SellLand"), false},
    {"no servants without a count", SetOfficeServants("Office", "Guard"), false},
    {"no servants of a building", SetOfficeServants("Building", "Guard", 2), false},
    {"no members without a mode", OfficePrepareSessionMembers("Office", "Members"), 0},
    -- sims and offices
    {"no office of a building", SimGetOffice("Building", "O"), false},
    {"no office ID of an officeless sim", SimGetOfficeID("Sim"), -1},
    {"no office level of nothing", SimGetOfficeLevel("Nobody"), -1},
    {"no office index of one gone", SimGetOfficeIndex("Gone"), -1},
    {"no highest level of a building", SimGetMaxOfficeLevel("Building"), -1},
    {"no town of an officeless sim", SimGetCityOfOffice("Sim", "Town"), false},
    {"no application of a building", SimIsAppliedForOffice("Building"), false},
    {"no applied office of nothing", GetOfficeByApplicant("Nobody", "O"), false},
    -- applications, sessions and elections
    {"no run for nothing", SimRunForAnOffice("Sim", "Nobody"), false},
    {"no run by a building", SimRunForAnOffice("Building", "Office"), false},
    {"no deposition of an officeless sim", SimApplyDeposition("Other", "Sim"), false},
    {"no applicant for a building", CitySetOfficeApplicant("Settlement", "Sim", "Building"), false},
    {"no offices to vote of nothing", CityPrepareOfficesToVote("Nobody", "Vote", true), 0},
    {"no offices to vote without a block", CityPrepareOfficesToVote("Settlement", "Vote"), 0},
    {"no members of a building", CityGetOfficeSessionMemberList("Building", "M", 0), 0},
    {"no election end of nothing", CityEndOfficeElection("Nobody", "Office"), false},
    {"every election ends without an office", CityEndOfficeElection("Settlement", "Nobody"), false},
  })
end
