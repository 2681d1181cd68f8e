// The effects' cost in a frame: Draw with 500 running effects (250 moves, 250 alpha fades, each
// on its own sprite) beside the anchor a user would write without effects: the same 500 sprites
// moved and faded by hand before every Draw, so both sides change every sprite each frame. The
// counter "vs_hand_animated" is our time over the anchor's (median of interleaved rounds).
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "HeadlessGui.h"
#include "playcore/FadeAlphaEffect.h"
#include "playcore/MoveEffect.h"
#include "playcore/Sprite.h"
#include "playcore/WindowManager.h"

using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_FadeAlphaEffect;
using yarvo::playcore::cl_MoveEffect;
using yarvo::playcore::cl_Sprite;
using yarvo::playcore::cl_WinCoordinates;
using yarvo::playcore::cl_WindowManager;

namespace {

constexpr int kGuiEffectElements = 500;
constexpr int kDraws = 20;

class cl_EffectFixture {
 public:
  cl_EffectFixture() : m_Gui("effectbench") {
    m_bReady = m_Gui.IsReady();
    if (!m_bReady) return;
    for (int i = 0; i < kGuiEffectElements; ++i) {
      int const x = (i % 25) * 40, y = (i / 25) * 36;
      cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(x, y, 30, 30));
      sprite->Show();
      cl_WindowManager::GetInstance()->Register(*sprite, 1);
      // Slow, long effects: they run for the whole benchmark, stepping every few milliseconds.
      if (i % 2 == 0) {
        sprite->SetEffect(*new cl_MoveEffect(cl_WinCoordinates(x + 200000, y, 0, 0), 1000.0f),
                          true);
      } else {
        sprite->SetEffect(*new cl_FadeAlphaEffect(-200000, 1000.0f, false, false), true);
      }
      m_Sprites.push_back(sprite);
    }
    cl_WindowManager::GetInstance()->Draw();
  }
  ~cl_EffectFixture() { m_Sprites.clear(); }

  // Starts or stops every effect and lets the manager take them in or out.
  void RunEffects(bool on) {
    for (auto& sprite : m_Sprites) on ? sprite->StartEffect() : sprite->StopEffect(false);
    for (int i = 0; i < 2; ++i) cl_WindowManager::GetInstance()->Draw();
  }
  void Draws() {
    for (int i = 0; i < kDraws; ++i) cl_WindowManager::GetInstance()->Draw();
  }
  // The anchor: each frame every sprite changes as its effect would change it, by a setter.
  void HandAnimatedDraws() {
    for (int i = 0; i < kDraws; ++i) {
      ++m_Frame;
      for (size_t k = 0; k < m_Sprites.size(); ++k) {
        if (k % 2 == 0)
          m_Sprites[k]->Move(m_Frame % 2 ? 1 : -1, 0);
        else
          m_Sprites[k]->SetAlpha(255 - m_Frame % 200, false);
      }
      cl_WindowManager::GetInstance()->Draw();
    }
  }

  bool m_bReady = false;

 private:
  yarvo::bench::cl_HeadlessGui m_Gui;  // first in, last out: the sprites go before the GUI
  std::vector<cl_SmartPointer<cl_Sprite>> m_Sprites;
  int m_Frame = 0;
};

void BM_GuiDrawWith500Effects(benchmark::State& state) {
  cl_EffectFixture fixture;
  if (!fixture.m_bReady) {
    state.SkipWithError("the GUI could not start");
    return;
  }
  fixture.RunEffects(true);
  for (auto _ : state) fixture.Draws();
  state.SetItemsProcessed(state.iterations() * kDraws);
  state.counters["vs_hand_animated"] = yarvo::bench::MedianRatio(
      [&] {
        fixture.RunEffects(true);
        return yarvo::bench::SecondsFor([&] { fixture.Draws(); }, 3);
      },
      [&] {
        fixture.RunEffects(false);
        return yarvo::bench::SecondsFor([&] { fixture.HandAnimatedDraws(); }, 3);
      });
}
BENCHMARK(BM_GuiDrawWith500Effects)->Unit(benchmark::kMillisecond);

}  // namespace
