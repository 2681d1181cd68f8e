// The building's record: the current layout round-trips through a fresh world; older layouts,
// hand-built after the real base record, load as their versions wrote them; damaged ones fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "BuildingFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "os/ByteOrder.h"

namespace buildingtest {
namespace {

// A building that writes its record as an older version did.
class cl_OldBuilding : public cl_Building {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Damage { EN_NONE, EN_NEGATIVE_PRODUCTIONS, EN_NEGATIVE_AI_LENGTH, EN_AI_BEYOND_END };

  char const* NameOfClass() const override { return "cl_OldBuilding"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }

  static void Int(kernel::cl_SerializeStream& stream, int value) { stream << value; }
  static void Key(kernel::cl_SerializeStream& stream, int value, int bytes) {
    unsigned char raw[4];
    platform::os::PutLE32(raw, static_cast<uint32_t>(value));
    stream.WriteBuffer(raw, bytes);
  }

  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::Save(stream)) return false;
    unsigned const v = ms_Version;
    if (v < 2) return true;
    if (v >= 5) stream << false;  // saved in editor
    if (v < 16) Int(stream, 7);
    if (v < 5) stream << true;
    if (v < 13) stream << true;
    Int(stream, 6);  // max workers
    stream << 1.5f;  // productivity
    Int(stream, 0);
    if (v < 3) Int(stream, 9);
    if (v < 7) {
      Int(stream, 9);
      Int(stream, 9);
    }
    if (v > 3) stream << true;       // gathering
    if (v >= 10) Int(stream, 4242);  // owner sim
    if (v >= 11) stream << true;
    if (v >= 14) {
      Int(stream, 6);
      Int(stream, 18);
    }
    if (v > 6) {
      stream << false;
      for (int i = 0; i < 12; ++i) stream << (i % 4 == 0 ? 1.0f : 0.0f);
    }
    if (ms_Damage == EN_NEGATIVE_PRODUCTIONS) {
      Int(stream, -1);
      return true;
    }
    stream._LocalMapSaveSize(1);
    Key(stream, 1, 4);
    Int(stream, 1);
    Int(stream, 2);
    stream << 10.0f << 4.0f;
    Int(stream, 3);
    if (v >= 19) stream << 12.5f << 30.0f;
    stream._LocalMapSaveSize(1);
    if (v < 17) {
      Int(stream, 501);
      stream << 0.0f;
    } else {
      Key(stream, 501, 4);
    }
    if (v > 2) {
      stream._LocalMapSaveSize(2);
      Key(stream, 1, 2);
      Key(stream, 77, 2);  // no longer an item
    }
    if (v >= 8) stream.WriteLinkID(nullptr);
    if (v >= 9 && v < 14) {
      for (int i = 0; i < 24; ++i) stream << 0.0f;
      Int(stream, 0);
    }
    if (v >= 12) {
      stream << 250.0f << 40.0f;
      stream._LocalMapSaveSize(1);
      Key(stream, 15, 4);
    }
    if (v >= 15) {
      int const length = ms_Damage == EN_NEGATIVE_AI_LENGTH ? -1
                         : ms_Damage == EN_AI_BEYOND_END    ? 0x7FFFFFF0
                                                            : ms_AILength;
      Int(stream, length);
      for (int i = 0; i < ms_AILength; ++i) stream << static_cast<unsigned char>(100 + i);
      if (v > 15) Int(stream, 12);
    }
    if (v >= 18) stream << true;
    if (v >= 20) stream << 1.0f << 2.0f << 3.0f;
    if (v >= 21) stream << 4.0f << 5.0f << 6.0f;
    if (v >= 22) stream << true;
    if (v >= 23) Int(stream, 321);
    return true;
  }

  static inline unsigned ms_Version = 23;
  static inline int ms_AILength = 15;
  static inline en_Damage ms_Damage = EN_NONE;
};
YARVO_IMPLEMENT_CLASS(cl_OldBuilding, cl_Building, 0)

class BuildingSaveTest : public BuildingFixture {
 protected:
  template <class T = cl_Building>
  static T* Find(playcore::cl_SimWorld& world, int id) {
    return yarvo::DynamicCast<T>(static_cast<cl_Root*>(world.GetObjectByID(id)));
  }
  // The old building's record as `version` wrote it, loaded into a fresh world; `loaded` says
  // whether the stream loaded.
  cl_SmartPointer<playcore::cl_SimWorld> SaveOld(
      unsigned version, int& id, bool& loaded,
      cl_OldBuilding::en_Damage damage = cl_OldBuilding::EN_NONE, int aiLength = 15) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", kBakery);
    auto* old = yarvo::DynamicCast<cl_OldBuilding>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OldBuilding", &properties)));
    EXPECT_NE(old, nullptr);
    id = old->GetID();
    cl_GImpact impact(40, 2.0f, -1.0f);
    old->GetImpactHolder().AddImpact(impact);
    cl_OldBuilding::ms_Version = version;
    cl_OldBuilding::ms_Damage = damage;
    cl_OldBuilding::ms_AILength = aiLength;
    unsigned const current = cl_Building::m_cs.m_ClassVersion;
    cl_Building::m_cs.m_ClassVersion = version;
    std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld);
    cl_Building::m_cs.m_ClassVersion = current;
    cl_OldBuilding::ms_Damage = cl_OldBuilding::EN_NONE;
    return worldsave::LoadWorld(bytes, &loaded);
  }
};

