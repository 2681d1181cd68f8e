/*
 * Keeps goods in a sparse map from slot index to record, where an index may be absent, hold a null
 * record or hold a record whose count has dropped to zero. Adding tops up records of the same item
 * and then asks CreateSlot for more room, while removing empties slots from the highest index
 * down. Recipes, restocking and transfers between inventories are built on those two operations,
 * so the capacity rule sits in GetSlotSize alone. Counting goes through WalkIndices, which keeps
 * to the slot limit and the filter. A saved inventory comes back in two steps: Load reads the
 * fields and LinkObjects then restores the owner.
 */
#include "orvelgameobjects/Inventory.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "HeldInt.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Recipe.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

// The 7 is the layout version that Load branches on, so a field added to Save needs a higher
// number here and a matching branch in Load for older saves.
YARVO_IMPLEMENT_CLASS(cl_Inventory, kernel::cl_CoreNode, 7)

namespace {

// Passes of TakeAllItemsByValue when the caller sets no bound.
constexpr int kUnboundedPasses = 99999999;

}  // namespace

// Quality is a mean weighted by pieces: 10 at 0.5 plus 30 at 0.9 give (5 + 27) / 40 = 0.8. A slot
// at zero takes over the new quality whole. Removals come in as a negative change and leave the
// quality as it was.
void cl_InvItem::Add(int32_t change, float quality) {
  if (m_Count == 0) {
    m_Quality = quality;
    m_Count = change;
    return;
  }
  if (change > 0 && quality > 0.0001f) {
    if (m_Count > 0) {
      m_Quality = (static_cast<float>(m_Count) * m_Quality + static_cast<float>(change) * quality) /
                  static_cast<float>(static_cast<int64_t>(m_Count) + change);
    } else if (static_cast<int64_t>(m_Count) + change > 0) {
      // A count below zero holds no pieces of its own to weigh: what the slot then holds all
      // came with this change (and weighing by a negative count could divide by zero).
      m_Quality = quality;
    }
  }
  m_Count += change;
}

cl_Inventory::cl_Inventory() = default;
cl_Inventory::~cl_Inventory() = default;

char const* cl_Inventory::CapacityType2String(int type) {
  switch (type) {
    case EN_CAPACITY_COUNT:
      return "Count";
    case EN_CAPACITY_WEIGHT:
      return "Weight";
    default:
      return "unknown";
  }
}

// Without a filter a run of absent indices is reported at once, so a walk costs the records
// present, not the usable indices; with one, every usable index is asked.
template <class Present, class Absent>
void cl_Inventory::WalkIndices(int item, Present present, Absent absent) const {
  // Either callback ends the walk by returning false. With records at 0 and 3 and a limit of 6,
  // the unfiltered walk calls present(0), absent(1, 2), present(3), absent(4, 2). An index in the
  // map can still hand a null record to `present`, and negative indices are skipped.
  if (m_MaxSlotCnt <= 0) return;
  auto entry = m_Slots.lower_bound(0);
  if (!m_pSlotFilter) {
    int next = 0;
    for (; entry != m_Slots.end() && entry->first < m_MaxSlotCnt; ++entry) {
      if (entry->first > next && !absent(next, entry->first - next)) return;
      if (!present(entry->first, entry->second.get())) return;
      next = entry->first + 1;
    }
    if (next < m_MaxSlotCnt) absent(next, m_MaxSlotCnt - next);
    return;
  }
  // The description is looked up once for the whole walk and is null for an unlisted item, so a
  // slot filter has to cope with null.
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  for (int index = 0; index < m_MaxSlotCnt; ++index) {
    bool const here = entry != m_Slots.end() && entry->first == index;
    cl_InvItem* record = here ? entry->second.get() : nullptr;
    if (here) ++entry;
    if (!m_pSlotFilter(index, info)) continue;
    if (here ? !present(index, record) : !absent(index, 1)) return;
  }
}

// Lowering the limit destroys the records at and above it together with their goods, so move out
// beforehand whatever must survive.
void cl_Inventory::SetMaxSlotCnt(int count) {
  m_MaxSlotCnt = count;
  m_Slots.erase(m_Slots.lower_bound(count), m_Slots.end());
}

