// The local avoidance of one moving object: its movement controller owns it and hands it every
// proposed step. This build keeps its state and record in full; the steering itself comes with
// local avoidance, so a step stays as proposed and separation moves nothing.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_MovingSimObject;

class cl_AvoidanceCtrl : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  enum en_AvoidState : int32_t {
    EN_AVOIDSTATE_NORMAL = 0,    // steer around neighbours
    EN_AVOIDSTATE_HOLD = 1,      // stay on the spot
    EN_AVOIDSTATE_OFF = 2,       // the proposed step is taken unchanged
    EN_AVOIDSTATE_ESCAPE = 3,    // pass through others until clear
    EN_AVOIDSTATE_SHIPREST = 4,  // a resting ship, kept apart from the others
  };
  enum en_AvoidMode : int32_t {
    EN_AVOIDMODE_NORMAL = 0,
    EN_AVOIDMODE_REPULSION = 1,  // group moves and strolls: stop short and push clear
  };

  // Version 2 dropped a second object link behind the owner.
  static constexpr unsigned kRecordVersion = 2;
  // The radius of an object whose controller has no owner.
  static constexpr float kDefaultRadius = 37.5f;
  // A returned position is taken only strictly inside these bounds on both axes.
  static constexpr float kPositionBound = 40000.0f;

  // Used by the class registry before Load.
  cl_AvoidanceCtrl();
  explicit cl_AvoidanceCtrl(cl_MovingSimObject* owner);
  cl_AvoidanceCtrl(cl_AvoidanceCtrl const&) = delete;
  cl_AvoidanceCtrl& operator=(cl_AvoidanceCtrl const&) = delete;
  ~cl_AvoidanceCtrl() override;
  char const* NameOfClass() const override { return "cl_AvoidanceCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The per-update step: may rewrite the proposed (x, z) position and answers a movement status
  // of the controller (2 keep moving, 3 target reached, 6 followed object reached).
  int32_t ProcessAvoidance(services::tc_Vector2<float>& proposed, services::tc_Vector2<float> current, float dt);
  // State 0, no timeout, no checkpoint, full size, elapsed time 0; the mode stays.
  void Reset();
  void SetMode(en_AvoidMode mode) { m_Mode = mode; }
  en_AvoidMode GetMode() const { return m_Mode; }
  en_AvoidState GetState() const { return m_State; }
  // Pushes a position clear of the others at the end of a move; false without owner, in mode 0
  // or for a ship.
  bool SeparateMe(services::cl_Vector3& position);
  void ShooAwayTheBlockers();
  bool IsNearBlockedTargetLocator(services::tc_Vector2<float> position, float radius);
  bool HasMadeNoProgress(services::tc_Vector2<float> position, float);
  bool DoesCollide(services::tc_Vector2<float> position);
  // The owner's move area is not the world's terrain.
  bool IsIndoor() const;
  // The owner takes part in a battle.
  bool IsFighting() const;
  bool IsNearTransition(services::tc_Vector2<float>) const { return false; }
  // The owner's avoidance radius, and that times the size scale.
  float GetMaxSize() const;
  float GetCurrentSize() const;
  cl_MovingSimObject* GetOwner() const { return m_pOwner; }
  void SetOwner(cl_MovingSimObject* owner) { m_pOwner = owner; }
  // Whether a position the avoidance returned may be taken: both coordinates strictly inside the
  // bounds. The test is written so that a NaN coordinate is refused too.
  static bool IsInBounds(services::tc_Vector2<float> position);

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False for a damaged record, which then changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // The saved state, for the tests and the record.
  float GetStateTimeout() const { return m_fStateTimeout; }
  float GetElapsedTime() const { return m_fElapsedTime; }
  float GetTravelledDistance() const { return m_fTravelledDistance; }
  services::tc_Vector2<float> GetCheckpoint() const { return m_Checkpoint; }
  float GetSizeScale() const { return m_fSizeScale; }

 private:
  void SetState(en_AvoidState state, float timeout);

  en_AvoidState m_State = EN_AVOIDSTATE_NORMAL;
  en_AvoidMode m_Mode = EN_AVOIDMODE_NORMAL;
  float m_fStateTimeout = -1.0f;       // -1.0: no timeout
  float m_fElapsedTime = 0.0f;         // cleared only by Reset
  float m_fTravelledDistance = -1.0f;  // -1.0: no checkpoint
  services::tc_Vector2<float> m_Checkpoint;
  cl_MovingSimObject* m_pOwner = nullptr;  // not counted: the owner holds the controller's controller
  float m_fSizeScale = 1.0f;
  int32_t m_iOwnerLinkID = -1;  // read by Load, bound by LinkObjects
};

}  // namespace yarvo::orvelgameobjects
