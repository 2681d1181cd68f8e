// The impact effect manager: icons stacked over an object as its impacts come and go, shown from
// the local player's point of view, hidden and shown with the model, and its savegame record.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <bit>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "World3DFixture.h"
#include "WorldSavegame.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/Sim.h"
#include "os/FloatMode.h"

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using recordtest::t_Bytes;
using t_Effect = cl_ImpactEffectMgr::st_EffectData;

// The sample effects: two plain icons, one for a flag number (3), one for a flag bit (4).
constexpr uint32_t kSick = 6001, kBlessed = 6002, kWatched = 6003, kPrivileged = 6004;
// Test rows: an icon without a model file, one whose file leaves the data folder, a third plain.
constexpr uint32_t kNoFile = 9001, kEscaping = 9002, kThird = 9003;
constexpr float kSpacing = 200.0f;

class ImpactEffectMgrTest : public objtest::ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(objtest::ReadData("db/State.sql") + objtest::ReadData("db/Impacts.sql") +
         objtest::ReadData("db/AnimationEffects.sql") +
         "INSERT INTO AnimationEffects (id, name, filename, behaviour) VALUES (9001, 'NoFile', "
         "NULL, 0);\n"
         "INSERT INTO AnimationEffects (id, name, filename, behaviour) VALUES "
         "(9002, 'Escaping', '../outside/Spot.nif', 0);\n"
         "INSERT INTO AnimationEffects (id, name, filename, behaviour) VALUES (9003, 'Third', "
         "'Spot.nif', 0);\n");
    UseDataPackScripts();  // the effect models' descriptions
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = m_World3D->AddScene("Terrain");
    ASSERT_NE(m_spScene, nullptr);
  }
  void TearDown() override {
    cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(0);
    m_spScene = nullptr;
    m_World3D.reset();
    ObjectWorldFixture::TearDown();
  }

  // A manager placed over `m_Anchor` in the scene.
  cl_SmartPointer<cl_ImpactEffectMgr> Placed() {
    cl_SmartPointer<cl_ImpactEffectMgr> manager = new cl_ImpactEffectMgr();
    manager->UpdateObjects(m_spScene, m_Anchor, 0.0f);
    return manager;
  }
  // Effect index and offset of every entry, in list order.
  static std::vector<std::pair<uint32_t, float>> Entries(cl_ImpactEffectMgr const& manager) {
    std::vector<std::pair<uint32_t, float>> entries;
    for (t_Effect const* effect : manager.GetEffects())
      entries.emplace_back(effect->m_EffectIdx, effect->m_fOffset);
    return entries;
  }
  static int Models(cl_ImpactEffectMgr const& manager) {
    int count = 0;
    for (t_Effect const* effect : manager.GetEffects()) count += effect->m_spObject ? 1 : 0;
    return count;
  }
  // Where a model of that offset floats: half a spacing above the anchor, then its offset.
  services::cl_Vector3 Above(float offset, float spacing = kSpacing) const {
    return {m_Anchor.x, m_Anchor.y + 0.5f * spacing + offset, m_Anchor.z};
  }
  static services::cl_Vector3 PositionOf(t_Effect const& effect) {
    services::cl_Vector3 position;
    effect.m_spObject->GetPosition(position);
    return position;
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  services::cl_Vector3 m_Anchor{10.0f, 5.0f, -3.0f};
};

