// The player's view as the world keeps it: the camera jump positions, the remembered outdoor
// camera, the HUD's selection, the mouse lock and the outdoor scene's return. All of it is one
// player's and never part of the simulation: the jump positions reach every peer as remote key
// commands, but each peer's camera and selection are its own.
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/SoundEngine.h"
#include "KindOfName.h"
#include "MainCameraLookup.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"
#include "playcore/SimObject.h"
#include "playcore/Sprite.h"
#include "playcore/WindowManager.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char const* kSelectSample = "hud/SelectClick.wav";
// How long the sims' models blend into their pose when the outdoor scene returns.
constexpr float kModelBlendTime = 0.01f;
// SetLastCamera pairs these names with its values by index, so the order (position x, y, z, then
// rotation x, y, z) must stay the same in both places.
constexpr char const* kLastCamera[6] = {"LastCameraPosX", "LastCameraPosY", "LastCameraPosZ",
                                        "LastCameraRotX", "LastCameraRotY", "LastCameraRotZ"};

kernel::cl_Core* Core() { return kernel::cl_Core::PeekInstance(); }

playcore::i_Game* OrvelWorldCameraGame() {
  kernel::cl_Core* core = Core();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
              : nullptr;
}

// Looked up by module name at each call and kept nowhere. The result is null without a core, a
// game or a module of this type, so callers test it before use.
cl_OrvelCameraCtrl* Camera() {
  playcore::i_Game* game = OrvelWorldCameraGame();
  return game ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl"))
              : nullptr;
}

// A room hangs under its building in the node tree.
cl_Building* OrvelWorldCameraBuildingOf(playcore::cl_SimObject* room) {
  return room ? yarvo::DynamicCast<cl_Building>(
                    room->GetNearestAncestorByType(static_cast<int>(cl_Building::m_cs)))
              : nullptr;
}

// The six "LastCamera" properties a room or the terrain keeps for the camera's return.
void SetLastCamera(kernel::cl_PropertyHolder& area, services::cl_Vector3 const& position,
                   services::cl_Vector3 const& rotation) {
  float const values[6] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z};
  for (int i = 0; i < 6; ++i) area.SetValueFloat(kLastCamera[i], values[i]);
}

}  // namespace

// The position is only a filler, as m_bStored is what RecallJumpPosition tests. Object IDs,
// rotation and zoom are left as they are.
void cl_OrvelWorld::InitJumpPositions() {
  for (t_JumpPosition& jump : m_JumpPositions) {
    jump.m_Position = services::cl_Vector3(-1.0f, -1.0f, -1.0f);
    jump.m_bStored = false;
  }
}

// An index below 0 or from kJumpPositionCount on gives null, which callers use as their range
// check.
cl_OrvelWorld::t_JumpPosition const* cl_OrvelWorld::GetJumpPosition(int index) const {
  return index >= 0 && index < kJumpPositionCount ? &m_JumpPositions[index] : nullptr;
}

cl_OrvelWorld::t_JumpPosition* cl_OrvelWorld::GetJumpPosition(int index) {
  return index >= 0 && index < kJumpPositionCount ? &m_JumpPositions[index] : nullptr;
}

// Fills a slot in one of two forms. Without cameraView it keeps the IDs of the selected objects;
// with it, the ID of the camera's current area plus position, rotation and zoom. If no ID was
// found either way, the view is stored with an empty list, which RecallJumpPosition reads as a
// free camera view.
void cl_OrvelWorld::SetJumpPositions(int index, bool cameraView) {
  cl_OrvelCameraCtrl* camera = Camera();
  t_JumpPosition* jump = GetJumpPosition(index);
  // Tested before the sound and the clearing, so a call that can't store anything is silent and
  // keeps the slot's old content.
  if (!camera || !jump) return;
  drawcore::cl_SoundEngine::GetInstance()->DoSingleShotSample(kSelectSample, 1.0f, 1, nullptr);
  jump->m_ObjectIDs.clear();
  if (!cameraView) {
    if (kernel::cl_CoreNode* selection = GetSelectionNode()) {
      for (int i = 0; i < selection->GetLinkCnt(); ++i) {
        if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(selection->GetLinkAt(i))) {
          jump->m_ObjectIDs.push_back(object->GetID());
        }
      }
    }
    // A stored selection ends here and leaves the slot's position, rotation and zoom at their
    // older values. An empty selection goes on and stores the view instead.
    if (!jump->m_ObjectIDs.empty()) {
      jump->m_bStored = true;
      return;
    }
  } else if (playcore::cl_SimObject* area = GetObjectByID(camera->GetCurrentAreaID())) {
    jump->m_ObjectIDs.push_back(area->GetID());
  }
  GetCameraPosition(jump->m_Position);
  camera->GetRotation(jump->m_Rotation);
  camera->GetZoom(jump->m_fZoom);
  jump->m_bStored = true;
}

