// The building placement: the ghost at the cursor, its tint and frame, the right button's click
// or drag, turning, and the one build command a green click sends.
#include "orvelii/ObjectCreationController.h"

#include <cmath>
#include <cstdint>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/Log.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::orvelii {

// Lets the player place a building while the module is enabled. The type is set first, then Enable
// finds the camera, world and scene, shows the building areas and makes the ghost. Input events
// record mouse movement, held buttons and rotation, and RenderFrame turns these into a pick ray, a
// world check and a new pose. Both sides share m_Placement and m_bValid: a left click orders what
// the last checked frame stored there. Either a sent order or a short right click ends in Disable,
// which clears the type, so it must be set again before the next Enable.
YARVO_IMPLEMENT_CLASS(cl_ObjectCreationCtrl, playcore::cl_GameModule, 0)

namespace {

using orvelgameobjects::cl_OrvelWorld;
using services::cl_Vector3;

constexpr char const* kCameraNode = "\\Renderer\\MainCam";
constexpr char const* kCameraCtrl = "CameraCtrl";
cl_Vector3 const kValidColour(0.0f, 1.0f, 0.0f);
cl_Vector3 const kInvalidColour(1.0f, 0.0f, 0.0f);
// The frame particles' turn from the building's heading, corner by corner.
constexpr float kParticleTurn[4] = {180.0f, 90.0f, 0.0f, -90.0f};

services::cl_LogSystem* ObjectCreationCtrlLog() { return services::cl_LogSystem::GetInstance(); }

// An event without an identifier buffer matches no name, and the buffer is tested before the
// comparison runs.
bool Named(playcore::cl_InputEvent const& event, char const* name) {
  return event.m_Identifier.GetBuffer() && event.m_Identifier == name;
}

// Shown from the frame it is made: the ghost and its particles are previews of the scene.
void AddToScene(drawcore::i_Scene3D& scene, drawcore::i_Object3D& object) {
  object.SetActive(1);
  scene.AddObject(&object);
}

// Null is accepted because a ghost or particle model may have failed to load; callers pass their
// pointers without a test.
void Tint(drawcore::i_Object3D* object, cl_Vector3 const& colour) {
  if (!object) return;
  for (char const* name : {"Emissive", "Diffuse", "Ambient"})
    drawcore::cl_VectorProperty::SetValueVector(*object, name, colour);
}

}  // namespace

cl_ObjectCreationCtrl::cl_ObjectCreationCtrl() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 0);
  SetStdEvent(static_cast<int>(playcore::cl_InputEvent::m_cs), 0);
}

// The ghost goes first, while m_Scene can still be used to take it out of the scene. Exit runs
// only after a successful Init that has not been ended yet, so the base class is not exited twice.
cl_ObjectCreationCtrl::~cl_ObjectCreationCtrl() {
  DestroyGhost();
  if (m_bInitialised) Exit();
}

bool cl_ObjectCreationCtrl::Init(playcore::i_Game* game) {
  if (m_bInitialised) return false;
  cl_GameModule::Init(game);
  m_BuildingType = 0;
  m_bInitialised = true;
  return true;
}

bool cl_ObjectCreationCtrl::Exit() {
  if (!m_bInitialised) return false;
  cl_GameModule::Exit();
  m_bInitialised = false;
  return true;
}

// Each refusal goes through Disable, so a failed start leaves no camera, scene, ghost or area list
// from an earlier run. It also resets the building type to 0.
bool cl_ObjectCreationCtrl::Enable(int priority) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  m_Camera =
      core ? yarvo::DynamicCast<drawcore::i_Camera3D>(core->FindNode(kCameraNode, false)) : nullptr;
  // A missing core gives a null camera as well, so the lines after this check can use core without
  // testing it again.
  if (!m_Camera) {
    ObjectCreationCtrlLog()->LogWarning(
        "@OBJCR #W cl_ObjectCreationCtrl: no main camera; no placement");
    Disable();
    return false;
  }
  m_World = yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false));
  m_Scene = World() ? World()->GetScene3D() : nullptr;
  if (!m_Scene) {
    ObjectCreationCtrlLog()->LogWarning(
        "@OBJCR #W cl_ObjectCreationCtrl: no outdoor scene; no placement");
    Disable();
    return false;
  }
  // Areas and ghost both read m_BuildingType, and the ghost needs m_Scene, so they come after the
  // lookups above.
  ShowBuildingAreas();
  CreateGhost();
  m_bIgnoreNextInput = true;
  return cl_GameModule::Enable(priority);
}

