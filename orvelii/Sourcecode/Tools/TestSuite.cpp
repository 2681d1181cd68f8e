// The renderer test scene: set-up, the frame step and tear-down.
#include "orvelii/TestSuite.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Texture.h"
#include "drawcore/Tree3D.h"
#include "drawcore/World3D.h"
#include "input/Keys.h"
#include "kernel/Core.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/TreeView.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/WinLabel.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"
#include "services/MemLog.h"
#include "services/Random.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"

namespace yarvo::orvelii {

// Runs a small scene of its own on the main camera, with lights, models, an animated character and
// a second camera that renders into a texture shown on a 2D element. Init needs a free "\World"
// node and the main camera, builds the 2D parts and the scene, then registers a world. RenderFrame
// does the work in a fixed order: mouse, steering, main camera, lights, menu, keys, then the
// portal picture. One phase value drives both the moving light and the portal camera, so a pause
// halts them together. The menu is a text view of a tree and takes over the arrow keys while open.
// TearDown undoes a full or a partial set-up.
YARVO_IMPLEMENT_CLASS(cl_TestSuite, playcore::cl_GameModule, 0)

namespace {

using services::cl_Matrix3x4;
using services::cl_Vector3;

// Scan codes of the keys the scene reads.
constexpr int kEscape = 1, kTab = 15, kReturn = 28, kLeftShift = 42, kRightShift = 54, kSpace = 57,
              kUp = 0xC8, kLeft = 0xCB, kRight = 0xCD, kDown = 0xD0;
// The base window from -0.7 to 0.7 is 1.4 wide, so one unit of mouse movement shifts an edge by a
// 512th of it, about 0.0027.
constexpr float kPortalStep = 1.4f / 512.0f;
// The menu's cursor keeps four lines above it and at most forty below the first shown line.
constexpr int kLinesAbove = 4;
// ShowTree scrolls with this limit, while the number of lines it asks for is kShownLines. The two
// belong together if the cursor is to stay on a shown line.
constexpr int kLinesBelow = 40;
constexpr float kBarWidth = 640.0f;
constexpr char const* kScaleNodes[] = {"Game_Hip_Scale",   "Game_Spine_A_Scale",
                                       "Game_Leg_Scale_L", "Game_Leg_Scale_R",
                                       "Game_Neck_Scale",  "Game_Cheek_Scale"};

// The totals belong to the file and not to an object, so they are shared by all instances and
// outlast Exit until ResetMouseTotals is called.
float g_MouseTotalX = 0.0f;
float g_MouseTotalY = 0.0f;

services::cl_LogSystem* TestSuiteLog() { return services::cl_LogSystem::GetInstance(); }

bool Held(int key) { return platform::input::IsKeyDown(key); }

// An angle reduced into [0, 360).
float Degrees(float angle) { return angle - 360.0f * std::floor(angle / 360.0f); }

// Takes 0 to 255 per channel and hands on 0 to 1, so 128 becomes about 0.502. The callers here run
// Update on the element afterwards or leave it to ShowTree.
void SetByteColour(drawcore::i_ScreenTexture& element, int r, int g, int b, int a) {
  float const colour[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  element.SetColor(colour);
}

template <class T>
T* InterfaceOf(cl_SmartPointer<cl_RootRef> const& object) {
  return ::yarvo::DynamicCast<T>(static_cast<cl_Root*>(object.Get()));
}

}  // namespace

cl_TestSuite::cl_TestSuite() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), kEventPriority);
  SetStdEvent(static_cast<int>(playcore::cl_PhysicsFrameEvent::m_cs), kEventPriority);
  SetStdEvent(static_cast<int>(playcore::cl_IdleEvent::m_cs), kEventPriority);
  // The camera is looked up once, here. If it is missing, the object is still made and Init
  // reports it; TearDown keeps the reference, so Init can run again after Exit.
  if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance())
    m_spMainCamera =
        ::yarvo::DynamicCast<drawcore::i_Camera3D>(core->FindNode("\\Renderer\\MainCam", false));
}

cl_TestSuite::~cl_TestSuite() {
  if (m_Initialised) Exit();
}

