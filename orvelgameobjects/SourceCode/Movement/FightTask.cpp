#include "orvelgameobjects/FightTask.h"

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_FightTask, playcore::i_Task, 0)

bool cl_FightTask::Start(cl_OrvelObject* target, en_FightStyle style) {
  if (!target) return false;
  m_wpTarget = target;
  m_eStyle = style;
  return true;
}

bool cl_FightTask::ResumeScript() { return GetScript() != nullptr; }

}  // namespace yarvo::orvelgameobjects
