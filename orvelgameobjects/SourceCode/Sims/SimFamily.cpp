// A sim's family outside marriage: parents and children, newborns, dead spouses, the dynasty it
// belongs to and the one it left, its home and town, party membership, title, rank and wealth;
// and the liaison.
#include <algorithm>
#include <vector>

#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/StatisticsCtrl.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr char const* kSimFamilySyncFile = "SourceCode\\SimObjects\\SIM";
constexpr int kLiaisonStartFavor = 100;
// Measure object kinds: which rows of the measure tables apply to the sim.
constexpr int kOrdinaryKind = 1;
constexpr int kDynastyKind = 6;
// A dynasty sim's body stays at least four game days.
constexpr int kDynastyDeadTimeOut = 96;
// Classes that leave the character's class to follow from its profession.
constexpr int kNoClass = 0;
constexpr int kClassByProfession = 6;
// A dynasty character earns the experience of level 6 over fifty years of working hours.
constexpr int kWorkingLifeLevel = 6;
constexpr float kWorkingLifeYears = 50.0f;
constexpr float kHoursPerRound = 24.0f;
constexpr float kNewbornXP = 500.0f;
// Building types a new home is looked for among.
constexpr int kResidenceType = 2;
constexpr int kWorkerHousingType = 1;
}  // namespace

// ---- parents and children ----

void cl_Sim::SetParents(cl_Sim* father, cl_Sim* mother) {
  // The link is made in both directions: the child keeps its parents, and each parent given lists
  // the child. Either parent may be null. The birth is counted for the child's own dynasty, and
  // not at all if it has none.
  FamilySetFather(father);
  FamilySetMother(mother);
  if (father) father->FamilyAddChild(*this);
  if (mother) mother->FamilyAddChild(*this);
  cl_StatisticsCtrl* statistics = cl_StatisticsCtrl::Find();
  if (cl_Dynasty* dynasty = statistics ? GetDynasty() : nullptr)
    statistics->Add2ValueBirth(dynasty->GetID());
}

void cl_Sim::FamilyAddChild(cl_Sim& child) {
  // Children are kept by id, so a listed child may no longer be found in the world;
  // PassOnHereditaryOffice tests each one for null.
  m_Children.push_back(child.GetID());
  if (m_CharacterSystem) m_CharacterSystem->UpdateObjectImpacts(&child);
  if (cl_Dynasty* dynasty = GetDynasty()) dynasty->AddToFamily(&child);
}

// Takes out the id alone and does nothing for a sim that is not listed. The dynasty's family and
// the impacts, which FamilyAddChild also touches, stay as they are.
void cl_Sim::FamilyRemoveChild(cl_Sim& child) {
  auto const found = std::find(m_Children.begin(), m_Children.end(), child.GetID());
  if (found != m_Children.end()) m_Children.erase(found);
}

bool cl_Sim::FamilyHasChild(cl_Sim& child) const {
  return std::find(m_Children.begin(), m_Children.end(), child.GetID()) != m_Children.end();
}

// Needs the parents' ids to be set already. False means the sim has no character or world; if
// either parent can't be found, the age is still set to 0 and the result is true, but name,
// skills, class and experience are left alone.
bool cl_Sim::DoNewBornStuff() {
  cl_CharacterSystem* character = m_CharacterSystem;
  if (!character || !m_pWorld) return false;
  character->SetAge(0);
  cl_Sim* father = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetOrvelObjectByID(m_FatherID));
  cl_Sim* mother = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetOrvelObjectByID(m_MotherID));
  if (!father || !mother) return true;
  CreateFirstname(m_pWorld);
  cl_CharacterSystem* fathers = father->GetCharacterSystem();
  cl_CharacterSystem* mothers = mother->GetCharacterSystem();
  if (fathers && mothers) {
    for (int row = 0; row < cl_CharacterSystem::GetNumSkills(); ++row) {
      int const skill = cl_CharacterSystem::GetSkillID(row);
      // The parents' mean, a little above it and rounded.
      double const mean =
          (mothers->GetSkillValue(skill) + fathers->GetSkillValue(skill) + 2) * 0.25 + 0.5;
      // The cast drops the fraction: parents with 4 and 6 give 12 * 0.25 + 0.5 = 3.5, stored as 3.
      character->SetSkillValue(skill, static_cast<int>(mean));
    }
    // Class and religion come from the same parent: the father for a child of gender 1, the mother
    // otherwise.
    cl_CharacterSystem const* model = character->GetGender() == 1 ? fathers : mothers;
    character->SetClass(model->GetClass());
    character->SetReligion(model->GetReligion());
  }
  character->IncrementXP(kNewbornXP);
  return true;
}

