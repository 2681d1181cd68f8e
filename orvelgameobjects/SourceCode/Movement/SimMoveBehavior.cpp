#include "orvelgameobjects/SimMoveBehavior.h"

#include "kernel/SerializeStream.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimMoveBehavior, i_MovementBehavior, 0)

int cl_SimMoveBehavior::s_iOutdoorPatternID = 0;
int cl_SimMoveBehavior::s_iIndoorPatternID = 0;
bool cl_SimMoveBehavior::s_bAnimsLoaded = false;
int cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Hobble_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Arrested_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Sick_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Arrested_In = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Lay_Dead = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Arrested_Out = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Lay_Sleep = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Pillory_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Pillory_In = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Wagon_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Pillory_Out = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Wagon_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Execute_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Steer = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Execute_In = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Sneak_Male = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Execute_Out = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Sneak_Female = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Execute_Dead_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Crouch_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Unconscious_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Crouch_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_CarryWood_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Fighting_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_ChildPlay_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Fighting_Unarmed_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Chop_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Drunk_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Duel_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Drunk_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_DuelShoot_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Carry_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_CarryWood_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Carry_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Duel_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_CarryPeel_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Child_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_CarryPeel_Walk = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_LayGround_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Arrested_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_SitGround_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Idle_Male_Conversing = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_SitBench_Idle = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Idle_Female_Conversing = -1;
int cl_SimMoveBehavior::s_iAnimID_Loop_Kneel_Idle = -1;

cl_SimMoveBehavior::cl_SimMoveBehavior() = default;
cl_SimMoveBehavior::~cl_SimMoveBehavior() = default;

bool cl_SimMoveBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  return i_MovementBehavior::CollectObjects(stream);
}

bool cl_SimMoveBehavior::Save(kernel::cl_SerializeStream& stream) { return i_MovementBehavior::Save(stream); }

bool cl_SimMoveBehavior::Load(kernel::cl_SerializeStream& stream) { return i_MovementBehavior::Load(stream); }

bool cl_SimMoveBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  return i_MovementBehavior::LinkObjects(stream);
}

bool cl_SimMoveBehavior::Init(cl_MovementCtrl* controller) { return i_MovementBehavior::Init(controller); }

float cl_SimMoveBehavior::Move(float, services::cl_Vector3 const&, float, float, services::cl_Vector3&,
                               services::cl_Vector3&, services::cl_Vector3&) {
  return -1.0f;
}

float cl_SimMoveBehavior::RunAnims(services::cl_Vector3 const&, services::cl_Vector3 const&, float, float) {
  return -1.0f;
}

int cl_SimMoveBehavior::GetActualPathPrefID(int, bool) { return s_iOutdoorPatternID; }

void cl_SimMoveBehavior::InitRenderData() {}

float cl_SimMoveBehavior::SetActivity(en_SimActivity activity) { return i_MovementBehavior::SetActivity(activity); }

float cl_SimMoveBehavior::SetSimStance(en_SimStance stance) { return i_MovementBehavior::SetSimStance(stance); }

int cl_SimMoveBehavior::GetAnimationLoopByState() { return -1; }

int cl_SimMoveBehavior::GetCurrentMoveAnimation() { return -1; }

void cl_SimMoveBehavior::ResetSharedAnimations() { s_bAnimsLoaded = false; }

int cl_SimMoveBehavior::PlayTransition(char const*, int) { return -1; }

void cl_SimMoveBehavior::PlayActivityAnimation(char const*, int) {}

int cl_SimMoveBehavior::GetStandingLoop() { return -1; }

}  // namespace yarvo::orvelgameobjects
