/*
 * Runs a world object that moves: its set-up, simulation steps, model placement, movement orders,
 * animation effects and savegame record. The movement is worked out by the controller in
 * m_spMoveCtrl, which Init creates; ProcessTasks hands it the step, then writes position and
 * rotation back, and SetPosition and SetRotation carry them over to the shown model. Orders start
 * measures or add tasks, wounds slow the object through the impact holder, and animation events
 * become sounds and particles through a cached lookup. Loading needs two passes in order: Load
 * reads values and notes which links the record holds, then LinkObjects resolves them.
 */
#include "orvelgameobjects/MovingSimObject.h"

#include <algorithm>
#include <cstdlib>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/LineMemory.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MoveTask.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/StrollTask.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/Vehicle.h"
#include "../World/KindOfName.h"
#include "playcore/Position.h"
#include "playcore/SpacialObjectIndex.h"
#include "../World/RecordBounds.h"
#include "../Terrain/TerrainShared.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/SyncLogger.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

// Load refuses a record whose version is above kRecordVersion. A change to what Save writes needs
// a higher version here and a matching branch in Load.
YARVO_IMPLEMENT_CLASS(cl_MovingSimObject, cl_OrvelObject, cl_MovingSimObject::kRecordVersion)

namespace {

// File and line labels handed to WorldRand along with a draw. They are fixed literals, not
// __FILE__ and __LINE__, so moving code about leaves them as they are.
constexpr char const* kMovingSimObjectSyncFile = "SourceCode\\SimObjects\\MovingSimObject";
constexpr unsigned kSyncLineFixedRandom = 169;
// The synchronisation entry of every step: type, value and line; the file is the class name.
constexpr int kStepLogType = 13;
constexpr int kStepLogValue = 12;
constexpr int kStepLogLine = 273;
// The largest fixed random value drawn is one below this.
constexpr int kFixedRandomBound = 16777215;
// The longest context a record may hold.
constexpr int kMaxContextBytes = 4096;
// Outdoor footstep-like events beyond this distance from the camera are not worth playing.
constexpr int kCulledEvent = 900;
constexpr float kEventCullDistance = 1000.0f;

services::cl_LogSystem& MovingSimObjectLog() { return *services::cl_LogSystem::GetInstance(); }

using record::ReadBool;
using record::ReadFloat;
using record::ReadInt;
using record::ReadLink;

// The speed factor that wounds leave: the relative hit points against the lower bound of each
// band.
float WoundSpeedFactor(float relativeHP) {
  // The first test that holds decides, so the bands must stay in rising order: 0.3 fails the first
  // two and gives 0.8. A bound belongs to the band above it, so exactly 0.5 gives 0.9.
  if (relativeHP < 0.1f) return 0.45f;
  if (relativeHP < 0.25f) return 0.65f;
  if (relativeHP < 0.5f) return 0.8f;
  if (relativeHP < 0.8f) return 0.9f;
  return 1.0f;
}

// Stops at the first component that cannot be read, which may leave the vector half filled. Load
// therefore passes a local and not the member.
bool ReadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& value) {
  return ReadFloat(stream, value.x) && ReadFloat(stream, value.y) && ReadFloat(stream, value.z);
}

}  // namespace

cl_MovingSimObject::cl_MovingSimObject() = default;

cl_MovingSimObject::~cl_MovingSimObject() {
  UnregisterAnimationEvents();
  // A group's links are counted: one still naming this object is the link being released right
  // now, which is what destroys it. Removing it again from here would release it twice.
  m_spAvoidanceGroup = nullptr;
  // The controller is told to forget this object before the reference is dropped, because another
  // reference could keep the controller alive longer than the object.
  if (m_spMoveCtrl) m_spMoveCtrl->SetMovingObject(nullptr);
  m_spMoveCtrl = nullptr;
  m_pVehicle = nullptr;
}

// ---- life in the world ----

bool cl_MovingSimObject::Init(playcore::cl_SimWorld* world,
                              kernel::cl_PropertyHolder const* /*properties*/) {
  // The controller doubles as the mark of an initialised object: a second call makes no new one
  // and draws no further random number.
  if (m_spMoveCtrl) return true;
  m_spMoveCtrl = new cl_MovementCtrl();
  if (!cl_OrvelObject::Init(world, nullptr)) return false;
  // Drawn once and then kept in the savegame record, so a loaded object has the value it was saved
  // with. Without a world the value is 0.
  m_iFixedRandomValue = m_pWorld ? m_pWorld->WorldRand(kFixedRandomBound, kMovingSimObjectSyncFile,
                                                       kSyncLineFixedRandom)
                                 : 0;
  return true;
}

