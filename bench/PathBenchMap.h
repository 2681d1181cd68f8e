// The obstacle maps of the path benchmarks: floor with seeded blocks and walls with gaps.
#pragma once

#include <random>
#include <vector>

namespace yarvo::bench {

constexpr unsigned char kFloor = 1, kWall = 12;

// Seeded 3 x 3 blocks on about a tenth of the map, and a vertical wall every 128 cells with a
// gap of 8 cells every 64 rows.
inline std::vector<unsigned char> MakeMap(int n) {
  std::vector<unsigned char> types(static_cast<size_t>(n) * n, kFloor);
  std::mt19937 random(30);
  for (int i = 0; i < n * n / 90; ++i) {
    int const x = static_cast<int>(random() % static_cast<unsigned>(n - 3)),
              y = static_cast<int>(random() % static_cast<unsigned>(n - 3));
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) types[static_cast<size_t>(y + dy) * n + x + dx] = kWall;
  }
  for (int x = 64; x < n; x += 128)
    for (int y = 0; y < n; ++y)
      if (y % 64 >= 8) types[static_cast<size_t>(y) * n + x] = kWall;
  return types;
}

}  // namespace yarvo::bench
