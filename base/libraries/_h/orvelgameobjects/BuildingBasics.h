// What code holding only a pointer to a building, or an object that may be one, most often
// needs without the building's whole class: the game object it is, the cast to a building, the
// few questions many callers ask (its record, a locator, its people and carts, the upgrade table
// by name), and the settings and sale-mode types the computer player names. Defined beside
// cl_Building.
#pragma once

#include <array>
#include <cstdint>

namespace yarvo {
class cl_Root;
}
namespace yarvo::drawcore {
class i_Object3D;
}
namespace yarvo::kernel {
class cl_CoreNode;
}
namespace yarvo::playcore {
class cl_LocatorCarrier;
class cl_Position;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Cart;
class cl_Cutscene;
class cl_Dynasty;
class cl_MovingSimObject;
class cl_OrvelObject;
class cl_Room;
struct t_BuildingInfo;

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
// The prototype (a row of "Buildings"); 0 for null.
int BuildingProto(cl_Building const* building);
// The prototype's record; null for null and for a building without one.
t_BuildingInfo const* BuildingRecord(cl_Building const* building);
// The record's class, type, level and sublevel; 0, 0, 1 and 0 for null and for a building
// without a record.
int BuildingClass(cl_Building const* building);
int BuildingType(cl_Building const* building);
int BuildingLevel(cl_Building const* building);
int BuildingSubLevel(cl_Building const* building);
// Not dead and for sale; false for null.
bool BuildingIsBuyable(cl_Building const* building);
// Whether the building works at the hour (-1: the world's hour); false for null.
bool BuildingIsWorkingTime(cl_Building* building, int hour);
// Cancels the productions that no worker serves; nothing for null.
void BuildingCheckProduction(cl_Building* building);
// For a workshop, the character class of the profession of its type; 0 otherwise and for null.
int BuildingCharacterClass(cl_Building const* building);
// 1 for the evangelic church, 0 for the catholic one, -1 for any other building and for null.
int BuildingReligion(cl_Building const* building);
// The value base plus the additions (carts counted for an owned building); 0 for null.
int BuildingValue(cl_Building const* building);
// The room the building is entered by; null for null and for a building without rooms.
cl_Room* BuildingMainRoom(cl_Building const* building);
// The cutscene the building takes part in; null for null and for none.
cl_Cutscene* BuildingCutscene(cl_Building const* building);
// Whether the building has a landing on the water side; false for null.
bool BuildingHasWaterPosition(cl_Building const* building);
// The named locator, as cl_Building::GetLocator finds it; null for a null building.
playcore::cl_Position* BuildingLocator(cl_Building* building, char const* name);
// A random indoor locator of the room (null: of any room), as cl_Building::GetRandomIndoorLocator
// picks it; null for a null building.
playcore::cl_Position* BuildingRandomIndoorLocator(cl_Building* building,
                                                   kernel::cl_CoreNode* room);
// The outdoor locators read from the building's collision file; null for null.
playcore::cl_LocatorCarrier* BuildingLocatorCarrier(cl_Building* building);
// The node whose links are the people and carts stationed at the building; null for null.
kernel::cl_CoreNode* BuildingPeopleNode(cl_Building const* building);
// The carts of the people node (1 land carts, 2 ships, 255 all), and the index-th of them
// counting carts only; 0 and null for a null building.
int BuildingCartCount(cl_Building const* building, int vehicleType);
cl_Cart* BuildingCart(cl_Building const* building, int index);
// Whether the mover may come in; false for a null building.
bool BuildingCanBeEntered(cl_Building* building, cl_MovingSimObject* mover);
// Whether the camera of the dynasty's player may look inside; false for a null building.
bool BuildingCanBeEnteredCamera(cl_Building* building, cl_Dynasty* dynasty);
// The player looks into the room (null: the main room); false for a null building, one without
// indoor scene or without the room.
bool BuildingEnter(cl_Building* building, cl_Room* room);
// Flag n, counting from 1; null outside the flags and for a null building.
drawcore::i_Object3D* BuildingFlag(cl_Building const* building, int n);
// Whether the building owns the upgrade of that row; false for null.
bool BuildingHasUpgrade(cl_Building const* building, int upgrade);
// The lowest row of "BuildingUpgrades" of that name (ASCII case folded); -1 when none.
int BuildingUpgradeID(char const* name);
// Frees the upgrade table read from "BuildingUpgrades" (the library's exit), or empties it so
// that the next use reads it again (every load of the building tables).
void FreeBuildingUpgrades();
void ResetBuildingUpgrades();

}  // namespace yarvo::orvelgameobjects
