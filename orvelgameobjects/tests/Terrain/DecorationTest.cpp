// Decorations: the model file a "Models" row names, the model built (or not) in the stand-in
// renderer's outdoor scene, rotations, blob shadows, the editor's terrain following, locators,
// and the record of a placed decoration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AreaFixture.h"
#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "StandInGameNode.h"
#include "OrvelWorldFixture.h"
#include "WorldSavegame.h"
#include "World3DFixture.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/SimEvent.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace objtest {
namespace {

using yarvo::drawcore::cl_VectorProperty;
using yarvo::services::cl_Vector3;

constexpr char kSql[] = R"(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT, dynamic INTEGER, shadow INTEGER,
  shadowwidth INTEGER, shadowheight INTEGER);
INSERT INTO Models VALUES (30, 'objects/decorations/', 'Haystack', 0, 1, 300, 300);
INSERT INTO Models VALUES (31, 'objects/decorations/', 'Signpost.nif', 0, 0, 0, 0);
INSERT INTO Models VALUES (32, 'objects/decorations/', 'Bush.spt', 0, 2, 200, 200);
INSERT INTO Models VALUES (33, 'objects/decorations/', 'Flag', 1, 0, 0, 0);
INSERT INTO Models VALUES (34, 'objects/decorations/', 'Nowhere', 0, 0, 0, 0);
INSERT INTO Models VALUES (35, '../', 'Outside', 0, 0, 0, 0);
INSERT INTO Models VALUES (36, 'objects/decorations/', NULL, 0, 0, 0, 0);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
)";

// A game object "\Application\Game" whose "Editor" says which program runs.
class cl_ProgramNode {
 public:
  explicit cl_ProgramNode(int editor) {
    m_spGame = new yarvo::kernel::cl_CoreNode("Game");
    m_spGame->SetValueInt("Editor", editor);
    m_Node.Register(*m_spGame);
  }
  ~cl_ProgramNode() { m_Node.Unregister(); }

 private:
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> m_spGame;
  gametest_support::cl_StandInGameNode m_Node;
};

// The world with the stand-in renderer's outdoor scene (a flat 4 x 4 height grid, quads of 100)
// and the decoration models of the data pack.
class Decoration : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(kSql);
    UseDataPackScripts();
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = areatest::FlatScene(*m_World3D, m_User, 4);
    ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());
    m_spWorld->SetTerrain3D(m_spScene);
    cl_SimDecorator::ms_ShowDecoratorLevel = 256;
    cl_Terrain::ms_ShowShadows = true;
  }
  void TearDown() override {
    cl_SimDecorator::ms_ShowDecoratorLevel = 256;
    cl_Terrain::ms_ShowShadows = false;
    // The decorations let go of their models while the scene still stands.
    m_spWorld->Exit();
    m_spWorld = nullptr;
    m_spScene = nullptr;
    m_World3D.reset();
    ObjectWorldFixture::TearDown();
  }

  // A decoration of the "Models" row made by the world at `pos`.
  cl_SimDecorator* Place(int model, cl_Vector3 pos = {100, 0, 100}, cl_Vector3 rot = {}) {
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Model", model);
    cl_VectorProperty::SetValueVector(properties, "Pos", pos);
    cl_VectorProperty::SetValueVector(properties, "Rot", rot);
    return yarvo::DynamicCast<cl_SimDecorator>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_SimDecorator", &properties)));
  }

  bool GetsPhysicsEvents(yarvo::playcore::cl_SimObject* object) const {
    yarvo::playcore::cl_SimEventManager* events = m_spWorld->GetEventManager();
    for (int slot = 0; events && slot < events->GetPhysicsSlotCount(); ++slot)
      if (events->GetPhysicsReceiver(slot) == object) return true;
    return false;
  }

  yarvo::drawcore::i_Terrain3D* Ground() const { return m_spScene->GetTerrain(); }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
};

