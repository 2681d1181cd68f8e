// The path finder under load: 1,000 requests between seeded pairs of floor cells, all open at
// once, on obstacle maps of 256, 512 and 1024 cells a side, with the navigation mesh on and off
// (the map's AllowSegmenting). Every session runs at the movers' budget of 750 steps a frame and
// is read by a mover that walks each delivered leg at once. Counters: search steps per request
// (the mesh search inside CreatePath included), wall time per request, requests completed and
// failed, and the mesh's precalculation (segments, links and weights) timed apart. No outside
// library searches paths across sessions and frames this way, so there is no anchor beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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
#include "playcore/PathSegmentCaretaker.h"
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
namespace fs = std::filesystem;

constexpr int kRequests = 1000;
constexpr int kPriority = 750;
// Stops a run whose sessions never all end. Sessions still open at this cap count as neither
// completed nor failed, so the two counters can add up to less than kRequests.
constexpr int kPathFinderMaxFrames = 20000;
// A start is moved 12.5 units toward its target before it becomes a cell: requests keep clear
// of the far edges so that it stays on the map.
constexpr int kEdge = 14;

// Totals of one run, which PathFinderRun adds to and never clears, so each run needs a fresh one.
// wallMs spans creating the requests and all frames; precalcMs lies outside it.
struct st_Result {
  double precalcMs = 0.0;
  double wallMs = 0.0;
  long steps = 0;
  int completed = 0;
  int failed = 0;
  int frames = 0;
};

// The observer's untyped argument must point to a long: it is the address of st_Result::steps
// given to SetStepObserver.
void CountStep(void* steps, cl_PathSession*) { ++*static_cast<long*>(steps); }

// Builds the files, scene, world and map, runs all requests and tears everything down again.
// Returns false when a step of the setup fails; requests that fail are only counted in `result`.
bool PathFinderRun(int n, bool mesh, st_Result& result) {
  fs::path const root =
      fs::temp_directory_path() / ("orvelii-finderbench-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "textures");
  yarvo::services::cl_FileSystem::DestroyInstance();
  auto* files = yarvo::services::cl_FileSystem::GetInstance();
  if (!files->Init(root.c_str(), root.c_str(), root.c_str())) return false;
  std::vector<unsigned char> const types = yarvo::bench::MakeMap(n);
  auto write = [files](char const* name, std::vector<unsigned char> const& bytes) {
    return files->WriteFile(name, bytes.data(), bytes.size());
  };
  // A flat 2 x 2 height image is enough for the scene that InformAboutTerrain needs; the obstacles
  // come from map.bmp alone.
  write("textures/high.bmp",
        cl_PathTerrainTypeMap::EncodeTypeBitmap(2, 2, std::vector<unsigned char>(4, 0)));
  write("map.bmp", cl_PathTerrainTypeMap::EncodeTypeBitmap(n, n, types));
  yarvo::platform::renderer::InitLib(*yarvo::kernel::cl_Core::GetInstance());
  bool ok = false;
  {
    // The smart pointers live in this inner block so that world, scene and renderer are let go
    // before DestroyRenderer3D below.
    yarvo::cl_SmartPointer<yarvo::drawcore::i_Renderer3D> renderer =
        yarvo::drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
    yarvo::cl_SmartPointer<yarvo::drawcore::i_World3D> world3D =
        renderer ? renderer->CreateWorld(nullptr) : nullptr;
    yarvo::kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "textures/high.bmp");
    yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> scene =
        world3D ? world3D->CreateScene(description, 0, 0) : nullptr;
    yarvo::cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
    world->SetRenderable(false);
    auto* finder = scene && world->Init()
                       ? yarvo::DynamicCast<cl_PathFinder>(world->GetPathFinder())
                       : nullptr;
    if (finder) {
      finder->InformAboutTerrain(scene, world);
      finder->GetPrefPattern(0)->SetFactor(yarvo::bench::kFloor, 1.0f);
      finder->GetPrefPattern(0)->SetFactor(yarvo::bench::kWall, 0.0f);
      cl_PathTerrainTypeInfo* info = finder->CreateTerrainTypeInfo("BITMAPmap.bmp", 1);
      cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
      if (map) {
        // Set before the caretaker is asked for and before the first request, so that the whole
        // run sees one setting.
        map->AllowSegmenting(mesh);
        ok = true;
        // Done ahead of the requests and under its own clock, so wallMs holds none of it. If it
        // fails, `ok` turns false and no request is made.
        if (mesh) {
          auto const start = std::chrono::steady_clock::now();
          cl_PathSegmentCaretaker* caretaker = finder->GetCaretaker("BITMAPmap.bmp", 0, false);
          ok = caretaker && caretaker->PreCalculateSegmentNodeWeight(1, 0);
          result.precalcMs = yarvo::bench::MillisecondsSince(start);
        }
      }
      if (ok) {
        // The fixed seed gives the runs with and without the mesh the same pairs on the same map,
        // so their counters can be compared.
        std::mt19937 random(32);
        // Draws again until the cell is floor. For n = 256 each coordinate lies in 0 to 241. Start
        // and target are drawn independently, so nothing keeps them from being the same cell.
        auto floor = [&]() {
          for (;;) {
            Cell const c{static_cast<int>(random() % static_cast<unsigned>(n - kEdge)),
                         static_cast<int>(random() % static_cast<unsigned>(n - kEdge))};
            if (types[static_cast<size_t>(c.y) * n + c.x] == yarvo::bench::kFloor) return c;
          }
        };
        std::vector<std::pair<Cell, Cell>> pairs;
        for (int i = 0; i < kRequests; ++i) {
          Cell const from = floor();
          pairs.push_back({from, floor()});
        }
        st_PathFinderTesting::SetStepObserver(*finder, CountStep, &result.steps);
        auto const start = std::chrono::steady_clock::now();
        std::vector<yarvo::cl_SmartPointer<cl_PathSession>> open;
        for (int i = 0; i < kRequests; ++i) {
          yarvo::cl_SmartPointer<cl_PathSession> session = finder->CreatePath(
              i, map->Convert2DTo3D(pairs[i].first), 1, map->Convert2DTo3D(pairs[i].second), 1, 0);
          if (!session) {
            ++result.failed;
            continue;
          }
          // The mesh search has already run inside CreatePath, so its steps are read from the
          // session's grid once, here, and join those the observer counts.
          result.steps += st_PathGridTesting::MeshSearchSteps(*finder->GetGridBySession(session));
          session->StartProcessing(kPriority);
          open.push_back(session);
        }
        // Each pass is one frame: one Update for all sessions, then a read of each open one. If
        // the last session closes in the pass that began with frames at 119, the count ends at
        // 120.
        for (; result.frames < kPathFinderMaxFrames && !open.empty(); ++result.frames) {
          finder->Update();
          for (auto it = open.begin(); it != open.end();) {
            en_PathProcessingState state = EN_PATHSTATE_IDLE;
            int mapID = 1;
            yarvo::services::cl_Vector3 position;
            int left = 0;
            // Takes every leg that is ready in this frame; the first state other than NEXT_ELEMENT
            // ends the loop, be it waiting, finished or an error.
            do {
              left = (*it)->GetNextPathElement(state, mapID, position, false);
            } while (state == EN_PATHSTATE_NEXT_ELEMENT);
            // A finished state with elements still left does not count as arrival; the session
            // stays open and is read again next frame.
            bool const arrived = state == EN_PATHSTATE_FINISHED && left == 0;
            bool const lost = IsPathError(state);
            if (!arrived && !lost) {
              ++it;
              continue;
            }
            (arrived ? result.completed : result.failed) += 1;
            (*it)->Finalize();
            // erase gives the next session, so `it` is advanced only on the path that keeps one.
            // Finalize comes first because erasing drops the reference held here.
            it = open.erase(it);
          }
        }
        result.wallMs = yarvo::bench::MillisecondsSince(start);
        // Takes the pointer into `result` back out of the finder once counting is over.
        st_PathFinderTesting::SetStepObserver(*finder, nullptr, nullptr);
      }
    }
    // Ends the world while the scene and renderer it was set up with are still held.
    world->Exit();
  }
  yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
  yarvo::services::cl_FileSystem::DestroyInstance();
  fs::remove_all(root);
  return ok;
}