// ---- slots and counts ----

cl_InvItem* cl_Inventory::GetSlot(int index) {
  auto const found = m_Slots.find(index);
  return found == m_Slots.end() ? nullptr : found->second.get();
}

cl_InvItem const* cl_Inventory::GetSlot(int index) const {
  auto const found = m_Slots.find(index);
  return found == m_Slots.end() ? nullptr : found->second.get();
}

// One past the highest index in the map, not the number of records: entries at 0 and 5 give 6,
// even when one of them is null.
int cl_Inventory::GetSlotCnt() const {
  return m_Slots.empty() ? 0 : HoldToInt(static_cast<long long>(m_Slots.rbegin()->first) + 1);
}

// Indices missing from the map are free, and so are null records and emptied unlocked ones. With
// 10 usable slots and 4 entries, one of them null and one emptied but locked, the result is 10 - 4
// + 1 = 7. The slot filter is not asked.
int cl_Inventory::GetFreeSlots() const {
  long long free = static_cast<long long>(m_MaxSlotCnt) - static_cast<long long>(m_Slots.size());
  for (auto const& [index, record] : m_Slots) {
    if (!record || (record->m_Count == 0 && !record->m_Locked)) ++free;
  }
  return HoldToInt(free);
}

int cl_Inventory::GetSlotSize(int item) const {
  switch (m_CapacityType) {
    case EN_CAPACITY_COUNT:
      return m_SlotCapacity;
    case EN_CAPACITY_WEIGHT: {
      // A weight of 0 or less fits nowhere, as an unlisted item does: the budget is not divided
      // by it.
      t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
      if (!info || !(info->weight > 0.0f)) return 0;
      // A budget of 100 and a weight of 3 give 33 pieces, since the fraction is cut off.
      return CutToInt(static_cast<double>(static_cast<float>(m_SlotCapacity) / info->weight));
    }
    default:
      return 0;
  }
}

int cl_Inventory::GetMaxItems(int item) const {
  return HoldToInt(static_cast<long long>(m_MaxSlotCnt) * GetSlotSize(item));
}

// Under the weight rule a single piece must fit the budget of a slot. With a filter, at least one
// usable index must also accept the item. How full the slots are plays no part.
bool cl_Inventory::IsValidItem(int item) const {
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  if (m_CapacityType == EN_CAPACITY_WEIGHT &&
      (!info || static_cast<float>(m_SlotCapacity) < info->weight))
    return false;
  if (!m_pSlotFilter) return true;
  if (!info) return false;
  for (int index = 0; index < m_MaxSlotCnt; ++index) {
    if (m_pSlotFilter(index, info)) return true;
  }
  return false;
}

// An emptied record that still carries this item's ID counts as holding it, not as empty, so the
// two tallies never cover the same slot. An emptied locked record of another item is in neither,
// because its place is reserved. Both out pointers may be null.
int cl_Inventory::GetItemCnt(int item, int* slots, int* emptySlots) const {
  long long count = 0;
  int holding = 0;
  int empty = 0;
  WalkIndices(
      item,
      [&](int, cl_InvItem const* record) {
        if (record && record->m_ItemID == item) {
          count += record->m_Count;
          ++holding;
        } else if (!record || (record->m_Count == 0 && !record->m_Locked)) {
          ++empty;
        }
        return true;
      },
      [&](int, int absent) {
        empty += absent;
        return true;
      });
  if (slots) *slots = holding;
  if (emptySlots) *emptySlots = empty;
  return HoldToInt(count);
}

int cl_Inventory::GetFullItemCnt() const {
  long long count = 0;
  for (auto const& [index, record] : m_Slots) {
    if (record) count += record->m_Count;
  }
  return HoldToInt(count);
}

// The mean fill of the usable slots: with 4 slots of size 20, one holding 20 and one holding 10,
// it is (1 + 0.5) / 4 = 0.375.
float cl_Inventory::GetQuote() const {
  // No usable slot is an empty store, not a division by zero.
  if (m_Slots.empty() || m_MaxSlotCnt <= 0) return 0.0f;
  float sum = 0.0f;
  for (auto const& [index, record] : m_Slots) {
    if (!record || record->m_ItemID == -1) continue;
    int const size = GetSlotSize(record->m_ItemID);
    if (size > 0) sum += static_cast<float>(record->m_Count) / static_cast<float>(size);
  }
  return sum / static_cast<float>(m_MaxSlotCnt);
}

