/*
 * Registers the terrain decorator interface; its search for near elements reports 0 and leaves the
 * caller's array untouched.
 */
#include "orvelgameobjects/TerrainDecorator.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_TerrainDecorator, kernel::cl_CoreNode, 2)

unsigned int cl_TerrainDecorator::GetNearElements(cl_OrvelWorld*, services::cl_Vector3 const&, float, drawcore::i_Object3D**,
                                                  unsigned int) {
  return 0;
}

}  // namespace yarvo::orvelgameobjects
