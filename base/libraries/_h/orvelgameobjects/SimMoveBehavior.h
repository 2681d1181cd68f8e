// The movement behaviour of sims: walks a sim along its heading with steering, makes it face
// the object or locator it was sent to, and chooses every looping animation of a person from its
// stance, activity, speed, health, gender and state, with the transition animations between
// stances. Made by the sim, owned by its movement controller.
#pragma once

#include "orvelgameobjects/MovementBehavior.h"

namespace yarvo::orvelgameobjects {

class cl_Sim;

class cl_SimMoveBehavior : public i_MovementBehavior {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimMoveBehavior();
  ~cl_SimMoveBehavior() override;
  cl_SimMoveBehavior(cl_SimMoveBehavior const&) = delete;
  cl_SimMoveBehavior& operator=(cl_SimMoveBehavior const&) = delete;
  char const* NameOfClass() const override { return "cl_SimMoveBehavior"; }
  char const* NameOfBaseClass() const override { return "i_MovementBehavior"; }

  // Also collects the sim.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // Fails without controller or owner; else resets the posture and sets ready.
  bool Init(cl_MovementCtrl* controller) override;
  float Move(float dt, services::cl_Vector3 const& target, float speed, float endDistance,
             services::cl_Vector3& position, services::cl_Vector3& rotation,
             services::cl_Vector3& turnLimits) override;
  float RunAnims(services::cl_Vector3 const& newPosition, services::cl_Vector3 const& oldPosition,
                 float speed, float dt) override;
  // The outdoor pattern for the world's terrain, the indoor pattern for any other map.
  int GetActualPathPrefID(int area, bool pathSearch) override;
  bool IsIndoor() override { return m_bIndoor; }
  void InitRenderData() override;
  // Plays the activity's start or end animation; the transition time.
  float SetActivity(en_SimActivity activity) override;
  // Stores the stance asked for (only 12 while dead or unconscious); 5.0 while a change is due.
  float SetSimStance(en_SimStance stance) override;
  int GetAnimationLoopByState() override;

  // The walk, run, sneak or idle loop of the sim's own set for the distance moved last.
  int GetCurrentMoveAnimation();
  cl_Sim* GetSim() const { return m_pSim; }
  bool IsMale() const { return m_bMale; }

  // Path-preference patterns of "SimOutdoor" and "SimIndoor", set by the terrain's path-finding
  // set-up.
  static int s_iOutdoorPatternID;
  static int s_iIndoorPatternID;
  // The shared loop ids below are loaded by the first sim with render data; all sims share them.
  static bool s_bAnimsLoaded;
  static int s_iAnimID_Loop_Stand_Hobble_Walk;
  static int s_iAnimID_Loop_Arrested_Walk;
  static int s_iAnimID_Loop_Sick_Walk;
  static int s_iAnimID_Loop_Arrested_In;
  static int s_iAnimID_Loop_Lay_Dead;
  static int s_iAnimID_Loop_Arrested_Out;
  static int s_iAnimID_Loop_Lay_Sleep;
  static int s_iAnimID_Loop_Pillory_Idle;
  static int s_iAnimID_Loop_Sit_Idle;
  static int s_iAnimID_Loop_Pillory_In;
  static int s_iAnimID_Loop_Stand_Wagon_Idle;
  static int s_iAnimID_Loop_Pillory_Out;
  static int s_iAnimID_Loop_Stand_Wagon_Walk;
  static int s_iAnimID_Loop_Execute_Idle;
  static int s_iAnimID_Loop_Sit_Steer;
  static int s_iAnimID_Loop_Execute_In;
  static int s_iAnimID_Loop_Stand_Sneak_Male;
  static int s_iAnimID_Loop_Execute_Out;
  static int s_iAnimID_Loop_Stand_Sneak_Female;
  static int s_iAnimID_Loop_Execute_Dead_Idle;
  static int s_iAnimID_Loop_Crouch_Idle;
  static int s_iAnimID_Loop_Unconscious_Idle;
  static int s_iAnimID_Loop_Crouch_Walk;
  static int s_iAnimID_Loop_CarryWood_Idle;
  static int s_iAnimID_Loop_Fighting_Idle;
  static int s_iAnimID_Loop_ChildPlay_Idle;
  static int s_iAnimID_Loop_Fighting_Unarmed_Idle;
  static int s_iAnimID_Loop_Chop_Idle;
  static int s_iAnimID_Loop_Drunk_Idle;
  static int s_iAnimID_Loop_Duel_Idle;
  static int s_iAnimID_Loop_Drunk_Walk;
  static int s_iAnimID_Loop_DuelShoot_Idle;
  static int s_iAnimID_Loop_Carry_Idle;
  static int s_iAnimID_Loop_CarryWood_Walk;
  static int s_iAnimID_Loop_Carry_Walk;
  static int s_iAnimID_Loop_Duel_Walk;
  static int s_iAnimID_Loop_CarryPeel_Idle;
  static int s_iAnimID_Loop_Child_Walk;
  static int s_iAnimID_Loop_CarryPeel_Walk;
  static int s_iAnimID_Loop_LayGround_Idle;
  static int s_iAnimID_Loop_Arrested_Idle;
  static int s_iAnimID_Loop_SitGround_Idle;
  static int s_iAnimID_Loop_Stand_Idle_Male_Conversing;
  static int s_iAnimID_Loop_SitBench_Idle;
  static int s_iAnimID_Loop_Stand_Idle_Female_Conversing;
  static int s_iAnimID_Loop_Kneel_Idle;

  // Forgets the shared ids, so that the next sim with render data loads them again.
  static void ResetSharedAnimations();

 private:
  // Standing: faces the controller's rotation target, or takes the place and orientation of
  // the object or aligning locator close by.
  void FaceRotationTarget(float dt, services::cl_Vector3& position, services::cl_Vector3& rotation,
                          services::cl_Vector3& turnLimits);
  // Starts a transition animation at a speed drawn from the world's generator (`syncTag` names
  // the draw); -1, no loop this time.
  int PlayTransition(char const* animation, unsigned syncTag);
  // Plays a start or end animation (by name, else by the shared id) at speed 1.0; the
  // transition time becomes its length less the hand-over.
  void PlayActivityAnimation(char const* name, int const* animationID);
  // The loop of stance 0 by activity, moving or standing.
  int GetStandingLoop();
  // Dead or unconscious.
  bool IsDown() const;

  bool m_bMale = true;
  cl_Sim* m_pSim = nullptr;  // the owner as a sim; not counted
  int m_iOutdoorMapID = -1;  // the world's terrain map; -1 until first needed
  bool m_bIndoor = false;    // the last pattern asked for was for a map other than the terrain
};

}  // namespace yarvo::orvelgameobjects
