// A 2D overlay, drawn over the picture by the renderer or by a camera. Its screen elements are
// drawn by depth: the higher depth first, so the element visited first is in front.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "drawcore/RenderForward.h"

namespace yarvo::drawcore {

class i_Layer2D : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Layer2D() = default;
  i_Layer2D(i_Layer2D const&) = default;
  i_Layer2D& operator=(i_Layer2D const&) = default;
  ~i_Layer2D() override = default;

  // 1.
  virtual bool AddObject(i_Object2D* element) = 0;
  // 2.
  virtual bool RemoveObject(i_Object2D* element) = 0;
  // 3. A picture element.
  virtual i_ScreenTexture* CreateScreenTexture() = 0;
  // 4. A multi-quad element (text).
  virtual i_ScreenElementTexture* CreateScreenElementTexture() = 0;
  // 5.
  virtual void Reserved05() = 0;
};

}  // namespace yarvo::drawcore