TEST_F(ImpactEffectMgrTest, EffectsStackAndTheLastTakesTheRemovedOnesPlace) {
  cl_SmartPointer<cl_ImpactEffectMgr> manager = Placed();
  manager->Show();
  manager->SetEffectValue(kSick, 0.0f);
  EXPECT_TRUE(manager->GetEffects().empty()) << "0.0 for a missing entry makes none";

  manager->SetEffectValue(kSick, 1.0f);     // A
  manager->SetEffectValue(kBlessed, 2.0f);  // B
  manager->SetEffectValue(kThird, -1.0f);   // C
  manager->SetEffectValue(kBlessed, 5.0f);  // B again: updated, not stacked twice
  using t_Entries = std::vector<std::pair<uint32_t, float>>;
  EXPECT_EQ(Entries(*manager),
            (t_Entries{{kSick, 0.0f}, {kBlessed, kSpacing}, {kThird, 2 * kSpacing}}));
  EXPECT_EQ(manager->GetNextOffset(), 3 * kSpacing);
  ASSERT_EQ(Models(*manager), 3);
  for (t_Effect const* effect : manager->GetEffects()) {
    EXPECT_EQ(PositionOf(*effect), Above(effect->m_fOffset)) << effect->m_EffectIdx;
    EXPECT_EQ(effect->m_spObject->GetScene(), m_spScene.Get());
    EXPECT_EQ(effect->m_spObject->GetScale(), 1.0f);
  }
  cl_SmartPointer<drawcore::i_Object3D> const thirdModel = manager->GetEffects()[2]->m_spObject;

  manager->SetEffectValue(kSick, 0.0f);  // A goes; C takes its place and offset
  EXPECT_EQ(Entries(*manager), (t_Entries{{kThird, 0.0f}, {kBlessed, kSpacing}}));
  EXPECT_EQ(manager->GetNextOffset(), 2 * kSpacing);
  EXPECT_EQ(thirdModel->GetScene(), m_spScene.Get());
  EXPECT_EQ(PositionOf(*manager->GetEffects()[0]), Above(2 * kSpacing))
      << "moves at the next placing only";
  manager->SetEffectValue(kSick, 3.0f);  // D
  EXPECT_EQ(Entries(*manager).back(), std::make_pair(kSick, 2 * kSpacing));

  manager->UpdateObjects(m_spScene, m_Anchor, 0.0f);
  EXPECT_EQ(PositionOf(*manager->GetEffects()[0]), Above(0.0f));
}

// Behaviour 3 shows to the dynasty whose flag number the value is, behaviour 4 to those whose flag
// bit the value's own float bits hold; every other behaviour while the value is not 0.0.
TEST_F(ImpactEffectMgrTest, BehavioursDecideFromTheLocalPlayersFlag) {
  struct {
    uint32_t effect;
    uint32_t flag;
    float value;
    bool made;
  } const cases[] = {
      {kWatched, 2, 2.7f, true},
      {kWatched, 2, 3.0f, false},
      {kWatched, 2, -2.7f, false},
      {kWatched, 0, 0.5f, true},  // truncates to the flag number 0, and 0.5 is not 0.0
      {kWatched, 2, std::numeric_limits<float>::quiet_NaN(), false},
      {kWatched, 2, 1e30f, false},
      {kPrivileged, 0, 1.0f, false},  // 0x3F800000: bit 0 clear
      {kPrivileged, 0, std::bit_cast<float>(0x3F800001u), true},
      {kPrivileged, 23, 1.0f, true},  // the exponent's lowest bit
      {kPrivileged, 55, 1.0f, true},  // the flag number modulo 32
      {kPrivileged, 5, std::bit_cast<float>(0x00000020u), true},
      {kSick, 7, -0.25f, true},
      {kSick, 7, -0.0f, false},
  };
  auto const check = [&](char const* mode) {
    for (auto const& c : cases) {
      SCOPED_TRACE(std::string(mode) + ": " + std::to_string(c.effect) + " flag " +
                   std::to_string(c.flag) + " value " + std::to_string(c.value));
      cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(c.flag);
      cl_SmartPointer<cl_ImpactEffectMgr> manager = Placed();
      manager->SetEffectValue(c.effect, c.value);
      ASSERT_EQ(manager->GetEffects().size(), c.made ? 1u : 0u);
      EXPECT_EQ(manager->GetNextOffset(), c.made ? kSpacing : 0.0f);
    }
  };
  check("default float mode");
  // The simulation's float mode treats denormals as zero; a flag-bit value that is a denormal
  // (0x20) must answer alike in it, whichever code set the thread's mode last.
  unsigned const saved = _mm_getcsr();
  platform::os::SetSimulationFloatMode();
  check("simulation float mode");
  _mm_setcsr(saved);

  // A made entry goes once a value no longer shows it.
  cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(2);
  cl_SmartPointer<cl_ImpactEffectMgr> manager = Placed();
  manager->Show();
  manager->SetEffectValue(kWatched, 2.7f);
  manager->SetEffectValue(kPrivileged, std::bit_cast<float>(0x4u));
  ASSERT_EQ(Models(*manager), 2);
  manager->SetEffectValue(kWatched, 2.9f);
  EXPECT_EQ(manager->GetEffects().size(), 2u) << "still flag 2";
  cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(3);
  EXPECT_EQ(manager->GetEffects().size(), 2u) << "a new flag looks at no entry";
  manager->SetEffectValue(kWatched, 2.7f);
  manager->SetEffectValue(kPrivileged, std::bit_cast<float>(0x4u));
  EXPECT_TRUE(manager->GetEffects().empty());
  EXPECT_EQ(manager->GetNextOffset(), 0.0f);
}