// The group is left explicitly here, while the object still exists, which takes away the group's
// counted link to it. The destructor must not do that, so an object that is still in a group has
// to come through here or through InternalDie.
bool cl_MovingSimObject::CleanUp() {
  UnregisterAnimationEvents();
  LeaveAvoidanceGroup();
  cl_OrvelObject::CleanUp();
  m_spMoveCtrl = nullptr;
  m_pVehicle = nullptr;
  return true;
}

// Dying gives up the vehicle, the events and the group but keeps the movement controller, which
// CleanUp drops later. Code that runs between the two can still meet a controller.
bool cl_MovingSimObject::InternalDie() {
  m_pVehicle = nullptr;
  UnregisterAnimationEvents();
  LeaveAvoidanceGroup();
  return cl_OrvelObject::InternalDie();
}

void cl_MovingSimObject::InternalRemove() { cl_OrvelObject::InternalRemove(); }

// The controller is set up before the base class, and the value returned is the base class's
// alone. An object without a controller still goes through the base set-up.
bool cl_MovingSimObject::InitPhysicsData(float time) {
  RegisterAnimationEvents();
  if (m_spMoveCtrl) {
    m_spMoveCtrl->InitPhysicsData(time);
    // The behaviour's animation ids choose loops and transitions that steer the movement: every
    // peer takes them, shown or not (a loaded behaviour has none yet).
    m_spMoveCtrl->InitRenderData();
  }
  return cl_OrvelObject::InitPhysicsData(time);
}

bool cl_MovingSimObject::InitRenderData() {
  drawcore::i_Object3D* model = GetModel();
  // One of the two kinds of model is enough. The else branch below relies on this test: without a
  // character model, the plain model is known to exist there.
  if (!model && !GetCharModel()) return false;
  // Outdoors the model belongs to the terrain's scene (a building's interior places its own).
  if (!GetAssignedArea()) {
    // Climbs the parents to the nearest terrain and stops there, even if that terrain has no
    // scene, in which case the model is left where it is.
    for (kernel::cl_CoreNode* node = GetParent(); node; node = node->GetParent()) {
      auto* terrain = yarvo::DynamicCast<cl_Terrain>(node);
      if (!terrain) continue;
      drawcore::i_Scene3D* scene = terrain->GetScene();
      if (cl_CharacterModel* character = GetCharModel()) {
        if (scene) character->SetScene(scene);
      } else if (scene && model->GetScene() != scene) {
        // Reached only when the model is not in this scene yet, so calling the method again does
        // not add it a second time.
        scene->AddObject(model);
      }
      break;
    }
  }
  RegisterAnimationEvents();
  if (m_spMoveCtrl) m_spMoveCtrl->InitRenderData();
  return cl_OrvelObject::InitRenderData();
}

bool cl_MovingSimObject::CleanUpRenderData() {
  UnregisterAnimationEvents();
  // The model is deleted only if render data had been set up, while the events are switched off
  // either way.
  if (IsRenderDataInit()) DeleteCharModel();
  cl_OrvelObject::CleanUpRenderData();
  return true;
}

void cl_MovingSimObject::DeleteCharModel() {
  if (!m_spModel) return;
  // A model attached to another object is detached from it; one that stands free is taken out of
  // its scene instead. Clearing the pointer at the end makes a repeated call return at once.
  if (m_spModel->GetParentObject()) {
    m_spModel->Detach();
  } else if (drawcore::i_Scene3D* scene = m_spModel->GetScene()) {
    scene->RemoveObject(m_spModel);
  }
  m_spModel = nullptr;
}

// The renderer stand-in has no event callbacks: whoever plays the object's animations hands their
// events to AnimationEventCallback while this is set.
void cl_MovingSimObject::RegisterAnimationEvents() { m_bEventsRegistered = true; }
void cl_MovingSimObject::UnregisterAnimationEvents() { m_bEventsRegistered = false; }

bool cl_MovingSimObject::ProcessTasks(float step) {
  // Stored before anything moves, since SetPosition and SetRotation use this time to pace the
  // model during the same step.
  m_fLastStepTime = step;
  services::cl_Vector3 position = GetPosition();
  services::cl_Vector3 rotation = GetRotation();
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  if (log && services::cl_SyncLogger::IsGlobalActive()) {
    log->AddLog(kStepLogType, kStepLogValue, GetCreateStruct()->m_ClassName, kStepLogLine);
  }
  if (m_spMoveCtrl) {
    // The controller works on local copies of position and rotation. They are written back only if
    // it has a movement behaviour once the update is over: the position through that behaviour,
    // the rotation through this object's own SetRotation, which also turns the model.
    m_spMoveCtrl->ProcessUpdate(step, position, rotation);
    if (i_MovementBehavior* behavior = m_spMoveCtrl->GetMovementBehavior()) {
      behavior->SetPosition(position);
      SetRotation(rotation);
    }
  }
  return cl_OrvelObject::ProcessTasks(step);
}