void cl_Sim::SetDeadSpouse(cl_Sim* other) {
  if (!other) return;
  int const id = other->GetID();
  // Each id is listed once, so reporting the same death again changes nothing.
  if (std::find(m_DeadSpouses.begin(), m_DeadSpouses.end(), id) == m_DeadSpouses.end())
    m_DeadSpouses.push_back(id);
}

// ---- dynasty ----

void cl_Sim::SetDynasty(cl_Dynasty* dynasty) {
  // The base goes first, so the office tree below sees the sim with its new dynasty. A dead sim
  // gets the new link but keeps its clothes, and its office is not reported.
  cl_OrvelObject::SetDynasty(dynasty);
  if (GetState(STATE_DEAD)) return;
  if (cl_CharacterModel* model = GetCharModel()) {
    cl_CharacterDesc& desc = model->GetDesc();
    if (dynasty) {
      std::array<float, 4> const& colour = dynasty->GetColor();
      desc.m_ClothColor = services::cl_RGBA(colour[0], colour[1], colour[2], colour[3]);
    } else {
      // Without a dynasty the sim gets a random cloth colour, so it no longer wears the old
      // dynasty's.
      desc.m_ClothColor = cl_CharacterDesc::RandClothColor(m_pWorld);
    }
    desc.m_Changed = true;
  }
  if (HasOffice()) {
    cl_Office* office = GetOffice();
    if (cl_OfficeTree* tree = office ? office->GetTree() : nullptr)
      tree->ProcessOfficeHolderChanges(office, this);
  }
}

void cl_Sim::MakeDynastySim(bool dynastySim) {
  // Each branch runs only on a real change, so a repeated call does not set class or experience
  // again.
  if (dynastySim && !IsDynastySim()) {
    // Read before the sim type hides the profession of a dynasty sim.
    en_ProfessionType const profession = GetProfession();
    m_SimType = 1;
    m_iMeasureObjectDBID = kDynastyKind;
    // Only ever raised: a body time of 120 stays 120, one of 0 becomes 96. Turning the sim back
    // into an ordinary one does not lower it.
    m_DeadTimeOut = std::max(m_DeadTimeOut, kDynastyDeadTimeOut);
    int const cls = m_CharacterSystem ? m_CharacterSystem->GetClass() : kNoClass;
    // A class the character already has of its own is kept; only the two placeholder values are
    // replaced by the profession's class.
    if (cls == kNoClass || cls == kClassByProfession) {
      SetProfession(profession, en_CharacterClassType(cl_OrvelWorld::Profession2Class(profession)));
    }
    cl_CharacterSystem* character = MakeCharacterSystem();
    character->SetIsDynastySim(true);
    if (m_pWorld) {
      // Spreads the experience of level 6 evenly over the hours. If fifty years came to 200
      // rounds, that would be 4800 hours, and a level worth 9600 would earn 2 an hour. The test
      // below keeps a zero length from being divided by.
      float const hours = m_pWorld->Years2Rounds(kWorkingLifeYears) * kHoursPerRound;
      if (hours > 0.0f)
        character->SetXPPerWorkingHour(
            static_cast<float>(character->GetLevelXP(kWorkingLifeLevel)) / hours);
    }
  } else if (!dynastySim && IsDynastySim()) {
    m_SimType = 0;
    m_iMeasureObjectDBID = kOrdinaryKind;
    MakeCharacterSystem()->SetIsDynastySim(false);
  }
  // Runs on every call, even when the kind of sim did not change.
  SetupMaxHP();
  ResetBehavior();
}

