// The world's free decoration elements (child "TerrainDecorators" of the world): so far what the
// city walls' export and the construction of buildings ask of it. The decorations' own part of the game completes
// the class in place.
#pragma once

#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {
class cl_SimWorld;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class cl_TerrainDecorator : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "cl_TerrainDecorator"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Appends an element of the model at the place, turned by the matrix; true.
  virtual bool ExportElement(int modelID, services::cl_Vector3 const& position, services::cl_Matrix3x4 const& rotation,
                             bool exported) = 0;
  // Removes the elements within `distance` of the ground position (a new building's footprint).
  virtual void RemoveNearElements(playcore::cl_SimWorld* world, services::cl_Vector3 const& position,
                                  float distance) = 0;
  // Fills `out` with at most `maxCount` shown element models within `distance` of the position
  // (in x and in z) and gives their count; the camera fades them. None until the elements are
  // shown.
  virtual unsigned int GetNearElements(cl_OrvelWorld* world, services::cl_Vector3 const& position, float distance,
                                       drawcore::i_Object3D** out, unsigned int maxCount);
};

}  // namespace yarvo::orvelgameobjects
