// A fog-of-war frame on 512 x 512 cells (reset from the static view, 200 viewer circles of
// radius 3 to 12 cells, the buffer flushed into the shown view, the explored raster updated)
// through cl_FOWGrid, against the same frame on a byte-per-cell raster, the form a user would
// write instead. Counters: microseconds per frame of each side, the ratio of the times, and
// the bytes each keeps for its four rasters. A run fails when the two end in different cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "AnchorRatio.h"
#include "playcore/FOWGrid.h"

namespace {

using yarvo::playcore::cl_FOWGrid;
using yarvo::services::cl_Vector3;

// One seeded set of viewers is drawn into two fogs, cl_FOWGrid through OurFrame and a plain raster
// through cl_ByteFog::Frame, after both got the same static circles. The benchmark times rounds of
// both frames and then compares the visible and explored cells one by one. The circle rule and the
// order of steps in cl_ByteFog must therefore follow those of the grid, or the run fails.
constexpr int kFogOfWarCells = 512;
constexpr float kCellSize = 4.0f;
constexpr int kViewers = 200;
constexpr int kFogOfWarFramesPerRound = 20;

struct st_Viewer {
  cl_Vector3 position;
  float radius;
};

std::vector<st_Viewer> MakeViewers() {
  // The fixed seed gives the same viewers on every run. The braces below also fix the order of the
  // draws: x, then z, then the radius.
  std::mt19937 random(31);
  std::uniform_real_distribution<float> place(0.0f, kFogOfWarCells * kCellSize),
      reach(3.0f * kCellSize, 12.0f * kCellSize);
  std::vector<st_Viewer> viewers;
  for (int i = 0; i < kViewers; ++i)
    viewers.push_back({{place(random), 0.0f, place(random)}, reach(random)});
  return viewers;
}

// The byte raster: one byte per cell, the same circle rule, the same frame.
class cl_ByteFog {
 public:
  cl_ByteFog()
      : m_Static(kFogOfWarCells * kFogOfWarCells),
        m_Dynamic(kFogOfWarCells * kFogOfWarCells),
        m_Buffer(kFogOfWarCells * kFogOfWarCells),
        m_Explored(kFogOfWarCells * kFogOfWarCells) {}
  void AddToStaticView(cl_Vector3 const& position, float radius) {
    Circle(m_Static, position, radius, 0);
  }
  void Frame(std::vector<st_Viewer> const& viewers) {
    std::memcpy(m_Buffer.data(), m_Static.data(), m_Buffer.size());
    for (st_Viewer const& viewer : viewers) {
      Circle(m_Buffer, viewer.position, viewer.radius, 0);
      // The explored circle reaches one cell further than the visible one and goes straight into a
      // raster that no frame clears, so explored cells add up.
      Circle(m_Explored, viewer.position, viewer.radius, 1);
    }
    std::memcpy(m_Dynamic.data(), m_Buffer.data(), m_Dynamic.size());
    // The larger circles already cover what the viewers see; this pass is what carries the static
    // circles into the explored raster.
    for (size_t i = 0; i < m_Explored.size(); ++i) m_Explored[i] |= m_Dynamic[i];
  }
  bool Visible(int x, int y) const {
    return m_Dynamic[static_cast<size_t>(y) * kFogOfWarCells + x] != 0;
  }
  bool Explored(int x, int y) const {
    return m_Explored[static_cast<size_t>(y) * kFogOfWarCells + x] != 0;
  }
  size_t Bytes() const { return 4 * m_Static.size(); }

