/*
 * Steers a walking figure and chooses the animation that fits what it is doing. Init takes the
 * animation IDs; Move turns the figure and steps it towards a target, or turns it to its final
 * facing once there; RunAnims compares old and new position, sets m_SimMove and plays a loop for
 * the state. m_Stance is the posture reached and m_TargetStance the one asked for: while they
 * differ, Move takes no step. m_fTransitionTime is shared by stance changes and activity
 * animations and decides when the target stance is taken over.
 */
#include "orvelgameobjects/SimMoveBehavior.h"

#include <algorithm>
#include <cmath>

#include "drawcore/AnimatedObject3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Position.h"
#include "services/MathsDeterministic.h"

namespace yarvo::orvelgameobjects {

// The class itself stays at version 0; its record is versioned through the base class, whose
// number Load asks for.
YARVO_IMPLEMENT_CLASS(cl_SimMoveBehavior, i_MovementBehavior, 0)

int cl_SimMoveBehavior::s_iOutdoorPatternID = 0;
int cl_SimMoveBehavior::s_iIndoorPatternID = 0;
// One flag for all instances: the first one with an animated object fills the shared IDs, and the
// others reuse them.
bool cl_SimMoveBehavior::s_bAnimsLoaded = false;
// -1 means not loaded, the same value the loop functions return for no loop.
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
namespace {

constexpr char const* kSimMoveBehaviorSyncFile = "SourceCode\\Movement\\SimMoveBehavior";
constexpr unsigned kVersionMale = 3;  // the animation set joined the sim's record
// The size of the sim's link ID in the record, counted by the length check in Load.
constexpr int kSimMoveBehaviorLinkBytes = 4;

constexpr float kTransitionLead = 0.3f;  // a transition hands over this long before its end
// In degrees, like the headings it is compared with.
constexpr float kSimMoveBehaviorHardTurn = 35.0f;
// The square of about 54.8 units, so that the comparison needs no root.
constexpr float kSnapDistanceSquared = 3000.0f;
constexpr float kFacingTolerance = 5.0f;
constexpr float kLowLodStep = 0.7071f;
// Less movement than this in an update counts as standing still.
constexpr float kSimMoveBehaviorMovedThreshold = 0.1f;
// Gives playback speed 1 at about 15.3 units an update; 10 units give about 0.65.
constexpr float kSimMoveBehaviorWalkPlayback =
    10.0f * 0.0065483595f;  // playback speed per unit moved in an update

// The shared loops by the animation name they are loaded from.
struct st_SharedAnimation {
  int* m_pID;
  char const* m_Name;
};
// InitRenderData fills and ResetSharedAnimations clears the IDs through this table alone, so a new
// shared ID needs a row or it stays at -1. Both conversing loops load the same animation.
st_SharedAnimation const kSharedAnimations[] = {
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Hobble_Walk, "hobble"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Arrested_Walk, "arrested_walk"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Sick_Walk, "walk_sick"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Arrested_In, "arrested_in"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Lay_Dead, "death_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Arrested_Out, "arrested_out"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Lay_Sleep, "sleep_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Pillory_Idle, "pillory_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Idle, "sit_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Pillory_In, "pillory_in"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Wagon_Idle, "barrow_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Pillory_Out, "pillory_out"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Wagon_Walk, "barrow_loop"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Execute_Idle, "execute_loop"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Sit_Steer, "steer_wagon"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Execute_In, "execute_in"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Sneak_Male, "sneak_male"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Execute_Out, "execute_out"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Sneak_Female, "sneak_female"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Execute_Dead_Idle, "execute_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Crouch_Idle, "crouch_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Unconscious_Idle, "unconscious_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Crouch_Walk, "crouch_walk"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_CarryWood_Idle, "carry_wood_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Fighting_Idle, "fight_idle_01"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_ChildPlay_Idle, "child_play_02_loop"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Fighting_Unarmed_Idle, "fistfight_idle_01"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Chop_Idle, "chop_loop"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Drunk_Idle, "idle_drunk"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Duel_Idle, "duel_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Drunk_Walk, "walk_drunk_male"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_DuelShoot_Idle, "duel_shoot_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Carry_Idle, "carry_twohand_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_CarryWood_Walk, "carry_wood_walk"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Carry_Walk, "walk_twohand"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Duel_Walk, "duel_walk"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_CarryPeel_Idle, "peel_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Child_Walk, "child_jump"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_CarryPeel_Walk, "peel_walk"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_LayGround_Idle, "lie_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Arrested_Idle, "arrested_loop_01"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_SitGround_Idle, "sit_ground_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Idle_Male_Conversing, "idle_smooth"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_SitBench_Idle, "bench_sit_idle"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Stand_Idle_Female_Conversing, "idle_smooth"},
    {&cl_SimMoveBehavior::s_iAnimID_Loop_Kneel_Idle, "knee_idle"},
};

// The transition animations between two stances, each drawing its speed under its own tag.
struct st_Transition {
  en_SimStance m_From;
  en_SimStance m_To;
  char const* m_Animation;
  // Handed to WorldRandf together with the file name; no two rows share a tag.
  unsigned m_SyncTag;
};
// Searched by GetAnimationLoopByState for the pair of current and target stance. A pair without a
// row starts no transition there, so a new stance change needs one. Sitting and lying have no row
// between them; the lookup returns -1 for that pair in both directions.
constexpr st_Transition kTransitions[] = {
    {EN_SIMSTANCE_STAND, EN_SIMSTANCE_SIT, "sit_down", 355},
    {EN_SIMSTANCE_STAND, EN_SIMSTANCE_LAY, "lay_down", 348},
    {EN_SIMSTANCE_STAND, EN_SIMSTANCE_CROUCH, "crouch_down", 362},
    {EN_SIMSTANCE_STAND, EN_SIMSTANCE_KNEEL, "knee_down", 369},
    {EN_SIMSTANCE_STAND, EN_SIMSTANCE_SIT_GROUND, "sit_down_ground", 383},
    {EN_SIMSTANCE_STAND, EN_SIMSTANCE_LAY_GROUND, "sit_ground_to_lay", 376},
    {EN_SIMSTANCE_STAND, EN_SIMSTANCE_SIT_BENCH, "bench_sit_down", 390},
    {EN_SIMSTANCE_SIT, EN_SIMSTANCE_STAND, "stand_up", 631},
    {EN_SIMSTANCE_SIT, EN_SIMSTANCE_CROUCH, "crouch_up", 638},
    {EN_SIMSTANCE_LAY, EN_SIMSTANCE_STAND, "get_up", 670},
    {EN_SIMSTANCE_CROUCH, EN_SIMSTANCE_STAND, "crouch_up", 513},
    {EN_SIMSTANCE_KNEEL, EN_SIMSTANCE_STAND, "knee_stand_up", 611},
    {EN_SIMSTANCE_SIT_GROUND, EN_SIMSTANCE_STAND, "stand_up_ground", 564},
    {EN_SIMSTANCE_SIT_GROUND, EN_SIMSTANCE_LAY_GROUND, "sit_down_ground", 571},
    {EN_SIMSTANCE_LAY_GROUND, EN_SIMSTANCE_STAND, "stand_up_ground", 536},
    {EN_SIMSTANCE_LAY_GROUND, EN_SIMSTANCE_SIT_GROUND, "lay_to_sit_up", 543},
    {EN_SIMSTANCE_SIT_BENCH, EN_SIMSTANCE_STAND, "bench_stand_up", 591},
};

// The loops of an activity in stance 0, moving and standing; null where the general rule holds.
struct st_ActivityLoops {
  en_SimActivity m_Activity;
  int const* m_pWalk;
  int const* m_pIdle;
};
using B = cl_SimMoveBehavior;
// Holds pointers and not values, because the IDs are only filled in when InitRenderData runs. An
// activity without a row, or a null entry, falls through to the general choice in GetStandingLoop.
st_ActivityLoops const kActivityLoops[] = {
    {EN_SIMACTIVITY_WAGON_DRAW, &B::s_iAnimID_Loop_Stand_Wagon_Walk,
     &B::s_iAnimID_Loop_Stand_Wagon_Idle},
    {EN_SIMACTIVITY_FIGHTING, nullptr, &B::s_iAnimID_Loop_Fighting_Idle},
    {EN_SIMACTIVITY_FIGHTING_UNARMED, nullptr, &B::s_iAnimID_Loop_Fighting_Unarmed_Idle},
    {EN_SIMACTIVITY_DRUNK, &B::s_iAnimID_Loop_Drunk_Walk, &B::s_iAnimID_Loop_Drunk_Idle},
    {EN_SIMACTIVITY_CARRY, &B::s_iAnimID_Loop_Carry_Walk, &B::s_iAnimID_Loop_Carry_Idle},
    {EN_SIMACTIVITY_CARRY_PEEL, &B::s_iAnimID_Loop_CarryPeel_Walk,
     &B::s_iAnimID_Loop_CarryPeel_Idle},
    {EN_SIMACTIVITY_ARRESTED, &B::s_iAnimID_Loop_Arrested_Walk, &B::s_iAnimID_Loop_Arrested_Idle},
    {EN_SIMACTIVITY_PILLORY, nullptr, &B::s_iAnimID_Loop_Pillory_Idle},
    {EN_SIMACTIVITY_EXECUTE, nullptr, &B::s_iAnimID_Loop_Execute_Idle},
    {EN_SIMACTIVITY_UNCONSCIOUS, nullptr, &B::s_iAnimID_Loop_Unconscious_Idle},
    {EN_SIMACTIVITY_CARRY_WOOD, &B::s_iAnimID_Loop_CarryWood_Walk,
     &B::s_iAnimID_Loop_CarryWood_Idle},
    {EN_SIMACTIVITY_CHILD_PLAY, nullptr, &B::s_iAnimID_Loop_ChildPlay_Idle},
    {EN_SIMACTIVITY_CHOP, nullptr, &B::s_iAnimID_Loop_Chop_Idle},
    {EN_SIMACTIVITY_DUEL, &B::s_iAnimID_Loop_Duel_Walk, &B::s_iAnimID_Loop_Duel_Idle},
    {EN_SIMACTIVITY_DUEL_SHOOT, nullptr, &B::s_iAnimID_Loop_DuelShoot_Idle},
    {EN_SIMACTIVITY_SICK, &B::s_iAnimID_Loop_Sick_Walk, nullptr},
    {EN_SIMACTIVITY_HOBBLE, &B::s_iAnimID_Loop_Stand_Hobble_Walk, nullptr},
};

// The one-shot animations that start and end an activity, by name or by a shared id.
struct st_ActivityAnimations {
  en_SimActivity m_Activity;
  char const* m_In;
  int const* m_pIn;
  char const* m_Out;
  int const* m_pOut;
};
// Each end of a row needs a name or an ID, because PlayActivityAnimation reads through the pointer
// when the name is null. Activities without a row, such as fighting or drunk, start and end
// without an animation.
st_ActivityAnimations const kActivityAnimations[] = {
    {EN_SIMACTIVITY_WAGON_DRAW, "barrow_in", nullptr, "barrow_out", nullptr},
    {EN_SIMACTIVITY_CARRY, "take_twohand", nullptr, "put_away_twohand", nullptr},
    {EN_SIMACTIVITY_CARRY_PEEL, "peel_take", nullptr, "peel_put_away", nullptr},
    {EN_SIMACTIVITY_ARRESTED, nullptr, &B::s_iAnimID_Loop_Arrested_In, nullptr,
     &B::s_iAnimID_Loop_Arrested_Out},
    {EN_SIMACTIVITY_PILLORY, nullptr, &B::s_iAnimID_Loop_Pillory_In, nullptr,
     &B::s_iAnimID_Loop_Pillory_Out},
    {EN_SIMACTIVITY_EXECUTE, nullptr, &B::s_iAnimID_Loop_Execute_In, nullptr,
     &B::s_iAnimID_Loop_Execute_Out},
    {EN_SIMACTIVITY_UNCONSCIOUS, "unconscious_in", nullptr, "unconscious_out", nullptr},
    {EN_SIMACTIVITY_CARRY_WOOD, "carry_wood_in", nullptr, "carry_wood_out", nullptr},
    {EN_SIMACTIVITY_CHILD_PLAY, "child_play_02_in", nullptr, "child_play_02_out", nullptr},
    {EN_SIMACTIVITY_CHOP, "chop_in", nullptr, "chop_out", nullptr},
    {EN_SIMACTIVITY_DUEL, "duel_in", nullptr, "duel_out", nullptr},
    {EN_SIMACTIVITY_DUEL_SHOOT, "duel_shoot_in", nullptr, "duel_shoot_out", nullptr},
};

// Returns the first row of the activity, or null when the table has none, which the callers take
// as no special animation.
template <class T, std::size_t N>
T const* FindActivity(T const (&table)[N], en_SimActivity activity) {
  for (T const& entry : table)
    if (entry.m_Activity == activity) return &entry;
  return nullptr;
}

// Height is left out, so rising or sinking alone does not count as movement.
float SimMoveBehaviorHorizontalLength(services::cl_Vector3 const& v) {
  return std::sqrt(v.x * v.x + v.z * v.z);
}

// The value of a named impact of the object; 0 without the impact in the table.
float ImpactByName(cl_OrvelObject const& object, char const* name) {
  int const id = playcore::lookup::impact::Name2ID(name);
  return id < 0 ? 0.0f : object.GetImpact(static_cast<uint32_t>(id));
}

}  // namespace

cl_SimMoveBehavior::cl_SimMoveBehavior() = default;
cl_SimMoveBehavior::~cl_SimMoveBehavior() = default;

// ---- savegame ----

bool cl_SimMoveBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::CollectObjects(stream)) return false;
  // Save writes only a link ID for the sim, so the sim itself is asked to collect its objects
  // here.
  if (m_pSim) SimObject(m_pSim)->CollectObjects(stream);
  return true;
}