// Fills left, top, right and bottom. Both edges of an axis move by the same amount, so the window
// slides while its width stays 1.4 + kPortalCap * kPortalStep. The totals are limited upward but
// not downward: at totalX = -100 the right edge is 0.7 - 0.273 = 0.427, and the left has moved
// just as far.
void cl_TestSuite::PortalFrustum(float totalX, float totalY, float frustum[4]) {
  float const x = std::min(totalX, kPortalCap);
  float const y = std::min(totalY, kPortalCap);
  frustum[0] = -0.7f - (kPortalCap - x) * kPortalStep;
  frustum[1] = 0.7f + y * kPortalStep;
  frustum[2] = 0.7f + x * kPortalStep;
  frustum[3] = -0.7f - (kPortalCap - y) * kPortalStep;
}

void cl_TestSuite::ResetMouseTotals() { g_MouseTotalX = g_MouseTotalY = 0.0f; }

// ---- set-up

bool cl_TestSuite::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  // The scene brings a world of its own; beside a running game it would replace the game's.
  if (core->FindNode("\\World", false)) {
    TestSuiteLog()->LogError(
        "@subsystem #E cl_TestSuite: a world runs at \\World, the test scene stays off");
    return false;
  }
  if (!m_spMainCamera) {
    TestSuiteLog()->LogError("@subsystem #E cl_TestSuite: no main camera \\Renderer\\MainCam");
    return false;
  }
  // What the scene's set-up allocates shows in the memory overlay under its own name.
  MEMORYLOGGER("TestSuit_Init");
  cl_GameModule::Init(game);
  m_CameraPosition = cl_Vector3();
  m_CameraRotation = cl_Vector3();
  m_MouseX = m_MouseY = 0;
  m_Paused = false;

  m_spLabel = new playcore::cl_WinLabel(0, 16, 640, 400);
  m_spLabel->Show();
  m_spLabel->SetColor(0, 0, 0, 0);
  m_spLabel->SetFont(kernel::cl_String("coFontSmall_0-255.tga"));
  m_spLabel->SetText(kernel::cl_UnicodeString("FPS:"), false);
  // The window manager now knows the label, so TearDown has to unregister it before the reference
  // is dropped.
  playcore::cl_WindowManager::GetInstance()->Register(*m_spLabel, -1, 1);
  m_pTreeView = std::make_unique<cl_TreeView>();
  m_pTreeView->Init();
  m_pTreeView->SetShowProperties(true);
  m_pTreeView->Rebuild();
  m_MenuCursor = m_FirstLine = 0;
  m_MenuOn = false;

  // Exit would return at once here because m_Initialised is still false, so the failure path calls
  // TearDown and the base Exit itself.
  if (!BuildRenderScene()) {
    TearDown();
    cl_GameModule::Exit();
    return false;
  }
  // Missing models or lights do not stop the start. The frame code tests the light and character
  // pointers before it uses them.
  BuildLightsAndModels();

  // The world is made after the last step that can fail, because TearDown does not remove it; that
  // is left to Exit.
  m_spWorld = new orvelgameobjects::cl_OrvelWorld();
  m_spWorld->SetRenderable(false);
  m_spWorld->Init();
  core->RegisterNode(*m_spWorld, "\\World");

  // The element exists at this point, since BuildRenderScene fails without one. A material is
  // optional, and without it the element keeps its plain look.
  if (auto* material = m_spElement->GetMaterial()) {
    material->SetTechnique("GUIMap");
    float const shift[2] = {0.0f, 0.0f};
    float const scale[2] = {2.0f, 2.0f};
    material->SetShaderConstant("MapUVShift", 2, shift);
    material->SetShaderConstant("MapUVScale", 2, scale);
    material->SetTextureFile(1, "PolyGras.tga");
  }
  m_Initialised = true;
  return true;
}

