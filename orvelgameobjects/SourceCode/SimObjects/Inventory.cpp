/*
 * Looks up items in a map from slot index to item. Slots may have gaps, and asking for a missing
 * one returns null without adding an entry.
 */
#include "orvelgameobjects/Inventory.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Inventory, kernel::cl_CoreNode, 7)

cl_Inventory::cl_Inventory() = default;
cl_Inventory::~cl_Inventory() = default;

cl_InvItem* cl_Inventory::GetSlot(int index) {
  auto const found = m_Slots.find(index);
  return found == m_Slots.end() ? nullptr : found->second.get();
}

cl_InvItem const* cl_Inventory::GetSlot(int index) const {
  auto const found = m_Slots.find(index);
  return found == m_Slots.end() ? nullptr : found->second.get();
}

// One past the highest slot in use, gaps included: slots 0 and 5 give 6.
int cl_Inventory::GetSlotCnt() const { return m_Slots.empty() ? 0 : m_Slots.rbegin()->first + 1; }

int cl_Inventory::GetItemCnt(int item) const {
  int count = 0;
  for (auto const& [index, slot] : m_Slots) {
    if (slot && slot->m_ItemID == item) count += slot->m_Count;
  }
  return count;
}

}  // namespace yarvo::orvelgameobjects
