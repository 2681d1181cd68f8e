/*
 * Implements a sim's dismissal, its production item and its command handling, together with the
 * age and skill reckoning of its character system. The character system is made on first request
 * and gets a pointer to its sim, through which it reaches the world for the current year and for
 * random rolls. Production commands are handled here and end in SetProduceItemID, while other
 * commands go on to the base class.
 */
#include "orvelgameobjects/Sim.h"

#include <algorithm>
#include <cstdint>

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TradeCommands.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Sim, cl_MovingSimObject, 0)

cl_Sim::cl_Sim() = default;
cl_Sim::~cl_Sim() = default;

cl_CharacterSystem* cl_Sim::MakeCharacterSystem() {
  if (!m_pCharacterSystem) m_pCharacterSystem = std::make_unique<cl_CharacterSystem>(this);
  return m_pCharacterSystem.get();
}

bool cl_Sim::Fire(bool /*lowerFavor*/) {
  // A sim of the dynasty itself cannot be dismissed; one without a dynasty has nothing to leave
  // and still gives true.
  if (m_bDynastySim) return false;
  if (cl_Dynasty* dynasty = GetDynasty()) dynasty->RemoveEmployee(*this);
  return true;
}

int cl_CharacterSystem::GetAge() const {
  cl_OrvelWorld* world = m_pSim ? m_pSim->GetOrvelWorld() : nullptr;
  // The age is -1 when there is no world to ask for the year.
  return world ? world->Year() - m_iYearOfBirth : -1;
}

// ---- skills ----

namespace {
constexpr char const* kCharacterSyncFile = "SourceCode\\Sims\\CharacterSystem";
constexpr unsigned kSyncLineSkillCheck = 358;
}  // namespace

int cl_CharacterSystem::GetSkillValue(int skill) const {
  if (skill < 0 || skill >= kSkillCount) return 0;
  // Added in 64 bits so that a large base and modifier cannot overflow. The result is held between
  // 1 and INT32_MAX, so a sum of -5 gives 1; only an invalid skill index gives 0.
  long long const sum = static_cast<long long>(m_Skills[skill].base) + m_Skills[skill].modifier;
  return sum < 2 ? 1 : static_cast<int>(std::min<long long>(sum, INT32_MAX));
}

void cl_CharacterSystem::SetSkill(int skill, int base, int modifier) {
  if (skill < 0 || skill >= kSkillCount) return;
  m_Skills[skill] = {base, modifier};
}

bool cl_CharacterSystem::CheckSkill(int skill, int modifier) const {
  cl_OrvelWorld* world = m_pSim ? m_pSim->GetOrvelWorld() : nullptr;
  if (!world) return false;
  int const value = GetSkillValue(skill);
  if (value < 0) return false;
  // A value of 4 against a modifier of 2 gives (4 - 2 + 10) * 5 = 60, so a roll of 60 or less
  // succeeds.
  long long const limit = (static_cast<long long>(value) - modifier + 10) * 5;
  return world->WorldRand(1, 100, kCharacterSyncFile, kSyncLineSkillCheck) <= limit;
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
    // Without a world the command still counts as handled but sets nothing.
    if (m_pWorld) SetProduceItemID(production->GetWorkplaceID(), production->GetItemID(), -1);
    return true;
  }
  return cl_OrvelObject::ProcessCommand(command);
}

}  // namespace yarvo::orvelgameobjects