// The layer and the element are required, because later code uses the element without a test. The
// scenes, the tree interface and the portal camera may be missing, and the method still returns
// true.
bool cl_TestSuite::BuildRenderScene() {
  auto* renderer = drawcore::i_Renderer3D::GetInstance();
  m_spLayer = renderer ? renderer->GetLayer2D() : nullptr;
  if (!m_spLayer) {
    TestSuiteLog()->LogError("@subsystem #E cl_TestSuite: the renderer has no 2D layer");
    return false;
  }
  m_spMainCamera->AddLayer2D(m_spLayer);
  m_spElement = m_spLayer->CreateScreenTexture();
  if (!m_spElement) {
    TestSuiteLog()->LogError("@subsystem #E cl_TestSuite: no screen element");
    return false;
  }
  m_spElement->SetRect(0.0f, 0.0f, 512.0f, 512.0f, 0.0f);
  float const white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  m_spElement->SetColor(white);
  m_spElement->SetDepth(10.0f);
  SetByteColour(*m_spElement, 255, 255, 255, 255);
  // Corners from 0 to 0.5 pick one quarter of the texture. Of the 1024 x 1024 portal texture that
  // is 512 x 512 texels, which matches the element's rectangle one to one until the menu reshapes
  // it.
  m_spElement->SetTextureCorners(0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f);
  m_spElement->SetAlphaCorners(0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f);
  m_spElement->Update();
  m_spLayer->AddObject(m_spElement);

  m_spText = m_spMainCamera->CreateScreenText(2048, 800, 600, 0);

  m_spScene = renderer->CreateWorld("");
  m_spBackground = m_spScene ? m_spScene->LoadScene("SceneViewerBG.nif", 0, 0) : nullptr;
  // The background may be null here if it did not load; the main camera then has no scene to show,
  // and BuildLightsAndModels returns at once.
  m_spMainCamera->SetScene(m_spBackground);

  if (auto* tree = InterfaceOf<drawcore::i_Tree3D>(
          renderer->GetInterface(&drawcore::i_Tree3D::m_cs, nullptr)))
    tree->SetSeasonTexture("/textures/trees/compositemap.tga");

  m_spPortalCamera = renderer->CreateCamera();
  m_spPortalScene = m_spScene ? m_spScene->LoadScene("SandBox/PortalTest1.nif", 0, 0) : nullptr;
  if (m_spPortalCamera) {
    m_spPortalCamera->SetScene(m_spPortalScene);
    m_spPortalCamera->SetPosition(cl_Vector3(0.0f, 0.0f, 0.0f));
    m_spPortalCamera->SetRotation(cl_Vector3(0.0f, 0.0f, 0.0f));
    if (m_spPortalScene) m_spPortalScene->AddObject(m_spPortalCamera);
    m_spPortalTexture = renderer->CreateTexture(1024, 1024, 5, nullptr, 0);
    // The portal camera draws into the same texture that the element displays, so a rendering by
    // this camera becomes visible through the 2D layer.
    m_spPortalCamera->SetRenderTarget(m_spPortalTexture);
    m_spElement->SetTexture(m_spPortalTexture);
    m_spElement->Update();
    m_spPortalCamera->SetFrustum(-0.7f, 2.1f, 2.1f, -0.7f, 10.0f, 10000.0f);
    m_spPortalCamera->SetClipRange(10.0f, 100000.0f);
    m_spPortalCamera->SetPosition(cl_Vector3(0.0f, 0.0f, -500.0f));
    // One picture is rendered during set-up, so the texture has content before the first
    // RenderFrame. SetupFrame goes before RenderFrame here as in the frame step.
    m_spPortalCamera->SetupFrame(0.0f, 0.0f, true);
    m_spPortalCamera->RenderFrame(0.0f, 0.0f, 4);
  }
  return true;
}

