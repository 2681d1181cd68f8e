// The renderer-side shapes of GUI elements: a single quad (i_2DPoly) and a polygon of many quads
// (i_2DTextPoly, for the glyphs of text and the tiles of repeated textures). An element holds its
// polygon by counted reference; dropping the last reference takes the quad off the screen.
#pragma once

#include "drawcore/Object2D.h"
#include "kernel/RootRef.h"
#include "playcore/WinCoordinates.h"

namespace yarvo::drawcore {
class i_Texture;
}

namespace yarvo::playcore {

class cl_WinTexture;

class i_2DPoly : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  ~i_2DPoly() override = default;

  virtual void SetPosition(cl_WinCoordinates const& rect, float degrees,
                           drawcore::EN_2D_ROTATEMODE mode) = 0;
  // Alpha is clamped to 0..255, red, green and blue keep their low byte.
  virtual void SetColor(short red, short green, short blue, short alpha) = 0;
  // Clamped to 0..255; red, green and blue stay.
  virtual void SetAlpha(int alpha) = 0;
  virtual bool SetTexture(drawcore::i_Texture* texture) = 0;
  // The texture's sheet becomes the texture, its picture cut by the clip offsets the texture
  // coordinates; without texture or sheet the texture is cleared. Answers false.
  virtual bool SetTexture(cl_WinTexture* texture, cl_WinCoordinates const& clipOffsets) = 0;
  virtual int GetTextureID() = 0;
  // Only the texture coordinates, as SetTexture computes them.
  virtual void UpdateTextureCoordinates(cl_WinTexture* texture,
                                        cl_WinCoordinates const& clipOffsets) = 0;
  virtual void SetTextureCoordinates(float, float, float, float, float, float, float, float) = 0;
  virtual void SetAlphaTextureCoordinates(float, float, float, float, float, float, float,
                                          float) = 0;
  // The four corners on screen: top left, top right, bottom right, bottom left.
  virtual bool GetVertexPositions(float& x0, float& y0, float& x1, float& y1, float& x2, float& y2,
                                  float& x3, float& y3) = 0;
  virtual bool GetColor(float colour[4]) = 0;
  // Takes the 2D library's next render depth.
  virtual void RecalcZOrder() = 0;
  // Commits the settings made since the last update.
  virtual void Update() = 0;
  virtual int GetOrderValue() = 0;
  virtual drawcore::i_ScreenTexture* GetScreenTexture() = 0;
  virtual void SetAlphaMask(char const* texture, char const* shader) = 0;
  virtual void SetFiltermode(int mode) = 0;
};

class i_2DTextPoly : public i_2DPoly {
  YARVO_DECLARE_INTERFACE()

 public:
  ~i_2DTextPoly() override = default;

  // The quad's index, -1 without a render object. Texture coordinates come from the texture's
  // picture (zeros without texture); alpha is clamped to 0..1.
  virtual int AddQuad(cl_WinCoordinates const* rect, cl_WinTexture* texture,
                      float const colour[4]) = 0;
  virtual bool ClearQuad(int index) = 0;
  virtual void ClearAllQuads() = 0;
  // Keeps the quad's texture coordinates and colour; the value is handed on to the render object.
  virtual void SetQuadPosition(cl_WinCoordinates const& rect, float value, int index) = 0;
  virtual void SetQuadColor(float const colour[4], int index) = 0;
  // The texture's sheet becomes the texture of every quad (null clears). Answers false.
  virtual bool SetQuadTexture(cl_WinTexture* texture) = 0;
  virtual void SetQuadTextureCoordinates(cl_WinTexture* texture, cl_WinCoordinates const& cut,
                                         int index) = 0;
  virtual int GetQuadCount() = 0;
  virtual bool IsQuadValid(int index) = 0;
  virtual bool GetQuadPosition(int index, cl_WinCoordinates& rect) = 0;
};

}  // namespace yarvo::playcore
