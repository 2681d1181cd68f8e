// Family ties the clock and death change: dead spouses, the home and its town, liaisons.
#include <algorithm>

#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr char const* kSyncFile = "SourceCode\\SimObjects\\SIM";
constexpr int kLiaisonStartFavor = 100;
}  // namespace

void cl_Sim::SetDeadSpouse(cl_Sim* other) {
  if (!other) return;
  int const id = other->GetID();
  if (std::find(m_DeadSpouses.begin(), m_DeadSpouses.end(), id) == m_DeadSpouses.end()) m_DeadSpouses.push_back(id);
}

bool cl_Sim::SetHome(cl_Building* building) {
  int const before = GetSettlementId();
  cl_OrvelObject::SetHome(building);
  int const after = GetSettlementId();
  // A newcomer to a town takes up one of its two faiths.
  if (after != before && after != -1 && m_CharacterSystem &&
      m_CharacterSystem->GetReligion() == cl_CharacterSystem::kReligionNone && m_pWorld) {
    m_CharacterSystem->SetReligion(m_pWorld->WorldRand(2, kSyncFile, __LINE__));
  }
  return true;
}

bool cl_Sim::SetLiaisonSim(cl_Sim* partner) {
  cl_OrvelWorld::t_Argument const none{};
  if (m_LiaisonSimID != -1) {
    if (partner) return false;
    // A partner nobody finds any more leaves no liaison behind (nor news of its end).
    cl_Sim* old = GetLiaisonSim();
    if (!old) {
      m_LiaisonSimID = -1;
      return false;
    }
    old->StopFollowing(this);
    cl_OrvelWorld::ShowHudNewsMessage(this, nullptr, nullptr, "intrigue", -1.0f, nullptr, "@LLIAISON_OVER",
                                      cl_OrvelWorld::t_Argument(old->GetID()), none, none, none, none);
    m_LiaisonSimID = -1;
    // Both are free again: -1 is "no partner" wherever a liaison is asked for.
    old->m_LiaisonSimID = -1;
    return false;
  }
  if (!partner) return false;
  ReleaseCurrentCourtLover(true, true);
  m_LiaisonSimID = partner->GetID();
  partner->m_LiaisonSimID = GetID();
  m_LiaisonLastFavor = kLiaisonStartFavor;
  if (cl_CharacterSystem* character = partner->GetCharacterSystem()) character->SetFavor(*this, kLiaisonStartFavor);
  cl_OrvelWorld::ShowHudNewsMessage(this, partner, nullptr, "default", -1.0f, "@L_LIAISON_BEGIN_HEAD",
                                    IsMale() ? "@L_LIAISON_BEGIN_WITH_FEMALE" : "@L_LIAISON_BEGIN_WITH_MALE",
                                    cl_OrvelWorld::t_Argument(partner->GetID()), cl_OrvelWorld::t_Argument(GetID()),
                                    none, none, none);
  m_LiaisonTimer = kCourtingPeriods;
  return true;
}

}  // namespace yarvo::orvelgameobjects
