// The filter operations on buildings, rooms, work, goods and resources, on the sample world:
// Adam (the acting sim, of the player's house) and Beth of his house, Carl a worker of no house,
// Ashford's town hall, bakery and a hut, and a plain node "Note" as a candidate of another kind.
#include <gtest/gtest.h>

#include <string>

#include "GameFilterFixture.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "playcore/Position.h"

namespace gamefiltertest {
namespace {

class BuildingFilters : public AshfordHousehold {
 protected:
  void SetUp() override {
    AshfordHousehold::SetUp();
    if (HasFatalFailure()) return;
    kernel::cl_CoreNode* buildings = m_pAshford->GetBuildings();
    for (int i = 0; i < buildings->GetChildCnt(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
      if (!building) continue;
      if (building->GetType() == kTownHallType && !m_pHall) m_pHall = building;
      if (building->GetType() == kBakeryType && !m_pBakery) m_pBakery = building;
      if (building->GetType() == kHutType && !m_pHut) m_pHut = building;
    }
    ASSERT_TRUE(m_pHall && m_pBakery && m_pHut);
    m_pHall->SetName("Hall");
    m_pBakery->SetName("Bakery");
    m_pHut->SetName("Hut");
    m_spNote = new kernel::cl_CoreNode("Note");
    // The sample's buildings have no rooms without their scenes: the bakery gets one.
    m_spRoom = new cl_Room();
    m_spRoom->SetID(m_spWorld->GetNextObjectID());
    m_pBakery->AddChild(*m_spRoom);
    m_spWorld->AttachObject(*m_spRoom);
    Only({m_pAdam, m_pBeth, m_pCarl, m_pHall, m_spNote});
    Alias("Owner", m_pAdam);
    Alias("Dynasty", m_pHouse);
  }
  void Only(std::initializer_list<kernel::cl_CoreNode*> candidates) {
    m_spSource->RemoveAllLinks();
    m_spSource->Resize();
    for (kernel::cl_CoreNode* c : candidates) Candidate(c);
  }
  static constexpr int kHutType = 1;
  static constexpr int kBakeryType = 6;
  static constexpr int kTownHallType = 23;
  static constexpr int kOven = 6;
  static constexpr int kBakersClass = 1;
  cl_Building* m_pHall = nullptr;
  cl_Building* m_pBakery = nullptr;
  cl_Building* m_pHut = nullptr;
  cl_SmartPointer<kernel::cl_CoreNode> m_spNote;
  cl_SmartPointer<cl_Room> m_spRoom;
};

TEST_F(BuildingFilters, InsideBuildingsAndPositions) {
  cl_Room* room = m_spRoom;
  m_pBeth->SetAssignedArea(m_pBakery);
  ASSERT_TRUE(m_pBeth->SetMoveArea(room, false));
  // A position counts as inside when its area is not the terrain.
  cl_SmartPointer<playcore::cl_Position> out = new playcore::cl_Position("Out");
  out->SetMoveAreaID(m_spWorld->GetTerrainID());
  cl_SmartPointer<playcore::cl_Position> in = new playcore::cl_Position("In");
  in->SetMoveAreaID(static_cast<int>(m_pBakery->GetID()));
  Only({m_pAdam, m_pBeth, out, in});
  Alias("Work", m_pBakery);
  st_Case const cases[] = {
      {"(Object.IsInBuilding)",
       {"Beth", "In"},
       "@L_FILTER_IS_IN_BUILDING_+0@TNicht im Geb\xC3\xA4ude"},
      {"NOT (Object.IsInBuilding)",
       {"Adam", "Out"},
       "@L_FILTER_NOT_IS_IN_BUILDING_+0@TIm Geb\xC3\xA4ude"},
      {"(Object.IsNotInBuilding)", {"Adam", "Out", "In"}},
      {"(Object.IsInside(-1))", {"Beth", "Out", "In"}},
      {"(Object.IsInside(6))", {"Beth", "Out", "In"}},
      {"(Object.IsInside(23))", {"Out", "In"}},
      {"(Object.CanWorkIn(1))", {"Beth"}},
      // The building named by the alias: other kinds go.
      {"(Object.BelongsToBuilding(Work))", {"Beth"}},
      {"(Object.BelongsToBuilding(Nowhere))", {}},
  };
  for (auto const& c : cases) Check(c);
  // A negative workplace ends the search.
  Check({"(Object.True) OR (Object.CanWorkIn(-1))", {"Adam", "Beth", "Out", "In"}});
  Check({"(Object.CanWorkIn(-1))", {}});
}

TEST_F(BuildingFilters, AloneInRoomAndBuilding) {
  cl_Room* room = m_spRoom;
  m_pBeth->SetAssignedArea(m_pBakery);
  kernel::cl_CoreNode* sims = m_pBakery->GetSimsNode();
  ASSERT_NE(sims, nullptr);
  Only({m_pBeth});
  struct {
    char const* label;
    std::vector<kernel::cl_CoreNode*> links;
    bool inRoom;          // Beth moves in the bakery's room (else she moves in no room)
    bool carlInRoom;      // Carl moves there too
    bool aloneInRoom;     // IsAloneInRoom keeps her
    bool notAloneInRoom;  // IsNotAloneInRoom keeps her
    bool aloneInBuilding;
    bool notAloneInBuilding;
  } const cases[] = {
      {"empty list", {}, true, false, true, false, true, true},
      {"one link", {m_pBeth}, true, false, true, false, true, false},
      {"two sims, alone in the room", {m_pBeth, m_pCarl}, true, false, true, false, false, true},
      {"two sims, two in the room", {m_pBeth, m_pCarl}, true, true, false, true, false, true},
      {"two sims, in no room", {m_pBeth, m_pCarl}, false, false, true, true, false, true},
      {"two links, one sim", {m_pBeth, m_spNote}, true, false, true, true, false, true},
  };
  for (auto const& c : cases) {
    sims->RemoveAllLinks();
    sims->Resize();
    for (kernel::cl_CoreNode* link : c.links) sims->AddLink(*link);
    m_pBeth->SetMoveArea(c.inRoom ? room : nullptr, false);
    m_pCarl->SetMoveArea(c.carlInRoom ? room : nullptr, false);
    Names const beth = {"Beth"};
    EXPECT_EQ(Found("__F((Object.IsAloneInRoom))"), c.aloneInRoom ? beth : Names{}) << c.label;
    EXPECT_EQ(Found("__F((Object.IsNotAloneInRoom))"), c.notAloneInRoom ? beth : Names{})
        << c.label;
    EXPECT_EQ(Found("__F((Object.IsAloneInBuilding))"), c.aloneInBuilding ? beth : Names{})
        << c.label;
    EXPECT_EQ(Found("__F((Object.IsNotAloneInBuilding))"), c.notAloneInBuilding ? beth : Names{})
        << c.label;
  }
  // A sim of no building: alone in its room, never not alone; other kinds stay.
  Only({m_pAdam, m_spNote});
  Check({"(Object.IsAloneInRoom)", {"Adam", "Note"}});
  Check({"(Object.IsNotAloneInRoom)", {"Note"}});
}

TEST_F(BuildingFilters, TypesLevelsAndOwnership) {
  cl_SmartPointer<cl_Building> bare = new cl_Building();
  bare->SetName("Bare");
  m_pHut->SetOwnerSim(m_pAdam);
  m_pAdam->SetHome(m_pHut);
  Only({m_pHall, m_pHut, bare, m_pAdam, m_spNote});
  st_Case const cases[] = {
      {"(Object.IsType(23))", {"Hall"}, "@L_FILTER_WRONG_TYPE_+0@TFalscher Typ"},
      {"NOT (Object.IsType(23))",
       {"Hut", "Bare", "Adam", "Note"},
       "@L_FILTER_WRONG_TYPE_+0@TFalscher Typ"},
      // Neither building nor cart is of type -1; a building without data is of type 0.
      {"(Object.IsType(-1))", {"Adam", "Note"}, "@L_FILTER_WRONG_TYPE_+0@TFalscher Typ"},
      {"(Object.IsType(0))", {"Bare"}, "@L_FILTER_WRONG_TYPE_+0@TFalscher Typ"},
      // Without building data the level is 1; other kinds go, NOT or not.
      {"(Object.GetLevel == 1)", {"Hall", "Hut", "Bare"}},
      {"NOT (Object.GetLevel == 1)", {}},
      {"(Object.IsBuildingOwnedByMe)", {"Hut"}},
      {"NOT (Object.IsBuildingOwnedByMe)", {"Hall", "Bare", "Adam", "Note"}},
      {"(Object.IsBuildingMyHome)", {"Hut"}},
  };
  for (auto const& c : cases) Check(c);
  // Without Owner: everything stays with NOT, nothing without.
  m_spHolder->RemoveAlias("Owner");
  Check({"(Object.IsBuildingOwnedByMe)", {}});
  Check({"NOT (Object.IsBuildingOwnedByMe)", {"Hall", "Hut", "Bare", "Adam", "Note"}});
}

TEST_F(BuildingFilters, BuildingsInPlaceOfTheCandidates) {
  m_pBeth->SetAssignedArea(m_pBakery);
  m_pCarl->SetWorkingPlace(m_pBakery);
  m_pAdam->SetHome(m_pHut);
  m_pBeth->SetHome(m_pHut);
  cl_SmartPointer<kernel::cl_CoreNode> list = new kernel::cl_CoreNode();
  auto fill = [&](std::initializer_list<kernel::cl_CoreNode*> links) {
    list->RemoveAllLinks();
    list->Resize();
    for (kernel::cl_CoreNode* link : links) list->AddLink(*link);
  };

  // No sim in a building: 0, and the list as it was.
  fill({m_pAdam, m_pCarl, m_spNote});
  EXPECT_EQ(Run("cl_GFGetBuilding", list), 0);
  EXPECT_EQ(NamesOf(list), (Names{"Adam", "Carl", "Note"}));
  fill({m_pAdam, m_pBeth, m_pCarl});
  EXPECT_EQ(Run("cl_GFGetBuilding", list), 1);
  EXPECT_EQ(NamesOf(list), (Names{"Bakery"}));

  fill({m_pAdam, m_pBeth, m_spNote, m_pBeth});
  EXPECT_EQ(Run("cl_GFGetInsideBuilding", list), 2);
  EXPECT_EQ(NamesOf(list), (Names{"Bakery", "Bakery"}));
  fill({m_pCarl, m_pAdam});
  EXPECT_EQ(Run("cl_GFGetWorkBuilding", list), 1);
  EXPECT_EQ(NamesOf(list), (Names{"Bakery"}));

  // One entry per candidate with a home: two people of one hut give it twice.
  fill({m_pAdam, m_spNote, m_pCarl, m_pBeth});
  EXPECT_EQ(Run("cl_GFGetHome", list), 2);
  EXPECT_EQ(NamesOf(list), (Names{"Hut", "Hut"}));

  // Owned buildings take the owner's freed slot; other kinds stay where they were.
  m_pHut->SetOwnerSim(m_pAdam);
  m_pBakery->SetOwnerSim(m_pAdam);
  m_pHouse->AddBuilding(*m_pHut);
  m_pHouse->AddBuilding(*m_pBakery);
  fill({m_pAdam, m_spNote});
  EXPECT_EQ(Run("cl_GFGetOwnedBuildings", list), 3);
  EXPECT_EQ(NamesOf(list), (Names{"Hut", "Note", "Bakery"}));
  // Through the filter language, a generator then narrows like any list.
  Only({m_pAdam, m_pBeth});
  Check({"(Object.GetHome) AND (Object.IsBuildingMyHome)", {"Hut", "Hut"}});
}

TEST_F(BuildingFilters, WhatABuildingAllowsAndOffers) {
  // The hut is for sale but being upgraded; the bakery has its oven, room for its workers and
  // Beth held prisoner inside; the hall is the town's and has no next level.
  m_pHut->SetForSale(true);
  m_pHut->SetStateImpact(STATE_LEVELINGUP, "upgrading");
  ASSERT_TRUE(m_pBakery->BuildUpgrade(kOven, false));
  m_pBeth->SetState(STATE_HIJACKED, true);
  m_pBakery->GetSimsNode()->AddLink(*m_pBeth);
  // A baker's son may own a bakery.
  m_pAdam->SetCharacterClass(kBakersClass);
  Only({m_pHall, m_pBakery, m_pHut, m_pAdam, m_spNote});
  Names const allButBakery = {"Hall", "Hut", "Adam", "Note"};
  st_Case const cases[] = {
      // Other kinds go, and NOT is not asked.
      {"(Object.CanLevelUp)", {"Bakery"}},
      {"NOT (Object.CanLevelUp)", {"Bakery"}},
      {"(Object.HasUpgrade(Oven))", {"Bakery"}},
      {"(Object.HasUpgrade(Millstone))", {}},
      {"(Object.IsBuyable)", {"Hut"}},
      {"NOT (Object.IsBuyable)", {"Hall", "Bakery", "Adam", "Note"}},
      {"(Object.CanHireNewWorker)", {"Bakery"}},
      {"NOT (Object.CanHireNewWorker)", allButBakery},
      // Neither the town's hall nor worker housing is anyone's to own.
      {"(Object.CanBuildingBeOwnedByMe)", {"Bakery"}},
      {"NOT (Object.CanBuildingBeOwnedByMe)", allButBakery},
      {"(Object.BuildingHasPrisoner)", {"Bakery"}},
      {"NOT (Object.BuildingHasPrisoner)", allButBakery},
  };
  for (auto const& c : cases) Check(c);
  // A full bakery hires no one.
  m_pBakery->SetMaxWorkers(0);
  Check({"(Object.CanHireNewWorker)", {}});
  // Without Owner: everything stays with NOT, nothing without.
  m_spHolder->RemoveAlias("Owner");
  Check({"(Object.CanBuildingBeOwnedByMe)", {}});
  Check({"NOT (Object.CanBuildingBeOwnedByMe)", {"Hall", "Bakery", "Hut", "Adam", "Note"}});
}

TEST_F(BuildingFilters, WhoMayBeHiredAndWhoWorksHere) {
  // Adam owns the house's bakery and stands in it, as does Beth.
  m_pHouse->AddBuilding(*m_pBakery);
  m_pBakery->SetOwnerSim(m_pAdam);
  m_pAdam->SetCharacterClass(kBakersClass);
  for (cl_Sim* sim : {m_pAdam, m_pBeth}) sim->SetAssignedArea(m_pBakery);
  Only({m_pAdam, m_pBeth, m_pCarl, m_spNote});
  // Carl is free to be hired: the house's people are not; other kinds stay.
  Check({"(Object.CanHire)", {"Carl", "Note"}});
  Check({"NOT (Object.CanHire)", {"Carl", "Note"}});
  m_pCarl->SetWorkingPlace(m_pBakery);
  Check({"(Object.CanHire)", {"Note"}});
  // The owner works here; Beth, who does not own it, and Carl, hired but not in it, do not.
  Check({"(Object.CanWorkHere)", {"Adam"}});
  Check({"NOT (Object.CanWorkHere)", {"Beth", "Carl", "Note"}});
  // The house's hired worker works in its bakery while he is at work there.
  EXPECT_EQ(m_pCarl->GetDynasty(), m_pHouse);
  m_pCarl->SetAssignedArea(m_pBakery);
  Check({"(Object.CanWorkHere)", {"Adam"}});
  m_pCarl->SetState(STATE_WORKING, true);
  Check({"(Object.CanWorkHere)", {"Adam", "Carl"}});
  m_pCarl->SetAssignedArea(nullptr);
  // Outside the building no one works in it.
  m_pAdam->SetAssignedArea(nullptr);
  Check({"(Object.CanWorkHere)", {}});
  // Without the acting dynasty no one can be judged for hire.
  m_spHolder->RemoveAlias("Dynasty");
  Check({"(Object.CanHire)", {}});
}

// The sample's herb meadow, forest and pasture, and Brookby's ranger hut with its saw (it makes
// timber, the forest's yield).
class ResourceFilters : public BuildingFilters {
 protected:
  void SetUp() override {
    BuildingFilters::SetUp();
    if (HasFatalFailure()) return;
    auto* resources = m_spWorld->GetOrvelObjectsExact(static_cast<int>(cl_OrvelResource::m_cs));
    ASSERT_NE(resources, nullptr);
    for (cl_OrvelObject* object : *resources) {
      auto* resource = static_cast<cl_OrvelResource*>(object);
      if (resource->GetResourceProto() == kHerbMeadow) m_pHerbs = resource;
      if (resource->GetResourceProto() == kForest) m_pForest = resource;
      if (resource->GetResourceProto() == kPasture) m_pPasture = resource;
    }
    ASSERT_TRUE(m_pHerbs && m_pForest && m_pPasture);
    m_pHerbs->SetName("Herbs");
    m_pForest->SetName("Forest");
    m_pPasture->SetName("Pasture");
    m_pRanger = BuildingOfProto(kRangerHut);
    ASSERT_NE(m_pRanger, nullptr);
    m_pRanger->SetName("Ranger");
    ASSERT_TRUE(m_pRanger->BuildUpgrade(kTwoManSaw, false));
  }

