// The OpenGL renderer set up for a test or a benchmark: a private Xvfb, Mesa's software driver, a
// main window made for OpenGL, the data pack as data root with a write root of the caller's, and
// the renderer at the asked size; the sample world's ground as the game describes it; and a
// camera turned to look at a point.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "glrenderer/GLRenderer.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "renderer/Renderer.h"
#include "services/FileSystem.h"
#include "services/Maths.h"
#include "window/GL.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace gltest {

enum class en_GLStart {
  EN_READY,
  EN_UNAVAILABLE,  // no Xvfb, no display or no OpenGL 3.3 core here: a skip outside CI
  EN_FAILED,       // a step that must work did not
};

struct st_GLStart {
  en_GLStart m_Result = en_GLStart::EN_FAILED;
  std::string m_Why;
  yarvo::drawcore::i_Renderer3D* m_pRenderer = nullptr;
};

inline st_GLStart StartGLRenderer(char const* title, int width, int height,
                                  std::filesystem::path const& writeRoot) {
  namespace window = yarvo::platform::window;
  st_GLStart start;
  auto fail = [&start](en_GLStart result, std::string why) {
    start.m_Result = result;
    start.m_Why = std::move(why);
    return start;
  };
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  unsetenv("ORVELII_HEADLESS");
  window::testing::Reset();
  std::string why;
  if (!window::testing::StartVirtualDisplay(why))
    return fail(en_GLStart::EN_UNAVAILABLE, "no X server for the test: " + why);
  if (window::Start() != window::en_RunMode::Windowed)
    return fail(en_GLStart::EN_UNAVAILABLE,
                "the window layer runs headless: " + window::GetRunModeText());
  std::filesystem::create_directories(writeRoot);
  if (!yarvo::services::cl_FileSystem::GetInstance()->Init(ORVELII_DATA_PACK_DIR, writeRoot.c_str(),
                                                           ORVELII_DATA_PACK_DIR))
    return fail(en_GLStart::EN_FAILED, "the data pack cannot be read");
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  yarvo::platform::renderer::InitLib(core);
  yarvo::platform::glrenderer::InitLib(core);
  window::RequestGLWindow(true);
  std::uint32_t handle = 0;
  if (!window::CreateMainWindow(title, width, height, false, handle))
    return fail(en_GLStart::EN_FAILED, "no main window");
  start.m_pRenderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(
      yarvo::platform::glrenderer::kGLRendererClassName);
  if (!start.m_pRenderer ||
      std::string(start.m_pRenderer->GetCreateStruct()->m_ClassName) != "cl_GLRenderer")
    return fail(en_GLStart::EN_FAILED, "no cl_GLRenderer");
  if (!start.m_pRenderer->Init(width, height, 2, false, std::to_string(handle).c_str(), 0))
    return fail(en_GLStart::EN_FAILED, "the renderer does not start");
  if (!window::HasGLContext())
    return fail(en_GLStart::EN_UNAVAILABLE, "no OpenGL 3.3 core context on this display");
  start.m_Result = en_GLStart::EN_READY;
  return start;
}

// The sample world's ground as the game describes it to the renderer's world.
inline void DescribeSampleGround(yarvo::kernel::cl_PropertyHolder& description) {
  description.SetValueString("HeightMap", "textures/High_Ab.tga");
  description.SetValueString("ColorMap", "textures/landscape_summer.tga");
  description.SetValueFloat("HeightMapScale", 10000.0f);
  description.SetValueInt("TerrainSize", 1024);
  description.SetValueFloat("QuadSize", 32.0f);
  description.SetValueString("MaterialMap", "textures/Sample_Materials.tga");
  description.SetValueString("TypeMap", "textures/Sample_Types.tga");
  description.SetValueString("WaterMap", "textures/Sample_Water.tga");
  description.SetValueFloat("WaterLevel", 80.0f);
}

// Turns the camera to look from `eye` at `target`, y up.
inline void LookAt(yarvo::drawcore::i_Camera3D& camera, yarvo::services::cl_Vector3 const& eye,
                   yarvo::services::cl_Vector3 const& target) {
  using yarvo::services::cl_Vector3;
  cl_Vector3 forward = target - eye;
  forward.Normalize();
  cl_Vector3 const worldUp{0, 1, 0};
  cl_Vector3 right = worldUp.Cross(forward);
  right.Normalize();
  cl_Vector3 const up = forward.Cross(right);
  yarvo::services::cl_Matrix3x4 m;
  cl_Vector3 const rows[3] = {right, up, forward};
  for (int r = 0; r < 3; ++r) m.m[r][0] = rows[r].x, m.m[r][1] = rows[r].y, m.m[r][2] = rows[r].z;
  camera.SetRotationMatrix(m);
  camera.SetPosition(eye);
}

}  // namespace gltest