// Room is the capacity of the slots already holding the item plus the empty ones, less what is
// there: at size 20, one slot with 15 pieces and two empty slots leave 3 * 20 - 15 = 45. An item
// of slot size 0 gives its count negated, so callers must expect results below zero.
int cl_Inventory::MaxAddItem(int item) const {
  int holding = 0;
  int empty = 0;
  int const count = GetItemCnt(item, &holding, &empty);
  int const size = GetSlotSize(item);
  if (size <= 0) return HoldToInt(-static_cast<long long>(count));
  return HoldToInt((static_cast<long long>(holding) + empty) * size - count);
}

bool cl_Inventory::CheckRemoveItems(int item, int count) const {
  // Summed in 64 bits and not through GetItemCnt, whose result is held at the int limit.
  long long held = 0;
  WalkIndices(
      item,
      [&](int, cl_InvItem const* record) {
        if (record && record->m_ItemID == item) held += record->m_Count;
        return true;
      },
      [](int, int) { return true; });
  return held >= count;
}

// ---- worth ----

float cl_Inventory::GetValue() const {
  if (!m_pOwner || !m_pOwner->GetOrvelWorld()) return 0.0f;
  float value = 0.0f;
  VisitRecords([&value](int, cl_InvItem const& record) {
    if (record.m_Count <= 0) return;
    if (t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(record.m_ItemID)) {
      value += static_cast<float>(record.m_Count) * info->price;
    }
  });
  return value;
}

float cl_Inventory::GetValueByItemID(int item) const {
  if (!m_pOwner || !m_pOwner->GetOrvelWorld()) return 0.0f;
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
  if (!info) return 0.0f;
  return static_cast<float>(GetItemCnt(item)) * info->price;
}

// Ranks by the worth of the whole holding, not of one piece: 100 pieces at 2 beat a single one at
// 150. The start value of -1 lets an item worth 0 win, so an emptied record can be the answer, and
// on a tie the one visited first stays.
int cl_Inventory::GetMostValuableItemID() const {
  int best = -1;
  float bestValue = -1.0f;
  VisitRecords([&](int, cl_InvItem const& record) {
    float const value = GetValueByItemID(record.m_ItemID);
    if (value > bestValue) {
      bestValue = value;
      best = record.m_ItemID;
    }
  });
  return best;
}

// ---- changes ----

cl_InvItem* cl_Inventory::CreateSlot(int item) {
  if (item < 0 || item >= kItemLimit) {
    services::cl_LogSystem::GetInstance()->LogMessage("Subsystem", services::EN_LOG_MESSAGE_ERROR,
                                                      "Invalid Item added: %d", item);
    return nullptr;
  }
  int freeIndex = -1;
  cl_InvItem* emptied = nullptr;  // the last emptied, unlocked record on the way
  WalkIndices(
      item,
      [&](int index, cl_InvItem* record) {
        if (!record) {
          freeIndex = index;
          return false;
        }
        if (record->m_Count == 0 && !record->m_Locked) emptied = record;
        return true;
      },
      [&](int first, int) {
        freeIndex = first;
        return false;
      });
  if (freeIndex >= 0) {
    auto& slot = m_Slots[freeIndex];
    slot = std::make_unique<cl_InvItem>();
    slot->m_ItemID = item;
    m_bChanged = true;
    return slot.get();
  }
  if (!emptied) return nullptr;
  emptied->m_ItemID = item;
  m_bChanged = true;
  return emptied;
}

