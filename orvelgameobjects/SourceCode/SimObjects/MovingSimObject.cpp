/*
 * Gives world objects that can move their life cycle around a movement controller, a vehicle,
 * animation events and an avoidance group. Init creates the controller and draws a fixed random
 * value; dying, cleaning up and destruction undo the registrations. Most other calls, such as
 * placement, hit points and saving, go straight on to cl_OrvelObject. ProcessTasks also records
 * each step for the synchronisation log before the base class works on it.
 */
#include "orvelgameobjects/MovingSimObject.h"

#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "KindOfName.h"
#include "services/Log.h"
#include "services/SyncLogger.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_MovingSimObject, cl_OrvelObject, cl_MovingSimObject::kRecordVersion)

namespace {

constexpr char const* kSyncFile = "SourceCode\\SimObjects\\MovingSimObject";
// Passed with kSyncFile to label the random draw in Init. As a constant it stays the same when
// lines in this source move.
constexpr unsigned kSyncLineFixedRandom = 169;
// The synchronisation entry of every step: type, value and line.
constexpr int kStepLogType = 13;
constexpr int kStepLogValue = 12;
// Also fixed, so that editing this source does not change the entries that ProcessTasks logs.
constexpr int kStepLogLine = 273;

}  // namespace

cl_MovingSimObject::cl_MovingSimObject() = default;

// Repeats the steps of CleanUp without the base call, so an object destroyed without CleanUp still
// leaves its avoidance group.
cl_MovingSimObject::~cl_MovingSimObject() {
  UnregisterAnimationEvents();
  LeaveAvoidanceGroup();
  m_spMoveCtrl = nullptr;
  m_pVehicle = nullptr;
}

// ---- life in the world ----

bool cl_MovingSimObject::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* /*properties*/) {
  // The controller doubles as the mark of a finished Init: a repeated call succeeds without
  // drawing a second random value. CleanUp clears it, so the object can be initialised again
  // afterwards.
  if (m_spMoveCtrl) return true;
  m_spMoveCtrl = yarvo::DynamicCast<kernel::cl_Serializeable>(cl_ClassRegistrar::CreateObject("cl_MovementCtrl"));
  // The caller's properties are not used; the base class is given none.
  if (!cl_OrvelObject::Init(world, nullptr)) return false;
  // Drawn once per initialisation and then kept. Without a world the value is 0.
  m_iFixedRandomValue = m_pWorld ? m_pWorld->WorldRand(16777215, kSyncFile, kSyncLineFixedRandom) : 0;
  return true;
}

// Events and group are given up while the base class is still set up, and the controller is
// released after it. The base result is ignored, so this returns true in every case.
bool cl_MovingSimObject::CleanUp() {
  UnregisterAnimationEvents();
  LeaveAvoidanceGroup();
  cl_OrvelObject::CleanUp();
  m_spMoveCtrl = nullptr;
  m_pVehicle = nullptr;
  return true;
}

// Vehicle, events and group go before the base class handles the death. The controller is kept,
// unlike in CleanUp.
bool cl_MovingSimObject::InternalDie() {
  m_pVehicle = nullptr;
  UnregisterAnimationEvents();
  LeaveAvoidanceGroup();
  return cl_OrvelObject::InternalDie();
}

void cl_MovingSimObject::InternalRemove() { cl_OrvelObject::InternalRemove(); }

bool cl_MovingSimObject::InitPhysicsData(float time) {
  RegisterAnimationEvents();
  return cl_OrvelObject::InitPhysicsData(time);
}

bool cl_MovingSimObject::InitRenderData() {
  // Either kind of model will do. With neither, the call fails before the events are registered,
  // so it can be tried again once a model is there.
  if (!GetModel() && !GetCharModel()) return false;
  RegisterAnimationEvents();
  return cl_OrvelObject::InitRenderData();
}

// Only the events are dropped; the base class is not called.
bool cl_MovingSimObject::CleanUpRenderData() {
  UnregisterAnimationEvents();
  return true;
}

// Registration is a single flag, so registering or unregistering twice does no harm. The life
// cycle relies on this: InitPhysicsData and InitRenderData both register, and CleanUp and the
// destructor both unregister.
void cl_MovingSimObject::RegisterAnimationEvents() { m_bEventsRegistered = true; }
void cl_MovingSimObject::UnregisterAnimationEvents() { m_bEventsRegistered = false; }

bool cl_MovingSimObject::ProcessTasks(float step) {
  // Stored before the base class runs, so tasks processed in this step already find the new step
  // time.
  m_fLastStepTime = step;
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  // Logged before the tasks run, so the entry for this object comes ahead of any that its tasks
  // add. It is skipped when there is no logger or logging is off globally.
  if (log && services::cl_SyncLogger::IsGlobalActive()) log->AddLog(kStepLogType, kStepLogValue, GetCreateStruct()->m_ClassName, kStepLogLine);
  return cl_OrvelObject::ProcessTasks(step);
}