bool cl_SimMoveBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::Save(stream)) return false;
  // Load reads in the same order: base record, link, then the gender flag.
  stream.WriteLinkID(SimObject(m_pSim));
  stream << m_bMale;
  return true;
}

bool cl_SimMoveBehavior::Load(kernel::cl_SerializeStream& stream) {
  // The whole record is checked before the base reads, so that a short one changes nothing.
  unsigned const version = stream.GetClassVersion(i_MovementBehavior::m_cs);
  // Five bytes of its own from version 3 on, four before that.
  int const own = kSimMoveBehaviorLinkBytes + (version >= kVersionMale ? 1 : 0);
  if (stream.BytesLeft() < RecordBytes(version) + own) return false;
  if (!i_MovementBehavior::Load(stream)) return false;
  // The result is not used here; LinkObjects asks the stream for the object later.
  stream.ReadLinkID();
  // Older records leave m_bMale as it is; InitRenderData sets it from the character.
  if (version >= kVersionMale) stream >> m_bMale;
  return true;
}

bool cl_SimMoveBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  // The base links first, in the order in which Load read the record.
  if (!i_MovementBehavior::LinkObjects(stream)) return false;
  m_pSim = AsSim(stream.LinkSerializeable());
  return true;
}

// ---- set-up ----

bool cl_SimMoveBehavior::Init(cl_MovementCtrl* controller) {
  if (!i_MovementBehavior::Init(controller)) return false;
  StartStanding();
  // Has to come before InitRenderData, which reads the gender through it.
  m_pSim = AsSim(m_pOwner);
  m_bIndoor = false;
  // Makes the next GetActualPathPrefID look the terrain up again.
  m_iOutdoorMapID = -1;
  // The animation ids steer the movement (loops, transitions): taken on every peer at once.
  InitRenderData();
  return true;
}