// HideBuildingAreas and DestroyGhost must run before m_Scene is cleared: without a scene,
// DestroyGhost would drop its pointers but not remove the objects from the scene. m_Placement is
// left as it is, so the turn the player chose carries over to the next placement.
bool cl_ObjectCreationCtrl::Disable() {
  HideBuildingAreas();
  DestroyGhost();
  m_BuildingType = 0;
  m_Camera = nullptr;
  m_Scene = nullptr;
  m_bRightHeld = false;
  m_bRotateMode = false;
  return cl_GameModule::Disable();
}

// Before Enable the type is only stored, and Enable builds the ghost from it. While enabled, the
// old ghost is replaced at once.
void cl_ObjectCreationCtrl::SetBuildingType(int type) {
  m_BuildingType = type;
  if (GetValueInt("Enabled") == 1) CreateGhost();
}

drawcore::i_Object3D* cl_ObjectCreationCtrl::GetFrameParticle(int index) const {
  return index >= 0 && index < 4 ? m_spParticles[index].Get() : nullptr;
}

std::vector<orvelgameobjects::cl_AreaBuildings*> cl_ObjectCreationCtrl::GetShownAreas() const {
  std::vector<orvelgameobjects::cl_AreaBuildings*> shown;
  for (auto const& area : m_Areas)
    if (area) shown.push_back(area.Get());
  return shown;
}

// Without a device manager or input library x and y keep their values, so the caller goes on with
// the last known cursor position.
void cl_ObjectCreationCtrl::ReadCursor(int& x, int& y) {
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance();
  if (devices && devices->GetInputLibrary()) devices->GetInputLibrary()->GetMousePosition(x, y);
}

// ---- the ghost

void cl_ObjectCreationCtrl::CreateGhost() {
  DestroyGhost();
  drawcore::i_Scene3D* scene = m_Scene.Get();
  // A missing scene or model leaves no ghost, and RenderFrame then skips the placement check
  // altogether.
  if (!scene) return;
  // Model names come from the building table and our own constant, never from a peer.
  m_spGhost = orvelgameobjects::cl_Building::GetBuildingModelInstance(scene, m_BuildingType);
  if (!m_spGhost) return;
  AddToScene(*scene, *m_spGhost);
  drawcore::i_World3D* models = scene->GetWorld();
  for (auto& particle : m_spParticles) {
    particle = models ? models->LoadModel(kFrameParticle) : nullptr;
    if (!particle) continue;
    particle->SetScale(kParticleScale);
    particle->SetValueFloat("Alpha", kParticleAlpha);
    particle->SetValueInt("ZTest", 0);
    AddToScene(*scene, *particle);
  }
  // A new ghost always starts red.
  m_bValid = true;
  // SetPlacementValid tints only when the state changes. Setting m_bValid to true just before
  // makes this call a change, so the new models get their red even if the previous ghost was red
  // already.
  SetPlacementValid(false);
}

void cl_ObjectCreationCtrl::DestroyGhost() {
  // Only through the scene still known: an object's own link to its scene outlives the scene.
  drawcore::i_Scene3D* scene = m_Scene.Get();
  // The pointer is cleared last, since it keeps the object referenced while it leaves the scene
  // and its parent.
  auto drop = [scene](cl_SmartPointer<drawcore::i_Object3D>& object) {
    if (!object) return;
    if (scene && object->GetScene() == scene) scene->RemoveObject(object);
    if (object->GetParentObject()) object->Detach();
    object = nullptr;
  };
  drop(m_spGhost);
  for (auto& particle : m_spParticles) drop(particle);
}

// ---- placement

bool cl_ObjectCreationCtrl::UpdatePlacement() {
  drawcore::i_Camera3D* camera = m_Camera.Get();
  drawcore::i_Scene3D* scene = m_Scene.Get();
  cl_OrvelWorld* world = World();
  if (!camera || !scene || !world) {
    SetPlacementValid(false);
    return false;
  }
  ReadCursor(m_CursorX, m_CursorY);
  cl_Vector3 origin, direction;
  camera->GetPickRay(cl_Vector3(static_cast<float>(m_CursorX), static_cast<float>(m_CursorY), 0.0f),
                     origin, direction);
  drawcore::HitList hits;
  scene->Collide(origin, direction, kPickMask, 0, hits);
  if (hits.GetSize() == 0) {
    SetPlacementValid(false);
    return false;
  }
  // The farthest hit: the ground behind the ghost and whatever else stands in the way.
  m_Placement.position = hits[hits.GetSize() - 1].m_Point;
  // Copies, because CheckPosition also receives m_Placement itself; the inputs must not change
  // while it fills in the result.
  cl_Vector3 const position = m_Placement.position;
  cl_Vector3 const rotation = m_Placement.rotation;
  bool const valid = world->CheckPosition(world->GetLocalPlayerDynasty(), position, rotation,
                                          m_BuildingType, m_Placement);
  SetPlacementValid(valid);
  return valid;
}

