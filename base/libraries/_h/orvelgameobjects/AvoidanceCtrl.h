// The local avoidance of one moving object: its movement controller owns it and hands it every
// proposed step, which it steers round the neighbours (same length, new direction), holds, or lets
// through while the mover is stuck; at the end of a move it pushes the mover clear of the others.
// Resting ships are only kept apart from other ships. Everything runs on the main thread over one
// neighbour table for the process, filled by the gathering just before it is read.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "kernel/LineMemory.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_MovingSimObject;
class cl_OrvelWorld;

class cl_AvoidanceCtrl : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()
  // Every walking mover's update reads it whole: its objects start on a cache line.
  YARVO_LINE_MEMORY()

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
  // The neighbour table's size, and how many of each kind one gathering takes.
  static constexpr int kMaxNeighbours = 128;
  static constexpr int kMaxGathered = 8;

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
  int32_t ProcessAvoidance(services::tc_Vector2<float>& proposed,
                           services::tc_Vector2<float> current, float dt);
  // Reads into the cache the lines of this class's own fields, which the step reads (the node's
  // fields before them it does not): called by the movement controller at its update's start.
  void AskStepReadsAhead() const;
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

  // ---- the neighbour table ----
  // Fills the table with the owner's neighbours: all ships for a ship; for a mover in a room the
  // room's sims within 400 on both axes (at most 8); else up to 8 sims and then up to 8 carts and
  // ships within `range`, in the spatial index's order. Without a world the table is empty.
  static void CollectNeighbours(int range, cl_MovingSimObject* owner, cl_OrvelWorld* world);
  static int GetNeighbourCnt() { return ms_NeighbourCnt; }
  static cl_MovingSimObject* GetNeighbour(int index);
  // The (x, z) position the neighbour had when it was gathered.
  static services::tc_Vector2<float> GetNeighbourPosition(int index);
  // Appends an entry as a gathering does (false when the table is full); tests lay out a table
  // of their own this way.
  static bool AppendNeighbour(cl_MovingSimObject* object);
  static void ClearNeighbours() { ms_NeighbourCnt = 0; }
  // The avoidance radius of an object: its avoidance's owner's, 37.5 without one.
  static float RadiusOf(cl_MovingSimObject* object);

  // The resting ships' rule in place of the state machine, over the table just gathered: keeps
  // a resting ship clear of the others and moves it off a spot where ships cannot rest. Always 2.
  static int32_t ProcessShipSeparation(cl_OrvelWorld* world, cl_MovingSimObject* ship,
                                       services::tc_Vector2<float>& proposed,
                                       services::tc_Vector2<float> current, float dt);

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
  struct st_Neighbour {
    services::tc_Vector2<float> m_Position;  // (x, z) when gathered
    cl_MovingSimObject* m_pObject = nullptr;
  };
  static st_Neighbour ms_Neighbours[kMaxNeighbours];
  static int ms_NeighbourCnt;
  // CollectNeighbours for an owner already known to be exactly a ship or not.
  static void Gather(int range, cl_MovingSimObject* owner, cl_OrvelWorld* world, bool ship);

  int32_t _ProcessAvoidance(services::tc_Vector2<float>& proposed,
                            services::tc_Vector2<float> current, float dt);
  void SetState(en_AvoidState state, float timeout);
  // Pushes the position out of every neighbour's core; whether any pushed.
  bool ProcessRepulsion(services::tc_Vector2<float>& position);
  // The steering step of the normal state: the step keeps its length.
  void CalcAvoidance(services::tc_Vector2<float>& proposed, services::tc_Vector2<float> current);
  // Steers past the nearest circle ahead along a tangent; the reach to its far side, 0 for none.
  float ProcessTangentMovement(services::tc_Vector2<float>& proposed,
                               services::tc_Vector2<float> current, float range);
  // The world the owner draws from, null without one.
  cl_OrvelWorld* World() const;

  en_AvoidState m_State = EN_AVOIDSTATE_NORMAL;
  en_AvoidMode m_Mode = EN_AVOIDMODE_NORMAL;
  float m_fStateTimeout = -1.0f;       // -1.0: no timeout
  float m_fElapsedTime = 0.0f;         // cleared only by Reset
  float m_fTravelledDistance = -1.0f;  // -1.0: no checkpoint
  services::tc_Vector2<float> m_Checkpoint;
  cl_MovingSimObject* m_pOwner =
      nullptr;  // not counted: the owner holds this through its controller
  float m_fSizeScale = 1.0f;
  // Load read the owner's link (and the one older records held after it); LinkObjects binds them.
  bool m_bOwnerLinkRead = false;
  bool m_bDroppedLinkRead = false;
};

}  // namespace yarvo::orvelgameobjects
