// A bag of goods: item identifiers with their amounts. The item table keeps the components of
// every producible item as one; production, the computer players and the inventories count
// and compare them. Holds only what the item table uses so far; it grows in place.
#pragma once

#include <cstdint>
#include <map>

namespace yarvo::orvelgameobjects {

class cl_Recipe {
 public:
  using t_ItemMap = std::map<int16_t, int16_t>;

  cl_Recipe() = default;

  // Adds the amount to the item's entry, creating the entry when absent. `flag` changes nothing.
  bool Modify(int item, int amount, bool flag);
  int16_t ItemsCount() const;
  // The item of the entry at `position` in ascending order and its amount; -1 (and `amount`
  // untouched) when there is no such position.
  int GetItemByPos(int position, int& amount) const;
  int16_t Amount(int item) const;
  t_ItemMap const& GetRecipeList() const { return m_Items; }

 private:
  t_ItemMap m_Items;
};

}  // namespace yarvo::orvelgameobjects
