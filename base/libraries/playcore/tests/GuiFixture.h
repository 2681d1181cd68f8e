// A GUI over the stand-in renderer, headless: a data folder written by the test (single-file
// textures under textures/Hud/, styles under gui/styles/), the window manager initialised on a
// 320 x 240 screen, and the composed frame read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "TexturePictures.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "playcore/Sprite.h"
#include "playcore/TextureManager.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"
#include "services/ResourceManager.h"

namespace guitest {

using namespace yarvo;
using namespace yarvo::playcore;

class GuiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = std::filesystem::temp_directory_path() /
             ("orvelii-gui-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Root);
    WriteTga32(m_Root / "textures/Hud/Red.tga", 32, 32, 255, 0, 0, 255);
    WriteTga32(m_Root / "textures/Hud/Blue.tga", 32, 32, 0, 0, 255, 255);
    WriteTga32(m_Root / "textures/Hud/Wide.tga", 64, 32, 0, 255, 0, 255);
    WriteTga32(m_Root / "textures/Hud/Cursors/Cursor.tga", 8, 8);
    std::filesystem::create_directories(m_Root / "gui/styles");
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                             m_Root.c_str()));
    ASSERT_TRUE(services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false));
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    m_pRenderer = drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
    ASSERT_TRUE(m_pRenderer);
    ASSERT_TRUE(m_pRenderer->Init(320, 240, 2, false, "1", 0));
    m_spCamera = m_pRenderer->CreateCamera();
    m_pManager = cl_WindowManager::GetInstance();
    ASSERT_TRUE(m_pManager->Init(320, 240, m_pRenderer, false));
  }

  void TearDown() override {
    cl_WindowManager::ReleaseInstance();
    m_spCamera = nullptr;
    drawcore::i_Renderer3D::DestroyRenderer3D();
    services::cl_ResourceManager::DestroyInstance();
    services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(m_Root);
  }

  // Brings the GUI up to date and composes the frame.
  void Frame() {
    m_pManager->Draw();
    m_spCamera->RenderFrame(0.0f, 0.0f, 0);
    cl_SmartPointer<drawcore::i_Texture> shot(m_pRenderer->CaptureScreen());
    ASSERT_TRUE(shot);
    m_Shot.assign(shot->GetPixels(), shot->GetPixels() + 320 * 240 * 4);
  }

  // Red, green, blue of the last frame (captured as blue, green, red, unused).
  std::array<int, 3> Pixel(int x, int y) const {
    std::size_t const at = (static_cast<std::size_t>(y) * 320 + x) * 4;
    return {m_Shot[at + 2], m_Shot[at + 1], m_Shot[at]};
  }

  // A sprite registered at the top level, shown.
  cl_SmartPointer<cl_Sprite> TopSprite(int x, int y, int width, int height) {
    cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(x, y, width, height));
    sprite->Show();
    m_pManager->Register(*sprite, 1);
    return sprite;
  }

  // A style file of one property holder, written through the serialise stream.
  void WriteStyle(char const* name, kernel::cl_PropertyHolder& style) {
    services::cl_FileSerializeStream stream;
    stream.AddSerializeable(style);
    ASSERT_TRUE(stream.Save((std::string("gui/styles/") + name).c_str()));
  }

  std::filesystem::path m_Root;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_WindowManager* m_pManager = nullptr;
  std::vector<unsigned char> m_Shot;
};

}  // namespace guitest
