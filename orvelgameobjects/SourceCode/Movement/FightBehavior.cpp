#include "orvelgameobjects/FightBehavior.h"

#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_FightBehavior, kernel::cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_SimFightBehavior, i_FightBehavior, 0)

cl_SimFightBehavior::cl_SimFightBehavior() = default;
cl_SimFightBehavior::~cl_SimFightBehavior() = default;

bool cl_SimFightBehavior::Init(cl_FightCtrl* controller) {
  m_pFightCtrl = controller;
  m_Reserved = 0;
  m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
  m_pSim = yarvo::DynamicCast<cl_Sim>(m_pFightingObject);
  if (!m_pFightingObject || !m_pSim) return false;
  m_spMoveCtrl = m_pSim->GetMoveCtrl();
  if (!m_spMoveCtrl) return false;
  m_bInitialised = true;
  return true;
}

}  // namespace yarvo::orvelgameobjects
