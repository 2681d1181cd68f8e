// The ship behaviour: ships sail along their heading and curve in, crawl in hard turns close to
// the target, sail with the pseudo wind when the session asks for it, rock in the world's
// generator's order while sailing and at rest, turn their side to a target only when ordered,
// play their sail, reef and sandbank sounds, and search their ways as fisherboats. The record
// round-trips and older records load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "SoundSystemDouble.h"
#include "SyncLogSwitch.h"
#include "drawcore/Object3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "orvelgameobjects/Sim.h"
#include "services/MathsDeterministic.h"
#include "services/Random.h"

namespace shipmovetest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

constexpr float kSpeed = 200.0f;

// A ship that is shown: its model, where its 3D sounds play, is a bare object of the stand-in
// renderer. A ship without a model plays no 3D sound.
class cl_ShownShip : public cl_Ship {
  YARVO_DECLARE_CLASS()

 public:
  cl_ShownShip()
      : m_spBody(yarvo::DynamicCast<drawcore::i_Object3D>(
            cl_ClassRegistrar::CreateObject("cl_StandInObject"))) {}
  char const* NameOfClass() const override { return "cl_ShownShip"; }
  char const* NameOfBaseClass() const override { return "cl_Ship"; }
  drawcore::i_Object3D* GetModel() override { return m_spBody; }

  cl_SmartPointer<drawcore::i_Object3D> m_spBody;
};
YARVO_IMPLEMENT_CLASS(cl_ShownShip, cl_Ship, 0)

class ShipMoveTest : public objtest::ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(objtest::ReadData("db/State.sql") + objtest::ReadData("db/Impacts.sql"));
    m_spSounds = new sounddouble::cl_SoundSystemDouble();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
    services::cl_LocalRand::SetSeedForTests(94);
    for (int which = 0; which < EN_MOVESWITCH_COUNT; ++which)
      SetMoveSwitch(en_MoveSwitch(which), false);
    cl_ShipMoveBehavior::s_iFisherboatPatternID = 5;
    cl_ShipMoveBehavior::s_iCogPatternID = 6;
    cl_ShipMoveBehavior::s_iCarrackPatternID = 7;
    cl_ShipMoveBehavior::s_iHulkPatternID = 8;
    cl_ShipMoveBehavior::s_iCogBigPatternID = 9;
  }
  void TearDown() override {
    kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");
    ResetMovePatterns();
    synclogtest::Stop();
    ObjectWorldFixture::TearDown();
  }

  // A ship (of the class) with a helmsman, moved by a new ship behaviour of the pattern.
  cl_Ship* NewShip(int pattern = 6, bool crewed = true, char const* className = "cl_Ship") {
    auto* ship = Make<cl_Ship>(className);
    EXPECT_NE(ship, nullptr);
    if (!ship) return nullptr;
    cl_SmartPointer<cl_ShipMoveBehavior> behavior = new cl_ShipMoveBehavior();
    behavior->SetPatternID(pattern);
    EXPECT_TRUE(ship->GetMoveCtrl()->Init(cl_SmartPointer<i_MovementBehavior>(behavior.Get()), ship,
                                          nullptr));
    EXPECT_TRUE(behavior->IsReady());
    if (crewed) {
      auto* sim = Make<cl_Sim>("cl_Sim");
      EXPECT_NE(sim, nullptr);
      if (sim) sim->SetAssignedArea(ship);
      EXPECT_TRUE(ship->IsAllowedToMove());
    }
    return ship;
  }
  static cl_ShipMoveBehavior& Behavior(cl_Ship& ship) {
    return *DynamicCast<cl_ShipMoveBehavior>(ship.GetMoveCtrl()->GetMovementBehavior());
  }

  cl_SmartPointer<sounddouble::cl_SoundSystemDouble> m_spSounds;
};

