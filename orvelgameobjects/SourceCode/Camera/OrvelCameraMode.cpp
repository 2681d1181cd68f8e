/*
 * These camera modes turn the controller's mouse and keyboard input into a pivot on the terrain
 * and an eye position behind it. Each frame of an outdoor mode's ProcessMovement gathers input,
 * moves the pivot or lets it chase the followed object, clips it to the world's boundaries, places
 * the eye from it, and then looks for a building below or around the eye. SetZoom drives pitch and
 * scroll speed from a single zoom fraction, so the three change together. The flag m_bRecalculate
 * links the steps: zooming, scrolling and following set it, and the hover test clears it once it
 * has cast its ray. The fixed-distance mode reuses these steps and turns zoom changes into forward
 * motion of the pivot.
 */
#include "orvelgameobjects/OrvelCameraMode.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/ObjectFadeMgr.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "playcore/CameraCtrl.h"
#include "playcore/Game.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Database.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_OrvelCameraMode, playcore::cl_DisplacedPivotCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_OrvelViewportCameraMode, cl_OrvelCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_OrvelFixedCameraMode, cl_OrvelViewportCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_OrvelCutsceneCameraMode, cl_OrvelCameraMode, 0)

float cl_OrvelViewportCameraMode::ms_FadeOutDist = 500.0f;

namespace {

using services::cl_Vector3;

// Turning with the turn keys, degrees per second.
constexpr float kKeyTurnSpeed = 60.0f;
// Turning and tilting with the mouse, per count of movement (not the free mode's turn).
constexpr float kDragTurn = 0.3f;
// The tilt is a factor from 0 to 1, so 200 counts of movement cover its whole range.
constexpr float kDragTilt = 0.005f;
// Scrolling: world units per second at speed 1.
constexpr float kScrollUnits = 250.0f;
// Slows key and border scrolling while Shift is held; dragging with the right button is not scaled
// by it.
constexpr float kShiftScroll = 0.1f;
// The hover test: at least this much frame time between two rays, cast down from this far above.
constexpr float kHoverInterval = 0.1f;
// Starting the ray well above the eye lets it meet a roof that is higher than the eye; a ray from
// the eye itself would miss it.
constexpr float kHoverRayHeight = 5000.0f;
constexpr int kPickMode = 3;
// The follow smoothing: fixed steps, each drawing the pivot this part of the way.
constexpr float kFollowStep = 0.01f;
// After n steps 0.9^n of the gap remains: 7 steps, or 0.07 s, leave about 48 percent of it.
constexpr float kFollowPull = 0.1f;
// The fixed mode's eye rises over buildings by this part of the way each frame.
constexpr float kHoverSmoothing = 0.3f;
// Objects in front of the eye take this long to fade; decorations asked for per frame at most.
constexpr float kFadeDuration = 0.7f;
// This is also the size of the local array that receives the decorations, so the two cannot drift
// apart.
constexpr unsigned kMaxFadedDecorations = 16;
// Buildings and decorations are searched this far beyond the fade distance.
constexpr float kFadeSearchMargin = 1000.0f;
// Bit of a "Models" row's "flags" that lets the model fade.
constexpr int kModelFades = 1;

// Fallback for a mode built without a controller or whose controller has no game: the game is
// looked up in the node tree. The result is null when there is no core, and ReadSettings then uses
// its defaults.
playcore::i_Game* ApplicationGame() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
              : nullptr;
}

// Drops the height without restoring the length, so a steep view direction gives a short vector.
cl_Vector3 Flat(cl_Vector3 v) {
  v.y = 0.0f;
  return v;
}

// Whether a "Models" row lets its model fade.
bool ModelFades(int modelID) {
  // An ID of 0 or less is refused before the table is asked, so a building or decoration without a
  // model ID does not fade.
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database && modelID > 0 &&
         (database->GetRecordInt("Models", modelID, "flags", 0) & kModelFades) != 0;
}