  static constexpr int kHerbMeadow = 1;
  static constexpr int kForest = 1450;
  static constexpr int kPasture = 1451;
  static constexpr int kRangerHut = 1450;
  static constexpr int kTwoManSaw = 1451;
  static constexpr int kHerbBeds = 22;
  cl_OrvelResource* m_pHerbs = nullptr;
  cl_OrvelResource* m_pForest = nullptr;
  cl_OrvelResource* m_pPasture = nullptr;
  cl_Building* m_pRanger = nullptr;
};

TEST_F(ResourceFilters, WhoMayGatherWhat) {
  // Carl, hired by the house, works at the ranger hut and gathers for it.
  m_pCarl->SetDynasty(m_pHouse);
  m_pCarl->SetWorkingPlace(m_pRanger);
  Alias("Owner", m_pCarl);
  Only({m_pForest, m_pPasture, m_pHerbs, m_spNote});
  char const* const notOwner = "@L_FILTER_CAN_BE_GATHERED_NO_OWNER_+0@TNicht Besitzer";
  // Forest and pasture must be the gatherer's own; the hut makes timber, not herbs.
  Check({"(Object.CanBeGathered)", {}, notOwner});
  Check({"NOT (Object.CanBeGathered)", {"Forest", "Pasture", "Herbs", "Note"}});
  m_pForest->SetDynasty(m_pHouse);
  m_pPasture->SetDynasty(m_pHouse);
  Check({"(Object.CanBeGathered)", {"Forest"}});
  Check({"NOT (Object.CanBeGathered)", {"Pasture", "Herbs", "Note"}});
  // Without a base, or without a gatherer, the search ends.
  m_pCarl->SetWorkingPlace(nullptr);
  Check({"(Object.CanBeGathered)", {}});
  Check({"(Object.True) OR (Object.CanBeGathered)", {}});
  // A cart of the house gathers for its home.
  auto* cart = yarvo::DynamicCast<cl_Cart>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cart", nullptr)));
  ASSERT_NE(cart, nullptr);
  cart->SetDynasty(m_pHouse);
  Alias("Owner", cart);
  Check({"(Object.CanBeGathered)", {}});
  cart->SetHome(m_pRanger);
  Check({"(Object.CanBeGathered)", {"Forest"}});

  // The house's people always gather; a worker only in working time at a gathering place.
  ASSERT_TRUE(m_pHerbs->BuildUpgrade(kHerbBeds, false));
  ASSERT_TRUE(m_pHerbs->HasGatheringResources());
  m_pCarl->SetWorkingPlace(m_pHerbs);
  Only({m_pAdam, m_pCarl, m_pHerbs, m_spNote});
  Check({"(Object.CanGatherResource)", {"Adam", "Herbs", "Note"}});
  m_pCarl->SetState(STATE_WORKING, true);
  Check({"(Object.CanGatherResource)", {"Adam", "Carl", "Herbs", "Note"}});
  Check({"NOT (Object.CanGatherResource)", {"Herbs", "Note"}});
  m_pCarl->SetWorkingPlace(m_pRanger);
  Check({"(Object.CanGatherResource)", {"Adam", "Herbs", "Note"}});
}

TEST_F(ResourceFilters, ScriptFunctionsAndChangeMeasures) {
  Only({m_pForest, m_pPasture, m_pHerbs, m_spNote});
  // The pasture has two kinds and none chosen: no script function, so no comparison holds.
  st_Case const cases[] = {
      {"(Object.GetResourceScriptFunction == Grow)", {}},
      {"(Object.GetResourceScriptFunction != Grow)", {"Forest", "Herbs"}},
      {"NOT (Object.GetResourceScriptFunction != Grow)", {"Pasture", "Note"}},
  };
  for (auto const& c : cases) Check(c);
  // The pasture's owner may change its kind with measure 1; the others with none.
  Check({"(Object.IsResourceMeasure)", {}});
  m_spHolder->SetDataFloat("MeasureID", 1.9f);
  Check({"(Object.IsResourceMeasure)", {"Pasture"}});
  Check({"NOT (Object.IsResourceMeasure)", {"Forest", "Herbs", "Note"}});
  m_spHolder->SetDataFloat("MeasureID", 0.0f);
  Check({"(Object.IsResourceMeasure)", {"Forest", "Herbs"}});
}

TEST_F(BuildingFilters, GoodsForSaleAndWithinReach) {
  cl_Inventory* stock = m_pBakery->GetInventory(INVENTORY_STD);
  ASSERT_NE(stock, nullptr);
  int const bread = playcore::lookup::item::Name2ID("Bread");
  int const flour = playcore::lookup::item::Name2ID("Flour");
  ASSERT_GT(bread, 0);
  ASSERT_GT(flour, 0);
  int const breadType =
      services::cl_Database::GetInstance()->GetRecordInt("Items", bread, "datatype", 0);
  ASSERT_TRUE(breadType == 4 || breadType == 5) << "bread's data type " << breadType;
  cl_InvItem* slot = stock->CreateSlot(bread);
  ASSERT_NE(slot, nullptr);
  slot->Add(3, 1.0f);
  Only({m_pBakery, m_pHall, m_spNote});

  // "Need" 1 asks for data type 4, 2 for data type 5; "Good" names one item.
  float const need = breadType == 4 ? 1.0f : 2.0f;
  float const otherNeed = breadType == 4 ? 2.0f : 1.0f;
  m_spHolder->SetDataFloat("Good", static_cast<float>(bread));
  Check({"(Object.HasItemToSell)", {"Bakery", "Note"}});
  m_spHolder->SetDataFloat("Good", static_cast<float>(flour));
  Check({"(Object.HasItemToSell)", {"Note"}});
  // With "Need" present, "Good" is not asked.
  m_spHolder->SetDataFloat("Need", need);
  Check({"(Object.HasItemToSell)", {"Bakery", "Note"}});
  m_spHolder->SetDataFloat("Need", otherNeed);
  Check({"(Object.HasItemToSell)", {"Note"}});
  // A locked slot is not for sale.
  m_spHolder->SetDataFloat("Need", need);
  slot->m_Locked = true;
  Check({"(Object.HasItemToSell)", {"Note"}});

  // The count by name or by number; what has no inventory stays, NOT or not.
  Check({"(Object.GetItemCnt(Bread) == 3)", {"Bakery", "Note"}});
  Check({"NOT (Object.GetItemCnt(Bread) == 3)", {"Hall", "Note"}});
  Check({"(Object.GetItemCnt(" + std::to_string(bread) + ") > 3)", {"Note"}});

  // A dynasty sim reaches the goods where it stands, a worker those of its workplace.
  m_pAdam->SetAssignedArea(m_pBakery);
  m_pCarl->SetWorkingPlace(m_pBakery);
  Only({m_pAdam, m_pBeth, m_pCarl, m_pHall, m_spNote});
  Check({"(Object.HasAccessToItem(Bread))", {"Adam", "Carl", "Note"}});
  Check({"(Object.HasAccessToItem(NoSuchItem))", {}});
}

TEST_F(BuildingFilters, LoadingRangeOfOwnAndPublicStores) {
  cl_Building* market = nullptr;
  kernel::cl_CoreNode* buildings = m_pAshford->GetBuildings();
  for (int i = 0; i < buildings->GetChildCnt() && !market; ++i) {
    auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
    if (building && building->GetClass() == 5) market = building;
  }
  ASSERT_NE(market, nullptr);
  // Standing in a building is within its loading range.
  m_pAdam->SetAssignedArea(market);
  m_pBeth->SetAssignedArea(m_pBakery);
  Only({m_pAdam, m_pBeth, m_pCarl, m_spNote});
  // The market is everyone's; the bakery of no house is not the house's own.
  Check({"(Object.IsInOwnLoadingRange)", {"Adam"}});
  Check({"NOT (Object.IsInOwnLoadingRange)", {"Beth", "Carl", "Note"}});
  m_pHouse->AddBuilding(*m_pBakery);
  Check({"(Object.IsInOwnLoadingRange)", {"Adam", "Beth"}});
}

}  // namespace
}  // namespace gamefiltertest
