/*
 * Moves the main camera between the terrain, the rooms of buildings and cutscenes by choosing
 * which of its child camera modes is current. Init creates the modes, and the properties CamMode
 * and RoomID record which one runs and where. EnterBuilding asks for the room's view and starts a
 * flight; the flight mode waits for the room's scene, sets RoomID and calls SwitchToRoomMode.
 * EnterTerrain undoes all this and is also the way out when a room or its flight can't go on.
 * RenderFrame checks that state before the base class renders, while Lock and EnterCutscene take
 * the view over for a time.
 */
#include "orvelgameobjects/OrvelCameraCtrl.h"

#include <cmath>
#include <cstring>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneCamera.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/IndoorCameraMode.h"
#include "orvelgameobjects/ObjectFadeMgr.h"
#include "orvelgameobjects/OrvelCameraMode.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SoundSource.h"
#include "playcore/CameraMode.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/MathsDeterministic.h"
#include "services/Table.h"
#include "shellkit/Application.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelCameraCtrl, playcore::cl_CameraCtrl, 0)

namespace {

using playcore::EventReturnType;

// The class of each mode child, by index (en_CamMode).
constexpr char const* kModeClasses[cl_OrvelCameraCtrl::CAMMODE_COUNT] = {
    "cl_OrvelViewportCameraMode",
    "cl_OrvelViewportCameraMode",
    "cl_OrvelIndoorRhombusCameraMode",
    "cl_OrvelIndoorQuadratCameraMode",
    "cl_FreeCameraMode",
    "cl_TransitionToIndoorCameraMode",
    "cl_TransitionBetweenRoomsCameraMode",
    "cl_OrvelCutsceneCameraMode",
    "cl_CutsceneCameraMode",
};

// The developer trees the controller attaches and its keys switch.
struct st_TreeModule {
  // The name under which the module is attached; Exit and ChangeTreeViewMode address it by the
  // same string.
  char const* m_Name;
  char const* m_Class;
};
constexpr st_TreeModule kTreeModules[] = {{"PerformanceTree", "cl_PerformceTreeCtrl"},
                                          {"MemoryTree", "cl_MemoryTreeCtrl"}};

// CamMode is -1 while no mode is chosen, otherwise an index into the mode children.
constexpr char kCamMode[] = "CamMode";
// RoomID is 0 outdoors, otherwise the ID of the room shown. The flight modes write it under the
// same literal name when they arrive, so the string must not change here alone.
constexpr char kRoomID[] = "RoomID";
constexpr char kCamModeBeforeLock[] = "CamModeBeforeLock";
constexpr char kCutsceneContextID[] = "CutsceneContextID";
constexpr char kUserUnlockable[] = "UserUnlockable";
constexpr char kFirstFrameRoomID[] = "ChangeIndoorFirstFrameRoomID";
constexpr char kCameraLastRoomID[] = "CameraLastRoomID";
constexpr char kPositionsTable[] = "Positions";

constexpr float kNearClip = 20.0f;
constexpr float kDefaultRangeOfSight = 40000.0f;
constexpr float kDegreesPerRadian = 57.295826f;
// The pose the outdoor camera starts with after Init: pitch, yaw, roll.
constexpr float kStartPitch = 36.0f;
constexpr float kStartYaw = 190.0f;
// The scene's pick: objects and terrain.
constexpr int kPickObjectsAndTerrain = 3;

// The renderer's lighting for one kind of scene.
struct st_SceneLighting {
  float m_HighlightThreshold, m_SceneIntensity, m_GlowIntensity, m_HighlightIntensity, m_BlurWidth;
};
constexpr st_SceneLighting kIndoorLighting = {0.4f, 1.0f, 0.2f, 0.3f, 1.0f};
constexpr st_SceneLighting kOutdoorLighting = {0.85f, 1.0f, 0.7f, 1.0f, 1.0f};

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// The pick ray hits in the order the scene gives them.
bool IsGameObjectBlocking(cl_OrvelWorld* world, drawcore::i_Object3D& object) {
  int id = 0;
  if (!object.GetValueInt("GameObj", id)) return false;  // terrain, decoration
  playcore::cl_SimObject* hit = world ? world->GetObjectByID(id) : nullptr;
  // Sims don't block the view, so a line of sight passes through a crowd but not through other
  // game objects.
  return !AsSim(hit);
}

// The scene's lighting through the main camera's renderer.
void SetSceneLighting(drawcore::i_Camera3D* camera, st_SceneLighting const& lighting) {
  drawcore::i_Renderer3D* renderer = camera ? camera->GetRenderer() : nullptr;
  if (!renderer) return;
  renderer->SetGlobalShaderValue("HighlightThreshold", 4, &lighting.m_HighlightThreshold);
  renderer->SetGlobalShaderValue("SceneIntensity", 4, &lighting.m_SceneIntensity);
  renderer->SetGlobalShaderValue("GlowIntensity", 4, &lighting.m_GlowIntensity);
  renderer->SetGlobalShaderValue("HighlightIntensity", 4, &lighting.m_HighlightIntensity);
  renderer->SetGlobalShaderValue("BlurWidth", 4, &lighting.m_BlurWidth);
}

// Opens or closes the path data of a building's rooms on every peer: the view of a room is a
// lockstep command, since the rooms' paths change what the simulation does.
void DispatchRoomView(playcore::i_Game* game, int building, uint32_t room, int code) {
  if (!game) return;
  cl_SmartPointer<cl_BuildingCommand> command = new cl_BuildingCommand();
  command->SetTarget(building);
  command->m_Param = room;
  command->m_Code = code;
  game->DispatchCommand(*command);
}

// The outdoor sound sources (beneath the terrain's "SoundSources") learn the area shown.
void UpdateSoundSources(cl_OrvelWorld* world, int area) {
  playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
  kernel::cl_CoreNode* sounds = terrain ? terrain->FindChild("SoundSources") : nullptr;
  for (int i = 0; sounds && i < sounds->GetChildCnt(); ++i) {
    if (auto* source = yarvo::DynamicCast<cl_SoundSource>(sounds->GetChildAt(i)))
      source->Update(area);
  }
}

// Whether the application has the input focus; true without an application (headless tests).
bool IsApplicationActive() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* application =
      core ? yarvo::DynamicCast<shellkit::i_Application>(core->FindNode("\\Application", false))
           : nullptr;
  return !application || application->IsActive();
}

