// Screenshots through the stand-in renderer beside the encoders a user would call directly: a
// 1280 x 720 frame (the renderer's picture of a full-screen textured layer) saved as PNG through
// the renderer against libpng writing the same pixels to a file, as JPG against
// stb_image_write, and movie capture (the screenshot module's work for one frame while
// "SaveMovie" is on) against stb_image_write writing that frame. Counters: milliseconds per
// frame on each side and the ratio of processor time, ours over the anchor.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "AnchorRatio.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "kernel/Core.h"
#include "orvelii/ScreenShotSaveCtrl.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"

using namespace yarvo;
using namespace yarvo::drawcore;

namespace {

constexpr int kScreenShotWidth = 1280;
constexpr int kScreenShotHeight = 720;
constexpr int kJpgQuality = 90;  // the renderer's

// Each benchmark builds its own instance before timing starts, so renderer set-up, texture
// creation and the first render stay out of the measured figures. The renderer and camera remain
// registered with the core for the object's lifetime.
struct st_Screen {
  std::filesystem::path root;
  i_Renderer3D* renderer = nullptr;
  cl_SmartPointer<i_Camera3D> camera;
  std::vector<unsigned char> rgba;  // the picture, as the anchors get it

  st_Screen() {
    // The process id gives each running process its own folder, which the destructor can then
    // delete whole.
    root = std::filesystem::temp_directory_path() /
           ("orvelii-shot-bench-" + std::to_string(::getpid()));
    // The anchors' encoders open their files without creating missing directories, so "shots" has
    // to exist beforehand.
    std::filesystem::create_directories(root / "shots");
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    services::cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(), root.c_str());
    renderer = i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
    if (!renderer || !renderer->Init(kScreenShotWidth, kScreenShotHeight, 2, false, "0", 0))
      std::abort();
    kernel::cl_Core::GetInstance()->RegisterNode(*renderer, "\\Renderer");
    camera = renderer->CreateCamera();
    kernel::cl_Core::GetInstance()->RegisterNode(*camera, "\\Renderer\\MainCam");
    // Smooth gradients with some noise, like a view of the world: neither flat nor random.
    std::vector<unsigned char> texels(static_cast<std::size_t>(kScreenShotWidth) *
                                      kScreenShotHeight * 4);
    // A fixed seed gives the same noise, and so the same encoding work, in every run.
    uint32_t seed = 1;
    for (int y = 0; y < kScreenShotHeight; ++y) {
      for (int x = 0; x < kScreenShotWidth; ++x) {
        // A linear congruential step; unsigned overflow wraps modulo 2^32 by definition.
        seed = seed * 1664525u + 1013904223u;
        unsigned char* p = &texels[(static_cast<std::size_t>(y) * kScreenShotWidth + x) * 4];
        // The divisors keep each channel within a byte: red reaches at most 1279/6 + 7 = 220,
        // green 719/3 + 3 = 242 and blue (1279 + 719)/8 = 249, so no gradient wraps round to dark.
        p[0] = static_cast<unsigned char>(x / 6 + (seed >> 29));
        p[1] = static_cast<unsigned char>(y / 3 + (seed >> 30));
        p[2] = static_cast<unsigned char>((x + y) / 8);
        p[3] = 255;
      }
    }
    i_Layer2D* layer = renderer->CreateLayer2D();
    renderer->AddLayer2D(layer);
    cl_SmartPointer<i_Texture> texture = renderer->CreateTexture(
        kScreenShotWidth, kScreenShotHeight, 2, texels.data(), static_cast<int>(texels.size()));
    i_ScreenTexture* full = layer->CreateScreenTexture();
    full->SetRect(0, 0, kScreenShotWidth, kScreenShotHeight, 0);
    full->SetTexture(texture);
    full->Update();
    layer->AddObject(full);
    // The layer must be drawn before the capture below. The PNG and JPG benchmarks draw nothing
    // further themselves, so this frame is the picture they save.
    camera->SetupFrame(0.0f, 0.04f, true);
    camera->RenderFrame(0.0f, 0.04f, 0);
    cl_SmartPointer<i_Texture> screen = renderer->CaptureScreen();
    unsigned char const* bgrx = screen->GetPixels();
    rgba.resize(texels.size());
    // Swaps the first and third bytes and forces the fourth opaque: captured bytes 10, 20, 30, x
    // become 30, 20, 10, 255. The loop relies on rows following one another without padding, four
    // bytes a pixel.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = bgrx[i + 2], rgba[i + 1] = bgrx[i + 1], rgba[i + 2] = bgrx[i], rgba[i + 3] = 255;
    }
    // Comes after the copy, because the loop reads through the pointer from GetPixels.
    screen->Unlock(0);
  }
  ~st_Screen() {
    kernel::cl_Core::GetInstance()->UnregisterNode(*camera);
    kernel::cl_Core::GetInstance()->UnregisterNode(*renderer);
    // Members are destroyed only after the destructor body, so without this line the camera
    // reference would outlive the renderer destroyed next.
    camera = nullptr;
    i_Renderer3D::DestroyRenderer3D();
    std::filesystem::remove_all(root);
  }
  std::string Path(char const* name) const { return (root / name).string(); }
};