void cl_TestSuite::BuildLightsAndModels() {
  if (!m_spBackground || !m_spScene) return;
  float const sunColour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  cl_Vector3 const sunVector(0.0f, 0.0f, -0.707f);
  m_pSun = m_spBackground->CreateLight(1, sunColour, &sunVector);
  float const movingColour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  cl_Vector3 const movingVector(1000.0f, 0.0f, 1000.0f);
  m_pMovingLight = m_spBackground->CreateLight(0, movingColour, &movingVector);
  // The pointer is kept for PlaceLights, which moves the light; the settings are skipped if it
  // could not be created.
  if (m_pMovingLight) {
    m_pMovingLight->SetValueFloat("Range", 100000.0f);
    m_pMovingLight->SetDiffuseColor(services::cl_RGBA(1.0f, 1.0f, 1.0f, 1.0f));
    m_pMovingLight->SetValueInt("Stencil", 1);
  }
  float const ambientColour[4] = {0.25f, 0.25f, 0.25f, 1.0f};
  // The pointer to this light is not kept, since nothing changes it after creation.
  m_spBackground->CreateLight(3, ambientColour, nullptr);

  if (cl_SmartPointer<drawcore::i_Object3D> cube = m_spScene->LoadModel("Cube.nif")) {
    cl_Matrix3x4 aboutX;
    aboutX.RotateX(45.0f);
    cl_Matrix3x4 aboutY;
    aboutY.RotateY(135.0f);
    cl_Matrix3x4 stretch;
    stretch.Unit();
    stretch.SetEntry(0, 0, 10.0f);
    // The matrix given as a rotation also carries a stretch of 10 along one axis, while SetScale
    // below takes a single factor. The stretch stands last in the product.
    cube->SetRotationMatrix(aboutX * aboutY * stretch);
    cube->SetScale(10.0f);
    m_spBackground->AddObject(cube);
  }
  // The flags alternate between two columns and move on by 100 each: i = 3 stands at (500, 0, 300)
  // and i = 4 at (0, 0, 400). One that fails to load leaves its place empty.
  for (int i = 0; i < 10; ++i) {
    cl_SmartPointer<drawcore::i_Object3D> flag = m_spScene->LoadModel("buildings/flag.nif");
    if (!flag) continue;
    flag->SetPosition(cl_Vector3(500.0f * static_cast<float>(i % 2), 0.0f, 100.0f * i));
    flag->SetActive(1);
    m_spBackground->AddObject(flag);
  }

  cl_SmartPointer<kernel::cl_PropertyHolder> description = new kernel::cl_PropertyHolder();
  description->SetValueString("FileName", "Characters/scaletest.nif");
  description->SetValueString("AnimCache", "CharacterAnimation");
  description->SetValueInt("Animated", 1);
  cl_SmartPointer<drawcore::i_Object3D> model = m_spScene->CreateObject(*description);
  // The rest of the method concerns this model: its animation, the hammer on its wrist and the
  // scaled nodes. Without the model there is nothing to attach them to.
  if (!model) return;
  model->SetPosition(cl_Vector3(0.0f, 0.0f, 0.0f));
  model->SetActive(1);
  m_spBackground->AddObject(model);
  m_spCharacter = InterfaceOf<drawcore::i_AnimatedObject3D>(
      model->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr));
  if (m_spCharacter) {
    // A negative number means that the model has no animation of this name, and it must not reach
    // PlayAnimation.
    int const idle = m_spCharacter->GetAnimationID("idle");
    if (idle >= 0) m_spCharacter->PlayAnimation(idle, 0, 2, 0.25f);
  }
  if (cl_SmartPointer<drawcore::i_Object3D> hammer = m_spScene->LoadModel("Hammer.nif"))
    hammer->AttachTo(model, 0, "Game_Wrist_l");
  // Unit fills the matrix before the three diagonal entries are replaced by 0, 0 and 10. The same
  // matrix goes to each listed node the model has; names it lacks are passed over.
  cl_Matrix3x4 scale;
  scale.Unit();
  scale.SetEntry(0, 0, 0.0f);
  scale.SetEntry(1, 1, 0.0f);
  scale.SetEntry(2, 2, 10.0f);
  for (char const* name : kScaleNodes) {
    if (drawcore::i_Object3D* node = model->FindChild(name)) node->SetRotationMatrix(scale);
  }
}

// ---- the frame

