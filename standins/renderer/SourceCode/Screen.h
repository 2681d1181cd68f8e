// The 2D elements: screen textures, screen element textures and the layers that hold them,
// composed in software into the renderer's RGBA frame.
#pragma once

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
  // Draws the element into an RGBA frame (nearest sampling, alpha blending).
  void Compose(std::vector<unsigned char>& frame, int width, int height);
  bool IsCommitted() const { return m_Committed; }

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

 private:
  float m_Depth = 0.0f;
  float m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0, m_Angle = 0;
  float m_Colour[4] = {1, 1, 1, 1};
  float m_UV[4] = {0, 0, 1, 1};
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

 private:
  struct st_Element {
    bool used;
    float rect[4], uv[4], colour[4];
  };
  std::vector<st_Element> m_Elements;  // removed elements leave a free slot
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