// Recalling a stored selection works in two steps: the first call selects the objects, and a call
// that finds them selected moves the camera. With IDs 12 and 40 stored and nothing selected, the
// first recall links both; the second finds both linked and goes to the first that still exists. A
// stored area skips the selecting step.
void cl_OrvelWorld::RecallJumpPosition(int index) {
  t_JumpPosition const* jump = GetJumpPosition(index);
  cl_OrvelCameraCtrl* camera = Camera();
  if (!jump || !jump->m_bStored || !camera) return;
  if (jump->m_ObjectIDs.empty()) {
    // A free view belongs to no object, so the followed one is dropped before the camera is
    // placed.
    m_iFollowMeID = -1;
    camera->SetZoom(jump->m_fZoom);
    camera->SetRotation(jump->m_Rotation);
    camera->SetPos(jump->m_Position);
    return;
  }
  kernel::cl_CoreNode* selection = GetSelectionNode();
  if (!selection) return;
  // Selected already when each remembered object is linked; an area (terrain, room) counts as
  // selected, since nobody selects one.
  bool selected = true;
  // The test runs one way only: further selected objects don't matter. With 12 stored and 12 and
  // 40 selected, the slot counts as selected.
  for (int32_t id : jump->m_ObjectIDs) {
    playcore::cl_SimObject* object = GetObjectByID(id);
    if (IsKindOfName(object, "cl_Terrain") || IsKindOfName(object, "cl_Room")) break;
    bool linked = false;
    for (int i = 0; i < selection->GetLinkCnt() && !linked; ++i) {
      auto* held = yarvo::DynamicCast<cl_OrvelObject>(selection->GetLinkAt(i));
      linked = held && held->GetID() == id;
    }
    if (!linked) {
      selected = false;
      break;
    }
  }
  // During a cutscene a recall leaves the HUD's selection alone.
  if (camera->GetCutscene()) {
    if (!selected) MoveCameraToJumpPosition(*jump);
    return;
  }
  if (!selected) {
    SelectJumpPosition(*jump);
    return;
  }
  // False also comes back when the camera was set to follow an object, and then the stored objects
  // are linked afresh.
  if (!MoveCameraToJumpPosition(*jump)) SelectJumpPosition(*jump);
}

