// Materials of a model (technique, shader constants, a texture per stage) and the animations
// its descriptor lists.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Model.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Texture.h"
#include "services/Maths.h"

namespace yarvo::platform::renderer {

class cl_StandInMaterial : public drawcore::i_Material3D {
  YARVO_DECLARE_CLASS()

 public:
  void InitFrom(st_MaterialData const& data);
  bool GetFeature(int index) const { return m_Features[index] != 0; }
  void SetFeature(int index, int on) { m_Features[index] = on != 0 ? 1 : 0; }
  float GetAlpha() const { return m_fAlpha; }
  void SetAlpha(float alpha) { m_fAlpha = alpha; }
  void SetNamedValue(char const* name, int value) {
    if (name) m_NamedValues[name] = value;
  }
  bool GetNamedValue(char const* name, int& value) const {
    auto const found = name ? m_NamedValues.find(name) : m_NamedValues.end();
    if (found == m_NamedValues.end()) return false;
    value = found->second;
    return true;
  }

  void SetDiffuseColor(services::cl_RGBA const& colour) override;
  char const* GetMaterialName() override { return m_Name.c_str(); }
  void SetSpecularColor(services::cl_RGBA const& colour) override { m_Specular = colour; }
  drawcore::i_Texture* GetTexture(int stage) override;
  void SetFlagColor(services::cl_Vector3 const& colour) override { m_FlagColour = colour; }
  void Reserved06() override {}
  void Reserved07() override {}
  void Reserved08() override {}
  bool SetTexture(int stage, drawcore::i_Texture* texture) override;
  bool SetTextureFile(int stage, char const* fileName) override;
  void SetTechnique(char const* name) override;
  char const* GetTechnique() override { return m_HasTechnique ? m_Technique.c_str() : nullptr; }
  void SetShaderConstant(char const* name, int count, float const* values) override;
  bool GetShaderConstant(char const* name, int count, float* values) override;

 private:
  std::string m_Name, m_Technique;
  bool m_HasTechnique = false;
  services::cl_RGBA m_Diffuse, m_Specular;
  services::cl_Vector3 m_FlagColour;
  std::map<int, cl_SmartPointer<drawcore::i_Texture>> m_Textures;
  // The file last asked for on each stage, loaded or not (testing::TextureFile).
  std::map<int, std::string> m_TextureFiles;

 public:
  std::string TextureFileOf(int stage) const;

 private:
  std::map<std::string, std::vector<float>> m_Constants;
  int m_Features[3] = {0, 0, 0};
  float m_fAlpha = 1.0f;
  std::map<std::string, int> m_NamedValues;
};

// Advances are kept as a count of equal steps and made when anything looks at or changes what
// they touch: a hidden character's animation plays on in every physics frame, yet its time is
// asked for only when the character is shown, and a new animation starts from 0 whatever the
// steps before. The steps are made one by one as they came, so the time stays the same to the bit.
class cl_StandInAnimation : public drawcore::i_AnimatedObject3D {
  YARVO_DECLARE_CLASS()

 public:
  // The animations it plays come from this model's descriptor.
  void SetModel(std::shared_ptr<st_ModelData const> model) {
    MakeAdvances();
    m_spModel = std::move(model);
  }
  // The object whose skeleton it moves (its bones and the objects hung on it); null for an
  // animated object of its own. The object clears it when it goes.
  void SetOwner(drawcore::i_Object3D* owner) { m_pOwner = owner; }
  // The model whose animations it plays.
  std::shared_ptr<st_ModelData const> const& GetModel() const { return m_spModel; }

  bool AttachObject(drawcore::i_Object3D* object) override;
  bool DetachObject(drawcore::i_Object3D* object) override;
  bool SetBoneTransform(char const* bone, services::cl_Matrix3x4 const& matrix) override;
  bool SetAnimationSet(char const* name) override;
  void CopyAnimationState(drawcore::i_AnimatedObject3D* other) override;
  void Update(float time, float length) override;
  void ResetAnimation() override;

  int GetAnimationCount() override;
  int GetAnimationID(char const* name) override;
  char const* GetAnimationName(int id) override;
  bool StopAnimation(int id, float blendTime) override;
  void StopAllAnimations() override {
    MakeAdvances();
    m_Current = -1;
  }
  bool PlayAnimation(int id, int layer, int mode, float blendTime) override;
  int GetCurrentAnimation() override { return m_Current; }
  int GetLoopCount() override { return m_LoopCount; }
  void SetLayerSpeed(int layer, float speed) override;
  void Advance(float elapsed) override;
  void SetLoop(int count, float speed) override;
  int GetEventCount(int id) override;
  bool GetEvent(int id, int index, float& time, char const*& text) override;
  bool GetBoneMatrix(char const* bone, services::cl_Matrix3x4& matrix) override;
  float GetAnimationLength(int id) override;
  float GetPlaybackTime() override {
    MakeAdvances();
    return m_Time;
  }
  void ReturnToLibrary(int, int) override { StopAllAnimations(); }
#define STANDIN_RESERVED(n) \
  void Reserved##n() override {}
  // clang-format off
  STANDIN_RESERVED(25)
  STANDIN_RESERVED(26) STANDIN_RESERVED(27) STANDIN_RESERVED(28) STANDIN_RESERVED(29)
  STANDIN_RESERVED(30) STANDIN_RESERVED(31) STANDIN_RESERVED(32) STANDIN_RESERVED(33)
  STANDIN_RESERVED(34)
      // clang-format on

      private : st_AnimationData const* Find(int id) const;
  // Makes the advances kept so far, in their order.
  void MakeAdvances();
  // Apart from Advance, so that keeping one more step is a few instructions.
  [[gnu::noinline]] void MakeAdvancesThenKeep(float elapsed);
  // Advances not made yet: this many steps of m_PendingStep seconds each. First, on the line of
  // the object's table, since a hidden character's every physics frame touches only these.
  uint32_t m_PendingSteps = 0;
  float m_PendingStep = 0.0f;
  std::shared_ptr<st_ModelData const> m_spModel;
  drawcore::i_Object3D* m_pOwner = nullptr;  // the owner holds the animation
  // Bone transforms set by name; the others are the model's rest pose.
  std::map<std::string, services::cl_Matrix3x4> m_Bones;
  int m_Current = -1;
  int m_LoopCount = 0;
  float m_Speed = 1.0f;
  float m_Time = 0.0f;
};

}  // namespace yarvo::platform::renderer
