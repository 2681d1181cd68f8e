// What the building's source files share.
#pragma once

#include "orvelgameobjects/Building.h"

namespace yarvo::orvelgameobjects {

// The computer-player settings of a new building and of one that changes hands.
inline constexpr t_AISettings kDefaultAISettings = {0, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 2, 1, 2};

// The building's child nodes: its people and carts (links), its rooms (children).
inline constexpr char kPeopleNode[] = "Peoples";
inline constexpr char kRoomsNode[] = "Rooms";
// Slots of a building's sale inventory.
inline constexpr int kSellSlots = 4;

}  // namespace yarvo::orvelgameobjects

#include <functional>

#include "services/Maths.h"

namespace yarvo::orvelgameobjects::arrival {

// The ring search of the arrival spots: passes over `tries` candidates on a circle of `radius`
// round `target`, starting at `direction`, spread over `angle` degrees centred on it; each pass
// that finds nothing widens the angle by half, up to 360 degrees, and a pass at 360 that finds
// nothing ends the search. `nextIndex` gives the index of each try (index x angle / `steps`
// - angle / 2 degrees off the direction). The first candidate `accept` takes is the answer;
// false when none.
bool SearchRing(services::cl_Vector3 const& target, services::cl_Vector3 direction, float radius,
                float angle, int steps, int tries, std::function<int(int)> const& nextIndex,
                std::function<bool(services::cl_Vector3 const&)> const& accept,
                services::cl_Vector3& found);

// A mover's stopping place round `target`: a zero angle means 165 degrees; a zero radius the
// mover's loading distance, at most parking x parking x 0.005. n = radius x 6.283 / parking
// candidates a pass (at least one), the first at the index seed mod n; the target itself when
// no pass finds a passable place.
services::cl_Vector3 MoverSpot(services::cl_Vector3 const& target,
                               services::cl_Vector3 const& direction, float radius, float angle,
                               float parking, float loading, int seed,
                               std::function<bool(services::cl_Vector3 const&)> const& passable);

}  // namespace yarvo::orvelgameobjects::arrival
