// The world's spatial index beside what a user would pick instead, on the same points and the
// same queries in the same run: a plain linear scan over all objects and Boost.Geometry's R-tree
// (quadratic split, 16 per node), bulk-loaded and filled by inserts. Objects lie spread over the
// world's 200,000-unit square; the queries look 5,000 units around points of that square. `Find`
// appends every object in range; `FindNearest` answers the 8 nearest in range. The counters are the
// median ratios of our time over each anchor's, and the objects found per query (the same on all
// three sides).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "AnchorRatio.h"
#include "playcore/SimObject.h"
#include "playcore/SpacialObjectIndex.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using yarvo::bench::MedianRatio;
using yarvo::playcore::cl_SimObject;
using yarvo::playcore::cl_SpacialObjectIndex;
using yarvo::services::cl_Vector3;

// Half the side of the square: coordinates run from -100,000 to 100,000 on x and z, and the index
// is built with these same bounds.
constexpr int kSpacialIndexExtent = 100000;
constexpr int kSpacialIndexRange = 5000;
constexpr int kNearest = 8;
constexpr int kQueries = 256;

// Objects that take part in the index.
class cl_SpacialIndexIndexedSim : public cl_SimObject {
 public:
  bool UseSpacialObjectIndex() override { return true; }
};

using t_Point = bg::model::point<float, 2, bg::cs::cartesian>;
using t_Box = bg::model::box<t_Point>;
using t_SpacialIndexValue = std::pair<t_Point, int>;
using t_RTree = bgi::rtree<t_SpacialIndexValue, bgi::quadratic<16>>;

// A linear congruential step: the unsigned product wraps at 32 bits, which C++ defines. The shift
// drops the low bits, which repeat soonest in such a generator, and leaves at most 24 bits, so the
// cast to int is never negative. A shifted value of 250,000 gives 250,000 % 200,000 = 50,000, less
// 100,000 is -50,000, and the result is -49,999.75. The caller's seed advances with each call.
float SpacialIndexCoordinate(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(static_cast<int>(seed >> 8) % (2 * kSpacialIndexExtent) -
                            kSpacialIndexExtent) +
         0.25f;
}

// Callers compare this with the squared range, so no root is taken. Points and queries all have y
// = 0, so the result agrees with the distance on x and z that the tree searches compute.
float Squared(cl_Vector3 const& a, cl_Vector3 const& b) { return (a - b).ScalarSquared(); }

// One set of points held in four forms: the index, a flat list and two R-trees. An object's place
// in `points` is also the number stored beside its point in both trees. `sims` holds the
// references that keep the indexed objects alive.
struct st_SpacialIndexScene {
  explicit st_SpacialIndexScene(int count)
      : index(-kSpacialIndexExtent, -kSpacialIndexExtent, kSpacialIndexExtent,
              kSpacialIndexExtent) {
    // The fixed start makes the scenes nest: the first 1,000 points of each larger scene are those
    // of the smallest. The queries are drawn after the points from the same sequence, so they
    // differ from scene to scene.
    uint32_t seed = 7;
    std::vector<t_SpacialIndexValue> values;
    for (int i = 0; i < count; ++i) {
      // Drawn once and then handed to every side, so all of them search the same point whichever
      // coordinate the compiler evaluates first.
      cl_Vector3 const position(SpacialIndexCoordinate(seed), 0.0f, SpacialIndexCoordinate(seed));
      yarvo::cl_SmartPointer<cl_SpacialIndexIndexedSim> sim = new cl_SpacialIndexIndexedSim();
      sim->SetPosition(position);
      index.UpdatePos(sim);
      sims.push_back(sim);
      points.push_back(position);
      values.emplace_back(t_Point(position.x, position.z), i);
    }
    rtree = std::make_unique<t_RTree>(values.begin(), values.end());  // packed, as a user loads it
    // Filled one insert at a time, as a game would file objects that appear one by one.
    inserted = std::make_unique<t_RTree>();
    for (t_SpacialIndexValue const& value : values) inserted->insert(value);
    for (int i = 0; i < kQueries; ++i)
      queries.emplace_back(SpacialIndexCoordinate(seed), 0.0f, SpacialIndexCoordinate(seed));
  }
  // `sims` is declared after `index` and is therefore destroyed before it. Taking each object out
  // here, while both still exist, means none is released while still filed.
  ~st_SpacialIndexScene() {
    for (auto& sim : sims) index.Remove(sim);
  }

  cl_SpacialObjectIndex index;
  std::vector<yarvo::cl_SmartPointer<cl_SpacialIndexIndexedSim>> sims;
  std::vector<cl_Vector3> points;
  std::unique_ptr<t_RTree> rtree;
  std::unique_ptr<t_RTree> inserted;
  std::vector<cl_Vector3> queries;
};

