// Carts as a savegame holds them, in every class version the reader knows: the first byte chooses
// the version the cart's record is read as when the stream names none, the rest is the stream.
// Any bytes must load or fail without crashing or allocating what the bytes cannot hold; a record
// that fails leaves the cart's own members as they were, and what loaded answers and saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "orvelgameobjects/Cart.h"

using namespace yarvo::orvelgameobjects;

namespace {

// A loaded cart answers what the buildings and the HUD ask of it.
void Exercise(cl_Cart& cart) {
  (void)cart.GetEscortSize();
  (void)cart.GetMaxEscortCnt();
  (void)cart.GetPriceSell();
  (void)cart.IsShip();
  (void)cart.GetOperator();
  (void)cart.IsAllowedToMove();
  (void)cart.CheckFighting();
  (void)cart.GetAttachModel();
  (void)cart.GetAdditionalHudModel();
  cart.ProcessTasks(0.1f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return gamefuzz::LoadGameRecord<cl_Cart>(
      data, size, cl_Cart::m_cs, cl_Cart::kRecordVersion + 2, {{&cl_Cart::m_cs, true}},
      [](cl_Cart& cart) { cart.SetCartType(EN_CT_HORSE); },
      [](cl_Cart& cart) { return cart.GetType() == EN_CT_HORSE && cart.GetEscortIDs().empty(); },
      Exercise);
}