// Changes no state. A member missing from the list costs time later but gives no wrong result, so
// the list only has to follow the layout when members are moved.
void cl_MovingSimObject::AskMoveReadsAhead() const {
  // The update's reads, in the order of the object's layout, each line read here so that the
  // misses are under way together (hints were not sure to be); a second read of one line costs
  // next to nothing. Written out one by one: a loop over a list of them cost more than the reads.
  kernel::TouchLines<1>(this);
  kernel::TouchLines<1>(&m_Position);
  kernel::TouchLines<1>(&m_wpMoveArea);
  kernel::TouchLines<1>(&m_StateFlags);
  kernel::TouchLines<1>(&m_pWorld);
  kernel::TouchLines<1>(&m_fHP);
  kernel::TouchLines<1>(&m_iBattleID);
  kernel::TouchLines<1>(&m_spMoveCtrl);  // with the vehicle, the group and the settings
}

// ---- placement of the render model ----

bool cl_MovingSimObject::SetPosition(services::cl_Vector3 const& position) {
  // The simulation side comes first and does not depend on a model. With no model the result is
  // false although the base class has already taken the position, so false does not mean that the
  // object stayed where it was.
  if (!cl_OrvelObject::SetPosition(position)) return false;
  drawcore::i_Object3D* model = GetModel();
  if (!model && !GetCharModel()) return false;
  if (IsInVehicle()) {
    // A rider's model sits at the vehicle's attach point, relative to the vehicle's model.
    if (auto* vehicle = yarvo::DynamicCast<cl_Vehicle>(GetVehicle())) {
      if (cl_CharacterModel* character = GetCharModel()) {
        character->SetPosition(vehicle->GetAttachedPosition());
      } else if (model) {
        model->SetPosition(vehicle->GetAttachedPosition());
      }
    }
    // With -1 stored, the first placement after leaving the vehicle sees a changed area, as long
    // as the real area's ID is not -1 itself. A plain model is then put in place at once and does
    // not glide over from the attach point.
    m_iRenderArea = -1;
    return true;
  }
  int const area = GetMoveAreaID();
  if (cl_CharacterModel* character = GetCharModel()) {
    character->SetPosition(position);
  } else if (model) {
    // After a change of area the coordinates may have nothing to do with the old ones, so the
    // model jumps. Within one area it glides for one and a half steps: a step of 0.2 gives 0.3, so
    // the next position arrives while the model is still under way and the motion does not halt
    // between steps.
    if (area != m_iRenderArea) {
      model->SetPosition(position);
    } else {
      model->MoveTo(position, 1.5f * m_fLastStepTime);
    }
  }
  m_iRenderArea = area;
  return true;
}

bool cl_MovingSimObject::SetRotation(services::cl_Vector3 const& rotation) {
  // As with SetPosition, the base class takes the rotation first, and false may just mean that
  // there is no model to turn.
  if (!cl_OrvelObject::SetRotation(rotation)) return false;
  drawcore::i_Object3D* model = GetModel();
  if (!model && !GetCharModel()) return false;
  if (cl_CharacterModel* character = GetCharModel()) {
    // A riding character is shown with the rotation of the vehicle's attach point, while the
    // rotation passed in stays the object's own. A plain model turns towards the given rotation
    // over one step, riding or not.
    auto* vehicle = yarvo::DynamicCast<cl_Vehicle>(GetVehicle());
    character->SetRotation(vehicle ? vehicle->GetAttachedRotation() : rotation);
  } else if (model) {
    model->TurnTo(rotation, m_fLastStepTime);
  }
  return true;
}

// ---- hit points, impacts, distances ----

float cl_MovingSimObject::ModifyHP(float amount, bool showSymbol, float minimum,
                                   playcore::cl_Measure* cause) {
  // The base class changes the hit points first, because the factor below has to be taken from the
  // new value and not from the old one.
  float const result = cl_OrvelObject::ModifyHP(amount, showSymbol, minimum, cause);
  float const factor = WoundSpeedFactor(GetHPRelative());
  auto const source = static_cast<int32_t>(s_iImpactDependencyIDHitpoints);
  // The old slowing is removed by its source before the new one goes in, so wounds account for one
  // speed impact at a time. Without this, repeated hits would pile up factors: falling to 0.4 and
  // then to 0.2 has to leave 0.65 alone, not 0.8 and 0.65 together. Healing takes the same path,
  // and from 0.8 upwards the factor is 1.
  m_ImpactHolder.RemoveImpact(kImpactMoveSpeed, source);
  cl_GImpact slowing(kImpactMoveSpeed, factor, cl_GImpact::EN_TIME_LASTING, -1.0f);
  slowing.SetSource(source);
  m_ImpactHolder.AddImpact(slowing);
  return result;
}