TEST_F(ImpactEffectMgrTest, AHiddenManagerKeepsItsEntriesWithoutModelsUntilShown) {
  cl_SmartPointer<cl_ImpactEffectMgr> manager = Placed();
  manager->SetEffectValue(kSick, 1.0f);
  manager->SetEffectValue(kBlessed, 1.0f);
  manager->SetEffectValue(kNoFile, 1.0f);
  manager->SetEffectValue(kEscaping, 1.0f);
  EXPECT_EQ(manager->GetEffects().size(), 4u);
  EXPECT_EQ(Models(*manager), 0);
  EXPECT_EQ(m_spScene->FindObject("objects/effects/Sick.nif"), nullptr);

  manager->Show();
  EXPECT_TRUE(manager->IsShown());
  ASSERT_EQ(Models(*manager), 2) << "no model without a file, nor for one outside the data folder";
  EXPECT_STREQ(manager->GetEffects()[0]->m_spObject->GetModelName(), "objects/effects/Sick.nif");
  EXPECT_EQ(manager->GetEffects()[3]->m_fOffset, 3 * kSpacing)
      << "a modelless entry keeps its place";

  cl_SmartPointer<drawcore::i_Object3D> const shown = manager->GetEffects()[1]->m_spObject;
  manager->Hide();
  EXPECT_FALSE(manager->IsShown());
  EXPECT_EQ(Models(*manager), 0);
  EXPECT_EQ(shown->GetScene(), nullptr) << "taken out of the scene";
  EXPECT_EQ(manager->GetEffects().size(), 4u);
  EXPECT_EQ(manager->GetNextOffset(), 4 * kSpacing);
  manager->SetEffectValue(kThird, 1.0f);
  EXPECT_EQ(Models(*manager), 0);

  manager->Show();
  ASSERT_EQ(Models(*manager), 3);
  for (t_Effect const* effect : manager->GetEffects()) {
    if (effect->m_spObject) {
      EXPECT_EQ(PositionOf(*effect), Above(effect->m_fOffset)) << effect->m_EffectIdx;
    }
  }

  manager->RemoveEffects();
  EXPECT_TRUE(manager->GetEffects().empty());
  EXPECT_EQ(shown->GetScene(), nullptr);
  EXPECT_EQ(manager->GetNextOffset(), 5 * kSpacing) << "not reset";
}

TEST_F(ImpactEffectMgrTest, ModelStatsAndPlacingShowOnlyAtTheNextShowOrUpdate) {
  cl_SmartPointer<cl_ImpactEffectMgr> manager = Placed();
  manager->Show();
  manager->SetEffectValue(kSick, 1.0f);
  manager->SetEffectValue(kBlessed, 1.0f);
  t_Effect const& second = *manager->GetEffects()[1];
  cl_SmartPointer<drawcore::i_Object3D> const model = second.m_spObject;

  manager->SetModelStats(50.0f, 0.25f);
  EXPECT_EQ(second.m_fOffset, kSpacing) << "offsets stay";
  EXPECT_EQ(manager->GetNextOffset(), 2 * kSpacing);
  EXPECT_EQ(PositionOf(second), Above(kSpacing));
  EXPECT_EQ(model->GetScale(), 1.0f);

  // A new scene and anchor: the models move over at once, at the new spacing and scale.
  cl_SmartPointer<drawcore::i_Scene3D> other = m_World3D->AddScene("Interior");
  m_Anchor = {1.0f, 2.0f, 3.0f};
  manager->UpdateObjects(other, m_Anchor, 0.0f);
  EXPECT_EQ(model->GetScene(), other.Get());
  EXPECT_EQ(PositionOf(second), Above(kSpacing, 50.0f));
  EXPECT_EQ(model->GetScale(), 0.25f);

  // With a time the render interface moves them over 1.5 times that time.
  m_Anchor = {1.0f, 102.0f, 3.0f};
  manager->UpdateObjects(other, m_Anchor, 2.0f);
  EXPECT_EQ(PositionOf(second), Above(kSpacing, 50.0f) - services::cl_Vector3(0.0f, 100.0f, 0.0f));
  model->Update(0.0f, 3.0f);
  EXPECT_EQ(PositionOf(second), Above(kSpacing, 50.0f));

  // Without a scene the models leave the old one.
  manager->UpdateObjects(nullptr, m_Anchor, 0.0f);
  EXPECT_EQ(model->GetScene(), nullptr);
  EXPECT_EQ(manager->GetScene(), nullptr);
}