TEST_F(ShipMoveTest,
       TheShipCurvesInAlongItsHeadingAndCrawlsInAHardTurnOnlyWithinTheSquaredDistance) {
  struct st_Case {
    char const* m_What;
    float m_Heading;   // before the step; the target lies at heading 0
    float m_Distance;  // to the target
    float m_Factor;    // of the speed the step takes
  };
  st_Case const cases[] = {
      {"no hard turn", 30.0f, 1000.0f, 1.0f},
      {"a hard turn far off", 90.0f, 1000.0f, 0.1f},
      // The crawl looks at the squared distance: 12 units (144) crawl, 13 (169) do not.
      {"a hard turn within the square root of 150", 90.0f, 12.0f, 0.1f * 0.04f},
      {"a hard turn just beyond it", 90.0f, 13.0f, 0.1f},
      {"a hard turn the other way", 300.0f, 12.0f, 0.1f * 0.04f},
  };
  for (st_Case const& c : cases) {
    cl_Ship* ship = NewShip();
    ASSERT_NE(ship, nullptr);
    cl_ShipMoveBehavior& behavior = Behavior(*ship);
    cl_Vector3 position;
    cl_Vector3 rotation(0.0f, c.m_Heading, 0.0f);
    cl_Vector3 limits(0.0f, 10.0f, 0.0f);
    float const result = behavior.Move(0.5f, cl_Vector3(0.0f, 0.0f, c.m_Distance), kSpeed,
                                       c.m_Distance, position, rotation, limits);
    EXPECT_TRUE(behavior.IsSailing()) << c.m_What;
    EXPECT_FLOAT_EQ(result, c.m_Distance) << c.m_What;
    EXPECT_FLOAT_EQ(behavior.GetSpeedFactor(), c.m_Factor < 0.05f ? 0.04f : 1.0f) << c.m_What;
    // Along the new heading, five degrees nearer the target, not straight at it.
    float const heading = rotation.y;
    EXPECT_NEAR(std::fabs(std::remainder(heading - c.m_Heading, 360.0f)), 5.0f, 1e-3f) << c.m_What;
    float const step = 0.5f * kSpeed * c.m_Factor;
    EXPECT_NEAR(position.x, step * services::dm::Sin(heading * 3.14159265f / 180.0f), 1e-3f)
        << c.m_What;
    EXPECT_NEAR(std::sqrt(position.x * position.x + position.z * position.z), step, 1e-3f)
        << c.m_What;
    // The moved distance is the standing step's business only.
    EXPECT_EQ(behavior.GetMovedDistance(), 0.0f) << c.m_What;
  }
}

TEST_F(ShipMoveTest, APseudoWindSpeedsOrSlowsTheShipByHeadingAndHealthOnlyWhenTheSessionAsksForIt) {
  struct st_Case {
    float m_Heading;
    float m_Health;  // share of the hit points
    float m_Factor;  // of the pattern speed
  };
  st_Case const cases[] = {
      {45.0f, 1.0f, 0.85f}, {90.0f, 1.0f, 1.1f},  {0.0f, 1.0f, 1.1f},   {135.0f, 1.0f, 0.7f},
      {180.0f, 1.0f, 0.5f}, {225.0f, 1.0f, 0.4f}, {315.0f, 1.0f, 0.7f}, {90.0f, 0.5f, 1.1f * 0.75f},
  };
  for (bool wind : {false, true}) {
    SetMoveSwitch(EN_MOVESWITCH_SHIPS_USE_WIND, wind);
    for (st_Case const& c : cases) {
      cl_Ship* ship = NewShip();
      ASSERT_NE(ship, nullptr);
      ship->SetMaxHP(100.0f);
      ship->ModifyHP(-100.0f * (1.0f - c.m_Health), false, 0.0f, nullptr);
      ASSERT_FLOAT_EQ(ship->GetHPRelative(), c.m_Health);
      // Straight ahead, far off: no turn, the step shows the speed.
      cl_Vector3 position;
      cl_Vector3 rotation(0.0f, c.m_Heading, 0.0f);
      cl_Vector3 ahead(0.0f, 0.0f, 10000.0f);
      ahead.RotateY(c.m_Heading);
      cl_Vector3 limits(0.0f, 10.0f, 0.0f);
      Behavior(*ship).Move(1.0f, ahead, kSpeed, 10000.0f, position, rotation, limits);
      float const factor = wind ? c.m_Factor : 1.0f;
      EXPECT_NEAR(std::sqrt(position.ScalarSquared()), kSpeed * factor, 1e-2f)
          << c.m_Heading << " " << wind;
    }
  }
  // A heading that turning never gives still reads one of the five factors.
  for (float heading : {-1000.0f, -400.0f, 500.0f, 1000.0f, 123456.0f}) {
    float const factor = cl_ShipMoveBehavior::WindFactor(heading);
    EXPECT_TRUE(factor == 0.85f || factor == 1.1f || factor == 0.7f || factor == 0.5f ||
                factor == 0.4f)
        << heading;
  }
}

