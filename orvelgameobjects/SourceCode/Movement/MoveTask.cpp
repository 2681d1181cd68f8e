/*
 * Sends a mover to a target by way of its movement controller. Start turns the target, be it a
 * room, a building, another object or a bare position, into a move area and a point and passes
 * them on with range and speed. Process then watches the controller's status until the move has
 * arrived, gone idle or failed, and GetState condenses that status for the caller. Finishing stops
 * the controller; a savegame keeps mover and target as links that LinkObjects resolves after Load.
 */
#include "orvelgameobjects/MoveTask.h"

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Position.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_MoveTask, playcore::i_Task, 0)

namespace {

services::cl_LogSystem& MoveTaskLog() { return *services::cl_LogSystem::GetInstance(); }

// A range this small counts as none: the destination decides how near the mover comes.
constexpr float kNoRange = 0.0000001f;

// Where a move goes: the move area and position, what the controller follows or faces, and
// whether the mover steers round others while it goes.
struct st_Destination {
  // Stays -1 until a branch of Start finds an area; Start refuses to move while it is negative.
  int area = -1;
  services::cl_Vector3 position;
  kernel::cl_CoreNode* node = nullptr;
  bool follow = false;
  bool avoid = true;
};

template <class T>
T* As(cl_Root* object) {
  return yarvo::DynamicCast<T>(object);
}

// Whether the mover already is in the building: on it, or in one of its rooms (a sim inside
// walks the room's map, so its move area is the room and never the building itself).
bool StandsIn(cl_MovingSimObject& mover, cl_Building& building) {
  int const area = mover.GetMoveAreaID();
  if (area == building.GetID()) return true;
  for (int i = 0; i < building.GetRoomCnt(); ++i) {
    if (cl_Room* room = building.GetRoom(i); room && room->GetID() == area) return true;
  }
  return false;
}

}  // namespace

cl_MoveTask::cl_MoveTask() { SetName("Move"); }

cl_MoveTask::~cl_MoveTask() {
  i_Task::CleanUp();
  m_wpTarget = nullptr;
}