// ---- the calls into the mode classes; each does nothing when the child is of another class.

void ResetQuadratPosition(kernel::cl_CoreNode* mode) {
  if (auto* quadrat = yarvo::DynamicCast<cl_OrvelIndoorQuadratCameraMode>(mode))
    quadrat->ResetPosition();
}
// A cutscene mode that is left lets go of its cutscene camera.
void ClearCutsceneCamera(playcore::cl_CameraMode* mode) {
  if (auto* cutscene = yarvo::DynamicCast<cl_CutsceneCameraMode>(mode))
    cutscene->SetCutsceneCamera(nullptr);
}
// A grid mode learns the room it moves in and starts in it.
void InitRoomGrid(playcore::cl_CameraMode* mode, cl_Room* room) {
  if (auto* grid = yarvo::DynamicCast<cl_MoveGridCameraMode>(mode)) {
    // The grid has to be loaded first, because SetupMode takes its start pose from corner 0.
    // SwitchToMode has already run SetupMode once, but at that time the mode still had the grid of
    // an earlier room or none.
    grid->InitMoveGrid(room);
    grid->SetupMode(grid);
  }
}
void ResetViewportTilt(playcore::cl_CameraMode* mode) {
  if (auto* viewport = yarvo::DynamicCast<cl_OrvelViewportCameraMode>(mode))
    viewport->SetExtraTilt(1.0f);
}
void StartRoomTransition(kernel::cl_CoreNode* mode, playcore::cl_CameraMode* previous,
                         cl_Room* room) {
  if (auto* flight = yarvo::DynamicCast<cl_TransitionBetweenRoomsCameraMode>(mode))
    flight->InitTransition(previous, room);
}
void StartIndoorTransition(kernel::cl_CoreNode* mode, cl_Room* room) {
  if (auto* flight = yarvo::DynamicCast<cl_TransitionToIndoorCameraMode>(mode))
    flight->InitTransition(room);
}

}  // namespace

cl_OrvelCameraCtrl::cl_OrvelCameraCtrl() {
  m_bShift = m_bCtrl = m_bAlt = false;
  m_bCursorLeft = m_bCursorRight = m_bCursorUp = m_bCursorDown = false;
  SetStdEvent(playcore::cl_RenderFrameEvent::m_cs, 105);
  SetStdEvent(playcore::cl_InputEvent::m_cs, 0);
  SetValueInt(kCamMode, -1);
  SetValueInt(kRoomID, 0);
}

cl_OrvelCameraCtrl::~cl_OrvelCameraCtrl() {
  // Still initialised here, the controller goes with its game's node, after the game itself: only
  // what it holds is undone, nothing asks the half-destroyed game (Exit would detach the trees).
  if (m_bInitialised && m_spCamera) m_spCamera->SetScene(nullptr);
  m_bInitialised = false;
  m_spSavedSelection = nullptr;
  m_World = nullptr;
}

// ---- framework overrides

bool cl_OrvelCameraCtrl::Init(playcore::i_Game* game) {
  if (m_bInitialised) return false;
  if (!playcore::cl_GameModule::Init(game)) return false;
  ResetStates();
  playcore::i_Game* const owner = GetGame();
  for (st_TreeModule const& tree : kTreeModules) {
    // The developer trees come with the tools; a build without them runs without them.
    if (!owner || !cl_ClassRegistrar::FindCreateStruct(tree.m_Class)) {
      Log().LogInfo("@subsystem #I cl_OrvelCameraCtrl::Init : no %s in this build", tree.m_Class);
      continue;
    }
    owner->AttachModule(tree.m_Name, tree.m_Class);
  }
  m_fCursorX = m_fCursorY = 0.0f;
  m_bInitialised = true;
  m_bCameraInputEnabled = true;

  float const range = owner ? owner->GetSettingFloat("GFX", "RangeOfSight", kDefaultRangeOfSight)
                            : kDefaultRangeOfSight;
  if (m_spCamera) m_spCamera->SetClipRange(kNearClip, range);
  m_bFullScreen = owner ? owner->GetSettingInt("GFX", "FullScreen", 1) != 0 : true;
  m_bBorderScrolling = owner ? owner->GetSettingInt("GUI", "BorderScrolling", 1) != 0 : true;
  m_fScrollSpeed = owner ? owner->GetSettingFloat("OPTIONS", "ScrollSpeed", 0.5f) : 0.5f;

  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  if (auto* renderer =
          core ? yarvo::DynamicCast<drawcore::i_Renderer3D>(core->FindNode("\\Renderer", false))
               : nullptr)
    renderer->ShowCursor(true);
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance();
  if (shellkit::cl_InputLibrary* input = devices ? devices->GetInputLibrary() : nullptr) {
    // The software cursor is used only in full screen and only when HardwareMouse is not 1. With
    // HardwareMouse 0 and FullScreen 1 the mode is on; in a window it is off whatever
    // HardwareMouse says.
    bool const hardwareMouse = owner && owner->GetSettingInt("GFX", "HardwareMouse", 1) == 1;
    input->SetSoftwareCursorMode(hardwareMouse ? false : m_bFullScreen);
    input->SetFullScreenMode(m_bFullScreen);
  }

  for (int index = 0; index < CAMMODE_COUNT; ++index) {
    cl_Root* made = cl_ClassRegistrar::CreateObject(kModeClasses[index]);
    cl_SmartPointer<playcore::cl_CameraMode> mode =
        yarvo::DynamicCast<playcore::cl_CameraMode>(made);
    // An object of some other class is not held by the smart pointer after the failed cast, so it
    // is deleted by hand; for an unknown class made is null and the delete does nothing.
    if (!mode) {
      delete made;
      // A build without the class keeps the slot empty: switching to it does nothing.
      Log().LogWarning("@subsystem #W cl_OrvelCameraCtrl::Init : no camera mode %s for mode %d",
                       kModeClasses[index], index);
      continue;
    }
    mode->SetCameraCtrl(this);
    // The child index is the mode's number: GetChildAt(CAMMODE_...) finds it throughout this
    // class. The order of kModeClasses must therefore follow en_CamMode.
    SetChildAt(mode, index);
  }
  m_spSavedSelection = new kernel::cl_CoreNode("SavedSelection");

  // This needs the mode children, so it comes after the loop. Without a world it changes nothing
  // and no mode is current yet; Enable tries again.
  EnterTerrain();
  SetRotation(services::cl_Vector3(kStartPitch, kStartYaw, 0.0f));
  return true;
}

