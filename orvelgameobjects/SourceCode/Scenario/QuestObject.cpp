#include "orvelgameobjects/QuestObject.h"

#include "../SimObjects/KindOfName.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_QuestObject, cl_OrvelObject, 3)

cl_OrvelObject* cl_QuestObject::GetActor() {
  cl_OrvelObject* actor = m_pWorld ? m_pWorld->GetOrvelObjectByID(m_iActorID) : nullptr;
  return IsKindOfName(actor, "cl_Sim") ? actor : nullptr;
}

}  // namespace yarvo::orvelgameobjects
