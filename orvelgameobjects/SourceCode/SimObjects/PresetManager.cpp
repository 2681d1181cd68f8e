/*
 * Registers cl_PresetManager with the class system as an interface under cl_CoreNode.
 */
#include "orvelgameobjects/PresetManager.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_PresetManager, kernel::cl_CoreNode, 0)

}  // namespace yarvo::orvelgameobjects
