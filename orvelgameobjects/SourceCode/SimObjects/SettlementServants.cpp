// A town's servants: the town guard and the office holders' servants the town hall employs.
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

bool cl_Settlement::AddServant(cl_Sim* sim) {
  if (!sim) return true;
  m_Servants.push_back(st_Servant{sim->GetID(), 0, 0});
  return true;
}

bool cl_Settlement::RemoveServant(cl_Sim* sim) {
  if (!sim) return false;
  for (size_t i = 0; i < m_Servants.size(); ++i) {
    if (m_Servants[i].simID != sim->GetID()) continue;
    sim->SetServantDynasty(nullptr);
    m_Servants[i] = m_Servants.back();
    m_Servants.pop_back();
    return true;
  }
  return false;
}

}  // namespace yarvo::orvelgameobjects
