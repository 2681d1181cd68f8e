// The cart behaviours: hand carts and drawn wagons step straight at their target while the model
// turns, crawl through hard turns near the target, keep their driver walking or standing with
// them, play their sounds and loops, and a drawn wagon's trailer follows within its lag. Their
// records round-trip and older ones load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "SoundSystemDouble.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/DrawnWagonMoveBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "orvelgameobjects/WheeledMoveBehavior.h"
#include "renderer/RenderPlacement.h"
#include "renderer/Testing.h"
#include "services/Random.h"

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
      float const lag =
          std::fabs(std::remainder(rotation.y - wagon->GetTrailerRotation().y, 360.0f));
      EXPECT_LE(lag, 40.0f + 1e-4f) << c.m_What;
      EXPECT_NEAR(std::remainder(wagon->GetTrailerRotation().y - expected, 360.0f), 0.0f, 1e-3f)
          << c.m_What;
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
  return recordtest::Written(
      [&](kernel::cl_SerializeStream& stream) { return behavior.Save(stream); });
}

template <class T>
bool ReadRecord(recordtest::t_Bytes const& bytes, T& behavior, unsigned version) {
  unsigned const current = i_MovementBehavior::m_cs.m_ClassVersion;
  i_MovementBehavior::m_cs.m_ClassVersion = version;
  bool const read = recordtest::ReadFrom(
      bytes, [&](kernel::cl_SerializeStream& stream) { return behavior.Load(stream); });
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
  cl_SmartPointer<cl_DrawnWagonMoveBehavior> loadedWagon =
      recordtest::LoadedFrom<cl_DrawnWagonMoveBehavior>(wagonBytes);
  ASSERT_NE(loadedWagon, nullptr);
  EXPECT_TRUE(loadedWagon->IsReady());
  EXPECT_EQ(loadedWagon->GetPatternID(), 5);
  EXPECT_EQ(loadedWagon->GetTrailerRotation().y, 20.0f);
  EXPECT_EQ(recordtest::Savegame(*loadedWagon), wagonBytes);

  cl_SmartPointer<cl_WheeledMoveBehavior> cart = new cl_WheeledMoveBehavior();
  cart->SetSimMovement(EN_SIMMOVE_MOVING);
  recordtest::t_Bytes const cartBytes = recordtest::Savegame(*cart);
  cl_SmartPointer<cl_WheeledMoveBehavior> loadedCart =
      recordtest::LoadedFrom<cl_WheeledMoveBehavior>(cartBytes);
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
  for (st_Case const c : {st_Case{1, 0.0f, -1, 1.0f}, st_Case{3, 18.0f, -1, 1.0f},
                          st_Case{4, 18.0f, 4, 1.0f}, st_Case{8, 18.0f, 4, 0.04f}}) {
    recordtest::t_Bytes wagonRecord = InterfaceRecord(c.m_Version);
    recordtest::t_Bytes const own = recordtest::Written([&](kernel::cl_SerializeStream& stream) {
      stream.WriteLinkID(nullptr);        // the driver's controller
      stream.WriteLinkID(nullptr);        // the driver
      stream.WriteLinkID(nullptr);        // the cart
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
  for (recordtest::t_Bytes const& damaged :
       {recordtest::t_Bytes(bytes.begin(), bytes.end() - 1), nan}) {
    cl_SmartPointer<cl_DrawnWagonMoveBehavior> fresh = new cl_DrawnWagonMoveBehavior();
    EXPECT_FALSE(ReadRecord(damaged, *fresh, version));
    EXPECT_FALSE(fresh->IsReady());
    EXPECT_EQ(fresh->GetSimMovement(), EN_SIMMOVE_STANDING);
    EXPECT_EQ(fresh->GetPatternID(), -1);
  }
  recordtest::t_Bytes const cart =
      Record(*cl_SmartPointer<cl_WheeledMoveBehavior>(new cl_WheeledMoveBehavior()));
  cl_SmartPointer<cl_WheeledMoveBehavior> fresh = new cl_WheeledMoveBehavior();
  EXPECT_FALSE(ReadRecord(recordtest::t_Bytes(cart.begin(), cart.end() - 1), *fresh, version));
  EXPECT_FALSE(fresh->IsReady());
}

// ---- carts on the move ----

// A cart that wears a model of the data pack: its model and animated object are the ones given.
class cl_ModelCart : public cl_Cart {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ModelCart"; }
  char const* NameOfBaseClass() const override { return "cl_Cart"; }
  drawcore::i_Object3D* GetModel() override { return m_spBody; }
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() override { return m_spAnimated; }

  void Wear(drawcore::i_Object3D* body) {
    m_spBody = body;
    m_spAnimated = body
                       ? yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(
                             body->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr).Get())
                       : nullptr;
  }

  cl_SmartPointer<drawcore::i_Object3D> m_spBody;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimated;
};
YARVO_IMPLEMENT_CLASS(cl_ModelCart, cl_Cart, 0)

class CartMoveTest : public objtest::ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(objtest::ReadData("db/State.sql") + objtest::ReadData("db/Impacts.sql"));
    UseDataPackScripts();  // the sample data's model descriptions
    m_spWorld3D =
        DynamicCast<drawcore::i_World3D>(cl_ClassRegistrar::CreateObject("cl_StandInWorld"));
    ASSERT_NE(m_spWorld3D, nullptr);
    m_spSounds = new sounddouble::cl_SoundSystemDouble();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
    m_bNeedDriver = cl_OrvelWorld::s_bVehiclesNeedDriver;
    services::cl_LocalRand::SetSeedForTests(92);
  }
  void TearDown() override {
    cl_OrvelWorld::s_bVehiclesNeedDriver = m_bNeedDriver;
    kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");
    m_Behaviors.clear();
    m_spWorld3D = nullptr;
    ObjectWorldFixture::TearDown();
  }

  // A cart of the type wearing `model`, moved by a new behaviour of the kind its type takes.
  cl_ModelCart* NewCart(int type, char const* model) {
    auto* cart = DynamicCast<cl_ModelCart>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_ModelCart", nullptr)));
    if (!cart) return nullptr;
    cart->SetCartType(type);
    cart->Wear(m_spWorld3D->LoadModel(model));
    cl_SmartPointer<i_MovementBehavior> behavior;
    if (type >= EN_CT_OX) {
      behavior = new cl_DrawnWagonMoveBehavior();
    } else {
      behavior = new cl_WheeledMoveBehavior();
    }
    EXPECT_TRUE(cart->GetMoveCtrl() && cart->GetMoveCtrl()->Init(behavior, cart, cart->m_spBody));
    EXPECT_TRUE(behavior->IsReady());
    behavior->InitRenderData();
    m_Behaviors.push_back(behavior);
    return cart;
  }
  i_MovementBehavior& BehaviorOf(cl_Cart& cart) {
    return *cart.GetMoveCtrl()->GetMovementBehavior();
  }
  // A driver sits in the cart; its own movement controller's behaviour is returned.
  cl_Sim* Drive(cl_Cart& cart) {
    auto* sim = Make<cl_Sim>("cl_Sim");
    EXPECT_NE(sim, nullptr);
    if (sim) sim->SetAssignedArea(&cart);
    EXPECT_EQ(cart.GetOperator(), sim);
    return sim;
  }
  static i_MovementBehavior* DriverBehavior(cl_Sim& sim) {
    return sim.GetMoveCtrl() ? sim.GetMoveCtrl()->GetMovementBehavior() : nullptr;
  }
  // The cart's loop now, by name.
  static std::string Playing(cl_ModelCart& cart) {
    int const id = cart.m_spAnimated ? cart.m_spAnimated->GetCurrentAnimation() : -1;
    char const* name = id < 0 ? nullptr : cart.m_spAnimated->GetAnimationName(id);
    return name ? name : "-";
  }

  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<sounddouble::cl_SoundSystemDouble> m_spSounds;
  std::vector<cl_SmartPointer<i_MovementBehavior>> m_Behaviors;
  bool m_bNeedDriver = true;
};

