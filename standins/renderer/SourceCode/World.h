// Worlds: the model data read from descriptors (once per world), and scenes made from
// descriptions, scene files or the terrain's height map.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Model.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/PropertyHolder.h"

namespace yarvo::platform::renderer {

class cl_StandInTerrain;

// A terrain from a scene description: heights from "HeightMap" (red x "HeightMapScale" / 255),
// quads of "QuadSize", and the optional 8-bit layers "MaterialMap", "TypeMap" and "WaterMap"
// with one pixel per quad. Null when the files cannot be read or do not fit.
cl_SmartPointer<cl_StandInTerrain> MakeTerrain(kernel::cl_PropertyHolder const& description);

class cl_StandInWorld : public drawcore::i_World3D {
  YARVO_DECLARE_CLASS()

 public:
  // The model data of a file name, read once per world; null when there is no descriptor.
  std::shared_ptr<st_ModelData const> GetModelData(char const* fileName);
  // A new object with the node tree of the model, or null.
  drawcore::i_Object3D* MakeModelObject(char const* fileName);

  bool AddObject(kernel::cl_CoreNode* node) override;
  bool RemoveScene(drawcore::i_Scene3D* scene) override;
  void Reserved03() override {}
  bool RemoveObject(drawcore::i_Object3D* object) override;
  drawcore::i_Scene3D* CreateScene(kernel::cl_PropertyHolder const& description, int, int) override;
  drawcore::i_Scene3D* LoadScene(char const* fileName, int, int) override;
  drawcore::i_Scene3D* GetCurrentScene() override;
  drawcore::i_Object3D* CreateObject(kernel::cl_PropertyHolder const& description) override;
  drawcore::i_Object3D* LoadModel(char const* fileName) override;
  void InitPhysics() override {}
  void Reserved11() override {}
  drawcore::i_AnimatedObject3D* CreateAnimatedObject() override;

 private:
  // The room loader makes scenes on its worker: the lists sit behind this lock.
  std::mutex m_Lock;
  std::map<std::string, std::shared_ptr<st_ModelData const>> m_Models;
  std::vector<cl_SmartPointer<drawcore::i_Scene3D>> m_Scenes;
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> m_Objects;
};

}  // namespace yarvo::platform::renderer
