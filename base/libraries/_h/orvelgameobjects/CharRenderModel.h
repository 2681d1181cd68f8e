// The loaded 3D body of a character, built for one look: the model with its animated object, the
// hair, beard and hat clones on it, head and body textures, cloth colour, thickness and age, and
// the objects in its hands. The character model factory makes and pools them and lends them to
// character models while these are shown; the copy of the look it last built lets an update
// rebuild only the parts that differ.
#pragma once

#include <cstdint>
#include <memory>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/CharacterDesc.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class cl_CharRenderModel : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_CharRenderModel();
  ~cl_CharRenderModel() override;
  cl_CharRenderModel(cl_CharRenderModel const&) = delete;
  cl_CharRenderModel& operator=(cl_CharRenderModel const&) = delete;
  char const* NameOfClass() const override { return "cl_CharRenderModel"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Builds or rebuilds the model for the look; false when no 3D object could be loaded. Writes
  // the look's model key when the model is looked up.
  bool UpdateDesc(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  // Hangs the 3D object below a parent (a vehicle, say); null takes it off its parent object.
  void SetParentObject3D(drawcore::i_Object3D* parent);
  drawcore::i_Object3D* GetParentObject3D() const;
  // The hats of the model that fit the hair's hat bits and are something ("-" is nothing).
  int GetAvailHatQuantity(cl_OrvelWorld& world, cl_CharacterDesc const& desc) const;

  drawcore::i_Object3D* GetObject3D() const { return m_spObject3D; }
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() const { return m_spAnimatedObject3D; }
  // What is built: each part's choice as last built (-1, -1.0, a red of -1.0 or an empty name
  // mark a part not built).
  cl_CharacterDesc const& GetDesc() const { return m_Desc; }
  // A facial bone's translation in the loaded model (its rest pose); zero out of range.
  services::cl_Vector3 GetOriginalFacialBoneTranslate(uint32_t bone) const;
  drawcore::i_Object3D* GetHair() const { return m_spHair; }
  drawcore::i_Object3D* GetBeard() const { return m_spBeard; }
  drawcore::i_Object3D* GetHat() const { return m_spHat; }
  drawcore::i_Object3D* GetHandObject(int hand) const {
    return hand == 0 || hand == 1 ? m_spHandObjects[hand] : nullptr;
  }
  int32_t GetHairHatBits() const { return m_HairHatBits; }

  bool GetIsUsed() const { return m_IsUsed; }
  void SetIsUsed(bool used) { m_IsUsed = used; }
  uint32_t GetLRU() const { return m_LRU; }
  void SetLRU(uint32_t stamp) { m_LRU = stamp; }

 protected:
  void UpdateModel(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  void UpdateThickness(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  void UpdateAge(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  void UpdateBeard(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  void UpdateHair(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  void UpdateHat(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  void UpdateHandModel(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  void UpdateSkin(cl_OrvelWorld& world, cl_CharacterDesc& desc);
  void UpdateCloth(cl_OrvelWorld& world, cl_CharacterDesc& desc);

 private:
  // Takes over everything `from` built; `from` is left with no objects.
  explicit cl_CharRenderModel(cl_CharRenderModel& from);
  void MarkPartsNotBuilt();

  cl_CharacterDesc m_Desc;
  cl_SmartPointer<drawcore::i_Object3D> m_spObject3D;
  cl_SmartPointer<drawcore::i_Object3D> m_spHair;
  cl_SmartPointer<drawcore::i_Object3D> m_spBeard;
  cl_SmartPointer<drawcore::i_Object3D> m_spHat;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimatedObject3D;
  bool m_IsUsed = false;
  int32_t m_HairHatBits = 0;
  std::unique_ptr<services::cl_Vector3[]> m_pOriginalFacialBoneTranslates;
  uint32_t m_FacialBoneCnt = 0;
  cl_SmartPointer<drawcore::i_Object3D> m_spHandObjects[2];
  uint32_t m_LRU = 0;
};

}  // namespace yarvo::orvelgameobjects