// The object feeds its manager: an impact whose row names an effect shows it.
TEST_F(ImpactEffectMgrTest, AnObjectsImpactShowsItsEffect) {
  auto* sim =
      DynamicCast<cl_Sim>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
  ASSERT_NE(sim, nullptr);
  cl_ImpactEffectMgr* manager = sim->GetImpactEffectMgr();
  ASSERT_NE(manager, nullptr);
  sim->ProcessImpactEffect(1, 1.0f);  // "Health": no effect
  EXPECT_TRUE(manager->GetEffects().empty());
  sim->GetImpactHolder().AddImpact(cl_GImpact(9, 1.0f, 60.0f));  // "Sickness"
  ASSERT_EQ(manager->GetEffects().size(), 1u);
  EXPECT_EQ(manager->GetEffects()[0]->m_EffectIdx, kSick);
  EXPECT_EQ(manager->GetEffects()[0]->m_fOffset, 0.0f);
  EXPECT_EQ(manager->GetSpacing(), 100.0f);
  EXPECT_EQ(manager->GetNextOffset(), 100.0f);
  sim->ProcessImpactEffect(9, 0.0f);
  EXPECT_TRUE(manager->GetEffects().empty());
}

// What the record keeps of a manager: next offset, spacing, scale and each entry.
void ExpectSameRecord(cl_ImpactEffectMgr const& a, cl_ImpactEffectMgr const& b) {
  EXPECT_EQ(a.GetNextOffset(), b.GetNextOffset());
  EXPECT_EQ(a.GetSpacing(), b.GetSpacing());
  EXPECT_EQ(a.GetScale(), b.GetScale());
  ASSERT_EQ(a.GetEffects().size(), b.GetEffects().size());
  for (size_t i = 0; i < a.GetEffects().size(); ++i) {
    t_Effect const& x = *a.GetEffects()[i];
    t_Effect const& y = *b.GetEffects()[i];
    EXPECT_EQ(x.m_EffectIdx, y.m_EffectIdx) << i;
    EXPECT_EQ(x.m_Behaviour, y.m_Behaviour) << i;
    EXPECT_EQ(x.m_Flag, y.m_Flag) << i;
    EXPECT_EQ(x.m_fOffset, y.m_fOffset) << i;
  }
}

