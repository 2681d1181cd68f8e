// What code holding only a pointer to a building, or an object that may be one, most often
// needs without the building's whole class: the game object it is, the cast to a building, and
// the settings and sale-mode types the computer player names. Defined beside cl_Building.
#pragma once

#include <array>
#include <cstdint>

namespace yarvo {
class cl_Root;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_OrvelObject;

// The computer player's settings of a building, one byte each (command code 9 sets them).
using t_AISettings = std::array<uint8_t, 15>;

// How a building changes hands: bought or sold at its price, for nothing, or at the start.
enum en_BuyMode : int32_t {
  BM_NORMAL = 0,
  BM_NOPAY = 1,
  BM_STARTUP = 2,
};

// The building as the game object it is; null for null.
cl_OrvelObject* BuildingObject(cl_Building* building);
cl_OrvelObject const* BuildingObject(cl_Building const* building);
// The object as a building; null for null and for any other object.
cl_Building* AsBuilding(cl_Root* object);
cl_Building const* AsBuilding(cl_Root const* object);

}  // namespace yarvo::orvelgameobjects
