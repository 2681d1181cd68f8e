#pragma once

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

// The statistics module is the game's, one for every world of the process, while its data
// belongs to the world in play: the world made or loaded last. Only that world detaches the
// module when it ends, so that a world ending after its successor was loaded (a load into a
// fresh world) leaves the successor its statistics.
void TakeStatistics(cl_OrvelWorld const* world);
// True when `world` was the holder: the holder is then none.
bool ReleaseStatistics(cl_OrvelWorld const* world);

}  // namespace yarvo::orvelgameobjects
