// The world's developer views: the rooms' two debug map switches, markers on the locators of the
// one selected building (refused in a multiplayer game, nothing without a camera or with another
// selection) and the marker grid over the spatial index.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "HudDouble.h"
#include "LocatorFile.h"
#include "OrvelWorldFixture.h"
#include "World3DFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/Room.h"
#include "playcore/PathFinder.h"
#include "playcore/Illustrator.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/Position.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"

namespace worldtest {
namespace {

using services::cl_Vector3;

constexpr char kSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT, dynamic INTEGER, shadow INTEGER,
  shadowwidth INTEGER, shadowheight INTEGER);
INSERT INTO Models VALUES (461, '', 'Spot', 0, 0, 0, 0);
)";

// The switches are process-wide: each test starts and ends with both off.
class IndoorMapSwitches : public ::testing::Test {
 protected:
  void SetUp() override { Off(); }
  void TearDown() override { Off(); }
  static void Off() {
    cl_OrvelWorld::s_bShowIndoorMaterialMap = false;
    cl_OrvelWorld::s_bShowIndoorHeightMap = false;
  }
};

TEST_F(IndoorMapSwitches, TheTwoMapsExcludeEachOther) {
  struct st_Step {
    void (*toggle)();
    bool material, height;
  } const steps[] = {
      {&cl_OrvelWorld::ShowIndoorMaterialMap, true, false},
      {&cl_OrvelWorld::ShowIndoorHeightMap, false, true},
      {&cl_OrvelWorld::ShowIndoorHeightMap, false, false},
      {&cl_OrvelWorld::ShowIndoorHeightMap, false, true},
      {&cl_OrvelWorld::ShowIndoorMaterialMap, true, false},
      {&cl_OrvelWorld::ShowIndoorMaterialMap, false, false},
  };
  int step = 0;
  for (st_Step const& s : steps) {
    s.toggle();
    EXPECT_EQ(cl_OrvelWorld::IsIndoorMaterialMapShown(), s.material) << step;
    EXPECT_EQ(cl_OrvelWorld::IsIndoorHeightMapShown(), s.height) << step;
    ++step;
  }
}

// A world with the stand-in renderer's world, an outdoor scene "Terrain" that the main camera
// shows, the HUD's selection and the illustrator.
class WorldDebugView : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    MakeDatabase(kSql);
    cl_OrvelObject::InitState();
    std::filesystem::copy_file(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "Spot.model.json",
                               m_Root / "data" / "Spot.model.json");
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = m_World3D->AddScene("Terrain");
    ASSERT_NE(m_spScene, nullptr);
    m_spCamera = m_World3D->RegisterMainCamera();
    ASSERT_NE(m_spCamera, nullptr);
    m_spCamera->SetScene(m_spScene);
    m_spHud = huddouble::cl_HudDouble::Attach(*m_spGame);
    m_spSelection = new kernel::cl_CoreNode("Selection");
    m_spHud->AddChild(*m_spSelection);
  }
  void TearDown() override {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    world3dtest::cl_World3D::UnregisterMainCamera();
    core->UnregisterNode("\\World");
    m_spSelection = nullptr;
    m_spHud = nullptr;
    if (m_spCamera) m_spCamera->SetScene(nullptr);
    m_spCamera = nullptr;
    m_spScene = nullptr;
    m_World3D.reset();
    OrvelWorldFixture::TearDown();
  }

  // A building with locators "Entry" and "Work" in the world.
  cl_Building* LocatedBuilding(int id) {
    cl_Building* building = Enter(cl_SmartPointer<cl_Building>(new cl_Building()), id);
    struct {
      char const* name;
      cl_Vector3 at, rot;
    } const places[] = {{"Entry", {100, 0, 200}, {0, 90, 0}}, {"Work", {-40, 10, 5}, {0, 0, 0}}};
    for (auto const& place : places) {
      cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position(place.name);
      position->SetPosition(place.at);
      position->SetRotation(place.rot);
      building->GetLocatorCarrier()->AddLocator(place.name, position);
    }
    return building;
  }
  void Select(std::vector<cl_OrvelObject*> const& objects) {
    m_spSelection->RemoveAllLinks();
    for (cl_OrvelObject* object : objects) m_spSelection->AddLink(*object);
  }
  std::vector<cl_SimDecorator*> Markers() const {
    std::vector<cl_SimDecorator*> markers;
    for (int id : m_spWorld->GetLocatorMarkers())
      markers.push_back(
          yarvo::DynamicCast<cl_SimDecorator>(kernel::cl_Core::GetInstance()->GetNodeByID(id)));
    return markers;
  }
  // The overhead-symbol events the HUD got with that "Mode" (0 shown, 2 removed by object).
  std::vector<cl_HUDGameEvent*> Symbols(int mode) const {
    std::vector<cl_HUDGameEvent*> found;
    for (auto const& event : m_spHud->m_Events)
      if (event->m_Type == cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL &&
          event->GetValueInt("Mode") == mode)
        found.push_back(event);
    return found;
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_SmartPointer<huddouble::cl_HudDouble> m_spHud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
};

