#include "orvelgameobjects/SimCourting.h"

#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimCourting, cl_CoreNode, 0)

// ---- the sim's courting and liaison: what hiring asks of them, without their news ----

bool cl_Sim::ReleaseCurrentCourtLover(bool /*quiet*/, bool /*byMe*/) {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (auto* lover =
          world ? yarvo::DynamicCast<cl_Sim>(world->GetOrvelObjectByID(m_CourtLoverID)) : nullptr) {
    if (lover->m_CourtingSim.Get() == this) lover->m_CourtingSim = nullptr;
  }
  m_CourtLoverID = -1;
  m_Courting = nullptr;
  return true;
}

bool cl_Sim::SetLiaisonSim(cl_Sim* partner) {
  if (!partner) {
    if (m_LiaisonSimID == -1) return false;
    // The old partner keeps 0, which counts as a liaison nobody is found for.
    if (cl_Sim* old = GetLiaisonSim()) old->m_LiaisonSimID = 0;
    m_LiaisonSimID = -1;
    return false;
  }
  if (m_LiaisonSimID != -1) return false;
  ReleaseCurrentCourtLover(true, true);
  m_LiaisonSimID = partner->GetID();
  partner->m_LiaisonSimID = GetID();
  m_LiaisonLastFavor = 100;
  if (cl_CharacterSystem* character = partner->GetCharacterSystem())
    character->SetFavor(*this, 100);
  m_LiaisonTimer = 72;
  return true;
}

}  // namespace yarvo::orvelgameobjects
