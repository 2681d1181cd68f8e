// The loading screen: a full-screen picture with a progress bar shown while the game loads on the
// main thread. It draws through a 2D layer of its own, bypassing the GUI; in threaded mode a
// worker thread redraws it every 50 to 249 ms while the main thread is busy. Input handling is
// suspended and the cursor hidden while it shows. One per process.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kernel/Root.h"
#include "kernel/SmartPointer.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Layer2D;
class i_ScreenTexture;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {

class cl_LoadingScreen : public cl_Root {
 public:
  // Bits of ShowLoadingScreen's flags.
  enum : unsigned { EN_LOADING_THREADED = 1, EN_LOADING_TIMED = 2 };
  // Bit of HideLoadingScreen's flags.
  enum : unsigned { EN_LOADING_FADE = 1 };
  // The bar rectangle is given in a screen of this size.
  static constexpr float kReferenceWidth = 1024.0f, kReferenceHeight = 768.0f;
  // The longest a show or hide waits for the worker to start or stop, in milliseconds.
  static constexpr int kWorkerWaitMs = 2000;
  // The fade to black lasts at most this long in real time, and at most 100 redraws.
  static constexpr float kFadeSeconds = 1.0f;

  static cl_LoadingScreen* GetInstance();
  // Null when none was made.
  static cl_LoadingScreen* PeekInstance() { return ms_pLoadingScreen; }
  static void DestroyInstance();
  static void EnableLoadingScreen(bool enable) { ms_Enabled = enable; }
  static bool IsEnabled() { return ms_Enabled; }

  char const* NameOfClass() const override { return "cl_LoadingScreen"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  void ShowLoadingScreen(char const* background, char const* barTexture, unsigned x, unsigned y,
                         unsigned width, unsigned height, float range, unsigned flags);
  // Picks one of the "bg" pictures of "Textures/LoadingScreen"; without one, no background.
  void ShowLoadingScreen(char const* barTexture, unsigned x, unsigned y, unsigned width,
                         unsigned height, float range, unsigned flags);
  void HideLoadingScreen(unsigned flags);
  // Redraws once unless the worker paints.
  void PaintLoadingScreen();
  void SetProgress(float progress) { m_Progress = progress; }
  float GetProgress() const { return m_Progress; }
  float GetRange() const { return m_Range; }
  bool IsActive() const { return m_Active; }
  bool IsShown() const { return m_Shown; }
  // The bar's width in screen pixels at the last redraw.
  int GetBarPixels() const { return m_BarPixels; }
  bool HasWorker() const { return m_WorkerRunning; }

 protected:
  void Redraw();

 private:
  cl_LoadingScreen() = default;
  ~cl_LoadingScreen() override;
  void SetUpElements(char const* background, char const* barTexture);
  bool StopWorker();
  void WorkerRun();
  float Seconds() const;

  static cl_LoadingScreen* ms_pLoadingScreen;
  static std::atomic<bool> ms_Enabled;

  // Read by the worker without the lock.
  std::atomic<unsigned> m_Flags{0};
  std::atomic<float> m_Range{1.0f};
  std::atomic<float> m_Progress{0.0f};
  std::atomic<float> m_StartTime{0.0f};
  std::atomic<bool> m_Shown{false};
  std::atomic<bool> m_Active{false};
  std::atomic<unsigned> m_BarX{0}, m_BarY{0}, m_BarWidth{0}, m_BarHeight{0};
  std::atomic<int> m_BarPixels{0};
  unsigned m_BackgroundCount = 0;
  bool m_BackgroundsCounted = false;

  std::recursive_mutex m_Lock;  // one thread draws the overlay at a time
  std::thread m_Worker;
  std::atomic<bool> m_WorkerRunning{false};
  std::atomic<bool> m_StopWorker{false};
  std::mutex m_WakeLock;
  std::condition_variable m_Wake;

  cl_SmartPointer<drawcore::i_Camera3D> m_spOverlay;  // shows the screen layer
  cl_SmartPointer<drawcore::i_Layer2D> m_spLayer;
  cl_SmartPointer<drawcore::i_ScreenTexture> m_spBackground;
  cl_SmartPointer<drawcore::i_ScreenTexture> m_spBar;
  unsigned m_ScreenWidth = 0, m_ScreenHeight = 0;
};

}  // namespace yarvo::playcore