bool cl_MoveTask::Start(kernel::cl_CoreNode* target, en_SimMoveSpeed speed, bool follow,
                        float range, bool followOnce) {
  if (!IsActive()) return false;
  m_pMover = As<cl_MovingSimObject>(static_cast<cl_Root*>(m_pOwner));
  if (!m_pMover || !target) {
    Finalize(false);
    return false;
  }
  // Process looks at this target on arrival, and the building branch below may still replace it.
  m_wpTarget = target;

  st_Destination to;
  cl_Sim* sim = AsSim(m_pMover);
  // The first cast that fits decides, so the special types have to be tried before the general
  // cl_OrvelObject.
  if (auto* room = As<cl_Room>(target)) {
    playcore::cl_Position const* locator = room->GetLocator(nullptr);
    if (!locator) {
      // Without a default locator the room's exit serves: a room named "Hall" is searched for
      // "ExitHall1".
      kernel::cl_String const exitName = kernel::cl_String("Exit") + room->GetName() + "1";
      locator = room->GetLocator(exitName.GetBuffer());
    }
    if (!locator) {
      Finalize(false);
      return false;
    }
    to.area = room->GetID();
    to.position = locator->GetPosition();
  } else if (auto* building = As<cl_Building>(target); building && sim && range < kNoRange) {
    // A sim sent with no range is meant to go into the building, so one that is already there has
    // nowhere to walk and the task ends at once.
    if (StandsIn(*m_pMover, *building)) {
      Finalize(false);
      return false;
    }
    bool const mayEnter = building->CanBeEntered(m_pMover);
    t_BuildingInfo const* info = building->GetInfo();
    bool const hasInterior = info && info->indoorscene != 0;
    if (playcore::cl_Position* locator = building->GetRandomIndoorLocator(nullptr)) {
      to.area = locator->GetMoveAreaID();
      to.position = locator->GetPosition();
    } else if (hasInterior && mayEnter) {
      cl_Room* main = building->GetMainRoom();
      if (!main) return false;
      to.area = main->GetID();
    } else if (hasInterior) {
      to.area = building->GetMoveAreaID();
      to.position = building->GetMoveToVector(m_pMover, -1.0f, -1.0f);
    } else {
      to.area = building->GetMoveAreaID();
      to.position = building->GetMoveToVector(m_pMover, -1.0f, -1.0f);
      cl_OrvelWorld* world = m_pMover->GetOrvelWorld();
      kernel::cl_CoreNode* terrain = world ? world->GetTerrain() : nullptr;
      // The remembered target decides what arrival means. With the building kept, Process assigns
      // the mover to it; with the terrain in its place, a sim that may not enter just comes to
      // stand outside.
      m_wpTarget = mayEnter ? static_cast<kernel::cl_CoreNode*>(building) : terrain;
    }
  } else if (building) {
    // Movers that are no sims, and sims given a real range, end up here. The pointer was set by
    // the condition above, even though that branch was not taken.
    to.area = building->GetMoveAreaID();
    to.position = building->GetMoveToVector(m_pMover, -1.0f, -1.0f);
    // A warship in a fight keeps after the building it attacks.
    if (auto* ship = As<cl_Ship>(m_pMover);
        ship && ship->GetCreateStruct() == &cl_Ship::m_cs && ship->GetState(STATE_FIGHTING)) {
      to.node = target;
      to.follow = true;
    }
  } else if (auto* object = As<cl_OrvelObject>(target)) {
    if (auto* cart = As<cl_Cart>(object)) {
      // With no range asked for, the cart's size sets it: a cart of radius 3 is approached to 6, a
      // ship of the same radius to 3.
      if (range < kNoRange) range = cart->IsShip() ? cart->GetRadius() : 2.0f * cart->GetRadius();
      // A ship still out of range is handed to the controller as a node to follow; one within
      // range only supplies a fixed spot.
      if (cart->IsShip() && object->GetDistanceTo(m_pMover) > range) {
        to.node = target;
        to.follow = true;
      }
    }
    to.area = object->GetMoveAreaID();
    to.position = object->GetMoveToVector(m_pMover, -1.0f, -1.0f);
  } else if (auto* position = As<playcore::cl_Position>(target)) {
    to.area = position->GetMoveAreaID();
    to.position = position->GetPosition();
    to.node = position;
    // For a bare position the avoidance mode is left as it stands, since repulsion is switched on
    // below only when this is true.
    to.avoid = false;
  } else {
    return false;
  }
  if (to.area < 0) return false;

  if (!m_pMover->IsAllowedToMove()) {
    Finalize(false);
    return false;
  }
  // A target that is not itself a moving object cannot be followed, so the wish is dropped and the
  // pointer stays null.
  cl_MovingSimObject* const followed = follow ? As<cl_MovingSimObject>(target) : nullptr;
  if (cl_OrvelWorld* world = m_pMover->GetOrvelWorld()) {
    playcore::cl_SimObject* terrain = world->GetTerrain();
    // A mover standing on the terrain is assigned to it before it sets off, so it no longer counts
    // as belonging to a building it was assigned to earlier.
    if (terrain && m_pMover->GetMoveAreaID() == terrain->GetID())
      m_pMover->SetAssignedArea(terrain);
  }
  cl_MovementCtrl* ctrl = m_pMover->GetMoveCtrl();
  if (!ctrl) {
    Finalize(false);
    return false;
  }
  cl_MovementCtrl::en_MovementStatus const status =
      ctrl->SetTarget(to.area, to.position, range, -1.0f, followed, to.node, to.follow);
  // Relies on the path errors being the highest status values. The code is stored before
  // finishing, and Finalize(false) leaves it alone, so GetState can still report why the move
  // failed.
  if (status >= cl_MovementCtrl::EN_MOVESTATUS_PATHERROR_OTHER) {
    m_iState = status;
    Finalize(false);
    return false;
  }
  ctrl->SetFollowOnce(followOnce);
  ctrl->SetMoveSpeed(speed);
  if (to.avoid) {
    if (cl_AvoidanceCtrl* avoidance = ctrl->GetAvoidCtrl())
      avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  }
  m_iState = ctrl->GetState();
  return true;
}