TEST_F(Decoration, TheModelFileKeepsOrCutsItsEnding) {
  struct st_Case {
    int m_Model;
    char const* m_Filename;  // GetFilename
    char const* m_Loaded;    // the model file the scene shows; empty: none
  } const cases[] = {
      {30, "objects/decorations/Haystack",
       "objects/decorations/Haystack.nif"},  // no dot: ".nif" added, cut again
      {31, "objects/decorations/Signpost",
       "objects/decorations/Signpost.nif"},  // ".nif" cut and added again
      {32, "objects/decorations/Bush.spt",
       "objects/decorations/Bush.spt"},  // a tree keeps its ending
      {36, "", ""},                      // no name
      {99, "", ""},                      // no row
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.m_Model));
    cl_SimDecorator* decoration = Place(c.m_Model);
    ASSERT_NE(decoration, nullptr);
    EXPECT_EQ(
        std::string(decoration->GetFilename().GetBuffer() ? decoration->GetFilename().GetBuffer()
                                                          : ""),
        c.m_Filename);
    yarvo::drawcore::i_Object3D* model = decoration->GetDecoratorObject();
    EXPECT_EQ(std::string(model ? model->GetModelName() : ""), c.m_Loaded);
    if (!model) continue;
    EXPECT_EQ(model->GetScene(), m_spScene.Get());
    EXPECT_EQ(model->GetValueInt("GameObj"), decoration->GetID());
    EXPECT_EQ(decoration->GetValueInt("Object3D"), model->GetUniqueID());
    cl_Vector3 at;
    model->GetPosition(at);
    EXPECT_EQ(at, cl_Vector3(100, 0, 100));
  }
}

TEST_F(Decoration, AMissingOrEscapingModelFileIsLoggedAndBuildsNothing) {
  yarvo::services::cl_LogCapture log;
  yarvo::services::cl_LogSystem::GetInstance()->Attach(&log);
  cl_SimDecorator* missing = Place(34);
  cl_SimDecorator* outside = Place(35);
  yarvo::services::cl_LogSystem::GetInstance()->Detach(&log);
  ASSERT_NE(missing, nullptr);
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(missing->GetDecoratorObject(), nullptr);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                           "cl_Decorator : Object not found objects/decorations/Nowhere.nif"));
  EXPECT_EQ(outside->GetDecoratorObject(), nullptr);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "leaves the data folder"));
  EXPECT_FALSE(missing->ShowModel(true));
  // Its locator file would leave the data folder too: never read.
  yarvo::services::cl_LogSystem::GetInstance()->Attach(&log);
  EXPECT_EQ(outside->GetLocator("entry1"), nullptr);
  yarvo::services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_EQ(outside->GetLocatorCarrier(), nullptr);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                           "locator file ../Outside.cmf leaves the data folder"));
}

// Without "Model" or without a world the decoration takes itself out of the world.
TEST_F(Decoration, WithoutModelOrWorldItRemovesItself) {
  cl_SmartPointer<cl_SimDecorator> bare = new cl_SimDecorator();
  m_spWorld->AddChild(*bare);
  bare->SetID(m_spWorld->GetNextObjectID());
  yarvo::kernel::cl_PropertyHolder noModel;
  ASSERT_TRUE(bare->Init(m_spWorld, &noModel));
  EXPECT_TRUE(bare->IsDestroyed());
  EXPECT_EQ(bare->GetParent(), nullptr);
  EXPECT_FALSE(bare->Init(m_spWorld, &noModel));

  cl_SmartPointer<cl_SimDecorator> homeless = new cl_SimDecorator();
  homeless->SetValueInt("Model", 30);
  EXPECT_FALSE(homeless->InitModel());
  EXPECT_TRUE(homeless->IsDestroyed());
  // A null world never replaces the one it has.
  cl_SimDecorator* placed = Place(30);
  placed->SetWorld(nullptr);
  EXPECT_EQ(placed->GetWorld(), m_spWorld.Get());
}

// "ShowTrees" 0: no model, yet in the game the decoration still leaves the physics frames.
TEST_F(Decoration, ShowTreesZeroBuildsNoModelButStillLeavesThePhysicsFrames) {
  cl_SimDecorator::ms_ShowDecoratorLevel = 0;
  cl_SimDecorator* decoration = Place(30);
  ASSERT_NE(decoration, nullptr);
  EXPECT_TRUE(GetsPhysicsEvents(decoration));  // the world attached it after its Init
  EXPECT_TRUE(decoration->InitRenderData());
  EXPECT_EQ(decoration->GetDecoratorObject(), nullptr);
  EXPECT_FALSE(GetsPhysicsEvents(decoration));
  // In the game nothing follows a frame.
  EXPECT_FALSE(decoration->SetupRenderData(0.0f, 0.1f));
}

