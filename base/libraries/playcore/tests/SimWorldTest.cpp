/*
 * Exercises a simulation world end to end: objects are made or attached under IDs, looked up,
 * commanded, detached, and written to bytes and read back. Detaching only marks an object; it
 * leaves the world in the next ProcessUpdate, so the tests run a frame before they look for the
 * gap. The recording objects and modules append to one shared call list, which the fixture empties
 * before each test. Sync logger, global data holder, editor flag, debug markers and class version
 * are process-wide too, so the tests that touch them set them up or put them back themselves.
 */
#include <cstring>
#include <functional>

#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/GameModule.h"
#include "playcore/Illustrator.h"
#include "playcore/ScriptSimObject.h"
#include "playcore/SimCommand.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"
#include "LockstepFixture.h"
#include "PathFixture.h"
#include "WorldSavegame.h"
#include "SimFixture.h"
#include "StandInGameNode.h"

namespace simtest {

// Notes the class of each command that reaches it in Calls() and consumes it. CommandsForObjects
// uses this to see whether a result command found its way to the module whose unique ID it carries
// as its source.
class cl_ResultModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  CommandReturnType ProcessCommand(cl_Command& command) override {
    Calls().push_back(std::string("module ") + command.NameOfClass());
    return COMMAND_CONSUMED;
  }
};
YARVO_IMPLEMENT_CLASS(cl_ResultModule, cl_GameModule, 0)

namespace {

using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_LogCapture;
using yarvo::services::cl_MemStream;
using yarvo::services::EN_LOG_LEVEL_ERROR;

// Gives each test a fresh, initialised world that does not render. TearDown calls Exit even when
// the test has already done so, as SaveAndLoadReproduceTheWorld does, so Exit has to stand a
// second call. Worlds returned by LoadWorld are not covered here; the tests let those go
// themselves.
struct WorldFixture : ::testing::Test {
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  void SetUp() override {
    Calls().clear();
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());
  }
  void TearDown() override { world->Exit(); }

  // A null type leaves the "Type" value unset, which is a case of its own in WorldCommands. No
  // target is set, so the world handles the command itself.
  cl_SmartPointer<cl_SimCommand> WorldCommand(char const* type) {
    cl_SmartPointer<cl_SimCommand> command = new cl_SimCommand();
    if (type) command->SetValueString("Type", type);
    return command;
  }
};

TEST_F(WorldFixture, IdentifiersAndAttaching) {
  // SetUp has already initialised the world; a second Init is refused.
  EXPECT_FALSE(world->Init());
  // A fresh world counts its IDs from 1.
  for (int expected = 1; expected <= 3; ++expected) {
    cl_SimObject* sim = world->CreateNewObject("cl_RecordingSim", nullptr);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->GetID(), expected);
    EXPECT_EQ(sim->GetWorld(), world.Get());
    EXPECT_EQ(sim->GetParent(), world.Get());
  }
  // An object that brings its own ID keeps it, and the world's counter stays where it was: after
  // objects 1 to 3 it still answers 3, not 50.
  auto own = MakeSim("own");
  own->SetID(50);
  world->AttachObject(*own);
  EXPECT_EQ(own->GetID(), 50);
  EXPECT_EQ(world->PeekNextObjectID(), 3);
  EXPECT_EQ(world->GetObjectByID(50), own.Get());
  EXPECT_EQ(world->GetObjectByName("own"), own.Get());

  // Created before the second attach, so that the refusal's error message lands in it.
  cl_LogCapture capture;
  auto twin = MakeSim("twin");
  twin->SetID(50);
  world->AttachObject(*twin);  // refused: the map keeps its first object
  EXPECT_EQ(world->GetObjectByID(50), own.Get());
  EXPECT_EQ(twin->GetWorld(), nullptr);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "ID 50 is taken"));
}