void cl_MovingSimObject::ProcessImpactEffect(int impactID, float value) {
  // Move speed is the kind of impact ModifyHP adds for wounds; here such a value becomes the
  // controller's multiplier. The base class gets each impact as well, whether or not there is a
  // controller.
  if (m_spMoveCtrl) {
    if (impactID == kImpactMoveSpeed) m_spMoveCtrl->SetSpeedImpactMultiplier(value);
    if (impactID == kImpactRotationSpeed) m_spMoveCtrl->SetRotImpactMultiplier(value);
  }
  cl_OrvelObject::ProcessImpactEffect(impactID, value);
}

bool cl_MovingSimObject::IsInLoadingDistance(cl_OrvelObject* other) {
  if (cl_OrvelObject::IsInLoadingDistance(other)) return true;
  if (!other) return false;
  if (cl_Building* building = AsBuilding(static_cast<cl_Root*>(other))) {
    // A mover inside a building counts as near it. In other cases the question is turned round and
    // the building decides, with this object as the other party.
    if (building == GetBuilding()) return true;
    return BuildingObject(building)->IsInLoadingDistance(this);
  }
  // Positions in different move areas are not compared, so two objects in different areas are out
  // of reach here, however close their coordinates are.
  if (GetMoveAreaID() != other->GetMoveAreaID()) return false;
  // The larger of the two distances counts, which makes this part give the same answer from both
  // sides: with 100 and 250 the reach is 250. Height is left out, and a distance of exactly 250 is
  // already outside.
  float const reach = std::max(GetLoadingDistance(), other->GetLoadingDistance());
  return GetXZDistanceTo(other) < reach;
}

int cl_MovingSimObject::GetAccessPriceGive(int, int, cl_OrvelObject* other,
                                           en_InventoryType) const {
  // Access costs nothing for whatever object asks, whichever inventory it is about; -1 is the
  // answer when there is no object.
  return other ? 0 : -1;
}

// ---- movement orders ----

namespace {

// A new measure initialised as "Run" or "Walk"; null when it cannot be.
cl_SmartPointer<playcore::cl_Measure> MakeMoveMeasure(bool run) {
  // The smart pointer holds the one reference, so a measure whose Init fails is freed on return
  // and callers need only test for null.
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  if (!measure->Init(run ? "Run" : "Walk")) return nullptr;
  return measure;
}

}  // namespace

bool cl_MovingSimObject::StartMoveToMeasure(playcore::cl_SimObject& target,
                                            playcore::EN_MEASURE_DRIVER driver, bool run) {
  cl_SmartPointer<playcore::cl_Measure> measure = MakeMoveMeasure(run);
  if (!measure) return false;
  return StartMeasure(*measure, &target, -1, driver, nullptr, run);
}

bool cl_MovingSimObject::StartMoveToMeasure(playcore::cl_Position* target,
                                            playcore::EN_MEASURE_DRIVER driver, bool run) {
  // Checked before a measure is made, so a null target costs nothing and starts nothing.
  if (!target) return false;
  cl_SmartPointer<playcore::cl_Measure> measure = MakeMoveMeasure(run);
  if (!measure) return false;
  return StartMeasure(*measure, target, -1, driver, nullptr, run);
}

bool cl_MovingSimObject::StartMoveToMeasure(int moveAreaID, services::cl_Vector3 const& position,
                                            playcore::EN_MEASURE_DRIVER driver, bool run) {
  cl_SmartPointer<playcore::cl_Measure> measure = MakeMoveMeasure(run);
  if (!measure) return false;
  // This position exists just for the order. The local pointer lets go of it on return, so the
  // measure is given a link to it; without that, nothing in this method would keep the target
  // alive while the measure runs.
  cl_SmartPointer<playcore::cl_Position> target = new playcore::cl_Position();
  target->SetPosition(position);
  target->SetMoveAreaID(moveAreaID);
  measure->AddLink(*target);
  return StartMeasure(*measure, target, -1, driver, nullptr, run);
}

bool cl_MovingSimObject::AlignTo(cl_OrvelObject* target) {
  // True means that a controller took the target, not that the object already faces it. The
  // turning itself is left to later steps.
  if (!m_spMoveCtrl) return false;
  m_spMoveCtrl->SetRotationTarget(target, true);
  return true;
}