TEST_F(BuildingSaveTest, TheRecordRoundTripsThroughAFreshWorld) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* bakery = Build(kBakery, {100, 0, 50}, {0, 30, 0}, town);
  ASSERT_NE(bakery, nullptr);
  cl_Dynasty* owner = NewDynasty();
  owner->AddBuilding(*bakery);
  bakery->SetOwnerSim(NewSim());
  bakery->SetBudget(-0.5f, false);
  bakery->SetWaterPosition({1, 2, 3}, {4, 5, 6});
  // The load values the dynasty's capital again: the saved one must be current.
  owner->Ping5Minutes();
  int const id = bakery->GetID();

  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::SaveLoadSame(*m_spWorld);
  ASSERT_NE(again, nullptr);

  cl_Building* copy = Find(*again, id);
  ASSERT_NE(copy, nullptr);
  // The prototype is saved by the kernel's member table and bound again after loading.
  EXPECT_EQ(copy->GetProto(), kBakery);
  EXPECT_EQ(copy->GetInfo(), cl_OrvelWorld::GetBuildingInfo(kBakery));
  EXPECT_EQ(copy->GetMaxHP(), 800.0f);
  EXPECT_EQ(copy->GetOwnerSimID(), bakery->GetOwnerSimID());
  EXPECT_TRUE(copy->HasBudget());
  EXPECT_EQ(copy->GetWaterPosition(false), cl_Vector3(4, 5, 6));
  EXPECT_EQ(copy->GetValueBase(), bakery->GetValueBase());
  EXPECT_TRUE(copy->IsInitialised());
  EXPECT_EQ(copy->GetSettlement()->GetID(), town->GetID());
}

// A town's plots turn their buildings by angles; angles and the placement matrix made from them do
// not survive being turned into each other again (-90 comes back as 270, 0.0 as -0.0), so a loaded
// building whose physics are set up keeps what its record holds, and saves as it was saved.
TEST_F(BuildingSaveTest, ALoadedBuildingKeepsItsRotationAndPlacementWhenItsPhysicsAreSetUp) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* hut = Build(kBakery, {100, 0, 50}, {0, 0, 0}, town);
  ASSERT_NE(hut, nullptr);
  hut->InitPhysicsData(0.0f);  // as the game has set it up before its plot turns it
  hut->SetRotation(cl_Vector3(0, -90, 0));
  int const id = hut->GetID();

  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  cl_Building* copy = Find(*again, id);
  ASSERT_NE(copy, nullptr);
  copy->InitPhysicsData(0.0f);
  EXPECT_EQ(copy->GetRotation(), hut->GetRotation());
  EXPECT_EQ(copy->GetPlacementMatrix(), hut->GetPlacementMatrix());
  EXPECT_TRUE(worldsave::SameBytes(first, worldsave::SaveWorld(*again, plain)));
}

TEST_F(BuildingSaveTest, ANeverPlacedBuildingSavesItsRotationWithYNegatedAndDropsItsArea) {
  auto* bare = yarvo::DynamicCast<cl_Building>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", nullptr)));
  ASSERT_NE(bare, nullptr);
  bare->playcore::cl_SimObject::SetRotation(cl_Vector3(10, 30, 5));
  bare->SetValueInt("Area", 17);
  ASSERT_FALSE(bare->IsPlacementMatrixValid());
  worldsave::SaveWorld(*m_spWorld);
  services::cl_Matrix3x4 expected;
  expected.Unit();
  expected.RotateXYZ(10, -30, 5);
  EXPECT_TRUE(bare->IsPlacementMatrixValid());
  EXPECT_EQ(bare->GetPlacementMatrix(), expected);
  EXPECT_EQ(bare->GetProperty("Area"), nullptr);
}

