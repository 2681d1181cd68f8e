// The small stand-in classes: particles, lights and other effects, trees, screen texts,
// material translation, meshes and the interfaces kept for their places. They keep what they
// are given so that tests and a later drawing back end can read it.
#pragma once

#include <string>

#include "Material.h"
#include "Object.h"
#include "drawcore/Collider.h"
#include "drawcore/Effect3D.h"
#include "drawcore/MaterialTranslator.h"
#include "drawcore/Mesh3D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Tree3D.h"
#include "services/Maths.h"

namespace yarvo::platform::renderer {

// A file name and the scene node that stands for the particle. Init must run first, because
// DetachAllObjects goes through the node without a check.
class cl_StandInParticle : public drawcore::i_Particle3D {
  YARVO_DECLARE_CLASS()

 public:
  void Init(char const* fileName, services::cl_Vector3 const& position);
  // Borrowed from the particle, which holds the node; the same node is returned until Init runs
  // again.
  drawcore::i_Object3D* GetParticleObject() override { return m_spNode; }
  char const* GetFileName() override { return m_FileName.c_str(); }
  void DetachAllObjects() override;

 private:
  std::string m_FileName;
  cl_SmartPointer<cl_StandInObject> m_spNode;
};

// Colours live in the light itself, while position and direction live in its node, so moving a
// light means moving the object from GetLightObject.
class cl_StandInLight : public drawcore::i_Light {
  YARVO_DECLARE_CLASS()

 public:
  // Makes a new node on each call, so anything attached to the former node does not carry over.
  void Init(int type, services::cl_RGBA const& colour, services::cl_Vector3 const* vector);

  drawcore::i_Object3D* GetLightObject() override { return m_spNode; }
  int GetLightType() override { return m_Type; }
  void LightReserved03() override {}
  // Changes the diffuse colour alone. Init copies the colour to ambient for type 3, but later
  // changes are not copied: a type 3 light made red and then set to blue here still has red
  // ambient.
  void SetDiffuseColor(services::cl_RGBA const& colour) override { m_Diffuse = colour; }
  services::cl_RGBA GetDiffuseColor() override { return m_Diffuse; }
  void LightReserved06() override {}
  void LightReserved07() override {}
  void SetAmbientColor(services::cl_RGBA const& colour) override { m_Ambient = colour; }
  services::cl_RGBA GetAmbientColor() override { return m_Ambient; }
  void LightReserved10() override {}
  void EffectReserved01() override {}
  void EffectReserved02() override {}
  void EffectReserved03() override {}

 private:
  int m_Type = 0;
  services::cl_RGBA m_Diffuse, m_Ambient;
  cl_SmartPointer<cl_StandInObject> m_spNode;
};

// Fills the three slots shared by the effect interfaces. It must stand inside a class body, in a
// public section, as it expands to method definitions.
#define STANDIN_EFFECT_BASE()         \
  void EffectReserved01() override {} \
  void EffectReserved02() override {} \
  void EffectReserved03() override {}

// Every method is empty, so callers can create and hold a water plane but calls on it change
// nothing.
class cl_StandInWaterPlane : public drawcore::i_ProjectedWaterPlane {
  YARVO_DECLARE_CLASS()
 public:
  STANDIN_EFFECT_BASE()
  void WaterPlaneReserved01() override {}
  void WaterPlaneReserved02() override {}
};

// Empty like the water plane, with one reserved slot more in its interface.
class cl_StandInShadowMap : public drawcore::i_ProjectedShadowMap {
  YARVO_DECLARE_CLASS()
 public:
  STANDIN_EFFECT_BASE()
  void ShadowMapReserved01() override {}
  void ShadowMapReserved02() override {}
  void ShadowMapReserved03() override {}
};

// Empty too; it exists so that the interface has a class that can be created.
class cl_StandInStencilShadow : public drawcore::i_StencilShadow {
  YARVO_DECLARE_CLASS()
 public:
  STANDIN_EFFECT_BASE()
  void StencilShadowReserved01() override {}
  void StencilShadowReserved02() override {}
};

// A post effect: its parameters are its properties; it records what it is asked.
class cl_StandInPostEffect : public drawcore::i_PostEffect {
  YARVO_DECLARE_CLASS()
 public:
  void Reserved01() override {}
  void Reserved02() override {}
  void Reserved03() override {}
};

// Keeps only the name of the season texture; the setter in Effects.cpp also records the call.
class cl_StandInTree : public drawcore::i_Tree3D {
  YARVO_DECLARE_CLASS()
 public:
  void SetSeasonTexture(char const* fileName) override;
  // The pointer goes into m_Texture and is valid until the next SetSeasonTexture or the end of the
  // tree.
  char const* GetSeasonTexture() override { return m_Texture.c_str(); }

