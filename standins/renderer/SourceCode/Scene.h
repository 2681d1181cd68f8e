// Scenes: the objects, effects, particles and lights added to them, the terrain, and picking by
// ray against their bounds and the ground.
#pragma once

#include <map>
#include <vector>

#include "Object.h"
#include "Terrain.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "renderer/Testing.h"
#include "services/Maths.h"

namespace yarvo::platform::renderer {

class cl_StandInScene : public drawcore::i_Scene3D {
  YARVO_DECLARE_CLASS()

 public:
  void SetWorld(drawcore::i_World3D* world) { m_pWorld = world; }
  void SetTerrain(cl_StandInTerrain* terrain);
  // World matrices of every object of the scene, top down (done by SetupFrame).
  void UpdateTransforms();
  void UpdateObjects(float time, float elapsed);
  int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> const& GetObjects() const { return m_Objects; }
  std::vector<cl_SmartPointer<drawcore::i_Effect3D>> const& GetEffects() const { return m_Effects; }
  std::vector<cl_SmartPointer<drawcore::i_Particle3D>> const& GetParticles() const {
    return m_Particles;
  }
  std::map<int, testing::st_DebugLine> const& GetDebugLines() const { return m_DebugLines; }
  // A loaded scene makes its terrain again from the description its record carried.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  bool AddObject(drawcore::i_Object3D* object) override;
  bool RemoveObject(drawcore::i_Object3D* object) override;
  drawcore::i_World3D* GetWorld() override { return m_pWorld; }
  bool StopParticle(drawcore::i_Particle3D* particle) override;
  bool AddSubScene(drawcore::i_Scene3D* scene) override;
  bool RemoveSubScene(drawcore::i_Scene3D* scene) override;
  // The linked sub-scenes, in the order they were linked.
  std::vector<cl_SmartPointer<drawcore::i_Scene3D>> const& GetSubScenes() const {
    return m_SubScenes;
  }
  void Reserved07() override {}
  void Reserved08() override {}
  void Reserved09() override {}
  void Reserved10() override {}
  void Reserved11() override {}
  drawcore::i_Object3D* FindObject(char const* name) override;
  void Reserved13() override {}
  drawcore::i_Effect3D* CreateEffect(st_ObjectCreateStruct const* cls, int reserved) override;
  bool RemoveEffect(drawcore::i_Effect3D* effect) override;
  bool Collide(services::cl_Vector3 const& origin, services::cl_Vector3 const& direction, int mask,
               int reserved, drawcore::HitList& hits) override;
  drawcore::i_Light* CreateLight(int type, float const colour[4],
                                 services::cl_Vector3 const* vector) override;
  drawcore::i_Particle3D* StartParticle(char const* fileName, services::cl_Vector3 const& position,
                                        float, float, int, bool) override;
  void SetFog(bool enable, float const colour[3], float start, float end, float density) override;
  drawcore::i_Terrain3D* GetTerrain() override { return m_spTerrain; }
  void SetBoneLODDistances(int count, float const* distances) override;
  int AddDebugLine(services::cl_Vector3 const& start, services::cl_Vector3 const& end,
                   float const colour[4]) override;
  bool RemoveDebugLine(int handle) override;
  void Reserved24() override {}
  void Reserved25() override {}
  void Reserved26() override {}

 protected:
  drawcore::i_World3D* m_pWorld = nullptr;                       // the world holds its scenes
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> m_Objects;  // in the order they were added
  std::vector<cl_SmartPointer<drawcore::i_Effect3D>> m_Effects;
  std::vector<cl_SmartPointer<drawcore::i_Particle3D>> m_Particles;
  cl_SmartPointer<cl_StandInTerrain> m_spTerrain;
  cl_SmartPointer<cl_StandInObject> m_spTerrainNode;  // what a ray that meets the ground hits
  std::vector<float> m_BoneLODs;
  std::vector<cl_SmartPointer<drawcore::i_Scene3D>> m_SubScenes;
  // The debug drawing by handle; handles are never reused within a scene.
  std::map<int, testing::st_DebugLine> m_DebugLines;
  int m_NextDebugLine = 1;
  bool m_Fog = false;
};

}  // namespace yarvo::platform::renderer
