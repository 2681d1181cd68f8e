// A sprite that shows a render texture of its own (rather than a picture of a texture set) on a
// quad whose texture and alpha-texture coordinates are set per corner. Inside a container it
// may be turned: the turned quad is clamped to the container's client area, and the texture
// coordinates follow the clamped corners, so only the visible part of the picture is shown.
#pragma once

#include "drawcore/Texture.h"
#include "kernel/SmartPointer.h"
#include "playcore/Sprite.h"

namespace yarvo::playcore {

class cl_WinScreenElement : public cl_Sprite {
  YARVO_DECLARE_CLASS()

 public:
  // Corners are given and kept in the order top-left, bottom-left, bottom-right, top-right.
  struct st_Point {
    float x = 0.0f;
    float y = 0.0f;
  };
  using t_Quad = st_Point[4];

  cl_WinScreenElement();
  cl_WinScreenElement(int x, int y, int width, int height);
  ~cl_WinScreenElement() override;

  char const* NameOfClass() const override { return "cl_WinScreenElement"; }
  char const* NameOfBaseClass() const override { return "cl_Sprite"; }

  bool CalcScreenCoordinates(bool deep) override;
  void UpdatePoly() override;
  using cl_Sprite::SetPosition;
  void SetPosition(int x, int y, int width, int height) override;
  // Four corners; the element's rectangle is taken from the first corner, the third corner's x
  // and the second corner's y, and the quad on screen follows that rectangle.
  void SetPosition(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  // Takes one reference to the texture and gives back the one it held.
  void SetTexture(drawcore::i_Texture* texture);
  drawcore::i_Texture* GetTexture() const { return m_spRenderTexture; }
  void SetTextureCoordinates(float left, float top, float right, float bottom);
  void SetTextureCoordinates(float u0, float v0, float u1, float v1, float u2, float v2, float u3,
                             float v3);
  // The rectangle form: the top-left u and v, the bottom-right u and the bottom-left v.
  void GetTextureCoordinates(float& left, float& top, float& right, float& bottom) const;
  void SetAlphaTextureCoordinates(float u0, float v0, float u1, float v1, float u2, float v2,
                                  float u3, float v3);
  // A quad clamped so that one edge is shorter than this (less 5 pixels of the width at most)
  // is hidden.
  void SetHideBorder(int border) { m_HideBorder = static_cast<float>(border); }
  // The polygon's screen texture, making the polygon when there is none; null when the 2D
  // library makes none.
  drawcore::i_ScreenTexture* GetScreenTexture();

  t_Quad const& GetTextureCorners() const { return m_TextureCoords; }
  t_Quad const& GetScreenPoints() const { return m_ScreenPoints; }

 protected:
  // Turns the point about the centre by the angle (radians); the result is offset by half a
  // pixel, so that truncating it rounds.
  static st_Point RotatePoint(float radians, st_Point point, st_Point centre);
  // The texture coordinates of the clamped screen points, within 0 to 1.
  void CalcTexturePoints(float radians, st_Point centre, cl_WinCoordinates const& clientArea);

 private:
  void SetCornersFromRect(int x, int y, int width, int height);

  cl_SmartPointer<drawcore::i_Texture> m_spRenderTexture;
  t_Quad m_TextureCoords = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
  t_Quad m_AlphaCoords = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
  t_Quad m_Corners = {};
  t_Quad m_ScreenPoints = {};
  bool m_AlphaCoordsSet = false;
  float m_HideBorder = 0.0f;
};

}  // namespace yarvo::playcore
