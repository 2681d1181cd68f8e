// Marriage and divorce: the partner moves into this sim's dynasty, name, home and family, and
// back out again.
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/StatisticsCtrl.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr int kWeddingFavor = 100;
// Marrying someone of a title above 2 makes a lesser dynasty burghers.
constexpr int kHighBornTitle = 2;
}  // namespace

bool cl_Sim::IsMarried() {
  cl_Sim* spouse = m_SpouseID != -1 ? GetSpouse() : nullptr;
  return spouse && !spouse->GetState(STATE_DEAD);
}

bool cl_Sim::Marry(cl_Sim* partner) {
  if (!partner || partner == this || IsMarried() || partner->IsMarried() || !m_CharacterSystem)
    return false;
  // The dead and the dying marry nobody: a body would join the dynasty as a member it never has.
  if (GetState(STATE_DEAD | STATE_DYING) || partner->GetState(STATE_DEAD | STATE_DYING))
    return false;
  cl_Dynasty* dynasty = GetDynasty();
  if (!dynasty) return false;
  cl_SmartPointer<cl_Sim> const keep = partner;
  ReleaseCurrentCourtLover(true, true);
  partner->ReleaseCurrentCourtLover(false, true);
  partner->Fire(false);

  m_CharacterSystem->SetSpouseFavor(kWeddingFavor);
  if (cl_CharacterSystem* theirs = partner->GetCharacterSystem())
    theirs->SetSpouseFavor(kWeddingFavor);
  SetSpouse(partner);
  partner->SetSpouse(this);

  if (m_MaidenName.GetLength() == 0) m_MaidenName = GetLastName();
  if (partner->m_MaidenName.GetLength() == 0) partner->m_MaidenName = partner->GetLastName();
  partner->SetLastName(GetLastName());

  if (cl_Dynasty* former = partner->GetDynasty()) {
    if (former->GetNobilityTitle() > kHighBornTitle &&
        dynasty->GetNobilityTitle() <= kHighBornTitle) {
      dynasty->SetNobilityTitle(NOBILITY_BUERGER, true, 0);
    }
    int const formerID = former->GetID();
    former->RemoveFromFamily(partner);
    partner->m_LastDynastyID = formerID;
  }
  dynasty->AddToFamily(partner);
  dynasty->AddMember(*partner);
  partner->SetHome(GetHome());

  // The list may hold children that are gone: they are passed over.
  for (int i = 0; i < FamilyGetChildCount(); ++i) {
    if (cl_Sim* child = FamilyGetChild(i)) partner->FamilyAddChild(*child);
  }
  partner->m_FatherID = m_FatherID;
  partner->m_MotherID = m_MotherID;
  if (cl_StatisticsCtrl* statistics = cl_StatisticsCtrl::Find())
    statistics->Add2ValueMarriage(dynasty->GetID());
  return true;
}

bool cl_Sim::GetDivorced() {
  if (!IsMarried() || !m_pWorld) return false;
  cl_SmartPointer<cl_Sim> const spouse = GetSpouse();
  if (!spouse || !spouse->GetCharacterSystem()) return false;

  m_SpouseID = -1;
  spouse->m_SpouseID = -1;
  if (m_CharacterSystem) m_CharacterSystem->SetSpouseFavor(0);
  spouse->GetCharacterSystem()->SetSpouseFavor(0);

  if (cl_Dynasty* dynasty = GetDynasty()) {
    bool const wasRoot = dynasty->GetFamilyRootID() == spouse->GetID();
    dynasty->RemoveFromFamily(spouse);
    if (wasRoot) dynasty->SetFamilyRoot(this);
    // A dynasty that has died takes nobody back: its members would be nobody's to lead.
    cl_Dynasty* last = spouse->GetLastDynasty();
    if (last && !last->IsDead()) {
      last->AddMember(*spouse);
      spouse->SetLastName(last->GetObjectName());
    } else if (spouse->m_MaidenName.GetLength() > 0) {
      spouse->SetLastName(spouse->m_MaidenName);
    }
  }
  spouse->SetHome(nullptr);
  spouse->FamilyRemoveChildren();

  // Each parent of this sim (or, without one, of the spouse) lets go of the spouse and keeps
  // this sim as its child.
  cl_Sim* const parents[] = {FamilyGetFather() ? FamilyGetFather() : spouse->FamilyGetFather(),
                             FamilyGetMother() ? FamilyGetMother() : spouse->FamilyGetMother()};
  for (int which = 0; which < 2; ++which) {
    cl_Sim* parent = parents[which];
    if (!parent) continue;
    parent->FamilyRemoveChild(*spouse);
    (which == 0 ? spouse->m_FatherID : spouse->m_MotherID) = -1;
    if (!parent->FamilyHasChild(*this)) parent->FamilyAddChild(*this);
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
