// Screen elements of a 2D layer: pictures and multi-quad texts. Colours are four floats red, green,
// blue, alpha 0..1; positions are screen pixels.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "drawcore/RenderForward.h"

namespace yarvo::drawcore {

// How a screen element turns about its pivot: the pivot is one of nine points of its rectangle,
// row by row from the top left; the GUI's default is the centre.
enum EN_2D_ROTATEMODE {
  EN_2D_ROTATE_TOPLEFT = 0,
  EN_2D_ROTATE_TOP,
  EN_2D_ROTATE_TOPRIGHT,
  EN_2D_ROTATE_LEFT,
  EN_2D_ROTATE_CENTRE,
  EN_2D_ROTATE_RIGHT,
  EN_2D_ROTATE_BOTTOMLEFT,
  EN_2D_ROTATE_BOTTOM,
  EN_2D_ROTATE_BOTTOMRIGHT
};

// The base of screen elements; a property holder, not a core node.
class i_Object2D : public kernel::cl_PropertyHolder {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Object2D() = default;
  i_Object2D(i_Object2D const&) = default;
  i_Object2D& operator=(i_Object2D const&) = default;
  ~i_Object2D() override = default;

  // 1. Drawing order on the layer: the higher depth is drawn first.
  virtual void SetDepth(float depth) = 0;
  virtual float GetDepth() = 0;
  virtual bool IsShown() = 0;
  // 4. The element's implementation of another interface (its i_Material3D).
  virtual cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                                   void* parameter) = 0;
};

// A textured quad: the GUI's picture element.
class i_ScreenTexture : public i_Object2D {
  YARVO_DECLARE_INTERFACE()

 public:
  enum en_FilterMode { EN_FILTER_POINT = 0, EN_FILTER_LINEAR = 1 };

  i_ScreenTexture() = default;
  i_ScreenTexture(i_ScreenTexture const&) = default;
  i_ScreenTexture& operator=(i_ScreenTexture const&) = default;
  ~i_ScreenTexture() override = default;

  // 1. A new element is all zeros.
  virtual void SetRect(float x, float y, float width, float height, float angle) = 0;
  // 2. For elements with an alpha texture.
  virtual void SetAlphaRect(int, int, int, int, int, int, int, int, int) = 0;
  // 3. Angle in radians.
  virtual void SetPosition(float x, float y, float width, float height, float angle) = 0;
  virtual void GetRect(float& x, float& y, float& width, float& height) = 0;
  virtual void SetColor(float const colour[4]) = 0;
  virtual float const* GetColor() = 0;
  // 7. Null removes the texture.
  virtual void SetTexture(i_Texture* texture) = 0;
  virtual i_Texture* GetTexture() = 0;
  // 9. Screen positions of the four corners, x and y each.
  virtual void SetCorners(float, float, float, float, float, float, float, float) = 0;
  virtual void SetTextureCoordinates(float left, float top, float right, float bottom) = 0;
  virtual void SetTextureCorners(float, float, float, float, float, float, float, float) = 0;
  virtual void SetAlphaCorners(float, float, float, float, float, float, float, float) = 0;
  virtual void Reserved13() = 0;
  virtual i_Material3D* GetMaterial() = 0;
  // 15. Applies the changes of a batch of settings.
  virtual void Update() = 0;
  virtual void SetRotateMode(EN_2D_ROTATEMODE mode) = 0;
  virtual void SetFiltermode(en_FilterMode mode) = 0;
  virtual void Reserved18() = 0;
};

// A texture drawn as many small quads, used for text.
class i_ScreenElementTexture : public i_Object2D {
  YARVO_DECLARE_INTERFACE()

 public:
  i_ScreenElementTexture() = default;
  i_ScreenElementTexture(i_ScreenElementTexture const&) = default;
  i_ScreenElementTexture& operator=(i_ScreenElementTexture const&) = default;
  ~i_ScreenElementTexture() override = default;

  virtual void SetMode(int mode) = 0;
  // 2. Adds a quad and answers its index.
  virtual int AddElement(float x, float y, float width, float height, float left, float top,
                         float right, float bottom, float const colour[4]) = 0;
  virtual bool RemoveElement(int index) = 0;
  virtual bool SetElementRect(int index, float x, float y, float width, float height) = 0;
  virtual bool GetElementRect(int index, float& x, float& y, float& width, float& height) = 0;
  virtual void SetColor(float const colour[4]) = 0;
  virtual float const* GetColor() = 0;
  // 8. Null removes it.
  virtual void SetTexture(i_Texture* texture) = 0;
  virtual int GetElementCapacity() = 0;
  // 10. Called after element rectangles were set.
  virtual void Refresh(float value) = 0;
  virtual void Reserved11() = 0;
  virtual void Reserved12() = 0;
  virtual int GetElementCount() = 0;
  virtual void Reserved14() = 0;
  virtual void Reserved15() = 0;
};

}  // namespace yarvo::drawcore
