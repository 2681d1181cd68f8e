// The world's free decoration elements (child "TerrainDecorators" of the world): so far the one
// operation the city walls' export asks of it. The decorations' own part of the game completes
// the class in place.
#pragma once

#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_TerrainDecorator : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "cl_TerrainDecorator"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Appends an element of the model at the place, turned by the matrix; true.
  virtual bool ExportElement(int modelID, services::cl_Vector3 const& position, services::cl_Matrix3x4 const& rotation,
                             bool exported) = 0;
};

}  // namespace yarvo::orvelgameobjects
