/*
 * Checks sim objects and positions outside a world: state and type flags, physics set-up down the
 * child tree, the cell index, the area protocol, and streams of current and older class versions.
 * Recording sims write what reaches them into the shared Calls() list, so a test that compares the
 * list clears it first. The stream tests save to memory and load back through RoundTrip, and
 * WithVersion changes the class's version number while its callback runs.
 */
#include "kernel/SerializeStream.h"
#include "playcore/Position.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/MemStream.h"
#include "SimFixture.h"

namespace simtest {

YARVO_IMPLEMENT_CLASS(cl_RecordingSim, cl_SimObject, 0)

namespace {

TEST(SimObject, NewObjectAndStateAndTypeFlags) {
  cl_SmartPointer<cl_SimObject> sim = new cl_SimObject();
  EXPECT_EQ(sim->GetID(), 0);
  EXPECT_EQ(sim->GetTypeFlags(), 0);
  EXPECT_TRUE(sim->IsInit());
  EXPECT_FALSE(sim->IsReady());
  EXPECT_FALSE(sim->IsDestroyed());
  EXPECT_EQ(sim->GetCellIndex(), -1);
  EXPECT_EQ(sim->GetAssignedAreaID(), -1);
  EXPECT_FALSE(sim->RegisterForTimerEvent(1.0f, true));  // no world

  sim->SetInit();
  sim->SetReady();  // one state, not a set of bits
  EXPECT_FALSE(sim->IsInit());
  EXPECT_TRUE(sim->IsReady());

  // IsTypeFlag compares the whole value instead of testing a bit: 3 contains bit 2 and 6 contains
  // bit 4, yet both give false, while 0 matches 0.
  struct {
    int flags, test;
    bool expected;
  } const cases[] = {{3, 2, false}, {2, 2, true}, {0, 0, true}, {6, 4, false}};
  for (auto const& c : cases) {
    sim->SetTypeFlags(c.flags);
    EXPECT_EQ(sim->IsTypeFlag(c.test), c.expected) << c.flags << " " << c.test;
  }
  // SetTypeFlags replaces the value, the other two change bits in it: 1 with 6 added is 7, and 7
  // without 2 is 5.
  sim->SetTypeFlags(1);
  sim->SetTypeFlag(6);
  sim->ClearTypeFlag(2);
  EXPECT_EQ(sim->GetTypeFlags(), 5);
}

TEST(SimObject, PhysicsDataWalksTheChildrenOnce) {
  Calls().clear();
  auto parent = MakeSim("parent");
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> plain = new yarvo::kernel::cl_CoreNode("plain");
  auto deep = MakeSim("deep");
  parent->AddChild(*plain);
  plain->AddChild(*deep);
  // The walk passes through the plain node, which is no sim object, to reach "deep". The second
  // call records nothing, because both sims are already marked as initialised.
  parent->InitPhysicsData(0.0f);
  parent->InitPhysicsData(0.0f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"parent physics data", "deep physics data"}));
}

TEST(SimObject, PositionMovesInTheIndexOnlyThroughUpdatePos) {
  cl_SpacialObjectIndex index(-100000, -100000, 100000, 100000);
  auto sim = MakeSim("a", {0, 0, 0});
  index.UpdatePos(sim);
  EXPECT_EQ(sim->GetCellIndex(), 779);
  // The object keeps the cell number of its last UpdatePos, so code that moves an indexed object
  // has to call UpdatePos afterwards.
  sim->SetPosition({-100000, 0, -100000});
  EXPECT_EQ(sim->GetCellIndex(), 779);
  index.UpdatePos(sim);
  EXPECT_EQ(sim->GetCellIndex(), 0);
  index.Remove(sim);
  EXPECT_EQ(sim->GetCellIndex(), -1);
}

TEST(SimObject, AreaProtocol) {
  Calls().clear();
  auto sim = MakeSim("sim");
  auto house = MakeSim("house");
  auto yard = MakeSim("yard");
  house->SetID(7);

  // Both sides change together: the sim takes the area's identifier and the area's "Sims" node
  // links the sim. Passing null undoes both.
  sim->SetAssignedArea(house);
  EXPECT_EQ(sim->GetAssignedAreaID(), 7);
  EXPECT_TRUE(house->GetSimsNode()->IsLink(*sim));
  sim->SetAssignedArea(nullptr);
  EXPECT_EQ(sim->GetAssignedArea(), nullptr);
  EXPECT_FALSE(house->GetSimsNode()->IsLink(*sim));

  // False does not always mean a refusal: asking for no area when there is none gives false too,
  // while asking again for the current area gives true.
  EXPECT_FALSE(sim->SetMoveArea(nullptr, false));  // already none
  EXPECT_TRUE(sim->SetMoveArea(house, true));
  EXPECT_TRUE(sim->SetMoveArea(house, true));  // the current one
  yard->m_AcceptMove = false;
  Calls().clear();
  EXPECT_FALSE(sim->SetMoveArea(yard, true));
  // The refused move enters the old area again, without the flag.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"yard enter 1", "house enter 0"}));
  EXPECT_EQ(sim->GetMoveArea(), house.Get());
}