// The corners of a 3D object's bounds where it stands: the renderer gives them in the object's
// own frame.
void WorldBounds(drawcore::i_Object3D& object, cl_Vector3& low, cl_Vector3& high) {
  cl_Vector3 position;
  object.GetBoundMin(low, false);
  object.GetBoundMax(high, false);
  object.GetWorldPosition(position);
  // Only the position is added, so the box keeps the object's own axes.
  low += position;
  high += position;
}

// Near enough to fade: the distance from the eye to the bounds' centre, less half the half
// width along x, is below the fade distance.
bool IsNear(drawcore::i_Object3D& object, cl_Vector3 const& eye, float distance) {
  cl_Vector3 low, high;
  WorldBounds(object, low, high);
  cl_Vector3 const centre = (low + high) * 0.5f;
  // With bounds 400 wide along x the half width is 200 and 100 is taken off, so at a fade distance
  // of 500 the centre may be almost 600 away.
  float const halfWidth = (high.x - low.x) * 0.5f;
  return (eye - centre).Scalar() - 0.5f * halfWidth < distance;
}

}  // namespace

// ---- the common base ----

cl_OrvelCameraMode::cl_OrvelCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_DisplacedPivotCameraMode(controller) {}

// Null when the mode has no controller or one of another type. The movement code tests for this
// before it reads any input.
cl_OrvelCameraCtrl* cl_OrvelCameraMode::GetOrvelCameraCtrl() const {
  return yarvo::DynamicCast<cl_OrvelCameraCtrl>(GetCameraCtrl());
}

playcore::i_Game* cl_OrvelCameraMode::GetGame() const {
  playcore::cl_CameraCtrl* controller = GetCameraCtrl();
  return controller ? controller->GetGame() : nullptr;
}

cl_OrvelWorld* cl_OrvelCameraMode::GetWorld() const {
  cl_OrvelCameraCtrl* controller = GetOrvelCameraCtrl();
  return controller ? controller->GetWorld() : nullptr;
}

// Works in the xz plane and leaves the height alone. A position on the inner side of the edge from
// a to b, or exactly on it, is kept and gives false; otherwise it is moved to the nearest point of
// the edge's infinite line. With a at (0, 0), b at (10, 0) and the position at (3, -2), the cross
// product is -20, the distance along the edge is 3, and the result is (3, 0).
bool cl_OrvelCameraMode::CheckQuadratPosition(cl_Vector3& position, cl_Vector3 const& a,
                                              cl_Vector3 const& b) {
  float const ex = b.x - a.x, ez = b.z - a.z;
  float const px = position.x - a.x, pz = position.z - a.z;
  if (pz * ex - px * ez >= 0.0f) return false;
  float const length = std::sqrt(ex * ex + ez * ez);
  if (length <= 0.0f) return false;  // an edge of no length has no line to move onto
  float const ux = ex / length, uz = ez / length;
  float const along = px * ux + pz * uz;
  position.x = a.x + ux * along;
  position.z = a.z + uz * along;
  return true;
}

// The four corners must run in the order that puts the inside on the non-negative side of each
// edge, as (0, 0), (10, 0), (10, 10), (0, 10) do in x and z. The edges are tested in turn, each on
// the position the previous one left.
void cl_OrvelCameraMode::ClipPositionAtWorldBoundaries(cl_Vector3& position) {
  cl_OrvelWorld* world = GetWorld();
  if (!world || !world->UseOutdoorScrollBoundaries()) return;
  cl_Vector3 const* corners = world->GetOutdoorScrollBoundaries();
  bool outside[4];
  for (int edge = 0; edge < 4; ++edge)
    outside[edge] = CheckQuadratPosition(position, corners[edge], corners[(edge + 1) % 4]);
  // Outside both edges that meet at a corner: the corner itself.
  for (int corner : {1, 2, 3, 0}) {
    // Edge number corner starts at this corner and the edge before it ends here. Projecting onto
    // one line after the other need not end on the corner when the edges are not at right angles,
    // so it is set outright.
    if (outside[(corner + 3) % 4] && outside[corner]) {
      position.x = corners[corner].x;
      position.z = corners[corner].z;
    }
  }
}

