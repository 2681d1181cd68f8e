// The courter's side of courting: who may court and be courted, taking and releasing a court
// lover, following, and the sim's forwarders to its courtship.
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimCourting.h"
#include "playcore/FilterManager.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr int kCourtingAge = 17;
constexpr uint32_t kImpactMourning = 365;
// How much a released lover's favour towards the courter drops.
constexpr int kReleaseFavorLoss = 10;
// A courted sim may hold an office at most one level above its courter's.
constexpr int kMaxOfficeLevelGap = 2;
// A married sim courts only from a home with this upgrade.
constexpr int kUpgradeCourtingWhileMarried = 514;
// Pads the argument places that the end-of-courtship news leaves unused.
cl_OrvelWorld::t_Argument const kSimCourtshipNone{};

}  // namespace

// ---- the courter's side ----

cl_Sim* cl_Sim::GetCourtLover() {
  // The lover is kept by id and looked up on each call. The result is null without a world or an
  // id, but also when the id finds nothing or something other than a sim, so callers test it even
  // while m_CourtLoverID is set.
  if (!m_pWorld || m_CourtLoverID == -1) return nullptr;
  return yarvo::DynamicCast<cl_Sim>(m_pWorld->GetOrvelObjectByID(m_CourtLoverID));
}

// Asked of the sim to be courted, with the courter as argument. The checks run in order and the
// first that fails decides, so the player gets one reason at a time; a missing courter or a dead
// or dying sim is refused without a message.
bool cl_Sim::CanBeCourted(cl_Sim* courter) {
  if (!courter) return false;
  // A body kept in the world while memories tell of it is nobody to court, nor can it court.
  if (GetState(STATE_DEAD | STATE_DYING) || courter->GetState(STATE_DEAD | STATE_DYING))
    return false;
  auto refuse = [](char const* text) {
    playcore::cl_FilterManager::SetErrorMessage(text);
    return false;
  };
  cl_CharacterSystem* own = GetCharacterSystem();
  cl_CharacterSystem* theirs = courter->GetCharacterSystem();
  if (!own || !theirs || own->GetAge() < kCourtingAge || theirs->GetAge() < kCourtingAge)
    return refuse("@L_FILTER_TOO_YOUNG_+0@Tzu jung");
  if (GetSettlementId() != courter->GetSettlementId())
    return refuse("@L_FILTER_WRONG_CITY_+0@Tfalsche Stadt");
  if (IsMale() == courter->IsMale())
    return refuse("@L_FILTER_WRONG_GENDER_+0@Tfalsches Geschlecht");
  if (GetImpact(kImpactMourning) > 0.0f || courter->GetImpact(kImpactMourning) > 0.0f)
    return refuse("_ONSCREENHELP_9_ACTION_IMPACT_InMourning_TOOLTIP_+0");
  if (IsMarried()) return refuse("@L_FILTER_MARRIED_+0@Tverheiratet");
  if (m_CourtLoverID != -1) return refuse("@L_FILTER_IS_COURTED_+0@Twird bereits umworben");
  if (courter->GetLiaisonSimID() == GetID())
    return refuse("@L_FILTER_HAS_LIASON_+0@That eine Liebschaft");
  if (GetDynastyId() == courter->GetDynastyId())
    return refuse("@L_FILTER_SAME_DYNASTY_+0@Tgleiche Dynasty");
  if (GetWorkingPlaceId_Base() != -1 || courter->GetWorkingPlaceId_Base() != -1)
    return refuse("@L_FILTER_NO_WORKER_+0@Tkeine Arbeiter");
  if (GetProperty("BUILDING_NPC"))
    return refuse("@L_FILTER_BUILDING_NPC_+0@Tkann nicht umworben werden");
  // Two sims outside any cutscene compare equal, as do two in the same one; only a difference
  // refuses.
  if (m_Cutscene.Get() != courter->m_Cutscene.Get())
    return refuse("@L_FILTER_CUTSCENE_+0@TZurzeit beschäftig");
  cl_Dynasty* dynasty = GetDynasty();
  // SetCourtLover takes a courted party member out of the party, so the sole member of a dynasty
  // is refused here beforehand.
  if (IsPartyMember() && dynasty && dynasty->GetMemberCount() == 1)
    return refuse("@L_FILTER_LAST_PARTY_MEMBER_+0@TLetztes Mitglied einer Dynasty");
  if (IsInVehicle()) return refuse("@L_FILTER_NO_DRIVER_+0@Tkeine Arbeiter");
  if (HasOffice()) {
    int const theirLevel = courter->HasOffice() ? courter->m_iOfficeLevel : 0;
    // A courter without office counts as level 0: it may court a holder of level 1 (gap 1) but not
    // of level 2 (gap 2). A courter of level 3 may court up to level 4, and a lower office than
    // the courter's gives a negative gap that passes.
    if (m_iOfficeLevel - theirLevel >= kMaxOfficeLevelGap)
      return refuse("@L_FILTER_OFFICE_TOO_HIGH_+0@TAmtsstufenunterschied zu hoch");
  }
  return true;
}

