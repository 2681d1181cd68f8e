// The GUI's 2D layer over drawcore's screen objects: colours as the render objects receive them,
// render depths handed out once per change, the alpha mask's material and the quads of a text
// polygon. A recording screen texture stands in for the renderer's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SourceCode/gui/GamebryoLib.h"
#include "GuiFixture.h"
#include "drawcore/Material3D.h"

using namespace guitest;

namespace {

// Notes the technique, the texture files and the shader constants it is given, as text that the
// tests compare; the other setters do nothing. Both lists only grow, so a test sees every call
// since the material was made.
class cl_RecordingMaterial : public drawcore::i_Material3D {
 public:
  void SetDiffuseColor(services::cl_RGBA const&) override {}
  char const* GetMaterialName() override { return ""; }
  void SetSpecularColor(services::cl_RGBA const&) override {}
  drawcore::i_Texture* GetTexture(int) override { return nullptr; }
  void SetFlagColor(services::cl_Vector3 const&) override {}
  void Reserved06() override {}
  void Reserved07() override {}
  void Reserved08() override {}
  bool SetTexture(int, drawcore::i_Texture*) override { return true; }
  bool SetTextureFile(int stage, char const* name) override {
    // Stage and file name share one entry: stage 1 with "Hud/Mask.tga" becomes "1:Hud/Mask.tga".
    m_Stages.push_back(std::to_string(stage) + ":" + name);
    return true;
  }
  // A null name is stored as "(none)", which keeps it apart from a technique that was never set,
  // an empty string.
  void SetTechnique(char const* name) override { m_Technique = name ? name : "(none)"; }
  char const* GetTechnique() override { return m_Technique.c_str(); }
  void SetShaderConstant(char const* name, int count, float const* values) override {
    std::string text = name;
    // Values are cut to whole numbers to keep the text short and exact: 1.0 reads "1", but 0.5
    // would read "0", so this record suits whole values only.
    for (int i = 0; i < count; ++i) text += " " + std::to_string(static_cast<int>(values[i]));
    m_Constants.push_back(text);
  }
  bool GetShaderConstant(char const*, int, float*) override { return false; }

  std::string m_Technique;
  std::vector<std::string> m_Stages;
  std::vector<std::string> m_Constants;
};

// Keeps the last depth and colour and counts the depth calls. It owns a recording material, which
// the layer can reach through GetMaterial or GetInterface.
class cl_RecordingScreenTexture : public drawcore::i_ScreenTexture {
 public:
  void SetDepth(float depth) override {
    m_Depth = depth;
    // Counts calls, not changes, so that setting the same depth again would be noticed.
    ++m_DepthCalls;
  }
  float GetDepth() override { return m_Depth; }
  bool IsShown() override { return true; }
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls, void*) override {
    // The class is recognised by the address of its create struct; a request for another interface
    // gets null.
    return cls == &drawcore::i_Material3D::m_cs ? cl_SmartPointer<cl_RootRef>(m_spMaterial.Get())
                                                : nullptr;
  }
  void SetRect(float, float, float, float, float) override {}
  void SetAlphaRect(int, int, int, int, int, int, int, int, int) override {}
  void SetPosition(float, float, float, float, float) override {}
  void GetRect(float&, float&, float&, float&) override {}
  void SetColor(float const colour[4]) override { std::copy(colour, colour + 4, m_Colour); }
  float const* GetColor() override { return m_Colour; }
  void SetTexture(drawcore::i_Texture*) override {}
  drawcore::i_Texture* GetTexture() override { return nullptr; }
  void SetCorners(float, float, float, float, float, float, float, float) override {}
  void SetTextureCoordinates(float, float, float, float) override {}
  void SetTextureCorners(float, float, float, float, float, float, float, float) override {}
  void SetAlphaCorners(float, float, float, float, float, float, float, float) override {}
  void Reserved13() override {}
  drawcore::i_Material3D* GetMaterial() override { return m_spMaterial; }
  void Update() override {}
  void SetRotateMode(drawcore::EN_2D_ROTATEMODE) override {}
  void SetFiltermode(en_FilterMode) override {}
  void Reserved18() override {}

