// The data pack's named filters that the game's operations serve, checked as a measure checks
// its actor's target on the sample world: by name from the table "Filter", with the actor as
// "Owner" and its house as "Dynasty", giving the targets that pass and the reason of a refusal.
#include <gtest/gtest.h>

#include <string>

#include "GameFilterFixture.h"
#include "orvelgameobjects/ObjectStates.h"

namespace gamefiltertest {
namespace {

class FilterTable : public GameFilterFixture {
 protected:
  void SetUp() override {
    GameFilterFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_spManager->Init());
    m_pAshford = Town("Ashford");
    ASSERT_NE(m_pAshford, nullptr);
    m_pHouse = House(true);
  }
  // The survivors of the named filter over the objects, and the refusal it leaves.
  Names Check(char const* name, std::initializer_list<kernel::cl_CoreNode*> targets) {
    m_spSource->RemoveAllLinks();
    m_spSource->Resize();
    for (kernel::cl_CoreNode* target : targets) Candidate(target);
    cl_SmartPointer<kernel::cl_CoreNode> result = new kernel::cl_CoreNode();
    int const found = m_spManager->FindByName(m_spWorld, m_spSource, name, result, m_spHolder, -1);
    Names names;
    for (int i = 0; i < result->GetLinkCnt(); ++i)
      names.push_back(yarvo::DynamicCast<kernel::cl_CoreNode>(result->GetLinkAt(i))->GetName());
    EXPECT_EQ(found, static_cast<int>(names.size())) << name;
    return names;
  }

