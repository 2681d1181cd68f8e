// A data folder written by the test (model descriptors, a 4 x 4 height image) and a renderer
// set up the way the game does it: \Renderer with its main camera, \World3D with a scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "os/ByteOrder.h"
#include "kernel/Core.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"

namespace renderer_test {

using namespace yarvo;
using namespace yarvo::drawcore;
using yarvo::services::cl_Matrix3x4;
using yarvo::services::cl_Vector3;

inline void WriteFile(std::filesystem::path const& path, std::string const& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A 24-bit bottom-up BMP whose red channel is `red` (rows from the top).
inline void WriteRedBmp(std::filesystem::path const& path, int width, int height,
                        std::vector<uint8_t> const& red) {
  int row = (width * 3 + 3) & ~3;
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int n) { yarvo::platform::os::AppendLE(out, v, n); };
  out.push_back('B'), out.push_back('M');
  put(54 + row * height, 4), put(0, 4), put(54, 4);  // file size, reserved, pixel offset
  put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2);  // info header
  put(0, 4), put(row * height, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x)
      out.push_back(0), out.push_back(0), out.push_back(red[y * width + x]);
    for (int pad = width * 3; pad < row; ++pad) out.push_back(0);
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(out.data()), static_cast<std::streamsize>(out.size()));
}

class RendererFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = std::filesystem::temp_directory_path() /
             ("orvelii-renderer-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Root);
    // A box one unit wide and two high, standing on its origin, with a bone and a locator.
    WriteFile(m_Root / "Models" / "Box.model.json", R"({
      "bounds": {"min": [-0.5, 0, -0.5], "max": [0.5, 2, 0.5]},
      "nodes": [
        {"name": "Hip", "kind": "bone", "translation": [0, 1, 0]},
        {"name": "Hand", "kind": "bone", "parent": "Hip", "translation": [0.5, 0, 0]},
        {"name": "Light1", "kind": "locator", "translation": [0, 2, 0]}
      ],
      "materials": [{"name": "BUILDING_COLOR"}, {"name": "BUILDING_STD", "technique": "TexBlend"}],
      "animations": [
        {"name": "idle", "length": 2.5},
        {"name": "walk", "length": 1.25, "events": [[0.5, "001 step"], [1.0, "002 step"]]}
      ]
    })");
    // Heights 0, 10, 20, 30 along x (red 0, 51, 102, 153 scaled by 50 / 255 * ...).
    std::vector<uint8_t> red;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) red.push_back(static_cast<uint8_t>(51 * x));
    WriteRedBmp(m_Root / "textures" / "High.bmp", 4, 4, red);
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                                    m_Root.c_str()));
    yarvo::platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    yarvo::platform::renderer::testing::ClearCalls();

    m_spCore = new kernel::cl_CoreNode();  // stands for the core's root node
    m_spRenderer = i_Renderer3D::CreateRenderer3D(yarvo::platform::renderer::kRendererClassName);
    ASSERT_TRUE(m_spRenderer);
    ASSERT_TRUE(m_spRenderer->Init(800, 600, 2, false, "12345", 0));
    m_spRenderer->SetName("Renderer");
    m_spCore->AddChild(*m_spRenderer);
    m_spCamera = m_spRenderer->CreateCamera();
    m_spCamera->SetName("MainCam");
    m_spRenderer->AddChild(*m_spCamera);
    m_spWorld = m_spRenderer->CreateWorld(nullptr);
    m_spWorld->SetName("World3D");
    m_spCore->AddChild(*m_spWorld);
  }

  void TearDown() override {
    m_spCore = nullptr;
    m_spCamera = nullptr;
    m_spWorld = nullptr;
    m_spRenderer = nullptr;
    i_Renderer3D::DestroyRenderer3D();
    std::filesystem::remove_all(m_Root);
  }

  // The terrain scene as the game makes it: a description, then \World3D\Terrain.
  i_Scene3D* MakeTerrainScene() {
    kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "TEXTURES\\high.bmp");
    description.SetValueFloat("HeightMapScale", 50.0f);  // red 51 gives 10
    description.SetValueFloat("QuadSize", 100.0f);
    description.SetValueInt("Terrain", 1);
    i_Scene3D* scene = m_spWorld->CreateScene(description, 0, 0);
    if (!scene) return nullptr;
    m_spWorld->AddObject(scene);
    scene->SetName("Terrain");
    m_spWorld->AddChild(*scene);
    return scene;
  }

  std::filesystem::path m_Root;
  cl_SmartPointer<kernel::cl_CoreNode> m_spCore;
  cl_SmartPointer<i_Renderer3D> m_spRenderer;
  cl_SmartPointer<i_Camera3D> m_spCamera;
  cl_SmartPointer<i_World3D> m_spWorld;
};

}  // namespace renderer_test