// All three scenes are built on the first call, whatever the count, and kept until the program
// ends, so repeated runs of a benchmark pay nothing for setup. A count between the sizes gets the
// next larger scene: 5,000 would run on 10,000 objects.
st_SpacialIndexScene& Scene(int count) {
  static st_SpacialIndexScene tiny(1000);
  static st_SpacialIndexScene small(10000);
  static st_SpacialIndexScene large(100000);
  return count > 10000 ? large : count > 1000 ? small : tiny;
}

// ---- range: every object within kSpacialIndexRange ----

size_t SpacialIndexFindOurs(st_SpacialIndexScene& scene, cl_Vector3 const& centre,
                            std::vector<cl_SimObject*>& out) {
  // `Find` appends, so without this the size returned would include the hits of earlier queries.
  out.clear();
  scene.index.Find(out, centre, kSpacialIndexRange, 1 << 30, 0, nullptr);
  return out.size();
}

size_t FindLinear(st_SpacialIndexScene& scene, cl_Vector3 const& centre, std::vector<int>& out) {
  out.clear();
  float const limit = static_cast<float>(kSpacialIndexRange) * kSpacialIndexRange;
  for (size_t i = 0; i < scene.points.size(); ++i) {
    // The edge counts as inside: an offset of 3,000 by 4,000 gives 9,000,000 + 16,000,000 =
    // 25,000,000, exactly the limit, and is kept. The tree searches use the same rule, or the
    // totals could differ.
    if (Squared(scene.points[i], centre) <= limit) out.push_back(static_cast<int>(i));
  }
  return out.size();
}

size_t FindTree(t_RTree const& tree, cl_Vector3 const& centre,
                std::vector<t_SpacialIndexValue>& out) {
  out.clear();
  float const limit = static_cast<float>(kSpacialIndexRange) * kSpacialIndexRange;
  t_Box const box(t_Point(centre.x - kSpacialIndexRange, centre.z - kSpacialIndexRange),
                  t_Point(centre.x + kSpacialIndexRange, centre.z + kSpacialIndexRange));
  // The box lets the tree skip whole branches; the second test only filters single values and cuts
  // the box's corners. An offset of 4,000 by 4,000 lies in the box, but its 32,000,000 exceeds
  // 25,000,000 and it is dropped.
  tree.query(bgi::intersects(box) && bgi::satisfies([&](t_SpacialIndexValue const& v) {
               float const dx = bg::get<0>(v.first) - centre.x, dz = bg::get<1>(v.first) - centre.z;
               return dx * dx + dz * dz <= limit;
             }),
             std::back_inserter(out));
  return out.size();
}

// ---- nearest: the kNearest nearest within kSpacialIndexRange ----

size_t NearestOurs(st_SpacialIndexScene& scene, cl_Vector3 const& centre,
                   std::vector<cl_SimObject*>& out) {
  out.clear();
  scene.index.FindNearest(out, centre, kSpacialIndexRange, kNearest, 0, nullptr);
  return out.size();
}

size_t NearestLinear(st_SpacialIndexScene& scene, cl_Vector3 const& centre,
                     std::vector<std::pair<float, int>>& out) {
  out.clear();
  float const limit = static_cast<float>(kSpacialIndexRange) * kSpacialIndexRange;
  for (size_t i = 0; i < scene.points.size(); ++i) {
    float const d = Squared(scene.points[i], centre);
    if (d <= limit) out.emplace_back(d, static_cast<int>(i));
  }
  // With three hits in range `keep` is 3; sorting up to a fixed eighth place would run past the
  // end. Pairs order by distance first, then by index, so ties resolve the same way each time.
  size_t const keep = std::min<size_t>(out.size(), kNearest);
  std::partial_sort(out.begin(), out.begin() + static_cast<long>(keep), out.end());
  out.resize(keep);
  return out.size();
}

size_t NearestTree(t_RTree const& tree, cl_Vector3 const& centre,
                   std::vector<t_SpacialIndexValue>& out) {
  out.clear();
  float const limit = static_cast<float>(kSpacialIndexRange) * kSpacialIndexRange;
  // Cutting by range afterwards loses nothing: if only five objects are in range, they are among
  // the eight nearest, and the other three are erased below.
  tree.query(bgi::nearest(t_Point(centre.x, centre.z), kNearest), std::back_inserter(out));
  // The R-tree answers the nearest whatever their distance: those beyond the range go.
  std::erase_if(out, [&](t_SpacialIndexValue const& v) {
    float const dx = bg::get<0>(v.first) - centre.x, dz = bg::get<1>(v.first) - centre.z;
    return dx * dx + dz * dz > limit;
  });
  return out.size();
}

