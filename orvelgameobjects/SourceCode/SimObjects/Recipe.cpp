/*
 * Keeps a recipe's ingredients as amounts by item, both held in 16 bits.
 */
#include "orvelgameobjects/Recipe.h"

#include <iterator>

namespace yarvo::orvelgameobjects {

bool cl_Recipe::Modify(int item, int amount, bool /*flag*/) {
  // An item not yet listed starts at 0, so 5 and then -2 leave 3. An entry that reaches 0 stays
  // and still counts in ItemsCount.
  int16_t& entry = m_Items[static_cast<int16_t>(item)];
  entry = static_cast<int16_t>(entry + amount);
  return true;
}

int16_t cl_Recipe::ItemsCount() const { return static_cast<int16_t>(m_Items.size()); }

// Outside the range it returns -1 and leaves amount untouched.
int cl_Recipe::GetItemByPos(int position, int& amount) const {
  if (position < 0 || position >= ItemsCount()) return -1;
  auto it = std::next(m_Items.begin(), position);
  amount = it->second;
  return it->first;
}

int16_t cl_Recipe::Amount(int item) const {
  auto it = m_Items.find(static_cast<int16_t>(item));
  return it == m_Items.end() ? 0 : it->second;
}

}  // namespace yarvo::orvelgameobjects
