// The stand-in renderer's world registered at "\World3D", as the game's simulated world leaves
// it, with scenes added beneath it by name ("Terrain" is the one the illustrator and the script
// animations look up). Gone with the object.
#pragma once

#include <gtest/gtest.h>

#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "renderer/Renderer.h"

namespace world3dtest {

class cl_World3D {
 public:
  cl_World3D() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    yarvo::platform::renderer::InitLib(*core);
    m_spRenderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
    EXPECT_TRUE(m_spRenderer);
    if (!m_spRenderer) return;
    m_spWorld = m_spRenderer->CreateWorld(nullptr);
    m_spWorld->SetName("World3D");
    core->RegisterNode(*m_spWorld, "\\World3D");
  }
  ~cl_World3D() {
    if (m_spWorld) yarvo::kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld);
    m_spWorld = nullptr;
    m_spRenderer = nullptr;
    yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
  }
  cl_World3D(cl_World3D const&) = delete;
  cl_World3D& operator=(cl_World3D const&) = delete;

  // A scene of the description; beneath the world under `name` when one is given.
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> AddScene(
      char const* name, yarvo::kernel::cl_PropertyHolder const& description = {}) {
    yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> scene =
        m_spWorld ? m_spWorld->CreateScene(description, 0, 0) : nullptr;
    if (scene && name) {
      scene->SetName(name);
      m_spWorld->AddChild(*scene);
    }
    return scene;
  }
  yarvo::drawcore::i_World3D* World() const { return m_spWorld; }

  // The renderer registered at "\Renderer" with a camera of its own at "\Renderer\MainCam",
  // where the game's presentation looks for them; null (and a failed expectation) when either
  // cannot be registered. `UnregisterMainCamera` takes down those of the two that are there.
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Camera3D> RegisterMainCamera() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    bool const registered = m_spRenderer && core->RegisterNode(*m_spRenderer, "\\Renderer");
    EXPECT_TRUE(registered);
    if (!registered) return nullptr;
    yarvo::cl_SmartPointer<yarvo::drawcore::i_Camera3D> camera = m_spRenderer->CreateCamera();
    EXPECT_TRUE(camera && core->RegisterNode(*camera, "\\Renderer\\MainCam"));
    return camera;
  }
  static void UnregisterMainCamera() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Renderer\\MainCam")) core->UnregisterNode("\\Renderer\\MainCam");
    if (core->FindNode("\\Renderer")) core->UnregisterNode("\\Renderer");
  }

 private:
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Renderer3D> m_spRenderer;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_World3D> m_spWorld;
};

}  // namespace world3dtest
