// A town's penalties: filed under its node "PenaltyNode", merged by kind, looked at every five
// minutes, and found by the guards when the offender is within their reach.
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char kPenaltyNode[] = "PenaltyNode";
constexpr char kNoArrest[] = "no_arrestable";

// A guard's reach grows with his level, a building's with its prototype's level.
constexpr float kSimReachPerLevel = 200.0f;
constexpr int kSimReachLevels = 5;
constexpr float kBuildingReachPerLevel = 500.0f;
constexpr float kBuildingReachBase = 750.0f;
constexpr float kBuildingReachWithoutRecord = 1250.0f;
constexpr float kOtherReach = 1000.0f;

float ReachOf(cl_OrvelObject& scanner) {
  if (scanner.GetCreateStruct() == &SimClass()) {
    return static_cast<float>(SimLevel(AsSim(&scanner)) + kSimReachLevels) * kSimReachPerLevel;
  }
  if (scanner.GetCreateStruct() == &cl_Building::m_cs) {
    t_BuildingInfo const* info = static_cast<cl_Building&>(scanner).GetInfo();
    return info ? static_cast<float>(info->level) * kBuildingReachPerLevel + kBuildingReachBase
                : kBuildingReachWithoutRecord;
  }
  return kOtherReach;
}

}  // namespace

kernel::cl_CoreNode* cl_Settlement::PenaltyGetNode(bool create) {
  // The cache is checked against the children: a loaded town finds its node again.
  if (!m_pPenaltyNode || m_pPenaltyNode->GetParent() != this)
    m_pPenaltyNode = FindChild(kPenaltyNode);
  if (!m_pPenaltyNode && create) {
    cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode();
    node->SetName(kPenaltyNode);
    AddChild(*node);
    m_pPenaltyNode = node;
  }
  return m_pPenaltyNode;
}

bool cl_Settlement::PenaltyAdd(cl_Sim* sim, en_PenaltyType type, int value) {
  cl_SmartPointer<cl_Penalty> penalty;
  switch (type) {
    case PENALTY_PRISON:
    case PENALTY_PILLORY:
      penalty = new cl_PenaltyPrison(sim, this, value, type);
      break;
    case PENALTY_MONEY:
      penalty = new cl_PenaltyMoney(sim, this, value);
      break;
    case PENALTY_DEATH:
      penalty = new cl_PenaltyDeath(sim, this);
      break;
    case PENALTY_TITLE:
      penalty = new cl_PenaltyTitle(sim, this);
      break;
    case PENALTY_FUGITIVE:
      penalty = new cl_PenaltyFugitive(sim, this);
      break;
    default:
      return false;
  }
  return PenaltyAdd(penalty.Get());
}

bool cl_Settlement::PenaltyAdd(cl_Penalty* penalty) {
  if (!penalty) return false;
  kernel::cl_CoreNode* node = PenaltyGetNode(true);
  if (!node) return false;
  // Held while it is merged or filed: a merged penalty is not kept.
  cl_SmartPointer<cl_Penalty> const hold = penalty;
  cl_Penalty* existing = PenaltyGet(penalty->GetOffender(), penalty->GetType(), false);
  // A penalty filed already is not filed twice, nor merged into itself.
  if (existing == penalty) return false;
  if (existing && existing->Add(penalty)) return true;
  // After the last slot, whatever stands empty before it: the penalties keep their filing order.
  node->SetChildAt(penalty, node->GetChildCnt());
  penalty->Execute();
  return true;
}

cl_Penalty* cl_Settlement::PenaltyGet(cl_Sim* sim, en_PenaltyType type, bool wantedOnly) {
  kernel::cl_CoreNode* node = sim ? PenaltyGetNode(false) : nullptr;
  if (!node) return nullptr;
  int const id = SimObject(sim)->GetID();
  for (int i = 0; i < node->GetChildCnt(); ++i) {
    auto* penalty = yarvo::DynamicCast<cl_Penalty>(node->GetChildAt(i));
    if (!penalty || penalty->GetOffenderID() != id) continue;
    if (type != PENALTY_UNKNOWN && penalty->GetType() != type) continue;
    if (wantedOnly && !penalty->IsWanted()) continue;
    return penalty;
  }
  return nullptr;
}

bool cl_Settlement::IsWanted(cl_Sim* sim) {
  kernel::cl_CoreNode* node = sim ? PenaltyGetNode(false) : nullptr;
  if (!node) return false;
  // The raw state: an unpaid fine makes the sim wanted, though the guards never seek it.
  for (int i = 0; i < node->GetChildCnt(); ++i) {
    auto* penalty = yarvo::DynamicCast<cl_Penalty>(node->GetChildAt(i));
    if (penalty && penalty->GetOffenderID() == SimObject(sim)->GetID() &&
        penalty->GetState() == cl_Penalty::PS_WANTED)
      return true;
  }
  return false;
}

void cl_Settlement::PenaltyBreakout(cl_Sim* sim) {
  kernel::cl_CoreNode* node = sim ? PenaltyGetNode(false) : nullptr;
  if (!node) return;
  for (int i = 0; i < node->GetChildCnt(); ++i) {
    auto* penalty = yarvo::DynamicCast<cl_Penalty>(node->GetChildAt(i));
    if (penalty && penalty->GetOffenderID() == SimObject(sim)->GetID() &&
        penalty->GetState() == cl_Penalty::PS_ACTIVE)
      penalty->BreakOut();
  }
}

void cl_Settlement::PenaltyCheck() {
  kernel::cl_CoreNode* node = PenaltyGetNode(false);
  if (!node) return;
  int const count = node->GetChildCnt();
  for (int i = 0; i < count; ++i) {
    auto* penalty = yarvo::DynamicCast<cl_Penalty>(node->GetChildAt(i));
    if (!penalty) continue;
    switch (penalty->GetState()) {
      case cl_Penalty::PS_WANTED:
        if (cl_Penalty* followUp = penalty->Check()) PenaltyAdd(followUp);
        break;
      case cl_Penalty::PS_FINISHED:
      case cl_Penalty::PS_TERMINATED:
        node->SetChildAt(nullptr, i);
        break;
      case cl_Penalty::PS_ACTIVE:
        break;
    }
  }
}

cl_Penalty* cl_Settlement::GuardScan(cl_OrvelObject* scanner) {
  kernel::cl_CoreNode* node = PenaltyGetNode(false);
  if (!node || !scanner) return nullptr;
  float const reach = ReachOf(*scanner);
  for (int i = 0; i < node->GetChildCnt(); ++i) {
    auto* penalty = yarvo::DynamicCast<cl_Penalty>(node->GetChildAt(i));
    if (!penalty || !penalty->IsWanted()) continue;
    cl_OrvelObject* offender = SimObject(penalty->GetOffender());
    if (!offender || offender->GetStateImpact(kNoArrest) != 0) continue;
    if (scanner->IsInDistance(offender, reach * reach)) return penalty;
  }
  return nullptr;
}

}  // namespace yarvo::orvelgameobjects