// The in-place set of a world's integer leaves what SetValueInt leaves: the value, its class,
// the object IDs taken, and what the world's ChangeProperty does with "Renderable".
TEST(SimWorldValues, AnIntegerSetInPlaceEndsAsSetValueIntEndsIt) {
  // One start state and one new value. m_First runs on both worlds, so the two ways of setting
  // begin from the same state.
  struct st_Case {
    char const* m_pName;
    std::function<void(cl_SimWorld&)> m_First;
    int m_Value;
  };
  // The start states are an existing integer, no property at all, a float and a string under the
  // same name, and the one property the world itself reacts to. In the first row both worlds hold
  // 5 and must then both read 6; in the second the property has to be created.
  std::vector<st_Case> const cases = {
      {"Counter", [](cl_SimWorld& w) { w.SetValueInt("Counter", 5); }, 6},
      {"Counter", [](cl_SimWorld&) {}, 3},
      {"Counter", [](cl_SimWorld& w) { w.SetValueFloat("Counter", 2.5f); }, 7},
      {"Counter", [](cl_SimWorld& w) { w.SetValueString("Counter", "x"); }, 4},
      {"Renderable", [](cl_SimWorld& w) { w.SetValueInt("Renderable", 0); }, 1},
  };
  // Measures how far the object ID counter moves while run works. The closing CreateOID call is
  // part of the difference, so the figure is no plain count of objects made; it serves to compare
  // two runs measured the same way.
  auto const oids = [](std::function<void()> const& run) {
    uint32_t const before = yarvo::cl_Root::CreateOID();
    run();
    return yarvo::cl_Root::CreateOID() - before;
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    st_Case const& c = cases[i];
    // Neither world is initialised: setting and reading values does not need Init.
    cl_SmartPointer<cl_SimWorld> plain = new cl_SimWorld();
    cl_SmartPointer<cl_SimWorld> inPlace = new cl_SimWorld();
    for (cl_SimWorld* w : {plain.Get(), inPlace.Get()}) c.m_First(*w);
    // Interned once outside the measured runs, so both setters get the same ID and the interning
    // is not counted in either.
    auto const* id = yarvo::kernel::cl_PropertyIDFactory::Intern(c.m_pName);
    uint32_t const plainIDs = oids([&] { plain->SetValueInt(id, c.m_Value); });
    uint32_t const inPlaceIDs = oids([&] { inPlace->SetValueIntInPlace(id, c.m_Value); });
    EXPECT_EQ(inPlaceIDs, plainIDs);
    // Stops the test here if the property is missing, since the next line reads through the
    // pointer.
    ASSERT_NE(inPlace->GetProperty(id), nullptr);
    EXPECT_STREQ(inPlace->GetProperty(id)->NameOfClass(), plain->GetProperty(id)->NameOfClass());
    EXPECT_EQ(inPlace->GetValueInt(id), plain->GetValueInt(id));
    EXPECT_EQ(inPlace->GetPropertyCount(), plain->GetPropertyCount());
    // Matters for the "Renderable" row, where the value goes from 0 to 1 and the world's own flag
    // has to follow in both worlds.
    EXPECT_EQ(inPlace->GetRenderable(), plain->GetRenderable());
  }
}

// The terrain takes its fixed ID whatever came before it, and only while that ID is free.
TEST_F(WorldFixture, TheTerrainIsMadeUnderItsOwnID) {
  // An ordinary object comes first, so the terrain is not simply the first object of the world.
  ASSERT_NE(world->CreateNewObject("cl_RecordingSim", nullptr), nullptr);
  cl_SimObject* terrain = world->CreateTerrainObject("cl_RecordingSim", nullptr);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->GetID(), cl_SimWorld::kTerrainObjectID);
  EXPECT_EQ(world->GetObjectByID(cl_SimWorld::kTerrainObjectID), terrain);
  // The counter goes on right after the terrain's ID, so later objects cannot collide with it.
  EXPECT_EQ(world->CreateNewObject("cl_RecordingSim", nullptr)->GetID(),
            cl_SimWorld::kTerrainObjectID + 1);
  cl_LogCapture capture;
  EXPECT_EQ(world->CreateTerrainObject("cl_RecordingSim", nullptr), nullptr);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "the terrain cannot be object 4"));
  // The first object, the terrain and the one made after it; the refused terrain adds nothing.
  EXPECT_EQ(world->GetObjectCount(), 3);
}

TEST_F(WorldFixture, DetachingTwiceRemovesOnceAtTheFrameEnd) {
  // Held by a smart pointer because the world gives the object up at the frame's end, and the test
  // still reads its world, parent and destroyed state after that.
  cl_SmartPointer<cl_SimObject> sim = world->CreateNewObject("cl_RecordingSim", nullptr);
  world->DetachObject(*sim);
  world->DetachObject(*sim);
  EXPECT_EQ(world->GetObjectByID(sim->GetID()), sim.Get());  // valid until the frame ends
  // The frame starts at 0 and lasts 0.1, which is where the time index of 0.1 below comes from.
  // The removal happens within this call.
  EXPECT_TRUE(world->ProcessUpdate(0.0f, 0.1f));
  EXPECT_EQ(world->GetObjectByID(sim->GetID()), nullptr);
  EXPECT_EQ(sim->GetWorld(), nullptr);
  EXPECT_TRUE(sim->IsDestroyed());
  EXPECT_EQ(sim->GetParent(), nullptr);
  EXPECT_EQ(world->GetObjectCount(), 0);
  EXPECT_FLOAT_EQ(world->GetTimeIndex(), 0.1f);
}

