// The building placement module on the sample world: the ghost and its frame, the tint, the one
// build command a green click sends, the right button's click and drag, turning, and what the
// module does without a camera, a scene or a model.
#include <vector>

#include "HudDouble.h"
#include "SamplePlacementFixture.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Settlement.h"

namespace placementctrl {
namespace {

using orvelgameobjects::cl_AreaBuildings;
using orvelgameobjects::cl_BuildBuildingCommand;
using orvelgameobjects::cl_HUDGameEvent;
using shellkit::EN_DEVICE_BUTTONPRESSED;
using shellkit::EN_DEVICE_BUTTONRELEASED;
using shellkit::EN_DEVICE_MOVEMENT;

// The tint is compared as red, green and blue in x, y and z, so a full green is (0, 1, 0).
cl_Vector3 const kGreen(0, 1, 0);
cl_Vector3 const kRed(1, 0, 0);

// The game camera as far as the placement hands it a right click.
class cl_CameraProbe : public playcore::cl_GameModule {
 public:
  // Each event leaves one entry, even a null one, so the size of m_Seen is the number of events
  // the placement handed on. The result is always consumed.
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override {
    m_Seen.push_back(event ? event->m_Identifier.GetBuffer() : "");
    return playcore::EVENT_CONSUMED;
  }
  std::vector<std::string> m_Seen;
};

// Compares each component by itself within 0.01, so a failure names the axis as well as the text
// in what.
void ExpectVector(cl_Vector3 const& actual, cl_Vector3 const& expected, char const* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
  EXPECT_NEAR(actual.z, expected.z, 0.01f) << what;
}

// Adds two listeners to the sample world: a HUD double that keeps the events it is sent, and the
// camera probe. The helpers below count what has reached the game, the HUD and the towns.
class Placement : public SamplePlacement {
 protected:
  void SetUp() override {
    SamplePlacement::SetUp();
    // A failed ASSERT in the base only returns from the base's SetUp, so without this check the
    // lines below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    m_spHud = huddouble::cl_HudDouble::Attach(*m_spGame);
    m_spCamera3 = new cl_CameraProbe();
    m_spGame->AttachModule("CameraCtrl", *m_spCamera3);
  }
  // The build commands the game was given.
  std::vector<cl_BuildBuildingCommand*> Orders() {
    std::vector<cl_BuildBuildingCommand*> found;
    // The list holds all the game's commands, so the cast picks out the build orders. The pointers
    // stay owned by the game's list, and nothing here empties it: a count covers the whole test so
    // far.
    for (auto const& command : m_spGame->m_Commands)
      if (auto* order = yarvo::DynamicCast<cl_BuildBuildingCommand>(command.Get()))
        found.push_back(order);
    return found;
  }
  // Counts from the moment the double was attached in SetUp, not from the last call.
  int SystemMessages() {
    int count = 0;
    for (auto const& event : m_spHud->m_Events)
      count += event->m_Type == cl_HUDGameEvent::EN_TYPE_SYSTEMMESSAGE ? 1 : 0;
    return count;
  }
  // Sums over every area of every town, so 0 means that no area anywhere still shows its blocks.
  size_t Markers() {
    size_t count = 0;
    for (int s = 0; s < m_spWorld->GetSettlementCount(); ++s) {
      orvelgameobjects::cl_Settlement* town = m_spWorld->GetSettlement(s);
      for (int a = 0; a < town->GetAreaBuildingsCount(); ++a)
        if (auto* area = yarvo::DynamicCast<cl_AreaBuildings>(town->GetAreaBuildings(a)))
          count += area->GetBlockMarkers().size();
    }
    return count;
  }
  // Opened over the point, its first input passed, the mouse moved once.
  void PlaceOver(int type, cl_Vector3 const& point) {
    // The camera is set before the module opens, and the first press is spent here because a new
    // placement lets its first input through. Without it a test's own click would be the one that
    // passes. The move then has the place checked under the cursor; until then a new ghost is red.
    LookDownAt(point);
    ASSERT_TRUE(Open(type));
    EXPECT_EQ(Input("MOUSE_LB", EN_DEVICE_BUTTONPRESSED), playcore::EVENT_NOT_HANDLED);
    Move();
  }

