// The base of every game object that moves by itself: sims, animals, vehicles. It owns the
// movement controller (which owns the avoidance) and steps it every simulation frame, gives the
// move orders of scripts and players, places the object at once (BeamMeUp), reserves locators and
// keeps the avoidance group, slows with its wounds and fires the effects of animation events.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kernel/LineMemory.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/AvoidanceGroup.h"
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/Measure.h"

namespace yarvo::drawcore {
class i_AnimatedObject3D;
}
namespace yarvo::playcore {
class cl_Position;
class i_Task;
}  // namespace yarvo::playcore
namespace yarvo::services {
class cl_Record;
}

namespace yarvo::orvelgameobjects {

class cl_AvoidanceCtrl;
class cl_MovementCtrl;
// The speed choice of the movement behaviours (0 sneak, 1 walk, 2 run).
enum en_SimMoveSpeed : int32_t;

class cl_MovingSimObject : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()
  // Every frame reads a few lines of each mover: its objects start on a cache line (the movement
  // line below needs it), with memory of the ordinary operator new, counted as any other.
  YARVO_LINE_MEMORY()

 public:
  // Version 6 dropped a float behind the radius, 5 added the context, 4 dropped a link behind the
  // static height, 3 added the reserved weight, 2 the avoidance settings and the group.
  static constexpr unsigned kRecordVersion = 6;
  static constexpr float kDefaultAvoidanceRange = 37.5f;
  static constexpr float kDefaultRadius = 100.0f;
  // The source of the hit-point slowing among the speed impact's entries.
  static constexpr uint32_t s_iImpactDependencyIDHitpoints = 0x4000032F;
  // The impacts that set the movement controller's speed and turn multipliers.
  static constexpr int kImpactMoveSpeed = 283;
  static constexpr int kImpactRotationSpeed = 350;
  // How many effect rows one animation event may have.
  static constexpr int kMaxEventEffects = 3;