// The higher of water and ground wins, so a position over a lake rests on its surface. Without a
// terrain the position stays as it was.
void cl_OrvelCameraMode::AdjustToTerrainHeight(cl_Vector3& position) {
  cl_OrvelWorld* world = GetWorld();
  drawcore::i_Terrain3D* terrain = world ? world->GetTerrain3D() : nullptr;
  if (!terrain) return;
  position.y = std::max(terrain->GetWaterHeight(position.x, position.z),
                        terrain->GetHeightAt(position.x, position.z));
}

// ---- the outdoor camera ----

cl_OrvelViewportCameraMode::cl_OrvelViewportCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_OrvelCameraMode(controller), m_spFadeMgr(new cl_ObjectFadeMgr()) {
  playcore::i_Game* game = controller ? controller->GetGame() : nullptr;
  // The settings must come first: SetZoom clamps to the height limits and derives pitch and speed
  // from the ranges read here.
  ReadSettings(game ? game : ApplicationGame());
  SetZoom(m_fStartHeight);
}

cl_OrvelViewportCameraMode::~cl_OrvelViewportCameraMode() = default;

void cl_OrvelViewportCameraMode::ReadSettings(playcore::i_Game* game) {
  auto setting = [game](char const* section, char const* key, float def) {
    return game ? game->GetSettingFloat(section, key, def) : def;
  };
  m_fMouseZoomFactor = setting("GAME", "CameraMouseZoomY", 10.0f);
  m_fMaxHeight = setting("GAME", "CameraMaxHeight", 5500.0f);
  m_fStartHeight = setting("GAME", "CameraStartHeight", 5500.0f);
  m_fMinPitch = setting("GAME", "CameraMinPitch", 10.0f);
  m_fMaxPitch = setting("GAME", "CameraMaxPitch", 80.0f);
  m_fMinSpeed = setting("GAME", "CameraMinSpeed", 5.0f);
  m_fMaxSpeed = setting("GAME", "CameraMaxSpeed", 20.0f);
  m_fViewOffset = setting("GAME", "CameraViewOffset", 200.0f);
  m_fViewHeight = setting("GAME", "CameraViewHeight", 180.0f);
  m_fFixedMinDistance = setting("GAME", "CameraFixedMinDistance", 500.0f);
  m_fFixedMaxDistance = setting("GAME", "CameraFixedMaxDistance", 2500.0f);
  m_fCurveFactor = setting("GAME", "CameraCurveFactor", 0.25f);
  float const steps = setting("GAME", "CameraSteps", 20.0f);
  // One unit of wheel movement changes the height by one step, so with 20 steps the whole range
  // takes 20 units. A count of zero or less leaves the step at its earlier value.
  if (steps > 0.0f) m_fZoomStep = (m_fMaxHeight - m_fMinHeight) / steps;
  // This distance is static, so reading the settings for one camera sets it for every camera of
  // this class and those derived from it.
  ms_FadeOutDist = setting("OPTIONS", "CameraObjectFade", 500.0f);
}

void cl_OrvelViewportCameraMode::SetupMode(playcore::cl_CameraMode* previous) {
  // The outdoor camera frees the mouse; the free mode's capture is not wanted here.
  playcore::cl_CameraMode::SetupMode(previous);
}

// The tilt scales only the pitch: 1 gives the full pitch of the zoom height and 0 a level view.
// PlaceEye uses the unscaled pitch, so tilting turns the view without moving the eye.
services::cl_Matrix3x4 cl_OrvelViewportCameraMode::GetRotationMatrix() {
  services::cl_Matrix3x4 rotation;
  rotation.RotateZXY(m_fTilt * m_vRotation.x, m_vRotation.y, m_vRotation.z);
  return rotation;
}

bool cl_OrvelViewportCameraMode::GetRotation(cl_Vector3& rotation) {
  rotation = cl_Vector3(m_fTilt * m_vRotation.x, m_vRotation.y, m_vRotation.z);
  return true;
}

