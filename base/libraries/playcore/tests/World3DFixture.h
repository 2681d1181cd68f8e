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
  cl_World3D();
  ~cl_World3D();
  cl_World3D(cl_World3D const&) = delete;
  cl_World3D& operator=(cl_World3D const&) = delete;

  // A scene of the description; beneath the world under `name` when one is given.
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Scene3D> AddScene(
      char const* name, yarvo::kernel::cl_PropertyHolder const& description = {});
  yarvo::drawcore::i_World3D* World() const { return m_spWorld; }

  // The renderer registered at "\Renderer" with a camera of its own at "\Renderer\MainCam",
  // where the game's presentation looks for them; null (and a failed expectation) when either
  // cannot be registered. `UnregisterMainCamera` takes down those of the two that are there.
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Camera3D> RegisterMainCamera();
  static void UnregisterMainCamera();

 private:
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Renderer3D> m_spRenderer;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_World3D> m_spWorld;
};

}  // namespace world3dtest