// ---- placement of the render model ----

bool cl_MovingSimObject::SetPosition(services::cl_Vector3 const& position) {
  return cl_OrvelObject::SetPosition(position);
}

bool cl_MovingSimObject::SetRotation(services::cl_Vector3 const& rotation) {
  return cl_OrvelObject::SetRotation(rotation);
}

// ---- hit points, impacts, distances ----

float cl_MovingSimObject::ModifyHP(float amount, bool showSymbol, float minimum, playcore::cl_Measure* cause) {
  return cl_OrvelObject::ModifyHP(amount, showSymbol, minimum, cause);
}

void cl_MovingSimObject::ProcessImpactEffect(int impactID, float value) {
  cl_OrvelObject::ProcessImpactEffect(impactID, value);
}

bool cl_MovingSimObject::IsInLoadingDistance(cl_OrvelObject* other) { return cl_OrvelObject::IsInLoadingDistance(other); }

// Access costs nothing for any given object, whatever the item, count or inventory; -1 is returned
// when there is no other object.
int cl_MovingSimObject::GetAccessPriceGive(int, int, cl_OrvelObject* other, en_InventoryType) const {
  return other ? 0 : -1;
}

// ---- movement orders ----

bool cl_MovingSimObject::StartMoveToMeasure(playcore::cl_SimObject&, playcore::EN_MEASURE_DRIVER, bool) { return false; }
bool cl_MovingSimObject::StartMoveToMeasure(playcore::cl_Position*, playcore::EN_MEASURE_DRIVER, bool) { return false; }
bool cl_MovingSimObject::StartMoveToMeasure(int, services::cl_Vector3 const&, playcore::EN_MEASURE_DRIVER, bool) {
  return false;
}
bool cl_MovingSimObject::AlignTo(cl_OrvelObject*) { return false; }
float cl_MovingSimObject::LoopAnimation(int, int, float) { return 0.0f; }
float cl_MovingSimObject::LoopAnimation(char const*, int, float) { return 0.0f; }
bool cl_MovingSimObject::Stroll(shellkit::cl_LuaScript*, float, float, char const*, playcore::i_Task*) { return false; }
bool cl_MovingSimObject::MoveTo(shellkit::cl_LuaScript*, playcore::cl_Measure*, kernel::cl_CoreNode*, en_SimMoveSpeed,
                                char const*, bool, float, playcore::i_Task*, bool, bool) {
  return false;
}
// A passenger does not move by itself while it is in a vehicle.
bool cl_MovingSimObject::IsAllowedToMove() { return !IsInVehicle(); }
// Null keeps the present context; an empty text replaces it.
void cl_MovingSimObject::SetContext(char const* context) {
  if (context) m_Context = context;
}
bool cl_MovingSimObject::SetPos(services::cl_Vector3 const&) { return false; }
cl_MovementCtrl* cl_MovingSimObject::GetMoveCtrl() { return nullptr; }
cl_AvoidanceCtrl* cl_MovingSimObject::GetAvoidCtrl() { return nullptr; }
// Only this object's side of the link changes, and null removes it.
void cl_MovingSimObject::SetVehicle(cl_MovingSimObject* vehicle) { m_pVehicle = vehicle; }

bool cl_MovingSimObject::IsMoving() { return false; }
float cl_MovingSimObject::GetMovePrecision(int) { return -1.0f; }
float cl_MovingSimObject::GetMoveSpeed(en_SimMoveSpeed, int) { return -1.0f; }

// Exactly -1 selects the default range. Any other value is taken as it is, including 0 and other
// negative numbers.
void cl_MovingSimObject::SetAvoidanceRange(float range) {
  m_fAvoidanceRange = range == -1.0f ? kDefaultAvoidanceRange : range;
}

bool cl_MovingSimObject::AnimationEventCallback(drawcore::i_AnimatedObject3D*, char const*, int, int, float) {
  return false;
}

// ---- locators (MovingSimObjectPlacement.cpp holds the rest of placement) ----

void cl_MovingSimObject::MeasureCleanUp(playcore::cl_Measure* measure) {
  cl_OrvelObject::MeasureCleanUp(measure);
}

// ---- savegame ----

bool cl_MovingSimObject::CollectObjects(kernel::cl_SerializeStream& stream) { return cl_OrvelObject::CollectObjects(stream); }
// The record is that of cl_OrvelObject, with nothing added here. A field added to Save must be
// read in Load at the same place, or whatever follows in the stream is misread.
bool cl_MovingSimObject::Save(kernel::cl_SerializeStream& stream) { return cl_OrvelObject::Save(stream); }
bool cl_MovingSimObject::Load(kernel::cl_SerializeStream& stream) { return cl_OrvelObject::Load(stream); }
bool cl_MovingSimObject::LinkObjects(kernel::cl_SerializeStream& stream) { return cl_OrvelObject::LinkObjects(stream); }

}  // namespace yarvo::orvelgameobjects