constexpr char kSmall[] = "Transport/TransportSmall.nif";
constexpr char kOx[] = "Transport/Drafter.nif";
constexpr char kHorse[] = "Transport/Drafter_Horse.nif";

TEST_F(CartMoveTest, CartsStepStraightAtTheTargetWhileTheModelTurnsAndCrawlThroughHardTurnsNearIt) {
  struct st_Case {
    char const* m_What;
    float m_Heading;   // the model's heading before the step; the target lies at heading 0
    float m_Distance;  // to the target
    float m_Factor;    // of the speed the step takes
  };
  st_Case const cases[] = {
      {"no hard turn", 30.0f, 100.0f, 1.0f},
      {"a hard turn far off", 90.0f, 1000.0f, 0.1f},
      {"a hard turn near the target", 90.0f, 100.0f, 0.1f * 0.04f},
      {"a hard turn the other way, near", -60.0f, 149.0f, 0.1f * 0.04f},
  };
  for (int type : {int(EN_CT_SMALL), int(EN_CT_OX)}) {
    for (st_Case const& c : cases) {
      cl_ModelCart* cart = NewCart(type, type == EN_CT_SMALL ? kSmall : kOx);
      ASSERT_NE(cart, nullptr);
      Drive(*cart);
      i_MovementBehavior& behavior = BehaviorOf(*cart);
      cl_Vector3 position;
      cl_Vector3 rotation(0.0f, c.m_Heading, 0.0f);
      cl_Vector3 limits(0.0f, 10.0f, 0.0f);
      behavior.Move(0.5f, cl_Vector3(0.0f, 0.0f, c.m_Distance), 200.0f, c.m_Distance, position,
                    rotation, limits);
      // Straight along the line to the target, whatever the model's heading.
      EXPECT_EQ(position.x, 0.0f) << c.m_What << type;
      EXPECT_FLOAT_EQ(position.z, 0.5f * 200.0f * c.m_Factor) << c.m_What << type;
      EXPECT_FLOAT_EQ(behavior.GetMovedDistance(), position.z) << c.m_What << type;
      // The model turns towards the target by its turn speed.
      EXPECT_NEAR(std::fabs(std::remainder(rotation.y - c.m_Heading, 360.0f)), 5.0f, 1e-3f)
          << c.m_What << type;
    }
  }
}

