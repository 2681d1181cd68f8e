// Placing a moving object at once, choosing places to step aside or flee to, reserving locators
// and keeping the avoidance group.
#include <cstdio>

#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "../World/KindOfName.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"

namespace yarvo::orvelgameobjects {

namespace {

// The draws in this file carry the same file label as those of the main part of the class, and the
// fixed line labels tell them apart.
constexpr char const* kMovingSimObjectPlacementSyncFile = "SourceCode\\SimObjects\\MovingSimObject";
constexpr unsigned kSyncLineEvadeAngle = 1270;
constexpr unsigned kSyncLineEvadeLength = 1272;
constexpr unsigned kSyncLineIndoorAngle = 1044;
// Candidates for stepping aside: how many, and the move factor below which a spot is walkable.
constexpr int kEvadeTries = 10;
constexpr float kEvadeMaxFactor = 50.0f;
// The reservation node of locators reserved without a measure.
constexpr char const* kGeneralReservations = "BL_GENERAL";

// The higher of ground and water at the position's x and z, when the world has a 3D terrain.
void LiftToGround(cl_OrvelWorld* world, services::cl_Vector3& position) {
  // Without a terrain the height stays as it was. With ground at 12 and water at 15 the result is
  // 15, so a spot over water lies on its surface and not on the bottom.
  drawcore::i_Terrain3D* terrain = world ? world->GetTerrain3D() : nullptr;
  if (!terrain) return;
  float const ground = terrain->GetHeightAt(position.x, position.z);
  float const water = terrain->GetWaterHeight(position.x, position.z);
  position.y = ground > water ? ground : water;
}

// The name of the node under which the object keeps the measure's reservations.
void ReservationNodeName(playcore::cl_Measure* measure, char (&name)[32]) {
  // BlockLocator and ReleaseLocator must arrive at the same name to find the same node. A measure
  // with the unique ID 17 gives "BL_17".
  if (measure) {
    std::snprintf(name, sizeof(name), "BL_%d", measure->GetMeasureUniqueId());
  } else {
    std::snprintf(name, sizeof(name), "%s", kGeneralReservations);
  }
}

// The building a room belongs to: the nearest building above it.
cl_Building* BuildingOfRoom(kernel::cl_CoreNode* room) {
  // The search starts at the parent, so the room itself is not tested. Null means no room was
  // given or no building stands above it.
  for (kernel::cl_CoreNode* node = room ? room->GetParent() : nullptr; node;
       node = node->GetParent()) {
    if (auto* building = AsBuilding(static_cast<cl_Root*>(node))) return building;
  }
  return nullptr;
}

}  // namespace

// ---- teleporting ----

bool cl_MovingSimObject::BeamMeUp(kernel::cl_CoreNode* destination, bool stopMeasures) {
  if (GetState(STATE_DEAD)) return false;
  if (stopMeasures) StopAllMeasures();
  services::cl_Vector3 position;
  bool explicitPosition = false;
  playcore::cl_SimObject* target = nullptr;
  if (auto* locator =
          yarvo::DynamicCast<playcore::cl_Position>(static_cast<cl_Root*>(destination))) {
    // A locator supplies both the spot and, through its move area ID, the target it lies in. The
    // flag makes the branches below keep this spot and not choose one of their own.
    position = locator->GetPosition();
    explicitPosition = true;
    target = m_pWorld ? m_pWorld->GetObjectByID(locator->GetMoveAreaID()) : nullptr;
  } else {
    target = yarvo::DynamicCast<playcore::cl_SimObject>(static_cast<cl_Root*>(destination));
  }
  playcore::cl_SimObject* const terrain = m_pWorld ? m_pWorld->GetTerrain() : nullptr;

  // A locator whose area is not found ends up here too: the object goes outdoors at the locator's
  // x and z, with the height taken from ground or water.
  if (!target || target == terrain) {
    SetMoveArea(terrain, true);
    SetAssignedArea(terrain);
    LiftToGround(m_pWorld, position);
    SetPosition(position);
    return true;
  }

  auto* building = AsBuilding(static_cast<cl_Root*>(target));
  kernel::cl_CoreNode* room = nullptr;
  // The room is kept only together with its building, because the indoor branch below needs both.
  if (!building && IsKindOfName(target, "cl_Room")) {
    building = BuildingOfRoom(target);
    if (building) room = target;
  }
  if (building) {
    // Buildings are evacuated when the session says so; only characters ever go inside.
    bool const evacuate =
        !AsSim(static_cast<cl_Root*>(this)) ||
        (m_pWorld && m_pWorld->GetSessionInt("GAME", "EvacuateBuildings", 0) != 0);
    t_BuildingInfo const* info = BuildingRecord(building);
    bool const indoor = info && info->indoorscene != 0;
    // A building given without a room stands for its main room, provided that it has an indoor
    // scene and the object may go in.
    if (!room && indoor && !evacuate) room = BuildingMainRoom(building);
    if (auto* inside = yarvo::DynamicCast<cl_Room>(room); inside && indoor && !evacuate) {
      // A place to stroll in the room, and a step off it in a direction of the world's draw.
      if (!explicitPosition && m_pWorld) {
        if (playcore::cl_Position* locator = BuildingRandomIndoorLocator(building, inside)) {
          // The object is put 37.5 away from the locator and not right on it: an angle of 0 moves
          // it by 37.5 along x. The angle comes from the world's generator, labelled with the file
          // and line constants.
          float const angle = m_pWorld->WorldRandf(6.2831855f, kMovingSimObjectPlacementSyncFile,
                                                   kSyncLineIndoorAngle);
          position =
              locator->GetPosition() + services::cl_Vector3(37.5f * services::dm::Cos(angle), 0.0f,
                                                            37.5f * services::dm::Sin(angle));
        }
      }
      // Indoors the two areas differ: the room is where the object moves, the building is what it
      // is assigned to.
      SetMoveArea(inside, false);
      SetAssignedArea(BuildingObject(building));
      SetPosition(position);
      return true;
    }
    // The object stays outside: it may not go in, or there is no room to enter. Unless a locator
    // fixed the spot, the building supplies the point to move to, and both areas are the terrain.
    if (!explicitPosition) position = BuildingObject(building)->GetMoveToVector(this, -1.0f, -1.0f);
    SetMoveArea(terrain, true);
    SetAssignedArea(terrain);
    SetPosition(position);
    return true;
  }

  if (IsKindOfName(target, "cl_Cart") || IsKindOfName(target, "cl_Ship")) {
    // On a cart or ship the object is assigned to the vehicle while its move area stays the
    // terrain. No position is set in this branch.
    SetMoveArea(terrain, true);
    SetAssignedArea(target);
    return true;
  }

  if (auto* settlement = yarvo::DynamicCast<cl_Settlement>(static_cast<cl_Root*>(target))) {
    SetMoveArea(terrain, true);
    SetAssignedArea(terrain);
    if (!explicitPosition) position = settlement->GetPosition();
    SetPosition(position);
    return true;
  }

  if (cl_MovingSimObject* character = SimMover(AsSim(static_cast<cl_Root*>(target)))) {
    // The object takes over both areas from the character, so it also follows one into a building.
    // SeparateMe has to come before SetPosition, so that the spot can be moved apart from the
    // character before it is used.
    SetMoveArea(character->GetMoveArea(), true);
    SetAssignedArea(character->GetAssignedArea());
    if (!explicitPosition) position = character->GetPosition();
    if (cl_AvoidanceCtrl* avoidance = character->GetAvoidCtrl()) avoidance->SeparateMe(position);
    SetPosition(position);
  }
  return true;
}

// ---- places to step aside or flee to ----

services::cl_Vector3 cl_MovingSimObject::GetEvadePosition(float distance) {
  services::cl_Vector3 const start = GetPosition();
  if (!m_spMoveCtrl || !m_pWorld) return start;
  float const half = distance * 0.5f;
  // Below 2.0 the bound is 0 (the draw gives 0); a negative bound is never asked for.
  int const bound = half > 0.0f ? static_cast<int>(half) : 0;
  int const area = GetMoveAreaID();
  float best = -1.0f;
  services::cl_Vector3 bestCandidate = start;
  services::cl_Vector3 candidate = start;
  // There is no early exit: each try makes two draws, so a call that gets this far takes 20
  // numbers from the world's generator, whatever the ground is like.
  for (int i = 0; i < kEvadeTries; ++i) {
    int const angle =
        m_pWorld->WorldRand(360, kMovingSimObjectPlacementSyncFile, kSyncLineEvadeAngle);
    services::cl_Vector3 step(1.0f, 0.0f, 0.0f);
    step.RotateY(static_cast<float>(angle));
    // The length runs from half the distance to just under the whole: a distance of 100 gives a
    // half of 50, a draw from 0 to 49 and so a length from 50 to 99.
    float const length = static_cast<float>(m_pWorld->WorldRand(
                             bound, kMovingSimObjectPlacementSyncFile, kSyncLineEvadeLength)) +
                         half;
    step.Normalize(length);
    candidate = start + step;
    float const factor = m_spMoveCtrl->GetMoveFactor(candidate, area);
    // Of the spots below the limit, the one with the highest factor wins, and on a tie the earlier
    // one. Factors of 10, 60 and 30 lead to the spot with 30, since 60 is over the limit.
    if (factor < kEvadeMaxFactor && factor > best) {
      best = factor;
      bestCandidate = candidate;
    }
  }
  // If no try passed, the last candidate is returned and not the start, so a caller cannot take
  // the result for a walkable place.
  return best >= 0.0f ? bestCandidate : candidate;
}

services::cl_Vector3 cl_MovingSimObject::GetRunawayPosition(playcore::cl_SimObject* threat,
                                                            float distance, float angle,
                                                            bool aroundThreat) {
  services::cl_Vector3 const own = GetPosition();
  services::cl_Vector3 const from = threat ? threat->GetPosition() : own;
  if (!m_spMoveCtrl) return from;
  // An angle or distance of 0 or less asks for the default, 165 degrees and 1000.
  if (angle < 0.0000001f) angle = 165.0f;
  if (distance < 0.0000001f) distance = 1000.0f;
  // A radius of 0 or less tries no candidate rather than dividing by it.
  int const candidates = m_fRadius > 0.0f ? static_cast<int>(distance * 6.283f / m_fRadius) : 0;
  int const terrainID = m_pWorld ? m_pWorld->GetTerrainID() : -1;
  services::cl_Vector3 away = own - from;
  away.Normalize(distance);
  // The direction always points from the threat to this object; the flag decides only whether the
  // distance is measured from the threat or from where the object stands.
  services::cl_Vector3 const& base = aroundThreat ? from : own;
  services::cl_Vector3 result = own;
  float countdown = distance;
  bool found = false;
  while (!found) {
    float const step = candidates > 0 ? angle / static_cast<float>(candidates) : 0.0f;
    for (int k = 1; k <= candidates; ++k) {
      services::cl_Vector3 candidate = away;
      // The candidates fan out to one side of the direction away from the threat, starting with
      // the smallest turn. With 165 degrees and 125 candidates they lie 1.32 degrees apart, and
      // the first walkable one is taken.
      candidate.RotateY(static_cast<float>(k) * step);
      candidate += base;
      if (m_spMoveCtrl->IsWalkable(candidate, terrainID)) {
        result = candidate;
        found = true;
        break;
      }
    }
    if (found) break;
    countdown *= 0.8f;
    if (countdown < distance * 0.5f) {
      countdown = distance;
      // The fan is widened by half until it is a full circle: 165, then 247.5, then 371.25 cut to
      // 360. When the full circle has been used up, the object's own position is the answer, which
      // also ends the loop if there are no candidates.
      if (angle < 360.0f) {
        angle *= 1.5f;
      } else {
        result = own;
        found = true;
      }
    }
    if (angle > 360.0f) angle = 360.0f;
  }
  LiftToGround(m_pWorld, result);
  return result;
}

// ---- locators ----

bool cl_MovingSimObject::BlockLocator(playcore::cl_Position* locator,
                                      playcore::cl_Measure* measure) {
  if (!locator) return false;
  // A holder above 0 means reserved. Asking again for a locator this object already holds succeeds
  // without a second link, and the reservation stays with the measure it was first made for.
  if (locator->BlockedFrom() > 0) return locator->BlockedFrom() == GetID();
  locator->BlockedFrom(GetID());
  // Registers the object for the measure's clean-up, where MeasureCleanUp gives the locator back.
  // Otherwise it would stay blocked after the measure had ended.
  if (measure) measure->AddToMeasureCleanUp(this);
  char name[32];
  ReservationNodeName(measure, name);
  if (kernel::cl_CoreNode* node = GetOrCreateCoreNode(name)) node->AddLink(*locator);
  return true;
}

bool cl_MovingSimObject::ReleaseLocator(playcore::cl_Position* locator,
                                        playcore::cl_Measure* measure) {
  char name[32];
  ReservationNodeName(measure, name);
  kernel::cl_CoreNode* node = FindChild(name);
  if (!node) return false;
  // With a locator only that one is given back and the node stays. Null gives back all that this
  // object holds under the node and then removes the node.
  if (locator) return _ReleaseLocator(locator, node);
  bool released = false;
  // Runs backwards because RemoveLinkAt shifts the links behind the removed one; going forwards
  // would skip its neighbour.
  for (int i = node->GetLinkCnt() - 1; i >= 0; --i) {
    auto* held = yarvo::DynamicCast<playcore::cl_Position>(node->GetLinkAt(i));
    if (!held || held->BlockedFrom() != GetID()) continue;
    held->BlockedFrom(-1);
    node->RemoveLinkAt(i);
    released = true;
  }
  RemoveChild(*node);
  return released;
}

bool cl_MovingSimObject::_ReleaseLocator(playcore::cl_Position* locator,
                                         kernel::cl_CoreNode* node) {
  // Only the holder may release: a locator blocked by another object is left alone.
  if (!locator || !node || locator->BlockedFrom() != GetID()) return false;
  locator->BlockedFrom(-1);
  node->RemoveLink(*locator);
  return true;
}

void cl_MovingSimObject::MeasureCleanUp(playcore::cl_Measure* measure) {
  // The stance is reset only if a locator was really given back, so the end of a measure without
  // reservations does not make the object stand up. Locators reserved without a measure lie under
  // another node and are not touched.
  if (measure && ReleaseLocator(nullptr, measure) && m_spMoveCtrl)
    m_spMoveCtrl->SetSimStance(EN_SIMSTANCE_STAND);
  cl_OrvelObject::MeasureCleanUp(measure);
}

// ---- avoidance groups ----

void cl_MovingSimObject::SetAvoidanceGroup(std::vector<cl_MovingSimObject*>& members) {
  // A new group starts empty, so its members are added without the duplicate check. The list must
  // therefore not name an object twice when there is no group yet.
  if (m_spAvoidanceGroup) {
    for (cl_MovingSimObject* member : members) m_spAvoidanceGroup->AddObject(member);
  } else {
    m_spAvoidanceGroup = new cl_AvoidanceGroup();
    for (cl_MovingSimObject* member : members)
      m_spAvoidanceGroup->AddObject_NoDuplicityCheck(member);
  }
  // Comes last, so that the region takes in the members just added.
  m_spAvoidanceGroup->CalcRegion();
}

void cl_MovingSimObject::ReleaseAvoidanceGroup() {
  // The group goes with the last member's reference: hold it while it lets them go.
  cl_SmartPointer<cl_AvoidanceGroup> const group = m_spAvoidanceGroup;
  if (group) group->ReleaseChilds();
  m_spAvoidanceGroup = nullptr;
}

bool cl_MovingSimObject::IsLeaderOf(cl_AvoidanceGroup* group) const {
  return group && group->GetLeader() == this;
}

void cl_MovingSimObject::LeaveAvoidanceGroup() {
  // The local reference keeps the group alive through RemoveLink, and the member is cleared only
  // afterwards. Without a group there is nothing to do, so CleanUp may follow InternalDie.
  cl_SmartPointer<cl_AvoidanceGroup> const group = m_spAvoidanceGroup;
  if (!group) return;
  group->RemoveLink(*this);
  m_spAvoidanceGroup = nullptr;
}

}  // namespace yarvo::orvelgameobjects