TEST_F(ImpactEffectMgrTest, TheRecordRoundTripsThroughAFreshWorldAndLoadsHidden) {
  cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(4);
  auto* sim =
      DynamicCast<cl_Sim>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
  ASSERT_NE(sim, nullptr);
  cl_ImpactEffectMgr* manager = sim->GetImpactEffectMgr();
  manager->Show();
  for (auto [effect, value] :
       std::vector<std::pair<uint32_t, float>>{{kSick, 1.0f},
                                               {kWatched, 4.5f},
                                               {kPrivileged, std::bit_cast<float>(0x10u)},
                                               {kThird, 2.0f}}) {
    manager->SetEffectValue(effect, value);
  }
  manager->SetEffectValue(kSick, 0.0f);  // the order after a removal is kept as it is
  ASSERT_EQ(manager->GetEffects().size(), 3u);

  constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  t_Bytes const first = worldsave::SaveWorld(*m_spWorld, kPlain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  t_Bytes const second = worldsave::SaveWorld(*again, kPlain);
  EXPECT_EQ(first, second);

  auto* copy = DynamicCast<cl_Sim>(static_cast<cl_Root*>(again->GetObjectByID(sim->GetID())));
  ASSERT_NE(copy, nullptr);
  cl_ImpactEffectMgr* loadedManager = copy->GetImpactEffectMgr();
  ASSERT_NE(loadedManager, nullptr);
  ASSERT_NE(loadedManager, manager);
  ExpectSameRecord(*loadedManager, *manager);
  EXPECT_EQ(loadedManager->GetSpacing(), 100.0f);
  EXPECT_FALSE(loadedManager->IsShown());
  EXPECT_EQ(Models(*loadedManager), 0);
  loadedManager->UpdateObjects(m_spScene, m_Anchor, 0.0f);
  EXPECT_EQ(Models(*loadedManager), 0) << "placing shows nothing of a hidden manager";
  loadedManager->Show();
  ASSERT_EQ(Models(*loadedManager), 3);
  for (t_Effect const* effect : loadedManager->GetEffects())
    EXPECT_EQ(PositionOf(*effect), Above(effect->m_fOffset, 100.0f)) << effect->m_EffectIdx;
  again->Exit();
}

// A shown peer draws the icons at its own spacing and size (a sim's are smaller inside a room);
// a peer that does not show the object never sets them, and both keep the same record.
TEST_F(ImpactEffectMgrTest, TheViewsSpacingAndSizeDrawTheIconsButNeverReachTheRecord) {
  cl_SmartPointer<cl_ImpactEffectMgr> shown = Placed();
  cl_SmartPointer<cl_ImpactEffectMgr> unshown = Placed();
  shown->SetViewStats(50.0f, 0.25f);
  shown->Show();
  for (cl_ImpactEffectMgr* manager : {shown.Get(), unshown.Get()}) {
    manager->SetEffectValue(kSick, 1.0f);
    manager->SetEffectValue(kBlessed, 1.0f);
    manager->SetEffectValue(kThird, 1.0f);
    manager->SetEffectValue(kSick, 0.0f);
  }
  shown->UpdateObjects(m_spScene, m_Anchor, 0.0f);
  ExpectSameRecord(*shown, *unshown);
  EXPECT_EQ(shown->GetSpacing(), kSpacing);
  EXPECT_EQ(shown->GetScale(), 1.0f);

  // Drawn in steps of the view's spacing: the entries at 0 and kSpacing are drawn 50 apart.
  ASSERT_EQ(Models(*shown), 2);
  t_Effect const& first = *shown->GetEffects()[0];
  t_Effect const& second = *shown->GetEffects()[1];
  EXPECT_EQ(first.m_fOffset, 0.0f) << "the last entry took the removed one's place";
  EXPECT_EQ(second.m_fOffset, kSpacing);
  EXPECT_EQ(PositionOf(first), Above(0.0f, 50.0f));
  EXPECT_EQ(PositionOf(second), Above(50.0f, 50.0f));
  EXPECT_EQ(second.m_spObject->GetScale(), 0.25f);

  // Without view stats the model stats draw again.
  shown->SetViewStats(0.0f, 0.0f);
  shown->UpdateObjects(m_spScene, m_Anchor, 0.0f);
  EXPECT_EQ(PositionOf(second), Above(kSpacing));
  EXPECT_EQ(second.m_spObject->GetScale(), 1.0f);
}

TEST_F(ImpactEffectMgrTest, ADamagedRecordFailsWhole) {
  cl_SmartPointer<cl_ImpactEffectMgr> source = Placed();
  source->SetEffectValue(kSick, 1.0f);
  source->SetEffectValue(kBlessed, 1.0f);
  t_Bytes const bytes =
      recordtest::Written([&](kernel::cl_SerializeStream& s) { return source->Save(s); });
  constexpr size_t kCountAt = 12;  // after next offset, spacing and scale
  ASSERT_EQ(bytes.size(), kCountAt + 4 + 2 * 10);

  auto load = [](t_Bytes const& record, cl_ImpactEffectMgr& into) {
    return recordtest::ReadFrom(record,
                                [&](kernel::cl_SerializeStream& s) { return into.Load(s); });
  };
  cl_SmartPointer<cl_ImpactEffectMgr> whole = new cl_ImpactEffectMgr();
  ASSERT_TRUE(load(bytes, *whole));
  ExpectSameRecord(*whole, *source);

  auto withCount = [&](int32_t count) {
    t_Bytes changed = bytes;
    for (int i = 0; i < 4; ++i)
      changed[kCountAt + i] = static_cast<unsigned char>(static_cast<uint32_t>(count) >> (8 * i));
    return changed;
  };
  std::vector<std::pair<char const*, t_Bytes>> const damaged = {
      {"cut in an entry", t_Bytes(bytes.begin(), bytes.end() - 3)},
      {"cut before the count", t_Bytes(bytes.begin(), bytes.begin() + kCountAt + 2)},
      {"negative count", withCount(-1)},
      {"count past the end", withCount(3)},
      {"huge count", withCount(0x7FFFFFFF)},
  };
  for (auto const& [what, record] : damaged) {
    SCOPED_TRACE(what);
    cl_SmartPointer<cl_ImpactEffectMgr> into = new cl_ImpactEffectMgr();
    into->SetModelStats(7.0f, 3.0f);
    into->SetEffectValue(kThird, 1.0f);
    EXPECT_FALSE(load(record, *into));
    EXPECT_EQ(into->GetEffects().size(), 1u) << "nothing applied";
    EXPECT_EQ(into->GetSpacing(), 7.0f);
    EXPECT_EQ(into->GetNextOffset(), 7.0f);
  }
}

}  // namespace