// Removal finds objects that a load filed as well as those attached since, each once.
TEST_F(WorldFixture, ObjectsLoadedAndMadeSinceAreRemovedAtTheFrameEnd) {
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(world->CreateNewObject("cl_RecordingSim", nullptr), nullptr);
  auto loaded = worldsave::LoadWorld(worldsave::SaveWorld(*world));
  ASSERT_TRUE(loaded);
  // The loaded world holds objects 1 to 3 and this one is added to them. Detaching object 2 and
  // this one must therefore leave two, objects 1 and 3.
  cl_SmartPointer<cl_SimObject> made = loaded->CreateNewObject("cl_RecordingSim", nullptr);
  ASSERT_NE(made, nullptr);
  // Both doomed objects are held by smart pointers, so they can still be examined once the world
  // has dropped them.
  cl_SmartPointer<cl_SimObject> old = loaded->GetObjectByID(2);
  loaded->DetachObject(*old);
  loaded->DetachObject(*made);
  // The repeated detach, with another object marked in between, must not remove anything a second
  // time.
  loaded->DetachObject(*old);
  EXPECT_TRUE(loaded->ProcessUpdate(loaded->GetTimeIndex(), 0.1f));
  EXPECT_EQ(loaded->GetObjectCount(), 2);
  EXPECT_EQ(loaded->GetObjectByID(2), nullptr);
  EXPECT_EQ(loaded->GetObjectByID(made->GetID()), nullptr);
  EXPECT_NE(loaded->GetObjectByID(1), nullptr);
  EXPECT_NE(loaded->GetObjectByID(3), nullptr);
  for (cl_SimObject* gone : {old.Get(), made.Get()}) {
    EXPECT_EQ(gone->GetWorld(), nullptr);
    EXPECT_EQ(gone->GetParent(), nullptr);
  }
  loaded->Exit();
}

// The lookup by ID against the world's own map of objects, as objects are made (more than a
// lookup keeps in one step, and some under IDs of their own far above), removed at a frame's
// end, saved and loaded, and let go: every ID of the map, and those around, answer as the map
// does.
TEST_F(WorldFixture, ObjectsAreFoundByIDAsTheirMapHoldsThem) {
  // Compares GetObjectByID with a search of the map, from -3 to three past the highest ID. Up to
  // 30000 each ID is tried, above that one in 97 to keep the run short. The second loop asks for
  // each ID the map holds, so a far object is not skipped by the coarse step. Mismatches are
  // counted and checked once, which keeps a broken lookup from printing thousands of failures.
  auto expectAsTheMap = [](cl_SimWorld& of, int highest, char const* stage) {
    SCOPED_TRACE(stage);
    int wrong = 0;
    for (int id = -3; id <= highest + 3; id += id < 30000 ? 1 : 97) {
      auto found = of.GetObjects().find(id);
      if (of.GetObjectByID(id) != (found == of.GetObjects().end() ? nullptr : found->second.Get()))
        ++wrong;
    }
    for (auto const& [id, object] : of.GetObjects()) {
      if (of.GetObjectByID(id) != object.Get()) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  };
  // Keeps the objects alive after their removal and lets the test pick them by position: index i
  // holds ID i + 1 for the first 20000.
  std::vector<cl_SmartPointer<cl_SimObject>> made;
  for (int i = 0; i < 20000; ++i)
    made.emplace_back(world->CreateNewObject("cl_RecordingSim", nullptr));
  int const highest = 5000000;
  // These IDs are 5000000, 4960000 and 25000, all above the 20000 the counter has handed out. They
  // sit at indices 20000 to 20002 of the list.
  for (int id : {highest, highest - 40000, 25000}) {
    auto own = MakeSim("own");
    own->SetID(id);
    world->AttachObject(*own);
    made.push_back(own);
  }
  expectAsTheMap(*world, highest, "made");
  // Indices 0, 3, 6 and so on take out IDs 1, 4, 7 up to 19999, and index 20001 takes out 4960000,
  // so a far object goes as well. IDs 2 and 3 stay, and the steps on the loaded world below depend
  // on that.
  for (std::size_t i = 0; i < made.size(); i += 3) world->DetachObject(*made[i]);
  EXPECT_TRUE(world->ProcessUpdate(0.0f, 0.1f));
  expectAsTheMap(*world, highest, "every third removed");
  // The counter did not follow the far IDs, so these become 20001 to 20100, beyond the range
  // looked up so far but below 25000.
  for (int i = 0; i < 100; ++i)
    ASSERT_NE(world->CreateNewObject("cl_RecordingSim", nullptr), nullptr);
  expectAsTheMap(*world, highest, "more made");
  auto loaded = worldsave::LoadWorld(worldsave::SaveWorld(*world));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetObjectCount(), world->GetObjectCount());
  expectAsTheMap(*loaded, highest, "loaded");
  // Object 2 survived the removal above, so the lookup gives an object to dereference.
  loaded->DetachObject(*loaded->GetObjectByID(2));
  EXPECT_TRUE(loaded->ProcessUpdate(loaded->GetTimeIndex(), 0.1f));
  expectAsTheMap(*loaded, highest, "loaded, one removed");
  // Exit empties the map, and the lookup must forget its objects along with it.
  loaded->Exit();
  expectAsTheMap(*loaded, highest, "let go");
  // The comparison alone would also pass if map and lookup both still held everything. Object 3
  // was there until Exit, so a null here shows that the objects are gone.
  EXPECT_EQ(loaded->GetObjectByID(3), nullptr);
}