drawcore::i_Object3D* cl_MovingSimObject::MakeTaggedModel(char const* fileName,
                                                          char const* animCache) {
  drawcore::i_World3D* world3D = m_pWorld ? m_pWorld->GetWorld3D() : nullptr;
  if (!world3D) return nullptr;
  // The file name is always set, but the object is declared animated only when an animation cache
  // is given.
  kernel::cl_PropertyHolder description;
  description.SetValueString("FileName", fileName);
  if (animCache) {
    description.SetValueString("AnimCache", animCache);
    description.SetValueInt("Animated", 1);
  }
  drawcore::i_Object3D* object = world3D->CreateObject(description);
  if (!object) return nullptr;
  object->Prepare();
  // The object's ID is stored on the model so that the model can be traced back to this object.
  // The method itself neither adds the model to a scene nor keeps it as this object's own; that is
  // left to the caller.
  object->SetValueInt("GameObj", GetID());
  object->SetValueInt("NoPick", 0);
  return object;
}

drawcore::i_AnimatedObject3D* cl_MovingSimObject::FindAnimatedObject() {
  // The animated object known directly is preferred. Failing that, the model is asked for its
  // animated interface, and null comes back if it has none.
  if (drawcore::i_AnimatedObject3D* animated = GetAnimatedObject3D()) return animated;
  drawcore::i_Object3D* model = GetModel();
  if (!model) return nullptr;
  cl_SmartPointer<cl_RootRef> found = model->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, 0);
  return yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(found.Get());
}

float cl_MovingSimObject::LoopAnimation(int animation, int count, float speed) {
  drawcore::i_AnimatedObject3D* animated = FindAnimatedObject();
  if (!animated) return 0.0f;
  animated->SetLoop(count, speed);
  // A count of 0 hands the animation to the movement behaviour as its custom loop, so this case
  // needs a controller with a behaviour. Any other count plays it directly on the animated object.
  if (count == 0) {
    i_MovementBehavior* behavior = m_spMoveCtrl ? m_spMoveCtrl->GetMovementBehavior() : nullptr;
    if (!behavior) return 0.0f;
    behavior->SetCustomAnimationLoop(animation);
  } else if (!animated->PlayAnimation(animation, 0, 2, 0.25f)) {
    return 0.0f;
  }
  // This is the length as the animated object reports it, with count and speed not worked in here:
  // a caller that waits for three rounds has to multiply for itself. The other returns give 0,
  // which stands for nothing started.
  return animated->GetAnimationLength(animation);
}

float cl_MovingSimObject::LoopAnimation(char const* animation, int count, float speed) {
  drawcore::i_AnimatedObject3D* animated = FindAnimatedObject();
  if (!animated || !animation) return 0.0f;
  // IDs belong to the animated object, so the name is looked up there before the call is passed on
  // to the version that takes an ID.
  return LoopAnimation(animated->GetAnimationID(animation), count, speed);
}

bool cl_MovingSimObject::Stroll(shellkit::cl_LuaScript* script, float range, float duration,
                                char const* taskName, playcore::i_Task* parentTask) {
  // A stroll always belongs to the measure now running; without one there is nothing to start.
  playcore::cl_Measure* measure = GetCurrentMeasure();
  if (!measure) return false;
  cl_SmartPointer<cl_StrollTask> task = new cl_StrollTask();
  if (!task->Init(this, measure, script, taskName)) return false;
  playcore::i_Task* parent = parentTask ? parentTask : GetTaskManager();
  // The task has to be accepted by its parent, the given one or else the task manager, before it
  // is started. If that fails, the stroll ends here without a step being taken.
  if (!parent || !parent->AddTask(task)) return false;
  return task->Start(range, duration);
}

bool cl_MovingSimObject::MoveTo(shellkit::cl_LuaScript* script, playcore::cl_Measure* measure,
                                kernel::cl_CoreNode* target, en_SimMoveSpeed speed,
                                char const* taskName, bool follow, float range,
                                playcore::i_Task* parentTask, bool followOnce, bool avoidGroup) {
  // A fighter in battle that a measure sends to run or walk breaks off its fight.
  if (cl_FightCtrl* fight = GetFightCtrl(); fight && BattleIsFighting() && !parentTask && measure) {
    // Orders with a parent task do not get here: a move that is one part of a larger task leaves
    // the state of the fight alone.
    kernel::cl_String const& name = measure->GetMeasureName();
    if (name.CompareNoCasePStr("run") || name.CompareNoCasePStr("walk"))
      fight->SetState(cl_FightCtrl::kStateMovingAway);
  }
  cl_SmartPointer<cl_MoveTask> task = new cl_MoveTask();
  if (!task->Init(this, measure, script, taskName)) return false;
  playcore::i_Task* parent = parentTask ? parentTask : GetTaskManager();
  // The task is put under its parent before Start runs, so it already has its place when the
  // movement begins. What the caller gets back is the result of Start.
  if (parent) parent->AddTask(task);
  bool const started = task->Start(target, speed, follow, range, followOnce);
  // Done after Start and independent of its result. The mode is not set back here, so it outlasts
  // this call.
  if (avoidGroup) {
    if (cl_AvoidanceCtrl* avoidance = GetAvoidCtrl())
      avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  }
  return started;
}