  cl_SmartPointer<huddouble::cl_HudDouble> m_spHud;
  cl_SmartPointer<cl_CameraProbe> m_spCamera3;
};

TEST_F(Placement, ANewGhostIsRedWithItsFrameTheAreasShowAndTheFirstInputPasses) {
  LookDownAt(kFreeLand);
  ASSERT_TRUE(Open(kFarm));
  EXPECT_TRUE(Enabled());
  drawcore::i_Object3D* ghost = m_spCreator->GetGhost();
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->GetScene(), m_spWorld->GetScene3D());
  EXPECT_FALSE(m_spCreator->IsPlacementValid());
  for (char const* name : {"Emissive", "Diffuse", "Ambient"})
    ExpectVector(Colour(ghost, name), kRed, name);
  for (int i = 0; i < 4; ++i) {
    drawcore::i_Object3D* particle = m_spCreator->GetFrameParticle(i);
    ASSERT_NE(particle, nullptr) << i;
    EXPECT_STREQ(particle->GetModelName(), cl_ObjectCreationCtrl::kFrameParticle);
    EXPECT_EQ(particle->GetScale(), 50.0f);
    EXPECT_EQ(particle->GetValueFloat("Alpha"), 0.5f);
    // Starts at -1 so that the expected 0 must have been written by the call.
    int ztest = -1;
    EXPECT_TRUE(particle->GetValueInt("ZTest", ztest));
    EXPECT_EQ(ztest, 0);
    ExpectVector(Colour(particle, "Emissive"), kRed, "particle");
  }
  EXPECT_GT(Markers(), 0u);
  // The first input passes untouched: a menu key that placing otherwise swallows.
  EXPECT_EQ(Input("MENU_TOGGLE", EN_DEVICE_BUTTONPRESSED), playcore::EVENT_NOT_HANDLED);
  // The same press again, now swallowed: only the first input was exempt, and the menu key's press
  // alone does not close the placement.
  EXPECT_EQ(Input("MENU_TOGGLE", EN_DEVICE_BUTTONPRESSED), playcore::EVENT_CONSUMED);
  EXPECT_TRUE(Enabled());
}

TEST_F(Placement, AGreenClickOrdersThePickedPointOnceAndEndsThePlacement) {
  PlaceOver(kBakery, kPlotPick);
  ASSERT_TRUE(m_spCreator->IsPlacementValid());
  // Green everywhere; the reason a red place showed gives way to an empty message.
  int const messages = SystemMessages();
  drawcore::i_Object3D* ghost = m_spCreator->GetGhost();
  for (char const* name : {"Emissive", "Diffuse", "Ambient"}) {
    ExpectVector(Colour(ghost, name), kGreen, name);
    for (int i = 0; i < 4; ++i)
      ExpectVector(Colour(m_spCreator->GetFrameParticle(i), name), kGreen, name);
  }
  // At least one, since PlaceOver opens with a red ghost before the move turns it green.
  EXPECT_GE(messages, 1);
  // The ghost and its frame stand where the plot snapped it; the frame turns with it.
  orvelgameobjects::t_CheckPosition const& placed = m_spCreator->GetPlacement();
  EXPECT_NEAR(placed.placedPosition.x, -2950.0f, 1.0f);
  EXPECT_NEAR(placed.placedPosition.z, -800.0f, 1.0f);
  cl_Vector3 at;
  ghost->GetPosition(at);
  ExpectVector(at, placed.placedPosition, "ghost");
  // Each corner's particle is a quarter turn behind the one before. With the plot at 30 degrees
  // the four stand at 210, 120, 30 and -60; the angles are compared as they are, so 300 in place
  // of -60 would fail.
  float const turns[4] = {180.0f, 90.0f, 0.0f, -90.0f};
  for (int i = 0; i < 4; ++i) {
    drawcore::i_Object3D* particle = m_spCreator->GetFrameParticle(i);
    particle->GetPosition(at);
    ExpectVector(at, placed.corners[i], "corner");
    cl_Vector3 angles;
    particle->GetRotation(angles);
    EXPECT_NEAR(angles.y, placed.placedRotation.y + turns[i], 0.01f) << i;
  }

  EXPECT_EQ(Input("MOUSE_LB", EN_DEVICE_BUTTONPRESSED), playcore::EVENT_CONSUMED);
  std::vector<cl_BuildBuildingCommand*> orders = Orders();
  ASSERT_EQ(orders.size(), 1u);
  // The picked point on the ground, not the snapped plot.
  EXPECT_NEAR(orders[0]->GetPosition().x, kPlotPick.x, 0.5f);
  EXPECT_NEAR(orders[0]->GetPosition().z, kPlotPick.z, 0.5f);
  EXPECT_NEAR(orders[0]->GetPosition().y, Ground(kPlotPick), 0.5f);
  // The order carries rotation, while the frame above follows placedRotation, the snapped one.
  ExpectVector(orders[0]->GetRotation(), placed.rotation, "rotation");
  EXPECT_EQ(orders[0]->GetProto(), kBakery);
  EXPECT_EQ(orders[0]->GetOwnerID(), m_pSim->GetID());
  // The click also closes the module: ghost, type and block markers must all be gone, or the next
  // opening would start from leftovers.
  EXPECT_FALSE(Enabled());
  EXPECT_EQ(m_spCreator->GetGhost(), nullptr);
  EXPECT_EQ(m_spCreator->GetBuildingType(), 0);
  EXPECT_EQ(Markers(), 0u);
}

TEST_F(Placement, WithoutAnActiveCharacterTheOrderNamesNoBuilder) {
  m_Builder.m_pActive = nullptr;
  PlaceOver(kFarm, kFreeLand);
  ASSERT_TRUE(m_spCreator->IsPlacementValid());
  EXPECT_EQ(Input("MOUSE_LB", EN_DEVICE_BUTTONPRESSED), playcore::EVENT_CONSUMED);
  ASSERT_EQ(Orders().size(), 1u);
  // The order is still sent, with -1 in place of a builder's ID.
  EXPECT_EQ(Orders()[0]->GetOwnerID(), -1);
}

TEST_F(Placement, OnARedPlaceOrWithoutAPlayersDynastyClicksPass) {
  PlaceOver(kFarm, kNearTown);
  EXPECT_FALSE(m_spCreator->IsPlacementValid());
  EXPECT_EQ(Input("MOUSE_LB", EN_DEVICE_BUTTONPRESSED), playcore::EVENT_NOT_HANDLED);
  // The open placement is moved from the red place to a free one, without being reopened.
  LookDownAt(kFreeLand);
  Move();
  ASSERT_TRUE(m_spCreator->IsPlacementValid());
  // Taken away only after the place has proved green, so the missing dynasty alone makes the click
  // pass.
  m_spWorld->SetLocalPlayerDynastyId(-1);
  EXPECT_EQ(Input("MOUSE_LB", EN_DEVICE_BUTTONPRESSED), playcore::EVENT_NOT_HANDLED);
  EXPECT_TRUE(Orders().empty());
  EXPECT_TRUE(Enabled());
}

TEST_F(Placement, AShortRightClickCancelsAndALongOrMovingOneIsACameraDrag) {
  struct st_Case {
    char const* button;
    std::vector<float> held;  // the frames' steps while held
    float moved;              // mouse movement while held
    bool cancels;
    int pressResult;
    bool toCamera;
  };
  // The right button's rows close in on both limits: 0.29 seconds with 19 of movement still
  // cancels, while three frames of 0.1 or a movement of 20 make it a drag. The menu key cancels on
  // release too, but its press is consumed and its click never reaches the camera.
  std::vector<st_Case> const cases = {
      {"MOUSE_RB", {0.29f}, 19.0f, true, playcore::EVENT_NOT_HANDLED, true},
      {"MOUSE_RB", {0.1f, 0.1f, 0.1f}, 0.0f, false, playcore::EVENT_NOT_HANDLED, false},
      {"MOUSE_RB", {0.1f}, 20.0f, false, playcore::EVENT_NOT_HANDLED, false},
      {"MENU_TOGGLE", {0.1f}, 0.0f, true, playcore::EVENT_CONSUMED, false},
      {"MENU_TOGGLE", {0.2f, 0.2f}, 0.0f, false, playcore::EVENT_CONSUMED, false},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    st_Case const& test = cases[c];
    // The probe lives through all cases, so its entries must be dropped before each count.
    m_spCamera3->m_Seen.clear();
    PlaceOver(kFarm, kFreeLand);
    EXPECT_EQ(Input(test.button, EN_DEVICE_BUTTONPRESSED), test.pressResult) << c;
    for (float step : test.held) m_spCreator->RenderFrame(0.0f, step);
    if (test.moved > 0.0f) {
      // Half goes right and half the other way on the second axis: 20 becomes 10 and -10. A plain
      // signed sum would be 0 and the drag would pass for a click.
      Input("CAM_MOVE_X", EN_DEVICE_MOVEMENT, test.moved / 2);
      Input("CAM_MOVE_Y", EN_DEVICE_MOVEMENT, -test.moved / 2);
    }
    int const released = Input(test.button, EN_DEVICE_BUTTONRELEASED);
    EXPECT_EQ(!Enabled(), test.cancels) << c;
    EXPECT_EQ(released, test.cancels ? playcore::EVENT_CONSUMED : playcore::EVENT_NOT_HANDLED) << c;
    EXPECT_EQ(m_spCamera3->m_Seen.size(), test.toCamera ? 1u : 0u) << c;
    EXPECT_TRUE(Orders().empty()) << c;
    // A drag leaves the placement open, so it is closed here for the next case to open afresh.
    m_spGame->DisableModule(cl_ObjectCreationCtrl::kModuleName);
  }
}

TEST_F(Placement, TheBuildingTurnsOnlyWithTheRotateKeyTheRightButtonUpAndAFreeOrientation) {
  struct st_Case {
    int type;
    bool rotateKey;
    bool rightHeld;
    float turn;
  };
  // The first row is the one that turns: 15 of movement gives 15 degrees. Each other row changes
  // one condition: no rotate key, the right button held, or a type whose orientation is not free.
  std::vector<st_Case> const cases = {
      {kFarm, true, false, 15.0f},
      {kFarm, false, false, 0.0f},
      {kFarm, true, true, 0.0f},
      {kFishingHut, true, false, 0.0f},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    st_Case const& test = cases[c];
    PlaceOver(test.type, kFreeLand);
    // Read after PlaceOver's move, so only the turn made below is measured, whatever angle the
    // place gave.
    float const before = m_spCreator->GetPlacement().rotation.y;
    if (test.rotateKey) Input("TOGGLE_CTRL", EN_DEVICE_BUTTONPRESSED);
    if (test.rightHeld) Input("MOUSE_RB", EN_DEVICE_BUTTONPRESSED);
    Input("CAM_MOVE_X", EN_DEVICE_MOVEMENT, 15.0f);
    // A button event of the axis is no movement and turns nothing.
    Input("CAM_MOVE_X", EN_DEVICE_BUTTONPRESSED, 40.0f);
    EXPECT_FLOAT_EQ(m_spCreator->GetPlacement().rotation.y, before + test.turn) << c;
    if (test.rotateKey) Input("TOGGLE_CTRL", EN_DEVICE_BUTTONRELEASED);
    m_spGame->DisableModule(cl_ObjectCreationCtrl::kModuleName);
  }
}

TEST_F(Placement, WithoutCameraOrSceneEnableFailsAndATypeWithoutModelIsInert) {
  // A herb patch has no model: no ghost, enabled, never green, never ordered.
  LookDownAt(kFreeLand);
  ASSERT_TRUE(Open(kHerbPatch));
  EXPECT_TRUE(Enabled());
  EXPECT_EQ(m_spCreator->GetGhost(), nullptr);
  // Spends the input that passes anyway, so that the second click below is refused for want of a
  // valid place.
  Input("MOUSE_LB", EN_DEVICE_BUTTONPRESSED);
  Move();
  EXPECT_FALSE(m_spCreator->IsPlacementValid());
  EXPECT_EQ(Input("MOUSE_LB", EN_DEVICE_BUTTONPRESSED), playcore::EVENT_NOT_HANDLED);
  EXPECT_TRUE(Orders().empty());
  m_spGame->DisableModule(cl_ObjectCreationCtrl::kModuleName);

  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  core->UnregisterNode(*m_spCamera);
  EXPECT_FALSE(Open(kFarm));
  EXPECT_FALSE(Enabled());
  EXPECT_EQ(m_spCreator->GetGhost(), nullptr);
  // The camera is put back under its path first, so the next failure can only come from the
  // missing scene.
  ASSERT_TRUE(core->RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
  m_spWorld->SetTerrain3D(nullptr);
  EXPECT_FALSE(Open(kFarm));
  EXPECT_FALSE(Enabled());
  // A failed opening must not leave the areas' blocks showing.
  EXPECT_EQ(Markers(), 0u);
}

}  // namespace
}  // namespace placementctrl
