/*
 * Draws a full-screen picture with a progress bar over it while the game loads, using a camera and
 * a 2D layer of its own. Showing it sets up the elements, suspends device events and leaves the
 * repainting either to a worker thread or to the caller's PaintLoadingScreen. Both ways end in
 * Redraw, which works out the bar from progress and range and renders under m_Lock. m_Shown gates
 * that drawing, so hiding first clears it, stops the worker, and then paints the last frames
 * itself.
 */
#include "playcore/LoadingScreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "kernel/Ascii.h"
#include "os/Clock.h"
#include "playcore/WindowManager.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/Random.h"
#include "shellkit/input/DeviceManager.h"

namespace yarvo::playcore {

cl_LoadingScreen* cl_LoadingScreen::ms_pLoadingScreen = nullptr;
std::atomic<bool> cl_LoadingScreen::ms_Enabled{true};

namespace {

constexpr char const* kBackgroundFolder = "Textures/LoadingScreen";
constexpr char const* kHiddenCursor = "hud/cursors/cursor_hidden.tga";
constexpr float kBackgroundDepth = 200.0f;
// The worker redraws every 50 to 249 ms.
constexpr int kMinPaintMs = 50;
constexpr int kPaintSpreadMs = 200;

// Polls in steps of 10 ms for at most kWorkerWaitMs; the read after the loop catches a change made
// during the last sleep.
bool WaitFor(std::atomic<bool> const& flag, bool value) {
  for (int waited = 0; waited < cl_LoadingScreen::kWorkerWaitMs; waited += 10) {
    if (flag == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return flag == value;
}

services::cl_LogSystem* LoadingScreenLog() { return services::cl_LogSystem::GetInstance(); }

}  // namespace

cl_LoadingScreen* cl_LoadingScreen::GetInstance() {
  if (!ms_pLoadingScreen) ms_pLoadingScreen = new cl_LoadingScreen();
  return ms_pLoadingScreen;
}

void cl_LoadingScreen::DestroyInstance() {
  delete ms_pLoadingScreen;
  ms_pLoadingScreen = nullptr;
}

// The worker has to be gone before the elements leave the layer, since its Redraw uses them.
// StopWorker may give up after its time limit, so the join that follows waits without one:
// destroying a joinable std::thread would end the program.
cl_LoadingScreen::~cl_LoadingScreen() {
  m_Shown = false;
  StopWorker();
  if (m_Worker.joinable()) m_Worker.join();
  if (m_spLayer) {
    if (m_spBackground) m_spLayer->RemoveObject(m_spBackground);
    if (m_spBar) m_spLayer->RemoveObject(m_spBar);
    if (m_spOverlay) m_spOverlay->RemoveLayer2D(m_spLayer);
  }
}

float cl_LoadingScreen::Seconds() const {
  return static_cast<float>(static_cast<double>(platform::os::MonotonicNs()) * 1e-9);
}

void cl_LoadingScreen::ShowLoadingScreen(char const* barTexture, unsigned x, unsigned y,
                                         unsigned width, unsigned height, float range,
                                         unsigned flags) {
  if (!ms_Enabled) return;
  // The folder is searched once per instance, and a search that finds nothing is not repeated.
  if (!m_BackgroundsCounted) {
    m_BackgroundsCounted = true;
    services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
    kernel::cl_String name;
    int handle = files->FindFirst(kBackgroundFolder, name);
    if (handle >= 0) {
      do {
        std::string_view const leaf(name.GetBuffer(), static_cast<std::size_t>(name.GetLength()));
        // Files are counted by their prefix, in either case, while the name is later built from a
        // number, so the pictures have to be numbered from 1 without gaps.
        if (kernel::EqualsNoCase(leaf.substr(0, 2), "bg")) ++m_BackgroundCount;
      } while (files->FindNext(handle, name));
      files->FindClose(handle);
    }
  }
  // Without any picture the screen shows no background rather than dividing by zero.
  char background[128] = "";
  if (m_BackgroundCount > 0) {
    // With 3 pictures and a random value of 7, 7 % 3 + 1 picks bg2.dds.
    unsigned const pick =
        static_cast<unsigned>(services::cl_LocalRand::Rand()) % m_BackgroundCount + 1;
    std::snprintf(background, sizeof background, "LoadingScreen/bg%u.dds", pick);
  }
  ShowLoadingScreen(background[0] ? background : nullptr, barTexture, x, y, width, height, range,
                    flags);
}

void cl_LoadingScreen::ShowLoadingScreen(char const* background, char const* barTexture, unsigned x,
                                         unsigned y, unsigned width, unsigned height, float range,
                                         unsigned flags) {
  if (!ms_Enabled) return;
  m_Flags = flags;
  m_BarX = x;
  m_BarY = y;
  m_BarWidth = width;
  m_BarHeight = height;
  // Stays set until hiding has finished, including the stretch in which m_Shown is cleared to
  // quiet the worker.
  m_Active = true;
  if (!m_Shown) {
    if (auto* devices = shellkit::cl_DeviceManager::PeekInstance()) devices->SuspendEventHandling();
    // The floor keeps Redraw, which divides by the range, away from zero.
    m_Range = std::max(range, 0.01f);
  } else {
    // A show while the screen is already up only extends the range and keeps the pictures and the
    // start time. Untimed progress of 5 in 10 becomes 5 in 20 when another 10 is added, so the bar
    // drops from half to a quarter.
    m_Range = m_Range + range;
  }
  // Must come before m_Shown is set, because the redraws that follow need the elements.
  if (!m_Shown) SetUpElements(background, barTexture);
  if (!m_Shown) {
    m_Shown = true;
    m_StartTime = Seconds();
    Redraw();
    Redraw();
    if (flags & EN_LOADING_THREADED) {
      // An earlier worker that outlived its time limit is waited for here. Assigning to a joinable
      // std::thread calls std::terminate, and clearing m_StopWorker while the old worker still ran
      // would let it carry on.
      StopWorker();
      if (m_Worker.joinable()) m_Worker.join();
      m_StopWorker = false;
      m_Worker = std::thread([this] { WorkerRun(); });
      if (!WaitFor(m_WorkerRunning, true))
        LoadingScreenLog()->LogError("@subsystem #E cl_LoadingScreen: the painter did not start");
    }
    m_Progress = 0.0f;
  }
  if (auto* windows = cl_WindowManager::PeekInstance())
    windows->SetInputCursorTexture(kHiddenCursor, EN_TEXTUREMODE_STRETCH);
}

void cl_LoadingScreen::SetUpElements(char const* background, char const* barTexture) {
  drawcore::i_Renderer3D* renderer = drawcore::i_Renderer3D::GetInstance();
  if (!renderer) return;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  renderer->GetScreenSize(m_ScreenWidth, m_ScreenHeight);
  if (!m_spOverlay) {
    m_spOverlay = renderer->CreateCamera();
    m_spLayer = renderer->CreateLayer2D();
    if (!m_spOverlay || !m_spLayer) return;
    m_spOverlay->AddLayer2D(m_spLayer);
  }
  // Elements are made once and kept for later shows. The colour goes back to white because a fade
  // leaves them dark, and a null texture name clears the picture.
  auto place = [&](cl_SmartPointer<drawcore::i_ScreenTexture>& element, char const* texture,
                   float depth) {
    if (!element) {
      element = m_spLayer->CreateScreenTexture();
      if (!element) return;
      element->SetRect(0.0f, 0.0f, static_cast<float>(m_ScreenWidth),
                       static_cast<float>(m_ScreenHeight), 0.0f);
      element->SetDepth(depth);
      m_spLayer->AddObject(element);
    }
    float const white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    element->SetColor(white);
    cl_SmartPointer<drawcore::i_Texture> picture =
        texture ? renderer->LoadTexture(texture, 0) : nullptr;
    element->SetTexture(picture);
    element->Update();
  };
  place(m_spBackground, background, kBackgroundDepth);
  place(m_spBar, barTexture, kBackgroundDepth - 1.0f);
}

void cl_LoadingScreen::Redraw() {
  if (!m_Shown || !ms_Enabled) return;
  float const range = m_Range;
  // Timed progress nears the range without reaching it: with a range of 10 it is 5 after 10
  // seconds and 7.5 after 30.
  if (m_Flags & EN_LOADING_TIMED) {
    float const elapsed = Seconds() - m_StartTime;
    m_Progress = range * (1.0f - range / (elapsed + range));
  }
  // HideLoadingScreen already holds this lock when it calls Redraw, so the mutex has to be
  // recursive.
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  float sx = 1.0f, sy = 1.0f;
  if (m_ScreenWidth && m_ScreenHeight) {
    sx = static_cast<float>(m_ScreenWidth) / kReferenceWidth;
    sy = static_cast<float>(m_ScreenHeight) / kReferenceHeight;
  }
  float const fill = m_Progress / range;
  unsigned const width = m_BarWidth;
  // Never wider than the bar, whatever the progress says.
  float const pixels =
      std::clamp(fill * static_cast<float>(width), 0.0f, static_cast<float>(width));
  // The bar is given in reference coordinates and scaled to the screen: half of a bar 200 wide is
  // 100, which becomes 150 pixels when sx is 1.5.
  int const barPixels = static_cast<int>(static_cast<float>(static_cast<unsigned>(pixels)) * sx);
  m_BarPixels = barPixels;
  if (m_spBar) {
    m_spBar->SetRect(static_cast<float>(static_cast<int>(static_cast<float>(m_BarX) * sx)),
                     static_cast<float>(static_cast<int>(static_cast<float>(m_BarY) * sy)),
                     static_cast<float>(barPixels),
                     static_cast<float>(static_cast<int>(static_cast<float>(m_BarHeight) * sy)),
                     0.0f);
    m_spBar->Update();
  }
  if (m_spOverlay) m_spOverlay->RenderFrame(0.0f, 0.1f, 28);
}

void cl_LoadingScreen::PaintLoadingScreen() {
  // In threaded mode the worker does the painting, so a caller's request is dropped.
  if (!ms_Enabled || (m_Flags & EN_LOADING_THREADED)) return;
  Redraw();
}

void cl_LoadingScreen::WorkerRun() {
  m_WorkerRunning = true;
  while (!m_StopWorker) {
    Redraw();
    int const pause = kMinPaintMs + services::cl_LocalRand::Rand() % kPaintSpreadMs;
    std::unique_lock<std::mutex> wake(m_WakeLock);
    // The predicate lets a stop request end the pause at once.
    m_Wake.wait_for(wake, std::chrono::milliseconds(pause), [this] { return m_StopWorker.load(); });
  }
  m_WorkerRunning = false;
}

// False when the worker did not stop in time; it is then left to the destructor.
bool cl_LoadingScreen::StopWorker() {
  // Callers must not hold m_Lock, since the worker may be waiting for it inside Redraw and could
  // not finish.
  if (!m_Worker.joinable()) return true;
  {
    // Setting the flag under m_WakeLock keeps the notification from falling between the worker's
    // check and its sleep, where it would be lost.
    std::lock_guard<std::mutex> wake(m_WakeLock);
    m_StopWorker = true;
  }
  m_Wake.notify_all();
  if (!WaitFor(m_WorkerRunning, false)) {
    LoadingScreenLog()->LogError("@subsystem #E cl_LoadingScreen: the painter did not stop");
    return false;
  }
  m_Worker.join();
  return true;
}

void cl_LoadingScreen::HideLoadingScreen(unsigned flags) {
  if (!ms_Enabled || !m_Shown) return;
  // Turns the worker's remaining Redraw calls into no-ops while it is being stopped.
  m_Shown = false;
  StopWorker();
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // With the timed flag left on, Redraw would overwrite the progress set below from the clock.
    // m_Shown goes up again because Redraw draws nothing without it.
    m_Flags = m_Flags & ~static_cast<unsigned>(EN_LOADING_TIMED);
    m_Shown = true;
    float const range = m_Range;
    if (flags & EN_LOADING_FADE) {
      // On real time, so a paused game clock cannot hold the fade; at least 0.01 per redraw, so
      // it ends within 100 redraws whatever the clock does.
      float const remaining = range - m_Progress;
      float const t0 = Seconds();
      float a = 1.0f;
      while (a > 0.0f) {
        float const colour[4] = {a, a, a, 1.0f};
        for (auto* element : {m_spBar.Get(), m_spBackground.Get()}) {
          if (!element) continue;
          element->SetColor(colour);
          element->Update();
        }
        // The bar fills while the picture darkens: with a range of 10 and progress 6, remaining is
        // 4, and a at 0.5 gives 8.
        m_Progress = range - a * remaining;
        Redraw();
        a = std::min(a - 0.01f, 1.0f - (Seconds() - t0) / kFadeSeconds);
      }
    } else {
      m_Progress = range;
      Redraw();
    }
    if (auto* devices = shellkit::cl_DeviceManager::PeekInstance()) devices->StartEventHandling();
    m_Shown = false;
    for (auto* element : {m_spBar.Get(), m_spBackground.Get()}) {
      if (!element) continue;
      // The elements stay on the layer for the next show but let go of their textures.
      element->SetTexture(nullptr);
      element->Update();
    }
  }
  m_Active = false;
}

}  // namespace yarvo::playcore
