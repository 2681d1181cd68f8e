// The cart behaviours: hand carts and drawn wagons step straight at their target while the model
// turns, crawl through hard turns near the target, keep their driver walking or standing with
// them, play their sounds and loops, and a drawn wagon's trailer follows within its lag. Their
// records round-trip and older ones load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "RecordStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/DrawnWagonMoveBehavior.h"
#include "orvelgameobjects/WheeledMoveBehavior.h"

namespace cartmovetest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

// ---- the trailer ----

TEST(DrawnWagonTrailerTest, TheTrailerLagsAtMostFortyDegreesAndCatchesUpAtTwentyFivePerSecond) {
  struct st_Case {
    char const* m_What;
    float m_Target;  // the animals' wanted heading, from 0
    float m_Turn;    // the turn speed, degrees per second
    float m_dt;
    float m_Trailer[3];  // the trailer's heading after one, two and three turns
  };
  st_Case const cases[] = {
      // More than 40 of the turn still to go: held 40 behind; at its end 39.2.
      {"a long turn", 180.0f, 60.0f, 1.0f, {20.0f, 80.0f, 140.8f}},
      // The turn is done in one step: held 39.2 behind, then 25 a second, never past.
      {"a short turn", 90.0f, 90.0f, 1.0f, {50.8f, 75.8f, 90.0f}},
      // Within the limit the trailer only follows at its own pace.
      {"a gentle turn", 30.0f, 30.0f, 0.5f, {12.5f, 25.0f, 30.0f}},
      {"to the other side", -90.0f, 90.0f, 1.0f, {-50.8f, -75.8f, -90.0f}},
  };
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_DrawnWagonMoveBehavior> wagon = new cl_DrawnWagonMoveBehavior();
    cl_Vector3 rotation;
    cl_Vector3 limits(0.0f, c.m_Turn, 0.0f);
    for (float expected : c.m_Trailer) {
      wagon->Rotate(c.m_dt, rotation, cl_Vector3(0.0f, c.m_Target, 0.0f), limits);
      float const lag = std::fabs(std::remainder(rotation.y - wagon->GetTrailerRotation().y, 360.0f));
      EXPECT_LE(lag, 40.0f + 1e-4f) << c.m_What;
      EXPECT_NEAR(std::remainder(wagon->GetTrailerRotation().y - expected, 360.0f), 0.0f, 1e-3f) << c.m_What;
    }
  }
}

// A wagon in a posture in which the base does not turn.
class cl_SeatedWagon : public cl_DrawnWagonMoveBehavior {
 public:
  cl_SeatedWagon() { m_Stance = EN_SIMSTANCE_SIT; }
};

TEST(DrawnWagonTrailerTest, ASnapTurnMovesTheTrailerEvenWhenTheAnimalsDoNotTurn) {
  cl_SmartPointer<cl_DrawnWagonMoveBehavior> wagon = new cl_SeatedWagon();
  cl_Vector3 rotation(0.0f, 100.0f, 0.0f);
  cl_Vector3 limits(360.0f, 360.0f, 360.0f);
  // An ordinary turn stops at the refusal; the snap still puts the trailer in line.
  EXPECT_TRUE(wagon->Rotate(0.1f, rotation, rotation, limits));
  EXPECT_EQ(wagon->GetTrailerRotation().y, 0.0f);
  EXPECT_TRUE(wagon->Rotate(-1.0f, rotation, rotation, limits));
  EXPECT_FLOAT_EQ(wagon->GetTrailerRotation().y, 100.0f - 39.2f);
}

// ---- the records ----

template <class T>
recordtest::t_Bytes Record(T& behavior) {
  return recordtest::Written([&](kernel::cl_SerializeStream& stream) { return behavior.Save(stream); });
}

template <class T>
bool ReadRecord(recordtest::t_Bytes const& bytes, T& behavior, unsigned version) {
  unsigned const current = i_MovementBehavior::m_cs.m_ClassVersion;
  i_MovementBehavior::m_cs.m_ClassVersion = version;
  bool const read = recordtest::ReadFrom(bytes, [&](kernel::cl_SerializeStream& stream) { return behavior.Load(stream); });
  i_MovementBehavior::m_cs.m_ClassVersion = current;
  return read;
}

// The interface's part of a record as `version` wrote it: a moving cart in a turn.
recordtest::t_Bytes InterfaceRecord(unsigned version) {
  return recordtest::Written([&](kernel::cl_SerializeStream& stream) {
    stream << 0 << 0 << 0 << 0 << 0 << 1 << 12.5f;  // standing posture, moving, walking; turn left
    stream.WriteLinkID(nullptr);
    stream.WriteLinkID(nullptr);
    stream << false << 0.0f << false << -1.0f << 22.0f << 0.1f;
    if (version >= 2) stream << 18.0f;  // the handle height
    if (version >= 8) stream << 0.04f;  // the crawl near the target
    return true;
  });
}

