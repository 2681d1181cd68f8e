// An object's store of goods: slots of items with their counts.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

// The types under which an object keeps its inventories.
enum en_InventoryType : int32_t {
  INVENTORY_STD = 0,
  INVENTORY_SELL = 1,
  INVENTORY_EQUIPMENT = 2,
};

// One used slot.
struct cl_InvItem {
  int32_t m_ItemID = 0;
  int32_t m_Count = 0;
  bool m_Locked = false;
  float m_Quality = 0.0f;
};

class cl_Inventory : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_Inventory();
  ~cl_Inventory() override;
  char const* NameOfClass() const override { return "cl_Inventory"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  void SetOwner(cl_OrvelObject* owner) { m_pOwner = owner; }
  cl_OrvelObject* GetOwner() const { return m_pOwner; }
  void SetType(en_InventoryType type) { m_Type = type; }
  en_InventoryType GetType() const { return m_Type; }

  // The record at the index; null when the index is absent or has no record.
  cl_InvItem* GetSlot(int index);
  cl_InvItem const* GetSlot(int index) const;
  // 0 when empty, else the highest index present + 1.
  int GetSlotCnt() const;
  // Pieces of the item over all slots.
  int GetItemCnt(int item) const;

 protected:
  std::map<int32_t, std::unique_ptr<cl_InvItem>> m_Slots;
  cl_OrvelObject* m_pOwner = nullptr;  // not counted: the owner holds the inventory
  en_InventoryType m_Type = INVENTORY_STD;
};

}  // namespace yarvo::orvelgameobjects
