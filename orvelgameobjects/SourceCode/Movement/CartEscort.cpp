// The cart's escort: fighting characters the cart's dynasty pays for, who follow the cart, and
// the building order (code 10) that sets how many there are.
#include <algorithm>

#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/GameConstants.h"
#include "playcore/Position.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char kCartEscortEscortCost[] = "GL_COST_FOR_ESCORTGUY";
constexpr char kEscortCategory[] = "LaborDavere";
// An escort: a sim of the guards' profession and the fighters' class, armed with a weapon and
// armour, who steps aside from the cart by about this much when placed.
constexpr int kEscortProfession = 17;
constexpr int kEscortClass = 4;
constexpr int kEscortWeapon = 69;
constexpr int kEscortArmour = 70;
constexpr float kEvadeDistance = 1000.0f;
constexpr char kEscortBehavior[] = "EscortCharacterOrTransport";

// The hire of one escort; 0 without the constant manager.
float EscortPrice() {
  playcore::cl_GameConstantMgr const* constants = playcore::cl_GameConstantMgr::GetInstance();
  return constants ? constants->GetValueFloat(kCartEscortEscortCost) : 0.0f;
}

}  // namespace

int cl_Cart::GetEscortSize() {
  CheckEscort();
  return m_iEscortSize;
}

bool cl_Cart::SetEscortSize(int n, bool pay) {
  int const target = std::clamp(n, 0, GetMaxEscortCnt());
  if (target <= m_iEscortSize) {
    m_iEscortSize = target;
    return target == n;
  }
  float const price = EscortPrice();
  while (m_iEscortSize < target) {
    if (pay && !SpendMoney(price, kEscortCategory, false)) break;
    ++m_iEscortSize;
  }
  return m_iEscortSize == n;
}

int cl_Cart::CreateEscort() {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) return static_cast<int>(m_EscortIDs.size());
  cl_SmartPointer<playcore::cl_Position> place = new playcore::cl_Position();
  int const terrain = world->GetTerrain() ? world->GetTerrain()->GetID() : -1;
  place->SetMoveAreaID(terrain);
  place->SetAssignedAreaID(terrain);
  auto const beamTo = [&place](cl_Sim& sim, services::cl_Vector3 const& position) {
    place->SetPosition(position);
    sim.BeamMeUp(place, true);
  };
  while (static_cast<int>(m_EscortIDs.size()) < m_iEscortSize) {
    cl_Sim* escort = cl_Sim::Create(world, nullptr, -1, -1, kEscortProfession, kEscortClass);
    if (!escort) break;
    if (m_spMoveCtrl) m_spMoveCtrl->InitRenderData();
    beamTo(*escort, GetPosition());
    services::cl_Vector3 aside = escort->GetEvadePosition(kEvadeDistance);
    beamTo(*escort, aside);
    escort->SetDynasty(GetDynasty());
    if (cl_AvoidanceCtrl* avoidance = escort->GetAvoidCtrl()) {
      avoidance->SeparateMe(aside);
      beamTo(*escort, aside);
      avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
    }
    escort->SetBehavior(kEscortBehavior);
    escort->SetBehaviorData("Destination", this);
    if (cl_Inventory* equipment = escort->GetInventory(INVENTORY_EQUIPMENT)) {
      equipment->RemoveAllSlots();
      equipment->AddItems(kEscortWeapon, 1, 0.0f);
      equipment->AddItems(kEscortArmour, 1, 0.0f);
      equipment->SetHidden(true);
    }
    if (cl_Inventory* goods = escort->GetInventory(INVENTORY_STD)) goods->SetHidden(true);
    escort->SetState(STATE_NPCFIGHTER, true);
    m_EscortIDs.push_back(escort->GetID());
  }
  return static_cast<int>(m_EscortIDs.size());
}

cl_Sim* cl_Cart::CheckEscort() {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) return nullptr;
  cl_Sim* last = nullptr;
  std::vector<int32_t> living;
  living.reserve(m_EscortIDs.size());
  for (int32_t const id : m_EscortIDs) {
    auto* escort = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(world->GetObjectByID(id)));
    bool const dead = escort && (escort->GetState(STATE_DEAD) || escort->GetState(STATE_DYING));
    if (escort && !dead) {
      living.push_back(id);
      last = escort;
      continue;
    }
    // A paid place goes with its escort, but a size already lowered below the living escorts
    // is not lowered past nobody: no later hire may be charged twice.
    if (m_iEscortSize > 0) --m_iEscortSize;
    if (dead) {
      escort->InternalDie();
      escort->InternalRemove();
    }
  }
  m_EscortIDs.swap(living);
  return last;
}

bool cl_Cart::RemoveEscort() {
  CheckEscort();
  cl_OrvelWorld* world = GetOrvelWorld();
  std::vector<int32_t> escorts;
  escorts.swap(m_EscortIDs);
  for (int32_t const id : escorts) {
    auto* escort = world
                       ? yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(world->GetObjectByID(id)))
                       : nullptr;
    if (!escort) continue;
    escort->InternalDie();
    escort->InternalRemove();
  }
  return true;
}

bool cl_Cart::CheckFighting() {
  if (GetState(STATE_FIGHTING)) return true;
  if (cl_Sim* driver = GetOperator(); driver && driver->GetState(STATE_FIGHTING)) return true;
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) return false;
  return std::any_of(m_EscortIDs.begin(), m_EscortIDs.end(), [world](int32_t id) {
    auto* escort = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(world->GetObjectByID(id)));
    return escort && escort->GetState(STATE_FIGHTING);
  });
}

bool cl_Cart::ProcessCommand(playcore::cl_SimCommand& command) {
  auto* order = yarvo::DynamicCast<cl_BuildingCommand>(&command);
  if (!order || order->m_Code != cl_BuildingCommand::EN_CODE_ESCORT_SIZE)
    return cl_Vehicle::ProcessCommand(command);
  // The parameter travels unsigned; SetEscortSize holds whatever it reads to the type's limit.
  SetEscortSize(static_cast<int32_t>(order->m_Param), true);
  return true;
}

void cl_Cart::Kill() {
  RemoveEscort();
  cl_Vehicle::Kill();
}

}  // namespace yarvo::orvelgameobjects