cl_Dynasty* cl_Sim::GetLastDynasty() {
  // Null also when the id no longer leads to a dynasty in the world.
  if (!m_pWorld || m_LastDynastyID == -1) return nullptr;
  return yarvo::DynamicCast<cl_Dynasty>(m_pWorld->GetOrvelObjectByID(m_LastDynastyID));
}

void cl_Sim::SetPartyMember(bool member) {
  // Without this return, setting the same value again would break off whatever the sim is doing.
  if (member == m_bPartyMember) return;
  m_bPartyMember = member;
  ResetBehavior();
  // Joining and leaving both stop the sim completely: its measures, its movement, its activity and
  // its stance. SetCourtLover relies on this method to take a lover out of the party.
  StopAllMeasures();
  if (cl_MovementCtrl* controller = GetMoveCtrl()) {
    controller->Stop(false);
    controller->SetActivity(kernel::cl_String(""));
    controller->SetSimStance(en_SimStance(0));
  }
}

// ---- title, rank, wealth ----

en_NobilityTitle cl_Sim::GetNobilityTitle() {
  // The title belongs to the dynasty; a sim merely employed by one counts as NOBILITY_UNFREIER.
  cl_Dynasty* dynasty = IsDynastySim() ? GetDynasty() : nullptr;
  return dynasty ? dynasty->GetNobilityTitle() : NOBILITY_UNFREIER;
}

void cl_Sim::GetNobilityTitleLabel(kernel::cl_String& label, int title) {
  // Labels come in pairs, one for each gender, with titles counted from 1: title 3 and gender 1
  // give 1 + 6 - 2 = 5. A title of -1 asks for the sim's own; outside a dynasty that is the gender
  // alone, the same pair as title 1. The index stays -1 if there is no character, or no dynasty to
  // ask.
  int index = -1;
  if (m_CharacterSystem) {
    int const gender = m_CharacterSystem->GetGender();
    cl_Dynasty* dynasty = GetDynasty();
    if (title != -1) {
      index = gender + 2 * title - 2;
    } else if (!IsDynastySim()) {
      index = gender;
    } else if (dynasty) {
      index = gender + 2 * static_cast<int>(dynasty->GetNobilityTitle()) - 2;
    }
  }
  label.Format(64, "@L_CHARACTERS_3_TITLES_NAME_+%i", index);
}

bool cl_Sim::SetNobilityTitle(en_NobilityTitle title, bool immediate) {
  // The doctor's title goes to this character alone. Any other title goes to the dynasty and so
  // shows for all its members through GetNobilityTitle; without a dynasty nothing changes.
  if (title == NOBILITY_DOCTOR) {
    if (m_CharacterSystem) m_CharacterSystem->SetDoctorTitle();
  } else if (cl_Dynasty* dynasty = GetDynasty()) {
    dynasty->SetNobilityTitle(title, immediate, GetID());
  }
  return false;
}

int cl_Sim::GetRank() { return m_CharacterSystem ? m_CharacterSystem->GetRank() : 0; }

void cl_Sim::SetRank(int rank) { MakeCharacterSystem()->SetRank(rank); }

int cl_Sim::GetSimWealth() {
  int wealth = 0;
  for (en_InventoryType const type : {INVENTORY_STD, INVENTORY_EQUIPMENT}) {
    if (cl_Inventory const* inventory = GetInventory(type))
      wealth += static_cast<int>(inventory->GetValue());
  }
  cl_Dynasty* dynasty = GetDynasty();
  if (!dynasty) return wealth;
  // The dynasty's money counts in full, not as a share, so adding up the wealth of several members
  // counts it several times. Buildings count only for the sim entered as their owner.
  wealth += static_cast<int>(dynasty->GetMoney());
  kernel::cl_CoreNode* buildings = dynasty->GetBuildingNode();
  for (int i = 0; buildings && i < buildings->GetLinkCnt(); ++i) {
    cl_Building* building = AsBuilding(buildings->GetLinkAt(i));
    if (building && BuildingObject(building)->GetOwnerSimID() == GetID())
      wealth += BuildingValue(building);
  }
  return wealth;
}

