/*
 * Keeps a map from item ID to a signed 16-bit amount and does arithmetic on whole sets of goods.
 * Changes to an amount by Modify and the arithmetic operators are computed in 64 bits and clamped
 * through Saturate, so they stop at the limits and do not wrap. An amount that reaches 0 keeps its
 * entry, and SubtractExisting is the one operation that can remove entries. Save and Load pass the
 * map through a stream as a counted list of pairs.
 */
#include "orvelgameobjects/Recipe.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Inventory.h"

namespace yarvo::orvelgameobjects {

namespace {

// One entry of the record: the item and the amount, 2 bytes each.
constexpr int kEntryBytes = 4;

}  // namespace

// The wide parameter lets callers add or multiply first and clamp afterwards; a 16-bit amount
// times an int fits in it.
int16_t cl_Recipe::Saturate(long long amount) {
  return static_cast<int16_t>(std::clamp<long long>(amount, kMinAmount, kMaxAmount));
}

cl_Recipe::cl_Recipe(cl_Inventory const* inventory) { *this += inventory; }

cl_Recipe::cl_Recipe(cl_Recipe const* other) {
  if (other) *this += *other;
}

int16_t cl_Recipe::ItemsCount() const { return Saturate(static_cast<long long>(m_Items.size())); }

int16_t cl_Recipe::TotalAmount() const {
  long long total = 0;
  for (auto const& [item, amount] : m_Items) total += amount;
  return Saturate(total);
}

// The ID is narrowed as in Modify, so both reach the same key; an absent item reads as 0.
int16_t cl_Recipe::Amount(int item) const {
  auto const found = m_Items.find(static_cast<int16_t>(item));
  return found == m_Items.end() ? 0 : found->second;
}

// On a position outside the map the result is -1 and amount is left unwritten.
int cl_Recipe::GetItemByPos(int position, int& amount) const {
  if (position < 0 || static_cast<std::size_t>(position) >= m_Items.size()) return -1;
  auto const entry = std::next(m_Items.begin(), position);
  amount = entry->second;
  return entry->first;
}

// A new item starts at 0 before the amount is added, so even adding 0 creates an entry that
// ItemsCount counts.
bool cl_Recipe::Modify(int item, int amount, bool /*flag*/) {
  int16_t& entry = m_Items[static_cast<int16_t>(item)];
  entry = Saturate(static_cast<long long>(entry) + amount);
  return true;
}

cl_Recipe& cl_Recipe::operator+=(cl_Recipe const& other) {
  if (&other == this) return *this *= 2;
  for (auto const& [item, amount] : other.m_Items) Modify(item, amount, false);
  return *this;
}

cl_Recipe& cl_Recipe::operator+=(cl_Inventory const* inventory) {
  if (inventory) {
    inventory->VisitRecords(
        [this](int, cl_InvItem const& slot) { Modify(slot.m_ItemID, slot.m_Count, false); });
  }
  return *this;
}

// An item held only by the other recipe gets an entry here too and goes down from 0, unlike in
// SubtractExisting.
cl_Recipe& cl_Recipe::operator-=(cl_Recipe const& other) {
  if (&other == this) return *this *= 0;
  for (auto const& [item, amount] : other.m_Items) {
    int16_t& entry = m_Items[item];
    entry = Saturate(static_cast<long long>(entry) - amount);
  }
  return *this;
}

cl_Recipe& cl_Recipe::operator*=(int factor) {
  for (auto& [item, amount] : m_Items) amount = Saturate(static_cast<long long>(amount) * factor);
  return *this;
}

cl_Recipe cl_Recipe::operator*(int factor) const {
  cl_Recipe product(*this);
  product *= factor;
  return product;
}

bool cl_Recipe::CanBeRemoved(cl_Recipe const& other) const {
  return std::all_of(other.m_Items.begin(), other.m_Items.end(),
                     [this](auto const& entry) { return Amount(entry.first) >= entry.second; });
}

// Finds how many whole times the other recipe fits: holding 7 and 9 against 2 and 4 gives 3 and 2,
// so 2. Amounts of 0 or less are skipped, which also avoids dividing by 0.
int cl_Recipe::ExistingCount(cl_Recipe const& other) const {
  int smallest = 0;
  bool any = false;
  for (auto const& [item, amount] : other.m_Items) {
    if (amount <= 0) continue;
    int const quotient = Amount(item) / amount;
    smallest = any ? std::min(smallest, quotient) : quotient;
    any = true;
  }
  return smallest > 0 ? smallest : 0;
}

void cl_Recipe::SubtractExisting(cl_Recipe const& other, bool erase) {
  // A copy first: subtracting a recipe from itself reads the amounts as they were.
  t_ItemMap const subtrahend = other.m_Items;
  for (auto it = m_Items.begin(); it != m_Items.end();) {
    auto const found = subtrahend.find(it->first);
    if (found != subtrahend.end())
      it->second = Saturate(static_cast<long long>(it->second) - found->second);
    // With erase set, entries already at 0 or below go as well, even if the other recipe lacks
    // them.
    if (erase && it->second <= 0) {
      it = m_Items.erase(it);
    } else {
      ++it;
    }
  }
}

bool cl_Recipe::Save(kernel::cl_SerializeStream& stream) const {
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Items.size()));
  for (auto const& [item, amount] : m_Items)
    stream << static_cast<short>(item) << static_cast<short>(amount);
  return true;
}

bool cl_Recipe::Load(kernel::cl_SerializeStream& stream) {
  unsigned const count = stream._LocalMapLoadSize();
  // An untagged count is an older layout's or a damaged one; like a count beyond the bytes left
  // it leaves the recipe as it was.
  if (count > static_cast<unsigned>(INT32_MAX) ||
      static_cast<long long>(count) * kEntryBytes > stream.BytesLeft())
    return false;
  std::vector<std::pair<int16_t, int16_t>> entries(count);
  for (auto& [item, amount] : entries) stream >> item >> amount;
  // Loading merges: a loaded item overwrites its entry, other entries stay, and a repeated item
  // takes its last amount.
  for (auto const& [item, amount] : entries) m_Items[item] = amount;
  return true;
}

}  // namespace yarvo::orvelgameobjects
