// A bag of goods: item identifiers with their amounts. The item table keeps the components of
// every producible item as one; production, the computer players and the inventories count
// and compare them. A value type with its own small record.
#pragma once

#include <cstdint>
#include <map>

namespace yarvo::kernel {
class cl_SerializeStream;
}

namespace yarvo::orvelgameobjects {

class cl_Inventory;

class cl_Recipe {
 public:
  using t_ItemMap = std::map<int16_t, int16_t>;

  // Amounts are 16-bit; every sum, difference and product is held at the 16-bit limits instead
  // of wrapping, so a stock of 40,000 reads 32,767 and never a negative amount.
  static constexpr int kMaxAmount = INT16_MAX;
  static constexpr int kMinAmount = INT16_MIN;
  static int16_t Saturate(long long amount);

  cl_Recipe() = default;
  // The goods of the inventory's slots (none for null).
  explicit cl_Recipe(cl_Inventory const* inventory);
  explicit cl_Recipe(cl_Recipe const* other);
  cl_Recipe(cl_Recipe const& other) = default;
  cl_Recipe& operator=(cl_Recipe const& other) = default;
  // Not virtual: recipes are held by value.
  ~cl_Recipe() = default;

  void Clear() { m_Items.clear(); }
  bool IsEmpty() const { return m_Items.empty(); }
  int16_t ItemsCount() const;
  int16_t TotalAmount() const;
  int16_t Amount(int item) const;
  // The item of the entry at `position` in ascending order and its amount; -1 (and `amount`
  // untouched) when there is no such position.
  int GetItemByPos(int position, int& amount) const;
  t_ItemMap const& GetRecipeList() const { return m_Items; }

  // Adds the amount to the item's entry, creating the entry when absent. `flag` changes nothing.
  // Entries that reach 0 or go below stay.
  bool Modify(int item, int amount, bool flag);
  cl_Recipe& operator+=(cl_Recipe const& other);
  // Each slot's item and count; nothing for null.
  cl_Recipe& operator+=(cl_Inventory const* inventory);
  cl_Recipe& operator-=(cl_Recipe const& other);
  cl_Recipe& operator*=(int factor);
  cl_Recipe operator*(int factor) const;
  bool operator==(cl_Recipe const& other) const { return m_Items == other.m_Items; }

  // Whether this recipe holds at least the other's amount of each of its items.
  bool CanBeRemoved(cl_Recipe const& other) const;
  // How many times the other recipe's positive entries fit into this one; 0 when none.
  int ExistingCount(cl_Recipe const& other) const;
  // Subtracts the other's amounts from the items this recipe holds (items only the other holds
  // are ignored); with `erase`, entries at 0 or below go.
  void SubtractExisting(cl_Recipe const& other, bool erase);

  // The tagged entry count, then per entry in ascending order the item and the amount, 2 bytes
  // each, little-endian.
  virtual bool Save(kernel::cl_SerializeStream& stream) const;
  // Merges the record's entries into this recipe, the loaded amounts winning. A record whose
  // count is untagged or promises more entries than the bytes left changes nothing.
  virtual bool Load(kernel::cl_SerializeStream& stream);

 private:
  t_ItemMap m_Items;
};

}  // namespace yarvo::orvelgameobjects
