// The world's decoration presets (child "PresetManager" of the world): the set pieces placed
// around buildings. So far the two operations the construction of buildings asks of it; the
// decorations' own part of the game completes the class in place.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::playcore {
class cl_SimWorld;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_PresetManager : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "cl_PresetManager"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Places the preset that fits the building best around it.
  virtual void AddBestFittingPreset(int buildingID, playcore::cl_SimWorld* world) = 0;
  // Removes the objects of the building's preset.
  virtual void RemovePresetObjects(int buildingID, bool keep) = 0;
};

}  // namespace yarvo::orvelgameobjects
