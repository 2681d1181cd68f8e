/*
 * Carries out sentences passed on a sim in a settlement. Execute moves a penalty to PS_ACTIVE and
 * calls the virtual ExecutePenalty, whose result and side effects decide whether it stays active,
 * finishes or goes back to waiting. Prison terms and fines can absorb a second penalty of their
 * own class through Add. Saving takes several passes: CollectObjects reaches the linked objects,
 * Save and Load handle values and link IDs, and LinkObjects turns those IDs back into offender and
 * settlement.
 */
#include "orvelgameobjects/Penalty.h"

#include <algorithm>
#include <cstdint>

#include "../World/RecordBounds.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/NobilityTitle.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_Penalty, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_PenaltyPrison, cl_Penalty, 0)
YARVO_IMPLEMENT_CLASS(cl_PenaltyMoney, cl_Penalty, 0)
YARVO_IMPLEMENT_CLASS(cl_PenaltyDeath, cl_Penalty, 0)
YARVO_IMPLEMENT_CLASS(cl_PenaltyTitle, cl_Penalty, 0)
YARVO_IMPLEMENT_CLASS(cl_PenaltyFugitive, cl_Penalty, 0)

namespace {

// Two sentences merged stay within what a record holds, however long or large each was.
int SaturatedSum(int a, int b) {
  // The addition is done in 64 bits because signed int overflow is undefined: 2147483000 + 1000
  // gives 2147484000, which the clamp turns into 2147483647.
  int64_t const sum = static_cast<int64_t>(a) + b;
  return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

constexpr char const* kPunishment = "Punishment";

// PENALTY_LAST is an end mark and is excluded, whereas PS_TERMINATED below is a real state and is
// included.
bool IsKind(int32_t type) { return type >= PENALTY_UNKNOWN && type < PENALTY_LAST; }
bool IsState(int32_t state) {
  return state >= cl_Penalty::PS_WANTED && state <= cl_Penalty::PS_TERMINATED;
}

}  // namespace

// ---- the penalty ----

cl_Penalty::cl_Penalty() = default;

cl_Penalty::cl_Penalty(cl_Sim* offender, cl_Settlement* settlement)
    : m_Offender(SimMover(offender)), m_Settlement(settlement) {}

cl_Penalty::cl_Penalty(cl_Penalty const& other)
    : kernel::cl_CoreNode(other),
      m_Offender(other.m_Offender),
      m_Settlement(other.m_Settlement),
      m_eType(other.m_eType),
      m_eState(other.m_eState),
      m_StartTime(other.m_StartTime) {}

cl_Penalty& cl_Penalty::operator=(cl_Penalty const& other) {
  if (this == &other) return *this;
  kernel::cl_CoreNode::operator=(other);
  m_Offender = other.m_Offender;
  m_Settlement = other.m_Settlement;
  m_eType = other.m_eType;
  m_eState = other.m_eState;
  m_StartTime = other.m_StartTime;
  return *this;
}

cl_Penalty::~cl_Penalty() = default;

cl_Sim* cl_Penalty::GetOffender() const { return AsSim(m_Offender.Get()); }

int cl_Penalty::GetOffenderID() const {
  cl_MovingSimObject* offender = m_Offender.Get();
  return offender ? offender->GetID() : -1;
}

cl_Settlement* cl_Penalty::GetSettlement() const { return m_Settlement.Get(); }

// Sets the kind and renames the node to match, which is why the derived constructors go through
// here; Load writes m_eType directly.
void cl_Penalty::SetType(en_PenaltyType type) {
  m_eType = type;
  SetName(cl_OrvelWorld::en_Penalty2Label(type));
}

bool cl_Penalty::Finish() {
  if (m_eState == PS_TERMINATED) return false;
  m_eState = PS_FINISHED;
  return true;
}

bool cl_Penalty::BreakOut() {
  m_eState = PS_WANTED;
  return true;
}

// Returns true once the penalty has been started, even if it then ends up waiting as PS_WANTED;
// false means it was already terminated or has just been given up for want of an offender or
// settlement.
bool cl_Penalty::Execute() {
  if (m_eState == PS_TERMINATED) return false;
  cl_Settlement* settlement = m_Settlement.Get();
  if (!m_Offender.Get() || !settlement) {
    Terminate();
    return false;
  }
  if (cl_OrvelWorld* world = settlement->GetOrvelWorld()) m_StartTime = world->GetTime();
  // PS_ACTIVE must be set before ExecutePenalty runs, because that call may set a state of its
  // own. A paid fine goes to PS_FINISHED and keeps it; an unpaid one returns false while still
  // active and drops back to PS_WANTED.
  m_eState = PS_ACTIVE;
  // A kind that cannot be carried out at once waits for the guards (a fine may finish itself).
  if (!ExecutePenalty() && m_eState == PS_ACTIVE) m_eState = PS_WANTED;
  return true;
}

bool cl_Penalty::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  if (cl_MovingSimObject* offender = m_Offender.Get()) offender->CollectObjects(stream);
  if (cl_Settlement* settlement = m_Settlement.Get()) settlement->CollectObjects(stream);
  return true;
}

bool cl_Penalty::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << static_cast<int32_t>(m_eType) << static_cast<int32_t>(m_eState);
  stream.WriteLinkID(m_Offender.Get());
  stream.WriteLinkID(m_Settlement.Get());
  return true;
}

