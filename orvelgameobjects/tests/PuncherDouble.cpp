#include "PuncherDouble.h"

namespace puncherdouble {

// Registered under the puncher's own class name, which no library of this build has yet.
YARVO_IMPLEMENT_CLASS(cl_TerrainCollisionPuncher, yarvo::orvelgameobjects::i_TerrainCollisionPuncher, 0)

}  // namespace puncherdouble