// Acts on the first stored ID whose object still exists and ignores the rest. True means the
// camera has been placed and the recall is done; false means that there was no camera, no object
// was left, or the object is now followed, and RecallJumpPosition then renews the selection.
bool cl_OrvelWorld::MoveCameraToJumpPosition(t_JumpPosition const& jump) {
  cl_OrvelCameraCtrl* camera = Camera();
  if (!camera) return false;
  for (int32_t id : jump.m_ObjectIDs) {
    playcore::cl_SimObject* object = GetObjectByID(id);
    if (!object) continue;
    // The tests run in this order, so a class of two kinds takes the first.
    if (AsSim(object)) {
      // A sim is shown where it is now, not where it was when the slot was stored: inside its
      // building if its move area is a room, otherwise on the terrain.
      playcore::cl_SimObject* area = GetObjectByID(object->GetMoveAreaID());
      if (IsKindOfName(area, "cl_Room")) {
        camera->EnterBuilding(OrvelWorldCameraBuildingOf(area), yarvo::DynamicCast<cl_Room>(area));
      } else {
        camera->EnterTerrain();
        camera->SetTerrainCamera(object->GetPosition(), -1.0f, -1.0f);
      }
      return true;
    }
    // A cart is both shown and followed, and still returns false.
    if (IsKindOfName(object, "cl_Cart")) {
      camera->EnterTerrain();
      camera->SetTerrainCamera(object->GetPosition(), -1.0f, -1.0f);
      SetFollowMe(object);
      return false;
    }
    if (yarvo::DynamicCast<cl_Building>(object)) {
      camera->EnterTerrain();
      camera->SetTerrainCamera(object->GetPosition(), -1.0f, -1.0f);
      return true;
    }
    bool const room = IsKindOfName(object, "cl_Room");
    if (room || IsKindOfName(object, "cl_Terrain")) {
      // Written before the area is entered, so that it already holds the stored view when
      // EnterBuilding or EnterTerrain runs.
      SetLastCamera(*object, jump.m_Position, jump.m_Rotation);
      if (room) {
        camera->EnterBuilding(OrvelWorldCameraBuildingOf(object),
                              yarvo::DynamicCast<cl_Room>(object));
      } else {
        camera->EnterTerrain();
      }
      // Set after entering, so the slot's view is the last one given to the camera.
      camera->SetPos(jump.m_Position);
      camera->SetRotation(jump.m_Rotation);
      camera->SetZoom(jump.m_fZoom);
      return true;
    }
    SetFollowMe(object);
    return false;
  }
  return false;
}

// Replaces the whole selection with the stored objects that still exist. If none does, the
// selection ends up empty.
void cl_OrvelWorld::SelectJumpPosition(t_JumpPosition const& jump) {
  kernel::cl_CoreNode* selection = GetSelectionNode();
  if (!selection) return;
  selection->RemoveAllLinks();
  for (int32_t id : jump.m_ObjectIDs) {
    if (playcore::cl_SimObject* object = GetObjectByID(id)) selection->AddLink(*object);
  }
  // Raised even when the same objects are linked again, so the number differs after each call.
  selection->SetValueInt("Version", selection->GetValueInt("Version") + 1);
}

// There is one remembered view: each call overwrites the last. The position is only read, though
// it is passed by a non-const reference.
void cl_OrvelWorld::MemorizeTerrainCamera(services::cl_Vector3& position, float zoom,
                                          float rotation) {
  m_TerrainCameraPos = position;
  m_fTerrainCameraZoom = zoom;
  m_fTerrainCameraRotation = rotation;
}

void cl_OrvelWorld::RetrieveTerrainCamera(services::cl_Vector3& position, float& zoom,
                                          float& rotation) {
  position = m_TerrainCameraPos;
  zoom = m_fTerrainCameraZoom;
  rotation = m_fTerrainCameraRotation;
}

// On false the caller's position is left unchanged.
bool cl_OrvelWorld::GetCameraPosition(services::cl_Vector3& position) {
  cl_OrvelCameraCtrl* camera = Camera();
  if (!camera) return false;
  position = camera->GetPos();
  return true;
}

kernel::cl_CoreNode* cl_OrvelWorld::GetSelectionNode() {
  playcore::cl_GameModule* hud = GetHud();
  return hud ? hud->FindChild("Selection") : nullptr;
}

// Clearing comes first, so a null object with clear set just empties the selection. The link test
// keeps an object from being linked twice. True means that the HUD has a selection, not that
// something was added.
bool cl_OrvelWorld::AddSelection(playcore::cl_SimObject* object, bool clear) {
  kernel::cl_CoreNode* selection = GetSelectionNode();
  if (!selection) return false;
  if (clear) selection->RemoveAllLinks();
  if (object && !selection->IsLink(*object)) selection->AddLink(*object);
  return true;
}

// Needs no test for duplicates, as the list was just emptied; null deselects everything.
bool cl_OrvelWorld::HudSelect(cl_OrvelObject* object) {
  kernel::cl_CoreNode* selection = GetSelectionNode();
  if (!selection) return false;
  selection->RemoveAllLinks();
  if (object) selection->AddLink(*object);
  return true;
}

