// The GUI's batching: 100,000 setter calls spread over 1,000 registered sprites and then one
// Draw, beside a floor rather than a like-for-like anchor: one Draw after every sprite changed
// once (100 times fewer calls). Setters only mark and queue, so the ratio ("floor_one_change_each",
// ours over the floor, median of interleaved rounds) shows what the many calls cost over the
// frame's own work.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "HeadlessGui.h"
#include "playcore/Sprite.h"
#include "playcore/WindowManager.h"

using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_Sprite;
using yarvo::playcore::cl_WindowManager;

namespace {

constexpr int kGuiDrawElements = 1000;
constexpr int kCalls = 100000;

class cl_GuiFixture {
 public:
  cl_GuiFixture() : m_Gui("guibench") {
    m_bReady = m_Gui.IsReady();
    if (!m_bReady) return;
    for (int i = 0; i < kGuiDrawElements; ++i) {
      cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite((i % 40) * 25, (i / 40) * 30, 20, 20));
      sprite->Show();
      cl_WindowManager::GetInstance()->Register(*sprite, 1);
      m_Sprites.push_back(sprite);
    }
    cl_WindowManager::GetInstance()->Draw();
  }
  ~cl_GuiFixture() { m_Sprites.clear(); }

  // Every call changes something: position, colour, alpha and rotation in turn.
  void ManyCallsThenDraw() {
    ++m_Round;
    for (int call = 0; call < kCalls; ++call) {
      cl_Sprite& sprite = *m_Sprites[call % kGuiDrawElements];
      int const step = call / kGuiDrawElements + m_Round * 100;
      switch (call % 4) {
        case 0:
          sprite.Move(step % 2 ? 1 : -1, 0);
          break;
        case 1:
          sprite.SetColor(static_cast<short>(step % 256), 128, 64, 255);
          break;
        case 2:
          sprite.SetAlpha(200 + step % 50, false);
          break;
        default:
          sprite.SetRotation(static_cast<float>(step % 90), false);
          break;
      }
    }
    cl_WindowManager::GetInstance()->Draw();
  }
  void OneChangeEachThenDraw() {
    ++m_Round;
    for (auto& sprite : m_Sprites) sprite->Move(m_Round % 2 ? 1 : -1, 0);
    cl_WindowManager::GetInstance()->Draw();
  }

  bool m_bReady = false;

 private:
  yarvo::bench::cl_HeadlessGui m_Gui;  // first in, last out: the elements go before the GUI
  std::vector<cl_SmartPointer<cl_Sprite>> m_Sprites;
  int m_Round = 0;
};

void BM_GuiSetters100000ThenDraw(benchmark::State& state) {
  cl_GuiFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("no window manager");
    return;
  }
  for (auto _ : state) fixture.ManyCallsThenDraw();
  state.SetItemsProcessed(state.iterations() * kCalls);
  state.counters["floor_one_change_each"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::SecondsFor([&] { fixture.ManyCallsThenDraw(); }, 3); },
      [&] { return yarvo::bench::SecondsFor([&] { fixture.OneChangeEachThenDraw(); }, 3); });
}
BENCHMARK(BM_GuiSetters100000ThenDraw)->Unit(benchmark::kMillisecond);

void BM_GuiOneChangeEachThenDraw(benchmark::State& state) {
  cl_GuiFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("no window manager");
    return;
  }
  for (auto _ : state) fixture.OneChangeEachThenDraw();
  state.SetItemsProcessed(state.iterations() * kGuiDrawElements);
}
BENCHMARK(BM_GuiOneChangeEachThenDraw)->Unit(benchmark::kMillisecond);

}  // namespace
