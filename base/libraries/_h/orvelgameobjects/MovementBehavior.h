// The movement behaviour of one kind of mover: it turns the movement controller's decisions into
// motion and animation. The interface holds the mover's posture (stance, activity, health), its
// speed choice, the turning state and its animation ids, and does the generic turning. The
// controller owns its behaviour; the behaviour points back at the controller and the owner
// without counting them.
#pragma once

#include <cstdint>

#include "kernel/LineMemory.h"
#include "kernel/Serializeable.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_AnimatedObject3D;
}

namespace yarvo::orvelgameobjects {

class cl_MovementCtrl;
class cl_MovingSimObject;

// Postures; while a sim is dead or unconscious only EN_SIMSTANCE_DEAD is accepted.
enum en_SimStance : int32_t {
  EN_SIMSTANCE_STAND = 0,
  EN_SIMSTANCE_SIT = 1,
  EN_SIMSTANCE_LAY = 2,  // asleep
  EN_SIMSTANCE_CROUCH = 3,
  EN_SIMSTANCE_KNEEL = 4,
  EN_SIMSTANCE_SIT_GROUND = 5,
  EN_SIMSTANCE_LAY_GROUND = 6,
  EN_SIMSTANCE_SIT_BENCH = 7,
  EN_SIMSTANCE_DEAD = 12,
};

enum en_SimActivity : int32_t {
  EN_SIMACTIVITY_NONE = 0,
  EN_SIMACTIVITY_WAGON_DRAW = 1,  // a hand barrow
  EN_SIMACTIVITY_WAGON_STEER = 2,
  EN_SIMACTIVITY_FIGHTING = 3,
  EN_SIMACTIVITY_FIGHTING_UNARMED = 4,
  EN_SIMACTIVITY_DRUNK = 5,
  EN_SIMACTIVITY_CARRY = 6,
  EN_SIMACTIVITY_CARRY_PEEL = 7,
  EN_SIMACTIVITY_ARRESTED = 8,
  EN_SIMACTIVITY_CONVERSE = 9,
  EN_SIMACTIVITY_PILLORY = 10,
  EN_SIMACTIVITY_EXECUTE = 11,
  EN_SIMACTIVITY_UNCONSCIOUS = 12,
  EN_SIMACTIVITY_CARRY_WOOD = 13,
  EN_SIMACTIVITY_CHILD_PLAY = 14,
  EN_SIMACTIVITY_CHOP = 15,
  EN_SIMACTIVITY_DUEL = 16,
  EN_SIMACTIVITY_DUEL_SHOOT = 17,
  EN_SIMACTIVITY_SICK = 18,
  EN_SIMACTIVITY_HOBBLE = 19,
};

enum en_SimMove : int32_t {
  EN_SIMMOVE_MOVING = 0,
  EN_SIMMOVE_STANDING = 1,
};

enum en_SimHealth : int32_t {
  EN_SIMHEALTH_HEALTHY = 0,
  EN_SIMHEALTH_WOUNDED = 1,  // below half the hit points; the controller sets it every update
  EN_SIMHEALTH_DEAD = 2,     // set by the owner's death
};

enum en_SimMoveSpeed : int32_t {
  EN_SIMMOVESPEED_SNEAK = 0,
  EN_SIMMOVESPEED_WALK = 1,
  EN_SIMMOVESPEED_RUN = 2,
};

class i_MovementBehavior : public kernel::cl_Serializeable {
  YARVO_DECLARE_INTERFACE()
  // Every mover's update reads it at once: its objects start on a cache line, so that this
  // interface's fields lie on two.
  YARVO_LINE_MEMORY()

