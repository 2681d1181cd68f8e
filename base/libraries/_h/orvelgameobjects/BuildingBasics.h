// What code holding only a pointer to a building, or an object that may be one, most often
// needs without the building's whole class: the game object it is and the cast to a building.
// Defined beside cl_Building.
#pragma once

namespace yarvo {
class cl_Root;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_OrvelObject;

// The building as the game object it is; null for null.
cl_OrvelObject* BuildingObject(cl_Building* building);
cl_OrvelObject const* BuildingObject(cl_Building const* building);
// The object as a building; null for null and for any other object.
cl_Building* AsBuilding(cl_Root* object);
cl_Building const* AsBuilding(cl_Root const* object);

}  // namespace yarvo::orvelgameobjects
