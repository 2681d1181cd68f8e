// The z-order of a front-first list of elements, as containers keep their children and the
// window manager its top-level elements.
#pragma once

#include <list>

#include "playcore/2DObject.h"

namespace yarvo::playcore {

using t_ZOrderList = std::list<cl_SmartPointer<i_2DObject>>;

// Moves the element to the front or back, or by steps toward either; false when it is not in
// the list, the move is unknown, or a move by steps has 0 steps and does not reach an end.
bool MoveInZOrder(t_ZOrderList& list, i_2DObject& element, EN_2DC_Z_ORDER move, int steps);
// The element's place from the front (0 in front); false when it is not in the list.
bool FindZOrderIndex(t_ZOrderList const& list, i_2DObject const* element, int& index);

}  // namespace yarvo::playcore