// These four wrappers share one signature, so the packed and the inserted tree's searches fit the
// single `RTree` type parameter of SpacialIndexCompare.
size_t FindRTree(st_SpacialIndexScene& scene, cl_Vector3 const& centre,
                 std::vector<t_SpacialIndexValue>& out) {
  return FindTree(*scene.rtree, centre, out);
}
size_t FindInserted(st_SpacialIndexScene& scene, cl_Vector3 const& centre,
                    std::vector<t_SpacialIndexValue>& out) {
  return FindTree(*scene.inserted, centre, out);
}
size_t NearestRTree(st_SpacialIndexScene& scene, cl_Vector3 const& centre,
                    std::vector<t_SpacialIndexValue>& out) {
  return NearestTree(*scene.rtree, centre, out);
}
size_t NearestInserted(st_SpacialIndexScene& scene, cl_Vector3 const& centre,
                       std::vector<t_SpacialIndexValue>& out) {
  return NearestTree(*scene.inserted, centre, out);
}

// Runs `search` over all queries; the objects found in total.
template <class Search, class Out>
size_t AllQueries(st_SpacialIndexScene& scene, Search search, Out& out) {
  size_t found = 0;
  // `out` is reused from query to query; each search clears it first but keeps its capacity, so
  // later queries seldom allocate.
  for (cl_Vector3 const& centre : scene.queries) found += search(scene, centre, out);
  return found;
}

// `LinearOut` must be named by the caller because the linear scan's results differ by query kind;
// the other types are deduced. Only our search runs in the benchmark's timed loop. Each anchor
// then runs once for the check, and the ratios are timed separately.
template <class LinearOut, class Ours, class Linear, class RTree>
void SpacialIndexCompare(benchmark::State& state, Ours ours, Linear linear, RTree rtree,
                         RTree inserted) {
  st_SpacialIndexScene& scene = Scene(static_cast<int>(state.range(0)));
  std::vector<cl_SimObject*> ourOut;
  LinearOut linearOut;
  std::vector<t_SpacialIndexValue> treeOut;
  size_t found = 0;
  for (auto _ : state) found = AllQueries(scene, ours, ourOut);
  size_t const linearFound = AllQueries(scene, linear, linearOut);
  size_t const treeFound = AllQueries(scene, rtree, treeOut);
  size_t const insertedFound = AllQueries(scene, inserted, treeOut);
  // A ratio between sides that found different numbers of objects would mean nothing, so a
  // mismatch ends the whole program instead of skipping one benchmark.
  if (found != linearFound || found != treeFound || found != insertedFound) {
    std::fprintf(stderr, "spatial index bench: found %zu, linear %zu, R-tree %zu\n", found,
                 linearFound, treeFound);
    std::abort();
  }
  // Every side runs the same number of query sweeps per round.
  int const sweeps = 4;
  // The returned closure outlives this call, so it copies `search`, a parameter here, and refers
  // only to `scene` and `out`, which last until the ratios are done.
  auto round = [&](auto search, auto& out) {
    return [&scene, search, &out] {
      return yarvo::bench::CpuSecondsFor(
          [&] { benchmark::DoNotOptimize(AllQueries(scene, search, out)); }, sweeps);
    };
  };
  // Below 1 means our index took less time than the anchor.
  state.counters["vs_rtree"] = MedianRatio(round(ours, ourOut), round(rtree, treeOut));
  state.counters["vs_rtree_inserted"] = MedianRatio(round(ours, ourOut), round(inserted, treeOut));
  // The scan measures every point for every query: at 100,000 objects that is 25.6 million
  // distances a sweep and 102.4 million in a round of four.
  state.counters["vs_linear"] = MedianRatio(round(ours, ourOut), round(linear, linearOut), 3);
  // For `Find`, the circle covers about 0.2% of the square, so roughly 2, 20 and 196 objects are
  // expected at the three sizes, a little fewer because of circles crossing the edge. For
  // `FindNearest` it cannot exceed 8.
  state.counters["found_per_query"] = static_cast<double>(found) / kQueries;
  // An item is one query, not one sweep of 256.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQueries);
}

void BM_SpacialIndexFind(benchmark::State& state) {
  SpacialIndexCompare<std::vector<int>>(state, SpacialIndexFindOurs, FindLinear, FindRTree,
                                        FindInserted);
}
BENCHMARK(BM_SpacialIndexFind)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The linear side keeps the distance beside the index here, since it has to sort by it.
void BM_SpacialIndexFindNearest(benchmark::State& state) {
  SpacialIndexCompare<std::vector<std::pair<float, int>>>(state, NearestOurs, NearestLinear,
                                                          NearestRTree, NearestInserted);
}
BENCHMARK(BM_SpacialIndexFindNearest)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