bool cl_MovingSimObject::IsAllowedToMove() { return !IsInVehicle(); }

void cl_MovingSimObject::SetContext(char const* context) {
  // Null keeps the present context. A different text needs no further step, because
  // AnimationEventCallback compares the context with the one its cached effects were found for and
  // looks them up again.
  if (context) m_Context = context;
}

bool cl_MovingSimObject::SetPos(services::cl_Vector3 const& position) {
  // Unlike SetPosition, this goes through the movement behaviour and fails if there is no
  // controller or no behaviour.
  i_MovementBehavior* behavior = m_spMoveCtrl ? m_spMoveCtrl->GetMovementBehavior() : nullptr;
  return behavior && behavior->SetPosition(position);
}

cl_MovementCtrl* cl_MovingSimObject::GetMoveCtrl() { return m_spMoveCtrl; }

cl_AvoidanceCtrl* cl_MovingSimObject::GetAvoidCtrl() {
  return m_spMoveCtrl ? m_spMoveCtrl->GetAvoidCtrl() : nullptr;
}

void cl_MovingSimObject::SetVehicle(cl_MovingSimObject* vehicle) {
  // The vehicle is changed first and the spatial index told afterwards, so that the index sees the
  // new state. Null means getting off and goes the same way.
  m_pVehicle = vehicle;
  if (m_pWorld) {
    if (playcore::cl_SpacialObjectIndex* index = m_pWorld->GetSpacialObjIndex())
      index->UpdatePos(this);
  }
}

bool cl_MovingSimObject::IsMoving() {
  return m_spMoveCtrl && m_spMoveCtrl->GetState() == cl_MovementCtrl::EN_MOVESTATUS_MOVING;
}

float cl_MovingSimObject::GetMovePrecision(int area) {
  // -1 tells the caller that there is no controller to ask; GetMoveSpeed answers in the same way.
  return m_spMoveCtrl ? m_spMoveCtrl->GetReachPrecision(area) : -1.0f;
}

float cl_MovingSimObject::GetMoveSpeed(en_SimMoveSpeed speed, int area) {
  return m_spMoveCtrl ? m_spMoveCtrl->GetMoveSpeed(speed, area) : -1.0f;
}

void cl_MovingSimObject::SetAvoidanceRange(float range) {
  // -1 selects the default, which is stored in its place, so the member and the savegame hold the
  // real range and not the marker.
  m_fAvoidanceRange = range == -1.0f ? kDefaultAvoidanceRange : range;
}

// ---- animation events ----

