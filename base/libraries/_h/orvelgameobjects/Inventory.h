// An object's store of goods: numbered slots of items under a count or a weight rule, locks that
// reserve slots for products under way, a quality per slot that travels with the goods, and the
// prices of taking and giving, which its owner decides. The owning game object holds it (counted)
// under an inventory type; it points back at the owner without counting.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
class cl_Recipe;
struct t_ItemInfo;

// The types under which an object keeps its inventories.
enum en_InventoryType : int32_t {
  INVENTORY_STD = 0,
  INVENTORY_SELL = 1,
  INVENTORY_EQUIPMENT = 2,
};

// How much one slot holds.
enum en_CapacityType : int32_t {
  EN_CAPACITY_COUNT = 0,   // up to the slot capacity in pieces of any item
  EN_CAPACITY_WEIGHT = 1,  // the slot capacity is a weight budget: budget / the item's weight
};

// One used slot.
struct cl_InvItem {
  // The one rule by which counts change in place: an empty slot takes the quality; a real
  // addition (change > 0, quality > 0.0001) mixes the qualities weighted by count; anything else
  // keeps the quality.
  void Add(int32_t change, float quality);

  int32_t m_ItemID = 0;
  int32_t m_Count = 0;
  bool m_Locked = false;
  float m_Quality = 0.0f;
};

