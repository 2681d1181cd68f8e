// The terrain collision puncher as a recording double, registered by its class name: every cut
// is noted with its arguments, and nothing is cut.
#pragma once

#include <string>
#include <vector>

#include "orvelgameobjects/TerrainPuncher.h"

namespace puncherdouble {

struct st_Punch {
  bool m_bCircle = false;
  yarvo::services::cl_Vector3 m_Position;
  yarvo::services::cl_Vector3 m_Rotation;
  float m_fRadius = 0.0f;
  std::string m_Model;
  yarvo::orvelgameobjects::st_PunchParams m_Params;
  int m_Flag = 0;
};

class cl_TerrainCollisionPuncher : public yarvo::orvelgameobjects::i_TerrainCollisionPuncher {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_TerrainCollisionPuncher"; }
  char const* NameOfBaseClass() const override { return "i_TerrainCollisionPuncher"; }

  bool PunchMapToTerrain(yarvo::orvelgameobjects::cl_OrvelWorld*, yarvo::services::cl_Vector3 const& position,
                         yarvo::services::cl_Vector3 const& rotation, char const* model,
                         yarvo::orvelgameobjects::st_PunchParams const& params, int flag) override {
    Calls().push_back({false, position, rotation, 0.0f, model ? model : "", params, flag});
    return true;
  }
  bool PunchCircleToTerrain(yarvo::orvelgameobjects::cl_OrvelWorld*, yarvo::services::cl_Vector3 const& centre,
                            float radius, yarvo::orvelgameobjects::st_PunchParams const& params, bool flag) override {
    Calls().push_back({true, centre, {}, radius, "", params, flag ? 1 : 0});
    return true;
  }
  yarvo::drawcore::i_Object3D* CreateCMFCollisionObject(yarvo::drawcore::i_Scene3D*, char const*) override {
    return nullptr;
  }

  static std::vector<st_Punch>& Calls() {
    static std::vector<st_Punch> calls;
    return calls;
  }
};

}  // namespace puncherdouble
