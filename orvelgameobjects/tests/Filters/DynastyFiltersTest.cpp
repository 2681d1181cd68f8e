// The filter operations on dynasties, control, diplomacy and offices, run through the filter
// language on the sample world. The acting house A (a player's) has Adam (the acting sim) and
// his wife Beth; Bob's house is A's ally, Carl's house A's foe, Dora belongs to another
// player's house and lives in Brookby, Nils has no house; Ashford's town hall is a candidate of
// another kind.
#include <gtest/gtest.h>

#include <string>

#include "GameFilterFixture.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/SimMemoryEvent.h"

namespace gamefiltertest {
namespace {

class DynastyFilters : public GameFilterFixture {
 protected:
  void SetUp() override {
    GameFilterFixture::SetUp();
    if (HasFatalFailure()) return;
    m_pAshford = Town("Ashford");
    cl_Settlement* brookby = Town("Brookby");
    ASSERT_TRUE(m_pAshford && brookby);
    m_pMine = House(true);
    m_pAlly = House(false);
    m_pFoe = House(false);
    m_pRival = House(true);
    m_pAdam = Person("Adam", 40, 1, m_pMine, true, m_pAshford);
    m_pBeth = Person("Beth", 30, 0, m_pMine, true, m_pAshford);
    m_pBob = Person("Bob", 30, 1, m_pAlly, true, m_pAshford);
    m_pCarl = Person("Carl", 30, 1, m_pFoe, true, m_pAshford);
    m_pDora = Person("Dora", 30, 0, m_pRival, true, brookby);
    m_pNils = Person("Nils", 30, 1, nullptr, false, m_pAshford);
    m_pAdam->SetSpouse(m_pBeth);
    m_pBeth->SetSpouse(m_pAdam);
    m_pMine->SetDiplomaticState(m_pAlly, DIP_ALLIANCE);
    m_pAlly->SetDiplomaticState(m_pMine, DIP_ALLIANCE);
    m_pMine->SetDiplomaticState(m_pFoe, DIP_FOE);
    m_pFoe->SetDiplomaticState(m_pMine, DIP_FOE);
    m_pHall = yarvo::DynamicCast<cl_Building>(m_pAshford->GetBuildings()->GetChildAt(0));
    ASSERT_NE(m_pHall, nullptr);
    m_pHall->SetName("Hall");
    for (cl_Sim* sim : {m_pAdam, m_pBeth, m_pBob, m_pCarl, m_pDora, m_pNils}) Candidate(sim);
    Candidate(m_pHall);
    Alias("Owner", m_pAdam);
    Alias("Dynasty", m_pMine);
  }
  // The candidates replaced by these.
  void Only(std::initializer_list<kernel::cl_CoreNode*> objects) {
    m_spSource->RemoveAllLinks();
    m_spSource->Resize();
    for (kernel::cl_CoreNode* object : objects) Candidate(object);
  }
  void SetImpact(cl_Sim* sim, char const* name, float value) {
    int const id = playcore::lookup::impact::Name2ID(name);
    ASSERT_GE(id, 0) << name;
    sim->GetImpactHolder().AddImpact(
        cl_GImpact(static_cast<uint32_t>(id), value, cl_GImpact::EN_TIME_LASTING, -1.0f));
  }

