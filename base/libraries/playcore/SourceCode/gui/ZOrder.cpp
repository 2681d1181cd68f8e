// Z-order moves in a front-first list of elements.
#include "ZOrder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace yarvo::playcore {

bool MoveInZOrder(t_ZOrderList& list, i_2DObject& element, EN_2DC_Z_ORDER move, int steps) {
  auto it = std::find_if(list.begin(), list.end(), [&](cl_SmartPointer<i_2DObject> const& entry) {
    return entry.Get() == &element;
  });
  if (it == list.end() || move > EN_ZORDER_BACKWARD) return false;
  int const index = static_cast<int>(std::distance(list.begin(), it));
  int const size = static_cast<int>(list.size());
  // Holds a reference while the entry is out of the list, so the erase cannot drop the last one.
  cl_SmartPointer<i_2DObject> const held(*it);
  // Can run only once per call, since the erase invalidates the iterator. The size was taken
  // before it, so size - 1 is the shortened list's length and inserting there appends.
  auto moveTo = [&](int target) {
    list.erase(it);
    list.insert(std::next(list.begin(), std::clamp(target, 0, size - 1)), held);
  };
  switch (move) {
    case EN_ZORDER_FRONT:
      moveTo(0);
      break;
    case EN_ZORDER_BACK:
      moveTo(size - 1);
      break;
    // A negative step count leaves the element where it is.
    case EN_ZORDER_FORWARD:
      // Widened to 64 bits so that extreme step counts cannot overflow. Index 2 with 3 steps gives
      // -1 and goes to the front.
      if (int64_t{index} - steps <= 0)
        moveTo(0);
      else if (steps == 0)
        return false;
      else if (steps > 0)
        moveTo(index - steps);
      break;
    case EN_ZORDER_BACKWARD:
      if (int64_t{index} + steps >= size - 1)
        moveTo(size - 1);
      else if (steps == 0)
        return false;
      else if (steps > 0)
        moveTo(index + steps);
      break;
  }
  return true;
}

// Writes the index only on a match; after false the caller's value is unchanged.
bool FindZOrderIndex(t_ZOrderList const& list, i_2DObject const* element, int& index) {
  int i = 0;
  for (auto const& entry : list) {
    if (entry.Get() == element) {
      index = i;
      return true;
    }
    ++i;
  }
  return false;
}

}  // namespace yarvo::playcore
