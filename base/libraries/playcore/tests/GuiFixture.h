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
  void SetUp() override;

  void TearDown() override;

  // Brings the GUI up to date and composes the frame.
  void Frame();

  // Red, green, blue of the last frame (captured as blue, green, red, unused).
  std::array<int, 3> Pixel(int x, int y) const;

  // A sprite registered at the top level, shown.
  cl_SmartPointer<cl_Sprite> TopSprite(int x, int y, int width, int height);

  // A style file of one property holder, written through the serialise stream.
  void WriteStyle(char const* name, kernel::cl_PropertyHolder& style);

  std::filesystem::path m_Root;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_WindowManager* m_pManager = nullptr;
  std::vector<unsigned char> m_Shot;
};

}  // namespace guitest