void cl_MoveTask::Process(float step) {
  i_Task::Process(step);
  if (IsFinalized()) return;
  cl_MovementCtrl* ctrl = m_pMover ? m_pMover->GetMoveCtrl() : nullptr;
  if (!ctrl || !IsActive()) {
    Finalize(false);
    return;
  }
  m_iState = ctrl->GetState();
  // The controller has gone idle without reporting an arrival. The task ends, and GetState reports
  // this status as reached.
  if (m_iState == cl_MovementCtrl::EN_MOVESTATUS_NONE) {
    Finalize(false);
  } else if (m_iState == cl_MovementCtrl::EN_MOVESTATUS_REACHED) {
    // Arrived at a building: the mover now belongs there.
    if (auto* building = As<cl_Building>(m_wpTarget.Get());
        building && m_pMover->GetAssignedArea() != building) {
      // Skipped when the target is the terrain that Start put in place of a building the sim may
      // not enter.
      m_pMover->SetAssignedArea(building);
    }
    Finalize(false);
  } else if (m_iState >= cl_MovementCtrl::EN_MOVESTATUS_PATHERROR_OTHER) {
    MoveTaskLog().LogWarning("#w cl_MoveTask::Process - %s has not reached Target (Errorcode %i)",
                             m_pMover->GetName(), m_iState);
    Finalize(false);
  }
}

void cl_MoveTask::Finalize(bool aborted) {
  // A repeated call goes only to the base class; it neither stops the controller again nor changes
  // the state.
  if (IsFinalized()) {
    i_Task::Finalize(aborted);
    return;
  }
  if (cl_MovementCtrl* ctrl = m_pMover ? m_pMover->GetMoveCtrl() : nullptr) ctrl->Stop(false);
  if (aborted) m_iState = kStateAborted;
  i_Task::Finalize(aborted);
}

int cl_MoveTask::GetState() {
  // Path errors, REACHED and FOLLOWCLOSE pass through unchanged, and NONE is reported as REACHED.
  // Any other status, such as that of a move still under way, reads as kStateAborted.
  if (m_iState >= cl_MovementCtrl::EN_MOVESTATUS_PATHERROR_OTHER ||
      m_iState == cl_MovementCtrl::EN_MOVESTATUS_REACHED ||
      m_iState == cl_MovementCtrl::EN_MOVESTATUS_FOLLOWCLOSE) {
    return m_iState;
  }
  return m_iState == cl_MovementCtrl::EN_MOVESTATUS_NONE ? cl_MovementCtrl::EN_MOVESTATUS_REACHED
                                                         : kStateAborted;
}

// ---- savegame: after the task's record, the mover, the target and the state ----

bool cl_MoveTask::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Task::CollectObjects(stream)) return false;
  if (m_pMover) m_pMover->CollectObjects(stream);
  // The target is held as a plain node, so a cast finds out whether it has anything to collect.
  if (auto* target = As<kernel::cl_Serializeable>(m_wpTarget.Get())) target->CollectObjects(stream);
  return true;
}

bool cl_MoveTask::Save(kernel::cl_SerializeStream& stream) {
  if (!i_Task::Save(stream)) return false;
  stream.WriteLinkID(m_pMover);
  stream.WriteLinkID(m_wpTarget.Get());
  stream << m_iState;
  return true;
}

bool cl_MoveTask::Load(kernel::cl_SerializeStream& stream) {
  m_bLinksRead = false;
  if (!i_Task::Load(stream)) return false;
  int32_t state = 0;
  // Link IDs are read past here and resolved in LinkObjects. The state changes only when the whole
  // record could be read.
  if (!record::ReadLink(stream) || !record::ReadLink(stream) || !record::ReadInt(stream, state))
    return false;
  m_iState = state;
  m_bLinksRead = true;
  return true;
}

bool cl_MoveTask::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Task::LinkObjects(stream)) return false;
  // After a Load that broke off there is nothing to resolve, and mover and target keep their
  // values. The order below, mover then target, must match Save.
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  m_pMover = As<cl_MovingSimObject>(stream.LinkSerializeable());
  m_wpTarget = As<kernel::cl_CoreNode>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