 private:
  std::string m_Texture;
};

// A holder of text, position and visibility. Nothing is drawn or recorded by these setters.
class cl_StandInScreenText : public drawcore::i_ScreenText {
  YARVO_DECLARE_CLASS()
 public:
  // Null is taken as empty text, so GetText never returns null. Its pointer lasts until the text
  // is set again.
  void SetText(char const* text) override { m_Text = text ? text : ""; }
  char const* GetText() override { return m_Text.c_str(); }
  void SetPosition(int x, int y) override { m_X = x, m_Y = y; }
  void GetPosition(int& x, int& y) override { x = m_X, y = m_Y; }
  void SetVisible(bool visible) override { m_Visible = visible; }
  bool IsVisible() override { return m_Visible; }
// Pastes the number into the method name as text: STANDIN_R(07) gives Reserved07, with the leading
// zero kept. Macros ignore class scope, so the classes further down use it as well and it must
// stay above them.
#define STANDIN_R(n) \
  void Reserved##n() override {}
  // clang-format off
  STANDIN_R(07) STANDIN_R(08) STANDIN_R(09) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12)
  STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16)
      // clang-format on

      private : std::string m_Text;
  // A new text is visible at 0, 0 until told otherwise.
  int m_X = 0, m_Y = 0;
  bool m_Visible = true;
};

// What a translator callback receives: the material's name and its three switches.
class cl_StandInTranslatedMaterial : public drawcore::i_TranslatedMaterial {
  YARVO_DECLARE_CLASS()
 public:
  // Must be called before any other method: they all forward to the material without checking for
  // null.
  void SetMaterial(cl_StandInMaterial* material) { m_spMaterial = material; }
  char const* GetMaterialName() override { return m_spMaterial->GetMaterialName(); }
  // The interface counts its switches from 1 and the material from 0, so feature 1 is index 0 and
  // feature 3 is index 2. Getters and setters must keep the same shift.
  void SetFeature1(int on) override { m_spMaterial->SetFeature(0, on); }
  void SetFeature2(int on) override { m_spMaterial->SetFeature(1, on); }
  void SetFeature3(int on) override { m_spMaterial->SetFeature(2, on); }
  // Narrows the answer to 1 or 0, whatever non-zero value the material gives.
  int GetFeature1() override { return m_spMaterial->GetFeature(0) ? 1 : 0; }
  int GetFeature2() override { return m_spMaterial->GetFeature(1) ? 1 : 0; }
  int GetFeature3() override { return m_spMaterial->GetFeature(2) ? 1 : 0; }
  void SetAlpha(float alpha) override { m_spMaterial->SetAlpha(alpha); }
  float GetAlpha() override { return m_spMaterial->GetAlpha(); }
  // Goes straight to the material, as alpha does. No copy is kept here, so what a callback sets
  // stays after this wrapper is gone.
  void SetNamedValue(char const* name, int value) override {
    m_spMaterial->SetNamedValue(name, value);
  }
  bool GetNamedValue(char const* name, int& value) override {
    return m_spMaterial->GetNamedValue(name, value);
  }

