// The bodies of the helpers declared in GuiFixture.h, compiled once.
#include "GuiFixture.h"

namespace guitest {

// The steps build on one another: the textures are on disk before the file system opens the
// folder, and the renderer exists before the window manager is given it. The folder name joins the
// process id and the test name, so tests running side by side do not share files. A failing ASSERT
// leaves this method at once, with the later members still unset.
void GuiFixture::SetUp() {
  m_Root = std::filesystem::temp_directory_path() /
           ("orvelii-gui-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Process ids come round again, so a folder left by a run that never reached TearDown is cleared
  // first.
  std::filesystem::remove_all(m_Root);
  WriteTga32(m_Root / "textures/Hud/Red.tga", 32, 32, 255, 0, 0, 255);
  WriteTga32(m_Root / "textures/Hud/Blue.tga", 32, 32, 0, 0, 255, 255);
  WriteTga32(m_Root / "textures/Hud/Wide.tga", 64, 32, 0, 255, 0, 255);
  WriteTga32(m_Root / "textures/Hud/Cursors/Cursor.tga", 8, 8);
  std::filesystem::create_directories(m_Root / "gui/styles");
  ASSERT_TRUE(
      services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(), m_Root.c_str()));
  ASSERT_TRUE(services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false));
  platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
  m_pRenderer = drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
  ASSERT_TRUE(m_pRenderer);
  ASSERT_TRUE(m_pRenderer->Init(320, 240, 2, false, "1", 0));
  m_spCamera = m_pRenderer->CreateCamera();
  m_pManager = cl_WindowManager::GetInstance();
  ASSERT_TRUE(m_pManager->Init(320, 240, m_pRenderer, false));
}

// Takes things down in the reverse of the order in which SetUp made them.
void GuiFixture::TearDown() {
  cl_WindowManager::ReleaseInstance();
  // The camera came from the renderer; as a member it would otherwise live on past the renderer's
  // end.
  m_spCamera = nullptr;
  drawcore::i_Renderer3D::DestroyRenderer3D();
  services::cl_ResourceManager::DestroyInstance();
  services::cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(m_Root);
}

void GuiFixture::Frame() {
  m_pManager->Draw();
  m_spCamera->RenderFrame(0.0f, 0.0f, 0);
  cl_SmartPointer<drawcore::i_Texture> shot(m_pRenderer->CaptureScreen());
  ASSERT_TRUE(shot);
  // The bytes are copied because the captured texture is let go on return; 320 x 240 x 4 is 307200
  // of them.
  m_Shot.assign(shot->GetPixels(), shot->GetPixels() + 320 * 240 * 4);
}

// Needs a successful Frame() first and a point on the screen, since nothing is checked. For (10,
// 2) the offset is (2 x 320 + 10) x 4 = 2600: blue is there, red at 2602.
std::array<int, 3> GuiFixture::Pixel(int x, int y) const {
  std::size_t const at = (static_cast<std::size_t>(y) * 320 + x) * 4;
  return {m_Shot[at + 2], m_Shot[at + 1], m_Shot[at]};
}

cl_SmartPointer<cl_Sprite> GuiFixture::TopSprite(int x, int y, int width, int height) {
  cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(x, y, width, height));
  sprite->Show();
  m_pManager->Register(*sprite, 1);
  return sprite;
}

// A failed save ends only this helper: the calling test is marked as failed but runs on.
void GuiFixture::WriteStyle(char const* name, kernel::cl_PropertyHolder& style) {
  services::cl_FileSerializeStream stream;
  stream.AddSerializeable(style);
  ASSERT_TRUE(stream.Save((std::string("gui/styles/") + name).c_str()));
}

}  // namespace guitest