  cl_MovingSimObject();
  ~cl_MovingSimObject() override;
  char const* NameOfClass() const override { return "cl_MovingSimObject"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- inherited operations ----
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads versions 1 to 6. False for a damaged record, which then changes nothing of this class's
  // members, and for a newer version.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Makes the movement controller and draws the fixed random value; a second Init changes
  // nothing.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CleanUp() override;
  bool SetPosition(services::cl_Vector3 const& position) override;
  bool SetRotation(services::cl_Vector3 const& rotation) override;
  bool InitPhysicsData(float time) override;
  bool InitRenderData() override;
  // With render data the model goes (DeleteCharModel); true.
  bool CleanUpRenderData() override;
  // Releases the locators the measure reserved (the stance becomes 0 when one was).
  void MeasureCleanUp(playcore::cl_Measure* measure) override;
  // Steps the movement controller, then the tasks and measures.
  bool ProcessTasks(float step) override;
  void InternalRemove() override;
  // 0 when an object hands goods over, else -1: a moving object takes no fee.
  int GetAccessPriceGive(int item, int count, cl_OrvelObject* other,
                         en_InventoryType inventory) const override;
  bool IsInLoadingDistance(cl_OrvelObject* other) override;
  // Wounds slow the object: the hit points choose a factor of the speed impact.
  float ModifyHP(float amount, bool showSymbol, float minimum,
                 playcore::cl_Measure* cause) override;
  bool InternalDie() override;
  void ProcessImpactEffect(int impactID, float value) override;

  // ---- movement orders ----
  bool StartMoveToMeasure(playcore::cl_SimObject& target, playcore::EN_MEASURE_DRIVER driver,
                          bool run);
  // False for a null position.
  bool StartMoveToMeasure(playcore::cl_Position* target, playcore::EN_MEASURE_DRIVER driver,
                          bool run);
  bool StartMoveToMeasure(int moveAreaID, services::cl_Vector3 const& position,
                          playcore::EN_MEASURE_DRIVER driver, bool run);
  // Faces the target after the move; false without a movement controller.
  virtual bool AlignTo(cl_OrvelObject* target);
  // Plays the animation `count` times (0: as the behaviour's custom loop); its length, 0.0 when
  // nothing played.
  virtual float LoopAnimation(int animation, int count, float speed);
  virtual float LoopAnimation(char const* animation, int count, float speed);
  // A walk to random points within `range` for `duration` seconds, as a task of the current
  // measure; false without one.
  virtual bool Stroll(shellkit::cl_LuaScript* script, float range, float duration,
                      char const* taskName, playcore::i_Task* parentTask);
  // A move order through a task under `parentTask` or the task manager.
  virtual bool MoveTo(shellkit::cl_LuaScript* script, playcore::cl_Measure* measure,
                      kernel::cl_CoreNode* target, en_SimMoveSpeed speed, char const* taskName,
                      bool follow, float range, playcore::i_Task* parentTask, bool followOnce,
                      bool avoidGroup);
  // While the object rides no vehicle.
  virtual bool IsAllowedToMove();
  virtual float GetAvoidanceRadius() { return kDefaultAvoidanceRange; }
  // A null text is ignored.
  virtual void SetContext(char const* context);
  virtual char const* GetContext() { return m_Context.GetBuffer(); }
  // Hands the position to the behaviour, which places the object; false without one.
  virtual bool SetPos(services::cl_Vector3 const& position);
  virtual cl_MovementCtrl* GetMoveCtrl();
  // Brings into the cache the lines of this object that the movement controller's update reads
  // (states, world, position, areas, hit points, animation, battle, vehicle, avoidance settings),
  // so that their misses overlap instead of coming one after another as the update reaches them.
  // It reads a byte of each and throws it away: it changes nothing that runs.
  void AskMoveReadsAhead() const;
  // The line of the movement fields the update reads (the controller, the vehicle, the group...).
  void const* MovementLine() const noexcept { return &m_spMoveCtrl; }
  // The movement controller's avoidance; null without a controller.
  virtual cl_AvoidanceCtrl* GetAvoidCtrl();
  // The vehicle that carries the object (a vehicle is a moving object); null for none.
  virtual void SetVehicle(cl_MovingSimObject* vehicle);

  // Takes the shown model off its parent (or out of its scene) and releases it; a character
  // lets its character model go with it.
  virtual void DeleteCharModel();

  // ---- queries and settings ----
  cl_MovingSimObject* GetVehicle() const { return m_pVehicle.Get(); }
  bool IsInVehicle() const { return m_pVehicle.Get() != nullptr; }
  // The controller's status is "moving".
  bool IsMoving();
  // -1.0 without a movement controller.
  float GetMovePrecision(int area);
  float GetMoveSpeed(en_SimMoveSpeed speed, int area);
  // -1.0 restores the default.
  void SetAvoidanceRange(float range);
  float GetAvoidanceRange() const { return m_fAvoidanceRange; }
  void SetActiveAvoidance(bool active) { m_bActiveAvoidance = active; }
  void SetPassiveAvoidance(bool passive) { m_bPassiveAvoidance = passive; }
  bool DoesAvoidActively() const { return m_bActiveAvoidance; }
  bool DoesAvoidPassively() const { return m_bPassiveAvoidance; }
  void SetStaticHeight(bool fixed) { m_bStaticHeight = fixed; }
  bool HasStaticHeight() const { return m_bStaticHeight; }
  float GetRadius() const { return m_fRadius; }
  void SetRadius(float radius) { m_fRadius = radius; }
  int GetFixedRandomValue() const { return m_iFixedRandomValue; }
  // The move area the render model was last placed in (-1 while riding).
  int GetRenderArea() const { return m_iRenderArea; }
  float GetLastStepTime() const { return m_fLastStepTime; }

  // ---- animation events ----
  // Fires the sound and particle effects of the event (the number in the text's first three
  // characters) for the object's context; false when nothing fires.
  bool AnimationEventCallback(drawcore::i_AnimatedObject3D* animated, char const* eventText, int,
                              int, float);
  // How many times the effect rows were looked up in the database.
  int GetEffectLookupCount() const { return m_iEffectLookups; }
  bool AreAnimationEventsRegistered() const { return m_bEventsRegistered; }

  // ---- placement (teleporting, locators, groups) ----
  // Puts the object at once at the destination: a position, the terrain, a building or room, a
  // cart, a settlement or next to a character. False only for a dead object.
  bool BeamMeUp(kernel::cl_CoreNode* destination, bool stopMeasures);
  // A walkable spot about `distance` away to step aside to.
  services::cl_Vector3 GetEvadePosition(float distance);
  // A walkable spot `distance` away from the threat, searched in a widening fan.
  services::cl_Vector3 GetRunawayPosition(playcore::cl_SimObject* threat, float distance,
                                          float angle, bool aroundThreat);
  // Reserves the locator for this object under the measure (none: in general); whether it is
  // this object's afterwards.
  bool BlockLocator(playcore::cl_Position* locator, playcore::cl_Measure* measure);
  // Releases the locator (null: every locator of the measure); whether something was released.
  bool ReleaseLocator(playcore::cl_Position* locator, playcore::cl_Measure* measure);
  bool _ReleaseLocator(playcore::cl_Position* locator, kernel::cl_CoreNode* node);
  // Joins the members into this object's group, or into a new one that this object holds.
  void SetAvoidanceGroup(std::vector<cl_MovingSimObject*>& members);
  // Dissolves the group: every member lets go of it.
  void ReleaseAvoidanceGroup();
  bool IsLeaderOf(cl_AvoidanceGroup* group) const;
  cl_AvoidanceGroup* GetAvoidanceGroup() const { return m_spAvoidanceGroup; }
  // The group's side of a membership: only cl_AvoidanceGroup calls these.
  void SetAvoidanceGroupRef(cl_AvoidanceGroup* group) { m_spAvoidanceGroup = group; }

 protected:
  // Leaves the avoidance group: the group unlinks the object, the object releases the group.
  void LeaveAvoidanceGroup();
  void RegisterAnimationEvents();
  void UnregisterAnimationEvents();
  // The animated object of the character model, else of the model; null for none.
  drawcore::i_AnimatedObject3D* FindAnimatedObject();
  // A model of `fileName` made in the world's 3D world, prepared and tagged as this object's;
  // animated from `animCache` when one is given. Null without a 3D world.
  drawcore::i_Object3D* MakeTaggedModel(char const* fileName, char const* animCache);
  // A particle effect of an animation event at the bone or offset the effect's row names.
  void PlayParticleEffect(char const* file, services::cl_Record const* row, bool outdoors);

  // ---- movement ----
  // Kept out of the line below, on which the base's last fields may lie too.
  services::cl_Vector3 m_ReservedVector;
  int32_t m_iFixedRandomValue = 0;
  float m_fReservedFloat = 0.0f;
  float m_fReservedWeight = 1.0f;
  // What the movement controller's update, the avoidance and the placement of the model read of
  // every mover, on one line of its own. The record writes them by name, not by place.
  alignas(kernel::kCacheLine) cl_SmartPointer<cl_MovementCtrl> m_spMoveCtrl;
  cl_WeakPointer<cl_MovingSimObject> m_pVehicle;
  cl_SmartPointer<cl_AvoidanceGroup> m_spAvoidanceGroup;
  int32_t m_iRenderArea = -11;
  float m_fLastStepTime = 0.0f;
  float m_fRadius = kDefaultRadius;
  float m_fAvoidanceRange = kDefaultAvoidanceRange;
  bool m_bActiveAvoidance = true;
  bool m_bPassiveAvoidance = true;
  bool m_bStaticHeight = false;
  kernel::cl_String m_Context = "0";

  // ---- animation events ----
  kernel::cl_String m_EventContext;
  int32_t m_iEventID = -1;
  std::array<int32_t, kMaxEventEffects> m_EffectIDs{};
  std::array<int32_t, kMaxEventEffects> m_EffectTypes{1, 1, 1};
  std::array<kernel::cl_String, kMaxEventEffects> m_EffectFiles;
  int32_t m_iEffectCount = 0;
  int32_t m_iEffectLookups = 0;
  bool m_bEventsRegistered = false;

 private:
  // The link IDs Load read, bound in LinkObjects in the same order.
  struct st_LoadedLinks {
    bool m_bRead = false;
    bool m_bHasDroppedLink = false;  // the link before version 4 held
    bool m_bHasGroupLink = false;
  };
  st_LoadedLinks m_LoadedLinks;
};

}  // namespace yarvo::orvelgameobjects
