// Hit points, dying and death of a sim: unconsciousness, what "dying" and "dead" change for
// dynasty, spouse and a hereditary office, the world's hold on the body, and what a death
// releases (work, courting, office, home, dynasty). Also the sim's reaction to impact changes.
#include <algorithm>

#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "orvelgameobjects/SimSchedule.h"

namespace yarvo::orvelgameobjects {

namespace {
// Below this share of its maximum hit points a sim falls unconscious.
constexpr float kUnconsciousShare = 0.098f;
constexpr float kUnconsciousMargin = 0.1f;
constexpr int kSimDeathFighterClass = 4;
// The impact a widowed spouse mourns with, and for how many game minutes.
constexpr uint32_t kSimDeathImpactMourning = 365;
constexpr float kMourningMinutes = 1440.0f;
// The office type that passes to the holder's oldest child.
constexpr unsigned kHereditaryOfficeType = 36;
constexpr int kHeirAge = 16;
// The office level of the realm's head, whose death is news for everyone.
constexpr unsigned kKingOfficeLevel = 7;
constexpr int kSimDeathImpactInventorySlots = 2;
constexpr int kSimDeathImpactMaxHP = 311;
// A fighter killed in the building of a town's guard makes the town less safe.
constexpr int kGuardBuildingType = 23;
constexpr int kGuardKilledCrime = 20;
}  // namespace

// ---- impacts ----

void cl_Sim::ProcessImpactEffect(int impactID, float value) {
  // The character learns the impact's new total before the sim reacts to it.
  if (m_CharacterSystem) m_CharacterSystem->SetTotalImpactValue(impactID, value);
  if (impactID == kSimDeathImpactInventorySlots) SetupInventory();
  if (impactID == kSimDeathImpactMaxHP) SetupMaxHP();
  cl_MovingSimObject::ProcessImpactEffect(impactID, value);
}

// ---- hit points ----

float cl_Sim::ModifyHP(float amount, bool showSymbol, float minimum, playcore::cl_Measure* cause) {
  float const hp = cl_MovingSimObject::ModifyHP(amount, showSymbol, minimum, cause);
  bool const low =
      hp - minimum < kUnconsciousMargin || hp - kUnconsciousShare * GetMaxHP() < kUnconsciousMargin;
  if (low && !GetState(STATE_DEAD)) {
    // A hired fighter fights on until it dies.
    int const profession = IsDynastySim() ? 0 : GetProfession();
    bool const hiredFighter =
        !IsDynastySim() && cl_OrvelWorld::Profession2Class(profession) == kSimDeathFighterClass;
    if (!hiredFighter) Unconscious();
  }
  return hp;
}

// ---- dying ----

void cl_Sim::SetState(uint64_t mask, bool set) {
  if (mask != STATE_DEAD && mask != STATE_DYING) {
    cl_MovingSimObject::SetState(mask, set);
    return;
  }
  if (m_CharacterSystem && !m_CharacterSystem->IsMortal()) return;
  cl_SmartPointer<cl_Sim> keep = this;
  cl_SmartPointer<cl_Dynasty> dynasty = GetDynasty();
  if (mask == STATE_DYING && dynasty) {
    SetValueInt("DynastyID", dynasty->GetID());
    if (IsDynastySim()) {
      SetValueInt("WasDynastySim", 1);
      dynasty->RemoveMember(*this);
      if (dynasty->GetMemberCount() == 0 && !(m_pWorld && m_pWorld->Shutdown())) dynasty->SetDead();
    }
  }
  if (dynasty && dynasty->GetMemberCount() == 0) dynasty->SetValueInt("LastMemberID", GetID());
  cl_Sim* spouse = GetSpouse();
  if (spouse && !spouse->GetState(STATE_DEAD)) {
    spouse->SetDeadSpouse(this);
    spouse->SetSpouse(nullptr);
    cl_GImpact mourning(kSimDeathImpactMourning, 1.0f, cl_GImpact::EN_TIME_TIMED, kMourningMinutes);
    spouse->GetImpactHolder().AddImpact(mourning);
    SetDeadSpouse(spouse);
    SetSpouse(nullptr);
  }
  PassOnHereditaryOffice();
  cl_MovingSimObject::SetState(mask, set);
}

void cl_Sim::PassOnHereditaryOffice() {
  cl_Office* office = GetOffice();
  if (!office || office->GetType() != kHereditaryOfficeType) return;
  cl_Sim* heir = nullptr;
  int heirAge = -1;
  for (int i = 0; i < FamilyGetChildCount(); ++i) {
    cl_Sim* child = FamilyGetChild(i);
    cl_CharacterSystem* character = child ? child->GetCharacterSystem() : nullptr;
    if (!character || child->GetState(STATE_DEAD) || child->GetState(STATE_DYING)) continue;
    int const age = character->GetAge();
    // The first found among equally old children inherits.
    if (age >= kHeirAge && age > heirAge) {
      heir = child;
      heirAge = age;
    }
  }
  if (heir) heir->SetOffice(office, true);
}

// ---- death ----

bool cl_Sim::InternalDie() {
  cl_SmartPointer<cl_Sim> keep = this;
  cl_MovingSimObject::InternalDie();
  cl_OrvelWorld* world = GetOrvelWorld();
  int const id = GetID();
  if (world) {
    // The body stays as long as a memory tells of the sim.
    if (cl_SimMemory* memory = world->GetMemory()) {
      for (auto const& [actor, entry] : memory->GetMemoryEventContainer()) {
        cl_SimMemoryEvent const* event = entry.m_spEvent;
        if (!event) continue;
        if (entry.m_SourceID == id || event->m_ActorID == id || event->m_VictimID == id) {
          m_DeadTimeOut = std::max(m_DeadTimeOut, static_cast<int32_t>(24.0f * event->m_Lifetime));
        }
      }
    }
    if (m_DeadTimeOut > 0) world->AddDeadMan(this, static_cast<float>(m_DeadTimeOut));
  }
  if (m_WorkingPlaceID != -1) {
    if (cl_OrvelObject* workplace = world ? world->GetOrvelObjectByID(m_WorkingPlaceID) : nullptr) {
      workplace->FireWorker(this);
    }
    m_WorkingPlaceID = -1;
    WorkingTime(false, false);
    if (cl_SimSchedule* schedule = world ? world->GetSchedule() : nullptr) {
      schedule->RemoveEventsByName(this, "GOTO_WORK");
      schedule->RemoveEventsByName(this, "CLOSING_TIME");
    }
  }
  if (cl_Sim* lover = GetCourtLover()) {
    if (lover->m_CourtingSim.Get() == this) lover->m_CourtingSim = nullptr;
  }
  if (m_CourtLoverID != -1) SetCourtLover(nullptr);
  if (cl_MovementCtrl* controller = GetMoveCtrl()) {
    controller->Stop(false);
    controller->SetSimHealth(EN_SIMHEALTH_DEAD);
  }
  if (m_spFightCtrl) {
    m_spFightCtrl->Stop();
    m_spFightCtrl = nullptr;
  }
  if (cl_Office* office = GetOffice()) {
    if (office->GetLevel() == kKingOfficeLevel) {
      cl_OrvelWorld::t_Argument const none{};
      char const* head =
          IsMale() ? "@L_MESSAGES_KING_DEAD_HEADER_+0" : "@L_MESSAGES_KING_DEAD_HEADER_+1";
      cl_OrvelWorld::ShowHudNewsMessage(nullptr, nullptr, nullptr, "politics", -1.0f, head,
                                        "@L_MESSAGES_KING_DEAD_BODY_+2",
                                        cl_OrvelWorld::t_Argument(id), none, none, none, none);
    }
    SetOffice(nullptr, true);
  }
  if (cl_Settlement* settlement = GetSettlement()) {
    if (cl_OfficeTree* tree = settlement->GetOfficeTree()) tree->RemoveApplicant(id);
  }
  SetHome(nullptr);
  if (cl_Dynasty* dynasty = GetDynasty()) {
    if (IsDynastySim()) {
      dynasty->RemoveMember(*this);
    } else {
      dynasty->RemoveEmployee(*this);
    }
  }
  return true;
}

void cl_Sim::NotifyKilledFrom(cl_OrvelObject* /*killer*/) {
  if (!m_CharacterSystem || m_CharacterSystem->GetClass() != kSimDeathFighterClass) return;
  cl_Building* workplace = AsBuilding(static_cast<cl_Root*>(GetWorkingPlace()));
  if (!workplace || BuildingType(workplace) != kGuardBuildingType) return;
  if (cl_Settlement* settlement = GetSettlement()) settlement->ModifyCrimeRate(kGuardKilledCrime);
}

}  // namespace yarvo::orvelgameobjects