TEST_F(CartMoveTest, ACartWithoutDriverStandsAndFindsThePeoplesWaysAtItsOwnSpeeds) {
  cl_ModelCart* cart = NewCart(EN_CT_SMALL, kSmall);
  cl_ModelCart* ox = NewCart(EN_CT_OX, kOx);
  ASSERT_TRUE(cart && ox);
  for (cl_ModelCart* c : {cart, ox}) {
    cl_Vector3 position;
    cl_Vector3 rotation;
    cl_Vector3 limits(0.0f, 10.0f, 0.0f);
    BehaviorOf(*c).Move(0.5f, cl_Vector3(0.0f, 0.0f, 500.0f), 200.0f, 500.0f, position, rotation,
                        limits);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(BehaviorOf(*c).GetMovedDistance(), 0.0f);
    EXPECT_TRUE(BehaviorOf(*c).GetRotationTargetReached());
  }
  // Searches run on the sims' outdoor grid; speeds and precision come from the carts' patterns.
  cl_WheeledMoveBehavior::s_iPatternID = 3;
  auto& wagon = static_cast<cl_DrawnWagonMoveBehavior&>(BehaviorOf(*ox));
  wagon.SetPatternID(4);
  cl_SimMoveBehavior::s_iOutdoorPatternID = 1;
  EXPECT_EQ(BehaviorOf(*cart).GetActualPathPrefID(7, true), 1);
  EXPECT_EQ(BehaviorOf(*cart).GetActualPathPrefID(7, false), 3);
  EXPECT_EQ(wagon.GetActualPathPrefID(7, true), 1);
  EXPECT_EQ(wagon.GetActualPathPrefID(7, false), 4);
  EXPECT_TRUE(wagon.IsDrawnByOxen());
}

