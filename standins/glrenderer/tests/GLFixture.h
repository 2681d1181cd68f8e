// Shared fixture of the OpenGL back end's tests: a private Xvfb, Mesa's software driver, a main
// window made for OpenGL, the data pack as data root and a scratch write root, and the OpenGL
// renderer at 960 x 540. Where Xvfb or OpenGL 3.3 is missing the test is skipped with the reason,
// except under CI (CI=true or ORVELII_REQUIRE_GL=1), where that is a failure: the drawing must
// really be checked there.
//
// Pictures are compared with references beside the tests (PictureCompare.h), box-averaged to
// 96 x 54.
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
#include "PictureCompare.h"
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

inline bool GLRequired() {
  char const* ci = std::getenv("CI");
  char const* required = std::getenv("ORVELII_REQUIRE_GL");
  return (ci && std::string(ci) == "true") || (required && std::string(required) == "1");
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
    ExpectPictureLooksLike(picture, kRefWidth, kRefHeight, ORVELII_GL_REFERENCE_DIR,
                           ORVELII_GL_OUTPUT_DIR, name);
  }

  fs::path m_Write;
  bool m_Ready = false;
  yarvo::drawcore::i_Renderer3D* m_pRenderer = nullptr;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Camera3D> m_spCamera;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_World3D> m_spWorld;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> m_spScene;
};

}  // namespace gltest
