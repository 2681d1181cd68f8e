// What code holding only a pointer to a dynasty most often asks of it, without the dynasty's
// whole class: the game object it is, whether an object is one, and the flags and colour that
// decide how its things are shown and treated. Defined beside cl_Dynasty.
#pragma once

#include <array>

namespace yarvo {
class cl_Root;
}

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_OrvelObject;

// The dynasty as the game object it is; null for null.
cl_OrvelObject* DynastyObject(cl_Dynasty* dynasty);
cl_OrvelObject const* DynastyObject(cl_Dynasty const* dynasty);
// The object as a dynasty; null for null and for any other object.
cl_Dynasty* AsDynasty(cl_Root* object);
// A player's dynasty, local or remote; false for null.
bool DynastyIsPlayer(cl_Dynasty const* dynasty);
// A shadow dynasty; false for null.
bool DynastyIsShadow(cl_Dynasty const* dynasty);
// Red, green, blue, alpha, each 0.0 to 1.0.
std::array<float, 4> const& DynastyColor(cl_Dynasty const& dynasty);

}  // namespace yarvo::orvelgameobjects
