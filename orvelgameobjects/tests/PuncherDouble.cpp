#include "PuncherDouble.h"

namespace puncherdouble {
namespace {

// Watches from the start, so that the tests that clear the notes see every cut after it.
struct st_Install {
  st_Install() { yarvo::orvelgameobjects::cl_TerrainCollisionPuncher::SetObserver(&ms_Recorder); }
  static inline cl_TerrainCollisionPuncher ms_Recorder;
} const g_Install;

}  // namespace
}  // namespace puncherdouble