// Compares the area with the ID of the world's terrain: the same is outdoor, anything else indoor.
// The answer is also kept in m_bIndoor, which later scales the distance in
// GetCurrentMoveAnimation, so asking has a side effect. The terrain ID is cached, but as long as
// it is -1 each call looks it up again.
int cl_SimMoveBehavior::GetActualPathPrefID(int area, bool /*pathSearch*/) {
  if (m_iOutdoorMapID == -1) {
    cl_OrvelWorld* world = m_pOwner ? m_pOwner->GetOrvelWorld() : nullptr;
    m_iOutdoorMapID = world ? world->GetTerrainID() : -1;
  }
  m_bIndoor = area != m_iOutdoorMapID;
  return m_bIndoor ? s_iIndoorPatternID : s_iOutdoorPatternID;
}

void cl_SimMoveBehavior::InitRenderData() {
  if (!m_bReady) return;
  cl_CharacterSystem const* character = SimCharacterSystem(m_pSim);
  // Gender 1 selects the male set, and so does a missing sim or character system.
  m_bMale = !m_pSim || !character || character->GetGender() == 1;
  drawcore::i_AnimatedObject3D* animated = m_pOwner ? m_pOwner->GetAnimatedObject3D() : nullptr;
  // Returning here leaves s_bAnimsLoaded untouched, so a later call can still load the shared IDs.
  if (!animated) return;
  m_iAnimIdleMale = animated->GetAnimationID("idle");
  m_iAnimWalkMale = animated->GetAnimationID("walk");
  m_iAnimRunMale = animated->GetAnimationID("run");
  // Both genders share the idle animation; only walk and run differ.
  m_iAnimIdleFemale = animated->GetAnimationID("idle");
  m_iAnimWalkFemale = animated->GetAnimationID("walk_female");
  m_iAnimRunFemale = animated->GetAnimationID("run_female");
  // The IDs found on this one object then serve every instance until ResetSharedAnimations.
  if (!s_bAnimsLoaded) {
    for (st_SharedAnimation const& shared : kSharedAnimations)
      *shared.m_pID = animated->GetAnimationID(shared.m_Name);
    s_bAnimsLoaded = true;
  }
}