bool cl_OrvelViewportCameraMode::GetZoom(float& height) {
  height = m_fZoomHeight;
  return true;
}

// Sets the height, and with it the fraction, speed and pitch, which must stay in step. With pitch
// limits of 10 and 80 and speeds of 5 and 20, a height halfway up the range gives a fraction of
// 0.5, a pitch of 45 and a speed of 12.5.
void cl_OrvelViewportCameraMode::SetZoom(float height) {
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
  // not allow.
  height = std::clamp(height, m_fMinHeight, std::max(m_fMinHeight, m_fMaxHeight));
  if (height == m_fZoomHeight) return;
  m_bRecalculate = true;
  // A range of no height would divide by zero: the camera then stays at the minimum's look.
  float const range = m_fMaxHeight - m_fMinHeight;
  m_fZoomFraction = range > 0.0f ? (height - m_fMinHeight) / range : 0.0f;
  m_fSpeed = m_fMinSpeed + m_fZoomFraction * (m_fMaxSpeed - m_fMinSpeed);
  m_fZoomHeight = height;
  m_vRotation.x = m_fMinPitch + m_fZoomFraction * (m_fMaxPitch - m_fMinPitch);
}

// Takes the axes from the camera as it is currently posed; without a camera it turns the unit axes
// by the mode's own angles.
void cl_OrvelViewportCameraMode::GetViewVectors(cl_Vector3& right, cl_Vector3& forward) {
  playcore::cl_CameraCtrl* controller = GetCameraCtrl();
  if (drawcore::i_Camera3D* camera = controller ? controller->GetCamera() : nullptr) {
    right = camera->GetRightVector();
    forward = camera->GetDirection();
    return;
  }
  cl_Vector3 const angles(m_fTilt * m_vRotation.x, m_vRotation.y, m_vRotation.z);
  right = cl_Vector3(1.0f, 0.0f, 0.0f);
  right.Rotate(angles);
  forward = cl_Vector3(0.0f, 0.0f, 1.0f);
  forward.Rotate(angles);
}

float cl_OrvelViewportCameraMode::GroundHeightAt(cl_Vector3 const& position) {
  cl_OrvelWorld* world = GetWorld();
  // AdjustToTerrainHeight leaves the position alone when there is no terrain, and its own height
  // would then come back as the ground's. This test gives 0 instead.
  if (!world || !world->GetTerrain3D()) return 0.0f;
  cl_Vector3 ground = position;
  AdjustToTerrainHeight(ground);
  return ground.y;
}