 public:
  i_MovementBehavior();
  ~i_MovementBehavior() override;
  i_MovementBehavior(i_MovementBehavior const&) = delete;
  i_MovementBehavior& operator=(i_MovementBehavior const&) = delete;
  char const* NameOfClass() const override { return "i_MovementBehavior"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Collects the controller and the owner.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads by the class version the stream recorded for i_MovementBehavior; sets ready. A record
  // that ends early fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // ---- the behaviour's operations, in the order every behaviour overrides them ----
  // Stores the controller and takes its moving object as owner; whether an owner exists. Sets
  // no ready flag: the concrete behaviours do.
  virtual bool Init(cl_MovementCtrl* controller);
  // One step of the owner towards `target`: dt in seconds, speed in units per second, the
  // horizontal Manhattan distance to the end target; position and rotation (Euler degrees,
  // y the heading) change in place; turn limits in degrees per second per axis.
  virtual float Move(float dt, services::cl_Vector3 const& target, float speed, float endDistance,
                     services::cl_Vector3& position, services::cl_Vector3& rotation,
                     services::cl_Vector3& turnLimits) = 0;
  // Chooses and plays the loop after a step; the transition time left.
  virtual float RunAnims(services::cl_Vector3 const& newPosition,
                         services::cl_Vector3 const& oldPosition, float speed, float dt);
  // The path-preference pattern of `area`; `pathSearch` says whether a path search asks.
  virtual int GetActualPathPrefID(int area, bool pathSearch) = 0;
  virtual bool IsIndoor();
  // When ready, sets the owner's position; false otherwise.
  virtual bool SetPosition(services::cl_Vector3 const& position);
  virtual void InitRenderData();
  virtual float SetActivity(en_SimActivity activity);
  virtual int GetSimStance();
  virtual int GetSimTargetStance();
  virtual float SetSimStance(en_SimStance stance);
  // Turns `rotation` towards `targetRotation` by at most dt × turnLimits.y; a negative dt is
  // the last time step. Only a standing mover (stance 0) turns; the others answer true.
  virtual bool Rotate(float dt, services::cl_Vector3& rotation,
                      services::cl_Vector3 const& targetRotation, services::cl_Vector3& turnLimits);
  // The looping animation the posture asks for; -1 for none this time.
  virtual int GetAnimationLoopByState() = 0;

  // ---- posture and speed ----
  // A negative speed is stored as walk.
  void SetMoveSpeed(en_SimMoveSpeed speed);
  // The speed the mover can go at: drunk, sick and hobbling movers sneak, a fracture or an
  // activity other than fighting makes a runner walk.
  en_SimMoveSpeed GetMoveSpeed() const;
  // The speed asked for, before the posture lowers it.
  en_SimMoveSpeed GetRequestedMoveSpeed() const { return m_MoveSpeed; }
  bool GetRotationTargetReached() const { return m_bRotationTargetReached; }
  void SetRotationTargetReached(bool reached) { m_bRotationTargetReached = reached; }
  float GetHeightOffset() const { return m_fHeightOffset; }
  en_SimActivity GetActivity() const { return m_Activity; }
  en_SimHealth GetSimHealth() const { return m_Health; }
  void SetSimHealth(en_SimHealth health) { m_Health = health; }
  en_SimMove GetSimMovement() const { return m_SimMove; }
  void SetSimMovement(en_SimMove move) { m_SimMove = move; }
  // Stores the heading to take at once before the next step.
  void SetPreMoveForceAngle(float heading);
  // An id above 0 replaces the chosen loop (false); 0 or less clears it (true).
  bool SetCustomAnimationLoop(int animationID);
  int GetCustomAnimationLoop() const { return m_iCustomAnimLoop; }
  float GetTransitionTime() const { return m_fTransitionTime; }
  float GetMovedDistance() const { return m_fMovedDistance; }
  float GetSpeedFactor() const { return m_fSpeedFactor; }
  bool IsReady() const { return m_bReady; }
  cl_MovementCtrl* GetMovementCtrl() const { return m_pMovementCtrl; }
  cl_MovingSimObject* GetOwner() const { return m_pOwner; }

 protected:
  // The loop played after a step: the custom loop when one is set, else the loop the state asks
  // for at `playback`; while a transition is still to play the controller waits for it instead.
  // Gives the transition time.
  float PlayStateLoop(drawcore::i_AnimatedObject3D& animated, float playback);
  // Bytes of this interface's own record in a stream that names `version` for it.
  static int RecordBytes(unsigned version);
  // A behaviour starts standing, healthy, doing nothing, and ready to move its owner.
  void StartStanding();

  // On the object's first line (it starts on one) what the movement controller's update reads
  // and writes of every behaviour; on the second the rest of this interface's fields, which the
  // behaviours' own steps read. The record writes them by name, not by place.
  en_SimActivity m_Activity = EN_SIMACTIVITY_NONE;
  en_SimHealth m_Health = EN_SIMHEALTH_HEALTHY;
  en_SimMoveSpeed m_MoveSpeed = EN_SIMMOVESPEED_WALK;  // as requested
  float m_fHeightOffset = 0.0f;  // above the terrain height of the owner's position
  float m_fPreMoveTurnAngle = -1.0f;
  bool m_bPreMoveTurnSet = false;
  bool m_bReady = false;
  bool m_bRotationTargetReached = true;
  cl_MovingSimObject* m_pOwner = nullptr;      // not counted: the owner holds the controller
  cl_MovementCtrl* m_pMovementCtrl = nullptr;  // not counted: the controller owns the behaviour
  int m_iCustomAnimLoop = -1;
  float m_fTransitionTime = 0.0f;  // seconds left of a stance or activity transition
  en_SimStance m_Stance = EN_SIMSTANCE_STAND;
  en_SimStance m_TargetStance = EN_SIMSTANCE_STAND;
  en_SimMove m_SimMove = EN_SIMMOVE_STANDING;
  float m_fTurnLeft = 0.0f;         // degrees of the turn still to go
  float m_fLargestDistance = 0.0f;  // largest distance to the target seen by the sim behaviour
  float m_fSpeedFactor = 1.0f;      // slows a sim down while it turns hard
  int m_iAnimIdleMale = -1;
  int m_iAnimWalkMale = -1;
  int m_iAnimRunMale = -1;
  int m_iAnimIdleFemale = -1;
  int m_iAnimWalkFemale = -1;
  int m_iAnimRunFemale = -1;
  float m_fMovedDistance = 0.0f;  // horizontal distance moved in the last update
  float m_fLastTimeStep = 0.0f;   // used when a turn is asked with a negative time
};

}  // namespace yarvo::orvelgameobjects