TEST_F(ShipMoveTest, RockingDrawsTheWorldsNumbersInOrderAndStaysWithinItsAmplitudes) {
  struct st_Case {
    char const* m_What;
    float m_Distance;  // to the target ahead
    unsigned m_Tags[2];
    float m_Pitch, m_Roll;  // amplitudes in degrees
  };
  st_Case const cases[] = {
      {"sailing", 100000.0f, {4383, 4384}, 2.0f, 3.0f},
      // Within the square root of ten the ship lies still.
      {"at rest", 3.0f, {4342, 4343}, 3.0f, 4.0f},
  };
  for (st_Case const& c : cases) {
    cl_Ship* ship = NewShip();
    ASSERT_NE(ship, nullptr);
    cl_ShipMoveBehavior& behavior = Behavior(*ship);
    synclogtest::Start();
    float maxPitch = 0.0f, maxRoll = 0.0f;
    cl_Vector3 position, rotation;
    for (int step = 0; step < 2000; ++step) {
      cl_Vector3 limits(0.0f, 10.0f, 0.0f);
      cl_Vector3 const target = position + cl_Vector3(0.0f, 0.0f, c.m_Distance);
      float const roll = behavior.GetRollPhase(), pitch = behavior.GetPitchPhase();
      behavior.Move(0.1f, target, kSpeed, c.m_Distance, position, rotation, limits);
      // The phases only grow, by less than their rate a second.
      EXPECT_GE(behavior.GetRollPhase(), roll);
      EXPECT_GE(behavior.GetPitchPhase(), pitch);
      EXPECT_NEAR(rotation.x, c.m_Pitch * services::dm::Sin(behavior.GetPitchPhase()), 1e-4f);
      EXPECT_NEAR(rotation.z, c.m_Roll * services::dm::Sin(behavior.GetRollPhase()), 1e-4f);
      maxPitch = std::max(maxPitch, std::fabs(rotation.x));
      maxRoll = std::max(maxRoll, std::fabs(rotation.z));
      if (c.m_Distance < 10.0f) {
        EXPECT_TRUE(behavior.GetRotationTargetReached());
      }
    }
    EXPECT_FALSE(behavior.IsSailing() && c.m_Distance < 10.0f) << c.m_What;
    EXPECT_GT(maxPitch, 0.95f * c.m_Pitch) << c.m_What;
    EXPECT_GT(maxRoll, 0.95f * c.m_Roll) << c.m_What;
    // Two draws a step: roll first, then pitch, under their own tags.
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    std::vector<int> lines;
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (log->GetLog(id, type, value, file, line) &&
          std::string(file).find("ShipMoveBehavior") != std::string::npos)
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4000u) << c.m_What;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(static_cast<unsigned>(lines[i]), c.m_Tags[i % 2]) << i;
    synclogtest::Stop();
  }
}