// Each iteration sets up the whole world anew, so the benchmark's own time includes setup and
// precalculation; ms_per_request is the figure for the requests alone. The counters show the last
// iteration.
void Requests(benchmark::State& state, int n, bool mesh) {
  yarvo::services::cl_LogCapture quiet;  // a thousand sessions log their starts and failures
  st_Result result;
  for (auto _ : state) {
    result = st_Result();
    if (!PathFinderRun(n, mesh, result)) {
      state.SkipWithError("the path world could not be set up");
      return;
    }
  }
  // Divided by all requests, failed ones included: 300,000 steps give 300 per request, however
  // many arrived.
  state.counters["steps_per_request"] = static_cast<double>(result.steps) / kRequests;
  state.counters["ms_per_request"] = result.wallMs / kRequests;
  state.counters["completed"] = result.completed;
  state.counters["failed"] = result.failed;
  state.counters["frames"] = result.frames;
  if (mesh) state.counters["precalc_ms"] = result.precalcMs;
}

void BM_PathFinder256CellsOnly(benchmark::State& state) { Requests(state, 256, false); }
void BM_PathFinder256WithMesh(benchmark::State& state) { Requests(state, 256, true); }
void BM_PathFinder512CellsOnly(benchmark::State& state) { Requests(state, 512, false); }
void BM_PathFinder512WithMesh(benchmark::State& state) { Requests(state, 512, true); }
void BM_PathFinder1024CellsOnly(benchmark::State& state) { Requests(state, 1024, false); }
void BM_PathFinder1024WithMesh(benchmark::State& state) { Requests(state, 1024, true); }
// One iteration is fixed because a run already averages over 1,000 requests; otherwise the library
// would choose the number of repeats itself.
BENCHMARK(BM_PathFinder256CellsOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PathFinder256WithMesh)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PathFinder512CellsOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PathFinder512WithMesh)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PathFinder1024CellsOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PathFinder1024WithMesh)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