// Turning, tilting and zooming take effect here at once; scrolling is only returned in right and
// forward, for the caller to apply to the pivot. Both are 0 when nothing scrolls, which the
// callers take as leave to follow an object.
void cl_OrvelViewportCameraMode::GatherMovement(float elapsed, bool fixed, float& right,
                                                float& forward) {
  cl_OrvelCameraCtrl* controller = GetOrvelCameraCtrl();
  right = forward = 0.0f;
  if (!controller) return;
  float const wheel = controller->GetAngleAxis();
  if (wheel != 0.0f) {
    // A positive wheel value lowers the camera. The call is virtual, so the fixed mode also
    // records its forward motion here, and the new speed already counts for this frame's
    // scrolling.
    SetZoom(m_fZoomHeight - wheel * m_fZoomStep);
    if (fixed) m_bRecalculate = true;
  }
  // At speed 20 and a frame of 0.02 s this is 20 * 0.02 * 250 = 100 units, or 10 with Shift held.
  float const move =
      (controller->IsShiftHeld() ? kShiftScroll : 1.0f) * m_fSpeed * elapsed * kScrollUnits;
  if (controller->IsTurnLeftHeld()) {
    // 360 less the angle is the same heading as a turn the other way: 0.5 s gives 330 degrees,
    // equal to 30 degrees back.
    RotateY(360.0f - kKeyTurnSpeed * elapsed);
  } else if (controller->IsTurnRightHeld()) {
    RotateY(kKeyTurnSpeed * elapsed);
  }
  float const factor = fixed ? 1.0f : controller->GetSpeedFactor();
  float const dx = controller->GetMouseAxisX(), dy = controller->GetMouseAxisY();
  bool const left = controller->IsMouseLBHeld(), rightButton = controller->IsMouseRBHeld();
  // The order of the cases matters: free turning comes before the button tests, so Shift with the
  // right button does not scroll as well. The fixed mode skips this case, and its tilt is not
  // changed by the mouse.
  if (!fixed && (controller->IsMouseMBHeld() || (controller->IsShiftHeld() && rightButton))) {
    RotateY(360.0f - kDragTurn * dx);
    m_fTilt = std::clamp(m_fTilt + kDragTilt * dy, 0.0f, 1.0f);
  } else if (left) {
    if (rightButton) {
      RotateY(360.0f - kDragTurn * dx);
      if (m_fMouseZoomFactor != 0.0f && dy != 0.0f) {
        m_bRecalculate = true;
        SetZoom(m_fZoomHeight + dy * m_fMouseZoomFactor);
      }
    }
  } else if (rightButton) {
    // Mouse counts are already the movement of this frame, so they are not multiplied by the
    // elapsed time as the border and key scrolling are.
    right = dx * m_fSpeed * factor;
    forward = -dy * m_fSpeed * factor;
  } else {
    right = move * controller->GetBorderScrollX() * factor;
    forward = move * controller->GetBorderScrollY() * factor;
  }
  if (controller->IsCameraInputEnabled()) {
    // Key movement is added to whatever the mouse gave, so both can scroll in the same frame.
    right += move * controller->GetKeyMoveX() * factor;
    forward += move * controller->GetKeyMoveY() * factor;
  }
}

// Steps back from the pivot twice: first level, by the view offset, then along the view line by
// the zoom height. That height is therefore a distance along the line: 5500 at a pitch of 80 puts
// about 5416 of it into the vertical.
void cl_OrvelViewportCameraMode::PlaceEye(cl_Vector3 const& forward) {
  m_vEyePos = m_vPivot;
  if (m_fViewOffset != 0.0f) {
    cl_Vector3 back = Flat(forward);
    // A view straight down has no level part to step back along; if Normalize reports failure, the
    // offset is left out.
    if (back.Normalize(m_fViewOffset)) m_vEyePos -= back;
  }
  cl_Vector3 view(0.0f, 0.0f, 1.0f);
  view.Rotate(cl_Vector3(m_vRotation.x, m_vRotation.y, 0.0f));
  m_vEyePos -= view * m_fZoomHeight;
}

void cl_OrvelViewportCameraMode::ProcessMovement(float elapsed) {
  cl_OrvelCameraCtrl* controller = GetOrvelCameraCtrl();
  if (!controller) return;
  drawcore::i_Camera3D* camera = controller->GetCamera();
  // The camera at the previous frame's pose, whose vectors the movement follows.
  if (camera) {
    // This must come before GatherMovement, which may turn the view: GetViewVectors then reads
    // axes from before this frame's turn.
    camera->SetRotationMatrix(GetRotationMatrix());
    camera->SetPosition(m_vEyePos);
  }
  float a = 0.0f, b = 0.0f;
  GatherMovement(elapsed, false, a, b);
  cl_Vector3 right, forward;
  GetViewVectors(right, forward);
  if (a == 0.0f && b == 0.0f) {
    ProcessFollowMe(m_vPivot, elapsed);
  } else {
    m_bRecalculate = true;
    StopFollowing();
    // The flattened direction is not brought back to full length, so forward scrolling shortens as
    // the view steepens: at a pitch of 60 a value of 100 moves the pivot 50 units.
    m_vPivot += right * a + Flat(forward) * b;
  }
  ClipPositionAtWorldBoundaries(m_vPivot);
  // The ground is sampled only after clipping, since the clip may move the pivot to a place of
  // another height.
  m_vPivot.y = GroundHeightAt(m_vPivot) + m_fViewHeight;
  PlaceEye(forward);
  // Terrain behind the pivot can be higher than the computed eye, so the eye is kept at least the
  // view height above the ground or water below it.
  m_vEyePos.y = std::max(m_vEyePos.y, GroundHeightAt(m_vEyePos) + m_fViewHeight);
  drawcore::i_Scene3D* scene = camera ? camera->GetScene() : nullptr;
  // Needs the final eye position and must precede the fade, which fades the building found here.
  // This mode does not add the hover offset to the eye.
  UpdateHover(scene, elapsed);
  m_fSmoothedHover = 0.0f;
  if (cl_OrvelWorld* world = GetWorld())
    world->MemorizeTerrainCamera(m_vPivot, m_fZoomHeight, m_vRotation.y);
  ProcessObjectFade(scene, m_vEyePos, elapsed);
}