bool cl_MovingSimObject::AnimationEventCallback(drawcore::i_AnimatedObject3D* /*animated*/,
                                                char const* eventText, int, int, float) {
  if (!m_pWorld || !eventText) return false;
  // The event number is made of up to three leading digits, and the first other character or the
  // end of the text stops it: "12abc" gives 12 and "9001" gives 900. A result of 0, as from a text
  // that starts with a letter, means no event.
  int eventID = 0;
  for (int i = 0; i < 3 && eventText[i] >= '0' && eventText[i] <= '9'; ++i)
    eventID = eventID * 10 + (eventText[i] - '0');
  if (eventID == 0) return false;
  bool const outdoors = GetMoveAreaID() == TerrainID();
  // Distance matters for this one event and outdoors only. At exactly 1000 it is still played, and
  // without a main camera it is not dropped. The test comes before the lookup, so a dropped event
  // leaves the cached effects untouched.
  if (eventID == kCulledEvent && outdoors) {
    drawcore::i_Camera3D* camera = terrain::MainCamera();
    if (camera) {
      services::cl_Vector3 eye;
      camera->GetWorldPosition(eye);
      if ((eye - GetPosition()).Scalar() > kEventCullDistance) return false;
    }
  }
  // The same event tends to come again and again, so the effects of the last pair of event and
  // context are kept, and only a change of either one searches the records again.
  if (eventID != m_iEventID || !(m_EventContext == m_Context)) {
    ++m_iEffectLookups;
    m_iEventID = eventID;
    m_EventContext = m_Context;
    int const found = playcore::lookup::FindRecordID(eventID, m_Context.GetBuffer(),
                                                     m_EffectIDs.data(), kMaxEventEffects);
    // A negative result is stored as no effects. The miss is cached too, so an event without
    // effects is not searched for on each repetition.
    m_iEffectCount = std::max(found, 0);
    services::cl_Database* database = services::cl_Database::GetInstance();
    services::cl_Table const* table = database ? database->GetTable("AnimationEffects") : nullptr;
    for (int i = 0; i < m_iEffectCount; ++i) {
      services::cl_Record const* row = table ? table->GetRecord(m_EffectIDs[i]) : nullptr;
      // A missing row gets type 0, which the switch below ignores.
      m_EffectTypes[i] = row ? row->GetInt("type") : 0;
      char const* file = row ? row->GetString("filename") : nullptr;
      m_EffectFiles[i] = file ? file : "";
    }
  }
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("AnimationEffects") : nullptr;
  if (m_iEffectCount == 0 || !table) return false;
  for (int i = 0; i < m_iEffectCount; ++i) {
    // The type and file come from the cache, but volume, bone and offsets are read from the row
    // each time. That is why the table is needed even when the cache fits.
    services::cl_Record const* row = table->GetRecord(m_EffectIDs[i]);
    // The table holds volume in percent: 75 becomes 0.75.
    float const volume = row ? static_cast<float>(row->GetInt("volume")) * 0.01f : 0.0f;
    switch (m_EffectTypes[i]) {
      case 1:
        SayVariation(m_EffectFiles[i].GetBuffer(), volume);
        break;
      case 2:
        Say(m_EffectFiles[i].GetBuffer(), volume);
        break;
      case 3:
        PlayParticleEffect(m_EffectFiles[i].GetBuffer(), row, outdoors);
        break;
      default:
        break;
    }
  }
  return true;
}

void cl_MovingSimObject::PlayParticleEffect(char const* file, services::cl_Record const* row,
                                            bool outdoors) {
  // A room's scene comes with the rooms; until then only the outdoor scene shows effects.
  drawcore::i_Scene3D* scene = outdoors && m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  if (!scene) return;
  services::cl_Vector3 place = GetPosition();
  // A named bone takes precedence over the offsets. If the model lacks that bone, the effect
  // starts at the object's own position, and the offsets are still not used.
  char const* bone = row ? row->GetString("bone") : nullptr;
  if (bone && *bone) {
    if (drawcore::i_Object3D* model = GetModel()) {
      if (drawcore::i_Object3D* found = model->FindBone(bone)) found->GetWorldPosition(place);
    }
  } else if (row) {
    services::cl_Vector3 offset(static_cast<float>(row->GetInt("offset_x")),
                                static_cast<float>(row->GetInt("offset_y")),
                                static_cast<float>(row->GetInt("offset_z")));
    // The offset is given relative to the object, so it is turned with it before being added;
    // otherwise an effect meant for the front would stay on one side of the world.
    offset.Rotate(GetRotation());
    place += offset;
  }
  drawcore::i_Particle3D* particle = scene->StartParticle(file, place, 1.0f, 4.0f, 1, true);
  if (particle) {
    if (drawcore::i_Object3D* object = particle->GetParticleObject())
      object->SetRotation(GetRotation());
  }
}

// ---- savegame ----

bool cl_MovingSimObject::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  // These are the links that Save writes by ID, in the same order. A new link in the record
  // belongs in this list too; empty slots are skipped.
  kernel::cl_Serializeable* const linked[] = {m_spMoveCtrl.Get(), m_pVehicle.Get(),
                                              m_spAvoidanceGroup.Get()};
  for (kernel::cl_Serializeable* object : linked) {
    if (object) object->CollectObjects(stream);
  }
  return true;
}

// The order of the fields is the format: Load reads them in this order, and LinkObjects takes the
// links in the order controller, vehicle, group.
bool cl_MovingSimObject::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << m_iRenderArea << m_fLastStepTime << m_fRadius << m_bStaticHeight;
  stream.WriteLinkID(m_spMoveCtrl.Get());
  stream << m_ReservedVector.x << m_ReservedVector.y << m_ReservedVector.z << m_iFixedRandomValue;
  stream.WriteLinkID(m_pVehicle.Get());
  stream << m_fAvoidanceRange << m_fReservedFloat << m_bActiveAvoidance << m_bPassiveAvoidance;
  stream.WriteLinkID(m_spAvoidanceGroup.Get());
  stream << m_fReservedWeight << m_Context;
  return true;
}

