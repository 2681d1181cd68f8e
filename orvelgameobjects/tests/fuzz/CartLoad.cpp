// Carts as a savegame holds them, in every class version the reader knows: the first byte chooses
// the version the cart's record is read as when the stream names none, the rest is the stream.
// Any bytes must load or fail without crashing or allocating what the bytes cannot hold; a record
// that fails leaves the cart's own members as they were, and what loaded answers and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Inventory.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

namespace {

// Reads the record alone into a cart whose own members are set: a failed read must leave them.
void ReadAlone(uint8_t const* data, std::size_t size) {
  cl_SmartPointer<cl_Cart> cart = new cl_Cart();
  cart->SetCartType(EN_CT_HORSE);
  yarvo::services::cl_MemStream bytes(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  bool const read = cart->Load(stream);
  stream.SetStream(nullptr);
  if (!read && (cart->GetType() != EN_CT_HORSE || !cart->GetEscortIDs().empty())) std::abort();
}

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
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    unsigned const current = cl_Cart::m_cs.m_ClassVersion;
    unsigned const version = data[0] % (cl_Cart::kRecordVersion + 2);
    cl_Cart::m_cs.m_ClassVersion = version;
    ReadAlone(data + 1, size - 1);
    cl_Cart::m_cs.m_ClassVersion = current;
    gamefuzz::LoadEachAndSave<cl_Cart>(data + 1, size - 1, {{cl_Cart::m_cs, version}},
                                       {{&cl_Cart::m_cs, true},
                                        {&cl_Inventory::m_cs, false},
                                        {&yarvo::playcore::cl_ScriptRunContext::m_cs, false},
                                        {&yarvo::playcore::cl_AliasDataHolder::m_cs, false},
                                        {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                        {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                        {&yarvo::kernel::cl_Property::m_cs, true}},
                                       Exercise);
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
