// The movement controller of one moving object (sim, animal, cart, ship): it holds the object's
// path session, walks it along the path points or a short queue of its own waypoints, lets the
// object's movement behaviour turn, step and animate it, keeps it clear of its neighbours
// through the avoidance controller, decides arrival, follows, pauses and passes map
// transitions. The moving object owns it (counted) and calls ProcessUpdate once a frame.
#pragma once

#include <cstdint>
#include <deque>

#include "kernel/LineMemory.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "playcore/PathTypes.h"
#include "services/Maths.h"

namespace yarvo::kernel {
class cl_CoreNode;
class cl_String;
}  // namespace yarvo::kernel

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::playcore {
class cl_PathFinder;
class cl_PathSession;
class cl_PathTerrainTypePreferencePattern;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_AvoidanceCtrl;
class cl_MovingSimObject;
class cl_OrvelObject;
class cl_OrvelWorld;

class cl_MovementCtrl : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()
  // Thousands of movers' updates a frame, each reading the whole controller: its objects start
  // on a cache line.
  YARVO_LINE_MEMORY()

 public:
  // Below 100 regular states, from 100 up failures; kept as the controller's state.
  enum en_MovementStatus : int32_t {
    EN_MOVESTATUS_NONE = 0,
    EN_MOVESTATUS_SEARCHING = 1,  // a target is set: the search runs or the walk has not begun
    EN_MOVESTATUS_MOVING = 2,
    EN_MOVESTATUS_REACHED = 3,
    EN_MOVESTATUS_FOLLOWCLOSE = 6,  // close enough to the followed object
    EN_MOVESTATUS_ROTATING = 7,     // arrived, still turning to the rotation target
    EN_MOVESTATUS_PAUSED = 8,
    EN_MOVESTATUS_PATHERROR_OTHER = 100,
    EN_MOVESTATUS_PATHERROR_106 = 101,
    EN_MOVESTATUS_ERROR_ENTERAREA = 102,  // the next map refused the object at a transition
    EN_MOVESTATUS_ERROR_NOFOLLOWTARGET = 103,
    EN_MOVESTATUS_ERROR_UNREACHABLE = 105,   // no session, or the search found no way
    EN_MOVESTATUS_ERROR_NOTRANSITION = 106,  // the path announced a transition it does not hold
    EN_MOVESTATUS_ERROR_SESSIONLOST = 107,   // the session was gone after a transition
    EN_MOVESTATUS_PATHERROR_103 = 108,
    EN_MOVESTATUS_ERROR_NOTREADY = 109,
    EN_MOVESTATUS_PATHERROR_100 = 110,
  };

  // Debug drawing of the selected object's path (the world sets it from its session).
  static bool s_bPathDrawingEnabled;

  cl_MovementCtrl();
  ~cl_MovementCtrl() override;
  cl_MovementCtrl(cl_MovementCtrl const&) = delete;
  cl_MovementCtrl& operator=(cl_MovementCtrl const&) = delete;

  char const* NameOfClass() const override { return "cl_MovementCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // ---- life cycle ----
  // False without behaviour or object, or when the object's world has no path finder. Then
  // calls the behaviour's Init with this controller.
  bool Init(cl_SmartPointer<i_MovementBehavior> behavior, cl_MovingSimObject* object,
            drawcore::i_Object3D* body);
  bool CleanUp();
  // The owner's physics data were set up again (after loading): the next update sets the
  // stored target again, since the path session is not saved.
  bool InitPhysicsData(float unused);

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  // ---- targets and movement ----
  // Target area and position; a range of 0 or less selects the defaults; the second distance
  // is kept and passed on; the object to follow and the node to face after arrival.
  en_MovementStatus SetTarget(int area, services::cl_Vector3 const& target, float range,
                              float secondDistance, cl_MovingSimObject* follow,
                              kernel::cl_CoreNode* rotationTarget, bool forceRotation);
  // A stroll target within the radius: at most 41 draws of the world's generator.
  en_MovementStatus SetRandomTarget(float radius);
  // One update of dt seconds; position and rotation (Euler degrees, y the heading) change in
  // place.
  en_MovementStatus ProcessUpdate(float dt, services::cl_Vector3& position,
                                  services::cl_Vector3& rotation);
  // Searches again from the session's current start; the fraction of the current segment
  // already walked goes to `resumeFraction`.
  en_MovementStatus ReprocessTarget(services::cl_Vector3 const& position, float& resumeFraction);
  // Always true; `keepPath` keeps the session and the follow target.
  bool Stop(bool keepPath);
  void Pause(float seconds);
  void Continue();
  bool IsPaused() const { return m_bPaused; }
  void SetRotationTarget(cl_OrvelObject* target, bool force);
  kernel::cl_CoreNode* GetRotationTarget(bool& force) const;
  // A new search towards the followed object unless it drifted no more than `maxDrift` from
  // the end target (a negative drift always searches).
  bool UpdateFollowTarget(float maxDrift);
  void SetFollowOnce(bool once) { m_bFollowOnce = once; }
  cl_MovingSimObject* GetFollowTarget() const;
  // Drops the path points within the radius of the horizontal position (never the last one);
  // false when a map transition comes first.
  bool DiscardWaypoints(services::tc_Vector2<float> position, float radius);

  // ---- accessors ----
  en_MovementStatus GetState() const { return m_eState; }
  cl_MovingSimObject* GetMovingObject() const { return m_pMovingObject; }
  void SetMovingObject(cl_MovingSimObject* object) { m_pMovingObject = object; }
  drawcore::i_Object3D* GetMovingBody() const;
  void SetMovingBody(drawcore::i_Object3D* body);
  cl_OrvelWorld* GetWorld() const { return m_pWorld; }
  i_MovementBehavior* GetMovementBehavior() const;
  playcore::cl_PathSession* GetCurrentPathSession() const;
  cl_AvoidanceCtrl* GetAvoidCtrl() const;
  services::cl_Vector3 const& GetCurrentTarget() const { return m_CurrentTarget; }
  void GetTarget(services::cl_Vector3& target) const { target = m_CurrentTarget; }
  services::cl_Vector3 const& GetEndTarget() const { return m_EndTarget; }
  services::cl_Vector3 const& GetFinalTarget() const { return m_EndTarget; }
  bool IsInEndTargetArea() const { return m_iTargetArea == m_iCurrentArea; }
  bool HasMoveTarget() const;
  bool GetLastTickLowLod() const { return m_bLastTickLowLod; }
  void SetSpeedImpactMultiplier(float multiplier) { m_fSpeedImpactMultiplier = multiplier; }
  void SetRotImpactMultiplier(float multiplier) { m_fRotImpactMultiplier = multiplier; }
  float GetSpeedImpactMultiplier() const { return m_fSpeedImpactMultiplier; }
  float GetRotImpactMultiplier() const { return m_fRotImpactMultiplier; }
  float GetRange() const { return m_fRange; }
  int GetTargetArea() const { return m_iTargetArea; }
  int GetCurrentArea() const { return m_iCurrentArea; }
  playcore::en_PathProcessingState GetPathState() const { return m_ePathState; }
  float GetBroadsideAngle() const { return m_fBroadsideAngle; }
  void SetBroadsideAngle(float angle) { m_fBroadsideAngle = angle; }
  std::deque<services::cl_Vector3> const& GetWaypoints() const { return m_Waypoints; }

  // ---- forwarded to the behaviour (the value after the arrow without one) ----
  void SetSimMovement(en_SimMove move);
  float SetSimStance(en_SimStance stance);     // 0.0
  int GetSimStance() const;                    // -1
  int GetSimTargetStance() const;              // -1
  float SetActivity(en_SimActivity activity);  // -1.0
  // "wagondraw" 1 … "hobble" 19, exact; an unknown name is 0 (no activity).
  float SetActivity(kernel::cl_String const& name);  // -1.0
  static en_SimActivity ActivityByName(char const* name);
  void SetSimHealth(en_SimHealth health);
  // Kept here; given to the behaviour too, a negative value as walk.
  void SetMoveSpeed(en_SimMoveSpeed speed);
  en_SimMoveSpeed GetControllerMoveSpeed() const { return m_eMoveSpeed; }
  void InitRenderData();

  // ---- terrain and speed (area -1: the owner's move area) ----
  // The preference pattern the behaviour walks the area with; -1 without a behaviour.
  int GetPrefPatternID(int area) const { return PatternID(area, false); }
  // The pattern's run, sneak or walk speed; 300.0 without behaviour or path finder.
  float GetMoveSpeed(en_SimMoveSpeed speed, int area);
  float GetReachPrecision(int area);
  // 0 when not initialised, -1.0 without terrain type info.
  float GetMoveFactor(services::cl_Vector3 const& position, int area);
  bool IsWalkable(services::cl_Vector3 const& position, int area);
  bool IsWalkable(services::cl_Vector3 const& position);
  playcore::en_PosType GetPositionType(services::cl_Vector3 const& position, int area);
  // -1.0 when not initialised or without map; the owner's own height when it keeps it.
  float GetTerrainHeight(services::cl_Vector3 const& position, bool flagA, bool flagB);
  // The pitch of the line between the two points on the ground; -1.0 without map.
  float GetTerrainSlope(services::cl_Vector3 const& a, services::cl_Vector3 const& b, bool flagA,
                        bool flagB);
  // Brings `remaining` into (-180, 180] and takes at most `maxStep` of it: the step taken.
  static float InterpolateRotation(float& remaining, float maxStep);

 protected:
  bool EnterArea(int area);
  void LeaveArea() { m_iCurrentArea = 0; }

 private:
  en_MovementStatus HandlePathStates(playcore::en_PathProcessingState pathState,
                                     services::cl_Vector3& position);
  en_MovementStatus CheckReached(services::cl_Vector3& position, float endDist, float threshold);
  void UpdateFollow(float dt, services::cl_Vector3 const& position, float threshold);
  void PassTransition(services::cl_Vector3& position);
  void RunDiseasedBuildingScript(int leftArea);
  // Reads into the cache, at the start of an update, the lines the update goes on to read: this
  // controller's first lines (up to the waypoint queue), its owner's, the behaviour's, the
  // avoidance's and the session's.
  void AskUpdateReadsAhead() const;
  // Notes this controller's lines in the one updated just before it, for its next frame's hints.
  void NoteAheadInLastUpdated();
  bool IsOwnerDown() const;
  bool IsIndoorBehavior() const;
  int PatternID(int area, bool flag) const;
  playcore::cl_PathTerrainTypePreferencePattern* FindPattern(int area) const;
  void ReleaseSession();
  // The session the record links: the one held unless it is finalized (the finder saves none
  // of those).
  playcore::cl_PathSession* SavedSession() const;
  void DrawPath();
  void RemoveDrawnPath();
  void ResetAvoidance(cl_MovingSimObject* follow);
  // Puts the position's height onto the ground when the separation moved it.
  void SeparateOwner(services::cl_Vector3& position);

  // What every update reads comes first, on the object's first four lines (it starts on a line):
  // the first names the blocks the update asks for at once (owner, behaviour, session,
  // avoidance), the next hold the targets, areas and states, the follow target and the waypoint
  // queue's ends. What only a new target, a transition, a save or the path drawing reads comes
  // after, on lines an update does not ask for. The destructor lets the counted members go in its
  // own order, the two weak pointers only unlink themselves from their targets (whichever goes
  // first, the others on a target's list keep their order), and the record writes every field by
  // name, not by place.
  bool m_bRetargetRequest = false;
  bool m_bInitialized = false;
  bool m_bLastTickLowLod = false;
  bool m_bPaused = false;
  en_MovementStatus m_eState = EN_MOVESTATUS_NONE;
  cl_MovingSimObject* m_pMovingObject = nullptr;
  cl_SmartPointer<i_MovementBehavior> m_spBehavior;
  cl_SmartPointer<playcore::cl_PathSession> m_spPathSession;
  cl_SmartPointer<cl_AvoidanceCtrl> m_spAvoidance;
  cl_SmartPointer<playcore::cl_PathFinder> m_spPathFinder;
  playcore::en_PathProcessingState m_ePathState = playcore::EN_PATHSTATE_IDLE;
  int32_t m_iCurrentArea = -1;
  services::cl_Vector3 m_CurrentTarget;
  services::cl_Vector3 m_EndTarget;
  int32_t m_iTargetArea = -1;
  float m_fRange = 0.0f;
  float m_fSpeedImpactMultiplier = 1.0f;
  float m_fResumeFraction = -1.0f;
  float m_fPauseTimer = 0.0f;
  bool m_bPathDrawn = false;  // asked at every waypoint taken
  cl_WeakPointer<cl_MovingSimObject> m_FollowTarget;
  std::deque<services::cl_Vector3> m_Waypoints;
  // Where the controller updated after this one in the last frame lies, and its owner's first and
  // movement lines: its update asks for them, one mover ahead, as hints only (the addresses may be
  // stale by then, and nothing is read through them). Noted by that controller's own update.
  void const* m_pAheadCtrl = nullptr;
  void const* m_pAheadOwner = nullptr;
  void const* m_pAheadOwnerMove = nullptr;
  // The update's lines end here.
  cl_SmartPointer<drawcore::i_Object3D> m_spMovingBody;
  cl_OrvelWorld* m_pWorld = nullptr;
  en_SimMoveSpeed m_eMoveSpeed = EN_SIMMOVESPEED_WALK;
  int32_t m_iStartArea = -1;
  services::cl_Vector3 m_StartPosition;
  float m_fSecondDistance = 0.0f;
  services::cl_Vector3 m_ReservedVector;
  cl_WeakPointer<kernel::cl_CoreNode> m_RotationTarget;
  bool m_bForceRotation = false;
  bool m_bFollowOnce = false;
  float m_fBroadsideAngle = 0.0f;
  float m_fFollowTimer = 0.0f;
  float m_fRotImpactMultiplier = 1.0f;
  int32_t m_iFirstPathMarker = 0;
  int32_t m_iPathMarkerCount = 0;
  kernel::cl_CoreNode* m_pSelectionNode = nullptr;
  bool m_bSelected = false;

  // Links read by Load, bound by LinkObjects.
  bool m_bLinksRead = false;
  bool m_bAvoidanceLinkRead = false;
  bool m_bSessionLinkRead = false;
};

}  // namespace yarvo::orvelgameobjects