TEST(CartMoveBehaviorRecordTest, BothRecordsRoundTripAndTheWagonsPatternComesFromVersionFourOn) {
  // Through a savegame: every own field apart from its default, the same bytes again.
  cl_SmartPointer<cl_DrawnWagonMoveBehavior> wagon = new cl_DrawnWagonMoveBehavior();
  wagon->SetPatternID(5);
  cl_Vector3 rotation;
  cl_Vector3 limits(0.0f, 60.0f, 0.0f);
  wagon->Rotate(1.0f, rotation, cl_Vector3(0.0f, 180.0f, 0.0f), limits);
  recordtest::t_Bytes const wagonBytes = recordtest::Savegame(*wagon);
  cl_SmartPointer<cl_DrawnWagonMoveBehavior> loadedWagon = recordtest::LoadedFrom<cl_DrawnWagonMoveBehavior>(wagonBytes);
  ASSERT_NE(loadedWagon, nullptr);
  EXPECT_TRUE(loadedWagon->IsReady());
  EXPECT_EQ(loadedWagon->GetPatternID(), 5);
  EXPECT_EQ(loadedWagon->GetTrailerRotation().y, 20.0f);
  EXPECT_EQ(recordtest::Savegame(*loadedWagon), wagonBytes);

  cl_SmartPointer<cl_WheeledMoveBehavior> cart = new cl_WheeledMoveBehavior();
  cart->SetSimMovement(EN_SIMMOVE_MOVING);
  recordtest::t_Bytes const cartBytes = recordtest::Savegame(*cart);
  cl_SmartPointer<cl_WheeledMoveBehavior> loadedCart = recordtest::LoadedFrom<cl_WheeledMoveBehavior>(cartBytes);
  ASSERT_NE(loadedCart, nullptr);
  EXPECT_EQ(loadedCart->GetSimMovement(), EN_SIMMOVE_MOVING);
  EXPECT_EQ(recordtest::Savegame(*loadedCart), cartBytes);

  // Older records, written by hand: the handle height from 2, the pattern from 4, the speed
  // factor from 8.
  struct st_Case {
    unsigned m_Version;
    float m_Height;
    int m_Pattern;  // -1: the wagon keeps the one it had
    float m_SpeedFactor;
  };
  for (st_Case const c : {st_Case{1, 0.0f, -1, 1.0f}, st_Case{3, 18.0f, -1, 1.0f}, st_Case{4, 18.0f, 4, 1.0f},
                          st_Case{8, 18.0f, 4, 0.04f}}) {
    recordtest::t_Bytes wagonRecord = InterfaceRecord(c.m_Version);
    recordtest::t_Bytes const own = recordtest::Written([&](kernel::cl_SerializeStream& stream) {
      stream.WriteLinkID(nullptr);  // the driver's controller
      stream.WriteLinkID(nullptr);  // the driver
      stream.WriteLinkID(nullptr);  // the cart
      stream << 2.0f << 355.0f << -1.0f;  // the trailer's pitch, heading and roll
      if (c.m_Version >= 4) stream << 4;  // the ox wagon's pattern
      return true;
    });
    wagonRecord.insert(wagonRecord.end(), own.begin(), own.end());
    cl_SmartPointer<cl_DrawnWagonMoveBehavior> read = new cl_DrawnWagonMoveBehavior();
    ASSERT_TRUE(ReadRecord(wagonRecord, *read, c.m_Version)) << c.m_Version;
    EXPECT_EQ(read->GetPatternID(), c.m_Pattern) << c.m_Version;
    EXPECT_EQ(read->GetTrailerRotation().y, 355.0f) << c.m_Version;
    EXPECT_EQ(read->GetTrailerRotation().z, -1.0f) << c.m_Version;
    EXPECT_EQ(read->GetHeightOffset(), c.m_Height) << c.m_Version;
    EXPECT_EQ(read->GetSpeedFactor(), c.m_SpeedFactor) << c.m_Version;
    EXPECT_EQ(read->GetSimMovement(), EN_SIMMOVE_MOVING) << c.m_Version;

    recordtest::t_Bytes cartRecord = InterfaceRecord(c.m_Version);
    for (int i = 0; i < 4; ++i) cartRecord.push_back(0);  // the cart's link
    cl_SmartPointer<cl_WheeledMoveBehavior> readCart = new cl_WheeledMoveBehavior();
    ASSERT_TRUE(ReadRecord(cartRecord, *readCart, c.m_Version)) << c.m_Version;
    EXPECT_EQ(readCart->GetHeightOffset(), c.m_Height) << c.m_Version;
  }
}

TEST(CartMoveBehaviorRecordTest, AShortRecordOrATrailerAngleThatIsNoNumberFailsWhole) {
  cl_SmartPointer<cl_DrawnWagonMoveBehavior> wagon = new cl_DrawnWagonMoveBehavior();
  wagon->SetPatternID(5);
  wagon->SetSimMovement(EN_SIMMOVE_MOVING);
  recordtest::t_Bytes const bytes = Record(*wagon);
  unsigned const version = i_MovementBehavior::m_cs.m_ClassVersion;
  // The trailer's heading sits behind the interface's 62 bytes, three links and the pitch.
  recordtest::t_Bytes nan = bytes;
  float const bad = std::nanf("");
  std::memcpy(&nan[62 + 12 + 4], &bad, 4);
  for (recordtest::t_Bytes const& damaged : {recordtest::t_Bytes(bytes.begin(), bytes.end() - 1), nan}) {
    cl_SmartPointer<cl_DrawnWagonMoveBehavior> fresh = new cl_DrawnWagonMoveBehavior();
    EXPECT_FALSE(ReadRecord(damaged, *fresh, version));
    EXPECT_FALSE(fresh->IsReady());
    EXPECT_EQ(fresh->GetSimMovement(), EN_SIMMOVE_STANDING);
    EXPECT_EQ(fresh->GetPatternID(), -1);
  }
  recordtest::t_Bytes const cart = Record(*cl_SmartPointer<cl_WheeledMoveBehavior>(new cl_WheeledMoveBehavior()));
  cl_SmartPointer<cl_WheeledMoveBehavior> fresh = new cl_WheeledMoveBehavior();
  EXPECT_FALSE(ReadRecord(recordtest::t_Bytes(cart.begin(), cart.end() - 1), *fresh, version));
  EXPECT_FALSE(fresh->IsReady());
}

}  // namespace cartmovetest