TEST_F(WorldFixture, WorldCommands) {
  cl_LogCapture capture;
  // The rows run in order on one world, so objects is the running total after each row. A creation
  // that cannot be carried out answers false, while a missing or unknown type and a deletion
  // without an ID answer true and change nothing.
  struct {
    char const* type;
    char const* className;
    bool result;
    int objects;
  } const cases[] = {
      {"createobj", "cl_RecordingSim", true, 1},  // any case
      {"CREATEOBJ", "cl_SimObject", true, 2},
      {"CreateObj", "cl_CoreNode", false, 2},  // not a sim object: never constructed
      {"CreateObj", "cl_NoSuchClass", false, 2},
      {"CreateObj", nullptr, false, 2},
      {nullptr, "cl_RecordingSim", true, 2},
      {"Unknown", "cl_RecordingSim", true, 2},
      {"DelObj", nullptr, true, 2},  // no ID
  };
  for (auto const& c : cases) {
    auto command = WorldCommand(c.type);
    // A null class name leaves the value unset instead of storing an empty one.
    if (c.className) command->SetValueString("ClassName", c.className);
    EXPECT_EQ(world->ProcessCommand(*command), c.result) << (c.type ? c.type : "-");
    EXPECT_EQ(world->GetObjectCount(), c.objects) << (c.type ? c.type : "-");
  }
  // Deleting an ID that nobody has still counts as handled, just like a deletion without an ID.
  auto missing = WorldCommand("DelObj");
  missing->SetValueInt("ID", 999);
  EXPECT_TRUE(world->ProcessCommand(*missing));
  // Objects 1 and 2 are those made by the first two rows. The deletion only shows after the frame
  // that follows.
  auto del = WorldCommand("delobj");
  del->SetValueInt("ID", 1);
  EXPECT_TRUE(world->ProcessCommand(*del));
  world->ProcessUpdate(0.0f, 0.1f);
  EXPECT_EQ(world->GetObjectByID(1), nullptr);
  EXPECT_NE(world->GetObjectByID(2), nullptr);

  // A path stays beneath the world.
  auto placed = WorldCommand("CreateObj");
  // The test makes no node "Town" itself, yet the object has to be found under that path as well
  // as by its name.
  placed->SetValueString("ClassName", "cl_RecordingSim");
  placed->SetValueString("Name", "Hans");
  placed->SetValueString("Path", "Town\\Hans");
  ASSERT_TRUE(world->ProcessCommand(*placed));
  cl_SimObject* hans = world->GetObjectByName("Hans");
  ASSERT_NE(hans, nullptr);
  EXPECT_EQ(world->FindNode("Town\\Hans"), hans);
  // One path climbs above the world and the other starts at the root. Both commands succeed and
  // the object is made, but it is placed directly under the world instead of where the path
  // points.
  for (char const* path : {"..\\..\\Escaped", "\\Escaped"}) {
    auto outside = WorldCommand("CreateObj");
    outside->SetValueString("ClassName", "cl_RecordingSim");
    outside->SetValueString("Name", "Escaped");
    outside->SetValueString("Path", path);
    ASSERT_TRUE(world->ProcessCommand(*outside));
    ASSERT_NE(world->GetObjectByName("Escaped"), nullptr);
    EXPECT_EQ(world->GetObjectByName("Escaped")->GetParent(), world.Get()) << path;
    // Removed before the next round, so the lookup by name there can only find the new object. A
    // frame of zero length is enough for the removal.
    world->DetachObject(*world->GetObjectByName("Escaped"));
    world->ProcessUpdate(0.0f, 0.0f);
  }
}

TEST_F(WorldFixture, CommandsForObjects) {
  cl_LogCapture capture;
  cl_SimObject* sim = world->CreateNewObject("cl_RecordingSim", nullptr);
  cl_SmartPointer<cl_SimCommand> stale = new cl_SimCommand();
  // No object has ID 77, as only one has been made.
  stale->SetTarget(77);
  EXPECT_TRUE(world->ProcessCommand(*stale));  // one stale command does not stop the frame
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "Object not found during Frame Command"));

  // The module is attached to no game; its unique ID alone is enough for the result command to
  // find it.
  cl_SmartPointer<cl_ResultModule> module = new cl_ResultModule();
  cl_SmartPointer<cl_SimResultCommand> result = new cl_SimResultCommand();
  result->SetTarget(sim->GetID());
  EXPECT_FALSE(world->ProcessCommand(*result));  // the base object handles no command
  EXPECT_TRUE(Calls().empty());                  // source -1: nobody
  result->SetSourceCoreID(module->GetUniqueID());
  // The answer is still false although the module consumed the command: it comes from the target
  // object, not from the module.
  EXPECT_FALSE(world->ProcessCommand(*result));
  // A single entry also proves that the earlier attempt, without a source, reached no module.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"module cl_SimResultCommand"}));
}