// Returns how many pieces found room, which may be fewer than asked. At size 20, adding 30 to a
// slot holding 15 puts 5 there, then 20 and 5 into new slots.
int cl_Inventory::AddItems(int item, int count, float quality) {
  if (count <= 0) return 0;
  int const size = GetSlotSize(item);
  int remaining = count;
  // Locked slots of the item are topped up too: a lock reserves the slot, not its pieces.
  for (auto& [index, record] : m_Slots) {
    if (!record || record->m_ItemID != item || record->m_Count >= size) continue;
    int const taken = static_cast<int>(
        std::min<long long>(remaining, static_cast<long long>(size) - record->m_Count));
    record->Add(taken, quality);
    m_bChanged = true;
    remaining -= taken;
    if (remaining == 0) return count;
  }
  // The size test also ends the loop: at size 0 nothing would be placed, and CreateSlot could hand
  // back the same emptied record again and again.
  while (size >= 1 && remaining > 0) {
    cl_InvItem* record = CreateSlot(item);
    if (!record) break;
    record->m_Count = std::min(size, remaining);
    record->m_Quality = quality;
    m_bChanged = true;
    remaining -= record->m_Count;
  }
  return count - remaining;
}

// `quality` receives the mean of the pieces taken. Taking 8 from 5 at 0.8 in the highest slot and
// 10 at 0.5 below it gives (4 + 1.5) / 8 = 0.6875. Fewer pieces may be removed than asked, and a
// count of 0 or less leaves `quality` untouched.
int cl_Inventory::RemoveItems(int item, int count, float& quality) {
  if (count <= 0) return 0;
  quality = 0.0f;
  float qualitySum = 0.0f;
  int remaining = count;
  // From the highest index down; a slot is left only emptied or with nothing more to take, so
  // one pass does what starting again from the top would.
  for (auto it = m_Slots.end(); it != m_Slots.begin() && remaining > 0;) {
    --it;
    cl_InvItem* record = it->second.get();
    if (!record || record->m_ItemID != item || record->m_Count <= 0) continue;
    int const taken = std::min(record->m_Count, remaining);
    qualitySum += static_cast<float>(taken) * record->m_Quality;
    m_bChanged = true;
    remaining -= taken;
    if (taken == record->m_Count && m_bRemoveEmptySlots && !record->m_Locked) {
      // Only the record goes; its index stays in the map with null, so iterators held here and by
      // TakeAllItems remain valid.
      it->second.reset();
    } else {
      record->Add(-taken, 0.0f);
    }
  }
  int const removed = count - remaining;
  if (removed > 0) quality = qualitySum / static_cast<float>(removed);
  return removed;
}

// Reserves one slot, the first of the item with room left, or else a new one that may stay empty.
// CreateSlot does not hand an emptied locked record to another item.
bool cl_Inventory::LockItem(int item) {
  int const size = GetSlotSize(item);
  for (auto& [index, record] : m_Slots) {
    if (record && record->m_ItemID == item && record->m_Count < size) {
      record->m_Locked = true;
      return true;
    }
  }
  cl_InvItem* record = CreateSlot(item);
  if (!record) return false;
  record->m_Locked = true;
  return true;
}

// Releases all locked slots of the item, whereas LockItem locks one per call.
bool cl_Inventory::UnlockItem(int item) {
  bool unlocked = false;
  for (auto& [index, record] : m_Slots) {
    if (!record || record->m_ItemID != item || !record->m_Locked) continue;
    record->m_Locked = false;
    unlocked = true;
    if (record->m_Count == 0 && m_bRemoveEmptySlots) record.reset();
  }
  return unlocked;
}

int cl_Inventory::RemoveEmptySlots() {
  int removed = 0;
  for (auto& [index, record] : m_Slots) {
    if (record && record->m_Count == 0) {
      record.reset();
      ++removed;
    }
  }
  return removed;
}

// Packs scattered stacks together: everything is tallied and emptied first, then added back item
// by item, since goods returned during the tally could be counted twice. Records that are kept
// still carry their item ID, so AddItems fills those first. The pieces come back with quality 0.
void cl_Inventory::RestockInventory() {
  // The tally of one item is 32-bit (held at its limit): a 16-bit amount would wrap above
  // 32,767 pieces and lose the goods.
  std::map<int32_t, int32_t> totals;
  for (auto it = m_Slots.rbegin(); it != m_Slots.rend(); ++it) {
    std::unique_ptr<cl_InvItem>& record = it->second;
    if (!record) continue;
    int32_t& total = totals[record->m_ItemID];
    total = HoldToInt(static_cast<long long>(total) + record->m_Count);
    record->m_Count = 0;
    record->m_Quality = 0.0f;
    if (m_bRemoveEmptySlots && !record->m_Locked) record.reset();
  }
  for (auto const& [item, total] : totals) AddItems(item, total, 0.0f);
}