// Swaps two cursors: locking hides the renderer's and may show the window manager's sprite,
// unlocking does the reverse. Renderer, sprite and input library are each optional, and a missing
// one doesn't stop the others.
void cl_OrvelWorld::LockMousePos(bool lock, bool hideCursor, int x, int y) {
  kernel::cl_Core* core = Core();
  auto* renderer =
      core ? yarvo::DynamicCast<drawcore::i_Renderer3D>(core->FindNode("\\Renderer")) : nullptr;
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance();
  playcore::cl_Sprite* cursor = windows ? windows->GetInputCursor() : nullptr;
  if (lock) {
    playcore::i_Game* game = OrvelWorldCameraGame();
    playcore::cl_GameModule* saver = game ? game->GetModuleByName("ScreenShotSaver") : nullptr;
    int const savingMovie = saver ? saver->GetValueInt("SaveMovie") : 0;
    // With hideCursor set or a movie being saved, the sprite's alpha stays as it was. Without a
    // ScreenShotSaver module, SaveMovie counts as 0.
    if (!hideCursor && savingMovie == 0 && cursor) cursor->SetAlpha(255, false);
    if (renderer) renderer->ShowCursor(false);
  } else {
    if (cursor) cursor->SetAlpha(0, false);
    if (renderer) renderer->ShowCursor(true);
  }
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance();
  if (shellkit::cl_InputLibrary* input = devices ? devices->GetInputLibrary() : nullptr) {
    input->LockMousePosition(lock, x, y);
  }
}

// False is returned only for a null scene. Another scene than the world's own gives true with
// nothing done.
bool cl_OrvelWorld::ProcessCameraSceneChange(drawcore::i_Scene3D* scene) {
  if (!scene) return false;
  if (scene != m_spScene3D.Get()) return true;
  auto const found = m_OrvelObjects.find(static_cast<int>(SimClass()));
  if (found == m_OrvelObjects.end()) return true;
  // A model's setup may attach or detach objects: walk a copy.
  std::vector<cl_OrvelObject*> const sims = found->second;
  for (cl_OrvelObject* sim : sims) {
    if (cl_CharacterModel* model = SimCharacterModel(AsSim(sim))) {
      model->SetupRenderData(GetTimeIndex(), kModelBlendTime);
    }
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects

namespace yarvo::orvelgameobjects {

// ---- character models: the main camera ----

namespace main_camera {

namespace {
// Plain statics: worlds update on the simulation's one thread (the node tree they ask is one for
// the process), and a thread-local in a shared library costs a call at each access.
int g_UpdateDepth = 0;
// Holds for one outermost update at most, as cl_UpdateSpan clears it at both ends.
bool g_Missing = false;
}  // namespace

// Spans may nest: going from depth 0 to 1 clears the flag, going from 1 to 2 keeps a miss noted by
// the outer span.
cl_UpdateSpan::cl_UpdateSpan() {
  if (g_UpdateDepth++ == 0) g_Missing = false;
}

cl_UpdateSpan::~cl_UpdateSpan() {
  if (--g_UpdateDepth == 0) g_Missing = false;
}

// Outside a span nothing is noted, since no destructor would clear it and later lookups would be
// blocked until the next update.
void NoteMissing() {
  if (g_UpdateDepth > 0) g_Missing = true;
}

}  // namespace main_camera

// A found camera is kept in the member and returned without a search. A miss is remembered only
// within an update, so a camera that appears after a miss is first seen once the outermost span
// has ended.
drawcore::i_Camera3D* cl_OrvelWorld::GetMainCamera() {
  if (!m_spMainCamera) {
    // A miss noted in the running update stands; the flag is read in place, as every character
    // asks in every frame.
    if (main_camera::g_Missing) return nullptr;
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    m_spMainCamera =
        core
            ? yarvo::DynamicCast<drawcore::i_Camera3D>(core->FindNode("\\Renderer\\MainCam", false))
            : nullptr;
    if (!m_spMainCamera) main_camera::NoteMissing();
  }
  return m_spMainCamera;
}

}  // namespace yarvo::orvelgameobjects