void AnchorPng(st_Screen const& screen, char const* name) {
  png_image image;
  // Zeroing also clears the opaque pointer, which libpng's simplified API requires to be null
  // before writing.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenShotWidth;
  image.height = kScreenShotHeight;
  image.format = PNG_FORMAT_RGBA;
  // The zero stride makes libpng assume tightly packed rows, which is how rgba is laid out; no
  // colour map is needed for a plain RGBA format.
  png_image_write_to_file(&image, screen.Path(name).c_str(), 0, screen.rgba.data(), 0, nullptr);
  png_image_free(&image);
}

void AnchorJpg(st_Screen const& screen, char const* name) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(kScreenShotWidth) * kScreenShotHeight *
                                 3);
  // Drops alpha: the second pixel is read from bytes 4 to 6 and written to 3 to 5. This repacking
  // is part of the anchor's measured time.
  for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
    rgb[j] = screen.rgba[i], rgb[j + 1] = screen.rgba[i + 1], rgb[j + 2] = screen.rgba[i + 2];
  }
  stbi_write_jpg(screen.Path(name).c_str(), kScreenShotWidth, kScreenShotHeight, 3, rgb.data(),
                 kJpgQuality);
}

// Times both sides inside the benchmark loop, so the library's own reported time covers ours and
// the anchor together; the counters tell them apart. The ratio comes from separate rounds after
// the loop and need not equal ours_ms over anchor_ms.
template <class Ours, class Anchor>
void ScreenShotCompare(benchmark::State& state, Ours&& ours, Anchor&& anchor) {
  int const reps = 3;
  double oursMs = 0;
  double anchorMs = 0;
  for (auto _ : state) {
    // Total seconds become milliseconds per frame: 0.09 s for three calls gives 30 ms.
    anchorMs = bench::CpuSecondsFor(anchor, reps) * 1000.0 / reps;
    oursMs = bench::CpuSecondsFor(ours, reps) * 1000.0 / reps;
  }
  double const ratio = bench::MedianRatio([&] { return bench::CpuSecondsFor(ours, reps); },
                                          [&] { return bench::CpuSecondsFor(anchor, reps); }, 5);
  state.counters["ours_ms"] = oursMs;
  state.counters["anchor_ms"] = anchorMs;
  state.counters["ratio"] = ratio;
}

void BM_ScreenShotPngBesideLibpng(benchmark::State& state) {
  st_Screen screen;
  ScreenShotCompare(
      state, [&] { screen.renderer->SaveScreenShot("shots/Shot0000.PNG"); },
      [&] { AnchorPng(screen, "shots/anchor.png"); });
}
// One iteration is enough, since the comparison repeats both sides itself.
BENCHMARK(BM_ScreenShotPngBesideLibpng)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScreenShotJpgBesideStb(benchmark::State& state) {
  st_Screen screen;
  ScreenShotCompare(
      state, [&] { screen.renderer->SaveScreenShot("shots/Shot0000.JPG"); },
      [&] { AnchorJpg(screen, "shots/anchor.jpg"); });
}
BENCHMARK(BM_ScreenShotJpgBesideStb)->Unit(benchmark::kMillisecond)->Iterations(1);

// One captured movie frame: the module's render-frame work with "SaveMovie" on (a new numbered
// JPG each frame).
void BM_MovieCaptureFrameBesideStb(benchmark::State& state) {
  st_Screen screen;
  cl_SmartPointer<orvelii::cl_ScreenShotSaveCtrl> shots = new orvelii::cl_ScreenShotSaveCtrl();
  shots->Init(nullptr);
  shots->SetValueInt(orvelii::cl_ScreenShotSaveCtrl::kSaveMovieProperty, 1);
  // Captured by reference, so the clock runs on through every repetition and round, and each call
  // presents a later frame, 0.04 s after the last.
  float time = 0.0f;
  ScreenShotCompare(
      state,
      [&] {
        shots->RenderFrame(time, 0.04f);
        time += 0.04f;
      },
      [&] { AnchorJpg(screen, "shots/anchor_movie.jpg"); });
  // Runs while the screen's renderer still exists; shots, declared later, is also released before
  // screen.
  shots->Exit();
}
BENCHMARK(BM_MovieCaptureFrameBesideStb)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