// Clears the shared IDs and the flag, so the next InitRenderData with an animated object loads
// them again. The idle, walk and run IDs held by each instance are not touched.
void cl_SimMoveBehavior::ResetSharedAnimations() {
  for (st_SharedAnimation const& shared : kSharedAnimations) *shared.m_pID = -1;
  s_bAnimsLoaded = false;
}

// ---- the step ----

float cl_SimMoveBehavior::Move(float dt, services::cl_Vector3 const& target, float speed,
                               float /*endDistance*/, services::cl_Vector3& position,
                               services::cl_Vector3& rotation, services::cl_Vector3& turnLimits) {
  // The result is -1 when the sim cannot be moved at all, 0 when it has arrived, may not walk or
  // is changing stance, and otherwise the length of the step. Position and rotation belong to the
  // caller and are changed in place.
  if (!m_bReady || !m_pOwner || m_pOwner->GetStateImpact("no_move") != 0) return -1.0f;
  services::cl_Vector3 toTarget = target - position;
  // The distance is measured flat, so a target at another height can still be reached.
  toTarget.y = 0.0f;
  float const distanceSquared = toTarget.ScalarSquared();
  // Within one unit the target counts as reached. A sim that is not allowed to move takes the same
  // path and at most turns.
  if (!(distanceSquared > 1.0f && m_pOwner->IsAllowedToMove())) {
    if (m_Stance == m_TargetStance) FaceRotationTarget(dt, position, rotation, turnLimits);
    return 0.0f;
  }
  // No walking while a stance change is pending: a seated sim must have got up first.
  if (m_Stance != m_TargetStance) return 0.0f;
  // The turn stored for the start of a walk is applied once. The caller's rotation gets it as well
  // as the owner, since the code below turns on from that value.
  if (m_bPreMoveTurnSet && m_Stance == EN_SIMSTANCE_STAND) {
    m_pOwner->SetRotation(services::cl_Vector3(0.0f, m_fPreMoveTurnAngle, 0.0f));
    rotation.y = m_fPreMoveTurnAngle;
    m_bPreMoveTurnSet = false;
  }
  float const distance = std::sqrt(distanceSquared);

  if (m_pMovementCtrl && m_pMovementCtrl->GetLastTickLowLod()) {
    // A far-off map: straight at the target, no turning.
    float const heading = services::dm::Fmod(toTarget.GetEulerAngleY(), 360.0f);
    // Capped at the remaining distance, so this step cannot pass the target. With speed 100 and dt
    // 0.1 the sim moves about 7.07 units, or less if the target is nearer.
    float const step = std::min(dt * speed * kLowLodStep, distance);
    m_fMovedDistance = step;
    services::cl_Vector3 direction(0.0f, 0.0f, 1.0f);
    direction.RotateY(heading);
    position += direction * step;
    return step;
  }

  m_fLargestDistance = std::max(m_fLargestDistance, distance);
  services::cl_Vector3 wanted;
  toTarget.GetEulerAngles(wanted.x, wanted.y, wanted.z);
  // Brings a negative heading into the positive range: -90 becomes 270.
  if (wanted.y < 0.0f) wanted.y += 360.0f;
  float turn = rotation.y - wanted.y;
  float const turnModulo = std::fabs(services::dm::Fmod(turn, 360.0f));
  if (turnModulo > 180.0f) turn -= 360.0f;
  // A runner in a hard turn drops to a tenth of its speed. For other speeds a hard turn below 100
  // degrees takes 0.02 off the factor in each step, from 1 to 0.5 in 25 steps, and stops at 0. The
  // remaining cases set full speed again at once.
  bool const hardTurn = std::fabs(turn) > kSimMoveBehaviorHardTurn;
  if (hardTurn && GetMoveSpeed() == EN_SIMMOVESPEED_RUN) {
    m_fSpeedFactor = 0.1f;
  } else if (hardTurn && turnModulo < 100.0f) {
    m_fSpeedFactor = std::max(0.0f, m_fSpeedFactor - 0.02f);
  } else {
    m_fSpeedFactor = 1.0f;
  }
  speed *= m_fSpeedFactor;
  // Has to come before the step, since the direction below is built from the new rotation.y.
  Rotate(dt, rotation, wanted, turnLimits);
  // Along the new heading, not straight at the target: the sim curves in at its turn speed.
  float const step = dt * speed;
  m_fMovedDistance = step;
  services::cl_Vector3 direction(0.0f, 0.0f, 1.0f);
  direction.RotateY(rotation.y);
  position += direction * step;
  return step;
}

