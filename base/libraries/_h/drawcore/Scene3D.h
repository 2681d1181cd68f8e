// A scene: a set of objects drawn together (the outdoor scene of the terrain, a room's indoor
// scene). Scenes hold their objects by reference and drop them when they are removed.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "drawcore/RenderForward.h"
#include "kernel/Array.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

// One object hit by a ray, with the point where the ray met it.
struct st_CollisionHit {
  cl_SmartPointer<i_Object3D> m_spObject;
  services::cl_Vector3 m_Point;
  float m_Distance = 0.0f;
};
using HitList = kernel::cl_Array<st_CollisionHit>;

class i_Scene3D : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Scene3D() = default;
  i_Scene3D(i_Scene3D const&) = default;
  i_Scene3D& operator=(i_Scene3D const&) = default;
  ~i_Scene3D() override = default;

  // 1.
  virtual bool AddObject(i_Object3D* object) = 0;
  // 2.
  virtual bool RemoveObject(i_Object3D* object) = 0;
  // 3.
  virtual i_World3D* GetWorld() = 0;
  // 4. Stops a particle effect started with StartParticle.
  virtual bool StopParticle(i_Particle3D* particle) = 0;
  // 5. Links another scene into this one as a sub-scene, drawn with it (a room's scene in its
  // building's main room); false when it is linked already or is this scene.
  virtual bool AddSubScene(i_Scene3D* scene) = 0;
  // 6. Takes a linked sub-scene out; false when it is not linked.
  virtual bool RemoveSubScene(i_Scene3D* scene) = 0;
  // 7. to 11.
  virtual void Reserved07() = 0;
  virtual void Reserved08() = 0;
  virtual void Reserved09() = 0;
  virtual void Reserved10() = 0;
  virtual void Reserved11() = 0;
  // 12. A named object of the scene, null when there is none.
  virtual i_Object3D* FindObject(char const* name) = 0;
  // 13.
  virtual void Reserved13() = 0;
  // 14. A scene effect of the given interface (i_ProjectedWaterPlane).
  virtual i_Effect3D* CreateEffect(st_ObjectCreateStruct const* cls, int reserved) = 0;
  // 15.
  virtual bool RemoveEffect(i_Effect3D* effect) = 0;
  // 16. Tests a ray against the scene's objects: `hits` receives the objects hit, nearest
  // first. Mask bit 1 asks for objects, bit 2 for the terrain. Answers whether anything was hit.
  virtual bool Collide(services::cl_Vector3 const& origin, services::cl_Vector3 const& direction,
                       int mask, int reserved, HitList& hits) = 0;
  // 17. A light: type 0 point light at *vector, 1 directional along *vector, 3 ambient (null
  // vector); colour red, green, blue, alpha 0..1.
  virtual i_Light* CreateLight(int type, float const colour[4],
                               services::cl_Vector3 const* vector) = 0;
  // 18. Starts a particle effect at a position; null when it cannot be started.
  virtual i_Particle3D* StartParticle(char const* fileName, services::cl_Vector3 const& position,
                                      float, float, int, bool) = 0;
  // 19. Fog, the colour as red, green, blue 0..1.
  virtual void SetFog(bool enable, float const colour[3], float start, float end,
                      float density) = 0;
  // 20. The terrain of an outdoor scene, null for other scenes.
  virtual i_Terrain3D* GetTerrain() = 0;
  // 21. Distances at which the level of detail of bone animation changes.
  virtual void SetBoneLODDistances(int count, float const* distances) = 0;
  // 22. Adds a line to the scene's debug drawing, the colour as red, green, blue, alpha 0..1;
  // its handle (1 and up), 0 when the line cannot be drawn.
  virtual int AddDebugLine(services::cl_Vector3 const& start, services::cl_Vector3 const& end,
                           float const colour[4]) = 0;
  // 23. Takes a debug line out by its handle; false when the scene has no line of that handle.
  virtual bool RemoveDebugLine(int handle) = 0;
  // 24. to 26.
  virtual void Reserved24() = 0;
  virtual void Reserved25() = 0;
  virtual void Reserved26() = 0;
};

}  // namespace yarvo::drawcore
