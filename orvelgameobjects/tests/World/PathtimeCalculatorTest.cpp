// The travel-time estimate: a straight line over the ground, speeds below one, a mover outdoors
// or inside a building, the cache of times between buildings and its record, and its place in
// the world's record.
#include <gtest/gtest.h>

#include <algorithm>

#include "OrvelWorldFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/PathtimeCalculator.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace worldtest {
namespace {

using recordtest::t_Bytes;
using services::cl_Vector3;

constexpr unsigned kPlain =
    yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS;

// What `write` puts into a stream without member tables, as a world's record embeds it in a
// stream that has none (a bare stream reads the node's members unsized, whatever its flags).
template <class Write>
t_Bytes Unsized(Write write) {
  return recordtest::Written([&](kernel::cl_SerializeStream& s) {
    s.SetSerializeFlags(0);
    write(s);
  });
}

// The node's own record as a calculator writes it in front of its cache.
t_Bytes NodeRecord() {
  cl_SmartPointer<cl_PathtimeCalculator> calculator = new cl_PathtimeCalculator();
  return Unsized([&](kernel::cl_SerializeStream& s) { calculator->kernel::cl_CoreNode::Save(s); });
}

t_Bytes Concat(t_Bytes a, t_Bytes const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The cache part of a record, out of key order, with a pair read twice, a pair of no count and a
// negative inner count.
t_Bytes const kCacheBytes = {
    0x03, 0x00, 0x00, 0x00,  // three outer entries
    0x09, 0x00, 0x00, 0x00,  // building 9
    0x01, 0x00, 0x00, 0x00,  //   one pair
    0x0C, 0x00, 0x00, 0x00,  //   with building 12
    0x02, 0x00,              //   two times
    0x00, 0x00, 0x40, 0x40,  //   of 3.0 hours together
    0x05, 0x00, 0x00, 0x00,  // building 5
    0x03, 0x00, 0x00, 0x00,  //   three pairs
    0x09, 0x00, 0x00, 0x00,  //   with building 9
    0x04, 0x00,              //   four times
    0x00, 0x00, 0x00, 0x40,  //   2.0 hours
    0x07, 0x00, 0x00, 0x00,  //   with building 7
    0x00, 0x00,              //   no time
    0x00, 0x00, 0x80, 0x3F,  //   1.0 hours
    0x09, 0x00, 0x00, 0x00,  //   with building 9 again: these are kept
    0x01, 0x00,              //   one time
    0x00, 0x00, 0xC0, 0x40,  //   6.0 hours
    0x14, 0x00, 0x00, 0x00,  // building 20
    0xFF, 0xFF, 0xFF, 0xFF,  //   a negative count: no pairs
};
// The same cache as the calculator writes it: in key order, each pair once.
t_Bytes const kCacheSaved = {
    0x03, 0x00, 0x00, 0x00,                          // three outer entries
    0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // building 5, two pairs
    0x07, 0x00, 0x00, 0x00, 0x00, 0x00,              //   7: no time
    0x00, 0x00, 0x80, 0x3F,                          //   1.0 hours
    0x09, 0x00, 0x00, 0x00, 0x01, 0x00,              //   9: one time
    0x00, 0x00, 0xC0, 0x40,                          //   6.0 hours
    0x09, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // building 9, one pair
    0x0C, 0x00, 0x00, 0x00, 0x02, 0x00,              //   12: two times
    0x00, 0x00, 0x40, 0x40,                          //   3.0 hours
    0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // building 20, no pairs
};

bool LoadInto(cl_PathtimeCalculator& calculator, t_Bytes const& bytes) {
  return recordtest::ReadFrom(bytes,
                              [&](kernel::cl_SerializeStream& s) { return calculator.Load(s); });
}

class PathtimeCalculatorTest : public OrvelWorldFixture {
 protected:
  void TearDown() override {
    m_pTerrain = nullptr;
    OrvelWorldFixture::TearDown();
  }
  // A bare building of the ID at the place; bare is enough for its ID, place and areas.
  cl_Building* NewBuilding(int id, cl_Vector3 const& position) {
    cl_Building* building = Enter(cl_SmartPointer<cl_Building>(new cl_Building()), id);
    building->SetPosition(position);
    return building;
  }
  // A mover made by the world: its controller, not set up for any way, answers one speed.
  cl_MovingSimObject* NewMover(cl_Vector3 const& position) {
    auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_MovingSimObject", nullptr)));
    EXPECT_NE(mover, nullptr);
    if (mover) mover->SetPosition(position);
    return mover;
  }
  void MakeTerrain() {
    kernel::cl_PropertyHolder terrain;
    terrain.SetValueString("Name", "Terrain");
    m_pTerrain = yarvo::DynamicCast<cl_Terrain>(m_spWorld->CreateNewObject("cl_Terrain", &terrain));
    ASSERT_NE(m_pTerrain, nullptr);
    ASSERT_EQ(m_spWorld->GetTerrainID(), m_pTerrain->GetID());
  }

  cl_Terrain* m_pTerrain = nullptr;  // the world holds it
};

// ---- the straight line

TEST_F(PathtimeCalculatorTest, AStraightLineOverTheGroundAtTheMoversSpeed) {
  cl_Building* target = NewBuilding(5, cl_Vector3(300.0f, 50.0f, 400.0f));
  cl_Vector3 const origin;
  // The length is 500: the height of 50 does not count.
  float const walk = 500.0f * 1.3f / 2.5f / 1440.0f * 24.0f;
  float const slow = 500.0f * 1.3f / 1.0f / 1440.0f * 24.0f;
  struct {
    char const* name;
    float speed;
    cl_Vector3 from;
    playcore::cl_SimObject* target;
    float hours;
  } const cases[] = {
      {"speed 2.5", 2.5f, origin, target, walk},
      {"speed 0.5 counts as 1.0", 0.5f, origin, target, slow},
      {"speed 0", 0.0f, origin, target, -1.0f},
      {"a negative speed", -2.0f, origin, target, -1.0f},
      {"no target", 2.5f, origin, nullptr, -1.0f},
      {"straight above", 2.5f, cl_Vector3(300.0f, -900.0f, 400.0f), target, 0.0f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cl_PathtimeCalculator::EstimateTravelTime(c.speed, c.from, c.target), c.hours);
  }
  EXPECT_NEAR(walk, 4.3333f, 1e-4f);
  EXPECT_NEAR(slow, 10.8333f, 1e-4f);
}

// Outdoors the estimate runs from the mover; inside an area it runs from the area it is assigned
// to, else from the mover, and leaving takes a quarter hour more.
TEST_F(PathtimeCalculatorTest, AMoverInsideABuildingTakesAQuarterHourToLeave) {
  MakeTerrain();
  cl_PathtimeCalculator& calculator = *m_spWorld->GetPathtimeCalculator();
  cl_Building* home = NewBuilding(11, cl_Vector3(100.0f, 0.0f, 0.0f));
  cl_Building* work = NewBuilding(12, cl_Vector3(400.0f, 10.0f, 400.0f));
  cl_MovingSimObject* mover = NewMover(cl_Vector3(30.0f, 0.0f, 40.0f));
  ASSERT_NE(mover, nullptr);
  int const terrain = m_pTerrain->GetID();
  float const speed = mover->GetMoveSpeed(EN_SIMMOVESPEED_WALK, terrain);
  ASSERT_GT(speed, 0.0f);
  auto line = [&](cl_Vector3 const& from) {
    return cl_PathtimeCalculator::EstimateTravelTime(speed, from, work);
  };
  auto plusQuarter = [](float hours) {
    return static_cast<float>(static_cast<double>(hours) + 0.25);
  };

  ASSERT_TRUE(mover->SetMoveArea(m_pTerrain, true));
  EXPECT_EQ(calculator.EstimateTravelTime(mover, work, 1), line(mover->GetPosition()))
      << "outdoors";

  ASSERT_TRUE(mover->SetMoveArea(home, true));
  EXPECT_EQ(calculator.EstimateTravelTime(mover, work, 2), plusQuarter(line(mover->GetPosition())))
      << "inside, assigned nowhere";
  mover->SetAssignedArea(home);
  EXPECT_EQ(calculator.EstimateTravelTime(mover, work, 1), plusQuarter(line(home->GetPosition())))
      << "inside its assigned building: nothing cached after the world's making";
  EXPECT_EQ(calculator.EstimateTravelTime(mover, nullptr, 1), -0.75f)
      << "no target, still the quarter hour";
  EXPECT_EQ(calculator.EstimateTravelTime(nullptr, work, 1), -1.0f);

  // A mover without a controller has no speed.
  cl_SmartPointer<cl_MovingSimObject> still = new cl_MovingSimObject();
  still->SetID(90);
  ASSERT_TRUE(still->SetMoveArea(m_pTerrain, true));
  EXPECT_EQ(calculator.EstimateTravelTime(still, work, 1), -1.0f);
  ASSERT_TRUE(still->SetMoveArea(home, true));
  EXPECT_EQ(calculator.EstimateTravelTime(still, work, 1), -0.75f);
  still->SetMoveArea(nullptr, false);
}

// ---- the cache and its record

TEST_F(PathtimeCalculatorTest, TheCacheAveragesTheTimesOfAPairInEitherOrder) {
  cl_Building* b5 = NewBuilding(5, cl_Vector3());
  cl_Building* b7 = NewBuilding(7, cl_Vector3());
  cl_Building* b9 = NewBuilding(9, cl_Vector3(300.0f, 0.0f, 400.0f));
  cl_Building* b12 = NewBuilding(12, cl_Vector3());
  cl_SmartPointer<cl_PathtimeCalculator> calculator = new cl_PathtimeCalculator();
  ASSERT_TRUE(LoadInto(*calculator, Concat(NodeRecord(), kCacheBytes)));
  struct {
    cl_Building* a;
    cl_Building* b;
    float hours;
  } const cases[] = {
      {b9, b12, 1.5f},
      {b12, b9, 1.5f},
      {b5, b9, 6.0f} /* the later times */,
      {b5, b5, 0.0f},
      {b5, b7, -1.0f} /* no time counted */,
      {b5, b12, -1.0f},
      {b5, nullptr, -1.0f},
      {nullptr, b5, -1.0f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.a ? c.a->GetID() : 0) << "-" << (c.b ? c.b->GetID() : 0));
    EXPECT_EQ(calculator->GetCachedTime(c.a, c.b), c.hours);
  }
  // The cached time stands for the way out of a building to another; another target is measured.
  cl_MovingSimObject* mover = NewMover(cl_Vector3());
  ASSERT_TRUE(mover->SetMoveArea(b5, true));
  mover->SetAssignedArea(b5);
  EXPECT_EQ(calculator->EstimateTravelTime(mover, b9, 1), 6.25f);
  float const speed = mover->GetMoveSpeed(EN_SIMMOVESPEED_WALK, -1);
  EXPECT_EQ(calculator->EstimateTravelTime(mover, b12, 1),
            static_cast<float>(
                cl_PathtimeCalculator::EstimateTravelTime(speed, b5->GetPosition(), b12) + 0.25));

  EXPECT_EQ(Unsized([&](kernel::cl_SerializeStream& s) { calculator->Save(s); }),
            Concat(NodeRecord(), kCacheSaved));
}

TEST_F(PathtimeCalculatorTest, WorldsBeforeVersionSevenKeepTheCacheWithoutTheNodesRecord) {
  t_Bytes const cache = {
      0x01, 0x00, 0x00, 0x00,  // one outer entry
      0x05, 0x00, 0x00, 0x00,  // building 5
      0x01, 0x00, 0x00, 0x00,  //   one pair
      0x09, 0x00, 0x00, 0x00,  //   with building 9
      0x02, 0x00,              //   two times
      0x00, 0x00, 0x80, 0x40,  //   4.0 hours
  };
  cl_Building* b5 = NewBuilding(5, cl_Vector3());
  cl_Building* b9 = NewBuilding(9, cl_Vector3());
  unsigned const current = cl_OrvelWorld::m_cs.m_ClassVersion;
  cl_OrvelWorld::m_cs.m_ClassVersion = 6;
  cl_SmartPointer<cl_PathtimeCalculator> old = new cl_PathtimeCalculator();
  bool const loaded = LoadInto(*old, cache);
  cl_OrvelWorld::m_cs.m_ClassVersion = current;
  ASSERT_TRUE(loaded);
  EXPECT_EQ(old->GetCachedTime(b5, b9), 2.0f);
  cl_SmartPointer<cl_PathtimeCalculator> now = new cl_PathtimeCalculator();
  EXPECT_EQ(LoadInto(*now, Concat(NodeRecord(), cache)), true);
  EXPECT_EQ(now->GetCachedTime(b9, b5), 2.0f);
}

TEST_F(PathtimeCalculatorTest, ADamagedRecordFailsAndLeavesTheCacheEmpty) {
  services::cl_LogCapture log;
  t_Bytes const good = Concat(NodeRecord(), kCacheBytes);
  t_Bytes cut(good.begin(), good.end() - 4);
  t_Bytes innerBeyond =
      Concat(NodeRecord(), {0x01, 0, 0, 0, 0x05, 0, 0, 0, 0x40, 0x42, 0x0F, 0x00});
  t_Bytes outerBeyond =
      Concat(NodeRecord(), {0xFF, 0xFF, 0xFF, 0x7F, 0x05, 0, 0, 0, 0x00, 0, 0, 0});
  t_Bytes noNode = {0x02, 0x00};
  for (t_Bytes const* bytes : {&cut, &innerBeyond, &outerBeyond, &noNode}) {
    SCOPED_TRACE(bytes - &cut);
    cl_SmartPointer<cl_PathtimeCalculator> calculator = new cl_PathtimeCalculator();
    ASSERT_TRUE(LoadInto(*calculator, good));
    ASSERT_FALSE(calculator->GetCache().empty());
    EXPECT_FALSE(LoadInto(*calculator, *bytes));
    EXPECT_TRUE(calculator->GetCache().empty());
  }
  EXPECT_TRUE(moduletest::Logged(log, "cl_PathtimeCalculator: the record is damaged"));
  // A count of 0 or below reads nothing more and loads.
  cl_SmartPointer<cl_PathtimeCalculator> calculator = new cl_PathtimeCalculator();
  EXPECT_TRUE(LoadInto(*calculator, Concat(NodeRecord(), {0xFE, 0xFF, 0xFF, 0xFF})));
  EXPECT_TRUE(calculator->GetCache().empty());
}

// ---- in the world

// The world's estimate goes into its record; a loaded world's is bound to it and empty whatever
// the record held, so that a loaded game estimates by straight lines.
TEST_F(PathtimeCalculatorTest, ALoadedWorldEstimatesByStraightLinesOnly) {
  cl_PathtimeCalculator* own = m_spWorld->GetPathtimeCalculator();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetWorld(), m_spWorld.Get());
  ASSERT_TRUE(LoadInto(*own, Concat(NodeRecord(), kCacheBytes)));

  t_Bytes const saved = worldsave::SaveWorld(*m_spWorld, kPlain);
  EXPECT_NE(std::search(saved.begin(), saved.end(), kCacheSaved.begin(), kCacheSaved.end()),
            saved.end())
      << "the record carries the cache";
  yarvo::services::cl_MemStream source(saved.data(), static_cast<int>(saved.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  cl_PathtimeCalculator* estimate = loaded->GetPathtimeCalculator();
  EXPECT_EQ(estimate->GetWorld(), loaded.Get());
  EXPECT_TRUE(estimate->GetCache().empty());
  // The cache answers by the buildings' IDs alone.
  cl_SmartPointer<cl_Building> b9 = new cl_Building();
  cl_SmartPointer<cl_Building> b12 = new cl_Building();
  b9->SetID(9);
  b12->SetID(12);
  EXPECT_EQ(estimate->GetCachedTime(b9, b12), -1.0f);
  EXPECT_EQ(estimate->GetCachedTime(b9, b9), 0.0f);
  loaded->Exit();
}

}  // namespace
}  // namespace worldtest
