-- The dynasty functions on the sample world, run for the player's character inside the
-- simulation step. Besides the sample's aliases: "Loner" and "Loner2", sims of no dynasty and no
-- party; "Grey", a dynasty whose colour row is missing (grey 0.3).
Include("Test/Binding/Cases.lua")

function Run()
  local r, g, b = DynastyGetColor("Dynasty")
  local sr, sg, sb = DynastyGetColor("Sim")
  local gr, gg, gb = DynastyGetColor("Grey")
  local nr, ng, nb = DynastyGetColor("Loner")
  SetHome = FindNearestBuilding("Sim", -1, -1, -1, false, "Home")
  failures = CheckRows({
    -- facts
    {"the dynasty's ID", GetDynastyID("Sim"), GetID("Dynasty")},
    {"no dynasty's ID", GetDynastyID("Loner"), -1},
    {"a dynasty is its own", GetDynasty("Dynasty", "Same") and GetID("Same"), GetID("Dynasty")},
    {"no dynasty to hand back", GetDynasty("Loner", "NoDynasty"), false},
    {"the player", DynastyIsPlayer("Sim"), true},
    {"the computer", DynastyIsAI("Other"), true},
    {"no party member is no player", DynastyIsPlayer("Loner"), false},
    {"no party member counts as computer", DynastyIsAI("Loner"), true},
    {"without dynasty dead", DynastyIsDead("Loner"), true},
    {"without object dead", DynastyIsDead("Nobody"), true},
    {"alive", DynastyIsDead("Sim"), false},
    {"no shadow", DynastyIsShadow("Sim"), false},
    {"no team below 0", DynastySetTeam("Sim", -1), false},
    {"team 2", DynastySetTeam("Sim", 2), true},
    {"reads team 2", DynastyGetTeam("Dynasty"), 2},
    {"no team without dynasty", DynastyGetTeam("Loner"), 0},
    {"no ranking rule yet", DynastyGetRanking("Sim"), 0},
    {"no ranking without dynasty", DynastyGetRanking("Loner"), -1},
    -- colours: a dynasty and its sim alike, grey 0.3 gives 76, none white
    {"red alike", sr, r},
    {"green alike", sg, g},
    {"blue alike", sb, b},
    {"grey red", gr, 76},
    {"grey green", gg, 76},
    {"grey blue", gb, 76},
    {"no dynasty red", nr, 255},
    {"no dynasty green", ng, 255},
    {"no dynasty blue", nb, 255},
    -- the home city: none is true and the alias stays
    {"a building named Home", SetHome, true},
    {"no home city, true", DynastyGetHomeCity("Grey", "Home"), true},
    {"the alias stays", GetID("Home") ~= GetID("Grey") and AliasExists("Home"), true},
    {"no dynasty, no city", DynastyGetHomeCity("Loner", "Home"), false},
    -- members
    {"one member", DynastyGetMemberCount("Sim"), 1},
    {"member 0 is the sim", DynastyGetMember("Dynasty", 0, "First") and GetID("First"), GetID("Sim")},
    {"no member 5", DynastyGetMember("Dynasty", 5, "Fifth"), false},
    {"the only party member", IsOnlyPartyMember("Sim"), true},
    {"no party member", IsOnlyPartyMember("Loner"), false},
    {"a random member", DynastyGetMemberRandom("Dynasty", "Drawn") and GetID("Drawn"), GetID("Sim")},
    {"a dynasty sim", IsDynastySim("Sim"), true},
    {"the player is a party member", IsPartyMember("Sim"), true},
    {"not extinct", CheckPlayerExtinct("Dynasty"), false},
    {"extinct without members", CheckPlayerExtinct("Grey"), true},
    {"not bankrupt", CheckPlayerBankrupt("Dynasty"), false},
    {"no member to remove", DynastyRemoveMember("Loner"), false},
    {"a member added", DynastyAddMember("Grey", "Loner2"), true},
    {"Grey has one", DynastyGetMemberCount("Grey"), 1},
    {"the member leaves", DynastyRemoveMember("Loner2"), true},
    {"Grey has none", DynastyGetMemberCount("Grey"), 0},
    {"no sea trade without dynasty", DynastyGetTotalSeaTradeValue("Loner"), 0},
    {"a strategy impact", DynastyMakeImpact("Other", 0, 0.5), true},
  })
end
