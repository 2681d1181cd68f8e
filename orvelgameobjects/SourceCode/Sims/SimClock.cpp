// The sim on the world's clock: every five minutes courtship and liaison decay, the needs grow and
// working experience accrues; every hour a child grows up, the age values are refreshed and the
// datebook and memory drop what is past.
#include <iterator>

#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimCourting.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/Measure.h"

namespace yarvo::orvelgameobjects {

namespace {
// Below this favour the court lover breaks the courtship off.
constexpr int kCourtingMinFavor = 40;
// A falling liaison favour below this is news; from the warning favour on only a warning, below
// it the liaison ends.
constexpr int kLiaisonNewsFavor = 73;
constexpr int kLiaisonWarningFavor = 70;
// Five game minutes of work, in hours.
constexpr float kWorkingHoursPerPing = 0.083333336f;
// What a dynasty's own sim learns per hour of its production.
constexpr float kProductionXPPerHour = 15.0f;
constexpr int kFighterClass = 4;
constexpr int kPublicBuildingClass = 3;
constexpr int kAdultAge = 16;
cl_OrvelWorld::t_Argument const kNone{};
}  // namespace

// ---- every hour ----

void cl_Sim::PingHour() {
  cl_MovingSimObject::PingHour();
  if (m_CharacterSystem) {
    m_CharacterSystem->PingHour();
    if (m_CharacterSystem->GetAge() == kAdultAge && GetState(STATE_CHILD))
      SetState(STATE_CHILD, false);
    m_CharacterSystem->SetAge(m_CharacterSystem->GetAge());
  }
  if (m_pWorld) {
    cl_OrvelTime const& now = m_pWorld->GetTime();
    std::erase_if(m_Datebook, [&now](t_DatebookEntry const& entry) { return entry.m_Time < now; });
  }
  if (cl_SimMemory* memory = GetMemory()) memory->ClearFinishedEvents();
}

// ---- every five minutes ----

void cl_Sim::Ping5Minutes() {
  cl_MovingSimObject::Ping5Minutes();
  if (m_CharacterSystem) m_CharacterSystem->Ping5Minutes();
  if (!m_pWorld || GetState(STATE_DEAD)) return;
  if (m_Courting && !DecayCourtship()) return;
  DecayLiaison();
  UpdateNeedValues();
  AccrueWorkingExperience();
}

bool cl_Sim::DecayCourtship() {
  cl_Sim* lover = GetCourtLover();
  cl_CharacterSystem* loverCharacter = lover ? lover->GetCharacterSystem() : nullptr;
  // A lover who died ends the courtship (its news says so), else it would run on to a wedding
  // with the body.
  if ((lover && lover->GetState(STATE_DEAD)) ||
      (loverCharacter && loverCharacter->GetFavor(*this) < kCourtingMinFavor)) {
    ReleaseCurrentCourtLover(false, false);
    return false;
  }
  // Time the courter cannot use does not count against the courtship.
  uint64_t const busy = STATE_HIJACKED | STATE_CUTSCENE | STATE_FIGHTING | STATE_DYING |
                        STATE_IMPRISONED | STATE_UNCONSCIOUS;
  if (!GetState(busy)) --m_CourtingCooldown;
  if (m_CourtingCooldown < 1) {
    if (m_Courting->SetProgress(m_Courting->GetCurrentProgress() - 1, true)) {
      m_CourtingCooldown = kCourtingPeriods;
    } else {
      ReleaseCurrentCourtLover(false, false);
    }
  }
  return true;
}

void cl_Sim::DecayLiaison() {
  // Every peer decays the liaisons of every player's sims alike, since favour and the liaison
  // are simulation state; the news goes only to the sim's own player (the news filter).
  cl_Dynasty* dynasty = GetDynasty();
  if (!dynasty || !dynasty->IsPlayer() || m_LiaisonSimID == -1) return;
  --m_LiaisonTimer;
  cl_Sim* partner = GetLiaisonSim();
  cl_CharacterSystem* theirs = partner ? partner->GetCharacterSystem() : nullptr;
  if (!theirs) return;
  if (m_LiaisonTimer <= 0) {
    theirs->ModifyFavor(*this, -1);
    m_LiaisonTimer = kCourtingPeriods;
  }
  int const favor = theirs->GetFavor(*this);
  if (favor < m_LiaisonLastFavor && favor < kLiaisonNewsFavor) {
    cl_OrvelWorld::t_Argument const partnerID(partner->GetID());
    cl_OrvelWorld::t_Argument const ownID(GetID());
    if (favor >= kLiaisonWarningFavor) {
      cl_OrvelWorld::ShowHudNewsMessage(this, partner, nullptr, "default", -1.0f,
                                        "@L_LIAISON_WARNING_HEAD", "@L_LIAISON_WARNING_WITH_MALE",
                                        partnerID, ownID, kNone, kNone, kNone);
    } else {
      SetLiaisonSim(nullptr);
      theirs->SetFavor(*this, favor);
      cl_OrvelWorld::ShowHudNewsMessage(
          this, partner, nullptr, "default", -1.0f, "@L_LIAISON_END_HEAD",
          IsMale() ? "@L_LIAISON_END_WITH_MALE" : "@L_LIAISON_END_WITH_FEMALE", partnerID, ownID,
          kNone, kNone, kNone);
    }
  }
  m_LiaisonLastFavor = favor;
}

void cl_Sim::AccrueWorkingExperience() {
  if (!m_CharacterSystem) return;
  cl_Dynasty* dynasty = GetDynasty();
  bool works = false;
  if (IsDynastySim()) {
    if (dynasty && dynasty->IsComputer() && !dynasty->IsShadowDynasty()) {
      works = true;
    } else if (m_CharacterSystem->GetClass() != kFighterClass) {
      playcore::cl_Measure* measure = GetCurrentMeasure();
      if (measure && measure->GetDataFloat("IsProductionMeasure") > 0.0f) {
        m_CharacterSystem->SetXPPerWorkingHour(kProductionXPPerHour);
        works = true;
      }
    }
  } else if (dynasty) {
    works = IsWorkingTime() && !GetState(STATE_IDLE) && IsOwnMeasure();
  } else {
    cl_Building* building = AsBuilding(static_cast<cl_Root*>(GetWorkingPlace()));
    works = building && BuildingClass(building) == kPublicBuildingClass;
  }
  if (works) m_CharacterSystem->IncWorkingExp(kWorkingHoursPerPing);
}

}  // namespace yarvo::orvelgameobjects
