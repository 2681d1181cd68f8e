// The cart's escort: the fighters it pays for and who follow it, and the command that sets
// their number. For now the paid size is kept and nobody is hired.
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

namespace {

// The building command that sets a cart's escort size.
constexpr int32_t kEscortSizeCode = 10;

}  // namespace

bool cl_Cart::ProcessCommand(playcore::cl_SimCommand& command) {
  if (auto* order = yarvo::DynamicCast<cl_BuildingCommand>(&command); order && order->m_Code == kEscortSizeCode) {
    SetEscortSize(static_cast<int>(order->m_Param), true);
    return true;
  }
  return cl_Vehicle::ProcessCommand(command);
}

void cl_Cart::Kill() {
  RemoveEscort();
  cl_Vehicle::Kill();
}

int cl_Cart::GetEscortSize() {
  CheckEscort();
  return m_iEscortSize;
}

bool cl_Cart::SetEscortSize(int n, bool /*pay*/) {
  if (n < 0 || n > GetMaxEscortCnt()) return false;
  m_iEscortSize = n;
  return true;
}

int cl_Cart::CreateEscort() { return static_cast<int>(m_EscortIDs.size()); }

cl_Sim* cl_Cart::CheckEscort() { return nullptr; }

bool cl_Cart::RemoveEscort() {
  m_EscortIDs.clear();
  return true;
}

bool cl_Cart::CheckFighting() {
  if (GetState(STATE_FIGHTING)) return true;
  cl_Sim* driver = GetOperator();
  return driver && driver->GetState(STATE_FIGHTING);
}

}  // namespace yarvo::orvelgameobjects