// Turns a sim that has stopped towards what the controller names. With force it looks at the place
// of the object; without, it takes over the object's own orientation and, when close, its
// position. m_bRotationTargetReached is set when there is nothing to face or the angle is nearly
// right, and is not cleared here.
void cl_SimMoveBehavior::FaceRotationTarget(float dt, services::cl_Vector3& position,
                                            services::cl_Vector3& rotation,
                                            services::cl_Vector3& turnLimits) {
  m_fMovedDistance = 0.0f;
  bool force = false;
  // The call also sets force. The node may be a world object or a locator, which the casts below
  // tell apart.
  kernel::cl_CoreNode* node = m_pMovementCtrl ? m_pMovementCtrl->GetRotationTarget(force) : nullptr;
  services::cl_Vector3 targetPosition;
  services::cl_Vector3 targetRotation;
  if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(node)) {
    targetPosition = object->GetPosition();
    targetRotation = object->GetRotation();
  } else if (auto* locator = yarvo::DynamicCast<playcore::cl_Position>(node);
             locator && locator->AlignTo()) {
    targetPosition = locator->GetPosition();
    targetRotation = locator->GetRotation();
  } else {
    // Nothing to face, or a locator that does not ask to be aligned with.
    m_bRotationTargetReached = true;
    return;
  }
  float wanted = 0.0f;
  if (force) {
    services::cl_Vector3 toTarget = targetPosition - position;
    toTarget.y = 0.0f;
    wanted = toTarget.GetEulerAngleY();
    Rotate(dt, rotation, services::cl_Vector3(rotation.x, wanted, rotation.z), turnLimits);
  } else {
    // Close by, the sim takes the place and the orientation of the object or locator (a bench).
    services::cl_Vector3 offset = targetPosition - position;
    offset.y = 0.0f;
    // The distance is flat, but the whole position is taken over, height included.
    if (offset.ScalarSquared() < kSnapDistanceSquared) position = targetPosition;
    wanted = targetRotation.y;
    Rotate(dt, rotation, targetRotation, turnLimits);
  }
  // Brings the comparison onto the shorter way round. With wanted 350 and rotation 2 the
  // difference of 348 turns wanted into -10, which is 12 degrees off and so not yet within the
  // tolerance.
  if (wanted - rotation.y > 180.0f) {
    wanted -= 360.0f;
  } else if (wanted - rotation.y < -180.0f) {
    wanted += 360.0f;
  }
  if (std::fabs(wanted - rotation.y) < kFacingTolerance) m_bRotationTargetReached = true;
}

