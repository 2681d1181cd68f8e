// The filter operations on sims, one table per family, run through the filter language on
// people of the sample world: Adam (the acting sim, of the player's house) and his wife Beth,
// Cora whom Adam courts, Ella his liaison (of another house), the boy Dirk, and Ashford's town
// hall as a candidate of another kind.
#include <gtest/gtest.h>

#include <string>

#include "GameFilterFixture.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/SimCourting.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"

namespace gamefiltertest {
namespace {

class SimFilters : public GameFilterFixture {
 protected:
  void SetUp() override {
    GameFilterFixture::SetUp();
    if (HasFatalFailure()) return;
    cl_Settlement* ashford = Town("Ashford");
    ASSERT_NE(ashford, nullptr);
    m_pHouse = House(true);
    m_pOther = House(false);
    m_pAdam = Person("Adam", 40, kMale, m_pHouse, true, ashford);
    m_pBeth = Person("Beth", 30, kFemale, m_pHouse, true, ashford);
    m_pCora = Person("Cora", 25, kFemale, nullptr, false, ashford);
    m_pDirk = Person("Dirk", 12, kMale, nullptr, false, ashford);
    m_pElla = Person("Ella", 50, kFemale, m_pOther, false, ashford);
    m_pAdam->SetSpouse(m_pBeth);
    m_pBeth->SetSpouse(m_pAdam);
    ASSERT_TRUE(m_pAdam->SetCourtLover(m_pCora));
    m_pAdam->SetLiaisonSimDirect(m_pElla);
    m_pHall = yarvo::DynamicCast<cl_Building>(ashford->GetBuildings()->GetChildAt(0));
    ASSERT_NE(m_pHall, nullptr);
    m_pHall->SetName("Hall");
    for (cl_Sim* sim : {m_pAdam, m_pBeth, m_pCora, m_pDirk, m_pElla}) Candidate(sim);
    Candidate(m_pHall);
    Alias("Owner", m_pAdam);
    Alias("Dynasty", m_pHouse);
  }