TEST_F(ShipMoveTest, LyingStillTheShipTurnsItsSideToASimulatedTargetOnlyWhenOrdered) {
  cl_Ship* ship = NewShip();
  auto* target = Make<cl_OrvelObject>();
  ASSERT_TRUE(ship && target);
  target->SetPosition(cl_Vector3(1000.0f, 0.0f, 0.0f));  // at heading 90
  cl_MovementCtrl* controller = ship->GetMoveCtrl();
  cl_ShipMoveBehavior& behavior = Behavior(*ship);

  // Without the order: no turn, no rocking, the flag as it was.
  controller->SetRotationTarget(target, false);
  for (bool flag : {false, true}) {
    behavior.SetRotationTargetReached(flag);
    cl_Vector3 position, rotation(1.0f, 40.0f, 2.0f);
    cl_Vector3 limits(0.0f, 10.0f, 0.0f);
    float const result =
        behavior.Move(0.5f, cl_Vector3(0.0f, 0.0f, 2.0f), kSpeed, 2.0f, position, rotation, limits);
    EXPECT_FLOAT_EQ(result, 4.0f);  // the squared distance
    EXPECT_EQ(rotation, cl_Vector3(1.0f, 40.0f, 2.0f));
    EXPECT_EQ(behavior.GetRotationTargetReached(), flag);
  }

  // Ordered: the heading turns to the target's bearing plus the broadside angle, upright, and
  // the turn is done within five degrees.
  controller->SetRotationTarget(target, true);
  controller->SetBroadsideAngle(-90.0f);  // starboard to the target: heading 0
  cl_Vector3 position, rotation(1.0f, 40.0f, 2.0f);
  std::vector<bool> reached;
  for (int step = 0; step < 5; ++step) {
    cl_Vector3 limits(0.0f, 10.0f, 0.0f);
    behavior.Move(1.0f, cl_Vector3(), kSpeed, 0.0f, position, rotation, limits);
    reached.push_back(behavior.GetRotationTargetReached());
    EXPECT_EQ(rotation.x, 0.0f);
    EXPECT_EQ(rotation.z, 0.0f);
  }
  EXPECT_NEAR(rotation.y, 0.0f, 1e-3f);
  // 40 → 30 → 20 → 10 → 0: reached only when less than five is left.
  EXPECT_EQ(reached, (std::vector<bool>{false, false, false, true, true}));

  // Without a rotation target the ship rocks at rest again.
  controller->Stop(false);
  behavior.SetRotationTargetReached(false);
  cl_Vector3 limits(0.0f, 10.0f, 0.0f);
  behavior.Move(1.0f, cl_Vector3(), kSpeed, 0.0f, position, rotation, limits);
  EXPECT_TRUE(behavior.GetRotationTargetReached());
  EXPECT_NE(rotation.z, 0.0f);
}