  float m_Depth = 0.0f;
  int m_DepthCalls = 0;
  // Starts at a value that no test expects, so a component that was never written cannot pass for
  // a right one.
  float m_Colour[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  cl_SmartPointer<cl_RecordingMaterial> m_spMaterial{new cl_RecordingMaterial()};
};

// Red, green and blue keep their low byte while alpha is clamped: 300 as red becomes 300 - 256 =
// 44, but 300 as alpha becomes 255 and so 1.0. At the other end an alpha of -5 becomes 0, where
// its low byte would have given 251.
TEST(Gui2DLayer, ColoursAreClampedAndKeepTheirLowByte) {
  cl_GamebryoLib library;
  cl_SmartPointer<cl_RecordingScreenTexture> texture(new cl_RecordingScreenTexture());
  cl_SmartPointer<cl_GamebryoPoly> poly(new cl_GamebryoPoly(library, *texture));
  poly->SetColor(300, 0, 0, 300);
  EXPECT_FLOAT_EQ(texture->m_Colour[0], 44.0f / 255.0f);
  EXPECT_FLOAT_EQ(texture->m_Colour[3], 1.0f);
  poly->SetColor(10, 20, 30, 200);
  poly->SetAlpha(-5);
  EXPECT_FLOAT_EQ(texture->m_Colour[3], 0.0f);
  EXPECT_FLOAT_EQ(texture->m_Colour[1], 20.0f / 255.0f) << "red, green and blue stay";
}

// ResetZ restarts the library's numbering, and each RecalcZOrder takes the next number, so the
// three polygons get 1, 2 and 3 in both rounds. As the second round brings the same numbers,
// SetDepth must not be called again.
TEST(Gui2DLayer, DepthsAreHandedOutInCallOrderAndARepeatTouchesNothing) {
  cl_GamebryoLib library;
  std::vector<cl_SmartPointer<cl_RecordingScreenTexture>> textures;
  std::vector<cl_SmartPointer<cl_GamebryoPoly>> polys;
  for (int i = 0; i < 3; ++i) {
    textures.emplace_back(new cl_RecordingScreenTexture());
    polys.emplace_back(new cl_GamebryoPoly(library, *textures.back()));
  }
  for (int round = 0; round < 2; ++round) {
    library.ResetZ();
    for (auto& poly : polys) poly->RecalcZOrder();
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(textures[i]->m_Depth, static_cast<float>(i + 1));
    EXPECT_EQ(textures[i]->m_DepthCalls, 1) << "the second round found every depth unchanged";
    EXPECT_EQ(polys[i]->GetOrderValue(), i + 1);
  }
}

// A null shader name selects "GUIMapBlend", while a given name is used as it stands. The mask goes
// to texture stage 1, with a shift of 0 and a scale of 1 on both axes.
TEST(Gui2DLayer, AnAlphaMaskWithoutShaderUsesTheBlendTechnique) {
  cl_GamebryoLib library;
  cl_SmartPointer<cl_RecordingScreenTexture> texture(new cl_RecordingScreenTexture());
  cl_SmartPointer<cl_GamebryoPoly> poly(new cl_GamebryoPoly(library, *texture));
  poly->SetAlphaMask("Hud/Mask.tga", nullptr);
  // A reference into the texture's own material, valid as long as the texture is held.
  cl_RecordingMaterial& material = *texture->m_spMaterial;
  EXPECT_EQ(material.m_Technique, "GUIMapBlend");
  // Stages and constants are compared before the second SetAlphaMask, because the recorder appends
  // and never clears.
  EXPECT_EQ(material.m_Stages, std::vector<std::string>{"1:Hud/Mask.tga"});
  EXPECT_EQ(material.m_Constants, (std::vector<std::string>{"MapUVShift 0 0", "MapUVScale 1 1"}));
  poly->SetAlphaMask("Hud/Mask.tga", "GUIMap");
  EXPECT_EQ(material.m_Technique, "GUIMap");
}

using GuiTextPoly = GuiFixture;

// Quads keep their indices while the render object reuses its slots; a colour at the count is
// no quad at all.
TEST_F(GuiTextPoly, QuadsKeepTheirIndicesAndValues) {
  // This polygon comes from the window manager's own library, so the fixture has to have started
  // the GUI first.
  cl_SmartPointer<i_2DTextPoly> poly = m_pManager->Get3DLib()->CreateTextPoly();
  ASSERT_TRUE(poly);
  float const white[4] = {1, 1, 1, 2};
  cl_WinCoordinates const a(0, 0, 4, 4), b(10, 0, 4, 4);
  EXPECT_EQ(poly->AddQuad(&a, nullptr, white), 0);
  EXPECT_EQ(poly->AddQuad(&b, nullptr, white), 1);
  float const red[4] = {1, 0, 0, 1};
  poly->SetQuadColor(red, 0);
  // With two quads the count is 2 and the last index 1, so this index is one past the end and the
  // call must change nothing.
  poly->SetQuadColor(red, poly->GetQuadCount());
  cl_WinCoordinates rect;
  ASSERT_TRUE(poly->GetQuadPosition(1, rect));
  EXPECT_EQ(rect, b);
  // Clearing leaves a gap instead of moving the later quads down; callers may go on using index 1.
  EXPECT_TRUE(poly->ClearQuad(0));
  EXPECT_FALSE(poly->IsQuadValid(0));
  EXPECT_TRUE(poly->IsQuadValid(1));
  EXPECT_EQ(poly->AddQuad(&a, nullptr, white), 0) << "the cleared slot is taken again";
  // The count is still 2 after three additions, since the third one filled the gap at 0.
  EXPECT_EQ(poly->GetQuadCount(), 2);
}

}  // namespace