void cl_Sim::AddToSimList(cl_Building* /*building*/, void* list) {
  // The untyped list must point to a std::vector<cl_Sim*>, as nothing checks it before the cast. A
  // null list is ignored.
  if (list) static_cast<std::vector<cl_Sim*>*>(list)->push_back(this);
}

// ---- home ----

bool cl_Sim::ChangeResidence(cl_Building* building) { return IsDynastySim() && SetHome(building); }

// Only looks for a home; moving in is left to SetHome. A dynasty sim prefers a residence and then
// takes any building of its dynasty, while others search their own town or, without one, the
// nearest. Null means none was found.
cl_Building* cl_Sim::FindNewHome() {
  if (IsDynastySim()) {
    cl_Dynasty* dynasty = GetDynasty();
    if (!dynasty) return nullptr;
    if (cl_Building* residence = dynasty->GetRandomBuilding(-1, kResidenceType)) return residence;
    return dynasty->GetRandomBuilding(-1, -1);
  }
  cl_Settlement* town = GetSettlement();
  if (!town && m_pWorld) town = m_pWorld->GetNearestSettlement(this);
  return town ? town->GetRandomBuilding(-1, kWorkerHousingType, -1, -1, FILTER_IGNORE) : nullptr;
}

bool cl_Sim::SetHome(cl_Building* building) {
  // Read before the base changes the home, as the town is compared before and after. The smart
  // pointer holds the old town until the sim has been taken off its citizens.
  cl_SmartPointer<cl_Settlement> const before = GetSettlement();
  cl_OrvelObject::SetHome(building);
  cl_Settlement* after = GetSettlement();
  // A move within the same town leaves the citizen lists alone. With a null building, as in
  // InternalDie, the sim can end up in no town and is then only removed.
  if (after == before.Get()) return true;
  if (before) before->RemoveCitizen(this);
  if (!after) return true;
  after->AddCitizen(this);
  // A newcomer to a town takes up one of its two faiths.
  if (m_CharacterSystem && m_CharacterSystem->GetReligion() == cl_CharacterSystem::kReligionNone &&
      m_pWorld) {
    // The draw passes this line's number along, so adding or removing lines above changes what
    // WorldRand receives.
    m_CharacterSystem->SetReligion(m_pWorld->WorldRand(2, kSimFamilySyncFile, __LINE__));
  }
  return true;
}

// True only when a new liaison begins. A null partner ends the current one and returns false, and
// a new partner is turned down while one exists, so the old liaison must be ended first.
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
    // The old partner stops only if it is following this sim.
    old->StopFollowing(this);
    cl_OrvelWorld::ShowHudNewsMessage(this, nullptr, nullptr, "intrigue", -1.0f, nullptr,
                                      "@LLIAISON_OVER", cl_OrvelWorld::t_Argument(old->GetID()),
                                      none, none, none, none);
    m_LiaisonSimID = -1;
    // Both are free again: -1 is "no partner" wherever a liaison is asked for.
    old->m_LiaisonSimID = -1;
    return false;
  }
  if (!partner) return false;
  // A courtship of this sim ends quietly here, so beginning a liaison brings no news of a finished
  // courtship and costs no favour.
  ReleaseCurrentCourtLover(true, true);
  // Both sides store the other's id and must be changed together, since ending the liaison clears
  // both.
  m_LiaisonSimID = partner->GetID();
  partner->m_LiaisonSimID = GetID();
  // The remembered favour starts equal to the one set on the partner below, so the two agree at
  // the beginning.
  m_LiaisonLastFavor = kLiaisonStartFavor;
  if (cl_CharacterSystem* character = partner->GetCharacterSystem())
    character->SetFavor(*this, kLiaisonStartFavor);
  cl_OrvelWorld::ShowHudNewsMessage(
      this, partner, nullptr, "default", -1.0f, "@L_LIAISON_BEGIN_HEAD",
      IsMale() ? "@L_LIAISON_BEGIN_WITH_FEMALE" : "@L_LIAISON_BEGIN_WITH_MALE",
      cl_OrvelWorld::t_Argument(partner->GetID()), cl_OrvelWorld::t_Argument(GetID()), none, none,
      none);
  m_LiaisonTimer = kCourtingPeriods;
  return true;
}

}  // namespace yarvo::orvelgameobjects