class cl_Inventory : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Item identifiers a slot accepts: 0 to kItemLimit - 1.
  static constexpr int kItemLimit = 1260;
  // Whether an item may stand at a slot index; the record is null for an unlisted item.
  using t_SlotFilter = bool (*)(int index, t_ItemInfo const* item);

  cl_Inventory();
  ~cl_Inventory() override;
  cl_Inventory(cl_Inventory const&) = delete;
  cl_Inventory& operator=(cl_Inventory const&) = delete;
  char const* NameOfClass() const override { return "cl_Inventory"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // "Count", "Weight", or "unknown", as the debug console shows a capacity type.
  static char const* CapacityType2String(int type);

  // ---- configuration ----
  void SetOwner(cl_OrvelObject* owner) { m_pOwner = owner; }
  cl_OrvelObject* GetOwner() const { return m_pOwner; }
  void SetType(en_InventoryType type) { m_Type = type; }
  en_InventoryType GetType() const { return m_Type; }
  void SetSlotCapacity(en_CapacityType type, int capacity) {
    m_CapacityType = type;
    m_SlotCapacity = capacity;
  }
  en_CapacityType GetSlotType() const { return m_CapacityType; }
  int GetSlotCapacity() const { return m_SlotCapacity; }
  int GetMaxSlotCnt() const { return m_MaxSlotCnt; }
  // Drops the slots at indices at or above the new count.
  void SetMaxSlotCnt(int count);
  void SetRemoveEmptySlots(bool remove) { m_bRemoveEmptySlots = remove; }
  bool GetRemoveEmptySlots() const { return m_bRemoveEmptySlots; }
  // Set by every operation that makes a slot or changes a count; only its user clears it.
  void SetChanged(bool changed) { m_bChanged = changed; }
  bool GetChanged() const { return m_bChanged; }
  // Asks the line of the changed mark into the cache (a hint only).
  void AskChangedLine() const { __builtin_prefetch(&m_bChanged); }
  void SetHidden(bool hidden) { m_bHidden = hidden; }
  bool IsHidden() const { return m_bHidden; }
  // Null lifts the filter. Only index walks consult it.
  void ApplySlotFilter(t_SlotFilter filter) { m_pSlotFilter = filter; }

  // ---- slots and counts ----
  // The record at the index; null when the index is absent or has no record.
  cl_InvItem* GetSlot(int index);
  cl_InvItem const* GetSlot(int index) const;
  // 0 when empty, else the highest index present + 1.
  int GetSlotCnt() const;
  // Calls `visit(index, record)` for each record at an index from 0 up, in ascending order: a
  // walk over 0 .. GetSlotCnt() - 1 that passes the indices without record by.
  template <class Visit>
  void VisitRecords(Visit visit) const {
    for (auto it = m_Slots.lower_bound(0); it != m_Slots.end(); ++it) {
      if (it->second) visit(it->first, *it->second);
    }
  }
  // Indices present, those without record included.
  int GetUsedSlotCnt() const { return static_cast<int>(m_Slots.size()); }
  // Usable indices that are absent, without record, or empty and unlocked.
  int GetFreeSlots() const;
  // Pieces of the item one slot holds; 0 when none fit (an unlisted or weightless item under the
  // weight rule, an unknown rule).
  int GetSlotSize(int item) const;
  int GetMaxItems(int item) const;
  bool IsValidItem(int item) const;
  // Pieces of the item over the usable indices the filter allows; `slots` gets the slots holding
  // it, `emptySlots` those free for it.
  int GetItemCnt(int item, int* slots = nullptr, int* emptySlots = nullptr) const;
  int GetFullItemCnt() const;
  // The fill ratio: each record's share of its slot size, over the usable indices.
  float GetQuote() const;
  // Pieces of the item that still fit; minus the held count when none fit a slot.
  int MaxAddItem(int item) const;
  bool CheckAddItems(int item, int count) const { return MaxAddItem(item) >= count; }
  bool CheckRemoveItems(int item, int count) const;

  // ---- worth (0.0 without owner or world) ----
  float GetValue() const;
  float GetValueByItemID(int item) const;
  // The item of the first record of the highest worth; -1 without records.
  int GetMostValuableItemID() const;

  // ---- changes ----
  // A slot for the item: the lowest unused index the filter allows, else the highest emptied
  // record; null when there is none or the item is outside 0..1259 (logged).
  cl_InvItem* CreateSlot(int item);
  // The pieces placed; what does not fit is not added.
  int AddItems(int item, int count, float quality);
  // The pieces taken, from the highest index down; `quality` gets their mean quality.
  int RemoveItems(int item, int count, float& quality);
  bool LockItem(int item);
  bool UnlockItem(int item);
  // Deletes every record holding nothing, locked or not (the indices stay); how many.
  int RemoveEmptySlots();
  void RemoveAllSlots() { m_Slots.clear(); }
  // Packs the goods anew after a change of capacity, in ascending item order, with quality 0.
  void RestockInventory();

  // ---- recipes ----
  bool AddRecipe(cl_Recipe const& recipe);
  bool CheckRemoveRecipe(cl_Recipe const& recipe) const;
  // Nothing changes when the check fails; `quality` gets the sum of amount x mean quality.
  bool RemoveRecipe(cl_Recipe const& recipe, float& quality);

  // ---- between inventories ----
  bool TakeAllItems(cl_Inventory* source, bool keepSource);
  // Moves goods in order of value (plunder): the worth gained, -2 for no source, -1 when
  // nothing fits in the first pass, 0 for an empty source.
  int TakeAllItemsByValue(cl_Inventory* source, int maxPasses, bool keepSource);

  // -1 without owner (nobody may), else the owner's price for this inventory's type: 0 free,
  // -1 refused, above 0 the price.
  virtual int GetAccessPriceTake(int item, int count, cl_OrvelObject* actor) const;
  virtual int GetAccessPriceGive(int item, int count, cl_OrvelObject* actor) const;

  // ---- savegame: the core node, the settings, the slots, the owner as a link ----
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  using t_Slots = std::map<int32_t, std::unique_ptr<cl_InvItem>>;

  // An index walk: `present(index, record)` for each usable index in the map (the record may be
  // null), `absent(first, count)` for runs of usable indices that are not, both in ascending
  // order and without the indices the filter refuses for the item; a false answer stops it.
  template <class Present, class Absent>
  void WalkIndices(int item, Present present, Absent absent) const;

  t_Slots m_Slots;
  bool m_bChanged = true;
  bool m_bRemoveEmptySlots = true;
  en_CapacityType m_CapacityType = EN_CAPACITY_COUNT;
  int32_t m_SlotCapacity = 6;
  int32_t m_MaxSlotCnt = 1000;
  cl_OrvelObject* m_pOwner = nullptr;  // not counted: the owner holds the inventory
  en_InventoryType m_Type = INVENTORY_STD;
  t_SlotFilter m_pSlotFilter = nullptr;
  bool m_bHidden = false;
  bool m_bOwnerLinkRead = false;  // Load read the owner's link; LinkObjects resolves it
};

}  // namespace yarvo::orvelgameobjects
