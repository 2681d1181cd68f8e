#include "orvelgameobjects/Sim.h"

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TradeCommands.h"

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

cl_OrvelObject* cl_Sim::WhoMustPayForMe() { return GetDynasty(); }

void cl_Sim::SetProduceItemID(int workplaceID, int item, int target) {
  if (item == m_iProduceItemID) return;
  m_iProduceItemID = item;
  m_iProduceWorkplaceID = workplaceID;
  m_iProduceTarget = target;
}

bool cl_Sim::ProcessCommand(playcore::cl_SimCommand& command) {
  if (auto* production = yarvo::DynamicCast<cl_SimProductionCommand>(&command)) {
    if (m_pWorld) SetProduceItemID(production->GetWorkplaceID(), production->GetItemID(), -1);
    return true;
  }
  return cl_OrvelObject::ProcessCommand(command);
}

}  // namespace yarvo::orvelgameobjects
