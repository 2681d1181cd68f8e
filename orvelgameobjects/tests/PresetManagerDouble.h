// The decoration preset manager as a recording double: every world of the test program makes it
// by the interface's name (its make function is set when the program starts), and it notes each
// call with the building's ID.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "orvelgameobjects/PresetManager.h"

namespace presetdouble {

class cl_PresetManagerDouble : public yarvo::orvelgameobjects::cl_PresetManager {
 public:
  void AddBestFittingPreset(int buildingID, yarvo::playcore::cl_SimWorld*) override {
    m_Calls.emplace_back("add", buildingID);
  }
  void RemovePresetObjects(int buildingID, bool) override { m_Calls.emplace_back("remove", buildingID); }
  std::vector<std::pair<std::string, int>> m_Calls;
};

}  // namespace presetdouble
