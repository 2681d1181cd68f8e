// A grid of 1,000 windows losing its first element: RemoveElement takes it out and moves every
// other element up one cell. The anchor is what a caller without it would do: empty the grid and
// register the 999 remaining windows afresh, which places them in the same cells. The counter
// "vs_register_afresh" is our time over the anchor's (median of interleaved rounds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "AnchorRatio.h"
#include "HeadlessGui.h"
#include "playcore/WinGrid.h"

using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_Window;
using yarvo::playcore::cl_WinGrid;

namespace {

constexpr int kGridRemoveElements = 1000;

class cl_GridRemoveFixture {
 public:
  cl_GridRemoveFixture() : m_Gui("gridbench") {
    m_bReady = m_Gui.IsReady();
    if (!m_bReady) return;
    m_spGrid = new cl_WinGrid(0, 0, 10, 10);
    m_spGrid->Show();
    m_bReady = m_spGrid->Init(25, 40, 1, 1, 30, 16);
    for (int i = 0; i < kGridRemoveElements; ++i) {
      m_Windows.emplace_back(new cl_Window(0, 0, 1, 1));
      m_Windows.back()->Show();
    }
    Refill();
  }
  ~cl_GridRemoveFixture() {
    if (m_spGrid) m_spGrid->RemoveAllElements();
    m_Windows.clear();
    m_spGrid = nullptr;
  }

  // The whole grid again, in the windows' order (untimed set-up of each round).
  void Refill() {
    m_spGrid->RemoveAllElements();
    for (auto const& window : m_Windows) m_spGrid->Register(*window, -1, 1, true);
  }

  // Seconds to take the first element out with the reflow.
  double Ours() {
    Refill();
    auto const start = std::chrono::steady_clock::now();
    m_spGrid->RemoveElement(m_Windows.front());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Seconds to empty the grid and register the other 999 windows again.
  double Anchor() {
    Refill();
    auto const start = std::chrono::steady_clock::now();
    m_spGrid->RemoveAllElements();
    for (std::size_t i = 1; i < m_Windows.size(); ++i)
      m_spGrid->Register(*m_Windows[i], -1, 1, true);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  bool m_bReady = false;

 private:
  yarvo::bench::cl_HeadlessGui m_Gui;  // first in, last out: the windows go before the GUI
  cl_SmartPointer<cl_WinGrid> m_spGrid;
  std::vector<cl_SmartPointer<cl_Window>> m_Windows;
};

void BM_GridRemoveFirstOf1000(benchmark::State& state) {
  cl_GridRemoveFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("the GUI could not start");
    return;
  }
  for (auto _ : state) {
    double const seconds = fixture.Ours();
    state.SetIterationTime(seconds);
  }
  state.counters["vs_register_afresh"] = yarvo::bench::MedianRatio(
      [&] { return fixture.Ours(); }, [&] { return fixture.Anchor(); }, 9);
}
BENCHMARK(BM_GridRemoveFirstOf1000)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