TEST_F(WorldFixture, DrawsAreLoggedWhileTheSyncLoggerRecords) {
  auto* logger = yarvo::services::cl_SyncLogger::GetInstance();
  // The logger is one instance for the whole process, so entries of earlier tests are cleared
  // before IDs are checked.
  logger->Reset();
  world->SetRandomSeed(42);
  // Not logged, but it still advances the generator, so the replay further down has to repeat it.
  world->WorldRand(10, "a.cpp", 1);  // not recording
  EXPECT_EQ(logger->GetLastID(), 0);

  yarvo::services::cl_SyncLogger::SetGlobalActive(true);
  logger->SetActive(true);
  float const f = world->WorldRandf(2.0f, "dir/b.cpp", 7);
  int const n = world->WorldRand(5, 5, "c.cpp", 9);
  // Both switches go off before any check: a failing ASSERT leaves the test at once and would
  // otherwise leave them on for the tests that follow.
  yarvo::services::cl_SyncLogger::SetGlobalActive(false);
  logger->SetActive(false);
  EXPECT_EQ(n, 5);  // min = max draws Rand(0)

  int type = 0, value = 0, line = 0;
  char const* file = nullptr;
  ASSERT_TRUE(logger->GetLog(1, type, value, file, line));
  EXPECT_EQ(type, 1);
  // A float draw is logged in thousandths, cut off rather than rounded: 1.2345 would be logged as
  // 1234.
  EXPECT_EQ(value, static_cast<int>(f * 1000.0f));
  // Only the file name is kept of the path passed in.
  EXPECT_STREQ(file, "b.cpp");
  EXPECT_EQ(line, 7);
  ASSERT_TRUE(logger->GetLog(2, type, value, file, line));
  EXPECT_EQ(value, 5);
  logger->Reset();

  // Replays the draws so far with the same seed: Rand(10), Randf(2) and Rand(0). The next number
  // has to agree with the world's, so neither logging nor the min = max case disturbs the
  // sequence.
  yarvo::services::cl_Random same(42);
  same.Rand(10);
  same.Randf(2.0f);
  same.Rand(0);
  EXPECT_EQ(world->WorldRand(1000, "d.cpp", 1), same.Rand(1000));

  // Every kind of draw is logged with both switches on, the global one and the logger's own,
  // and with either off none is.
  struct st_Switches {
    bool global, own;
  };
  for (st_Switches const s : {st_Switches{true, false}, st_Switches{false, true},
                              st_Switches{true, true}, st_Switches{false, false}}) {
    SCOPED_TRACE(::testing::Message() << "global " << s.global << ", own " << s.own);
    // Starts the IDs over, so the last ID is the number of draws logged in this round: 3 for the
    // three calls below, or 0.
    logger->Reset();
    yarvo::services::cl_SyncLogger::SetGlobalActive(s.global);
    logger->SetActive(s.own);
    world->WorldRandf(1.0f, "e.cpp", 1);
    world->WorldRand(4, "e.cpp", 2);
    world->WorldRand(1, 4, "e.cpp", 3);
    yarvo::services::cl_SyncLogger::SetGlobalActive(false);
    logger->SetActive(false);
    EXPECT_EQ(logger->GetLastID(), s.global && s.own ? 3 : 0);
  }
  logger->Reset();
}

// FindPosition reads the position types of map 4 through the world's path finder: a bitmap
// map of one world unit per cell, ground (1) or water (6) by the test's rule.
class FindPositionFixture : public pathtest::PathFolder {
 protected:
  void SetUp() override {
    PathFolder::SetUp();
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());
  }
  // Goes in the reverse order of SetUp: the world is let go while the folder fixture still stands.
  void TearDown() override {
    world->Exit();
    PathFolder::TearDown();
  }
  // Writes a 450 by 450 bitmap row by row, z outside and x inside, with 6 where water(x, z) holds
  // and 1 elsewhere, and loads it as map 4. A failed ASSERT in here leaves only this helper, not
  // the calling test.
  void Types(std::function<bool(int x, int z)> water) {
    std::vector<unsigned char> types;
    for (int z = 0; z < 450; ++z)
      for (int x = 0; x < 450; ++x) types.push_back(water(x, z) ? 6 : 1);
    WriteBitmap("ring.bmp", 450, 450, types);
    auto* finder = yarvo::DynamicCast<cl_PathFinder>(world->GetPathFinder());
    ASSERT_NE(finder, nullptr);
    ASSERT_NE(finder->CreateTerrainTypeInfo("BITMAPring.bmp", 4), nullptr);
  }
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
};

