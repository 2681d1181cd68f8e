// Cuts a model's collision map, or a circle, into the terrain's path grid and textures, and
// makes a model's collision object for viewing. The library that owns the terrain's path grid
// implements it as the class "cl_TerrainCollisionPuncher"; callers reach it by that name and do
// without while no loaded library has it.
#pragma once

#include <cstdint>

#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

// What one cut writes: textures (-1 leaves the texture), terrain types and thresholds of the
// core and the edge, and whether only better terrain may be written.
struct st_PunchParams {
  int32_t m_CoreTexture = -1;
  int32_t m_EdgeTexture = -1;
  int32_t m_CoreType = 12;
  int32_t m_EdgeType = 12;
  int32_t m_CoreThreshold = 128;
  int32_t m_EdgeThreshold = 4;
  bool m_bOnlyBetter = true;

  bool operator==(st_PunchParams const& other) const = default;
};

class i_TerrainCollisionPuncher : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "i_TerrainCollisionPuncher"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // The collision map of the model file at the place; false when nothing was cut.
  virtual bool PunchMapToTerrain(cl_OrvelWorld* world, services::cl_Vector3 const& position,
                                 services::cl_Vector3 const& rotation, char const* model, st_PunchParams const& params,
                                 int flag) = 0;
  virtual bool PunchCircleToTerrain(cl_OrvelWorld* world, services::cl_Vector3 const& centre, float radius,
                                    st_PunchParams const& params, bool flag) = 0;
  // The model's collision map as an object of the scene; null when it has none.
  virtual drawcore::i_Object3D* CreateCMFCollisionObject(drawcore::i_Scene3D* scene, char const* model) = 0;

  // A puncher of the class "cl_TerrainCollisionPuncher"; null while none is registered.
  static cl_SmartPointer<i_TerrainCollisionPuncher> Make();
};

}  // namespace yarvo::orvelgameobjects
