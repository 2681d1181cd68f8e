// A* of the path grid (cell mode, one expansion a step) against Boost.Graph's astar_search on
// the same graph: 8-connected cells of 256 x 256, 512 x 512 and 1024 x 1024 maps with seeded blocks
// and walls with gaps, every passable cell of factor 1.0, steps of 1 and 1.41, and the grid's own
// heuristic (max + 0.41 min, consistent for these costs). Counters: milliseconds and expanded
// nodes of each side, and the ratio of the times. A run fails when the two path costs differ
// beyond float rounding or when our search hits its closed-node limit.
// A second pair of benchmarks runs whole path-finder sessions (what a mover asks for: made,
// stepped by the finder's frames at the movers' budget and read leg by leg) for 2,000 seeded
// start/goal pairs of floor cells on the 256 and 512 maps, against astar_search for the same
// pairs on the same graph. Counters: milliseconds per pair of each side, the pairs each side
// reached, and the ratio of the times; a run fails when the sides disagree on which pairs
// they reach.
// Boost.Graph's edge iterators trip GCC's maybe-uninitialized analysis inside Boost's own headers.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "AnchorRatio.h"
#include "PathBenchMap.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "playcore/PathFinder.h"
#include "playcore/PathGrid.h"
#include "playcore/PathSession.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/PathTesting.h"
#include "renderer/Renderer.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace {

using namespace yarvo::playcore;
using Cell = yarvo::services::tc_Vector2<int>;
using yarvo::bench::kFloor;
using yarvo::bench::kWall;
using yarvo::bench::MakeMap;
namespace fs = std::filesystem;

// The same graph for Boost: an edge from each passable cell to each passable neighbour.
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct st_FoundGoal {};

class cl_Heuristic : public boost::astar_heuristic<Graph, float> {
 public:
  cl_Heuristic(int n, Cell goal) : m_N(n), m_Goal(goal) {}
  float operator()(Vertex v) const {
    return cl_PathGrid::Heuristic({static_cast<int>(v) % m_N, static_cast<int>(v) / m_N}, m_Goal);
  }

 private:
  int m_N;
  Cell m_Goal;
};

class cl_GoalVisitor : public boost::default_astar_visitor {
 public:
  cl_GoalVisitor(Vertex goal, long* examined) : m_Goal(goal), m_pExamined(examined) {}
  void examine_vertex(Vertex v, Graph const&) {
    ++*m_pExamined;
    // astar_search stops only by an exception from its visitor; this one never leaves the
    // benchmark's own anchor code.
    if (v == m_Goal) throw st_FoundGoal();
  }

 private:
  Vertex m_Goal;
  long* m_pExamined;
};

struct st_Scenario {
  int n;
  Cell start, goal;
  std::vector<unsigned char> types;
  Graph graph;
};

std::unique_ptr<st_Scenario> MakeScenario(int n) {
  auto scenario = std::make_unique<st_Scenario>();
  scenario->n = n;
  scenario->start = {2, n / 2 + 3};
  scenario->goal = {n - 3, n / 2 - 5};
  scenario->types = MakeMap(n);
  for (Cell c : {scenario->start, scenario->goal})
    scenario->types[static_cast<size_t>(c.y) * n + c.x] = kFloor;
  scenario->graph = Graph(static_cast<size_t>(n) * n);
  static int const offsets[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                    {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
  auto passable = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < n && y < n &&
           scenario->types[static_cast<size_t>(y) * n + x] == kFloor;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (!passable(x, y)) continue;
      for (auto const& o : offsets) {
        if (!passable(x + o[0], y + o[1])) continue;
        boost::add_edge(
            static_cast<Vertex>(y * n + x), static_cast<Vertex>((y + o[1]) * n + x + o[0]),
            cl_PathGrid::Cost({x, y}, {x + o[0], y + o[1]}, 1.0f, false), scenario->graph);
      }
    }
  return scenario;
}

// A world with the stand-in renderer's terrain, and the map as a bitmap in a folder of its own.
struct st_OurSide {
  fs::path root;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Renderer3D> renderer;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_World3D> world3D;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> scene;
  yarvo::cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  std::unique_ptr<cl_PathGrid> grid;
  long expanded = 0;

  bool Init(st_Scenario const& s) {
    root = fs::temp_directory_path() / ("orvelii-pathbench-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "textures");
    auto write = [this](char const* name, std::vector<unsigned char> const& bytes) {
      return yarvo::services::cl_FileSystem::GetInstance()->WriteFile(name, bytes.data(),
                                                                      bytes.size());
    };
    yarvo::services::cl_FileSystem::DestroyInstance();
    if (!yarvo::services::cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(),
                                                             root.c_str()))
      return false;
    write("textures/high.bmp",
          cl_PathTerrainTypeMap::EncodeTypeBitmap(2, 2, std::vector<unsigned char>(4, 0)));
    write("map.bmp", cl_PathTerrainTypeMap::EncodeTypeBitmap(s.n, s.n, s.types));
    yarvo::platform::renderer::InitLib(*yarvo::kernel::cl_Core::GetInstance());
    renderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
    world3D = renderer ? renderer->CreateWorld(nullptr) : nullptr;
    if (!world3D) return false;
    yarvo::kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "textures/high.bmp");
    scene = world3D->CreateScene(description, 0, 0);
    world->SetRenderable(false);
    if (!scene || !world->Init()) return false;
    auto* finder = yarvo::DynamicCast<cl_PathFinder>(world->GetPathFinder());
    if (!finder) return false;
    finder->InformAboutTerrain(scene, world);
    cl_PathTerrainTypeInfo* info = finder->CreateTerrainTypeInfo("BITMAPmap.bmp", 1);
    if (!info) return false;
    info->GetMap()->AllowSegmenting(false);  // the cell search alone, as Boost runs it
    finder->GetPrefPattern(0)->SetFactor(kFloor, 1.0f);
    finder->GetPrefPattern(0)->SetFactor(kWall, 0.0f);
    grid.reset(st_PathGridTesting::CreateGrid(*finder, 1, 0));
    if (!grid) return false;
    st_PathGridTesting::SetExpansionObserver(
        *grid, [](void* count, int, int, float) { ++*static_cast<long*>(count); }, &expanded);
    return true;
  }
  ~st_OurSide() {
    grid.reset();
    world->Exit();
    scene = nullptr;
    world3D = nullptr;
    renderer = nullptr;
    yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(root);
  }
};