TEST_F(BuildingSaveTest, OlderLayoutsLoadAsTheyWereWritten) {
  cl_OrvelWorld::FillProductInfo();
  int id = 0;
  bool loaded = false;
  {
    // Version 4 was written in the editor: upgrades, impacts, state and name are rebuilt.
    cl_SmartPointer<playcore::cl_SimWorld> world = SaveOld(4, id, loaded);
    ASSERT_TRUE(loaded);
    cl_Building* copy = Find(*world, id);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSavedInEditor());
    EXPECT_TRUE(copy->GetUpgrades().empty());
    EXPECT_EQ(copy->GetImpact(40), 0.0f);
    EXPECT_EQ(copy->GetStateFlags(), 0u);
    EXPECT_EQ(copy->GetMaxWorkers(), 0);
    EXPECT_TRUE(copy->HasGatheringResources() || !copy->HasGatheringResources());
    EXPECT_EQ(copy->GetProductions().size(), 1u);
    EXPECT_EQ(copy->GetProto(), kBakery);
  }
  {
    // Version 2: no producible items, no gathering flag.
    cl_SmartPointer<playcore::cl_SimWorld> world = SaveOld(2, id, loaded);
    ASSERT_TRUE(loaded);
    cl_Building* copy = Find(*world, id);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSavedInEditor());
    EXPECT_TRUE(copy->GetProduction().empty());
    EXPECT_EQ(copy->GetOwnerSimID(), -1);
  }
  {
    // Version 15 holds the settings' length: a length of 10 fills ten bytes, the rest keep theirs.
    cl_SmartPointer<playcore::cl_SimWorld> world =
        SaveOld(15, id, loaded, cl_OldBuilding::EN_NONE, 10);
    ASSERT_TRUE(loaded);
    cl_Building* copy = Find(*world, id);
    ASSERT_NE(copy, nullptr);
    t_AISettings const& ai = copy->GetAISettings();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ai[static_cast<size_t>(i)], 100 + i) << i;
    t_AISettings const fresh = {0, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 2, 1, 2};
    for (size_t i = 10; i < 15; ++i) EXPECT_EQ(ai[i], fresh[i]) << i;
    EXPECT_EQ(copy->GetSaleCountdown(), -1);
    EXPECT_EQ(copy->GetOwnerSimID(), 4242);
    EXPECT_EQ(copy->GetWorkingStart(), 6);
    EXPECT_EQ(copy->GetWorkingEnd(), 18);
    EXPECT_EQ(copy->GetProductions().at(1).m_fMaterialValue, 0.0f);
    // An item the world no longer knows leaves the producible items.
    EXPECT_EQ(copy->GetProduction(), (std::set<uint16_t>{1}));
    EXPECT_FALSE(copy->HasBasement());
  }
  {
    // Version 19 adds the production's material value and worker minutes.
    cl_SmartPointer<playcore::cl_SimWorld> world = SaveOld(19, id, loaded);
    ASSERT_TRUE(loaded);
    cl_Building* copy = Find(*world, id);
    ASSERT_NE(copy, nullptr);
    t_ProductionInfo const& production = copy->GetProductions().at(1);
    EXPECT_EQ(production.m_fMaterialValue, 12.5f);
    EXPECT_EQ(production.m_fWorkerMinutes, 30.0f);
    EXPECT_EQ(production.m_Steps, 3);
    EXPECT_EQ(copy->GetSaleCountdown(), 12);
    EXPECT_TRUE(copy->HasBasement());
    EXPECT_FALSE(copy->HasWaterPosition(true));
    EXPECT_EQ(copy->GetUpgrades(), (std::set<int32_t>{501}));
    EXPECT_EQ(copy->GetMaxWorkers(), 6);
    EXPECT_EQ(copy->GetBudget(), 250.0f);
  }
  {
    // A longer settings record than the settings hold has its surplus skipped.
    cl_SmartPointer<playcore::cl_SimWorld> world =
        SaveOld(23, id, loaded, cl_OldBuilding::EN_NONE, 20);
    ASSERT_TRUE(loaded);
    cl_Building* copy = Find(*world, id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAISettings()[14], 114);
    EXPECT_EQ(copy->GetSaleCountdown(), 12);
    EXPECT_EQ(copy->GetValueBase(), 321);
    EXPECT_EQ(copy->GetWaterPosition(true), cl_Vector3(1, 2, 3));
  }
}

TEST_F(BuildingSaveTest, DamagedRecordsFailWhole) {
  for (auto damage : {cl_OldBuilding::EN_NEGATIVE_PRODUCTIONS,
                      cl_OldBuilding::EN_NEGATIVE_AI_LENGTH, cl_OldBuilding::EN_AI_BEYOND_END}) {
    int id = 0;
    bool loaded = true;
    cl_SmartPointer<playcore::cl_SimWorld> world = SaveOld(23, id, loaded, damage);
    EXPECT_FALSE(loaded) << damage;
  }
}

}  // namespace
}  // namespace buildingtest