TEST_F(Decoration, DynamicModelsStayAttachedWhileMovingAndShadowsFollow) {
  cl_SimDecorator* flag = Place(33);
  cl_SimDecorator* haystack = Place(30);
  cl_SimDecorator* bush = Place(32);
  ASSERT_TRUE(flag && haystack && bush);
  EXPECT_TRUE(flag->GetDecoratorObject()->IsActive());
  // Blob shadows of kind shadow - 1 for rows that ask for one.
  EXPECT_EQ(flag->GetBlobShadow(), 0);
  int const shadow = haystack->GetBlobShadow();
  EXPECT_GT(shadow, 0);
  EXPECT_GT(bush->GetBlobShadow(), 0);
  EXPECT_NE(bush->GetBlobShadow(), shadow);

  for (cl_SimDecorator* decoration : {flag, haystack}) {
    EXPECT_TRUE(decoration->SetPosition({150, 5, 120}));
    cl_Vector3 at;
    decoration->GetDecoratorObject()->GetPosition(at);
    EXPECT_EQ(at, cl_Vector3(150, 5, 120));
    EXPECT_EQ(decoration->GetDecoratorObject()->GetScene(), m_spScene.Get());
  }
  // Render clean-up drops model and shadow; the next render set-up builds both again.
  EXPECT_TRUE(haystack->CleanUpRenderData());
  EXPECT_EQ(haystack->GetDecoratorObject(), nullptr);
  EXPECT_EQ(haystack->GetValueInt("Object3D"), 0);
  EXPECT_EQ(haystack->GetBlobShadow(), 0);
  EXPECT_FALSE(Ground()->RemoveBlobShadow(shadow));
  EXPECT_TRUE(haystack->InitRenderData());
  ASSERT_NE(haystack->GetDecoratorObject(), nullptr);
  EXPECT_GT(haystack->GetBlobShadow(), 0);
  EXPECT_TRUE(Ground()->MoveBlobShadow(haystack->GetBlobShadow(), {0, 0, 0}));

  EXPECT_TRUE(haystack->ShowModel(false));
  EXPECT_EQ(haystack->GetDecoratorObject()->GetValueInt("Hidden"), 1);
  EXPECT_TRUE(haystack->ShowModel(true));
  EXPECT_EQ(haystack->GetDecoratorObject()->GetValueInt("Hidden"), 0);

  // With the terrain's shadows off a decoration casts none.
  cl_Terrain::ms_ShowShadows = false;
  cl_SimDecorator* shaded = Place(30);
  ASSERT_NE(shaded, nullptr);
  ASSERT_NE(shaded->GetDecoratorObject(), nullptr);
  EXPECT_EQ(shaded->GetBlobShadow(), 0);
}

TEST_F(Decoration, AMatrixRotationGivesWayToTheNextVectorRotation) {
  cl_SimDecorator* decoration = Place(30, {100, 0, 100}, {0, 30, 0});
  ASSERT_NE(decoration, nullptr);
  yarvo::services::cl_Matrix3x4 turn;
  turn.SetEntry(0, 0, 0.0f), turn.SetEntry(0, 2, 1.0f), turn.SetEntry(2, 0, -1.0f),
      turn.SetEntry(2, 2, 0.0f);
  EXPECT_TRUE(decoration->SetRotation(turn));
  yarvo::services::cl_Matrix3x4 shown;
  decoration->GetDecoratorObject()->GetRotationMatrix(shown);
  EXPECT_FLOAT_EQ(shown.m[0][2], 1.0f);
  EXPECT_FLOAT_EQ(decoration->GetRotMatrix().m[0][2], 1.0f);
  // Rebuilt while the matrix holds: the matrix again.
  decoration->CleanUpRenderData();
  decoration->InitRenderData();
  decoration->GetDecoratorObject()->GetRotationMatrix(shown);
  EXPECT_FLOAT_EQ(shown.m[0][2], 1.0f);
  // A vector rotation afterwards wins, also for the next model.
  EXPECT_TRUE(decoration->SetRotation(cl_Vector3(0, 45, 0)));
  decoration->CleanUpRenderData();
  decoration->InitRenderData();
  cl_Vector3 angles;
  decoration->GetDecoratorObject()->GetRotation(angles);
  EXPECT_EQ(angles, cl_Vector3(0, 45, 0));
}