cl_OrvelObject* cl_OrvelViewportCameraMode::GetFollowObject() const {
  cl_OrvelWorld* world = GetWorld();
  return world ? yarvo::DynamicCast<cl_OrvelObject>(world->GetFollowMe()) : nullptr;
}

drawcore::i_Object3D* cl_OrvelViewportCameraMode::GetHoverBuilding() const {
  return m_HoverBuilding.Get();
}

void cl_OrvelViewportCameraMode::StopFollowing() {
  cl_OrvelWorld* world = GetWorld();
  // With nothing followed the world is left untouched, so scrolling does not set the link again
  // every frame.
  if (world && world->GetFollowMe()) world->SetFollowMe(nullptr);
}

// Draws the pivot towards the followed object, and ends the following when the object is no longer
// selected or is in another area than the world's terrain. The callers run this only in frames
// without scrolling, which itself ends the following.
void cl_OrvelViewportCameraMode::ProcessFollowMe(cl_Vector3& pivot, float elapsed) {
  cl_OrvelWorld* world = GetWorld();
  if (!world) return;
  cl_OrvelObject* object = GetFollowObject();
  if (!object) return;
  kernel::cl_CoreNode* selection = cl_OrvelWorld::GetSelectionNode();
  if (!selection || !selection->IsLink(*object)) {
    world->SetFollowMe(nullptr);
    return;
  }
  if (object->GetMoveAreaID() != world->GetTerrainID()) {
    StopFollowing();
    return;
  }
  cl_Vector3 target = object->GetPosition();
  // Only x and z are followed; the pivot keeps its own height.
  target.y = pivot.y;
  // Fixed steps: the approach takes as long at any frame rate.
  m_fFollowTime += elapsed;
  while (m_fFollowTime >= kFollowStep) {
    pivot = target * kFollowPull + pivot * (1.0f - kFollowPull);
    // The rest below one step is kept for the next frame: 0.025 s runs two steps, closing 19
    // percent of the gap, and leaves 0.005 s.
    m_fFollowTime -= kFollowStep;
  }
  // Following restores the full pitch of the zoom height, undoing any tilt made with the mouse.
  m_fTilt = 1.0f;
  m_bRecalculate = true;
}

void cl_OrvelViewportCameraMode::UpdateHover(drawcore::i_Scene3D* scene, float elapsed) {
  if (m_bRecalculate) {
    m_fHoverOffset = CalcHoverOffset(scene, m_vEyePos, elapsed);
  } else {
    // A steady view tests nothing; its first change is tested at once.
    m_fHoverTimer = std::min(m_fHoverTimer + elapsed, kHoverInterval);
  }
}