// Outdoors with one building selected: a decoration of model 461 stands 50 above each locator,
// turned as it is, depth-tested in the camera's scene, with the locator's name overhead; the
// next call takes markers and symbols away.
TEST_F(WorldDebugView, MarkersStandAboveTheSelectedBuildingsLocatorsUntilTheNextCall) {
  cl_Building* building = LocatedBuilding(40);
  Select({building});
  m_spWorld->DebugToggleShowLocators();
  ASSERT_TRUE(m_spWorld->AreLocatorsShown());
  std::vector<cl_SimDecorator*> const markers = Markers();
  ASSERT_EQ(markers.size(), 2u);
  cl_Vector3 const expected[] = {{100, 50, 200}, {-40, 60, 5}};  // "Entry", "Work"
  for (size_t i = 0; i < markers.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(markers[i], nullptr);
    EXPECT_EQ(markers[i]->GetPosition(), expected[i]);
    EXPECT_EQ(markers[i]->GetValueInt("Model"), 461);
    drawcore::i_Object3D* model = markers[i]->GetDecoratorObject();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetValueInt("ZTest"), 1);
    EXPECT_EQ(model->GetScene(), m_spScene.Get());
  }
  EXPECT_EQ(markers[0]->GetRotation(), cl_Vector3(0, 90, 0));
  std::vector<cl_HUDGameEvent*> const shown = Symbols(0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->GetValueInt("ObjectID"), markers[0]->GetID());
  EXPECT_EQ(shown[1]->GetValueInt("ObjectID"), markers[1]->GetID());

  m_spWorld->DebugToggleShowLocators();
  EXPECT_FALSE(m_spWorld->AreLocatorsShown());
  EXPECT_TRUE(m_spWorld->GetLocatorMarkers().empty());
  EXPECT_EQ(Symbols(2).size(), 2u);
  // Shown again, and a marker removed meanwhile from outside is only dropped from the list.
  m_spWorld->DebugToggleShowLocators();
  ASSERT_EQ(Markers().size(), 2u);
  Markers()[1]->Remove();
  m_spWorld->DebugToggleShowLocators();
  EXPECT_FALSE(m_spWorld->AreLocatorsShown());
  EXPECT_TRUE(m_spWorld->GetLocatorMarkers().empty());
}

// Indoors the camera's "GameObj" names the room: its path map's locators are marked, the
// markers in the room; an object that is no room shows nothing.
TEST_F(WorldDebugView, IndoorsTheViewedRoomsPathMapLocatorsAreMarked) {
  locatorfile::WriteLocatorFile(m_Root / "data", "rooms/Hall", {{"Bench", {10, 0, 20}}});
  cl_Room* room = Enter(cl_SmartPointer<cl_Room>(new cl_Room()), 60);
  // A room holds movers only under its building.
  cl_Building* house = LocatedBuilding(59);
  room->cl_CoreNode::Remove();
  house->AddChild(*room);
  auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
  ASSERT_NE(finder, nullptr);
  ASSERT_NE(finder->CreateTerrainTypeInfo("Objects/rooms/Hall.cmf", room->GetID()), nullptr);
  cl_SmartPointer<drawcore::i_Scene3D> hall = m_World3D->AddScene("Hall");
  m_spCamera->SetScene(hall);
  cl_OrvelObject* plain = Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), 61);
  m_spCamera->SetValueInt("GameObj", plain->GetID());
  m_spWorld->DebugToggleShowLocators();
  EXPECT_FALSE(m_spWorld->AreLocatorsShown());
  m_spCamera->SetValueInt("GameObj", room->GetID());
  m_spWorld->DebugToggleShowLocators();
  ASSERT_TRUE(m_spWorld->AreLocatorsShown());
  std::vector<cl_SimDecorator*> const markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  ASSERT_NE(markers[0], nullptr);
  EXPECT_EQ(markers[0]->GetPosition(), cl_Vector3(10, 50, 20));
  EXPECT_EQ(markers[0]->GetMoveArea(), room);
  m_spWorld->DebugToggleShowLocators();
  EXPECT_FALSE(m_spWorld->AreLocatorsShown());
  m_spCamera->SetScene(m_spScene);
}