void cl_TestSuite::ReadMouse() {
  // Cleared first, so without a mouse or an axis the movement is 0 and the last value does not
  // keep turning the camera.
  m_MouseX = m_MouseY = 0;
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance();
  if (shellkit::cl_Device* mouse = devices ? devices->GetMouse() : nullptr) {
    mouse->PollDevice();
    if (auto* axis = mouse->GetInputHandle(shellkit::cl_DeviceConstants::DEVICEINPUT_XAXIS))
      m_MouseX = axis->GetAxisData();
    if (auto* axis = mouse->GetInputHandle(shellkit::cl_DeviceConstants::DEVICEINPUT_YAXIS))
      m_MouseY = axis->GetAxisData();
  }
  // The raw movement is also published as two game properties, with 0 when there was none.
  if (playcore::i_Game* game = GetGame()) {
    game->SetValueFloat("MouseX", static_cast<float>(m_MouseX));
    game->SetValueFloat("MouseY", static_cast<float>(m_MouseY));
  }
  // Half a degree per unit, brought back into one turn. An angle of 10 with a movement of -40
  // becomes 10 - 20 + 360 = 350. The other axis subtracts its movement, so 350 with -40 gives 730
  // and then 10.
  m_CameraRotation.y = Degrees(m_CameraRotation.y + 0.5f * m_MouseY + 360.0f);
  m_CameraRotation.z = Degrees(m_CameraRotation.z + 360.0f - 0.5f * m_MouseX);
}

// The arrow keys serve the menu while it is open and the camera otherwise; each path in the menu
// returns before the camera code. The axes are direction, up and right in this order, and the up
// axis is not used for movement.
void cl_TestSuite::SteerCamera(float elapsed, cl_Vector3 const axes[3]) {
  bool const shift = Held(kLeftShift) || Held(kRightShift);
  if (m_MenuOn) {
    bool const up = Held(kUp);
    bool const down = Held(kDown);
    // With shift, the cursor runs one line per call for as long as the key is down. It has no
    // upper bound here; ShowTree, later in the same frame, pulls it back to the last line.
    if (shift) {
      if (up && m_MenuCursor > 0)
        --m_MenuCursor;
      else if (down)
        ++m_MenuCursor;
      return;
    }
    bool const enter = Held(kReturn);
    if (!up && !down && !enter) {
      m_MenuKeyHeld = false;
      return;
    }
    // Without shift, a press counts once: the flag stays set until up, down and return are all
    // released, so holding a key does not repeat the step or the toggle.
    if (m_MenuKeyHeld) return;
    m_MenuKeyHeld = true;
    if (up && m_MenuCursor > 0)
      --m_MenuCursor;
    else if (down)
      ++m_MenuCursor;
    // The line below the cursor opens or closes; past the table nothing happens.
    if (enter && m_pTreeView) m_pTreeView->Toggle(m_MenuCursor + 1);
    return;
  }
  // The step uses the real elapsed time and not the scaled frame time, so the camera can fly while
  // the scene is paused. At 0.02 seconds it is 6 units, or 60 with shift.
  float const step = elapsed * (shift ? 3000.0f : 300.0f);
  if (Held(kUp)) m_CameraPosition = m_CameraPosition + axes[0] * step;
  if (Held(kDown)) m_CameraPosition = m_CameraPosition - axes[0] * step;
  if (Held(kRight)) m_CameraPosition = m_CameraPosition + axes[2] * step;
  if (Held(kLeft)) m_CameraPosition = m_CameraPosition - axes[2] * step;
  if (Held(kSpace) && m_spCharacter) {
    int const manipulate = m_spCharacter->GetAnimationID("manipulate_bottom_r");
    // The first animation must exist for either to be played. An even random number picks it, an
    // odd one picks the walk, and a missing walk is skipped by the test below.
    if (manipulate >= 0) {
      int const walk = m_spCharacter->GetAnimationID("walk");
      int const chosen = services::cl_LocalRand::Rand() % 2 == 0 ? manipulate : walk;
      if (chosen >= 0) m_spCharacter->PlayAnimation(chosen, 0, 2, 0.25f);
    }
  }
}

