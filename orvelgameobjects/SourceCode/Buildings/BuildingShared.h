// What the building's source files share.
#pragma once

namespace yarvo::orvelgameobjects {

// The building's child nodes: its people and carts (links), its rooms (children).
inline constexpr char kPeopleNode[] = "Peoples";
inline constexpr char kRoomsNode[] = "Rooms";
// Slots of a building's sale inventory.
inline constexpr int kSellSlots = 4;

}  // namespace yarvo::orvelgameobjects