// ---- animation ----

float cl_SimMoveBehavior::RunAnims(services::cl_Vector3 const& newPosition,
                                   services::cl_Vector3 const& oldPosition, float /*speed*/,
                                   float /*dt*/) {
  if (!m_pSim) return -1.0f;
  // Replaces the step that Move stored with the distance the position really changed by.
  m_fMovedDistance = SimMoveBehaviorHorizontalLength(newPosition - oldPosition);
  drawcore::i_AnimatedObject3D* animated = m_pOwner ? m_pOwner->GetAnimatedObject3D() : nullptr;
  bool const moved = m_fMovedDistance > kSimMoveBehaviorMovedThreshold;
  // Movement ends other postures: the sim is asked to stand and a custom loop is dropped.
  if (moved) {
    SetSimStance(EN_SIMSTANCE_STAND);
    m_SimMove = EN_SIMMOVE_MOVING;
    m_iCustomAnimLoop = -1;
  } else if ((m_Activity == EN_SIMACTIVITY_FIGHTING ||
              m_Activity == EN_SIMACTIVITY_FIGHTING_UNARMED) &&
             !(m_pMovementCtrl && m_pMovementCtrl->IsPaused())) {
    // A fighter standing still has layer 0 set to normal speed and is asked to stand up. While the
    // controller is paused this is skipped and only m_SimMove changes.
    if (animated) animated->SetLayerSpeed(0, 1.0f);
    SetSimStance(EN_SIMSTANCE_STAND);
    m_SimMove = EN_SIMMOVE_STANDING;
  } else if (m_Activity != EN_SIMACTIVITY_WAGON_DRAW && m_Activity != EN_SIMACTIVITY_WAGON_STEER) {
    m_SimMove = EN_SIMMOVE_STANDING;
  }
  if (!animated) return -1.0f;
  // Only a walk ties its playback speed to the distance covered; the other cases play at 1.
  return PlayStateLoop(*animated, moved && m_MoveSpeed == EN_SIMMOVESPEED_WALK
                                      ? m_fMovedDistance * kSimMoveBehaviorWalkPlayback
                                      : 1.0f);
}

// Starts the one-shot animation of a stance change and sets the time until the new stance holds.
// The speed is 0.75 plus a draw from the world, or 0.75 alone without a world. The result is
// always -1, so the caller gets no loop to play over the animation.
int cl_SimMoveBehavior::PlayTransition(char const* animation, unsigned syncTag) {
  float speed = 0.75f;
  if (playcore::cl_SimWorld* world = m_pOwner ? m_pOwner->GetWorld() : nullptr) {
    speed += world->WorldRandf(0.5f, kSimMoveBehaviorSyncFile, syncTag);
  }
  float const duration = m_pOwner ? m_pOwner->PlayAnimation(animation, 0, speed) : 0.0f;
  // An animation of 2 seconds gives 1.7. One shorter than the lead gives a negative time, which
  // the next GetAnimationLoopByState takes as finished.
  m_fTransitionTime = duration - kTransitionLead;
  return -1;
}