  cl_Settlement* m_pAshford = nullptr;
  cl_Dynasty* m_pHouse = nullptr;
};

TEST_F(FilterTable, CourtingTargets) {
  cl_Sim* adam = Person("Adam", 30, 1, m_pHouse, true, m_pAshford);
  cl_Sim* cora = Person("Cora", 25, 0, nullptr, false, m_pAshford);
  cl_Sim* gina = Person("Gina", 15, 0, nullptr, false, m_pAshford);
  cl_Sim* hugo = Person("Hugo", 25, 1, nullptr, false, m_pAshford);
  cl_Sim* ida = Person("Ida", 25, 0, nullptr, false, Town("Brookby"));
  Alias("Owner", adam);
  Alias("Dynasty", m_pHouse);
  struct {
    kernel::cl_CoreNode* target;
    bool courted;
    char const* refusal;
  } const cases[] = {
      {cora, true, ""},
      {hugo, false, "@L_FILTER_HAS_DIFFERENT_SEX_+0@TFalsches Geschlecht"},
      {gina, false, "@L_FILTER_TOO_YOUNG_+0@Tzu jung"},
      {ida, false, "@L_FILTER_WRONG_CITY_+0@Tfalsche Stadt"},
  };
  for (auto const& c : cases) {
    Names const expected = c.courted ? Names{c.target->GetName()} : Names{};
    EXPECT_EQ(Check("CourtingTarget", {c.target}), expected) << c.target->GetName();
    EXPECT_EQ(Refusal(), c.refusal) << c.target->GetName();
  }
  EXPECT_EQ(Check("CourtingTarget", {hugo, cora, gina, ida}), Names{"Cora"});
}

TEST_F(FilterTable, OfficeActionsAndOwnUnits) {
  cl_OfficeTree* tree = SmallTownOffices(m_pAshford);
  ASSERT_NE(tree, nullptr);
  cl_Office* scribe = tree->GetOffice(0, 1);
  cl_Office* mayor = tree->GetOffice(2, 0);
  ASSERT_TRUE(scribe && mayor);
  cl_Sim* adam = Person("Adam", 40, 1, m_pHouse, true, m_pAshford);
  cl_Sim* ida = Person("Ida", 40, 0, nullptr, false, Town("Brookby"));
  Alias("Dynasty", m_pHouse);

  // Without an office Adam may apply at level 0 or 1, not for the mayor; he has none to leave.
  Alias("Owner", adam);
  EXPECT_EQ(Check("OfficeApply", {scribe, mayor}), Names{scribe->GetName()});
  EXPECT_EQ(Refusal(), "@L_FILTER_OFFICE_LEVEL_TO_HIGH_+0@TZu hohe Amtsebene");
  EXPECT_EQ(Check("OfficeLeave", {scribe, mayor}), Names{});
  // Taken, the office is named after its holder's form of the title.
  ASSERT_TRUE(adam->SetOffice(scribe, false));
  EXPECT_EQ(Check("OfficeLeave", {scribe, mayor}), (Names{scribe->GetName(), mayor->GetName()}));
  EXPECT_EQ(Check("OfficeRemove", {scribe, mayor}), Names{scribe->GetName()});
  EXPECT_EQ(Check("OfficeDeposit", {scribe, mayor}), Names{});
  // Someone of another town may apply for nothing here.
  Alias("Owner", ida);
  EXPECT_EQ(Check("OfficeApply", {scribe, mayor}), Names{});
  EXPECT_EQ(Refusal(), "@L_FILTER_OFFICE_FALSE_SETTLEMENT_+0@TFalscher Wohnort");

  // The house's own member, not the stranger.
  cl_Sim* nils = Person("Nils", 30, 1, nullptr, false, m_pAshford);
  EXPECT_EQ(Check("OwnUnit", {adam, nils}), Names{"Adam"});
  EXPECT_EQ(Refusal(), "@L_FILTER_NOT_CAN_BE_CONTROLLED_+0@TKeine eigene Einheit");
}

// The searches that start from the world: people around a place, a town's dwellings, the
// world's resources a gatherer may take.
TEST_F(FilterTable, SearchesFromPlacesTownsAndTheWorld) {
  kernel::cl_CoreNode* buildings = m_pAshford->GetBuildings();
  auto* hall = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(0));
  cl_Building* farm = nullptr;
  for (int i = 0; i < buildings->GetChildCnt(); ++i) {
    auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
    if (building && building->GetType() == 3) farm = building;
  }
  ASSERT_TRUE(hall && farm);
  cl_Sim* adam = Person("Adam", 30, 1, m_pHouse, true, m_pAshford);
  cl_Sim* beth = Person("Beth", 30, 0, m_pHouse, true, m_pAshford);
  cl_Sim* carl = Person("Carl", 30, 1, nullptr, false, Town("Brookby"));
  for (cl_Sim* sim : {adam, beth, carl}) sim->SetMoveArea(m_spWorld->GetTerrain(), false);
  services::cl_Vector3 near = hall->GetPosition();
  near.x += 300.0f;
  ASSERT_TRUE(adam->SetPosition(near));
  ASSERT_TRUE(beth->SetPosition(near));
  services::cl_Vector3 far = near;
  far.x += 3000.0f;
  ASSERT_TRUE(carl->SetPosition(far));
  beth->SetState(STATE_FIGHTING, true);
  Alias("Owner", adam);
  Alias("Dynasty", m_pHouse);
  // Beth is near but fighting, Carl far away.
  EXPECT_EQ(Check("PeopleAround", {hall}), Names{"Adam"});

  // The town of the first candidate: Ashford's two huts; Brookby's for Carl.
  EXPECT_EQ(Check("TownDwellings", {adam}), (Names{"Hut", "Hut"}));
  Names const brookby = Check("TownDwellings", {carl, adam});
  EXPECT_EQ(brookby.size(), 2u);

  // A gatherer without a workplace cannot gather: the search ends with nothing.
  cl_SmartPointer<kernel::cl_CoreNode> none = new kernel::cl_CoreNode("None");
  EXPECT_EQ(Check("GatherableResources", {none}), Names{});
  // A worker of the house at a farm of the sample, which makes none of the resources' goods:
  // the resources that need an owner are another's (none has one), the herbs are no good to it.
  cl_Sim* olaf = Person("Olaf", 30, 1, m_pHouse, false, m_pAshford);
  olaf->SetWorkingPlace(farm);
  Alias("Owner", olaf);
  EXPECT_EQ(Check("GatherableResources", {none}), Names{});
  EXPECT_EQ(Refusal(), "@L_FILTER_CAN_BE_GATHERED_NO_OWNER_+0@TNicht Besitzer");
}

}  // namespace
}  // namespace gamefiltertest
