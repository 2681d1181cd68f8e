// A GUI picture or coloured rectangle that takes no input and has no children: the mouse cursor,
// bars, line segments, decorations. Held by the container or window manager it is registered with.
#pragma once

#include "playcore/2DObject.h"

namespace yarvo::playcore {

class cl_Sprite : public i_2DObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Sprite() = default;
  // The rectangle; the first calculation is forced.
  cl_Sprite(int x, int y, int width, int height);
  cl_Sprite(cl_Sprite const& other) : i_2DObject(other) {}
  cl_Sprite& operator=(cl_Sprite const& other) {
    i_2DObject::operator=(other);
    return *this;
  }
  ~cl_Sprite() override;

  char const* NameOfClass() const override { return "cl_Sprite"; }
  char const* NameOfBaseClass() const override { return "i_2DObject"; }

  // Out of its container or, without one, out of the window manager.
  void Unregister() override;
};

}  // namespace yarvo::playcore