void PathGridCompare(benchmark::State& state, int n) {
  std::unique_ptr<st_Scenario> const s = MakeScenario(n);
  st_OurSide ours;
  if (!ours.Init(*s)) {
    state.SkipWithError("the path world could not be set up");
    return;
  }
  float ourCost = -1.0f, theirCost = -1.0f;
  long theirExpanded = 0;
  bool limitHit = false;
  std::vector<double> ourTimes, theirTimes;
  std::vector<float> distances(static_cast<size_t>(n) * n);
  Vertex const goal = static_cast<Vertex>(s->goal.y * n + s->goal.x);
  auto runOurs = [&] {
    ours.expanded = 0;
    auto const start = std::chrono::steady_clock::now();
    cl_PathGridData* found = ours.grid->FindPathDirect(s->start, s->goal, 0.0f);
    double const ms = ourTimes.emplace_back(yarvo::bench::MillisecondsSince(start));
    if (!found) {
      limitHit = true;
    } else {
      ourCost = found->GetCompletionCost();
    }
    return ms;
  };
  auto runTheirs = [&] {
    theirExpanded = 0;
    auto const start = std::chrono::steady_clock::now();
    try {
      boost::astar_search(s->graph, static_cast<Vertex>(s->start.y * n + s->start.x),
                          cl_Heuristic(n, s->goal),
                          boost::visitor(cl_GoalVisitor(goal, &theirExpanded))
                              .distance_map(boost::make_iterator_property_map(
                                  distances.begin(), boost::get(boost::vertex_index, s->graph))));
    } catch (st_FoundGoal const&) {
    }
    theirCost = distances[goal];
    return theirTimes.emplace_back(yarvo::bench::MillisecondsSince(start));
  };
  for (auto _ : state) state.counters["ratio"] = yarvo::bench::MedianRatio(runOurs, runTheirs, 5);
  if (limitHit) {
    state.SkipWithError("our search hit its closed-node limit");
    return;
  }
  if (std::abs(ourCost - theirCost) > 1e-4f * theirCost) {
    state.SkipWithError("the path costs differ");
    return;
  }
  state.counters["cost"] = ourCost;
  state.counters["ms_ours"] =
      std::accumulate(ourTimes.begin(), ourTimes.end(), 0.0) / double(ourTimes.size());
  state.counters["ms_boost_astar"] =
      std::accumulate(theirTimes.begin(), theirTimes.end(), 0.0) / double(theirTimes.size());
  state.counters["expanded_ours"] = static_cast<double>(ours.expanded);
  state.counters["expanded_boost"] = static_cast<double>(theirExpanded);
}

void BM_PathGrid256AgainstBoostAStar(benchmark::State& state) { PathGridCompare(state, 256); }
BENCHMARK(BM_PathGrid256AgainstBoostAStar)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PathGrid512AgainstBoostAStar(benchmark::State& state) { PathGridCompare(state, 512); }
BENCHMARK(BM_PathGrid512AgainstBoostAStar)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PathGrid1024AgainstBoostAStar(benchmark::State& state) { PathGridCompare(state, 1024); }
BENCHMARK(BM_PathGrid1024AgainstBoostAStar)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- sessions for many pairs ----

constexpr int kPairs = 2000;
constexpr int kSessionBudget = 750;  // search steps a session takes a frame, as the movers ask
constexpr int kPathGridMaxFrames = 20000;
// Starts are moved a little toward their goals before they become cells: pairs keep clear of
// the far edges so that they stay on the map.
constexpr int kPairEdge = 14;

