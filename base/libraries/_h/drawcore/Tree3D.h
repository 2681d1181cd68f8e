// The renderer-wide tree object, obtained with the renderer's GetInterface.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::drawcore {

// Trees.
class i_Tree3D : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Tree3D() = default;
  i_Tree3D(i_Tree3D const&) = default;
  i_Tree3D& operator=(i_Tree3D const&) = default;
  ~i_Tree3D() override = default;

  // 1. The texture of every tree for the season.
  virtual void SetSeasonTexture(char const* fileName) = 0;
  virtual char const* GetSeasonTexture() = 0;
};

}  // namespace yarvo::drawcore