// Gives the ID of the loop for the current state, or -1 for none. It is more than a query: it ends
// transitions, takes over the target stance and starts new transitions. Death and unconsciousness
// are looked at before the stance, and a pending stance change before the loops.
int cl_SimMoveBehavior::GetAnimationLoopByState() {
  // A transition takes two calls to end. The first turns the positive time into -1 and returns no
  // loop; the second finds it negative, takes over the target stance, resets the time to 0 and
  // goes on to choose a loop for the new stance.
  if (m_fTransitionTime > 1e-7f) {
    m_fTransitionTime = -1.0f;
    return -1;
  }
  if (m_fTransitionTime < 0.0f) {
    m_Stance = m_TargetStance;
    m_fTransitionTime = 0.0f;
  }
  if (m_Health == EN_SIMHEALTH_DEAD) return -1;
  cl_OrvelObject const* sim = SimObject(m_pSim);
  // The cause of death picks the pose, and the first cause that matches wins; without one of these
  // causes the plain dead pose is used.
  if (sim && sim->GetState(STATE_DEAD)) {
    if (ImpactByName(*sim, "SenilDecay") != 0.0f) return s_iAnimID_Loop_Lay_Sleep;
    if (ImpactByName(*sim, "Executed") != 0.0f) return s_iAnimID_Loop_Execute_Dead_Idle;
    if (ImpactByName(*sim, "UnconsciousKill") != 0.0f) return s_iAnimID_Loop_Unconscious_Idle;
    return s_iAnimID_Loop_Lay_Dead;
  }
  if (sim && sim->GetState(STATE_UNCONSCIOUS)) return s_iAnimID_Loop_Unconscious_Idle;
  // Relies on the enumerators from EN_SIMSTANCE_STAND to EN_SIMSTANCE_SIT_BENCH following each
  // other; a new stance has to lie between them to get a loop.
  if (m_Stance < EN_SIMSTANCE_STAND || m_Stance > EN_SIMSTANCE_SIT_BENCH) return -1;
  for (st_Transition const& transition : kTransitions) {
    if (transition.m_From == m_Stance && transition.m_To == m_TargetStance) {
      return PlayTransition(transition.m_Animation, transition.m_SyncTag);
    }
  }
  bool const moving = m_SimMove == EN_SIMMOVE_MOVING;
  switch (m_Stance) {
    case EN_SIMSTANCE_STAND:
      return GetStandingLoop();
    case EN_SIMSTANCE_SIT:
      if (m_TargetStance == EN_SIMSTANCE_LAY) return -1;
      return m_Activity == EN_SIMACTIVITY_WAGON_STEER && moving ? s_iAnimID_Loop_Sit_Steer
                                                                : s_iAnimID_Loop_Sit_Idle;
    case EN_SIMSTANCE_LAY:
      return m_TargetStance == EN_SIMSTANCE_SIT ? -1 : s_iAnimID_Loop_Lay_Sleep;
    case EN_SIMSTANCE_CROUCH:
      return moving ? s_iAnimID_Loop_Crouch_Walk : s_iAnimID_Loop_Crouch_Idle;
    case EN_SIMSTANCE_KNEEL:
      return s_iAnimID_Loop_Kneel_Idle;
    case EN_SIMSTANCE_SIT_GROUND:
      return s_iAnimID_Loop_SitGround_Idle;
    case EN_SIMSTANCE_LAY_GROUND:
      return s_iAnimID_Loop_LayGround_Idle;
    // EN_SIMSTANCE_SIT_BENCH ends up here.
    default:
      return s_iAnimID_Loop_SitBench_Idle;
  }
}

// Picks the loop for a standing posture, moving or not. An activity's own loop goes first,
// whatever the health; the normal idle, walk and run need a healthy or wounded sim, and without
// that the result is -1.
int cl_SimMoveBehavior::GetStandingLoop() {
  bool const healthy = m_Health == EN_SIMHEALTH_HEALTHY || m_Health == EN_SIMHEALTH_WOUNDED;
  st_ActivityLoops const* loops = FindActivity(kActivityLoops, m_Activity);
  switch (m_SimMove) {
    case EN_SIMMOVE_MOVING:
      if (loops && loops->m_pWalk) return *loops->m_pWalk;
      // Children have one walk for all speeds, and it does not ask for their health.
      if (m_pSim && SimObject(m_pSim)->GetState(STATE_CHILD)) return s_iAnimID_Loop_Child_Walk;
      return healthy ? GetCurrentMoveAnimation() : -1;
    case EN_SIMMOVE_STANDING:
      // Conversing has no row in the table; its loop depends on the gender.
      if (m_Activity == EN_SIMACTIVITY_CONVERSE) {
        return m_bMale ? s_iAnimID_Loop_Stand_Idle_Male_Conversing
                       : s_iAnimID_Loop_Stand_Idle_Female_Conversing;
      }
      if (loops && loops->m_pIdle) return *loops->m_pIdle;
      if (!healthy) return -1;
      return m_bMale ? m_iAnimIdleMale : m_iAnimIdleFemale;
    default:
      return -1;
  }
}