bool cl_OrvelCameraCtrl::Exit() {
  if (!m_bInitialised) return false;
  m_spSavedSelection = nullptr;
  // Fetched before the base class exits, so that the trees can still be detached afterwards.
  playcore::i_Game* const game = GetGame();
  playcore::cl_GameModule::Exit();
  if (m_spCamera) m_spCamera->SetScene(nullptr);
  if (game) {
    game->DetachModule("PerformanceTree");
    game->DetachModule("MemoryTree");
  }
  m_bInitialised = false;
  return true;
}

bool cl_OrvelCameraCtrl::Enable(int priority) {
  // With no mode current, EnterTerrain can't take its early way out for a camera that is outdoors
  // already, so scene, music and lighting are set up in full.
  SetCameraMode(nullptr);
  SetValueInt(kCamMode, -1);
  SetValueInt(kRoomID, 0);
  EnterTerrain();
  if (cl_OrvelWorld* world = GetWorld()) {
    services::cl_Vector3 pivot;
    float zoom = -1.0f, yRotation = -1.0f;
    world->RetrieveTerrainCamera(pivot, zoom, yRotation);
    // A zoom still at -1 means that the world had no camera stored, and the outdoor mode keeps its
    // own pose.
    if (zoom != -1.0f) SetTerrainCamera(pivot, zoom, yRotation);
    int lastRoom = 0;
    // The room is not entered here but noted for the next RenderFrame, which takes the note away
    // and calls EnterBuilding. The world's value comes from RenderFrame as well, so a controller
    // enabled again returns to the room last shown.
    if (world->GetValueInt(kCameraLastRoomID, lastRoom)) SetValueInt(kFirstFrameRoomID, lastRoom);
    world->LockMousePos(m_bMouseLocked, false, -1, -1);
  }
  return playcore::cl_CameraCtrl::Enable(priority);
}

EventReturnType cl_OrvelCameraCtrl::RenderFrame(float time, float elapsed) {
  cl_OrvelWorld* world = GetWorld();
  if (!world) return playcore::EVENT_NOT_HANDLED;
  // Read anew each frame, so a changed setting works at once.
  if (playcore::i_Game* game = GetGame())
    m_fScrollSpeed = game->GetSettingFloat("OPTIONS", "ScrollSpeed", 0.5f);

  if (GetValueInt(kRoomID) != 0) {
    cl_Room* room = GetRoom();
    cl_Building* building = room ? room->GetBuilding() : nullptr;
    // The right to look into a building can end while the camera is inside, so it is asked again
    // each frame and not only on entering.
    if (!BuildingCanBeEnteredCamera(building, world->GetLocalPlayerDynasty())) EnterTerrain();
  }
  // A flight into a building whose room has gone would wait for its scene for ever.
  if (IsFlyingIndoors() && !IndoorFlightTarget()) EnterTerrain();
  int firstFrameRoom = 0;
  if (GetValueInt(kFirstFrameRoomID, firstFrameRoom)) {
    // Removed before the attempt: if EnterBuilding refuses the room, the camera stays outdoors and
    // doesn't try again every frame.
    RemoveProperty(kFirstFrameRoomID);
    auto* room = firstFrameRoom != 0
                     ? yarvo::DynamicCast<cl_Room>(world->GetObjectByID(firstFrameRoom))
                     : nullptr;
    if (room) EnterBuilding(room->GetBuilding(), room);
  }
  // The cutscene cameras move whether or not one is shown.
  if (auto* cutscene = yarvo::DynamicCast<cl_CutsceneCameraMode>(GetChildAt(CAMMODE_CUTSCENE)))
    cutscene->ProcessBackgroundMovement(elapsed);
  cl_Room* shown = GetRoom();
  world->SetValueInt(kCameraLastRoomID, shown ? shown->GetID() : 0);
  return playcore::cl_CameraCtrl::RenderFrame(time, elapsed);
}