// A null target ends the running courtship as the courter's own decision, with news and favour
// loss; that is how InternalDie calls it. A new target is taken only while no other lover is held,
// so changing lovers needs a release first.
bool cl_Sim::SetCourtLover(cl_Sim* target) {
  if (!target) return m_CourtLoverID != -1 ? ReleaseCurrentCourtLover(false, true) : false;
  if (!target->CanBeCourted(this) || m_CourtLoverID != -1) return false;
  if (target->IsPartyMember()) target->SetPartyMember(false);
  // The id and the back link are set before Init, because the release after a failed Init finds
  // the lover through m_CourtLoverID and undoes both.
  m_CourtLoverID = target->GetID();
  target->m_CourtingSim = this;
  m_Courting = new cl_SimCourting();
  if (!m_Courting->Init(target, this)) {
    ReleaseCurrentCourtLover(true, true);
    return false;
  }
  m_CourtingCooldown = kCourtingPeriods;
  return true;
}

// Ends the courtship on both sides. With quiet set there is neither news nor favour loss; byMe
// only picks the wording. The result is true even when there was no lover to release.
bool cl_Sim::ReleaseCurrentCourtLover(bool quiet, bool byMe) {
  cl_Sim* lover = GetCourtLover();
  if (lover) {
    // The back link is cleared only if it still names this sim, so another courter's link
    // survives.
    if (lover->m_CourtingSim.Get() == this) lover->m_CourtingSim = nullptr;
    lover->StopFollowing(this);
  }
  if (!quiet && lover) {
    cl_OrvelWorld::t_Argument argument;
    char const* body = nullptr;
    if (lover->GetState(STATE_DEAD)) {
      body = "_COURTSHIP_FAILED_DEATH_+0";
      argument = cl_OrvelWorld::t_Argument(GetID());
    } else {
      if (cl_CharacterSystem* character = lover->GetCharacterSystem())
        character->ModifyFavor(*this, -kReleaseFavorLoss);
      body = byMe ? "@LCOURT_LOVER_FINISHED_BYME_BODY" : "@LCOURT_LOVER_FINISHED_BYSIM_BODY";
      argument = cl_OrvelWorld::t_Argument(lover->GetID());
    }
    cl_OrvelWorld::ShowHudNewsMessage(
        this, lover, "", "intrigue", -1.0f, "@LCOURT_LOVER_FINISHED_HEAD", body, argument,
        kSimCourtshipNone, kSimCourtshipNone, kSimCourtshipNone, kSimCourtshipNone);
  }
  // Cleared last, since the steps above need the lover, and cleared even if the lover could not be
  // found, so that a vanished one does not block the next courtship.
  m_CourtLoverID = -1;
  m_Courting = nullptr;
  return true;
}

// A null leader ends following whoever is followed; otherwise the sim stops only if it follows
// that very leader. False means nothing was changed.
bool cl_Sim::StopFollowing(cl_Sim* leader) {
  if (!GetProperty("Follows")) return false;
  // Scripts store the leader as an int or as a float.
  int followed = 0;
  float followedFloat = 0.0f;
  // The float is read only if the int read fails; a stored 57.0 becomes id 57.
  if (!GetValueInt("Follows", followed) && GetValueFloat("Follows", followedFloat)) {
    followed = static_cast<int>(followedFloat);
  }
  if (leader && leader->GetID() != followed) return false;
  StopMeasure();
  RemoveProperty("Follows");
  return true;
}

// The courter's half of the question, asked without a target; CanBeCourted checks the pair. The
// liaison counts only for a married sim, which also needs the upgrade at home.
bool cl_Sim::CanCourt() {
  if (!m_CharacterSystem || m_CharacterSystem->GetAge() < kCourtingAge || m_CourtLoverID >= 0)
    return false;
  if (!IsMarried()) return true;
  cl_Building* home = GetHome();
  return BuildingHasUpgrade(home, kUpgradeCourtingWhileMarried) && m_LiaisonSimID < 0;
}

// ---- forwarders to the courtship ----

bool cl_Sim::DoCourtingAction(int action, int& change, int bonus) {
  if (!m_Courting) return false;
  bool const result = m_Courting->DoAction(action, change, bonus);
  // Any action restarts the full cooldown, whatever its result.
  m_CourtingCooldown = kCourtingPeriods;
  return result;
}

bool cl_Sim::GetFavourableCourtingAction(int (&values)[cl_SimCourting::kActionCount]) {
  if (!m_Courting) return false;
  m_Courting->GetFavourableAction(values);
  return true;
}

// -1 stands for no courtship, so it can't be read as a progress of 0.
int cl_Sim::GetCourtProgress() const { return m_Courting ? m_Courting->GetCurrentProgress() : -1; }

bool cl_Sim::SetCourtProgress(int progress) {
  if (!m_Courting) return false;
  // A refused progress ends the courtship with news. The method still returns true, which only
  // tells that there was a courtship to set; afterwards m_Courting may be null.
  if (!m_Courting->SetProgress(progress, false)) ReleaseCurrentCourtLover(false, true);
  return true;
}

bool cl_Sim::CalcCourtingProgress() {
  if (!m_Courting) return false;
  // Ends and answers the same way as SetCourtProgress.
  if (!m_Courting->LetLastActionTakeEffect()) ReleaseCurrentCourtLover(false, true);
  return true;
}

}  // namespace yarvo::orvelgameobjects