// Tint and message follow changes of validity only, but the pose is set on each call, so a ghost
// that stays green still follows the cursor. The pose comes from the placed values, which may
// differ from the picked position and the asked rotation.
void cl_ObjectCreationCtrl::SetPlacementValid(bool valid) {
  if (valid != m_bValid) {
    cl_Vector3 const& colour = valid ? kValidColour : kInvalidColour;
    // An empty message takes the place of the reason the check showed for a red place.
    if (valid && World()) {
      cl_OrvelWorld::t_Arguments none(5);
      cl_OrvelWorld::ShowHudSystemMessage(nullptr, "", none);
    }
    Tint(m_spGhost, colour);
    for (auto& particle : m_spParticles) Tint(particle, colour);
    m_bValid = valid;
  }
  if (!m_spGhost) return;
  m_spGhost->SetPosition(m_Placement.placedPosition);
  if (m_Placement.alignToTerrain)
    m_spGhost->SetRotationMatrix(m_Placement.tiltMatrix);
  else
    m_spGhost->SetRotation(m_Placement.placedRotation);
}

// Has to follow UpdatePlacement, as it reads the corners and heading of the latest check. With a
// heading of 30 degrees the four particles face 210, 120, 30 and -60.
void cl_ObjectCreationCtrl::PlaceFrameParticles() {
  cl_OrvelWorld* world = World();
  if (!world || !world->GetTerrain()) return;
  for (int i = 0; i < 4; ++i) {
    if (!m_spParticles[i]) continue;
    m_spParticles[i]->SetPosition(m_Placement.corners[i]);
    m_spParticles[i]->SetRotation(
        cl_Vector3(0.0f, m_Placement.placedRotation.y + kParticleTurn[i], 0.0f));
  }
}

void cl_ObjectCreationCtrl::ShowBuildingAreas() {
  // Clears the list first, so that enabling twice does not list an area twice.
  HideBuildingAreas();
  cl_OrvelWorld* world = World();
  if (!world) return;
  for (int s = 0; s < world->GetSettlementCount(); ++s) {
    orvelgameobjects::cl_Settlement* town = world->GetSettlement(s);
    int const count = town ? town->GetAreaBuildingsCount() : 0;
    for (int a = 0; a < count; ++a) {
      auto* area =
          yarvo::DynamicCast<orvelgameobjects::cl_AreaBuildings>(town->GetAreaBuildings(a));
      if (!area) continue;
      area->Show();
      // The preview marks the plots this type could take; the ghost keeps its own pose.
      cl_Vector3 position = m_Placement.placedPosition;
      cl_Vector3 rotation = m_Placement.placedRotation;
      area->PositionBuilding(m_BuildingType, position, rotation, 0, nullptr, true);
      m_Areas.emplace_back(area);
    }
  }
}

void cl_ObjectCreationCtrl::HideBuildingAreas() {
  for (auto& area : m_Areas)
    if (area) area->Hide();
  m_Areas.clear();
}

// Returns false, with nothing sent, if the world, the local dynasty or the game is missing. True
// means the command was dispatched, not that the building stands.
bool cl_ObjectCreationCtrl::OrderBuilding() {
  cl_OrvelWorld* world = World();
  playcore::i_Game* game = GetGame();
  if (!world || !world->GetLocalPlayerDynasty() || !game) return false;
  cl_SmartPointer<orvelgameobjects::cl_BuildBuildingCommand> order =
      new orvelgameobjects::cl_BuildBuildingCommand();
  orvelgameobjects::cl_OrvelObject* builder = m_pHud ? m_pHud->GetActiveCharacter() : nullptr;
  // -1 stands for no active character, which includes a missing HUD.
  order->SetOwnerID(builder ? builder->GetID() : -1);
  order->SetProto(static_cast<int16_t>(m_BuildingType));
  // The picked point and the asked rotation: every peer places the building from these.
  order->SetPosition(m_Placement.position);
  order->SetRotation(m_Placement.rotation);
  game->DispatchCommand(static_cast<playcore::cl_Command&>(*order));
  return true;
}

// ---- events