  static constexpr int kFemale = 0;
  static constexpr int kMale = 1;
  cl_Dynasty* m_pHouse = nullptr;
  cl_Dynasty* m_pOther = nullptr;
  cl_Sim* m_pAdam = nullptr;
  cl_Sim* m_pBeth = nullptr;
  cl_Sim* m_pCora = nullptr;
  cl_Sim* m_pDirk = nullptr;
  cl_Sim* m_pElla = nullptr;
  cl_Building* m_pHall = nullptr;
};

TEST_F(SimFilters, MarriageLoversAndCourtship) {
  m_pAdam->GetCourtingObject()->SetProgress(100, false);
  st_Case const cases[] = {
      {"(Object.IsMarried)", {"Adam", "Beth"}},
      {"NOT (Object.IsMarried)", {"Cora", "Dirk", "Ella", "Hall"}},
      {"(Object.HasCourtLover)", {"Adam"}},
      {"(Object.HasLiaison)", {"Adam"}},
      {"(Object.IsMyLover)", {"Cora", "Ella"}},
      {"(Object.IsMyCourtLover)", {"Cora"}},
      {"(Object.IsMyLiaison)", {"Ella"}},
      {"(Object.IsMySpouse)", {"Beth"}},
      {"(Object.HasFullLoverProgress)", {"Adam"}},
      // The sim's own check refuses, and names its reason: the last one refused is Ella.
      {"(Object.CanBeCourted)", {"Cora"}, "@L_FILTER_HAS_LIASON_+0@That eine Liebschaft"},
      {"(Object.CanCourt)", {"Cora", "Ella"}},
      // The leader's house, his court lover and his liaison; no other kind; NOT changes nothing.
      {"(Object.WillFollow(Owner))", {"Adam", "Beth", "Cora", "Ella"}},
      {"NOT (Object.WillFollow(Owner))", {"Adam", "Beth", "Cora", "Ella"}},
  };
  for (auto const& c : cases) Check(c);
  // A leader without a house takes those without one.
  Alias("Leader", m_pDirk);
  Check({"(Object.WillFollow(Leader))", {"Cora", "Dirk"}});
}

TEST_F(SimFilters, WithoutTheActingSim) {
  m_spHolder->RemoveAlias("Owner");
  st_Case const cases[] = {
      {"(Object.IsMyLover)", {}},
      {"(Object.CanBeCourted)", {}},
      {"NOT (Object.CanBeCourted)", {"Adam", "Beth", "Cora", "Dirk", "Ella", "Hall"}},
      {"(Object.HasDifferentSex)", {}},
      {"(Object.HasSameReligion(Owner))", {}},
      {"NOT (Object.HasSameReligion(Owner))", {}},
      // In no cutscene, like the missing acting sim: everyone but Dirk, and the hall passes.
      {"(Object.CheckCutscene)",
       {"Adam", "Beth", "Cora", "Ella", "Hall"},
       "@L_FILTER_CUTSCENE_+0@Tzurzeit besch\xC3\xA4"
       "ftigt"},
  };
  cl_SmartPointer<cl_Cutscene> scene = new cl_Cutscene();
  m_pDirk->SetCutscene(scene);
  for (auto const& c : cases) Check(c);
  m_pDirk->SetCutscene(nullptr);
}

TEST_F(SimFilters, AgeSexAlignmentAndReligion) {
  m_pAdam->GetCharacterSystem()->SetAlignment(80);
  for (cl_Sim* sim : {m_pAdam, m_pBeth, m_pDirk}) sim->GetCharacterSystem()->SetReligion(0);
  m_pCora->GetCharacterSystem()->SetReligion(1);
  m_pElla->GetCharacterSystem()->SetReligion(-1);
  int const hallReligion = m_pHall->GetReligion();
  Names withHall = {"Adam", "Beth", "Dirk"};
  if (hallReligion == 0) withHall.push_back("Hall");
  st_Case const cases[] = {
      {"(Object.HasDifferentSex)",
       {"Beth", "Cora", "Ella"},
       "@L_FILTER_HAS_DIFFERENT_SEX_+0@TFalsches Geschlecht"},
      {"NOT (Object.HasDifferentSex)",
       {"Adam", "Dirk", "Hall"},
       "@L_FILTER_HAS_DIFFERENT_SEX_+0@TFalsches Geschlecht"},
      {"(Object.MinAge(18))", {"Adam", "Beth", "Cora", "Ella"}, "@L_FILTER_TOO_YOUNG_+0@Tzu jung"},
      {"NOT (Object.MinAge(18))", {"Dirk", "Hall"}},
      {"(Object.MinAge( 40.9]))", {"Adam", "Ella"}, "@L_FILTER_TOO_YOUNG_+0@Tzu jung"},
      // NOT is ignored; the hall stays.
      {"(Object.MaxAlignment(50))", {"Beth", "Cora", "Dirk", "Ella", "Hall"}},
      {"NOT (Object.MaxAlignment(50))", {"Beth", "Cora", "Dirk", "Ella", "Hall"}},
      {"(Object.HasSameReligion(Owner))",
       {"Adam", "Beth", "Dirk"},
       "@L_FILTER_HAS_SAME_RELIGION_+0@TFalsche Religion"},
      {"(Object.HasSameReligion(Nobody))", {}},
      {"(Object.HasSameReligion(Nobody)) OR (Object.IsMarried)", {"Adam", "Beth"}},
      // Written without a comparison, the religion is compared for equality with 0.
      {"(Object.GetReligion == 0)", withHall},
      {"(Object.GetReligion)", withHall},
      {"(Object.GetReligion != 0)", hallReligion > 0 ? Names{"Cora", "Hall"} : Names{"Cora"}},
      // Ella's religion -1 goes without NOT and stays with it.
      {"(Object.GetReligion >= -1)", hallReligion >= 0
                                         ? Names{"Adam", "Beth", "Cora", "Dirk", "Hall"}
                                         : Names{"Adam", "Beth", "Cora", "Dirk"}},
      {"NOT (Object.GetReligion >= 0)", hallReligion >= 0 ? Names{"Ella"} : Names{"Ella", "Hall"}},
      // Nobody stands inside a building.
      {"(Object.HasSameReligionAsInsideBuilding)", {}},
      {"NOT (Object.HasSameReligionAsInsideBuilding)",
       {"Adam", "Beth", "Cora", "Dirk", "Ella", "Hall"}},
  };
  for (auto const& c : cases) Check(c);
  // Beth and Cora in the hall: only the one of the hall's faith passes.
  m_pBeth->GetCharacterSystem()->SetReligion(hallReligion);
  m_pCora->GetCharacterSystem()->SetReligion(hallReligion + 1);
  m_pBeth->SetAssignedArea(m_pHall);
  m_pCora->SetAssignedArea(m_pHall);
  Check({"(Object.HasSameReligionAsInsideBuilding)", {"Beth"}});
}

TEST_F(SimFilters, BehaviourClassAndProfession) {
  int const hallClass = m_pHall->GetClass();
  ASSERT_GT(hallClass, 0);
  m_pCora->SetCharacterClass(hallClass);
  m_pDirk->SetCharacterClass(hallClass == 1 ? 2 : 1);
  m_pElla->SetProfession(4);
  std::string const behaviour = m_pCora->GetBehavior();
  Names sameBehaviour;
  for (cl_Sim* sim : {m_pAdam, m_pBeth, m_pCora, m_pDirk, m_pElla}) {
    if (kernel::EqualsNoCase(sim->GetBehavior(), behaviour.c_str()))
      sameBehaviour.push_back(sim->GetName());
  }
  ASSERT_FALSE(sameBehaviour.empty());
  std::string const isClass = "(Object.IsClass(" + std::to_string(hallClass) + "))";
  st_Case const cases[] = {
      // A building's class and a sim's class answer the same value; other kinds would stay.
      {isClass, {"Cora", "Hall"}, "@L_FILTER_WRONG_CLASS_+0@Tfalsche Klasse"},
      {"NOT " + isClass,
       {"Adam", "Beth", "Dirk", "Ella"},
       "@L_FILTER_WRONG_CLASS_+0@Tfalsche Klasse"},
      // The text only for the plain "is it this trade" without NOT; the hall always goes.
      {"(Object.GetProfession == 4)", {"Ella"}, "@L_FILTER_GETPROFESSION_+0@TFalscher Beruf"},
      {"(Object.GetProfession != 4)", {"Adam", "Beth", "Cora", "Dirk"}},
      {"NOT (Object.GetProfession == 4)", {"Adam", "Beth", "Cora", "Dirk"}},
      {"(Object.GetProfession > 0)", {"Ella"}},
      // Dynasty sims are always at work; the hall goes either way.
      {"(Object.IsWorking)", {"Adam", "Beth"}},
      {"NOT (Object.IsWorking)", {"Cora", "Dirk", "Ella"}},
  };
  for (auto const& c : cases) Check(c);
  Check({"(Object.HasBehavior(" + behaviour + "))", sameBehaviour});
  Check({"(Object.HasBehavior(NoSuchBehaviour))", {}});
}

TEST_F(SimFilters, TalksDynastyCutscenesEvidenceAndTitles) {
  m_pCora->SetValueInt("InTalk", 1);
  m_pDirk->SetValueInt("InTalk", 2);
  cl_SmartPointer<cl_Cutscene> scene = new cl_Cutscene();
  m_pAdam->SetCutscene(scene);
  m_pCora->SetCutscene(scene);
  // Ella's theft is evidence, Dirk's gift is not.
  cl_SmartPointer<cl_SimMemoryEvent> deed = new cl_SimMemoryEvent();
  ASSERT_TRUE(
      deed->Init(1, static_cast<int>(m_pElla->GetID()), static_cast<int>(m_pBeth->GetID()), -1, 0));
  cl_SmartPointer<cl_SimMemoryEvent> rumour = new cl_SimMemoryEvent();
  ASSERT_TRUE(rumour->Init(3, static_cast<int>(m_pDirk->GetID()),
                           static_cast<int>(m_pBeth->GetID()), -1, 0));
  ASSERT_TRUE(deed->m_IsEvidence);
  ASSERT_FALSE(rumour->m_IsEvidence);
  ASSERT_NE(m_pAdam->GetMemory(), nullptr);
  ASSERT_TRUE(m_pAdam->GetMemory()->AddMemoryEvent(deed, 0, 0));
  ASSERT_TRUE(m_pAdam->GetMemory()->AddMemoryEvent(rumour, 0, 0));
  int const title = static_cast<int>(m_pAdam->GetNobilityTitle());
  st_Case const cases[] = {
      {"(Object.InTalk)", {"Cora"}},
      {"(Object.IsDynastySim)",
       {"Adam", "Beth"},
       "@L_FILTER_IS_DYNASTY_SIM_+0@TKein Dynastiecharakter"},
      {"NOT (Object.IsDynastySim)",
       {"Cora", "Dirk", "Ella", "Hall"},
       "@L_FILTER_NOT_IS_DYNASTY_SIM_+0@TDynastiecharakter"},
      {"(Object.IsPartyMember)", {"Adam", "Beth"}},
      {"(Object.IsInCutscene)", {"Adam", "Cora"}},
      // In the acting sim's cutscene; the hall passes.
      {"(Object.CheckCutscene)",
       {"Adam", "Cora", "Hall"},
       "@L_FILTER_CUTSCENE_+0@Tzurzeit besch\xC3\xA4"
       "ftigt"},
      {"NOT (Object.CheckCutscene)",
       {"Beth", "Dirk", "Ella"},
       "@L_FILTER_CUTSCENE_+0@Tzurzeit besch\xC3\xA4"
       "ftigt"},
      // Only a deed that is evidence counts.
      {"(Object.CanBeThreated)", {"Ella"}, "@L_FILTER_CAN_BE_THREATED_+0@TKeine Beweise"},
      {"NOT (Object.CanBeThreated)", {"Adam", "Beth", "Cora", "Dirk", "Hall"}},
  };
  for (auto const& c : cases) Check(c);
  // A house's title is its members'; everyone else is of the lowest.
  std::string const titled = "(Object.HasMinNobilityTitle(" + std::to_string(title + 1) + "))";
  Check({titled, {}});
  std::string const own = "(Object.HasMinNobilityTitle(" + std::to_string(title) + "))";
  Names const withTitle =
      title > 1 ? Names{"Adam", "Beth"} : Names{"Adam", "Beth", "Cora", "Dirk", "Ella"};
  Check({own, withTitle});
  // InTalk needs the acting dynasty although it does not read it.
  m_spHolder->RemoveAlias("Dynasty");
  Check({"(Object.InTalk)", {}});
  m_pAdam->SetCutscene(nullptr);
  m_pCora->SetCutscene(nullptr);
}

}  // namespace
}  // namespace gamefiltertest
