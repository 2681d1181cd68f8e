// The loaded 3D body of a character, built for one description and lent by the character model
// factory to a shown character model. Least form: it loads the description's model and knows its
// facial bones' rest translations; the parts (hair, hats, textures) come with the full form.
#pragma once

#include <cstdint>
#include <vector>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/CharacterModel.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class cl_CharRenderModel : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_CharRenderModel();
  ~cl_CharRenderModel() override;
  char const* NameOfClass() const override { return "cl_CharRenderModel"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Builds the model for the description; false when no 3D object could be loaded.
  bool UpdateDesc(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  // Hangs the 3D object on the parent (null: takes it off a 3D parent).
  void SetParentObject3D(drawcore::i_Object3D* parent);

  drawcore::i_Object3D* GetObject3D() const { return m_spObject3D; }
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() const { return m_spAnimatedObject3D; }
  cl_CharacterDesc const& GetDesc() const { return m_Desc; }
  // The facial bone's translation in the loaded model; zero for an index out of range.
  services::cl_Vector3 GetOriginalFacialBoneTranslate(uint32_t bone) const;
  drawcore::i_Object3D* GetParentObject3D() const;
  uint32_t GetLRU() const { return m_LRU; }
  void SetLRU(uint32_t stamp) { m_LRU = stamp; }

 private:
  cl_CharacterDesc m_Desc;
  cl_SmartPointer<drawcore::i_Object3D> m_spObject3D;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimatedObject3D;
  std::vector<services::cl_Vector3> m_OriginalFacialBoneTranslates;
  uint32_t m_LRU = 0;
};

}  // namespace yarvo::orvelgameobjects
