// The bodies of the helpers declared in World3DFixture.h, compiled once.
#include "World3DFixture.h"

namespace world3dtest {

// Creates a renderer and a world, files the world in the process-wide core, and undoes this in the
// destructor. Without a renderer both pointers stay null, which the other methods check before
// use. The camera's nodes are not removed by the destructor, so whoever registers them must also
// unregister them.
cl_World3D::cl_World3D() {
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  yarvo::platform::renderer::InitLib(*core);
  m_spRenderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
  EXPECT_TRUE(m_spRenderer);
  if (!m_spRenderer) return;
  m_spWorld = m_spRenderer->CreateWorld(nullptr);
  m_spWorld->SetName("World3D");
  core->RegisterNode(*m_spWorld, "\\World3D");
}

cl_World3D::~cl_World3D() {
  // The node goes while the world is still held, and both references are dropped before the
  // renderer is destroyed.
  if (m_spWorld) yarvo::kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld);
  m_spWorld = nullptr;
  m_spRenderer = nullptr;
  yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
}

yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> cl_World3D::AddScene(
    char const* name, yarvo::kernel::cl_PropertyHolder const& description) {
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> scene =
      m_spWorld ? m_spWorld->CreateScene(description, 0, 0) : nullptr;
  // Without a name the scene stays outside the world's children and is only handed to the caller.
  if (scene && name) {
    scene->SetName(name);
    m_spWorld->AddChild(*scene);
  }
  return scene;
}

yarvo::cl_SmartPointer<yarvo::drawcore::i_Camera3D> cl_World3D::RegisterMainCamera() {
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  bool const registered = m_spRenderer && core->RegisterNode(*m_spRenderer, "\\Renderer");
  EXPECT_TRUE(registered);
  if (!registered) return nullptr;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Camera3D> camera = m_spRenderer->CreateCamera();
  EXPECT_TRUE(camera && core->RegisterNode(*camera, "\\Renderer\\MainCam"));
  return camera;
}

void cl_World3D::UnregisterMainCamera() {
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  // The camera's path lies beneath the renderer's, so it goes first; the lookups allow for a
  // registration that stopped halfway.
  if (core->FindNode("\\Renderer\\MainCam")) core->UnregisterNode("\\Renderer\\MainCam");
  if (core->FindNode("\\Renderer")) core->UnregisterNode("\\Renderer");
}

}  // namespace world3dtest
