// Shared fixture of the OpenGL back end's tests: a private Xvfb, Mesa's software driver, a main
// window made for OpenGL, the data pack as data root and a scratch write root, and the OpenGL
// renderer at 960 x 540. Where Xvfb or OpenGL 3.3 is missing the test is skipped with the reason,
// except under CI (CI=true or ORVELII_REQUIRE_GL=1), where that is a failure: the drawing must
// really be checked there.
//
// Pictures are compared with references beside the tests: plain PPM text files of 96 x 54, to
// which the drawn picture is box-averaged. A picture passes when the mean difference is at most 4
// a channel and at most 2 % of the pixels differ by more than 32 in a channel.
// ORVELII_UPDATE_REFERENCES=1 rewrites the references; every run leaves the drawn picture as PPM
// and PNG in the build tree for review.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GLSetUp.h"
#include "Texture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Texture.h"
#include "drawcore/World3D.h"
#include "glrenderer/GLRenderer.h"
#include "kernel/Core.h"
#include "os/Log.h"
#include "renderer/Renderer.h"
#include "services/FileSystem.h"
#include "services/Maths.h"
#include "window/GL.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace gltest {

namespace fs = std::filesystem;
using yarvo::services::cl_Matrix3x4;
using yarvo::services::cl_Vector3;

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kRefWidth = 96;
constexpr int kRefHeight = 54;

// RGB rows from the top.
struct st_Picture {
  int m_Width = 0, m_Height = 0;
  std::vector<unsigned char> m_Rgb;
};

inline bool GLRequired() {
  char const* ci = std::getenv("CI");
  char const* required = std::getenv("ORVELII_REQUIRE_GL");
  return (ci && std::string(ci) == "true") || (required && std::string(required) == "1");
}

// Box average of the picture down to w x h (the picture's sides are whole multiples).
inline st_Picture Shrink(st_Picture const& in, int w, int h) {
  st_Picture out{w, h, std::vector<unsigned char>(std::size_t(w) * h * 3)};
  int const fx = in.m_Width / w, fy = in.m_Height / h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = 0; j < fy; ++j)
          for (int i = 0; i < fx; ++i)
            sum += in.m_Rgb[((std::size_t(y) * fy + j) * in.m_Width + x * fx + i) * 3 + c];
        out.m_Rgb[(std::size_t(y) * w + x) * 3 + c] =
            static_cast<unsigned char>((sum + fx * fy / 2) / (fx * fy));
      }
    }
  }
  return out;
}

inline std::string ToPpm(st_Picture const& p) {
  std::ostringstream out;
  out << "P3\n" << p.m_Width << " " << p.m_Height << "\n255\n";
  for (int y = 0; y < p.m_Height; ++y) {
    for (int x = 0; x < p.m_Width; ++x) {
      unsigned char const* c = &p.m_Rgb[(std::size_t(y) * p.m_Width + x) * 3];
      out << int(c[0]) << " " << int(c[1]) << " " << int(c[2]) << (x + 1 < p.m_Width ? " " : "\n");
    }
  }
  return out.str();
}

inline bool FromPpm(std::string const& text, st_Picture& p) {
  std::istringstream in(text);
  std::string magic;
  int max = 0;
  if (!(in >> magic >> p.m_Width >> p.m_Height >> max) || magic != "P3" || max != 255 ||
      p.m_Width <= 0 || p.m_Height <= 0 || p.m_Width > 4096 || p.m_Height > 4096)
    return false;
  p.m_Rgb.resize(std::size_t(p.m_Width) * p.m_Height * 3);
  for (unsigned char& c : p.m_Rgb) {
    int value = -1;
    if (!(in >> value) || value < 0 || value > 255) return false;
    c = static_cast<unsigned char>(value);
  }
  return true;
}

struct st_Difference {
  double m_Mean = 0.0;      // mean absolute difference a channel
  double m_FarShare = 0.0;  // share of pixels with a channel more than 32 off
};

inline st_Difference Compare(st_Picture const& a, st_Picture const& b) {
  st_Difference d;
  if (a.m_Width != b.m_Width || a.m_Height != b.m_Height) return {255.0, 1.0};
  std::size_t far = 0, sum = 0;
  for (std::size_t i = 0; i < a.m_Rgb.size(); i += 3) {
    bool off = false;
    for (int c = 0; c < 3; ++c) {
      int const diff = std::abs(int(a.m_Rgb[i + c]) - int(b.m_Rgb[i + c]));
      sum += diff;
      off = off || diff > 32;
    }
    far += off;
  }
  d.m_Mean = double(sum) / double(a.m_Rgb.size());
  d.m_FarShare = double(far) / double(a.m_Rgb.size() / 3);
  return d;
}

inline bool Matches(st_Difference const& d) { return d.m_Mean <= 4.0 && d.m_FarShare <= 0.02; }

