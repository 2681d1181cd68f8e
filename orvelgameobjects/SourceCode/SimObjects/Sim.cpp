#include "orvelgameobjects/Sim.h"

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Sim, cl_OrvelObject, 0)

cl_Sim::cl_Sim() = default;
cl_Sim::~cl_Sim() = default;

cl_CharacterSystem* cl_Sim::MakeCharacterSystem() {
  if (!m_pCharacterSystem) m_pCharacterSystem = std::make_unique<cl_CharacterSystem>(this);
  return m_pCharacterSystem.get();
}

bool cl_Sim::Fire(bool /*lowerFavor*/) {
  if (m_bDynastySim) return false;
  if (cl_Dynasty* dynasty = GetDynasty()) dynasty->RemoveEmployee(*this);
  return true;
}

int cl_CharacterSystem::GetAge() const {
  cl_OrvelWorld* world = m_pSim ? m_pSim->GetOrvelWorld() : nullptr;
  return world ? world->Year() - m_iYearOfBirth : -1;
}

}  // namespace yarvo::orvelgameobjects