TEST_F(CartMoveTest, UnderOneUnitAnUpdateTheCartStandsAndItsDriverStopsWalking) {
  for (int type : {int(EN_CT_SMALL), int(EN_CT_HORSE)}) {
    cl_ModelCart* cart = NewCart(type, type == EN_CT_SMALL ? kSmall : kHorse);
    ASSERT_NE(cart, nullptr);
    cl_Sim* driver = Drive(*cart);
    i_MovementBehavior* walk = DriverBehavior(*driver);
    ASSERT_NE(walk, nullptr);
    struct st_Step {
      float m_Moved;
      en_SimMove m_Move;
    };
    for (st_Step const step :
         {st_Step{5.0f, EN_SIMMOVE_MOVING}, st_Step{0.9f, EN_SIMMOVE_STANDING},
          st_Step{1.5f, EN_SIMMOVE_MOVING}, st_Step{1.0f, EN_SIMMOVE_STANDING}}) {
      BehaviorOf(*cart).RunAnims(cl_Vector3(0.0f, 0.0f, step.m_Moved), cl_Vector3(), 200.0f, 0.1f);
      EXPECT_EQ(BehaviorOf(*cart).GetSimMovement(), step.m_Move) << type << " " << step.m_Moved;
      EXPECT_EQ(walk->GetSimMovement(), step.m_Move) << type << " " << step.m_Moved;
    }
    if (type == EN_CT_HORSE) {
      EXPECT_EQ(Playing(*cart), "Bull_Idle");
    }
  }
}

TEST_F(CartMoveTest, WithoutTheDriverItNeedsAHandCartPlaysNothingAndAWagonItsIdleLoop) {
  cl_OrvelWorld::s_bVehiclesNeedDriver = true;
  cl_ModelCart* cart = NewCart(EN_CT_SMALL, kSmall);
  cl_ModelCart* ox = NewCart(EN_CT_OX, kOx);
  ASSERT_TRUE(cart && ox);
  BehaviorOf(*ox).SetSimMovement(EN_SIMMOVE_MOVING);
  BehaviorOf(*cart).SetSimMovement(EN_SIMMOVE_MOVING);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(BehaviorOf(*cart).RunAnims(cl_Vector3(0.0f, 0.0f, 20.0f), cl_Vector3(), 200.0f, 0.1f),
              -1.0f);
    EXPECT_EQ(BehaviorOf(*ox).RunAnims(cl_Vector3(0.0f, 0.0f, 20.0f), cl_Vector3(), 200.0f, 0.1f),
              -1.0f);
  }
  EXPECT_EQ(BehaviorOf(*cart).GetSimMovement(), EN_SIMMOVE_MOVING);  // untouched
  EXPECT_EQ(BehaviorOf(*ox).GetSimMovement(), EN_SIMMOVE_STANDING);
  EXPECT_EQ(Playing(*ox), "Bull_Idle");
  EXPECT_TRUE(m_spSounds->m_Played.empty());

  // Vehicles that need no driver run on their own: the wagon walks and cracks its whip.
  cl_OrvelWorld::s_bVehiclesNeedDriver = false;
  BehaviorOf(*ox).RunAnims(cl_Vector3(0.0f, 0.0f, 20.0f), cl_Vector3(), 200.0f, 0.1f);
  EXPECT_EQ(BehaviorOf(*ox).GetSimMovement(), EN_SIMMOVE_MOVING);
  EXPECT_EQ(Playing(*ox), "Bull_Walk");
  EXPECT_EQ(m_spSounds->m_Played, (std::vector<std::string>{"Cart/HorseWhip_s_01.wav 1 1 c4"}));
}