void cl_TestSuite::PlaceLights(float frameTime) {
  // The caller passes a frame time of 0 while paused, so the sun stands still then without a test
  // of its own.
  m_SunAngle += 100.0f * frameTime;
  if (drawcore::i_Object3D* node = m_pSun ? m_pSun->GetLightObject() : nullptr) {
    cl_Matrix3x4 turn;
    turn.RotateY(m_SunAngle);
    node->SetRotationMatrix(turn);
  }
  if (!m_Paused) m_LightPhase += 0.5f * frameTime;
  float const a = m_LightPhase;
  // The light swings around (205, 154, 354). At phase 0 it is at (205, 154, 1354). The phase grows
  // by 0.5 a second at normal speed, so a full round takes 2 * pi / 0.5, about 12.6 seconds.
  cl_Vector3 const at(205.0f + 1000.0f * std::sin(a), 154.0f + 500.0f * std::sin(a),
                      354.0f + 1000.0f * std::cos(a));
  if (drawcore::i_Object3D* node = m_pMovingLight ? m_pMovingLight->GetLightObject() : nullptr)
    node->SetPosition(at);
  // The sphere gets the same position as the light, so the place the light shines from can be
  // seen.
  if (drawcore::i_Object3D* sphere =
          m_spBackground ? m_spBackground->FindObject("LightSphere") : nullptr)
    sphere->SetPosition(at);
}

void cl_TestSuite::ShowTree() {
  if (!m_pTreeView) return;
  m_pTreeView->Rebuild();
  int const count = m_pTreeView->GetLineCount();
  // The tree is rebuilt before this and may have become shorter, so the cursor is moved to the
  // last line, or to 0 in an empty tree.
  if (m_MenuCursor >= count) m_MenuCursor = std::max(count - 1, 0);
  // Scrolls just as far as needed. With the first line at 10 and the cursor at 60, the lower limit
  // gives 60 - 40 = 20. If the cursor then goes up to 22, the upper limit gives 22 - 4 = 18.
  // Between the limits the first line stays.
  m_FirstLine = std::max(std::min(m_FirstLine, std::max(m_MenuCursor - kLinesAbove, 0)),
                         m_MenuCursor - kLinesBelow);
  std::string shown;
  m_pTreeView->GetLines(m_FirstLine, shown, kShownLines);
  if (m_spText) m_spText->SetText(shown.c_str());
  // The portal's screen element doubles as the selection bar on the cursor's line.
  m_spElement->SetRect(0.0f,
                       static_cast<float>(kFirstLineY + kLineHeight * (m_MenuCursor - m_FirstLine)),
                       kBarWidth, static_cast<float>(kLineHeight), 0.0f);
  m_spElement->Update();
}

void cl_TestSuite::ToggleMenu() {
  m_MenuOn = !m_MenuOn;
  if (m_MenuOn) {
    SetByteColour(*m_spElement, 255, 255, 0, 200);
    if (m_spLabel) m_spLabel->Enable();
    if (m_spText) m_spText->SetVisible(true);
  } else {
    SetByteColour(*m_spElement, 128, 128, 128, 128);
    // Needed on closing, because ShowTree no longer runs and would not bring the new colour to the
    // element. On opening, the next ShowTree does it.
    m_spElement->Update();
    if (m_spLabel) m_spLabel->Disable();
    if (m_spText) m_spText->SetVisible(false);
  }
}