// ---- recipes ----

bool cl_Inventory::AddRecipe(cl_Recipe const& recipe) {
  for (auto const& [item, amount] : recipe.GetRecipeList()) AddItems(item, amount, 0.0f);
  return true;
}

bool cl_Inventory::CheckRemoveRecipe(cl_Recipe const& recipe) const {
  for (auto const& [item, amount] : recipe.GetRecipeList()) {
    if (!CheckRemoveItems(item, amount)) return false;
  }
  return true;
}

// Checking the whole recipe first means a shortage takes nothing and leaves `quality` alone. On
// success `quality` is a sum weighted by amount, not a mean: 2 pieces at 0.5 and 3 at 1.0 give
// 4.0.
bool cl_Inventory::RemoveRecipe(cl_Recipe const& recipe, float& quality) {
  if (!CheckRemoveRecipe(recipe)) return false;
  quality = 0.0f;
  for (auto const& [item, amount] : recipe.GetRecipeList()) {
    float mean = 0.0f;
    RemoveItems(item, amount, mean);
    quality += static_cast<float>(amount) * mean;
  }
  return true;
}

// ---- between inventories ----

bool cl_Inventory::TakeAllItems(cl_Inventory* source, bool keepSource) {
  if (!source) return false;
  // Index by index, the source's slots looked up afresh each time: taking from the source (or,
  // when the source is this inventory, adding to it) changes them on the way.
  for (auto it = source->m_Slots.lower_bound(0); it != source->m_Slots.end();) {
    int32_t const index = it->first;
    if (cl_InvItem const* record = it->second.get()) {
      int const item = record->m_ItemID;
      int const added = AddItems(item, record->m_Count, record->m_Quality);
      float quality = 0.0f;
      // The source gives up only as many pieces as found room here.
      if (!keepSource) source->RemoveItems(item, added, quality);
    }
    it = source->m_Slots.upper_bound(index);
  }
  return true;
}

// Each pass takes the item whose holding is worth most in the source. A null source gives -2, and
// a first pass that places nothing gives -1. An empty source gives 0.
int cl_Inventory::TakeAllItemsByValue(cl_Inventory* source, int maxPasses, bool keepSource) {
  if (!source) return -2;
  if (maxPasses <= 0) maxPasses = kUnboundedPasses;
  long long total = 0;
  int added = 0;
  for (int pass = 0; pass < maxPasses; ++pass) {
    int const item = source->GetMostValuableItemID();
    if (item == -1) return added > 0 ? HoldToInt(total) : 0;
    added = AddItems(item, source->GetItemCnt(item), 0.0f);
    if (pass == 0 && added == 0) return -1;
    total += CutToInt(static_cast<double>(GetValueByItemID(item)));
    if (!keepSource && added > 0) {
      float quality = 0.0f;
      source->RemoveItems(item, added, quality);
    }
    // Emptied records left in the source can still be named as most valuable, and their count of 0
    // ends the loop here.
    if (added == 0) break;
  }
  return HoldToInt(total);
}

// The owner sets the price and is told which of its inventories is meant. Without an owner the
// answer is -1, the same value a market gives for a frozen category.
int cl_Inventory::GetAccessPriceTake(int item, int count, cl_OrvelObject* actor) const {
  return m_pOwner ? m_pOwner->GetAccessPriceTake(item, count, actor, m_Type) : -1;
}

int cl_Inventory::GetAccessPriceGive(int item, int count, cl_OrvelObject* actor) const {
  return m_pOwner ? m_pOwner->GetAccessPriceGive(item, count, actor, m_Type) : -1;
}

// ---- savegame ----

bool cl_Inventory::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  // Saving an inventory writes its owner too.
  if (m_pOwner) m_pOwner->CollectObjects(stream);
  return true;
}

