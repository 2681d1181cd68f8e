// The data pack's sample towns, Ashford and Brookby, as the movement benchmarks walk them: the
// cells reachable from open ground by Ashford (the towns' streets and the land between them, not
// the closed yards of the buildings) and open spots spread over a town by mover and leg, the same
// for every side a benchmark times.
#pragma once

#include <cstddef>
#include <vector>

#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"

namespace sampletowns {

using yarvo::services::cl_Vector3;
using Cell = yarvo::services::tc_Vector2<int>;

// The towns' centres, how far from them the movers' spots lie, and open ground by Ashford from
// which the walkable cells are found.
inline cl_Vector3 const kTowns[2] = {cl_Vector3(-2200, 0, 0), cl_Vector3(2200, 0, 0)};
inline constexpr unsigned kTownReach = 700;
inline cl_Vector3 const kOpenGround(-2480, 0, -560);

// One byte a cell, 1 where a mover of the pattern can walk from the open ground.
inline std::vector<unsigned char> FindOpenGround(yarvo::playcore::cl_PathTerrainTypeMap const& map,
                                                 yarvo::playcore::cl_PathTerrainTypeInfo& info,
                                                 int pattern) {
  int const width = map.GetWidth(), height = map.GetHeight();
  std::vector<unsigned char> open(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  auto cellOpen = [&](Cell c) -> unsigned char& {
    return open[static_cast<size_t>(c.y) * width + c.x];
  };
  std::vector<Cell> pending{map.Convert3DTo2D(kOpenGround)};
  cellOpen(pending[0]) = 1;
  while (!pending.empty()) {
    Cell const here = pending.back();
    pending.pop_back();
    for (Cell const step : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
      Cell const next{here.x + step.x, here.y + step.y};
      if (next.x < 0 || next.y < 0 || next.x >= width || next.y >= height || cellOpen(next))
        continue;
      if (!info.IsPositionValid(map.Convert2DTo3D(next), pattern)) continue;
      cellOpen(next) = 1;
      pending.push_back(next);
    }
  }
  return open;
}

// An open spot of the town, spread over it by the mover and its leg.
inline cl_Vector3 TownSpot(yarvo::playcore::cl_PathTerrainTypeMap const& map,
                           std::vector<unsigned char> const& open, int town, int mover, int leg) {
  for (unsigned k = 0; k < 4096; ++k) {
    unsigned const mix = static_cast<unsigned>(mover) * 2654435761u +
                         (static_cast<unsigned>(leg) * 16u + k) * 40503u;
    cl_Vector3 const spot =
        kTowns[town] +
        cl_Vector3(static_cast<float>(mix % (2 * kTownReach)) - kTownReach, 0.0f,
                   static_cast<float>((mix / 1400u) % (2 * kTownReach)) - kTownReach);
    Cell const cell = map.Convert3DTo2D(spot);
    if (open[static_cast<size_t>(cell.y) * map.GetWidth() + cell.x]) return map.Convert2DTo3D(cell);
  }
  return kOpenGround;
}

}  // namespace sampletowns