bool cl_Penalty::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so that a load failing below leaves LinkObjects with no links to resolve.
  m_bLinksRead = false;
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  if (!record::Holds(stream, 4, 4)) return false;
  int32_t type = PENALTY_UNKNOWN;
  int32_t state = PS_WANTED;
  stream >> type >> state;
  // The raw numbers are checked before the casts to the enums, and m_eType and m_eState stay as
  // they were if either is out of range.
  if (!IsKind(type) || !IsState(state)) return false;
  stream.ReadLinkID();
  stream.ReadLinkID();
  m_eType = static_cast<en_PenaltyType>(type);
  m_eState = static_cast<en_State>(state);
  // The start time is not kept: a loaded penalty starts at zero-time.
  m_StartTime = cl_OrvelTime();
  m_bLinksRead = true;
  return true;
}

bool cl_Penalty::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  // The two calls must follow the order in which Save wrote the link IDs, offender first, then
  // settlement; the flag lets them run only after a successful Load, and once.
  if (m_bLinksRead) {
    m_Offender = SimMover(AsSim(stream.LinkSerializeable()));
    m_Settlement = yarvo::DynamicCast<cl_Settlement>(stream.LinkSerializeable());
    m_bLinksRead = false;
  }
  return true;
}

// ---- prison and pillory ----

cl_PenaltyPrison::cl_PenaltyPrison(cl_Sim* offender, cl_Settlement* settlement, int hours,
                                   en_PenaltyType kind)
    : cl_Penalty(offender, settlement), m_iTime(hours) {
  SetType(kind);
}

// Lengthens this sentence by the other one's hours, so 24 and 48 become 72. The other penalty is
// left unchanged, and a sentence that is neither wanted nor active takes nothing more.
bool cl_PenaltyPrison::Add(cl_Penalty* other) {
  auto* prison = yarvo::DynamicCast<cl_PenaltyPrison>(other);
  if (!prison || (GetState() != PS_WANTED && GetState() != PS_ACTIVE)) return false;
  m_iTime = SaturatedSum(m_iTime, prison->m_iTime);
  return true;
}

bool cl_PenaltyPrison::Save(kernel::cl_SerializeStream& stream) {
  // The hours go ahead of the base record, and Load has to read them in that order.
  stream << m_iTime;
  return cl_Penalty::Save(stream);
}

bool cl_PenaltyPrison::Load(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < 4) return false;
  int32_t hours = 0;
  stream >> hours;
  if (!cl_Penalty::Load(stream)) return false;
  m_iTime = hours;
  return true;
}

// ---- fine ----

cl_PenaltyMoney::cl_PenaltyMoney(cl_Sim* offender, cl_Settlement* settlement, int money)
    : cl_Penalty(offender, settlement), m_iMoney(money) {
  SetType(PENALTY_MONEY);
}

bool cl_PenaltyMoney::Add(cl_Penalty* other) {
  auto* fine = yarvo::DynamicCast<cl_PenaltyMoney>(other);
  if (!fine || (GetState() != PS_WANTED && GetState() != PS_ACTIVE)) return false;
  m_iMoney = SaturatedSum(m_iMoney, fine->m_iMoney);
  return true;
}

// Runs from Execute with the state at PS_ACTIVE. If the money cannot be taken it returns false
// without touching the state, so Execute sets the fine back to PS_WANTED.
bool cl_PenaltyMoney::ExecutePenalty() {
  cl_OrvelObject* offender = SimObject(GetOffender());
  if (!offender) {
    Terminate();
    return false;
  }
  if (!offender->SpendMoney(static_cast<float>(m_iMoney), kPunishment, true)) return false;
  Finish();
  return true;
}

bool cl_PenaltyMoney::Save(kernel::cl_SerializeStream& stream) {
  stream << m_iMoney;
  return cl_Penalty::Save(stream);
}

bool cl_PenaltyMoney::Load(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < 4) return false;
  int32_t money = 0;
  stream >> money;
  if (!cl_Penalty::Load(stream)) return false;
  m_iMoney = money;
  return true;
}

// ---- death, title, fugitive ----

cl_PenaltyDeath::cl_PenaltyDeath(cl_Sim* offender, cl_Settlement* settlement)
    : cl_Penalty(offender, settlement) {
  SetType(PENALTY_DEATH);
}

cl_PenaltyTitle::cl_PenaltyTitle(cl_Sim* offender, cl_Settlement* settlement)
    : cl_Penalty(offender, settlement) {
  SetType(PENALTY_TITLE);
}

// Lowers the offender by one title if it holds NOBILITY_GEMEINER or higher; below that nothing
// changes. It returns true either way, so Execute leaves the penalty at PS_ACTIVE.
bool cl_PenaltyTitle::ExecutePenalty() {
  cl_Sim* offender = GetOffender();
  if (!offender) return true;
  int const title = SimNobilityTitle(offender);
  if (title >= NOBILITY_GEMEINER)
    SimSetNobilityTitle(offender, static_cast<en_NobilityTitle>(title - 1), true);
  return true;
}

cl_PenaltyFugitive::cl_PenaltyFugitive(cl_Sim* offender, cl_Settlement* settlement)
    : cl_Penalty(offender, settlement) {
  SetType(PENALTY_FUGITIVE);
}

}  // namespace yarvo::orvelgameobjects