bool cl_MovingSimObject::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so that after a failed load LinkObjects finds nothing noted and takes no links
  // for this class.
  m_LoadedLinks = {};
  if (!cl_OrvelObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    MovingSimObjectLog().LogError(
        "#E cl_MovingSimObject::Load : record version %u is newer than this game's %u", version,
        kRecordVersion);
    return false;
  }
  // Members a layout does not hold keep what they are.
  int32_t renderArea = 0;
  float lastStep = 0.0f;
  float radius = 0.0f;
  bool staticHeight = false;
  services::cl_Vector3 reserved;
  int32_t fixedRandom = 0;
  float range = m_fAvoidanceRange;
  float reservedFloat = m_fReservedFloat;
  bool active = m_bActiveAvoidance;
  bool passive = m_bPassiveAvoidance;
  float weight = m_fReservedWeight;
  kernel::cl_String context = m_Context;
  st_LoadedLinks links;
  // What follows depends on the version. A record of version 3, for example, has the dropped
  // float, the dropped link, the avoidance settings with the group, and the weight, but no
  // context; one of version 4 differs by lacking the dropped link.
  if (!ReadInt(stream, renderArea) || !ReadFloat(stream, lastStep) || !ReadFloat(stream, radius))
    return false;
  // Before 6 a float nothing uses followed the radius.
  if (version < 6) {
    float dropped = 0.0f;
    if (!ReadFloat(stream, dropped)) return false;
  }
  if (!ReadBool(stream, staticHeight)) return false;
  // Before 4 a link to an object no class keeps any more followed.
  if (version < 4) {
    // ReadLink only passes over the link here. The note is needed because LinkObjects must later
    // ask for exactly as many links as were read.
    if (!ReadLink(stream)) return false;
    links.m_bHasDroppedLink = true;
  }
  // The first link is the movement controller and the second, after the random value, is the
  // vehicle.
  if (!ReadLink(stream) || !ReadVector(stream, reserved) || !ReadInt(stream, fixedRandom) ||
      !ReadLink(stream)) {
    return false;
  }
  // Version 1 ends after the vehicle: the avoidance settings came with 2, the weight with 3, the
  // context with 5.
  if (version >= 2) {
    if (!ReadFloat(stream, range) || !ReadFloat(stream, reservedFloat) ||
        !ReadBool(stream, active) || !ReadBool(stream, passive) || !ReadLink(stream)) {
      return false;
    }
    links.m_bHasGroupLink = true;
    if (version >= 3 && !ReadFloat(stream, weight)) return false;
  }
  if (version >= 5 && !record::ReadText(stream, context, kMaxContextBytes)) return false;

  // The members are written only after the last read has succeeded, so a record that breaks off
  // leaves the values of this class as they were.
  m_iRenderArea = renderArea;
  m_fLastStepTime = lastStep;
  m_fRadius = radius;
  m_bStaticHeight = staticHeight;
  m_ReservedVector = reserved;
  m_iFixedRandomValue = fixedRandom;
  m_fAvoidanceRange = range;
  m_fReservedFloat = reservedFloat;
  m_bActiveAvoidance = active;
  m_bPassiveAvoidance = passive;
  m_fReservedWeight = weight;
  m_Context = context;
  links.m_bRead = true;
  m_LoadedLinks = links;
  // The first event after loading looks its effects up again.
  m_iEventID = -1;
  return true;
}

bool cl_MovingSimObject::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  // The notes are used up here: a second call without a new Load takes no links and returns true.
  st_LoadedLinks const links = m_LoadedLinks;
  m_LoadedLinks = {};
  if (!links.m_bRead) return true;
  // Fetched and thrown away to keep step with the record. If it were left out, the controller slot
  // would receive the dropped link and each later slot the one before its own.
  if (links.m_bHasDroppedLink) stream.LinkSerializeable();
  // A link that names an object of another class than the slot's loads as none.
  m_spMoveCtrl = yarvo::DynamicCast<cl_MovementCtrl>(stream.LinkSerializeable());
  kernel::cl_Serializeable* const vehicle = stream.LinkSerializeable();
  // The member's type would accept any moving object, so the class name is tested first; a link to
  // some other mover leaves the object without a vehicle.
  m_pVehicle = IsKindOfName(vehicle, "cl_Vehicle") ? yarvo::DynamicCast<cl_MovingSimObject>(vehicle)
                                                   : nullptr;
  if (links.m_bHasGroupLink)
    m_spAvoidanceGroup = yarvo::DynamicCast<cl_AvoidanceGroup>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