// In the editor a decoration keeps its height above the ground: 8 units of new ground leave it
// where it is, 12 lift it by 12. It stands 40 above the ground: the hysteresis holds there too.
TEST_F(Decoration, InTheEditorItFollowsTheGroundBeyondTheHysteresis) {
  cl_ProgramNode editor(1);
  cl_SimDecorator* decoration = Place(30, {150, 40, 150});
  ASSERT_NE(decoration, nullptr);
  EXPECT_TRUE(decoration->IsFollowingTerrain());
  EXPECT_TRUE(GetsPhysicsEvents(decoration));
  auto raise = [&](float height) {
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) Ground()->SetGridHeight(x, y, height);
  };
  struct st_Step {
    float m_Ground;
    float m_Expected;
  } const steps[] = {{8.0f, 40.0f}, {12.0f, 52.0f}, {3.0f, 52.0f}, {0.0f, 40.0f}, {0.0f, 40.0f}};
  for (st_Step const& step : steps) {
    SCOPED_TRACE(step.m_Ground);
    raise(step.m_Ground);
    EXPECT_TRUE(decoration->SetupRenderData(0.0f, 0.1f));
    EXPECT_FLOAT_EQ(decoration->GetPosition().y, step.m_Expected);
    cl_Vector3 at;
    decoration->GetDecoratorObject()->GetPosition(at);
    EXPECT_FLOAT_EQ(at.y, step.m_Expected);
  }
  // A move by hand sets a new height above the ground.
  decoration->SetPosition({150, 100, 150});
  raise(20.0f);
  decoration->SetupRenderData(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(decoration->GetPosition().y, 120.0f);
}

TEST_F(Decoration, LocatorsAreLookedForOnceAndAMissingFileIsNeverRetried) {
  cl_SimDecorator* decoration = Place(30);
  ASSERT_NE(decoration, nullptr);
  EXPECT_EQ(decoration->GetLocator("entry1"), nullptr);
  EXPECT_EQ(decoration->GetLocatorCarrier(), nullptr);
  // The file appearing later changes nothing: the look-up is not repeated.
  std::filesystem::create_directories(m_User / "Objects/objects/decorations");
  std::ofstream(m_User / "Objects/objects/decorations/Haystack.cmf", std::ios::binary)
      << "not a collision map";
  EXPECT_EQ(decoration->GetLocator("entry1"), nullptr);
  EXPECT_EQ(decoration->GetLocatorCarrier(), nullptr);
}

// A placed decoration saves and loads as a simulation object: the loaded one saves the same
// bytes and builds its model again from its "Model".
TEST_F(Decoration, APlacedDecorationRoundTrips) {
  cl_SimDecorator* decoration = Place(31, {120, 0, 80}, {0, 90, 0});
  ASSERT_NE(decoration, nullptr);
  decoration->CleanUpRenderData();  // the model's node ID is no state of the world
  recordtest::t_Bytes const first = recordtest::Savegame(*decoration);
  ASSERT_FALSE(first.empty());
  cl_SmartPointer<cl_SimDecorator> loaded = recordtest::LoadedFrom<cl_SimDecorator>(first);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(recordtest::Savegame(*loaded), first);
  EXPECT_EQ(loaded->GetValueInt("Model"), 31);
  EXPECT_EQ(loaded->GetPosition(), cl_Vector3(120, 0, 80));
  loaded->SetWorld(m_spWorld);
  loaded->InitModel();
  ASSERT_NE(loaded->GetDecoratorObject(), nullptr);
  cl_Vector3 angles;
  loaded->GetDecoratorObject()->GetRotation(angles);
  EXPECT_EQ(angles, cl_Vector3(0, 90, 0));
}

}  // namespace
}  // namespace objtest

namespace worldtest {
namespace {

class DecorationSetting : public OrvelWorldFixture {};

// Whether decorations build models is this peer's presentation: a world load takes it from the
// setting GFX "ShowTrees" (256 without it).
TEST_F(DecorationSetting, AWorldLoadTakesShowTreesFromThePeersSettings) {
  std::vector<unsigned char> const bytes =
      worldsave::SaveWorld(*m_spWorld, yarvo::kernel::EN_SERIALIZE_SAVEGAME);
  for (int setting : {0, 5}) {
    m_spGame->SetSettingInt("GFX", "ShowTrees", setting);
    yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(cl_SimDecorator::ms_ShowDecoratorLevel, static_cast<unsigned>(setting));
    loaded->Exit();
  }
  cl_SimDecorator::ms_ShowDecoratorLevel = 256;
}

}  // namespace
}  // namespace worldtest
