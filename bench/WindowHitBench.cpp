// The window under the cursor: 1,000 look-ups of GetWindowByPoint over 200 registered containers
// of 10 windows each, beside the anchor a user would write: a plain loop of ContainsPoint over the
// same 2,200 rectangles, front first, taking the first child hit inside the first container hit.
// The counter "vs_contains_loop" is our time over the anchor's (median of interleaved rounds).
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "HeadlessGui.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"

using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_WinContainer;
using yarvo::playcore::cl_WinCoordinates;
using yarvo::playcore::cl_Window;
using yarvo::playcore::cl_WindowManager;

namespace {

constexpr int kContainers = 200;
constexpr int kChildren = 10;
constexpr int kWindowHitLookUps = 1000;

struct st_Box {
  cl_WinCoordinates m_Rect;
  std::vector<cl_WinCoordinates> m_Children;
};

class cl_WindowHitFixture {
 public:
  cl_WindowHitFixture() : m_Gui("hitbench") {
    m_bReady = m_Gui.IsReady();
    if (!m_bReady) return;
    cl_WindowManager* manager = cl_WindowManager::GetInstance();
    // Containers of 100 x 60 overlapping on a grid; children in two rows of five.
    for (int c = 0; c < kContainers; ++c) {
      int const x = (c % 20) * 50, y = (c / 20) * 70;
      cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(x, y, 100, 60));
      box->Show();
      box->SetCanGetFocus(true);
      st_Box anchor{cl_WinCoordinates(x, y, 100, 60), {}};
      for (int i = 0; i < kChildren; ++i) {
        int const cx = (i % 5) * 20, cy = (i / 5) * 30;
        cl_SmartPointer<cl_Window> child(new cl_Window(cx, cy, 18, 28));
        child->Show();
        box->Register(*child, -1, 1, true);
        child->SetCanGetFocus(true);
        anchor.m_Children.emplace_back(x + cx, y + cy, 18, 28);
      }
      manager->Register(*box, -1, 1);
      m_Boxes.push_back(box);
      m_Anchor.push_back(anchor);
    }
    manager->Draw();
    for (int i = 0; i < kWindowHitLookUps; ++i)
      m_Points.push_back({(i * 7919) % 1024, (i * 104729) % 768});
  }
  ~cl_WindowHitFixture() { m_Boxes.clear(); }

  int Ours() {
    int hits = 0;
    cl_WindowManager* manager = cl_WindowManager::GetInstance();
    for (auto const& [x, y] : m_Points)
      hits += manager->GetWindowByPoint(x, y, true, true) != nullptr;
    return hits;
  }
  // Counts the containers hit and the children hit inside them, so the child loop's answer is
  // used and cannot be left out.
  int Anchor() {
    int hits = 0;
    for (auto const& [x, y] : m_Points) {
      for (st_Box const& box : m_Anchor) {
        if (!box.m_Rect.ContainsPoint(x, y)) continue;
        ++hits;
        for (cl_WinCoordinates const& child : box.m_Children) {
          if (child.ContainsPoint(x, y)) {
            ++hits;
            break;
          }
        }
        break;
      }
    }
    return hits;
  }

  bool m_bReady = false;

 private:
  yarvo::bench::cl_HeadlessGui m_Gui;  // first in, last out: the windows go before the GUI
  std::vector<cl_SmartPointer<cl_WinContainer>> m_Boxes;
  std::vector<st_Box> m_Anchor;
  std::vector<std::pair<int, int>> m_Points;
};

void BM_GetWindowByPoint_200x10(benchmark::State& state) {
  cl_WindowHitFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("the GUI could not start");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(fixture.Ours());
  state.SetItemsProcessed(state.iterations() * kWindowHitLookUps);
  state.counters["vs_contains_loop"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::SecondsFor([&] { benchmark::DoNotOptimize(fixture.Ours()); }, 5);
      },
      [&] {
        return yarvo::bench::SecondsFor([&] { benchmark::DoNotOptimize(fixture.Anchor()); }, 5);
      });
}
BENCHMARK(BM_GetWindowByPoint_200x10);

}  // namespace