bool cl_Inventory::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_bChanged << m_bRemoveEmptySlots;
  stream << m_SlotCapacity << m_MaxSlotCnt << static_cast<int32_t>(m_CapacityType)
         << static_cast<int32_t>(m_Type);
  stream << m_bHidden;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Slots.size()));
  for (auto const& [index, record] : m_Slots) {
    // Null entries are written too, as an index with flag 0, so the map comes back with the same
    // indices.
    stream << index << static_cast<unsigned char>(record ? 1 : 0);
    if (record)
      stream << record->m_ItemID << record->m_Count << record->m_Locked << record->m_Quality;
  }
  stream.WriteLinkID(m_pOwner);
  return true;
}

bool cl_Inventory::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // Cleared before the early return below, so that LinkObjects does not take a link this record
  // never read.
  m_bOwnerLinkRead = false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // Version 0 kept nothing beyond the core node.
  if (version < 1) return true;

  // Everything is read into locals and taken only when the whole record has been read.
  int const header =
      1 + 1 + 4 + (version < 5 ? 4 : 0) + 4 + (version >= 4 ? 8 : 0) + (version > 5 ? 1 : 0) + 4;
  // Covers the fixed fields and the slot count: 23 bytes in version 7, 26 in version 4.
  if (stream.BytesLeft() < header) return false;
  bool changed = true;
  bool removeEmpty = true;
  int32_t capacity = 0;
  int32_t maxSlots = 0;
  int32_t capacityType = m_CapacityType;
  int32_t type = 0;
  bool hidden = m_bHidden;
  stream >> changed >> removeEmpty >> capacity;
  if (version < 5) {
    int32_t dropped = 0;  // a field of layouts before 5 that nothing reads any more
    stream >> dropped;
  }
  stream >> maxSlots;
  if (version >= 4) {
    stream >> capacityType >> type;
  } else {
    // Before 4 neither the capacity rule nor the type was kept.
    capacity = 0;
    type = 0;
  }
  if (version > 5) stream >> hidden;

  unsigned const count = stream._LocalMapLoadSize();
  int const recordBytes = 4 + 4 + 1 + (version >= 7 ? 4 : 0);
  // Each entry holds at least its index and its flag byte: a count beyond that fails before
  // anything is made.
  if (count > static_cast<unsigned>(INT32_MAX) ||
      static_cast<long long>(count) * (4 + 1) > stream.BytesLeft()) {
    return false;
  }
  std::vector<std::pair<int32_t, std::unique_ptr<cl_InvItem>>> slots;
  slots.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    if (stream.BytesLeft() < 4 + 1) return false;
    int32_t index = 0;
    unsigned char present = 0;
    stream >> index >> present;
    if (present > 1) return false;
    std::unique_ptr<cl_InvItem> record;
    if (present) {
      if (stream.BytesLeft() < recordBytes) return false;
      record = std::make_unique<cl_InvItem>();
      stream >> record->m_ItemID >> record->m_Count >> record->m_Locked;
      // Quality came with version 7.
      if (version >= 7) stream >> record->m_Quality;
    }
    slots.emplace_back(index, std::move(record));
  }
  // Version 2 and older had no owner link.
  if (version >= 3) {
    if (stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();
    m_bOwnerLinkRead = true;
  }

  m_bChanged = changed;
  m_bRemoveEmptySlots = removeEmpty;
  m_SlotCapacity = capacity;
  // Set directly and not through SetMaxSlotCnt, so loading drops no records above the limit.
  // WalkIndices passes over such records, but RemoveItems and GetFullItemCnt still reach them.
  m_MaxSlotCnt = maxSlots;
  m_CapacityType = static_cast<en_CapacityType>(capacityType);
  m_Type = static_cast<en_InventoryType>(type);
  m_bHidden = hidden;
  // If an index occurs twice in the data, the later entry replaces the earlier one.
  for (auto& [index, record] : slots) m_Slots[index] = std::move(record);
  return true;
}

bool cl_Inventory::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  // Each link read in Load must be matched by exactly one LinkSerializeable call, or the links of
  // objects after this one would shift.
  if (m_bOwnerLinkRead) {
    m_pOwner = ::yarvo::DynamicCast<cl_OrvelObject>(stream.LinkSerializeable());
    m_bOwnerLinkRead = false;
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