playcore::EventReturnType cl_ObjectCreationCtrl::RenderFrame(float, float step) {
  if (m_bRightHeld) {
    playcore::i_Game* game = GetGame();
    // The step is divided by the game speed so that fast play does not turn a click into a long
    // press: at speed 2 a step of 0.1 counts as 0.05.
    float const speed = game ? game->GetSimulationSpeed() : 1.0f;
    // Real seconds: a paused game (speed 0) counts the step as it is.
    m_fPressTime += speed > 0.0f ? step / speed : step;
  }
  if (m_bMouseMoved && m_spGhost) {
    UpdatePlacement();
    PlaceFrameParticles();
  }
  return playcore::EVENT_NOT_HANDLED;
}

playcore::EventReturnType cl_ObjectCreationCtrl::InputEvent(playcore::cl_InputEvent* event) {
  // Typically the click that chose the building.
  if (m_bIgnoreNextInput) {
    m_bIgnoreNextInput = false;
    return playcore::EVENT_NOT_HANDLED;
  }
  // Cleared by each event and set again only by a cursor move, so a frame after a button event
  // does not pick again until the mouse moves.
  m_bMouseMoved = false;
  if (!event) return playcore::EVENT_NOT_HANDLED;
  playcore::EventReturnType result = playcore::EVENT_NOT_HANDLED;
  bool const pressed = event->m_EventType == shellkit::EN_DEVICE_BUTTONPRESSED;
  bool const released = event->m_EventType == shellkit::EN_DEVICE_BUTTONRELEASED;

  if (Named(*event, "MOUSE_LB") && pressed && !m_bRightHeld && m_bValid) {
    // The order must go out before Disable, which resets the type it carries. If it cannot be
    // sent, placement stays active and the click is left unhandled.
    if (!OrderBuilding()) return playcore::EVENT_NOT_HANDLED;
    Disable();
    result = playcore::EVENT_CONSUMED;
  }

  bool const rightButton = Named(*event, "MOUSE_RB");
  if (rightButton || Named(*event, "MENU_TOGGLE")) {
    if (pressed) {
      m_bRightHeld = true;
      m_fPressTime = 0.0f;
      m_fMovement = 0.0f;
      // The in-game menu does not open while placing.
      if (!rightButton) result = playcore::EVENT_CONSUMED;
    } else if (released) {
      m_bRightHeld = false;
      // Both limits must hold for a click. Time alone would let a quick drag cancel the placement,
      // and movement alone a long, still press.
      if (m_fPressTime < kClickTime && m_fMovement < kClickMovement && World()) {
        cl_OrvelWorld::t_Arguments none(5);
        cl_OrvelWorld::ShowHudSystemMessage(nullptr, "", none);
        Disable();
        playcore::i_Game* game = GetGame();
        // The release is reported as consumed, so CameraCtrl is handed it directly; the matching
        // press was left unhandled here. MENU_TOGGLE is not passed on.
        if (playcore::cl_GameModule* camera =
                rightButton && game ? game->GetModuleByName(kCameraCtrl) : nullptr)
          camera->InputEvent(event);
        return playcore::EVENT_CONSUMED;
      }
      // A long or moving press was a camera drag.
    }
  }

  if (Named(*event, "TOGGLE_CTRL")) {
    if (pressed) {
      m_bRotateMode = true;
      if (cl_OrvelWorld* world = World()) world->LockMousePos(true, false, -1, -1);
    } else if (released) {
      m_bRotateMode = false;
      if (cl_OrvelWorld* world = World()) world->LockMousePos(false, false, -1, -1);
    }
  }

  bool const moveX = Named(*event, "CAM_MOVE_X");
  if (moveX || Named(*event, "CAM_MOVE_Y")) {
    m_bMouseMoved = true;
    if (m_bRightHeld) {
      // Absolute values are summed over both axes, so moving 3 one way and 3 back counts as 6 and
      // not as standing still.
      m_fMovement += std::fabs(event->m_Value1);
      ObjectCreationCtrlLog()->LogInfo("@OBJCR m_fMovement: %f", m_fMovement);
    }
    // Turning needs the rotate key held and the right button up, and does not apply to waterside
    // places. It changes the asked rotation only; the ghost turns at the next frame's check.
    if (moveX && m_bRotateMode && !m_bRightHeld && !m_Placement.isWaterSide &&
        event->m_EventType == shellkit::EN_DEVICE_MOVEMENT)
      m_Placement.rotation.y += event->m_Value1;
  }

  m_bIgnoreNextInput = false;
  return result;
}

}  // namespace yarvo::orvelii
