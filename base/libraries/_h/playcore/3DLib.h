// The GUI's 2D drawing library: makes the polygons of GUI elements on one 2D layer of the
// renderer and hands out their render depths. The window manager makes and owns it; elements
// reach it through cl_WindowManager::Get3DLib.
#pragma once

#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "playcore/2DPoly.h"

namespace yarvo::drawcore {
class i_Renderer3D;
class i_Layer2D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {

class i_2DObject;

class i_3DLib : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  ~i_3DLib() override = default;

  virtual bool Init(drawcore::i_Renderer3D* renderer) = 0;
  virtual bool DeInit() = 0;
  virtual bool Reserved03() = 0;
  virtual bool PreloadObject(i_2DObject* element, bool flag) = 0;
  virtual bool CreateScreenBufferSprite() = 0;
  virtual bool RemoveScreenBufferSprite() = 0;
  // Null when there is no layer or the layer makes no render object.
  virtual cl_SmartPointer<i_2DPoly> CreatePoly() = 0;
  virtual cl_SmartPointer<i_2DTextPoly> CreateTextPoly() = 0;
  // The next depth handed out is 1 again.
  virtual void ResetZ() = 0;
  virtual drawcore::i_Layer2D* GetLayer() = 0;
};

// A factory class with nothing of its own beyond being made by name.
class cl_3DLibFactory : public cl_Root {
  YARVO_DECLARE_CLASS()
};

}  // namespace yarvo::playcore