EventReturnType cl_OrvelCameraCtrl::InputEvent(playcore::cl_InputEvent* event) {
  if (!event) return playcore::EVENT_NOT_HANDLED;
  // Judged once for the whole event, also after an Unlock within it.
  bool const locked = GetValueInt(kCamMode) == CAMMODE_LOCKED;
  playcore::i_Game* const game = GetGame();
  bool const cheats = game && game->GetSettingInt("DEBUG", "CheatsEnabled", 0) > 0;
  char const* const name = event->m_Identifier.GetBuffer() ? event->m_Identifier.GetBuffer() : "";
  auto const is = [name](char const* action) { return std::strcmp(name, action) == 0; };
  int const key = event->m_spInputData ? event->m_spInputData->GetInputClass() : 0;
  using C = shellkit::cl_DeviceConstants;

  if (event->m_EventType == shellkit::EN_DEVICE_BUTTONPRESSED) {
    // The developer trees show the whole node tree: for cheating sessions only.
    if (cheats && key == C::DEVICEINPUT_KEYBOARD_OEM3) {
      // From any open tree this key closes: 0 becomes 1, while 1, 2 and 3 become 0.
      m_iTreeViewMode = m_iTreeViewMode == 0 ? 1 : 0;
      ChangeTreeViewMode(m_iTreeViewMode);
      return playcore::EVENT_NOT_HANDLED;
    }
    if (cheats && key == C::DEVICEINPUT_KEYBOARD_OEM1) {
      // Steps through the trees without a closed state: 0 to 1, 1 to 2, 2 to 3, and 3 back to 1.
      m_iTreeViewMode = m_iTreeViewMode + 1 > 3 ? 1 : m_iTreeViewMode + 1;
      ChangeTreeViewMode(m_iTreeViewMode);
      return playcore::EVENT_NOT_HANDLED;
    }
    if (is("SHOW_CAMERA_INFO") && m_bCtrl) {
      if (GetWorld() && m_pCameraMode) {
        services::cl_Vector3 const eye = m_pCameraMode->GetEyePos();
        services::cl_Vector3 rotation;
        m_pCameraMode->GetRotation(rotation);
        cl_OrvelWorld::ShowHudSystemMessage(nullptr, "Pos: %1f/%2f/%3f   Angle: %4f/%5f", eye.x,
                                            eye.y, eye.z, rotation.x, rotation.y);
      }
      return playcore::EVENT_NOT_HANDLED;
    }
    if (is("CAM_NORTH")) {
      if (IsTerrain()) {
        SetYRot(180.0f);
      } else {
        // The quadrat mode turns back to its room's start view.
        ResetQuadratPosition(GetChildAt(CAMMODE_INDOOR_QUADRAT));
      }
      return playcore::EVENT_NOT_HANDLED;
    }
    if (is("CAM_TOGGLE") && cheats) {
      // Without a modifier the key leads to the normal outdoor camera; Ctrl is asked before Shift,
      // so with both held the free camera wins.
      en_CamMode mode = CAMMODE_NORMAL;
      char const* text = "@LCameraMode_Normal@TOutdoor camera";
      if (m_bCtrl) {
        mode = CAMMODE_FREE;
        text = "@LCameraMode_Free@TFree camera";
      } else if (m_bShift) {
        mode = CAMMODE_FIXED;
        text = "@LCameraMode_Fixed@TFixed outdoor camera";
      }
      if (GetWorld()) {
        cl_OrvelWorld::t_Argument const none{};
        cl_OrvelWorld::ShowHudSystemMessage(nullptr, text, none, none, none, none, none);
      }
      playcore::cl_CameraMode* const old = m_pCameraMode;
      if (mode != GetValueInt(kCamMode)) SwitchToMode(mode);
      if (old && m_pCameraMode) {
        // The new mode takes over pivot and rotation after its SetupMode has run, so the view
        // carries on from where the old mode stood instead of from the new mode's start pose.
        m_pCameraMode->SetPivot(old->GetPivot());
        services::cl_Vector3 rotation;
        if (old->GetRotation(rotation)) m_pCameraMode->SetRotation(rotation);
      }
      return playcore::EVENT_NOT_HANDLED;
    }
    if (is("MOUSE_MB") || is("MOUSE_RB")) {
      (is("MOUSE_MB") ? m_bMouseMB : m_bMouseRB) = true;
      // The button is noted in any case, but the cursor is pinned to its place only when the
      // camera isn't locked and the application has the focus.
      if (!locked && IsApplicationActive()) {
        if (cl_OrvelWorld* world = GetWorld())
          world->LockMousePos(true, false, static_cast<int>(m_fCursorX),
                              static_cast<int>(m_fCursorY));
      }
      return playcore::EVENT_NOT_HANDLED;
    }
  } else if (event->m_EventType == shellkit::EN_DEVICE_BUTTONRELEASED &&
             (is("MOUSE_MB") || is("MOUSE_RB"))) {
    (is("MOUSE_MB") ? m_bMouseMB : m_bMouseRB) = false;
    // With user unlocking on, releasing either button ends the lock. Context -1 fits every owner,
    // and Unlock does nothing when the camera isn't locked.
    if (GetValueInt(kUserUnlockable) == 1) Unlock(-1);
    if (!locked && IsApplicationActive()) {
      if (cl_OrvelWorld* world = GetWorld()) world->LockMousePos(m_bMouseLocked, false, -1, -1);
    }
    return playcore::EVENT_CONSUMED;
  }
  return playcore::cl_CameraCtrl::InputEvent(event);
}

void cl_OrvelCameraCtrl::ResetStates() {
  playcore::cl_CameraCtrl::ResetStates();
  // Uses only a world that GetWorld has already found and starts no search of its own. Init calls
  // this early, when there may be none; the mouse state is then not passed on, and Enable does so
  // later.
  if (cl_OrvelWorld* world = m_World.Get()) world->LockMousePos(m_bMouseLocked, false, -1, -1);
}

void cl_OrvelCameraCtrl::LockMouse(bool lock, bool second) {
  playcore::cl_CameraCtrl::LockMouse(lock, second);
  if (cl_OrvelWorld* world = m_World.Get()) world->LockMousePos(m_bMouseLocked, second, -1, -1);
}

// ---- modes

void cl_OrvelCameraCtrl::SwitchToMode(en_CamMode mode) {
  auto* next = yarvo::DynamicCast<playcore::cl_CameraMode>(GetChildAt(mode));
  // A missing mode class or the mode already running leaves everything as it is, CamMode included,
  // so callers can't take the switch for granted.
  if (!next || next == m_pCameraMode) return;
  SetValueInt(kCamMode, mode);
  playcore::cl_CameraMode* const previous = m_pCameraMode;
  // Done before the change, while the cutscene mode is still at hand as the previous one. For the
  // same reason EnterCutscene sets its camera only after switching.
  ClearCutsceneCamera(previous);
  SetCameraMode(next);
  // The new mode learns its predecessor here; the flight into a building, for one, goes on showing
  // that mode's pose until the room is ready.
  next->SetupMode(previous);
}