TEST_F(ShipMoveTest, SailReefAndSandbankSoundsFollowThePatternAndTheSpotUnderTheKeel) {
  struct st_Case {
    int m_Pattern;
    bool m_Sailing, m_OnReef, m_Coin;
    char const* m_Sound;  // null: none
  };
  st_Case const cases[] = {
      {5, true, false, true, "Ship/SailsSmallShipMediumWind_loop.ogg"},
      {5, true, false, false, "Ship/SailsSmallShipStrongWind_loop.ogg"},
      {5, false, false, true, "Ship/SailsSmallShipNoWind_loop.ogg"},
      {6, true, false, true, "Ship/SailsMediumShipMediumWind_loop.ogg"},
      {7, false, false, false, "Ship/SailsMediumShipNoWind_loop.ogg"},
      {8, true, false, false, "Ship/SailsBigShipStrongWind_loop.ogg"},
      {9, false, false, true, "Ship/SailsBigShipNoWind_loop.ogg"},
      {42, true, false, true, nullptr},
      {42, false, true, true, "Ship/ShipOnReef.ogg"},
      {5, true, true, false, "Ship/ShipOnSandbank.ogg"},
  };
  for (st_Case const& c : cases) {
    char const* sound =
        cl_ShipMoveBehavior::SoundFor(c.m_Pattern, c.m_Sailing, c.m_OnReef, c.m_Coin);
    EXPECT_EQ(std::string(sound ? sound : "-"), std::string(c.m_Sound ? c.m_Sound : "-"))
        << c.m_Pattern;
  }

  // Played through the sound engine every 2 to 5 seconds at the shown ship's model; this world
  // has no map 4, so every spot reads as dry ground (type 0): the ship is on a reef or a sandbank.
  std::vector<float> gaps;
  auto sail = [&](cl_Ship& sailing) {
    cl_ShipMoveBehavior& behavior = Behavior(sailing);
    cl_Vector3 position, rotation;
    float time = 0.0f, last = 0.0f;
    for (int step = 0; step < 400; ++step) {
      cl_Vector3 limits(0.0f, 10.0f, 0.0f);
      size_t const before = m_spSounds->m_Played.size();
      behavior.Move(0.1f, cl_Vector3(), kSpeed, 0.0f, position, rotation, limits);
      time += 0.1f;
      if (m_spSounds->m_Played.size() > before) {
        if (before > 0) gaps.push_back(time - last);
        last = time;
      }
    }
  };
  cl_Ship* unshown = NewShip(5);
  ASSERT_NE(unshown, nullptr);
  ASSERT_EQ(unshown->GetModel(), nullptr);
  sail(*unshown);
  EXPECT_TRUE(m_spSounds->m_Played.empty()) << "a ship that is not shown is not heard";

  cl_Ship* ship = NewShip(5, true, "cl_ShownShip");
  ASSERT_NE(ship, nullptr);
  ASSERT_NE(ship->GetModel(), nullptr);
  cl_ShipMoveBehavior& behavior = Behavior(*ship);
  cl_Vector3 position, rotation;
  sail(*ship);
  ASSERT_GE(gaps.size(), 7u);
  for (float gap : gaps) {
    EXPECT_GE(gap, 2.0f - 1e-3f);
    EXPECT_LE(gap, 5.1f + 1e-3f);
  }
  for (std::string const& played : m_spSounds->m_Played)
    EXPECT_TRUE(played == "Ship/ShipOnReef.ogg 1 1 c4" ||
                played == "Ship/ShipOnSandbank.ogg 1 1 c4")
        << played;
  // None while the camera is in a building; the world's numbers are not touched by sounds.
  m_spSounds->m_Played.clear();
  m_spWorld->SetCameraIsIndoor(true);
  for (int step = 0; step < 100; ++step) {
    cl_Vector3 limits(0.0f, 10.0f, 0.0f);
    behavior.Move(0.1f, cl_Vector3(), kSpeed, 0.0f, position, rotation, limits);
  }
  EXPECT_TRUE(m_spSounds->m_Played.empty());
}

TEST_F(ShipMoveTest, ShipsSearchAsFisherboatsSailAtTheirOwnPatternAndNeedAShipAndAHelmsman) {
  cl_Ship* ship = NewShip(8);
  ASSERT_NE(ship, nullptr);
  cl_ShipMoveBehavior& behavior = Behavior(*ship);
  EXPECT_EQ(behavior.GetActualPathPrefID(3, true), 5);
  EXPECT_EQ(behavior.GetActualPathPrefID(3, false), 8);
  EXPECT_EQ(behavior.GetShip(), ship);
  EXPECT_FLOAT_EQ(behavior.GetRollPhase(), 90.0f);
  EXPECT_EQ(ship->GetMoveCtrl()->GetBroadsideAngle(), 0.0f);

  // Without a helmsman the ship lies still.
  cl_Ship* empty = NewShip(8, false);
  ASSERT_NE(empty, nullptr);
  cl_Vector3 position, rotation;
  cl_Vector3 limits(0.0f, 10.0f, 0.0f);
  EXPECT_FLOAT_EQ(Behavior(*empty).Move(0.1f, cl_Vector3(0.0f, 0.0f, 100.0f), kSpeed, 100.0f,
                                        position, rotation, limits),
                  10000.0f);
  EXPECT_EQ(position, cl_Vector3());

  // A cart is no ship: the behaviour stays not ready and every step is -1.
  auto* cart = Make<cl_Cart>("cl_Cart");
  ASSERT_NE(cart, nullptr);
  cl_SmartPointer<cl_ShipMoveBehavior> refused = new cl_ShipMoveBehavior();
  EXPECT_FALSE(refused->Init(cart->GetMoveCtrl()));
  EXPECT_FALSE(refused->Init(nullptr));
  EXPECT_FALSE(refused->IsReady());
  EXPECT_EQ(refused->Move(0.1f, cl_Vector3(0.0f, 0.0f, 100.0f), kSpeed, 100.0f, position, rotation,
                          limits),
            -1.0f);
  EXPECT_EQ(position, cl_Vector3());
}