std::vector<std::pair<Cell, Cell>> Pairs(st_Scenario const& s) {
  std::mt19937 random(71);
  auto floor = [&]() {
    for (;;) {
      Cell const c{static_cast<int>(random() % static_cast<unsigned>(s.n - kPairEdge)),
                   static_cast<int>(random() % static_cast<unsigned>(s.n - kPairEdge))};
      if (s.types[static_cast<size_t>(c.y) * s.n + c.x] == kFloor) return c;
    }
  };
  std::vector<std::pair<Cell, Cell>> pairs;
  for (int i = 0; i < kPairs; ++i) {
    Cell const from = floor();
    pairs.push_back({from, floor()});
  }
  return pairs;
}

// Every pair as a session of the finder, all open at once, until each has arrived or failed;
// the sessions that arrived.
int RunSessions(cl_PathFinder& finder, cl_PathTerrainTypeMap& map,
                std::vector<std::pair<Cell, Cell>> const& pairs) {
  std::vector<yarvo::cl_SmartPointer<cl_PathSession>> open;
  for (size_t i = 0; i < pairs.size(); ++i) {
    yarvo::cl_SmartPointer<cl_PathSession> session =
        finder.CreatePath(static_cast<int>(i), map.Convert2DTo3D(pairs[i].first), 1,
                          map.Convert2DTo3D(pairs[i].second), 1, 0);
    if (!session) continue;
    session->StartProcessing(kSessionBudget);
    open.push_back(session);
  }
  int reached = 0;
  for (int frame = 0; frame < kPathGridMaxFrames && !open.empty(); ++frame) {
    finder.Update();
    for (auto it = open.begin(); it != open.end();) {
      en_PathProcessingState state = EN_PATHSTATE_IDLE;
      int mapID = 1;
      yarvo::services::cl_Vector3 position;
      int left = 0;
      do {
        left = (*it)->GetNextPathElement(state, mapID, position, false);
      } while (state == EN_PATHSTATE_NEXT_ELEMENT);
      bool const arrived = state == EN_PATHSTATE_FINISHED && left == 0;
      if (!arrived && !IsPathError(state)) {
        ++it;
        continue;
      }
      reached += arrived;
      (*it)->Finalize();
      it = open.erase(it);
    }
  }
  return reached;
}

void CompareSessions(benchmark::State& state, int n) {
  yarvo::services::cl_LogCapture quiet;  // two thousand sessions log their starts
  std::unique_ptr<st_Scenario> const s = MakeScenario(n);
  st_OurSide ours;
  if (!ours.Init(*s)) {
    state.SkipWithError("the path world could not be set up");
    return;
  }
  auto* finder = yarvo::DynamicCast<cl_PathFinder>(ours.world->GetPathFinder());
  cl_PathTerrainTypeMap* map = finder ? finder->GetMap(1) : nullptr;
  if (!map) {
    state.SkipWithError("the path map could not be read");
    return;
  }
  std::vector<std::pair<Cell, Cell>> const pairs = Pairs(*s);
  std::vector<float> distances(static_cast<size_t>(n) * n);
  int ourReached = 0, theirReached = 0;
  double ourSeconds = 0.0, theirSeconds = 0.0;
  auto runOurs = [&] {
    auto const start = std::chrono::steady_clock::now();
    ourReached = RunSessions(*finder, *map, pairs);
    double const seconds = yarvo::bench::MillisecondsSince(start) / 1000.0;
    ourSeconds += seconds;
    return seconds;
  };
  auto runTheirs = [&] {
    auto const start = std::chrono::steady_clock::now();
    theirReached = 0;
    long examined = 0;
    for (auto const& [from, to] : pairs) {
      Vertex const goal = static_cast<Vertex>(to.y * n + to.x);
      try {
        boost::astar_search(s->graph, static_cast<Vertex>(from.y * n + from.x), cl_Heuristic(n, to),
                            boost::visitor(cl_GoalVisitor(goal, &examined))
                                .distance_map(boost::make_iterator_property_map(
                                    distances.begin(), boost::get(boost::vertex_index, s->graph))));
      } catch (st_FoundGoal const&) {
      }
      theirReached += distances[goal] < std::numeric_limits<float>::max();
    }
    double const seconds = yarvo::bench::MillisecondsSince(start) / 1000.0;
    theirSeconds += seconds;
    return seconds;
  };
  constexpr int kRounds = 3;
  for (auto _ : state)
    state.counters["ratio"] = yarvo::bench::MedianRatio(runOurs, runTheirs, kRounds);
  if (ourReached != theirReached) {
    state.SkipWithError("the two sides reached different numbers of pairs");
    return;
  }
  state.counters["pairs_reached"] = ourReached;
  state.counters["ms_per_pair_ours"] = ourSeconds * 1000.0 / (kRounds * kPairs);
  state.counters["ms_per_pair_boost_astar"] = theirSeconds * 1000.0 / (kRounds * kPairs);
}

void BM_PathSessions2000On256AgainstBoostAStar(benchmark::State& state) {
  CompareSessions(state, 256);
}
BENCHMARK(BM_PathSessions2000On256AgainstBoostAStar)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PathSessions2000On512AgainstBoostAStar(benchmark::State& state) {
  CompareSessions(state, 512);
}
BENCHMARK(BM_PathSessions2000On512AgainstBoostAStar)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