// What makes the view show nothing: no selection, two buildings, another object, no camera or a
// camera without a scene; and in a multiplayer game the view is refused with a line.
TEST_F(WorldDebugView, WithoutOneSelectedBuildingOrInAMultiplayerGameNothingIsShown) {
  cl_Building* building = LocatedBuilding(40);
  cl_Building* other = LocatedBuilding(41);
  cl_OrvelObject* plain = Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), 42);
  std::vector<std::vector<cl_OrvelObject*>> const selections = {{}, {building, other}, {plain}};
  for (auto const& selection : selections) {
    SCOPED_TRACE(selection.size());
    Select(selection);
    m_spWorld->DebugToggleShowLocators();
    EXPECT_FALSE(m_spWorld->AreLocatorsShown());
    EXPECT_TRUE(m_spWorld->GetLocatorMarkers().empty());
  }

  Select({building});
  {
    services::cl_LogCapture log;
    m_spWorld->SetSinglePlayer(false);
    m_spWorld->DebugToggleShowLocators();
    EXPECT_FALSE(m_spWorld->AreLocatorsShown());
    EXPECT_TRUE(moduletest::Logged(log, "the locator markers are not shown in a multiplayer game"));
    m_spWorld->SetSinglePlayer(true);
  }
  m_spCamera->SetScene(nullptr);
  m_spWorld->DebugToggleShowLocators();
  EXPECT_FALSE(m_spWorld->AreLocatorsShown());
  m_spCamera->SetScene(m_spScene);
  kernel::cl_Core::GetInstance()->UnregisterNode("\\Renderer\\MainCam");
  services::cl_LogCapture log;
  m_spWorld->DebugToggleShowLocators();
  EXPECT_FALSE(m_spWorld->AreLocatorsShown());
  EXPECT_TRUE(moduletest::Logged(log, "no \\Renderer\\MainCam"));
  EXPECT_TRUE(Symbols(0).empty());
}

// A spot every 5000 over the spatial index's extent, scaled to 500; without the illustrator a
// line and nothing.
TEST_F(WorldDebugView, TheCellGridIsMarkedEvery5000ThroughTheIllustrator) {
  {
    services::cl_LogCapture log;
    m_spWorld->ShowCellGrid();
    EXPECT_TRUE(moduletest::Logged(log, "no \\Application\\Game\\Illustrator"));
  }
  bool const wasEnabled = playcore::cl_Illustrator::IsIllustratorEnabled();
  playcore::cl_Illustrator::EnableIllustrator();
  cl_SmartPointer<playcore::cl_Illustrator> illustrator = new playcore::cl_Illustrator();
  m_spGame->AttachModule("Illustrator", *illustrator);
  playcore::cl_SpacialObjectIndex* index = m_spWorld->GetSpacialObjIndex();
  ASSERT_NE(index, nullptr);
  int firstX = 0, firstZ = 0, lastX = 0, lastZ = 0;
  index->GetDimensions(firstX, firstZ, lastX, lastZ);
  auto const spots = [](int first, int last) {
    return last > first ? (last - first + 4999) / 5000 : 0;
  };
  int const expected = spots(firstX, lastX) * spots(firstZ, lastZ);
  ASSERT_GT(expected, 0);
  m_spWorld->ShowCellGrid();
  EXPECT_EQ(illustrator->GetMarkerCount(), expected);
  m_spGame->DetachModule("Illustrator");
  if (!wasEnabled) playcore::cl_Illustrator::DisableIllustrator();
}

}  // namespace
}  // namespace worldtest