void cl_OrvelCameraCtrl::SwitchToRoomMode(cl_Room* room) {
  if (!room) return;
  cl_Building* building = room->GetBuilding();
  // A cutscene running in the building goes before the room's own camera. EnterCutscene compares
  // the camera's area with the current one, so RoomID must already name this room when this method
  // is called; both flight modes set it first.
  if (cl_Cutscene* cutscene = BuildingCutscene(building)) {
    if (EnterCutscene(cutscene)) return;
  }
  char const* type = room->GetCameraType().GetBuffer() ? room->GetCameraType().GetBuffer() : "";
  if (std::strcmp(type, "RHOMBUS") == 0) {
    SwitchToMode(CAMMODE_INDOOR_RHOMBUS);
  } else if (std::strcmp(type, "QUADRAT") == 0) {
    SwitchToMode(CAMMODE_INDOOR_QUADRAT);
  } else {
    SwitchToMode(CAMMODE_FREE);
    // A room of another camera type has no grid to move on, so the free camera starts at the
    // origin of its scene, and InitRoomGrid below then does nothing.
    SetPos(services::cl_Vector3(0.0f, 0.0f, 0.0f));
  }
  InitRoomGrid(m_pCameraMode, room);
}

// ---- areas

bool cl_OrvelCameraCtrl::SetTerrainCamera(services::cl_Vector3 pivot, float zoom, float yRotation) {
  // The pose goes to the outdoor mode itself, whether or not it is current, so it can be set while
  // the camera is indoors. The fixed camera is only the fallback. A yRotation or zoom of -1 means
  // that the mode keeps its value.
  playcore::cl_CameraMode* mode =
      yarvo::DynamicCast<cl_OrvelViewportCameraMode>(GetChildAt(CAMMODE_NORMAL));
  bool const viewport = mode != nullptr;
  if (!mode) mode = yarvo::DynamicCast<cl_OrvelFixedCameraMode>(GetChildAt(CAMMODE_FIXED));
  if (!mode) return false;
  mode->SetPivot(pivot);
  if (yRotation != -1.0f) mode->SetYRot(yRotation);
  if (zoom != -1.0f) mode->SetZoom(zoom);
  if (viewport) ResetViewportTilt(mode);
  return true;
}

bool cl_OrvelCameraCtrl::EnterBuilding(cl_Building* building, cl_Room* room) {
  cl_OrvelWorld* world = GetWorld();
  if (!world) return false;
  int const camMode = GetValueInt(kCamMode);
  // A flight under way can't be redirected; the caller has to wait until it has arrived or been
  // left.
  if (camMode == CAMMODE_TRANSITION_TO_INDOOR || camMode == CAMMODE_TRANSITION_BETWEEN_ROOMS ||
      !building)
    return false;
  if (!room) room = BuildingMainRoom(building);
  if (!room) return false;
  // Following a sim ends even if the entry is refused below.
  world->SetFollowMe(nullptr);
  if (!BuildingCanBeEnteredCamera(building, world->GetLocalPlayerDynasty())) {
    cl_OrvelWorld::t_Argument const none{};
    cl_OrvelWorld::ShowHudQuickMessage(DynastyObject(world->GetLocalPlayerDynasty()),
                                       "@L_INTERFACE_CAMERA_NOTALLOWEDTOENTERBUILDING", none, none,
                                       none, none, none);
    return false;
  }
  if (room->GetID() == GetValueInt(kRoomID)) return false;
  cl_Room* const current = GetRoom();
  cl_Building* const currentBuilding = current ? current->GetBuilding() : nullptr;
  StopBlend();
  if (current && currentBuilding == building) {
    // Taken before SwitchToMode replaces it, since the flight needs the mode it comes from.
    playcore::cl_CameraMode* const previous = m_pCameraMode;
    // Within one building its view stays open, so no command is sent. RoomID still names the old
    // room here; InitTransition reads it as the room being left, and the flight sets the new one
    // on arrival.
    SwitchToMode(CAMMODE_TRANSITION_BETWEEN_ROOMS);
    StartRoomTransition(GetChildAt(CAMMODE_TRANSITION_BETWEEN_ROOMS), previous, room);
    return true;
  }
  playcore::i_Game* const game = GetGame();
  // Coming from another building, its view is closed first, so that only the new building's view
  // is left open.
  if (current && currentBuilding) {
    DispatchRoomView(game, BuildingObject(currentBuilding)->GetID(), 0,
                     cl_BuildingCommand::EN_CODE_VIEW_CLOSE);
    current->SetViewed(false);
  }
  // The flight waits for the path data that this command switches on. It runs with the simulation,
  // so the room isn't ready when this method returns.
  DispatchRoomView(game, BuildingObject(building)->GetID(), static_cast<uint32_t>(room->GetID()),
                   cl_BuildingCommand::EN_CODE_VIEW_OPEN);
  cl_HUDGameEvent area(cl_HUDGameEvent::EN_TYPE_CAMERA_AREA);
  area.m_ObjectID = BuildingObject(building)->GetID();
  area.SendToHud();
  SwitchToMode(CAMMODE_TRANSITION_TO_INDOOR);
  // RoomID is not touched: until arrival it still names the place left, 0 if that was the terrain.
  // Whoever needs the target must ask IsFlyingIndoors and IndoorFlightTarget, as EnterTerrain
  // does.
  StartIndoorTransition(GetChildAt(CAMMODE_TRANSITION_TO_INDOOR), room);
  world->SetCameraIsIndoor(true);
  SetSceneLighting(m_spCamera, kIndoorLighting);
  return true;
}