 private:
  // Held, so the material lives at least as long as the wrapper.
  cl_SmartPointer<cl_StandInMaterial> m_spMaterial;
};

// Fills eighteen slots with empty bodies. Since each is marked override, the compiler refuses a
// number that the interface does not declare.
class cl_StandInTranslator : public drawcore::i_MaterialTranslator {
  YARVO_DECLARE_CLASS()
 public:
  // clang-format off
  STANDIN_R(01) STANDIN_R(02) STANDIN_R(03) STANDIN_R(04) STANDIN_R(05) STANDIN_R(06)
  STANDIN_R(07) STANDIN_R(08) STANDIN_R(09) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12)
  STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16) STANDIN_R(17) STANDIN_R(18)
  // clang-format on
};

// Reports a mesh with no geometry. The counts are 0 and the buffers are never written, so a
// caller's array keeps its old contents and a null pointer does no harm.
class cl_StandInMesh : public drawcore::i_Mesh3D {
  YARVO_DECLARE_CLASS()
 public:
  int GetVertexCount() override { return 0; }
  int GetPositions(float*) override { return 0; }
  int GetNormals(float*) override { return 0; }
  int GetIndices(int*) override { return 0; }
  // clang-format off
  STANDIN_R(03) STANDIN_R(04) STANDIN_R(05) STANDIN_R(07) STANDIN_R(08) STANDIN_R(09)
  STANDIN_R(11) STANDIN_R(12)
  // clang-format on
};

// Seven empty slots and no state; calling them has no effect.
class cl_StandInCollider : public drawcore::i_Collider {
  YARVO_DECLARE_CLASS()
 public:
  // clang-format off
  STANDIN_R(01) STANDIN_R(02) STANDIN_R(03) STANDIN_R(04) STANDIN_R(05) STANDIN_R(06)
  STANDIN_R(07)
  // clang-format on
};

// Particle systems are saved as nodes of a serialise stream file; the stand-in keeps whether
// they are attached to the world.
class cl_StandInParticleSystem : public drawcore::i_ParticleSystem {
  YARVO_DECLARE_CLASS()
 public:
  bool IsAttached() const { return m_Attached; }
  // Attach and Detach only set the flag, so repeating either is harmless and neither touches a
  // scene.
  void Detach() override { m_Attached = false; }
  void Attach() override { m_Attached = true; }
  // clang-format off
  STANDIN_R(01) STANDIN_R(02) STANDIN_R(03) STANDIN_R(04) STANDIN_R(05) STANDIN_R(06)
  STANDIN_R(07) STANDIN_R(10) STANDIN_R(11)
      // clang-format on

      private : bool m_Attached = false;
};

// Keeps the same kind of flag as the particle system and also starts detached.
class cl_StandInParticleFX : public drawcore::i_ParticleFX {
  YARVO_DECLARE_CLASS()
 public:
  void Detach() override { m_Attached = false; }
  void Attach() override { m_Attached = true; }
  // clang-format off
  STANDIN_R(01) STANDIN_R(02) STANDIN_R(03) STANDIN_R(04) STANDIN_R(05) STANDIN_R(08)
  STANDIN_R(09) STANDIN_R(10)
      // clang-format on

      private : bool m_Attached = false;
};

// Starts attached, unlike the two classes above. Detach is final here, as no method sets the flag
// again.
class cl_StandInParticleCtlr : public drawcore::i_ParticleCtlr {
  YARVO_DECLARE_CLASS()
 public:
  void Detach() override { m_Attached = false; }
  // clang-format off
  STANDIN_R(01) STANDIN_R(02) STANDIN_R(03) STANDIN_R(04) STANDIN_R(05) STANDIN_R(06)
  STANDIN_R(08)
      // clang-format on

      private : bool m_Attached = true;
};

}  // namespace yarvo::platform::renderer