// The area's "Sims" node links back to its sim, which holds the area as its child: outside a
// world, whose removal takes the sim out of its areas, only dropping the tree breaks that loop.
struct st_DropsTreeAtEnd {
  // Not an owning pointer: the guard has to be declared after the smart pointer that holds the
  // sim, so that it is destroyed first, while the sim still exists.
  cl_SimObject* m_pSim = nullptr;
  ~st_DropsTreeAtEnd() {
    if (m_pSim) m_pSim->CleanUpHierarchy();
  }
};

TEST(SimObject, StreamsOfEveryVersionLoad) {
  auto house = MakeSim("house");
  auto sim = MakeSim("sim", {1, 2, 3});
  // Also covers the early return of a failed ASSERT further down.
  st_DropsTreeAtEnd const dropSim{sim.Get()};
  sim->SetID(12);
  sim->SetTypeFlags(5);
  sim->SetReady();
  sim->SetRotation({0, 90, 0});
  sim->AddChild(*house);  // the area travels with the object
  sim->SetAssignedArea(house);
  sim->SetMoveArea(house, false);

  auto loaded = RoundTrip<cl_RecordingSim>(*sim);
  ASSERT_TRUE(loaded);
  st_DropsTreeAtEnd const dropLoaded{loaded.Get()};
  EXPECT_EQ(loaded->GetID(), 12);
  EXPECT_EQ(loaded->GetTypeFlags(), 5);
  EXPECT_TRUE(loaded->IsReady());
  EXPECT_EQ(loaded->GetPosition(), cl_Vector3(1, 2, 3));
  EXPECT_EQ(loaded->GetRotation(), cl_Vector3(0, 90, 0));
  ASSERT_NE(loaded->GetAssignedArea(), nullptr);
  EXPECT_STREQ(loaded->GetAssignedArea()->GetName(), "house");
  // Both references lead to the same loaded house, not to two copies of it.
  EXPECT_EQ(loaded->GetMoveArea(), loaded->GetAssignedArea());

  // Version 1 saved no areas: both stay empty.
  WithVersion(cl_SimObject::m_cs, 1, [&] {
    auto old = RoundTrip<cl_RecordingSim>(*sim);
    // A failed ASSERT returns from the lambda only, so WithVersion still puts the class version
    // back.
    ASSERT_TRUE(old);
    st_DropsTreeAtEnd const dropOld{old.Get()};
    EXPECT_EQ(old->GetID(), 12);
    EXPECT_EQ(old->GetAssignedArea(), nullptr);
    EXPECT_EQ(old->GetMoveArea(), nullptr);
  });
}

TEST(Position, CopiesComparesAndLoadsEveryVersion) {
  cl_SmartPointer<cl_Position> position = new cl_Position("door");
  position->SetMoveAreaID(3);
  position->SetAssignedAreaID(4);
  // AlignTo and BlockedFrom set the value when given an argument and return it when called without
  // one.
  position->AlignTo(true);
  position->BlockedFrom(9);
  position->SetPosition({1, 2, 3});
  position->SetRotation({4, 5, 6});

  cl_Position copy;
  copy = *position;
  EXPECT_TRUE(copy == *position);
  copy.BlockedFrom(1);
  EXPECT_TRUE(copy == *position);  // the blocked-from value is not compared
  copy.SetAssignedAreaID(5);
  EXPECT_FALSE(copy == *position);

  // Where a version lacks a field, the row expects the value that loading leaves in a new object:
  // under version 0 the move area 3 comes back as -1 and the position as zeros.
  struct {
    uint32_t version;
    int moveArea, blockedFrom;
    bool align;
    cl_Vector3 where;
  } const cases[] = {
      {2, 3, 9, true, {1, 2, 3}},
      {1, 3, -1, true, {1, 2, 3}},    // no blocked-from value yet
      {0, -1, -1, false, {0, 0, 0}},  // the node alone
  };
  for (auto const& c : cases) {
    WithVersion(cl_Position::m_cs, c.version, [&] {
      // The same position is saved in each round; only the class version differs.
      auto loaded = RoundTrip<cl_Position>(*position);
      ASSERT_TRUE(loaded) << c.version;
      EXPECT_STREQ(loaded->GetName(), "door");
      EXPECT_EQ(loaded->GetMoveAreaID(), c.moveArea) << c.version;
      EXPECT_EQ(loaded->BlockedFrom(), c.blockedFrom) << c.version;
      EXPECT_EQ(loaded->AlignTo(), c.align) << c.version;
      EXPECT_EQ(loaded->GetPosition(), c.where) << c.version;
    });
  }
}

}  // namespace
}  // namespace simtest
