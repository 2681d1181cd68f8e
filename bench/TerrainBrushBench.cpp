// One stroke of the terrain tool's default soft brush (radius 2000 world units over quads of 10:
// a grid radius of 200) on a 1024 x 1024 height grid, saving every touched cell into its store
// rect, against writing the same cells' new heights directly, in the same run (and, as a second
// figure, against direct writes that refresh each cell as the brush does).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AnchorRatio.h"
#include "Scene.h"
#include "Terrain.h"
#include "editkit/TerrainTool.h"
#include "kernel/Core.h"

namespace {

using yarvo::cl_SmartPointer;
using yarvo::platform::renderer::cl_StandInScene;
using yarvo::platform::renderer::cl_StandInTerrain;

constexpr int kTerrainBrushGrid = 1024;
constexpr float kQuad = 10.0f;

struct st_BrushData {
  st_BrushData() {
    m_spTerrain = new cl_StandInTerrain();
    m_spTerrain->Init(kTerrainBrushGrid, kTerrainBrushGrid,
                      std::vector<float>(size_t(kTerrainBrushGrid) * kTerrainBrushGrid, 0.0f),
                      kQuad);
    m_spScene = new cl_StandInScene();
    m_spScene->SetTerrain(m_spTerrain);
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    m_OwnWorld = core->FindNode("\\World3D") == nullptr;
    core->RegisterNode(*m_spScene, "\\World3D\\Terrain");
    m_spTool = new yarvo::editkit::cl_TerrainTool();
    m_spTool->Init();
    m_GridRadius = m_spTool->GetGridRadius(*m_spTerrain);
  }
  ~st_BrushData() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    core->UnregisterNode(*m_spScene);
    if (m_OwnWorld) core->UnregisterNode("\\World3D");
  }

  // The tool's stroke at the grid's centre, with a fresh store rect closed at its end.
  double StrokeSeconds() {
    cl_SmartPointer<yarvo::editkit::cl_TerrainHeightStoreRect> rect =
        new yarvo::editkit::cl_TerrainHeightStoreRect();
    float amount = 1.0f;
    return yarvo::bench::CpuSecondsFor(
        [&] {
          m_spTool->ProcessBrushFunction(*rect, yarvo::editkit::TerrainRaiseCallback, {0, 0, 0},
                                         1.0f, &amount);
          rect->FinishStoring();
        },
        1);
  }

  // The same cells, their new heights written directly; with `refresh`, each followed by the
  // refresh of its cells that every brush write makes.
  double DirectSeconds(bool refresh = false) {
    int centre = int(m_spTerrain->WorldToGridX(0.0f)), r = m_GridRadius;
    return yarvo::bench::CpuSecondsFor(
        [&] {
          for (int y = centre - r; y <= centre + r; ++y)
            for (int x = centre - r; x <= centre + r; ++x) {
              float dx = float(x - centre), dy = float(y - centre);
              float d = std::sqrt(dx * dx + dy * dy);
              if (!(d < float(r))) continue;
              float weight = (1.0f - d / float(r)) * 0.1f;
              if (!(weight > 0.0001f)) continue;
              m_spTerrain->SetGridHeight(x, y, m_spTerrain->GetGridHeight(x, y) + weight);
              if (refresh) m_spTerrain->UpdateHeights(x, y, x + 1, y + 1);
            }
        },
        1);
  }

  cl_SmartPointer<cl_StandInTerrain> m_spTerrain;
  cl_SmartPointer<cl_StandInScene> m_spScene;
  cl_SmartPointer<yarvo::editkit::cl_TerrainTool> m_spTool;
  int m_GridRadius = 0;
  bool m_OwnWorld = false;
};

void BM_TerrainBrushStrokeAgainstDirectWrites(benchmark::State& state) {
  st_BrushData data;
  double ours = 0, anchor = 0;
  for (auto _ : state) {
    state.counters["ratio"] =
        yarvo::bench::MedianRatio([&] { return ours = data.StrokeSeconds(); },
                                  [&] { return anchor = data.DirectSeconds(); }, 7);
  }
  // Beside writes that refresh as the brush does: what the brush itself adds.
  state.counters["ratio_refreshed"] = yarvo::bench::MedianRatio(
      [&] { return data.StrokeSeconds(); }, [&] { return data.DirectSeconds(true); }, 7);
  if (data.m_GridRadius != 200) state.SkipWithError("the brush is not the expected size");
  state.counters["grid_radius"] = data.m_GridRadius;
  state.counters["ms_stroke"] = ours * 1000.0;
  state.counters["ms_direct"] = anchor * 1000.0;
}
BENCHMARK(BM_TerrainBrushStrokeAgainstDirectWrites)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
