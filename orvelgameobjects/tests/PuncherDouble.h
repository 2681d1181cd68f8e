// A recorder of the terrain collision puncher's cuts: every punch asked for is noted with its
// arguments before the puncher makes it. It watches the puncher from the start of the tests.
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

class cl_TerrainCollisionPuncher
    : public yarvo::orvelgameobjects::cl_TerrainCollisionPuncher::i_Observer {
 public:
  void OnPunchMap(yarvo::services::cl_Vector3 const& position,
                  yarvo::services::cl_Vector3 const& rotation, char const* model,
                  yarvo::orvelgameobjects::st_PunchParams const& params, bool testOnly) override {
    Calls().push_back(
        {false, position, rotation, 0.0f, model ? model : "", params, testOnly ? 1 : 0});
  }
  void OnPunchCircle(yarvo::services::cl_Vector3 const& centre, float radius,
                     yarvo::orvelgameobjects::st_PunchParams const& params,
                     bool testOnly) override {
    Calls().push_back({true, centre, {}, radius, "", params, testOnly ? 1 : 0});
  }

  static std::vector<st_Punch>& Calls() {
    static std::vector<st_Punch> calls;
    return calls;
  }
};

}  // namespace puncherdouble
