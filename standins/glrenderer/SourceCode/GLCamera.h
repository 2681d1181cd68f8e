// The OpenGL camera: the stand-in camera (projection, picking, frustum, layers) whose frames
// are drawn: the scene through its view, then its 2D layers and the renderer's.
#pragma once

#include "Camera.h"

namespace yarvo::platform::glrenderer {

class cl_GLCamera : public renderer::cl_StandInCamera {
  YARVO_DECLARE_CLASS()

 public:
  void RenderFrame(float time, float elapsed, int flags) override;
};

}  // namespace yarvo::platform::glrenderer