inline void WriteText(fs::path const& path, std::string const& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The renderer's screen of w x h as RGB rows (black where it captures nothing).
inline st_Picture CaptureScreen(yarvo::drawcore::i_Renderer3D& renderer, int w, int h) {
  st_Picture p{w, h, std::vector<unsigned char>(std::size_t(w) * h * 3)};
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Texture> shot(renderer.CaptureScreen());
  if (!shot) return p;
  unsigned char const* bgrx = shot->GetPixels();
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
    p.m_Rgb[i * 3] = bgrx[i * 4 + 2];
    p.m_Rgb[i * 3 + 1] = bgrx[i * 4 + 1];
    p.m_Rgb[i * 3 + 2] = bgrx[i * 4];
  }
  return p;
}

// Compares the picture, box-averaged to w x h, with the reference `name`.ppm in the reference
// folder (the tolerance of the header); the shrunk and the full picture are left in the output
// folder, and ORVELII_UPDATE_REFERENCES=1 rewrites the reference instead.
inline void ExpectPictureLooksLike(st_Picture const& picture, std::string const& name, int w, int h,
                                   fs::path const& references, fs::path const& output) {
  st_Picture const small = Shrink(picture, w, h);
  WriteText(output / (name + "-actual.ppm"), ToPpm(small));
  WriteText(output / (name + "-full.ppm"), ToPpm(picture));
  fs::path const reference = references / (name + ".ppm");
  char const* update = std::getenv("ORVELII_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    WriteText(reference, ToPpm(small));
    std::cout << "rewrote the reference " << reference << "\n";
    return;
  }
  std::ifstream in(reference, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  st_Picture expected;
  ASSERT_TRUE(FromPpm(text.str(), expected))
      << "no reference " << reference << "; look at " << (output / (name + "-full.ppm"))
      << " and write it with ORVELII_UPDATE_REFERENCES=1";
  st_Difference const d = Compare(small, expected);
  EXPECT_TRUE(Matches(d)) << name << ": mean difference " << d.m_Mean << ", "
                          << d.m_FarShare * 100.0
                          << " % of the pixels far off; the drawn picture is "
                          << (output / (name + "-actual.ppm"));
}

class GLTest : public ::testing::Test {
 protected:
  // First, so that it outlives everything the test made through X11 and the GL driver.
  yarvo::platform::window::testing::cl_OutsideLibraryLeaks m_OutsideLeaks;

  void SetUp() override {
    m_Write = fs::temp_directory_path() / ("orvelii-gl-" + std::to_string(::getpid()));
    fs::remove_all(m_Write);
    st_GLStart const start = StartGLRenderer("OrvelII drawing test", kWidth, kHeight, m_Write);
    m_pRenderer = start.m_pRenderer;
    if (start.m_Result == en_GLStart::EN_UNAVAILABLE) {
      Unavailable(start.m_Why);
      return;
    }
    ASSERT_EQ(start.m_Result, en_GLStart::EN_READY) << start.m_Why;
    m_spCamera = m_pRenderer->CreateCamera();
    m_spWorld = m_pRenderer->CreateWorld("World3D");
    m_Ready = true;
  }

  void TearDown() override {
    namespace window = yarvo::platform::window;
    m_spScene = nullptr;
    m_spWorld = nullptr;
    m_spCamera = nullptr;
    yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
    yarvo::services::cl_FileSystem::DestroyInstance();
    window::testing::Reset();
    window::testing::StopVirtualDisplay();
    if (!m_Write.empty()) fs::remove_all(m_Write);
  }

  void Unavailable(std::string const& why) {
    if (GLRequired()) {
      FAIL() << why << " (required here: CI=true or ORVELII_REQUIRE_GL=1)";
    } else {
      GTEST_SKIP() << why;
    }
  }

  // Draws one frame of the camera and reads the screen as RGB rows.
  st_Picture Shoot(yarvo::drawcore::i_Camera3D& camera, int flags = 0) {
    camera.SetupFrame(0.0f, 0.0f, true);
    camera.RenderFrame(0.0f, 0.0f, flags);
    return Capture();
  }

  st_Picture Capture() { return CaptureScreen(*m_pRenderer, kWidth, kHeight); }

  // Compares the picture with the reference `name`.ppm beside the tests (see the header).
  void ExpectLooksLike(st_Picture const& picture, std::string const& name) {
    ExpectPictureLooksLike(picture, name, kRefWidth, kRefHeight, ORVELII_GL_REFERENCE_DIR,
                           ORVELII_GL_OUTPUT_DIR);
  }

  fs::path m_Write;
  bool m_Ready = false;
  yarvo::drawcore::i_Renderer3D* m_pRenderer = nullptr;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Camera3D> m_spCamera;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_World3D> m_spWorld;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
};

}  // namespace gltest