 private:
  static void Circle(std::vector<uint8_t>& raster, cl_Vector3 const& position, float radius,
                     int larger) {
    int const cx = static_cast<int>(position.x / (kFogOfWarCells * kCellSize) * kFogOfWarCells);
    int const cy = static_cast<int>(position.z / (kFogOfWarCells * kCellSize) * kFogOfWarCells);
    int const r = static_cast<int>(radius / kCellSize) + larger;
    // A radius of 40 gives r = 10, so the circle reaches nine cells from its centre, with outer =
    // 9.5. A radius below one cell with no enlargement gives 0 and draws nothing.
    if (r < 1) return;
    float const outer = static_cast<float>(r - 1) + 0.5f;
    for (int y = std::max(cy - (r - 1), 0); y <= std::min(cy + (r - 1), kFogOfWarCells - 1); ++y) {
      float const dy = static_cast<float>(y - cy);
      // Half the width of this row: with outer = 9.5 the middle row gets n = 9, which is 19 cells,
      // and the row nine away gets sqrt(9.25), cut to 3, which is 7 cells.
      int const n = static_cast<int>(std::sqrt(std::max(outer * outer - dy * dy, 0.0f)));
      int const begin = std::max(cx - n, 0), end = std::min(cx + n + 1, kFogOfWarCells);
      // A circle wholly beyond the left or right edge has no cells here; without the test the
      // negative length would become a huge size.
      if (begin < end)
        std::memset(raster.data() + static_cast<size_t>(y) * kFogOfWarCells + begin, 1,
                    static_cast<size_t>(end - begin));
    }
  }
  std::vector<uint8_t> m_Static, m_Dynamic, m_Buffer, m_Explored;
};

void OurFrame(cl_FOWGrid& fog, std::vector<st_Viewer> const& viewers) {
  fog.ResetDynamicView();
  for (st_Viewer const& viewer : viewers) fog.AddToDynamicView(viewer.position, viewer.radius);
  fog.FlushBuffer();
  fog.UpdateExploredArea();
}

void BM_FogOfWarFrameAgainstByteRaster(benchmark::State& state) {
  std::vector<st_Viewer> const viewers = MakeViewers();
  cl_FOWGrid fog;
  if (!fog.Init({0.0f, 0.0f}, {kFogOfWarCells * kCellSize, kFogOfWarCells * kCellSize},
                kCellSize)) {
    state.SkipWithError("the fog could not be made");
    return;
  }
  fog.TrackExploration(true);
  fog.UseBuffering(true);
  cl_ByteFog bytes;
  // Five circles on the diagonal, at 100, 500, 900, 1300 and 1700.
  for (float x = 100.0f; x < kFogOfWarCells * kCellSize; x += 400.0f) {
    fog.AddToStaticView({x, 0.0f, x}, 40.0f);
    bytes.AddToStaticView({x, 0.0f, x}, 40.0f);
  }
  double ourSeconds = 0.0, byteSeconds = 0.0;
  auto ours = [&] {
    double const s =
        yarvo::bench::SecondsFor([&] { OurFrame(fog, viewers); }, kFogOfWarFramesPerRound);
    ourSeconds += s;
    return s;
  };
  auto anchor = [&] {
    double const s =
        yarvo::bench::SecondsFor([&] { bytes.Frame(viewers); }, kFogOfWarFramesPerRound);
    byteSeconds += s;
    return s;
  };
  int rounds = 0;
  for (auto _ : state) {
    state.counters["ratio"] = yarvo::bench::MedianRatio(ours, anchor, 7);
    // Must equal the round count passed to MedianRatio, since the times per frame divide by it: 7
    // rounds of 20 frames make 140.
    rounds += 7;
  }
  for (int y = 0; y < kFogOfWarCells; ++y) {
    for (int x = 0; x < kFogOfWarCells; ++x) {
      // The viewers stand still, so the last frame of either side can be compared whatever the
      // number of rounds.
      if (fog.GetDynamicView()->Get({x, y}) != bytes.Visible(x, y) ||
          fog.GetExplored()->Get({x, y}) != bytes.Explored(x, y)) {
        state.SkipWithError("the two fogs differ");
        return;
      }
    }
  }
  double const frames = static_cast<double>(rounds) * kFogOfWarFramesPerRound;
  state.counters["us_ours"] = ourSeconds / frames * 1e6;
  state.counters["us_byte_raster"] = byteSeconds / frames * 1e6;
  state.counters["bytes_ours"] = 4.0 * fog.GetStaticView()->GetNumDataElements() * 4;
  state.counters["bytes_byte_raster"] = static_cast<double>(bytes.Bytes());
}
BENCHMARK(BM_FogOfWarFrameAgainstByteRaster)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