// Returns how far the eye must rise to reach the top of a building on its vertical line, or 0 when
// none is higher. It also sets the hover building, which is cleared before each new ray.
float cl_OrvelViewportCameraMode::CalcHoverOffset(drawcore::i_Scene3D* scene, cl_Vector3 eye,
                                                  float elapsed) {
  if (!scene) {
    m_bRecalculate = false;
    return 0.0f;
  }
  // A view that changes every frame (scrolling, following) is tested at most ten times a second:
  // until 0.1 s of frames have passed since the last ray, the change waits and the offset and
  // building found last stand.
  m_fHoverTimer += elapsed;
  if (m_fHoverTimer < kHoverInterval) return m_fHoverOffset;
  m_fHoverTimer = 0.0f;
  m_bRecalculate = false;
  m_HoverBuilding = nullptr;
  m_fHoverOffset = 0.0f;
  drawcore::HitList hits;
  scene->Collide(eye + cl_Vector3(0.0f, kHoverRayHeight, 0.0f), cl_Vector3(0.0f, -1.0f, 0.0f),
                 kPickMode, 0, hits);
  cl_OrvelWorld* world = GetWorld();
  for (int i = 0; world && i < hits.GetSize(); ++i) {
    drawcore::i_Object3D* hit = hits[i].m_spObject;
    int id = 0;
    // Hits that carry no game object ID, such as bare scenery, are passed over, as are objects
    // that are not buildings.
    if (!hit || !hit->GetValueInt("GameObj", id)) continue;
    cl_OrvelObject* building = BuildingObject(AsBuilding(world->GetObjectByID(id)));
    drawcore::i_Object3D* model = building ? building->GetModel() : nullptr;
    if (!model) continue;
    cl_Vector3 low, high;
    WorldBounds(*model, low, high);
    // An eye at 900 under a top of 1200 gives an offset of 300. The first building with a model
    // ends the search even when the eye is already above it.
    if (eye.y < high.y) {
      m_fHoverOffset = high.y - eye.y;
      m_HoverBuilding = model;
    }
    break;
  }
  return m_fHoverOffset;
}

// Rebuilds the set of faded objects each frame: the touched marks are reset, every object that
// should fade is named again, and Update then advances the fades by the frame's time.
void cl_OrvelViewportCameraMode::ProcessObjectFade(drawcore::i_Scene3D* scene, cl_Vector3 eye,
                                                   float elapsed) {
  if (!scene) return;
  m_spFadeMgr->ResetTouched();
  // A fade distance of exactly 0 switches the search and the fading off.
  if (ms_FadeOutDist == 0.0f) return;
  if (drawcore::i_Object3D* hover = m_HoverBuilding.Get())
    m_spFadeMgr->FadeObject(hover, kFadeDuration);
  cl_OrvelWorld* world = GetWorld();
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (playcore::cl_SpacialObjectIndex* index = world ? world->GetSpacialObjIndex() : nullptr) {
    std::vector<playcore::cl_SimObject*> found;
    // The search reaches beyond the fade distance because IsNear takes off part of the width, so a
    // wide building can count as near while its centre is farther away.
    index->Find(found, eye, static_cast<int>(ms_FadeOutDist) + static_cast<int>(kFadeSearchMargin),
                -1, 0, nullptr);
    for (playcore::cl_SimObject* object : found) {
      cl_Building* building = AsBuilding(object);
      drawcore::i_Object3D* model = building ? BuildingObject(building)->GetModel() : nullptr;
      if (!model || !database || !IsNear(*model, eye, ms_FadeOutDist)) continue;
      if (!ModelFades(database->GetRecordInt("Buildings", BuildingProto(building), "model", 0)))
        continue;
      m_spFadeMgr->FadeObject(model, kFadeDuration);
      // A building's banners are models of their own and would stay solid in front of the eye if
      // they were not faded with it.
      for (int flag = 1; flag <= 3; ++flag) {
        if (drawcore::i_Object3D* banner = BuildingFlag(building, flag))
          m_spFadeMgr->FadeObject(banner, kFadeDuration);
      }
    }
  }
  if (auto* decorator =
          world ? yarvo::DynamicCast<cl_TerrainDecorator>(world->GetDecoratorManager()) : nullptr) {
    drawcore::i_Object3D* nearby[kMaxFadedDecorations] = {};
    // The returned count is capped at the array's size, so the loop cannot run past its end.
    unsigned const count =
        std::min(decorator->GetNearElements(world, eye, ms_FadeOutDist + kFadeSearchMargin, nearby,
                                            kMaxFadedDecorations),
                 kMaxFadedDecorations);
    for (unsigned i = 0; i < count; ++i) {
      int model = 0;
      if (!nearby[i] || !IsNear(*nearby[i], eye, ms_FadeOutDist) ||
          !nearby[i]->GetValueInt("Model", model))
        continue;
      if (ModelFades(model)) m_spFadeMgr->FadeObject(nearby[i], kFadeDuration);
    }
  }
  m_spFadeMgr->Update(elapsed);
}