  cl_Settlement* m_pAshford = nullptr;
  cl_Dynasty* m_pMine = nullptr;
  cl_Dynasty* m_pAlly = nullptr;
  cl_Dynasty* m_pFoe = nullptr;
  cl_Dynasty* m_pRival = nullptr;
  cl_Sim* m_pAdam = nullptr;
  cl_Sim* m_pBeth = nullptr;
  cl_Sim* m_pBob = nullptr;
  cl_Sim* m_pCarl = nullptr;
  cl_Sim* m_pDora = nullptr;
  cl_Sim* m_pNils = nullptr;
  cl_Building* m_pHall = nullptr;
};

TEST_F(DynastyFilters, WhoseTheyAreAndControl) {
  ASSERT_EQ(m_pHall->GetDynasty(), nullptr);
  // Carl's house owes evidence: his theft is in the acting house's memory.
  cl_SmartPointer<cl_SimMemoryEvent> theft = new cl_SimMemoryEvent();
  ASSERT_TRUE(theft->Init(1, static_cast<int>(m_pCarl->GetID()), static_cast<int>(m_pBeth->GetID()),
                          -1, 0));
  ASSERT_TRUE(m_pMine->GetMemory()->AddMemoryEvent(theft, 0, 0));
  // The ally waits for a title it applied for.
  m_pAlly->SetNobilityTitle(static_cast<en_NobilityTitle>(3), false,
                            static_cast<int>(m_pBob->GetID()));
  st_Case const cases[] = {
      {"(Object.BelongsToMe)", {"Adam", "Beth"}, "@L_FILTER_NOTMYOWNDYNASTY_+0@TFremde Dynastie"},
      {"NOT (Object.BelongsToMe)",
       {"Bob", "Carl", "Dora", "Nils", "Hall"},
       "@L_FILTER_MYOWNDYNASTY_+0@TEigene Dynastie"},
      {"(Object.BelongsToAPlayer)", {"Adam", "Beth", "Dora"}},
      {"(Object.HasDynasty)", {"Adam", "Beth", "Bob", "Carl", "Dora"}},
      {"(Object.IsHostile)", {"Carl"}, "@L_FILTER_NOT_IS_HOSTILE_+0@TNicht Feindlich"},
      {"NOT (Object.IsHostile)",
       {"Adam", "Beth", "Bob", "Dora", "Nils", "Hall"},
       "@L_FILTER_IS_HOSTILE_+0@TFeindlich"},
      // The spouse, and sims whose house neither a player leads nor the acting house controls.
      {"(Object.IsSocialMeasureTarget)", {"Beth", "Bob", "Carl", "Nils"}, "@L_FILTER_NO_TARGET_+0"},
      {"NOT (Object.IsSocialMeasureTarget)", {"Adam", "Dora", "Hall"}},
      // The acting house's party members, and no one else.
      {"(Object.CanBeControlled)",
       {"Adam", "Beth"},
       "@L_FILTER_NOT_CAN_BE_CONTROLLED_+0@TKeine eigene Einheit"},
      {"NOT (Object.CanBeControlled)",
       {"Bob", "Carl", "Dora", "Nils", "Hall"},
       "@L_FILTER_CAN_BE_CONTROLLED_+0@TEigene Einheit"},
      {"(Object.CanBeFullyControlled)", {}},
      {"NOT (Object.CanBeFullyControlled)",
       {"Adam", "Beth", "Bob", "Carl", "Dora", "Nils", "Hall"}},
      {"(Object.CanBeControlledInCutscene)", {"Adam", "Beth"}},
      {"(Object.IsInventoryVisible)", {"Adam", "Beth"}},
      {"(Object.GrantInProgress)", {"Bob"}},
      {"(Object.EnoughEvidenceAgainst)",
       {"Carl"},
       "@L_FILTER_EVIDENCE_NOT_ENOUGH_+0@TNicht gen\xC3\xBCgend Beweise"},
      {"NOT (Object.EnoughEvidenceAgainst)", {"Adam", "Beth", "Bob", "Dora", "Nils", "Hall"}},
      {"(Object.HasSquad)", {}},
      {"(Object.CanJoinSquad)", {}},
  };
  for (auto const& c : cases) Check(c);
  // Without the acting house the tests that need it find nothing.
  m_spHolder->RemoveAlias("Dynasty");
  for (char const* words :
       {"(Object.BelongsToMe)", "(Object.IsHostile)", "(Object.CanBeControlled)",
        "(Object.IsInventoryVisible)", "(Object.EnoughEvidenceAgainst)"}) {
    Check({words, {}});
  }
}

TEST_F(DynastyFilters, ActionAdmissibleStepsInOrder) {
  // Carl is protected by the ally; Dora's house has been flattered by the acting house.
  m_pCarl->SetValueInt("RobberProtected", static_cast<int>(m_pAlly->GetID()));
  m_pRival->SetValueInt(("NoEvilFrom" + std::to_string(m_pMine->GetID())).c_str(), 1);
  struct {
    cl_Sim* sim;
    bool admissible;
    char const* refusal;
  } const cases[] = {
      {m_pCarl, false, "@L_FILTER_IS_PROTECTED_+0@TGesch\xC3\xBCtzt"},
      {m_pBob, false, "@L_FILTER_ALLIANCE_+0@Talliiert"},
      {m_pDora, false, "@L_FILTER_NO_EVIL_FROM_+0@Teingeschmeichelt"},
      {m_pNils, true, ""},
  };
  for (auto const& c : cases) {
    Only({c.sim});
    Check(
        {"(Object.ActionAdmissible)", c.admissible ? Names{c.sim->GetName()} : Names{}, c.refusal});
  }
  // The ally's protection then the alliance: the later text stands.
  m_pBob->SetValueInt("RobberProtected", static_cast<int>(m_pAlly->GetID()));
  Only({m_pBob});
  Check({"(Object.ActionAdmissible)", {}, "@L_FILTER_ALLIANCE_+0@Talliiert"});
  // With NOT the ally stays, and the text of its refusal remains.
  Check({"NOT (Object.ActionAdmissible)", {"Bob"}, "@L_FILTER_ALLIANCE_+0@Talliiert"});
  // Another kind passes; without the acting house everything stays.
  Only({m_pHall, m_pNils, m_pBob});
  Check({"(Object.ActionAdmissible)", {"Hall", "Nils"}, "@L_FILTER_ALLIANCE_+0@Talliiert"});
  m_spHolder->RemoveAlias("Dynasty");
  Check({"(Object.ActionAdmissible)", {"Hall", "Nils", "Bob"}});
}

TEST_F(DynastyFilters, BattlesSessionAndImpacts) {
  cl_BattleCtrl* battles = m_spWorld->GetBattleCtrl();
  ASSERT_NE(battles, nullptr);
  int const battle = battles->CreateBattle(m_pCarl, m_pBeth);
  ASSERT_GT(battle, 0);
  ASSERT_TRUE(battles->JoinBattle(battle, m_pCarl, true, m_pBeth));
  ASSERT_TRUE(battles->JoinBattle(battle, m_pBeth, false, m_pCarl));
  m_pCarl->SetBattleID(battle);
  m_pBeth->SetBattleID(battle);
  // The foe across the field; Beth stands on the acting house's own side.
  Check({"(Object.IsInCombatWithMyDynasty)", {"Carl"}});

  // A single-player world: the list goes whole, and stays whole with NOT.
  ASSERT_TRUE(m_spWorld->IsSinglePlayer());
  Names const all = {"Adam", "Beth", "Bob", "Carl", "Dora", "Nils", "Hall"};
  Check({"(Object.IsMultiplayer)", {}});
  Check({"NOT (Object.IsMultiplayer)", all});
  m_spWorld->SetSinglePlayer(false);
  Check({"(Object.IsMultiplayer)", all});
  m_spWorld->SetSinglePlayer(true);

  // A switch for the whole search, NOT or not: some member of the acting house under the impact.
  Check({"(Object.PlayerHasImpact(BuildPublicBuildings))", {}});
  Check({"(Object.IsDynastySim) AND (Object.PlayerHasImpact(BuildPublicBuildings))",
         {},
         "@L_FILTER_IS_DYNASTY_SIM_+0@TKein Dynastiecharakter"});
  SetImpact(m_pBeth, "BuildPublicBuildings", 1.0f);
  Check({"(Object.PlayerHasImpact(BuildPublicBuildings))", all});
  Check({"NOT (Object.PlayerHasImpact(BuildPublicBuildings))", all});
  Check({"(Object.PlayerHasImpact(NoSuchImpact))", {}});
}

TEST_F(DynastyFilters, Offices) {
  // Ashford as a small town with its office tree from the data pack's offices.
  cl_OfficeTree* tree = SmallTownOffices(m_pAshford);
  ASSERT_NE(tree, nullptr);
  cl_Office* held = tree->GetOffice(1, 0);
  cl_Office* low = tree->GetOffice(0, 0);
  cl_Office* vacant = tree->GetOffice(0, 1);
  ASSERT_TRUE(held && low && vacant);
  ASSERT_TRUE(m_pAdam->SetOffice(held, false));
  ASSERT_TRUE(m_pCarl->SetOffice(low, false));
  auto title = [](cl_Sim* sim) {
    kernel::cl_String label;
    sim->GetOffice()->GetTitleLabel(label, sim->IsMale());
    return std::string("@L") + label.GetBuffer();
  };
  std::string const type = std::to_string(held->GetOfficeType());
  ASSERT_NE(held->GetOfficeType(), low->GetOfficeType());
  // Adam stands in the town hall, his office's building; Beth, who holds none, with him.
  ASSERT_EQ(held->GetOfficeBuilding(), m_pHall);
  m_pAdam->SetAssignedArea(m_pHall);
  m_pBeth->SetAssignedArea(m_pHall);
  st_Case const cases[] = {
      {"(Object.IsOfficeBearer)", {"Adam", "Carl"}},
      // Sims without an office pass, and so does the hall.
      {"(Object.IsOfficeLevelLower(1))",
       {"Beth", "Bob", "Carl", "Dora", "Nils", "Hall"},
       "@L_FILTER_OFFICE_LEVEL_TO_HIGH_+0"},
      {"(Object.IsOfficeLevelLower(2))", {"Adam", "Beth", "Bob", "Carl", "Dora", "Nils", "Hall"}},
      {"NOT (Object.IsOfficeLevelLower(1))", {"Adam"}, "@L_FILTER_OFFICE_LEVEL_TO_HIGH_+0"},
      // The text names the office of the last holder refused; those without one leave none.
      {"(Object.HasOfficeType(" + type + "))", {"Adam"}, title(m_pCarl)},
      {"NOT (Object.HasOfficeType(" + type + "))",
       {"Beth", "Bob", "Carl", "Dora", "Nils", "Hall"},
       title(m_pAdam)},
      {"(Object.IsInOfficeBuilding)", {"Adam"}},
      // Adam may apply for his level and the one above, and give up what he is above.
      {"(Object.HasOfficeAccess(apply))", {"Adam", "Carl"}},
      {"(Object.HasOfficeAccess(remove))", {"Adam", "Carl"}},
      {"(Object.HasOfficeAccess(deposit))", {}},
      {"NOT (Object.HasOfficeAccess(apply))", {"Beth", "Bob", "Dora", "Nils", "Hall"}},
      {"(Object.HasOfficeAccess(leave))", {"Adam", "Beth", "Bob", "Carl", "Dora", "Nils", "Hall"}},
      {"NOT (Object.HasOfficeAccess(leave))", {}},
      // Any other word ends the search, also as an alternative.
      {"(Object.HasOfficeAccess(Apply))", {}},
      {"(Object.IsOfficeBearer) OR (Object.HasOfficeAccess(quit))", {}},
      // Sims of a town where a member of the acting house holds an office under the impact.
      {"(Object.PlayerHasOfficeImpact(BuildPublicBuildings))", {}},
  };
  for (auto const& c : cases) Check(c);
  SetImpact(m_pAdam, "BuildPublicBuildings", 1.0f);
  Check({"(Object.PlayerHasOfficeImpact(BuildPublicBuildings))",
         {"Adam", "Beth", "Bob", "Carl", "Nils"}});

  // Offices as candidates: the vacant one, and the access of each.
  Only({held, low, vacant});
  Names const offices = {held->GetName(), low->GetName(), vacant->GetName()};
  Check({"(Object.IsVacantOffice)", {vacant->GetName()}});
  Check({"(Object.HasOfficeAccess(apply))", offices});
  // Beth holds none: "leave" keeps the list only with NOT.
  m_spHolder->AddAlias("Owner", m_pBeth, true);
  Check({"(Object.HasOfficeAccess(leave))", {}});
  Check({"NOT (Object.HasOfficeAccess(leave))", offices});
  // Without the acting sim the office actions end the search.
  m_spHolder->RemoveAlias("Owner");
  Check({"(Object.IsVacantOffice) OR (Object.HasOfficeAccess(leave))", {}});
}

}  // namespace
}  // namespace gamefiltertest