bool cl_OrvelCameraCtrl::EnterTerrain() {
  cl_OrvelWorld* world = GetWorld();
  if (!world) return false;
  int const roomID = GetValueInt(kRoomID);
  bool const cutsceneShown = m_pCameraMode && m_pCameraMode == GetChildAt(CAMMODE_CUTSCENE);
  // A flight into a building is left like the room it flies to: EnterBuilding opened that
  // building's view (and closed the view of the room it came from), so that view is the one to
  // close; else it would stay open, or a flight from the terrain could never be left.
  bool const flying = IsFlyingIndoors();
  if (roomID == 0 && m_pCameraMode && !cutsceneShown && !flying) return false;  // outdoors already
  if (roomID != 0 || cutsceneShown || flying) {
    // Leaving the room, or the cutscene camera as if it were one.
    cl_Room* room = flying        ? IndoorFlightTarget()
                    : roomID != 0 ? yarvo::DynamicCast<cl_Room>(world->GetObjectByID(roomID))
                                  : nullptr;
    cl_Building* building = room ? room->GetBuilding() : nullptr;
    // A cutscene left outdoors has no room and so no view to close; only the HUD is told.
    if (building) {
      DispatchRoomView(GetGame(), BuildingObject(building)->GetID(),
                       static_cast<uint32_t>(room->GetID()),
                       cl_BuildingCommand::EN_CODE_VIEW_CLOSE);
    }
    cl_HUDGameEvent area(cl_HUDGameEvent::EN_TYPE_CAMERA_AREA);
    area.m_ObjectID = 0;
    area.SendToHud();
    if (room) room->SetViewed(false);
  }
  if (m_spCamera) {
    // A world shown without a display has no scene: the camera keeps the one it has.
    if (drawcore::i_Scene3D* scene = world->GetScene3D()) m_spCamera->SetScene(scene);
    if (auto* outdoor =
            yarvo::DynamicCast<cl_OrvelViewportCameraMode>(GetChildAt(CAMMODE_NORMAL))) {
      // Scene and pose change together, so the terrain isn't shown from the indoor position until
      // the outdoor mode next moves the camera.
      m_spCamera->SetPosition(outdoor->GetEyePos());
      m_spCamera->SetRotationMatrix(outdoor->GetRotationMatrix());
    }
  }
  if (playcore::i_Game* game = GetGame()) {
    cl_SmartPointer<playcore::cl_Command> music = new playcore::cl_Command();
    music->SetValueString("Type", "StartOutdoorMusic");
    game->DispatchCommand(*music);
  }
  world->SetCameraIsIndoor(false);
  UpdateSoundSources(world, 0);
  // Once the normal mode is current and RoomID is 0, a further call finds the camera outdoors and
  // returns false, so music and commands aren't sent twice.
  SwitchToMode(CAMMODE_NORMAL);
  SetValueInt(kRoomID, 0);
  StopBlend();
  world->ProcessCameraSceneChange(world->GetScene3D());
  SetSceneLighting(m_spCamera, kOutdoorLighting);
  return true;
}

bool cl_OrvelCameraCtrl::IsIndoor() {
  int const room = GetValueInt(kRoomID);
  if (room == 0) return false;
  cl_OrvelWorld* world = GetWorld();
  // RoomID may also hold the terrain's own ID, which counts as outdoors. Without a world this
  // can't be told apart, and a RoomID other than 0 counts as indoors.
  return !world || room != world->GetTerrainID();
}

int cl_OrvelCameraCtrl::GetCurrentAreaID() {
  int const room = GetValueInt(kRoomID);
  // Unlike RoomID, the area outdoors is the terrain's ID and not 0, or -1 without a world.
  // Cutscene cameras name their area in this form.
  if (room != 0) return room;
  cl_OrvelWorld* world = GetWorld();
  return world ? world->GetTerrainID() : -1;
}

cl_Room* cl_OrvelCameraCtrl::GetRoom() {
  int const room = GetValueInt(kRoomID);
  cl_OrvelWorld* world = room != 0 ? GetWorld() : nullptr;
  return world ? yarvo::DynamicCast<cl_Room>(world->GetObjectByID(room)) : nullptr;
}

cl_OrvelWorld* cl_OrvelCameraCtrl::GetWorld() {
  // As long as no world is held, each call searches the node tree again, so the controller may
  // exist before its world; callers must expect null.
  if (cl_OrvelWorld* world = m_World.Get()) return world;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* world =
      core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
  m_World = world;
  return world;
}

// ---- locking and cutscenes

void cl_OrvelCameraCtrl::Lock(int area, services::cl_Vector3 const& pivot,
                              services::cl_Vector3 const& rotation, int context) {
  cl_OrvelWorld* world = GetWorld();
  if (!world) return;
  // Brings the area into RoomID's form, where the terrain is 0. With terrain ID 7, a lock for area
  // 7 is compared as 0 and applies when the camera is outdoors.
  if (area == world->GetTerrainID()) area = 0;
  // A lock applies only where the camera is.
  if (GetValueInt(kRoomID) != area) return;
  // A second lock only moves the camera. Noting the mode again would store CAMMODE_LOCKED itself,
  // and Unlock would have no mode to return to.
  if (GetValueInt(kCamMode) != CAMMODE_LOCKED) {
    SetValueInt(kCamModeBeforeLock, GetValueInt(kCamMode));
    SwitchToMode(CAMMODE_LOCKED);
  }
  SetValueInt(kCutsceneContextID, context);
  // The switch fails if the mode's class is absent; pivot and rotation must not then go to the
  // player's own mode.
  if (IsLockedModeCurrent()) {
    m_pCameraMode->SetPivot(pivot);
    m_pCameraMode->SetRotation(rotation);
  }
}