// ---- the fixed-distance outdoor camera ----

cl_OrvelFixedCameraMode::cl_OrvelFixedCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_OrvelViewportCameraMode(controller) {
  // The base's constructor zoomed to the start height before this class's SetZoom was there to
  // follow: the distance starts on its curve at that height, with nothing yet to move.
  m_fFixedDistance = DistanceAt(m_fZoomFraction);
}

// Maps the zoom fraction to a distance on a power curve. With a factor of 0.25 and limits of 500
// and 2500, a fraction of 0.0625 gives 0.5 * 2000 + 500 = 1500, so the distance changes fastest
// near the lowest height.
float cl_OrvelFixedCameraMode::DistanceAt(float fraction) const {
  return services::dm::Pow(fraction, m_fCurveFactor) * (m_fFixedMaxDistance - m_fFixedMinDistance) +
         m_fFixedMinDistance;
}

void cl_OrvelFixedCameraMode::SetZoom(float height) {
  cl_OrvelViewportCameraMode::SetZoom(height);
  float const distance = DistanceAt(m_fZoomFraction);
  // Going from 2500 to 1500 adds 1000 forward, and zooming out gives a negative amount. The sum
  // collects over several calls until ProcessMovement uses it; an unchanged height adds 0.
  m_fPendingForward += m_fFixedDistance - distance;
  m_fFixedDistance = distance;
}

void cl_OrvelFixedCameraMode::ProcessMovement(float elapsed) {
  if (!GetOrvelCameraCtrl()) return;
  float a = 0.0f, b = 0.0f;
  GatherMovement(elapsed, true, a, b);
  // Read after GatherMovement so that a wheel turn moves the pivot in the same frame, then cleared
  // so that it is applied once. Any amount other than 0 counts as scrolling and ends the
  // following.
  b += m_fPendingForward;
  m_fPendingForward = 0.0f;
  cl_Vector3 right, forward;
  GetViewVectors(right, forward);
  if (a == 0.0f && b == 0.0f) {
    ProcessFollowMe(m_vPivot, elapsed);
  } else {
    m_bRecalculate = true;
    StopFollowing();
    m_vPivot += right * a + Flat(forward) * b;
    m_vPivot.y = GroundHeightAt(m_vPivot) + m_fViewHeight;
  }
  ClipPositionAtWorldBoundaries(m_vPivot);
  PlaceEye(forward);
  m_vEyePos.y = m_fViewHeight + std::max(m_vEyePos.y, GroundHeightAt(m_vEyePos) + m_fViewHeight);
  playcore::cl_CameraCtrl* controller = GetCameraCtrl();
  drawcore::i_Camera3D* camera = controller ? controller->GetCamera() : nullptr;
  // The ray is cast for the eye before its lift. Testing the lifted eye would shrink the offset it
  // had just caused, and the camera would sink again.
  UpdateHover(camera ? camera->GetScene() : nullptr, elapsed);
  // With an offset of 300 the lift goes 90, 153 and so on towards 300, and it falls back the same
  // way once the building is passed.
  m_fSmoothedHover += kHoverSmoothing * (m_fHoverOffset - m_fSmoothedHover);
  m_vEyePos.y += m_fSmoothedHover;
}

// ---- the locked camera ----

cl_OrvelCutsceneCameraMode::cl_OrvelCutsceneCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_OrvelCameraMode(controller) {}

// The call names cl_CameraMode directly, so the setup of the displaced-pivot mode is passed over,
// as in the outdoor camera.
void cl_OrvelCutsceneCameraMode::SetupMode(playcore::cl_CameraMode* previous) {
  playcore::cl_CameraMode::SetupMode(previous);
}

}  // namespace yarvo::orvelgameobjects
