// The one implementation of the GUI's 2D drawing library over drawcore's 2D interfaces: every
// polygon wraps one screen texture of the library's layer, every text polygon one screen element
// texture. Render depths are handed out from a counter, 1 first.
#pragma once

#include <cstddef>
#include <vector>

#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "playcore/3DLib.h"

namespace yarvo::playcore {

class cl_GamebryoLib : public i_3DLib {
  YARVO_DECLARE_CLASS()

 public:
  cl_GamebryoLib() = default;
  ~cl_GamebryoLib() override;

  char const* NameOfClass() const override { return "cl_GamebryoLib"; }
  char const* NameOfBaseClass() const override { return "i_3DLib"; }

  bool Init(drawcore::i_Renderer3D* renderer) override;
  bool DeInit() override { return false; }
  bool Reserved03() override { return false; }
  bool PreloadObject(i_2DObject*, bool) override { return false; }
  bool CreateScreenBufferSprite() override { return false; }
  bool RemoveScreenBufferSprite() override { return false; }
  cl_SmartPointer<i_2DPoly> CreatePoly() override;
  cl_SmartPointer<i_2DTextPoly> CreateTextPoly() override;
  void ResetZ() override { m_Z = 1.0f; }
  drawcore::i_Layer2D* GetLayer() override { return m_spLayer; }

  // The current depth, then one more.
  float NextZ() { return m_Z++; }

 private:
  drawcore::i_Renderer3D* m_pRenderer = nullptr;  // not owned
  cl_SmartPointer<drawcore::i_Layer2D> m_spLayer;
  float m_Z = 1.0f;
};

class cl_GamebryoPoly : public i_2DPoly {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_GamebryoPoly(cl_GamebryoLib& library, drawcore::i_ScreenTexture& texture);
  ~cl_GamebryoPoly() override;

  char const* NameOfClass() const override { return "cl_GamebryoPoly"; }
  char const* NameOfBaseClass() const override { return "i_2DPoly"; }

  void SetPosition(cl_WinCoordinates const& rect, float degrees,
                   drawcore::EN_2D_ROTATEMODE mode) override;
  void SetColor(short red, short green, short blue, short alpha) override;
  void SetAlpha(int alpha) override;
  bool SetTexture(drawcore::i_Texture* texture) override;
  bool SetTexture(cl_WinTexture* texture, cl_WinCoordinates const& clipOffsets) override;
  int GetTextureID() override { return -1; }
  void UpdateTextureCoordinates(cl_WinTexture* texture,
                                cl_WinCoordinates const& clipOffsets) override;
  void SetTextureCoordinates(float, float, float, float, float, float, float, float) override;
  void SetAlphaTextureCoordinates(float, float, float, float, float, float, float, float) override;
  bool GetVertexPositions(float& x0, float& y0, float& x1, float& y1, float& x2, float& y2,
                          float& x3, float& y3) override;
  bool GetColor(float colour[4]) override;
  void RecalcZOrder() override;
  void Update() override;
  int GetOrderValue() override;
  drawcore::i_ScreenTexture* GetScreenTexture() override { return m_spTexture; }
  void SetAlphaMask(char const* texture, char const* shader) override;
  void SetFiltermode(int mode) override;

 private:
  cl_SmartPointer<drawcore::i_ScreenTexture> m_spTexture;
  cl_SmartPointer<drawcore::i_Layer2D> m_spLayer;  // to take the render object off again
  cl_GamebryoLib* m_pLibrary;                      // the window manager's; outlives its polygons
  float m_Depth = -1.0f;
  // The last rectangle, angle and pivot, from which the corners are computed.
  cl_WinCoordinates m_Rect;
  float m_Radians = 0.0f;
  drawcore::EN_2D_ROTATEMODE m_RotateMode = drawcore::EN_2D_ROTATE_CENTRE;
};

// The render object keeps each quad's rectangle, texture coordinates and colour but only lets its
// rectangle be changed; a change of colour or texture coordinates puts the quad in again. Quad
// indices are this polygon's own, so they stay whatever slots the render object hands out.
class cl_GamebryoTextPoly : public i_2DTextPoly {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_GamebryoTextPoly(cl_GamebryoLib& library, drawcore::i_ScreenElementTexture& texture);
  ~cl_GamebryoTextPoly() override;

  char const* NameOfClass() const override { return "cl_GamebryoTextPoly"; }
  char const* NameOfBaseClass() const override { return "i_2DPoly"; }

  void SetPosition(cl_WinCoordinates const&, float, drawcore::EN_2D_ROTATEMODE) override {}
  void SetColor(short red, short green, short blue, short alpha) override;
  void SetAlpha(int alpha) override;
  bool SetTexture(drawcore::i_Texture*) override { return false; }
  bool SetTexture(cl_WinTexture*, cl_WinCoordinates const&) override { return false; }
  int GetTextureID() override;
  void UpdateTextureCoordinates(cl_WinTexture*, cl_WinCoordinates const&) override {}
  void SetTextureCoordinates(float, float, float, float, float, float, float, float) override {}
  void SetAlphaTextureCoordinates(float, float, float, float, float, float, float, float) override {
  }
  bool GetVertexPositions(float&, float&, float&, float&, float&, float&, float&, float&) override {
    return false;
  }
  bool GetColor(float colour[4]) override;
  void RecalcZOrder() override;
  void Update() override;
  int GetOrderValue() override { return -1; }
  drawcore::i_ScreenTexture* GetScreenTexture() override { return nullptr; }
  void SetAlphaMask(char const* texture, char const* shader) override;
  void SetFiltermode(int) override {}

  int AddQuad(cl_WinCoordinates const* rect, cl_WinTexture* texture,
              float const colour[4]) override;
  bool ClearQuad(int index) override;
  void ClearAllQuads() override;
  void SetQuadPosition(cl_WinCoordinates const& rect, float value, int index) override;
  void SetQuadColor(float const colour[4], int index) override;
  bool SetQuadTexture(cl_WinTexture* texture) override;
  void SetQuadTextureCoordinates(cl_WinTexture* texture, cl_WinCoordinates const& cut,
                                 int index) override;
  int GetQuadCount() override { return static_cast<int>(m_Quads.size()); }
  bool IsQuadValid(int index) override;
  bool GetQuadPosition(int index, cl_WinCoordinates& rect) override;

  drawcore::i_ScreenElementTexture* GetElementTexture() const { return m_spTexture; }

 private:
  struct st_Quad {
    int m_Element;  // the render object's index; -1 once cleared
    cl_WinCoordinates m_Rect;
    float m_UV[4];
    float m_Colour[4];
  };
  // Puts the quad into the render object again with its kept values.
  void Replace(st_Quad& quad);

  cl_SmartPointer<drawcore::i_ScreenElementTexture> m_spTexture;
  cl_SmartPointer<drawcore::i_Layer2D> m_spLayer;
  cl_GamebryoLib* m_pLibrary;
  float m_Depth = -1.0f;
  std::vector<st_Quad> m_Quads;
  // No cleared slot lies below it: a border of many thousand tiles fills in linear time.
  std::size_t m_FirstFree = 0;
  drawcore::i_Texture* m_pSheet = nullptr;  // the sheet last set; the texture manager holds it
};

}  // namespace yarvo::playcore