void cl_OrvelCameraCtrl::LockLookAt(services::cl_Vector3 const& target, int context) {
  if (!IsLockedModeCurrent() || !IsLockContext(context)) return;
  services::cl_Vector3 const d = target - m_pCameraMode->GetPivot();
  float const h = std::sqrt(d.x * d.x + d.z * d.z);
  float const length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length <= 0.0f) return;
  services::cl_Vector3 rotation;
  m_pCameraMode->GetRotation(rotation);
  // Straight above or below the eye no heading follows from the target: the current one stays.
  if (h > 0.0f) {
    // The heading is measured from the z axis. ACos gives 0 to 180 degrees only, so the sign of
    // d.x picks the side. For d = (-1, 0, 0) ACos(0) gives 90, the sign makes it -90, and the wrap
    // gives -90 + 360 - 360 * floor(270 / 360) = 270, within 0 to 360.
    float yaw = services::dm::ACos(d.z / h) * kDegreesPerRadian;
    if (d.x / h < 0.0f) yaw = -yaw;
    yaw = yaw + 360.0f - 360.0f * std::floor((yaw + 360.0f) / 360.0f);
    rotation.y = yaw;
  }
  rotation.x = services::dm::ACos(h / length) * kDegreesPerRadian;
  rotation.z = 0.0f;
  m_pCameraMode->SetRotation(rotation);
}

void cl_OrvelCameraCtrl::Unlock(int context) {
  if (GetValueInt(kCamMode) != CAMMODE_LOCKED || !IsLockContext(context)) return;
  // The old mode's SetupMode runs again. A quadrat room thereby resumes the pose remembered in the
  // room, while a rhombus room starts again at its corner 0.
  SwitchToMode(static_cast<en_CamMode>(GetValueInt(kCamModeBeforeLock)));
}

void cl_OrvelCameraCtrl::EnableUserUnlock(bool enable) {
  SetValueInt(kUserUnlockable, enable ? 1 : 0);
}

bool cl_OrvelCameraCtrl::IsLocked() {
  int const mode = GetValueInt(kCamMode);
  // Counts a cutscene camera as locked too, whereas Lock, Unlock and InputEvent look at
  // CAMMODE_LOCKED alone.
  return mode == CAMMODE_LOCKED || mode == CAMMODE_CUTSCENE;
}

bool cl_OrvelCameraCtrl::EnterCutscene(cl_Cutscene* cutscene) {
  auto* mode = yarvo::DynamicCast<cl_CutsceneCameraMode>(GetChildAt(CAMMODE_CUTSCENE));
  cl_CutsceneCamera* camera = cutscene ? cutscene->GetCamera() : nullptr;
  // Refused before anything is changed, so SwitchToRoomMode can go on with the room's own camera.
  if (!mode || !camera || camera->GetAreaID() != GetCurrentAreaID()) return false;
  if (kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode()) {
    if (m_spSavedSelection) {
      // The player's selection is set aside as links while the cutscene puts its participants in
      // its place; LeaveCutscene restores it.
      m_spSavedSelection->RemoveAllLinks();
      for (int i = 0; i < selection->GetLinkCnt(); ++i) {
        if (cl_RootRef* link = selection->GetLinkAt(i)) m_spSavedSelection->AddLink(*link);
      }
    }
    selection->RemoveAllLinks();
    cutscene->AddLocalPlayerParticipants(*selection);
  }
  SwitchToMode(CAMMODE_CUTSCENE);
  // This has to follow the switch, which clears the camera of a cutscene mode being left. It also
  // serves when the cutscene mode was current already and only the camera changes.
  mode->SetCutsceneCamera(camera);
  return true;
}

bool cl_OrvelCameraCtrl::LeaveCutscene() {
  auto* mode = yarvo::DynamicCast<cl_CutsceneCameraMode>(GetChildAt(CAMMODE_CUTSCENE));
  // Asks the current mode and not CamMode, so a call without a cutscene on show leaves the
  // selection alone.
  if (!mode || m_pCameraMode != mode) return false;
  mode->SetCutsceneCamera(nullptr);
  if (kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode()) {
    selection->RemoveAllLinks();
    if (m_spSavedSelection) {
      for (int i = 0; i < m_spSavedSelection->GetLinkCnt(); ++i) {
        if (cl_RootRef* link = m_spSavedSelection->GetLinkAt(i)) selection->AddLink(*link);
      }
      m_spSavedSelection->RemoveAllLinks();
    }
  }
  if (IsIndoor()) {
    cl_Room* room = GetRoom();
    cl_Building* building = room ? room->GetBuilding() : nullptr;
    cl_Cutscene* cutscene = BuildingCutscene(building);
    // If the building still has a cutscene with a camera, SwitchToRoomMode could enter it again
    // straight away; the camera goes outdoors instead.
    if (cutscene && cutscene->GetCamera())
      EnterTerrain();
    else
      SwitchToRoomMode(room);
  } else {
    // The cutscene mode is still current here, and that is what lets EnterTerrain run although
    // RoomID is 0.
    EnterTerrain();
  }
  return true;
}

void cl_OrvelCameraCtrl::RegisterCutsceneCamera(cl_CutsceneCamera* camera) {
  if (auto* mode = yarvo::DynamicCast<cl_CutsceneCameraMode>(GetChildAt(CAMMODE_CUTSCENE)))
    mode->Register(camera);
}

void cl_OrvelCameraCtrl::UnregisterCutsceneCamera(cl_CutsceneCamera* camera) {
  if (auto* mode = yarvo::DynamicCast<cl_CutsceneCameraMode>(GetChildAt(CAMMODE_CUTSCENE)))
    mode->Unregister(camera);
}

cl_Cutscene* cl_OrvelCameraCtrl::GetCutscene() {
  auto* mode = yarvo::DynamicCast<cl_CutsceneCameraMode>(GetChildAt(CAMMODE_CUTSCENE));
  if (!mode || m_pCameraMode != mode) return nullptr;
  cl_CutsceneCamera* camera = mode->GetActiveCutsceneCamera();
  return camera ? camera->GetCutscene() : nullptr;
}

bool cl_OrvelCameraCtrl::IsFlyingIndoors() const {
  // The first test matters when the mode's slot is empty: without it, no current mode and no child
  // would compare equal and pass for a flight.
  return m_pCameraMode && m_pCameraMode == GetChildAt(CAMMODE_TRANSITION_TO_INDOOR);
}

