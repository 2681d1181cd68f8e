#include "orvelgameobjects/QuestSystem.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_QuestSystem, kernel::cl_Serializeable, 1)

en_Queststate cl_QuestSystem::TriggerQuest(char const* /*name*/, cl_Sim* /*actor*/, cl_OrvelObject* /*source*/) {
  return 0;
}

}  // namespace yarvo::orvelgameobjects