TEST_F(FindPositionFixture, Rings) {
  // The rings lie 100 apart, so a radius of 150 allows only ring 100. Mode 1 asks that all ring
  // points have the type, mode 0 looks for one that has. The search's own types are 1 for ground
  // and 2 for water, unlike the 6 in the bitmap.
  cl_SimWorld::t_SearchPoint point;
  point.m_Center = {300, 0, 300};
  point.m_PosType = 1;
  point.m_fRadius = 150;
  point.m_Mode = 1;
  EXPECT_FALSE(world->FindPosition(&point, nullptr));  // no map 4 yet
  // One water cell, where the first point of ring 100 lies when the rings start at 90 degrees.
  Types([](int x, int z) { return x == 300 && z == 200; });
  EXPECT_TRUE(world->FindPosition(&point, nullptr));  // from 0 degrees every ring point is ground
  point.m_Mode = 0;
  point.m_PosType = 2;
  // From 0 degrees the steps round the ring pass the single water cell by.
  EXPECT_FALSE(world->FindPosition(&point, nullptr));
  // At 90 degrees the first point is 100 units towards smaller z, from (300, 300) to (300, 200),
  // right on the water cell.
  point.m_fAngle = 90;
  ASSERT_TRUE(world->FindPosition(&point, nullptr));
  EXPECT_NEAR(point.m_Result.x, 300, 0.01);
  EXPECT_NEAR(point.m_Result.z, 200, 0.01);

  point.m_fRadius = 99;  // below 100: no ring at all
  point.m_Mode = 1;
  // The type is still water and the centre is ground, yet this succeeds: with no ring there is no
  // point that could fail, and the centre itself is not tested. Mode 0 fails for the same reason,
  // as there is no point to find.
  EXPECT_TRUE(world->FindPosition(&point, nullptr));
  point.m_Mode = 0;
  EXPECT_FALSE(world->FindPosition(&point, nullptr));
}

TEST_F(FindPositionFixture, ClearanceAndSecondPoint) {
  // Only the east half is ground: the clearance rejects points near its edge.
  Types([](int x, int) { return x < 300; });
  cl_SimWorld::t_SearchPoint point;
  point.m_Center = {300, 0, 300};
  point.m_PosType = 1;
  point.m_fRadius = 300;
  ASSERT_TRUE(world->FindPosition(&point, nullptr));
  EXPECT_NEAR(point.m_Result.x, 400, 0.01);
  point.m_fClearance = 250;  // rings 100 and 200 around each hit must be of the type too
  // Around the earlier hit at x = 400, ring 200 reaches west to 200, which is water, so that hit
  // is dropped. From x = 500 the same ring reaches only to 300, where the ground begins.
  ASSERT_TRUE(world->FindPosition(&point, nullptr));
  EXPECT_NEAR(point.m_Result.x, 500, 0.01);

  // A second point searched around the hit.
  cl_SimWorld::t_SearchPoint second;
  // The centre is left unset on purpose, as the search puts it on the first point's result. The
  // second point asks for water while the first asks for ground, so it must end up west of 300.
  second.m_fRadius = 100;
  second.m_PosType = 2;
  point.m_fClearance = 0;
  ASSERT_TRUE(world->FindPosition(&point, &second));
  EXPECT_EQ(second.m_Center, point.m_Result);
  EXPECT_LT(second.m_Result.x, 300);
  // A negative clearance makes the search fail instead of counting as none.
  point.m_fClearance = -1;
  EXPECT_FALSE(world->FindPosition(&point, nullptr));
}

// ---- save and load ----

using worldsave::LoadWorld;
using worldsave::SaveWorld;

