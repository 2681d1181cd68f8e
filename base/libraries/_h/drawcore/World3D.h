// A world: holds the loaded model data that its scenes show. The game's world is registered as
// the core node \World3D; its outdoor scene is \World3D\Terrain.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "drawcore/RenderForward.h"

namespace yarvo::drawcore {

class i_World3D : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_World3D() = default;
  i_World3D(i_World3D const&) = default;
  i_World3D& operator=(i_World3D const&) = default;
  ~i_World3D() override = default;

  // 1. Adds a model (i_Object3D) or a scene (i_Scene3D) to the world.
  virtual bool AddObject(kernel::cl_CoreNode* node) = 0;
  // 2.
  virtual bool RemoveScene(i_Scene3D* scene) = 0;
  // 3.
  virtual void Reserved03() = 0;
  // 4.
  virtual bool RemoveObject(i_Object3D* object) = 0;
  // 5. A scene from named values ("HeightMap", "ColorMap", "HeightMapScale", "TerrainSize",
  // "QuadSize", "Terrain"), or the scene file named by "FileName" (with "LightMapBlend",
  // "LightMap_0", "LightMap_1"); null when it cannot be made. Safe on a worker thread while the
  // main thread draws.
  virtual i_Scene3D* CreateScene(kernel::cl_PropertyHolder const& description, int, int) = 0;
  // 6. A scene file loaded into the world; null when it cannot be loaded.
  virtual i_Scene3D* LoadScene(char const* fileName, int, int) = 0;
  // 7. The scene added, made or loaded last; null when there is none.
  virtual i_Scene3D* GetCurrentScene() = 0;
  // 8. A model from named values: "FileName", "AnimCache", "Animated".
  virtual i_Object3D* CreateObject(kernel::cl_PropertyHolder const& description) = 0;
  // 9. A model file loaded into the world; null when it cannot be loaded.
  virtual i_Object3D* LoadModel(char const* fileName) = 0;
  // 10. Called when a character's physics data is set up.
  virtual void InitPhysics() = 0;
  // 11.
  virtual void Reserved11() = 0;

  // A stand-alone animated object without a model (a character's own while it is not shown);
  // null when the world makes none.
  virtual i_AnimatedObject3D* CreateAnimatedObject() { return nullptr; }
};

}  // namespace yarvo::drawcore
