// Cuts the ground plan of an object (its collision map "Objects/<name>.cmf") or a circle into the
// terrain's path grid, so that the path finder routes movers round buildings, walls and
// decorations; a test mode only checks that every covered cell is still passable. It also makes
// the plane that shows a collision map in the scene. Stateless: everything is static.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {
class cl_SimWorld;
}

namespace yarvo::orvelgameobjects {

// What one cut writes. A map byte above the core threshold is a strongly covered cell, one above
// the edge threshold (and not strong) a weakly covered one: each kind gets its terrain type (the
// low byte) and its ground texture (-1 leaves the texture). With "only better" a cell's type is
// only replaced by one that the outdoor pattern rates with a greater factor.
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

class cl_TerrainCollisionPuncher : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The terrain's map in the path finder, and the types and names the cut uses.
  static constexpr int kTerrainMapID = 4;
  static constexpr unsigned char kFixedType = 17;      // never changed
  static constexpr unsigned char kWaterCoreType = 19;  // strongly covered cells under water
  static constexpr unsigned char kWaterEdgeType = 8;   // weakly covered cells under water
  // The plane model that shows a collision map (its node "pPlane1" takes the map's texture).
  static constexpr char kDebugPlaneModel[] = "Editor/collision_plane.nif";

  char const* NameOfClass() const override { return "cl_TerrainCollisionPuncher"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Punches (or, in test mode, checks) the collision map of `name` placed at `pos`, turned by
  // rot.y degrees. False without world, name, file (true in test mode: nothing blocks), map,
  // path finder, terrain map or outdoor pattern; in test mode false at the first covered cell
  // that is impassable. Cells outside the terrain map are skipped.
  static bool PunchMapToTerrain(playcore::cl_SimWorld* world, services::cl_Vector3 const& pos,
                                services::cl_Vector3 const& rot, char const* name,
                                st_PunchParams const& params, bool testOnly);
  // A round obstacle: one of the three circle maps by radius (below 2, below 3, else).
  static bool PunchCircleToTerrain(playcore::cl_SimWorld* world, services::cl_Vector3 const& pos,
                                   float radius, st_PunchParams const& params, bool testOnly);
  static char const* CircleMapName(float radius);
  // A plane in the scene textured with the collision map of `name`; null on any failure.
  static drawcore::i_Object3D* CreateCMFCollisionObject(drawcore::i_Scene3D* scene,
                                                        kernel::cl_String const& name);

  // Sees every punch asked for, before it is made: tests and tools that note what the game cut
  // into the ground. One at a time; null for none.
  class i_Observer {
   public:
    virtual ~i_Observer() = default;
    virtual void OnPunchMap(services::cl_Vector3 const& pos, services::cl_Vector3 const& rot,
                            char const* name, st_PunchParams const& params, bool testOnly) = 0;
    virtual void OnPunchCircle(services::cl_Vector3 const& pos, float radius,
                               st_PunchParams const& params, bool testOnly) = 0;
  };
  static void SetObserver(i_Observer* observer);

 private:
  static bool Punch(playcore::cl_SimWorld* world, services::cl_Vector3 const& pos,
                    services::cl_Vector3 const& rot, char const* name, st_PunchParams const& params,
                    bool testOnly);
};

}  // namespace yarvo::orvelgameobjects
