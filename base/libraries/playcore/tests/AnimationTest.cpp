/*
 * Exercises cl_Animation, which attaches models to a scene under alias names and moves, turns and
 * places objects that the scripts refer to by alias. The fixture builds a real file system,
 * database and terrain scene in a temporary directory, then links an animation to an alias holder.
 * Motion requests write properties such as Speed and Destination on the object itself, and
 * ProcessPhysicsEvent later reads them to advance it. The tests therefore check both the recorded
 * request and the position after a step of known length. The last test sends animation and holder
 * through a save stream and expects the first physics step after loading to rebuild the models and
 * resume the motion.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "SimFixture.h"
#include "World3DFixture.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Animation.h"
#include "playcore/DualMap.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/Position.h"
#include "renderer/Renderer.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::drawcore::cl_VectorProperty;
using yarvo::drawcore::i_Object3D;
using yarvo::drawcore::i_Scene3D;
using yarvo::kernel::cl_CoreNode;
using yarvo::services::cl_LogCapture;
using yarvo::services::cl_Vector3;
namespace fs = std::filesystem;

// Reads a vector property and reports a missing one by name without ending the test. It has to use
// EXPECT, since the ASSERT macros return void and would not compile in a function with a result.
// After a miss the caller compares against a default-constructed vector, so a second failure
// usually follows the first.
cl_Vector3 VectorOf(cl_CoreNode& object, char const* name) {
  cl_Vector3 value;
  EXPECT_TRUE(cl_VectorProperty::GetValueVector(object, name, value)) << name;
  return value;
}

// The data pack (models "Spot", "Arrow_Vector", "objects/Crate" and the model tables) with its
// database, the stand-in renderer's terrain scene at \World3D\Terrain, and an animation over a
// data holder whose alias "Walker" is a plain position.
class AnimationTest : public ::testing::Test {
 protected:
  // The order matters: the files are laid out first, then the file system is pointed at them, then
  // the database and the world load through it. A failed ASSERT here makes gtest skip the test
  // body but still run TearDown.
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    m_User = fs::temp_directory_path() / ("orvelii-animation-" + std::to_string(getpid()));
    // A directory left behind by an earlier process with the same id would make copy_file fail,
    // because it does not overwrite by default.
    fs::remove_all(m_User);
    fs::create_directories(m_User / "db");
    fs::copy_file(fs::path(ORVELII_DATA_PACK_DIR) / "db" / "tables.dbt",
                  m_User / "db" / "tables.dbt");
    // A 4 by 4 map whose 16 cells are all type 0 encodes to a uniform bitmap, which serves as the
    // height map of the terrain below.
    std::vector<unsigned char> const flat =
        cl_PathTerrainTypeMap::EncodeTypeBitmap(4, 4, std::vector<unsigned char>(16, 0));
    std::ofstream(m_User / "flat.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(flat.data()),
               static_cast<std::streamsize>(flat.size()));
    // The file system is a process-wide singleton, so an instance from an earlier test has to go
    // before Init can set this test's directories on a new one.
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    ASSERT_TRUE(yarvo::services::cl_Database::Create()->Import("db/tables.dbt"));

    m_World = std::make_unique<world3dtest::cl_World3D>();
    yarvo::kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "flat.bmp");
    description.SetValueFloat("QuadSize", 100.0f);
    m_spScene = m_World->AddScene("Terrain", description);
    // The scene alone is not enough: without its terrain the setup counts as failed.
    ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());

    // The start at x = 10 is what the loading test builds on: a move to 30 in 2 seconds is 20
    // units, so 10 per second.
    m_spWalker->SetPosition({10.0f, 0.0f, 0.0f});
    m_spHolder->AddAlias("Walker", m_spWalker, true);
    m_spAnimation->SetDataHolder(m_spHolder);
    // The map type picks the model table that AttachObjectByID reads. This singleton is not
    // destroyed in TearDown and one test sets it to 0, so each test has to set it again.
    cl_DualMap::GetInstance()->SetMapType(1);
  }
  // Takes things down in the reverse order of SetUp: the animation lets go of its objects while
  // the scene still exists, the scene reference goes before the world, and the database and file
  // system go after both. The directory is removed last, when nothing set up here still works from
  // it.
  void TearDown() override {
    m_spAnimation->Deinit();
    m_spAnimation = nullptr;
    m_spScene = nullptr;
    m_World.reset();
    yarvo::services::cl_Database::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_User);
  }
  // Gives null both for an alias the holder does not know and for an entry that is not a
  // cl_CoreNode, so tests can use it to show that an alias is gone.
  cl_CoreNode* Aliased(char const* alias) {
    return yarvo::DynamicCast<cl_CoreNode>(m_spHolder->GetAlias(alias));
  }
  // Finds out whether the object is in the scene by giving it a known name and searching for that
  // name. Comparing the pointer keeps another object called "probe" from counting. The object
  // keeps the new name afterwards, so later checks must not rely on its old one.
  bool InScene(cl_CoreNode* object) {
    auto* model = yarvo::DynamicCast<i_Object3D>(object);
    if (!model) return false;
    model->SetName("probe");
    return m_spScene->FindObject("probe") == model;
  }

  fs::path m_User;
  std::unique_ptr<world3dtest::cl_World3D> m_World;  // after the file system: models come from it
  cl_SmartPointer<i_Scene3D> m_spScene;
  // The holder, walker and animation are created with the fixture object, before SetUp runs, and
  // gtest builds a new fixture for each test. TearDown can therefore call Deinit on the animation
  // even when SetUp stopped early.
  cl_SmartPointer<cl_AliasDataHolder> m_spHolder = new cl_AliasDataHolder();
  cl_SmartPointer<cl_Position> m_spWalker = new cl_Position("Walker");
  cl_SmartPointer<cl_Animation> m_spAnimation = new cl_Animation();
};

// Runs each motion rule on its own animation and walker, with the walker starting at (10, 0, 0).
// The checks read the properties a request leaves on the object and, where a step is taken, the
// resulting position.
TEST_F(AnimationTest, MotionsAndTurns) {
  struct st_Case {
    char const* what;
    std::function<void(cl_Animation&, cl_Position&)> check;
  };
  st_Case const cases[] = {
      {"an object within a step of its destination lands on it, then leaves the moving objects",
       [](cl_Animation& a, cl_Position& walker) {
         ASSERT_TRUE(a.MoveToPosition(&walker, 10, 0, 0, 1.0f, true));  // 0 units: speed 0
         // Half a unit remains and the step is 10 * 0.1 = 1 unit, so plain addition would
         // overshoot to 10.5. The exact comparison below proves that the object is put on the
         // destination instead.
         walker.SetPosition({9.5f, 0.0f, 0.0f});
         walker.SetValueFloat("Speed", 10.0f);
         a.ProcessPhysicsEvent(0.0f, 0.1f);
         EXPECT_EQ(walker.GetPosition(), cl_Vector3(10.0f, 0.0f, 0.0f));
         EXPECT_FALSE(a.IsMoving(&walker));
         float speed = 0.0f;
         // Arrival removes the Speed property rather than setting it to 0, and IsMoving turns
         // false with it.
         EXPECT_FALSE(walker.GetValueFloat("Speed", speed));
         EXPECT_TRUE(a.GetMovingObjects().empty());
       }},
      {"further away, it moves by speed times frame length",
       [](cl_Animation& a, cl_Position& walker) {
         ASSERT_TRUE(a.MoveToPosition(&walker, 20, 0, 0, 2.0f, true));
         // The speed is the distance over the duration: from 10 to 20 in 2 seconds is 5 units per
         // second, and half a second then adds 2.5 to reach 12.5.
         EXPECT_FLOAT_EQ(walker.GetValueFloat("Speed"), 5.0f);
         a.ProcessPhysicsEvent(0.0f, 0.5f);
         EXPECT_EQ(walker.GetPosition(), cl_Vector3(12.5f, 0.0f, 0.0f));
         EXPECT_TRUE(a.IsMoving(&walker));
         ASSERT_EQ(a.GetMovingObjects().size(), 1u);
       }},
      {"a duration of 0 changes nothing",
       [](cl_Animation& a, cl_Position& walker) {
         // A duration of zero or less is refused before anything is written to the object, which
         // is why IsMoving stays false.
         EXPECT_FALSE(a.MoveToPosition(&walker, 20, 0, 0, 0.0f, true));
         EXPECT_FALSE(a.MoveTo(&walker, &walker, -1.0f));
         EXPECT_FALSE(a.IsMoving(&walker));
         EXPECT_TRUE(a.GetMovingObjects().empty());
       }},
      {"a second motion replaces the first; the object is listed once",
       [](cl_Animation& a, cl_Position& walker) {
         ASSERT_TRUE(a.MoveToPosition(&walker, 20, 0, 0, 1.0f, true));
         // The last argument false makes the numbers an offset from the current position: (10, 0,
         // 0) plus (0, 0, 5). The speed is worked out anew, 5 units in 1 second, where the
         // replaced motion had 10.
         ASSERT_TRUE(a.MoveToPosition(&walker, 0, 0, 5, 1.0f, false));
         EXPECT_EQ(a.GetMovingObjects().size(), 1u);
         EXPECT_EQ(VectorOf(walker, "Destination"), cl_Vector3(10.0f, 0.0f, 5.0f));
         EXPECT_FLOAT_EQ(walker.GetValueFloat("Speed"), 5.0f);
       }},
      {"a move heads 1000 units along the turned direction",
       [](cl_Animation& a, cl_Position& walker) {
         walker.SetRotation({0.0f, 90.0f, 0.0f});
         // The vector gives only a direction in the object's own frame: its length of 2 has no
         // effect on the distance, which is 1000 units. From x = 10 that ends at 1010. The
         // tolerance covers the rounding of the 90 degree turn.
         ASSERT_TRUE(
             a.Move(&walker, 0.0f, 0.0f, 2.0f, 7.0f, false));  // forward: heading 90 looks along +x
         cl_Vector3 const destination = VectorOf(walker, "Destination");
         EXPECT_NEAR(destination.x, 1010.0f, 1e-2f);
         EXPECT_NEAR(destination.z, 0.0f, 1e-2f);
         EXPECT_FLOAT_EQ(walker.GetValueFloat("Speed"), 7.0f);
       }},
      {"turn requests are recorded: angles reduced keeping their sign",
       [](cl_Animation& a, cl_Position& walker) {
         // Whole turns are dropped but the sign stays: 370 becomes 10, 720 becomes 0 and -30 is
         // not turned into 330. The speed of 15 is the largest angle, 30 degrees, over 2 seconds;
         // the length of the whole vector would give about 15.8.
         ASSERT_TRUE(a.RotateToAngle(&walker, 370, -30, 720, 2.0f, true));
         EXPECT_EQ(VectorOf(walker, "RotDestination"), cl_Vector3(10.0f, -30.0f, 0.0f));
         EXPECT_FLOAT_EQ(walker.GetValueFloat("RotationSpeed"), 15.0f);
         walker.SetRotation({0.0f, 350.0f, 0.0f});
         // A relative turn is added to the current rotation before it is reduced: 350 + 20 = 370,
         // which leaves 10.
         ASSERT_TRUE(a.RotateToAngle(&walker, 0, 20, 0, 1.0f, false));
         EXPECT_EQ(VectorOf(walker, "RotDestination"), cl_Vector3(0.0f, 10.0f, 0.0f));
         // The axis is stored with length 1, so (0, 3, 0) and (0, 1, 0) ask for the same turn.
         ASSERT_TRUE(a.Rotate(&walker, 0.0f, 3.0f, 0.0f, 45.0f, true));
         EXPECT_EQ(VectorOf(walker, "RotationAxis"), cl_Vector3(0.0f, 1.0f, 0.0f));
         // Turning an object to its own rotation is still a valid request; what makes the next two
         // calls fail is the duration of 0.
         EXPECT_TRUE(a.RotateTo(&walker, &walker, 1.0f));
         EXPECT_FALSE(a.RotateTo(&walker, &walker, 0.0f));
         EXPECT_FALSE(a.RotateToAngle(&walker, 1, 2, 3, 0.0f, true));
       }},
      {"an object without an alias keeps the properties but does not move",
       [](cl_Animation& a, cl_Position&) {
         cl_SmartPointer<cl_Position> stranger = new cl_Position("Stranger");
         // The properties are written before the alias is looked up. The call returns false and
         // the object is not listed, yet IsMoving answers true because it goes by the properties.
         EXPECT_FALSE(a.MoveToPosition(stranger, 5, 0, 0, 1.0f, true));
         EXPECT_TRUE(a.IsMoving(stranger));
         EXPECT_TRUE(a.GetMovingObjects().empty());
       }},
      {"a particle never started cannot be stopped",
       [](cl_Animation& a, cl_Position& walker) {
         // Stopping works once per start: it fails before the particle is started and again once
         // it has been stopped.
         EXPECT_FALSE(a.StopParticle("Smoke"));
         ASSERT_TRUE(a.StartParticle("Smoke", "Smoke.nif", &walker, 1.0f));
         EXPECT_TRUE(a.StopParticle("Smoke"));
         EXPECT_FALSE(a.StopParticle("Smoke"));
       }},
  };
  // A new walker takes over the alias for each case, so no Speed or Destination is left from the
  // case before. An ASSERT that fails inside a check returns from that lambda alone, and the loop
  // goes on.
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_SmartPointer<cl_Position> walker = new cl_Position("Walker");
    walker->SetPosition({10.0f, 0.0f, 0.0f});
    m_spHolder->AddAlias("Walker", walker, true);
    cl_SmartPointer<cl_Animation> animation = new cl_Animation();
    animation->SetDataHolder(m_spHolder);
    c.check(*animation, *walker);
  }
}

// Follows models from attaching to detaching, by file name and by record id. The id is looked up
// in a table chosen by the map type, so id 1 gives the crate with type 1 and the arrow with type
// 0.
TEST_F(AnimationTest, ModelsAttachByFileAndByRecordOfTheMapTypesTable) {
  ASSERT_TRUE(m_spAnimation->AttachObject("Marker", "Spot.nif"));
  auto* spot = yarvo::DynamicCast<i_Object3D>(Aliased("Marker"));
  ASSERT_TRUE(spot);
  // This renames the model to "probe", and detaching it further down still clears the alias
  // "Marker", so the alias does not depend on the object's name.
  EXPECT_TRUE(InScene(spot));
  EXPECT_TRUE(spot->IsActive());
  EXPECT_FLOAT_EQ(spot->GetScale(), 1.0f);
  EXPECT_EQ(m_spAnimation->GetHeight(spot), 1);

  ASSERT_TRUE(m_spAnimation->AttachObjectByID("Box", 1));  // "Models": objects/Crate
  auto* crate = yarvo::DynamicCast<i_Object3D>(Aliased("Box"));
  ASSERT_TRUE(crate);
  EXPECT_STREQ(crate->GetModelName(), "objects/Crate.nif");
  EXPECT_EQ(m_spAnimation->GetHeight(crate), 3);
  cl_DualMap::GetInstance()->SetMapType(0);
  ASSERT_TRUE(m_spAnimation->AttachObjectByID("Arrow", 1));  // "Models_Vienna": Arrow_Vector
  EXPECT_STREQ(yarvo::DynamicCast<i_Object3D>(Aliased("Arrow"))->GetModelName(),
               "Arrow_Vector.nif");
  EXPECT_EQ(m_spAnimation->GetAttachedModels().size(), 3u);

  // Detached, the model leaves the scene and the holder but stays among the attached models.
  ASSERT_TRUE(m_spAnimation->DetachObject(spot));
  EXPECT_EQ(Aliased("Marker"), nullptr);
  EXPECT_EQ(m_spAnimation->GetAttachedModels().count("Marker"), 1u);
  // Unlike a single detach, this also empties the list of attached models, including the entry for
  // "Marker" that was kept until now.
  ASSERT_TRUE(m_spAnimation->DetachAllObjects());
  EXPECT_EQ(Aliased("Box"), nullptr);
  EXPECT_TRUE(m_spAnimation->GetAttachedModels().empty());
}

// Checks that each bad call both returns false and logs its own error text, since a script author
// has little else to go by. Some cases repeat a call because one failure logs two messages, one
// about creating the object and one about attaching it.
TEST_F(AnimationTest, EachFailureSaysWhatWentWrong) {
  struct st_Case {
    char const* text;
    std::function<bool(cl_Animation&)> call;
  };
  // The lambdas capture this raw pointer, which stays valid because m_spWalker holds the object
  // for the whole test.
  cl_Position* walker = m_spWalker;
  st_Case const cases[] = {
      {"@ScriptAnimation #E Trying to create Spot.nif but no alias was given",
       [](cl_Animation& a) { return a.AttachObject(nullptr, "Spot.nif"); }},
      {"@ScriptAnimation #E Trying to create (null) but no filename was given",
       [](cl_Animation& a) { return a.AttachObject("X", nullptr); }},
      {"@ScriptAnimation #E Failed to create the object Nothing.nif. Probably wrong filename ?",
       [](cl_Animation& a) { return a.AttachObject("X", "Nothing.nif"); }},
      {"@ScriptAnimation #E Error while trying to attach Nothing.nif",
       [](cl_Animation& a) { return a.AttachObject("X", "Nothing.nif"); }},
      {"@ScriptAnimation #E Could not get db-table while trying to attach X",
       [](cl_Animation& a) { return a.AttachObjectByID("X", 99); }},
      {"@ScriptAnimation #E Error while trying to create objects/Missing.nif",
       [](cl_Animation& a) { return a.AttachObjectByID("X", 3); }},
      {"@ScriptAnimation #E DetachObject: No object was provided for the function",
       [](cl_Animation& a) { return a.DetachObject(nullptr); }},
      {"@ScriptAnimation #E SetPosition: No object was provided for the function",
       [](cl_Animation& a) { return a.SetPosition(nullptr, 1, 2, 3, true, true); }},
      {"@ScriptAnimation #E SetPositionTo: Target or destination was not provided",
       [walker](cl_Animation& a) { return a.SetPositionTo(walker, nullptr); }},
      {"@ScriptAnimation #E SetRotation: No object was provided for the function",
       [](cl_Animation& a) { return a.SetRotation(nullptr, 1, 2, 3, true); }},
      {"@ScriptAnimation #E SetRotationTo: Target or destination was not provided",
       [walker](cl_Animation& a) { return a.SetRotationTo(nullptr, walker); }},
      {"@ScriptAnimation #E Scale: No object was provided for the function",
       [](cl_Animation& a) { return a.Scale(nullptr, 2.0f); }},
      {"@ScriptAnimation #E GetHeight: No object was provided for the function",
       [](cl_Animation& a) { return a.GetHeight(nullptr) != 0; }},
      {"@ScriptAnimation #E Move: No object was provided for the function",
       [](cl_Animation& a) { return a.Move(nullptr, 1, 0, 0, 1, true); }},
      {"@ScriptAnimation #E MoveToPosition: No object was provided for the function",
       [](cl_Animation& a) { return a.MoveToPosition(nullptr, 1, 0, 0, 1, true); }},
      {"@ScriptAnimation #E MoveTo: Target or destination was not provided",
       [walker](cl_Animation& a) { return a.MoveTo(walker, nullptr, 1.0f); }},
      {"@ScriptAnimation #E IsMoving: No object was provided for the function",
       [](cl_Animation& a) { return a.IsMoving(nullptr); }},
      {"@ScriptAnimation #E Rotate: No object was provided for the function",
       [](cl_Animation& a) { return a.Rotate(nullptr, 0, 1, 0, 1, true); }},
      {"@ScriptAnimation #E RotateToAngle: No object was provided for the function",
       [](cl_Animation& a) { return a.RotateToAngle(nullptr, 0, 1, 0, 1, true); }},
      {"@ScriptAnimation #E RotateTo: Target or destination was not provided",
       [walker](cl_Animation& a) { return a.RotateTo(nullptr, walker, 1.0f); }},
      {"@ScriptAnimation #E DropToFloor: No object was provided for the function",
       [](cl_Animation& a) { return a.DropToFloor(nullptr); }},
      {"@ScriptAnimation #E Could not get the position of Plain",
       [](cl_Animation& a) {
         // A plain node passes the null check but carries no position, so the failure comes from
         // the later step that reads it.
         cl_SmartPointer<cl_CoreNode> plain = new cl_CoreNode("Plain");
         return a.SetPosition(plain, 1, 2, 3, false, true);
       }},
      {"@ScriptAnimation #E Could not set the rotation of Plain",
       [](cl_Animation& a) {
         cl_SmartPointer<cl_CoreNode> plain = new cl_CoreNode("Plain");
         return a.SetRotation(plain, 1, 2, 3, true);
       }},
  };
  for (st_Case const& c : cases) {
    // The capture is made anew for each case and before the call, so a message from an earlier
    // case cannot satisfy this one.
    cl_LogCapture capture;
    cl_SmartPointer<cl_Animation> animation = new cl_Animation();
    animation->SetDataHolder(m_spHolder);
    EXPECT_FALSE(c.call(*animation)) << c.text;
    EXPECT_TRUE(capture.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, c.text)) << c.text;
  }
  // Without a holder a model has nowhere to be named.
  cl_LogCapture capture;
  // The model file exists, so the missing data holder is the one reason left for the failure.
  cl_SmartPointer<cl_Animation> loose = new cl_Animation();
  EXPECT_FALSE(loose->AttachObject("X", "Spot.nif"));
  EXPECT_TRUE(
      capture.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                       "@ScriptAnimation #E Could not find measure where the gfxlib belongs to"));
}

// Saves an animation with three models in different states and a motion under way, then loads it
// and lets one physics step restore them. A is still attached with its own placement, B is
// detached but still listed, and C has lost its alias.
TEST_F(AnimationTest, ModelsAndMotionsAreRebuiltAfterLoading) {
  ASSERT_TRUE(m_spAnimation->AttachObject("A", "Spot.nif"));
  ASSERT_TRUE(m_spAnimation->AttachObject("B", "objects/Crate.nif"));
  ASSERT_TRUE(m_spAnimation->AttachObject("C", "Arrow_Vector.nif"));
  m_spAnimation->SetPosition(Aliased("A"), 1, 2, 3, true, true);
  m_spAnimation->SetRotation(Aliased("A"), 0, 45, 0, true);
  m_spAnimation->Scale(Aliased("A"), 2.5f);
  ASSERT_TRUE(m_spAnimation->MoveToPosition(m_spWalker, 30, 0, 0, 2.0f, true));
  ASSERT_TRUE(m_spAnimation->DetachObject(Aliased("B")));  // saved without its object, made again
  m_spHolder->RemoveAlias("C");                            // gone from the measure: made again too

  struct st_Case {
    // The class version under which the animation is written.
    unsigned version;
    float scale;  // A's scale after loading
  } const cases[] = {{2, 2.5f}, {1, 1.0f}};
  // Both passes save the same unchanged animation. Version 2 carries the scale of 2.5; a version 1
  // record has none, so A comes back at 1.
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.version);
    cl_SmartPointer<cl_Animation> loaded;
    cl_LogCapture capture;
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
    yarvo::services::cl_MemStream memory;
    // The older version applies while saving only; the load below runs with the current version
    // and has to cope with the older record.
    simtest::WithVersion(cl_Animation::m_cs, c.version, [&] {
      // The animation is added first, which is why it is read back as object 0.
      out.AddSerializeable(*m_spAnimation);
      out.AddSerializeable(*m_spHolder);  // the measure's holder, which its measure keeps
      ASSERT_TRUE(out.Save(memory));
    });
    yarvo::services::cl_MemStream source(memory.GetData(), memory.GetSize());
    yarvo::kernel::cl_SerializeStream in;
    ASSERT_TRUE(in.Load(source));
    loaded = yarvo::DynamicCast<cl_Animation>(in.GetSerializeable(0));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsRestorePending());
    EXPECT_TRUE(
        capture.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                         "Attached object B does not exist in the measure anymore after loading"));
    // The checks go through the holder the loaded animation refers to, not through m_spHolder, so
    // they look at restored aliases.
    cl_SmartPointer<cl_AliasDataHolder> holder = loaded->GetDataHolder();
    ASSERT_TRUE(holder);
    // Loading alone leaves the restore pending. This single call rebuilds the models and also
    // advances the walker by half a second, 5 units at 10 per second, which takes it from 10 to
    // 15.
    ASSERT_TRUE(loaded->ProcessPhysicsEvent(0.0f, 0.5f));
    EXPECT_FALSE(loaded->IsRestorePending());
    auto* a = yarvo::DynamicCast<i_Object3D>(holder->GetAlias("A"));
    ASSERT_TRUE(a);
    cl_Vector3 position, rotation;
    a->GetPosition(position);
    a->GetRotation(rotation);
    EXPECT_EQ(position, cl_Vector3(1, 2, 3));
    EXPECT_NEAR(rotation.y, 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a->GetScale(), c.scale);
    ASSERT_TRUE(yarvo::DynamicCast<i_Object3D>(holder->GetAlias("B")));
    ASSERT_TRUE(yarvo::DynamicCast<i_Object3D>(holder->GetAlias("C")));
    auto* walker = yarvo::DynamicCast<cl_Position>(holder->GetAlias("Walker"));
    ASSERT_TRUE(walker);
    EXPECT_EQ(walker->GetPosition(), cl_Vector3(15.0f, 0.0f, 0.0f));  // resumed: 10 per second
    // TearDown knows only m_spAnimation, so the loaded animation has to release its objects here,
    // before the next pass and before the world goes away.
    loaded->Deinit();
  }
}

}  // namespace