TEST_F(WorldFixture, SaveAndLoadReproduceTheWorld) {
  cl_ScriptData scripts;
  world->SetRandomSeed(7);
  // One draw moves the generator away from its seed, so a save that kept only the seed would show
  // up when both worlds draw below.
  world->WorldRand(100, "x", 1);
  // The order of creation fixes the IDs used below: house 1, a 2, b 3 and the script object 4.
  cl_SimObject* house = world->CreateNewObject("cl_SimObject", nullptr);
  house->SetName("house");
  auto* a = static_cast<cl_RecordingSim*>(world->CreateNewObject("cl_RecordingSim", nullptr));
  a->SetName("a");
  a->SetPosition({10, 0, 20});
  a->SetTypeFlags(3);
  a->SetValueInt("Gold", 12);
  a->SetAssignedArea(house);
  auto* b = static_cast<cl_RecordingSim*>(world->CreateNewObject("cl_RecordingSim", nullptr));
  b->SetName("b");
  a->RegisterForTimerEvent(0.5f, false);
  a->RegisterForSimEvent(cl_SimException::m_cs, 2);
  // This frame separates the two receivers: a's is taken over during it, while b registers
  // afterwards and is still pending in the save. The save therefore covers both states.
  world->ProcessUpdate(0.0f, 0.1f);  // a's receiver leaves the pending list
  b->RegisterForSimEvent(0, 1);      // pending when saved
  auto script = WorldCommand("CreateObj");
  script->SetValueString("ClassName", "cl_ScriptSimObject");
  script->SetValueString("ScriptName", "SimObjects/TimerOnly.lua");
  ASSERT_TRUE(world->ProcessCommand(*script));
  world->GetObjectByID(4)->RegisterForTimerEvent(0.5f, false);
  // Queued after the frame, so the event is saved undelivered and only the loaded world's update
  // hands it out.
  cl_SmartPointer<i_SimEvent> queued = new cl_SimException();
  queued->SetValueInt("Code", 9);
  world->DispatchSimEvent(queued);
  // "#" names of any holder land in the world's global holder, and are saved with the world.
  ASSERT_NE(world->GetDataHolder(), nullptr);
  EXPECT_EQ(cl_AliasDataHolder::GetGlobalDataHolder(), world->GetDataHolder());
  // A holder apart from the world's: its "#" names go to the global holder, while "Local" stays
  // here and must be missing from the loaded world.
  cl_SmartPointer<cl_AliasDataHolder> measure = new cl_AliasDataHolder();
  measure->SetDataFloat("#Tax", 3.5f);
  measure->SetDataString("#Town", "Hollow");
  measure->AddAlias("#Mayor", a, true);
  measure->SetDataFloat("Local", 1.0f);
  EXPECT_FALSE(measure->HasAlias());

  auto const bytes = SaveWorld(*world);
  // The load makes the new world's holder the global one, so from here on "#" names are answered
  // by the loaded world and no longer by the original.
  auto loaded = LoadWorld(bytes);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->PeekNextObjectID(), world->PeekNextObjectID());
  EXPECT_FLOAT_EQ(loaded->GetTimeIndex(), world->GetTimeIndex());
  ASSERT_EQ(loaded->GetObjectCount(), 4);
  for (auto const& [id, original] : world->GetObjects()) {
    cl_SimObject* copy = loaded->GetObjectByID(id);
    ASSERT_NE(copy, nullptr) << id;
    EXPECT_NE(copy, original.Get());
    EXPECT_STREQ(copy->NameOfClass(), original->NameOfClass());
    EXPECT_STREQ(copy->GetName(), original->GetName());
    EXPECT_EQ(copy->GetTypeFlags(), original->GetTypeFlags());
    EXPECT_EQ(copy->GetPosition(), original->GetPosition());
    EXPECT_EQ(copy->GetAssignedAreaID(), original->GetAssignedAreaID());
    EXPECT_EQ(copy->GetWorld(), loaded.Get());
    EXPECT_EQ(copy->GetValueInt("OnTimerEventExists"), original->GetValueInt("OnTimerEventExists"));
    if (auto* scripted = yarvo::DynamicCast<cl_ScriptSimObject>(original.Get())) {
      auto* copied = yarvo::DynamicCast<cl_ScriptSimObject>(copy);
      ASSERT_NE(copied, nullptr);
      EXPECT_STREQ(copied->GetScriptFileName().GetBuffer(),
                   scripted->GetScriptFileName().GetBuffer());
    }
  }
  EXPECT_EQ(loaded->GetObjectByID(2)->GetValueInt("Gold"), 12);
  ASSERT_NE(loaded->GetEventManager(), nullptr);
  // One timer of a and one of the script object.
  EXPECT_EQ(loaded->GetEventManager()->GetTimers().size(), 2u);
  EXPECT_EQ(loaded->GetEventManager()->GetPendingReceivers().size(), 1u);
  EXPECT_EQ(loaded->GetEventManager()->GetQueuedEventCount(), 1);
  EXPECT_EQ(loaded->GetEventManager()->GetPhysicsSlotCount(), 4);
  // The loaded world installs its own global holder, with the saved "#" names.
  ASSERT_NE(loaded->GetDataHolder(), nullptr);
  EXPECT_NE(loaded->GetDataHolder(), world->GetDataHolder());
  EXPECT_EQ(cl_AliasDataHolder::GetGlobalDataHolder(), loaded->GetDataHolder());
  cl_SmartPointer<cl_AliasDataHolder> reader = new cl_AliasDataHolder();
  EXPECT_FLOAT_EQ(reader->GetDataFloat("#Tax"), 3.5f);
  EXPECT_STREQ(reader->GetDataString("#Town"), "Hollow");
  // The alias must lead to the loaded copy of a, not to the original, which is still alive at this
  // point.
  EXPECT_EQ(reader->GetAlias("#Mayor"), loaded->GetObjectByID(a->GetID()));
  EXPECT_FALSE(loaded->GetDataHolder()->HasData("Local"));

  // Saving again gives the same bytes, and both generators go on alike.
  EXPECT_EQ(SaveWorld(*loaded), bytes);
  // The wide range makes it very unlikely that two generators in different states agree by chance.
  EXPECT_EQ(loaded->WorldRand(1 << 30, "x", 1), world->WorldRand(1 << 30, "x", 1));

  // The loaded receivers get their events and timers.
  Calls().clear();
  // Starts at the saved time 0.1 and lasts 0.5, long enough for the timers of 0.5. The timer call
  // comes ahead of the queued event, and b, registered with 1, gets the event before a, registered
  // with 2.
  EXPECT_TRUE(loaded->ProcessUpdate(0.1f, 0.5f));
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"a timer 0.500000 0.100000", "b event cl_SimException",
                                      "a event cl_SimException"}));
  EXPECT_EQ(cl_ScriptData::Trace(), "OnTimerEvent;");  // the loaded script object's timer
  EXPECT_EQ(loaded->GetSpacialObjIndex()->GetCellCount(), 1600);
  loaded->Exit();
  world->Exit();
}