cl_Room* cl_OrvelCameraCtrl::IndoorFlightTarget() const {
  auto* flight =
      yarvo::DynamicCast<cl_TransitionToIndoorCameraMode>(GetChildAt(CAMMODE_TRANSITION_TO_INDOOR));
  // Null once the target room has gone, which RenderFrame takes as the sign to return to the
  // terrain.
  return flight ? flight->GetTargetRoom() : nullptr;
}

bool cl_OrvelCameraCtrl::IsLockedModeCurrent() const {
  // Judged by the class of the running mode and not by CamMode, so the pose setters in Lock and
  // LockLookAt can't reach another kind of mode.
  return yarvo::DynamicCast<cl_OrvelCutsceneCameraMode>(m_pCameraMode) != nullptr;
}

bool cl_OrvelCameraCtrl::IsLockContext(int context) const {
  int owner = -1;
  // Only two different real contexts clash: a lock of context 5 refuses 7 but accepts 5 and -1. A
  // lock made with -1, or no context noted at all, accepts everyone.
  if (GetValueInt(kCutsceneContextID, owner) && owner != -1 && context != -1 && owner != context)
    return false;
  return true;
}

// ---- other

cl_ObjectFadeMgr* cl_OrvelCameraCtrl::GetFadeMgr() {
  // The fade manager belongs to the normal outdoor mode and is reached there even while another
  // mode is current.
  auto* viewport = yarvo::DynamicCast<cl_OrvelViewportCameraMode>(GetChildAt(CAMMODE_NORMAL));
  return viewport ? viewport->GetFadeMgr() : nullptr;
}

// The setting 0 still gives 0.5, so the camera never stands still; the default 0.5 gives 1.5 and a
// setting of 1 gives 2.5.
float cl_OrvelCameraCtrl::GetSpeedFactor() const { return 2.0f * m_fScrollSpeed + 0.5f; }

void cl_OrvelCameraCtrl::ApplySpeedFactor() {
  // Scales the stored input in place, so it may run only once for each fresh set of values; a
  // second call would apply the factor twice.
  float const f = GetSpeedFactor();
  m_fMouseAxisX *= f;
  m_fMouseAxisY *= f;
  m_fBorderScrollX *= f;
  m_fBorderScrollY *= f;
  m_fKeyMoveX *= f;
  m_fKeyMoveY *= f;
}

bool cl_OrvelCameraCtrl::GetCustomCameraType(int id, services::cl_Vector3& position,
                                             services::cl_Vector3& rotation, int& next) {
  // Set before any lookup, so next is -1 on failure as well; position and rotation are then left
  // untouched.
  next = -1;
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = database ? database->GetTable(kPositionsTable) : nullptr;
  services::cl_Record const* row = table ? table->GetRecord(id) : nullptr;
  if (!row) return false;
  position =
      services::cl_Vector3(row->GetFloat("posx"), row->GetFloat("posy"), row->GetFloat("posz"));
  rotation =
      services::cl_Vector3(row->GetFloat("rotx"), row->GetFloat("roty"), row->GetFloat("rotz"));
  int const last = table->GetMaxRecordID();
  // Record IDs may have gaps, so the next one is searched for. With records 3, 4 and 7, ID 4 gives
  // 7, and ID 7 gives -1 as the last.
  for (int candidate = id + 1; candidate <= last; ++candidate) {
    if (table->GetRecord(candidate)) {
      next = candidate;
      break;
    }
  }
  return true;
}

bool cl_OrvelCameraCtrl::CheckLineOfSight(services::cl_Vector3 from, services::cl_Vector3 to) {
  services::cl_Vector3 dir = to - from;
  float const dist = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  // The direction gets length 1, so that the hit distances can be compared with dist.
  if (dist > 0.0f) dir = dir * (1.0f / dist);
  drawcore::i_Scene3D* scene = m_spCamera ? m_spCamera->GetScene() : nullptr;
  if (!scene) return true;
  drawcore::HitList hits;
  if (!scene->Collide(from, dir, kPickObjectsAndTerrain, 0, hits)) return true;
  cl_OrvelWorld* world = GetWorld();
  for (int i = 0; i < hits.GetSize(); ++i) {
    drawcore::st_CollisionHit const& hit = hits[i];
    if (!hit.m_spObject) continue;
    // A hit beyond the target can't hide it: with the target at 500, an object at 620 ends the
    // search with a free view. This holds only while the hits come nearest first.
    if (hit.m_Distance > dist) return true;
    if (IsGameObjectBlocking(world, *hit.m_spObject)) return false;
  }
  return true;
}

bool cl_OrvelCameraCtrl::CheckLineOfSight(services::cl_Vector3 to) {
  // Looks from the current mode's eye; with no mode there is nothing to look from, and the view
  // counts as free.
  return m_pCameraMode ? CheckLineOfSight(m_pCameraMode->GetEyePos(), to) : true;
}

void cl_OrvelCameraCtrl::ChangeTreeViewMode(int mode) {
  playcore::i_Game* game = GetGame();
  if (!game) return;
  // Each call sets all three modules, so at most one tree is enabled whatever mode came before: 1
  // is the tree view, 2 performance, 3 memory, and any other value turns all three off.
  if (mode == 1)
    game->EnableModule("TreeViewCtrl", 8);
  else
    game->DisableModule("TreeViewCtrl");
  // Only the tree view takes the input away from the camera; with the other two trees the camera
  // can still be moved.
  m_bCameraInputEnabled = mode != 1;
  if (mode == 2)
    game->EnableModule("PerformanceTree", 0);
  else
    game->DisableModule("PerformanceTree");
  if (mode == 3)
    game->EnableModule("MemoryTree", 0);
  else
    game->DisableModule("MemoryTree");
}

}  // namespace yarvo::orvelgameobjects