playcore::EventReturnType cl_TestSuite::RenderFrame(float, float elapsed) {
  if (!m_Initialised) return playcore::EVENT_NOT_HANDLED;
  // The axes are read before the new rotation is set, so a step follows the direction the camera
  // had in the previous frame.
  cl_Vector3 const axes[3] = {m_spMainCamera->GetDirection(), m_spMainCamera->GetUpVector(),
                              m_spMainCamera->GetRightVector()};
  ReadMouse();
  // The totals add up movement over all frames, as PortalFrustum works from a position and not
  // from a change.
  g_MouseTotalX += static_cast<float>(m_MouseX);
  g_MouseTotalY += static_cast<float>(m_MouseY);
  if (m_spPortalCamera) {
    float frustum[4];
    PortalFrustum(g_MouseTotalX, g_MouseTotalY, frustum);
    m_spPortalCamera->SetViewport(256, 256, 512, 512);
    m_spPortalCamera->SetClipRange(10.0f, 100000.0f);
    m_spPortalCamera->SetFrustum(-2.1f, 0.7f, 0.7f, -2.1f, 10.0f, 10000.0f);
    m_spPortalCamera->SetFrustum(frustum[0], frustum[1], frustum[2], frustum[3], 10.0f, 10000.0f);
  }
  SteerCamera(elapsed, axes);

  m_spMainCamera->SetRotation(m_CameraRotation);
  m_spMainCamera->SetPosition(m_CameraPosition);
  float const frameTime = m_Paused ? 0.0f : elapsed * m_SpeedFactor;
  // The time before the step is kept, so the portal camera gets the start of the frame together
  // with its length.
  float const time = m_Time;
  m_Time += frameTime;
  PlaceLights(frameTime);
  // This follows SteerCamera, so the text and the bar already show the cursor as it was moved in
  // this frame.
  if (m_MenuOn) ShowTree();

  if (Held(kEscape)) {
    if (playcore::i_Game* game = GetGame()) game->ChangeGameState("Menu");
    // After the change of state, the pause and menu keys and the portal picture are skipped for
    // this frame.
    return playcore::EVENT_NOT_HANDLED;
  }
  bool const space = Held(kSpace);
  // The change from up to down counts, so holding the key toggles once. The frame time was worked
  // out above, so the pause takes hold with the next frame.
  if (space && !m_SpaceHeld) m_Paused = !m_Paused;
  m_SpaceHeld = space;
  bool const tab = Held(kTab);
  if (tab && !m_TabHeld) ToggleMenu();
  m_TabHeld = tab;

  if (m_spPortalCamera) {
    // The camera circles with radius 20 at a distance of 500, starting from (0, 20, -500) at phase
    // 0. It follows the light's phase and so stops with it in a pause.
    m_spPortalCamera->SetPosition(
        cl_Vector3(20.0f * std::sin(m_LightPhase), 20.0f * std::cos(m_LightPhase), -500.0f));
    m_spPortalCamera->SetupFrame(time, frameTime, true);
    m_spPortalCamera->RenderFrame(time, frameTime, 4);
  }
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_TestSuite::PhysicsFrame(float, float) {
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_TestSuite::Idle(float) { return playcore::EVENT_NOT_HANDLED; }

// ---- tear-down

void cl_TestSuite::TearDown() {
  if (m_spMainCamera) m_spMainCamera->SetScene(nullptr);
  if (m_spLabel) {
    playcore::cl_WindowManager::GetInstance()->Unregister(*m_spLabel, true);
    m_spLabel = nullptr;
  }
  m_pTreeView.reset();
  if (m_spLayer) {
    // The element leaves the layer and the layer leaves the camera while both references are still
    // held; they are cleared at the end.
    if (m_spElement) m_spLayer->RemoveObject(m_spElement);
    if (m_spMainCamera) m_spMainCamera->RemoveLayer2D(m_spLayer);
  }
  m_spText = nullptr;
  if (m_spScene && m_spBackground) m_spScene->RemoveScene(m_spBackground);
  if (m_spScene && m_spPortalScene) m_spScene->RemoveScene(m_spPortalScene);
  m_spBackground = nullptr;
  m_spPortalScene = nullptr;
  // The lights were created by the background, so the pointers to them go when that scene is given
  // up.
  m_pSun = m_pMovingLight = nullptr;
  m_spCharacter = nullptr;
  m_spPortalCamera = nullptr;
  m_spPortalTexture = nullptr;
  m_spScene = nullptr;
  m_spElement = nullptr;
  m_spLayer = nullptr;
}

bool cl_TestSuite::Exit() {
  if (!m_Initialised) return false;
  TearDown();
  if (m_spWorld) {
    // Only the module's own world leaves "\World".
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\World", false) == m_spWorld.Get()) core->UnregisterNode("\\World");
    // The world leaves its node before it shuts down, so a lookup of the path no longer finds it
    // while it is closing.
    m_spWorld->Exit();
    m_spWorld = nullptr;
  }
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

}  // namespace yarvo::orvelii