// The controller tells a ship's behaviour (whose paths it smooths) by the class this library
// registers under the name: the registry must hand out that class for the name.
TEST(ShipMoveClass, TheRegistryNamesTheShipBehaviourItsOwnClass) {
  EXPECT_EQ(cl_ClassRegistrar::FindCreateStruct("cl_ShipMoveBehavior"), &cl_ShipMoveBehavior::m_cs);
  cl_SmartPointer<cl_ShipMoveBehavior> behavior = new cl_ShipMoveBehavior();
  EXPECT_TRUE(cl_Root::IsKindOf(behavior->GetCreateStruct(), &cl_ShipMoveBehavior::m_cs));
}

// ---- the record ----

TEST_F(ShipMoveTest, TheRecordRoundTripsKeepsTheRockingAndReadsTheFirstVersion) {
  cl_Ship* ship = NewShip(7);
  ASSERT_NE(ship, nullptr);
  cl_ShipMoveBehavior& behavior = Behavior(*ship);
  cl_Vector3 position, rotation;
  for (int step = 0; step < 20; ++step) {
    cl_Vector3 limits(0.0f, 10.0f, 0.0f);
    behavior.Move(0.1f, cl_Vector3(0.0f, 0.0f, 5000.0f), kSpeed, 5000.0f, position, rotation,
                  limits);
  }
  // The sailing state taken into a behaviour of its own (no ship, no controller), through a
  // savegame and back: every own field, the same bytes again.
  recordtest::t_Bytes const own = recordtest::Written(
      [&](kernel::cl_SerializeStream& stream) { return behavior.Save(stream); });
  cl_SmartPointer<cl_ShipMoveBehavior> alone = new cl_ShipMoveBehavior();
  ASSERT_TRUE(recordtest::ReadFrom(
      own, [&](kernel::cl_SerializeStream& stream) { return alone->Load(stream); }));
  recordtest::t_Bytes const bytes = recordtest::Savegame(*alone);
  cl_SmartPointer<cl_ShipMoveBehavior> loaded = recordtest::LoadedFrom<cl_ShipMoveBehavior>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsReady());
  EXPECT_EQ(loaded->GetPatternID(), 7);
  EXPECT_EQ(loaded->GetPitchPhase(), behavior.GetPitchPhase());
  EXPECT_EQ(loaded->GetRollPhase(), behavior.GetRollPhase());
  EXPECT_EQ(loaded->GetSoundTimer(), 0.0f);
  EXPECT_EQ(recordtest::Savegame(*loaded), bytes);

  // The first version kept no phases: such a ship starts rocking from rest. A short record
  // fails whole.
  recordtest::t_Bytes const first(own.begin(), own.end() - 8);
  unsigned const current = cl_ShipMoveBehavior::m_cs.m_ClassVersion;
  cl_ShipMoveBehavior::m_cs.m_ClassVersion = 0;
  cl_SmartPointer<cl_ShipMoveBehavior> old = new cl_ShipMoveBehavior();
  EXPECT_TRUE(recordtest::ReadFrom(
      first, [&](kernel::cl_SerializeStream& stream) { return old->Load(stream); }));
  EXPECT_EQ(old->GetPatternID(), 7);
  EXPECT_EQ(old->GetRollPhase(), 0.0f);
  cl_ShipMoveBehavior::m_cs.m_ClassVersion = current;
  for (size_t cut : {size_t(1), size_t(5), size_t(9)}) {
    recordtest::t_Bytes const shortRecord(own.begin(),
                                          own.end() - static_cast<std::ptrdiff_t>(cut));
    cl_SmartPointer<cl_ShipMoveBehavior> fresh = new cl_ShipMoveBehavior();
    EXPECT_FALSE(recordtest::ReadFrom(shortRecord, [&](kernel::cl_SerializeStream& stream) {
      return fresh->Load(stream);
    })) << cut;
    EXPECT_FALSE(fresh->IsReady()) << cut;
    EXPECT_EQ(fresh->GetPatternID(), -1) << cut;
  }
}

}  // namespace shipmovetest
