// A property graph's sample step beside its full redraw: one Update of a 512 x 256 chart plotting
// 13 properties (one column of pixels, a segment each, the texture shifted), and the
// RedrawFromDatabase it avoids (the whole chart from its table). The ratio "vs_redraw" is ours
// over the anchor, the median of interleaved rounds.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "AnchorRatio.h"
#include "HeadlessGui.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/PropertyGraph.h"
#include "services/Database.h"

using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_PropertyGraph;
using yarvo::playcore::cl_PropertyGraphManager;

namespace {

constexpr int kProperties = 13;

// Both hooks just report success: the game is here only to carry the graph manager as a module.
class cl_ChartGame : public yarvo::playcore::i_Game {
 public:
  cl_ChartGame() : i_Game(false) {}
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
};

// Brings up renderer, camera, database, game, manager and chart in that order. m_bReady stays
// false if set-up returns early or the chart fails to start, so a benchmark must test it before it
// samples or redraws.
class cl_ChartFixture {
 public:
  cl_ChartFixture() : m_Gui("chartbench") {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    yarvo::drawcore::i_Renderer3D* renderer = yarvo::drawcore::i_Renderer3D::GetInstance();
    if (!m_Gui.IsReady() || !renderer) return;
    core->RegisterNode(*renderer, "\\Renderer");
    m_spCamera = renderer->CreateCamera();
    core->RegisterNode(*m_spCamera, "\\Renderer\\MainCam");
    yarvo::services::cl_Database::Create();
    m_spGame = new cl_ChartGame();
    core->RegisterNode(*m_spGame, "\\Application\\Game");
    m_spManager = new cl_PropertyGraphManager();
    m_spGame->AttachModule("TreeGraphCtrl", *m_spManager);
    m_spNode = new yarvo::kernel::cl_CoreNode();
    m_spNode->SetName("BenchNode");
    for (int i = 0; i < kProperties; ++i) m_spNode->SetValueFloat(Name(i), static_cast<float>(i));
    m_spChart = new cl_PropertyGraph();
    // The bind is tried only when Init succeeded, and the node already carries its 13 values by
    // then.
    m_bReady = m_spChart->Init(265, 65, 512, 256) && m_spChart->BindToNode(m_spNode, "");
    // A full table, so the redraw has every column to draw.
    for (int column = 0; column < 512; ++column) Sample();
  }
  // Undoes the set-up from the chart back, so the chart goes while its manager, node and database
  // still exist. The camera leaves the core before the renderer because its path lies below the
  // renderer's. The null tests cover a constructor that returned early.
  ~cl_ChartFixture() {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    m_spChart = nullptr;
    if (m_spGame) {
      m_spGame->DetachModule("TreeGraphCtrl");
      core->UnregisterNode(*m_spGame);
    }
    m_spManager = nullptr;
    m_spGame = nullptr;
    yarvo::services::cl_Database::DestroyInstance();
    if (m_spCamera) core->UnregisterNode(*m_spCamera);
    m_spCamera = nullptr;
    if (yarvo::drawcore::i_Renderer3D* renderer = yarvo::drawcore::i_Renderer3D::GetInstance())
      core->UnregisterNode(*renderer);
  }

  // Values that stay inside the scale, so no sample rescales.
  void Sample() {
    ++m_Step;
    // Property i swings between i + 0.5 on odd steps and i on even ones: property 12 goes 12.5,
    // 12, 12.5, so all values lie between 0 and 12.5.
    for (int i = 0; i < kProperties; ++i)
      m_spNode->SetValueFloat(Name(i),
                              static_cast<float>(i) + 0.5f * static_cast<float>(m_Step % 2));
    // Called once the 13 values are set, so a column shows a single step.
    m_spChart->Update();
  }
  void Redraw() { m_spChart->RedrawFromDatabase(); }

  bool m_bReady = false;

 private:
  // Each index has its own buffer, so names for different properties can be held together; 3 gives
  // "p03". The index must stay below kProperties. The formatting runs on each call and so counts
  // in the time of a sample.
  static char const* Name(int i) {
    static char names[kProperties][8];
    std::snprintf(names[i], sizeof names[i], "p%02d", i);
    return names[i];
  }
  // First member, so it is built before the pointers below and destroyed after them.
  yarvo::bench::cl_HeadlessGui m_Gui;
  cl_SmartPointer<yarvo::drawcore::i_Camera3D> m_spCamera;
  cl_SmartPointer<cl_ChartGame> m_spGame;
  cl_SmartPointer<cl_PropertyGraphManager> m_spManager;
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> m_spNode;
  cl_SmartPointer<cl_PropertyGraph> m_spChart;
  int m_Step = 0;
};

void BM_PropertyGraphUpdate(benchmark::State& state) {
  cl_ChartFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("no chart");
    return;
  }
  for (auto _ : state) fixture.Sample();
  // Both sides pass the same count of 20, so the quotient compares one sample with one redraw. The
  // sample's side includes setting the 13 values as well as Update.
  state.counters["vs_redraw"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::SecondsFor([&] { fixture.Sample(); }, 20); },
      [&] { return yarvo::bench::SecondsFor([&] { fixture.Redraw(); }, 20); });
}
BENCHMARK(BM_PropertyGraphUpdate)->Unit(benchmark::kMicrosecond);

void BM_PropertyGraphRedrawFromDatabase(benchmark::State& state) {
  cl_ChartFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("no chart");
    return;
  }
  // Redraw changes neither the node nor m_Step, so each pass draws the same samples the
  // constructor took.
  for (auto _ : state) fixture.Redraw();
}
BENCHMARK(BM_PropertyGraphRedrawFromDatabase)->Unit(benchmark::kMicrosecond);

}  // namespace