// A load inside the editor knows it from the game node's "Editor" (the game saves no such flag).
TEST_F(WorldFixture, LoadTakesTheEditorFlagFromTheGame) {
  world->CreateNewObject("cl_RecordingSim", nullptr);
  auto const bytes = SaveWorld(*world);
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> game = new yarvo::kernel::cl_CoreNode("Game");
  gametest_support::cl_StandInGameNode node;
  ASSERT_TRUE(node.Register(*game));
  // Any value but 0 counts as the editor, hence the 7.
  for (int editor : {1, 0, 7}) {
    game->SetValueInt("Editor", editor);
    auto loaded = LoadWorld(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(cl_SimWorld::IsEditor(), editor != 0) << editor;
    loaded->Exit();
  }
  node.Unregister();
  // Set to true first, so the load has to clear the flag and cannot pass by leaving it alone.
  cl_SimWorld::SetEditor(true);
  LoadWorld(bytes)->Exit();  // no game: not the editor
  EXPECT_FALSE(cl_SimWorld::IsEditor());
}

// Debug markers are switched off by a load unless the game's settings ask for them.
TEST_F(WorldFixture, ALoadTurnsDebugMarkersOffUnlessTheSettingsKeepThem) {
  using yarvo::playcore::cl_Illustrator;
  auto const bytes = SaveWorld(*world);
  // Switched on before each load, as otherwise a marker state that was already off would hide
  // whether the load did anything.
  cl_Illustrator::EnableIllustrator();
  LoadWorld(bytes)->Exit();  // no game: the default, off
  EXPECT_FALSE(cl_Illustrator::IsIllustratorEnabled());

  cl_SmartPointer<lockstep::cl_BareGame> game = new lockstep::cl_BareGame();
  gametest_support::cl_StandInGameNode node;
  ASSERT_TRUE(node.Register(*game));
  for (int setting : {1, 0, 2}) {
    game->m_Settings["GAME/IllustratorsEnabled"] = setting;
    cl_Illustrator::EnableIllustrator();
    LoadWorld(bytes)->Exit();
    EXPECT_EQ(cl_Illustrator::IsIllustratorEnabled(), setting != 0) << setting;
  }
  node.Unregister();
  // The switch is process-wide; it is left on for the tests that follow, whatever the last load
  // made of it.
  cl_Illustrator::EnableIllustrator();
}

TEST_F(WorldFixture, OlderAndDamagedStreams) {
  world->CreateNewObject("cl_RecordingSim", nullptr);
  uint32_t const current = cl_SimWorld::m_cs.m_ClassVersion;
  // The version belongs to the class and not to one world, so it is lowered for the save only and
  // restored before the load. The load then meets an old stream with the current version in place.
  cl_SimWorld::m_cs.m_ClassVersion = 1;  // as a build without path finder, holder and router links
  auto const old = SaveWorld(*world);
  cl_SimWorld::m_cs.m_ClassVersion = current;
  auto loaded = LoadWorld(old);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetObjectCount(), 1);
  EXPECT_EQ(loaded->GetPathFinder(), nullptr);
  // Without a saved holder it gets a fresh one, installed as the global holder.
  ASSERT_NE(loaded->GetDataHolder(), nullptr);
  // The original world is still alive with its own holder, so the fresh one must be a different
  // object, and an empty one.
  EXPECT_NE(loaded->GetDataHolder(), world->GetDataHolder());
  EXPECT_FALSE(loaded->GetDataHolder()->HasData());
  EXPECT_EQ(cl_AliasDataHolder::GetGlobalDataHolder(), loaded->GetDataHolder());
  loaded->Exit();

  cl_LogCapture capture;
  // Attaching accepts the ID -5; it is the load of the saved world that reports it.
  auto negative = MakeSim("negative");
  negative->SetID(-5);
  world->AttachObject(*negative);
  bool ok = true;
  LoadWorld(SaveWorld(*world), &ok);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "retrieved negative Object ID"));
}

}  // namespace
}  // namespace simtest