TEST_F(CartMoveTest, CartSoundsPlayAtTheirTimesWithTheirChannelAndNoneWhileTheCameraIsIndoors) {
  cl_ModelCart* cart = NewCart(EN_CT_SMALL, kSmall);
  cl_ModelCart* ox = NewCart(EN_CT_OX, kOx);
  cl_ModelCart* horse = NewCart(EN_CT_HORSE, kHorse);
  ASSERT_TRUE(cart && ox && horse);
  for (cl_ModelCart* c : {cart, ox, horse}) Drive(*c);
  // Timers start within ten seconds: an update of eleven plays every sound once.
  for (cl_ModelCart* c : {cart, ox, horse})
    BehaviorOf(*c).RunAnims(cl_Vector3(0.0f, 0.0f, 20.0f), cl_Vector3(), 200.0f, 11.0f);
  EXPECT_EQ(m_spSounds->m_Played,
            (std::vector<std::string>{
                "Cart/CartRumbling_r_02.wav 0.5 1 c4", "Cart/HorseWhip_s_01.wav 1 1 c4",
                "variation Animals/cow 1 1 c4", "Cart/HorseWhip_s_01.wav 1 1 c4",
                "variation Animals/Horse/snort 1 1 c4"}));
  // The next ones come 5 to 15 seconds later: none after four, all after sixteen more.
  m_spSounds->m_Played.clear();
  for (cl_ModelCart* c : {cart, ox, horse})
    BehaviorOf(*c).RunAnims(cl_Vector3(0.0f, 0.0f, 20.0f), cl_Vector3(), 200.0f, 4.0f);
  EXPECT_TRUE(m_spSounds->m_Played.empty());
  m_spWorld->SetCameraIsIndoor(true);
  for (cl_ModelCart* c : {cart, ox, horse}) {
    BehaviorOf(*c).RunAnims(cl_Vector3(), cl_Vector3(), 200.0f,
                            0.1f);  // stops: the whip may crack again
    BehaviorOf(*c).RunAnims(cl_Vector3(0.0f, 0.0f, 20.0f), cl_Vector3(), 200.0f, 16.0f);
  }
  EXPECT_TRUE(m_spSounds->m_Played.empty());
  m_spWorld->SetCameraIsIndoor(false);
  for (cl_ModelCart* c : {cart, ox, horse})
    BehaviorOf(*c).RunAnims(cl_Vector3(0.0f, 0.0f, 20.0f), cl_Vector3(), 200.0f, 16.0f);
  EXPECT_EQ(m_spSounds->m_Played.size(), 3u);  // rumble, cow, snort; the wagons were moving
}

TEST_F(CartMoveTest, TheAxleRollsWithTheDistanceAndWobblesWithinOneAndAHalfDegrees) {
  cl_ModelCart* cart = NewCart(EN_CT_SMALL, kSmall);
  ASSERT_NE(cart, nullptr);
  Drive(*cart);
  auto& wheeled = static_cast<cl_WheeledMoveBehavior&>(BehaviorOf(*cart));
  ASSERT_NE(wheeled.GetAxle(), nullptr);
  ASSERT_STREQ(wheeled.GetAxle()->GetName(), "achse");
  cl_Vector3 position;
  cl_Vector3 rotation;
  cl_Vector3 limits(0.0f, 90.0f, 0.0f);
  std::vector<double> wobbles;
  long long turns = platform::renderer::testing::RenderPlacement(wheeled.GetAxle()).m_RotationSets;
  for (int i = 0; i < 40; ++i) {
    wheeled.Move(0.1f, cl_Vector3(0.0f, 0.0f, 100000.0f), 250.0f, 100000.0f, position, rotation,
                 limits);
    platform::renderer::testing::st_RenderPlacement const axle =
        platform::renderer::testing::RenderPlacement(wheeled.GetAxle());
    if (axle.m_RotationSets == turns) continue;
    EXPECT_EQ(axle.m_RotationSets, turns + 1);
    turns = axle.m_RotationSets;
    EXPECT_GE(axle.m_Rotation.x, 0.0f);
    EXPECT_LT(axle.m_Rotation.x, 360.0f);
    wobbles.push_back(axle.m_Rotation.z);
  }
  ASSERT_EQ(wobbles.size(), 39u);  // the first step only sets out: nothing had moved yet
  for (double wobble : wobbles) EXPECT_LE(std::fabs(wobble), 1.5);
  EXPECT_NE(*std::min_element(wobbles.begin(), wobbles.end()),
            *std::max_element(wobbles.begin(), wobbles.end()));
  EXPECT_FLOAT_EQ(wheeled.GetWheelAngle(), std::fmod(39 * 25.0f, 360.0f));
}

}  // namespace cartmovetest