// Chooses by the distance really covered and not just by the wanted speed, so a blocked sim does
// not run on the spot. Indoors the call changes m_fMovedDistance itself: a sub-step of 2 units
// counts as 20, and a second call on the same distance would scale it again.
int cl_SimMoveBehavior::GetCurrentMoveAnimation() {
  // Indoor updates are cut into ten sub-steps: the distance of one stands for a tenth.
  if (m_bIndoor && !(m_pMovementCtrl && m_pMovementCtrl->GetLastTickLowLod()))
    m_fMovedDistance *= 10.0f;
  float const moved = m_fMovedDistance;
  int const idle = m_bMale ? m_iAnimIdleMale : m_iAnimIdleFemale;
  int const walk = m_bMale ? m_iAnimWalkMale : m_iAnimWalkFemale;
  int const run = m_bMale ? m_iAnimRunMale : m_iAnimRunFemale;
  switch (m_MoveSpeed) {
    case EN_SIMMOVESPEED_RUN:
      // Up to 15 units a runner is shown walking, so a run that has been slowed down changes its
      // animation too.
      if (moved > 15.0f) return run;
      return moved > kSimMoveBehaviorMovedThreshold ? walk : idle;
    case EN_SIMMOVESPEED_WALK:
      // A walk needs more than 4 units; the other speeds leave idle from the small movement
      // threshold on.
      return moved > 4.0f ? walk : idle;
    case EN_SIMMOVESPEED_SNEAK:
      if (moved <= kSimMoveBehaviorMovedThreshold) return idle;
      return m_bMale ? s_iAnimID_Loop_Stand_Sneak_Male : s_iAnimID_Loop_Stand_Sneak_Female;
    default:
      return -1;
  }
}

// ---- posture ----

bool cl_SimMoveBehavior::IsDown() const {
  // Without a sim the answer is false.
  cl_OrvelObject const* sim = SimObject(m_pSim);
  return sim && (sim->GetState(STATE_DEAD) || sim->GetState(STATE_UNCONSCIOUS));
}

// Returns 5 while the stance asked for is not reached and 0 otherwise; the 5 is fixed and not the
// length of the animation. A dead or unconscious sim accepts only EN_SIMSTANCE_DEAD and answers 0
// to the rest.
float cl_SimMoveBehavior::SetSimStance(en_SimStance stance) {
  if (IsDown() && stance != EN_SIMSTANCE_DEAD) return 0.0f;
  if (m_fTransitionTime > 1e-7f && m_Stance != m_TargetStance) {
    // The running transition ends at once; the new one starts from the stance it reached.
    m_fTransitionTime = -1.0f;
    // With the time at -1 this call takes over the old target stance, and the second call starts
    // the transition to the new one. A sim told to stand while sitting down is seated at once and
    // then plays stand_up.
    GetAnimationLoopByState();
    m_TargetStance = stance;
    GetAnimationLoopByState();
  } else {
    // Only noted here; the transition starts at the next GetAnimationLoopByState.
    m_TargetStance = stance;
  }
  return m_Stance != m_TargetStance ? 5.0f : 0.0f;
}

// Starts, swaps or ends an activity and returns m_fTransitionTime, which the start or end
// animation has set. Asking for the activity already running changes nothing. A swap plays only
// the start animation of the new activity.
float cl_SimMoveBehavior::SetActivity(en_SimActivity activity) {
  if (m_Activity != EN_SIMACTIVITY_NONE && activity != EN_SIMACTIVITY_NONE &&
      activity != m_Activity) {
    m_Activity = EN_SIMACTIVITY_NONE;  // dropped at once, without its end animation
  }
  if (m_Activity == EN_SIMACTIVITY_NONE) {
    // Without a row no animation plays, and the time returned is whatever was set before.
    if (st_ActivityAnimations const* animations = FindActivity(kActivityAnimations, activity)) {
      PlayActivityAnimation(animations->m_In, animations->m_pIn);
    }
    m_Activity = activity;
    return m_fTransitionTime;
  }
  if (activity == EN_SIMACTIVITY_NONE) {
    // Getting from EN_SIMACTIVITY_DUEL_SHOOT to no activity takes two calls: the first plays
    // duel_shoot_out and leaves the duel, the second plays duel_out.
    en_SimActivity const ending = m_Activity;
    if (st_ActivityAnimations const* animations = FindActivity(kActivityAnimations, ending)) {
      PlayActivityAnimation(animations->m_Out, animations->m_pOut);
    }
    // Putting the pistol away leaves the duel standing.
    m_Activity = ending == EN_SIMACTIVITY_DUEL_SHOOT ? EN_SIMACTIVITY_DUEL : EN_SIMACTIVITY_NONE;
  }
  return m_fTransitionTime;
}

// Plays by name if there is one, otherwise by ID. Without an owner m_fTransitionTime keeps its old
// value.
void cl_SimMoveBehavior::PlayActivityAnimation(char const* name, int const* animationID) {
  if (!m_pOwner) return;
  float const duration = name ? m_pOwner->PlayAnimation(name, 0, 1.0f)
                              : m_pOwner->PlayAnimation(*animationID, 0, 1.0f);
  // Stance transitions use the same field and lead, so GetAnimationLoopByState also returns no
  // loop on its first call after this animation has set a positive time.
  m_fTransitionTime = duration - kTransitionLead;
}

}  // namespace yarvo::orvelgameobjects
