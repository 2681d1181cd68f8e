// The 2D elements: screen textures, screen element textures and the layers that hold them,
// composed in software into the renderer's RGBA frame.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "Material.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Object2D.h"
#include "drawcore/Texture.h"

namespace yarvo::platform::renderer {

class cl_StandInScreenTexture : public drawcore::i_ScreenTexture {
  YARVO_DECLARE_CLASS()

 public:
  // Draws the element into an RGBA frame as the two triangles of its quad (nearest sampling,
  // alpha blending), as a drawing back end draws GetQuad.
  void Compose(std::vector<unsigned char>& frame, int width, int height);
  bool IsCommitted() const { return m_Committed; }
  // The quad a drawing back end draws as the triangles (0, 1, 2) and (0, 2, 3): the four corners
  // in pixels, turned by the angle about the pivot of the rotate mode, each with its texture
  // coordinates; the colour; and the texture-coordinate shift and scale of a "GUIMap" or
  // "GUIMapBlend" technique (0, 0, 1, 1 otherwise). The corners are those SetCorners gave, in its
  // order, or the rectangle's top left, top right, bottom right and bottom left; texture corner i
  // belongs to corner i, whichever call set either.
  void GetQuad(float xy[8], float uv[8], float colour[4], float map[4]);
  bool IsPointFiltered() const { return m_FilterMode == EN_FILTER_POINT; }

  void SetDepth(float depth) override { m_Depth = depth; }
  float GetDepth() override { return m_Depth; }
  bool IsShown() override { return true; }
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                           void* parameter) override;
  void SetRect(float x, float y, float width, float height, float angle) override;
  void SetAlphaRect(int, int, int, int, int, int, int, int, int) override {}
  void SetPosition(float x, float y, float width, float height, float angle) override;
  void GetRect(float& x, float& y, float& width, float& height) override;
  void SetColor(float const colour[4]) override;
  float const* GetColor() override { return m_Colour; }
  void SetTexture(drawcore::i_Texture* texture) override { m_spTexture = texture; }
  drawcore::i_Texture* GetTexture() override { return m_spTexture; }
  void SetCorners(float, float, float, float, float, float, float, float) override;
  void SetTextureCoordinates(float left, float top, float right, float bottom) override;
  void SetTextureCorners(float, float, float, float, float, float, float, float) override;
  void SetAlphaCorners(float, float, float, float, float, float, float, float) override {}
  void Reserved13() override {}
  drawcore::i_Material3D* GetMaterial() override;
  void Update() override { m_Committed = true; }
  void SetRotateMode(drawcore::EN_2D_ROTATEMODE mode) override { m_RotateMode = mode; }
  void SetFiltermode(en_FilterMode mode) override { m_FilterMode = mode; }
  void Reserved18() override {}

 protected:
  float m_Depth = 0.0f;
  // The box around the corners: what GetRect answers, and where the rotate mode finds its pivot.
  float m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0, m_Angle = 0;
  float m_Corners[8] = {};  // unturned, x and y per corner
  float m_TextureCorners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  float m_Colour[4] = {1, 1, 1, 1};
  cl_SmartPointer<drawcore::i_Texture> m_spTexture;
  cl_SmartPointer<cl_StandInMaterial> m_spMaterial;
  drawcore::EN_2D_ROTATEMODE m_RotateMode = drawcore::EN_2D_ROTATE_CENTRE;
  en_FilterMode m_FilterMode = EN_FILTER_LINEAR;
  bool m_Committed = false;
};

class cl_StandInScreenElementTexture : public drawcore::i_ScreenElementTexture {
  YARVO_DECLARE_CLASS()

 public:
  void Compose(std::vector<unsigned char>& frame, int width, int height);
  drawcore::i_Texture* GetSheet() const { return m_spTexture; }
  // Calls f(corners, texture corners, colour) for every quad in use, as GetQuad gives them.
  template <class F>
  void ForEachQuad(F&& f) const {
    for (st_Element const& e : m_Elements) {
      if (!e.used) continue;
      float const x0 = e.rect[0], y0 = e.rect[1], x1 = e.rect[0] + e.rect[2],
                  y1 = e.rect[1] + e.rect[3];
      float const xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
      float const uv[8] = {e.uv[0], e.uv[1], e.uv[2], e.uv[1], e.uv[2], e.uv[3], e.uv[0], e.uv[3]};
      float const colour[4] = {e.colour[0] * m_Colour[0], e.colour[1] * m_Colour[1],
                               e.colour[2] * m_Colour[2], e.colour[3] * m_Colour[3]};
      f(xy, uv, colour);
    }
  }

  void SetDepth(float depth) override { m_Depth = depth; }
  float GetDepth() override { return m_Depth; }
  bool IsShown() override { return true; }
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const*, void*) override {
    return nullptr;
  }
  void SetMode(int mode) override { m_Mode = mode; }
  int AddElement(float x, float y, float width, float height, float left, float top, float right,
                 float bottom, float const colour[4]) override;
  bool RemoveElement(int index) override;
  bool SetElementRect(int index, float x, float y, float width, float height) override;
  bool GetElementRect(int index, float& x, float& y, float& width, float& height) override;
  void SetColor(float const colour[4]) override;
  float const* GetColor() override { return m_Colour; }
  void SetTexture(drawcore::i_Texture* texture) override { m_spTexture = texture; }
  int GetElementCapacity() override { return static_cast<int>(m_Elements.size()); }
  void Refresh(float) override {}
  void Reserved11() override {}
  void Reserved12() override {}
  int GetElementCount() override;
  void Reserved14() override {}
  void Reserved15() override {}

 protected:
  struct st_Element {
    bool used;
    float rect[4], uv[4], colour[4];
  };
  std::vector<st_Element> m_Elements;  // removed elements leave a free slot
  // No free slot lies below it: a frame of many thousand elements fills in linear time.
  std::size_t m_FirstFree = 0;
  float m_Depth = 0.0f;
  float m_Colour[4] = {1, 1, 1, 1};
  int m_Mode = 0;
  cl_SmartPointer<drawcore::i_Texture> m_spTexture;
};

class cl_StandInLayer : public drawcore::i_Layer2D {
  YARVO_DECLARE_CLASS()

 public:
  // Draws the layer's elements, the higher depth first, into an RGBA frame.
  void Compose(std::vector<unsigned char>& frame, int width, int height);
  int GetObjectCount();
  // The layer's elements in drawing order: the higher depth first, equal depths as added.
  std::vector<cl_SmartPointer<drawcore::i_Object2D>> GetDrawOrder();

  bool AddObject(drawcore::i_Object2D* element) override;
  bool RemoveObject(drawcore::i_Object2D* element) override;
  drawcore::i_ScreenTexture* CreateScreenTexture() override;
  drawcore::i_ScreenElementTexture* CreateScreenElementTexture() override;
  void Reserved05() override {}

 private:
  // The loading screen's painter draws from its own thread.
  std::mutex m_Lock;
  std::vector<cl_SmartPointer<drawcore::i_Object2D>> m_Elements;
};

}  // namespace yarvo::platform::renderer
