/*
 * Builds the visible model of a character from a description and changes only what differs from
 * the state built last. UpdateDesc is the entry: it selects and loads the base model, then each
 * part step compares the wanted description with m_Desc, the record of what stands built, and
 * swaps attachments, textures, colours or bone transforms. Loading another base model resets that
 * record to not-built marks, so the steps after it start afresh. Model tables, library parts and
 * the pool for released models belong to the character model factory. The part steps need a loaded
 * model and therefore run after the model step.
 */
#include "orvelgameobjects/CharRenderModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawcore/Material3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CharRenderModel, cl_RootRef, 0)

namespace {

// Scales the whole model for age type 1; UpdateThickness leaves the bones of that type alone.
constexpr float kChildScale = 0.7f;
// Measured against the colour last applied: a channel going from 0.50 to 0.54 is ignored, one
// going to 0.56 is applied. Small steps therefore add up until their sum passes the tolerance.
constexpr float kColourTolerance = 0.05f;
// A red of this value marks a colour as not built.
constexpr float kNotBuilt = -1.0f;

// One row of the thickness table: a bone scaled from A to B with the thickness, and for one row
// a translation as well. Even rows belong to men, odd ones to women.
struct st_ThicknessBone {
  char const* m_Bone;
  // Scale per axis at thickness 0; m_ScaleB is the scale at thickness 1.
  float m_ScaleA[3];
  float m_ScaleB[3];
  // When false, the bone keeps the translation it has in the model and the two move vectors are
  // not read.
  bool m_Moves;
  float m_MoveA[3];
  float m_MoveB[3];
};
// UpdateThickness starts at row 0 or 1 and goes on by 2, so rows must be added in pairs, the man's
// first; a single extra row would swap the sexes for the rows behind it. At thickness 0.5 the
// cheek scale is 0.5 + 1.2 * 0.5 = 1.1.
constexpr st_ThicknessBone kThickness[] = {
    {"Game_Cheek_Scale", {0.5f, 0.5f, 0.5f}, {1.7f, 1.7f, 1.7f}, false, {}, {}},
    {"Game_Cheek_Scale", {0.5f, 0.5f, 0.5f}, {1.7f, 1.7f, 1.7f}, false, {}, {}},
    {"Game_Neck_Scale", {0.2f, 1.0f, 1.0f}, {2.4f, 1.0f, 2.4f}, false, {}, {}},
    {"Game_Neck_Scale", {0.2f, 1.0f, 1.0f}, {3.65f, 1.0f, 2.87f}, false, {}, {}},
    {"Game_Spine_A_Scale", {0.8f, 1.0f, 0.5f}, {1.5f, 1.0f, 2.0f}, false, {}, {}},
    {"Game_Spine_A_Scale", {1.0f, 1.0f, 0.5f}, {1.5f, 1.0f, 2.0f}, false, {}, {}},
    {"Game_Hip_Scale", {1.0f, 1.0f, 0.5f}, {1.2f, 1.0f, 1.5f}, false, {}, {}},
    {"Game_Hip_Scale", {1.0f, 1.0f, 0.5f}, {1.6f, 1.0f, 1.5f}, false, {}, {}},
    {"Game_Chest_Scale", {0.67f, 1.0f, 0.3f}, {1.6f, 1.0f, 1.89f}, false, {}, {}},
    {"Game_Chest_Scale",
     {0.51f, 1.0f, 0.74f},
     {2.32f, 2.26f, 1.49f},
     true,
     {0.0f, -14.28f, 2.24f},
     {0.0f, -28.6f, 2.24f}},
};

// Indexed by the armour ID. UpdateCloth clamps that ID to 0..3, so a longer list needs a wider
// clamp as well.
constexpr char const* kArmourNames[] = {"cloth", "leather", "chain", "plate"};
// Shares its index with m_HandModel and m_spHandObjects.
constexpr char const* kHandBones[2] = {"Game_Wrist_l_Base", "Game_Wrist_r_Base"};

// Alpha takes no part. A recorded red of kNotBuilt differs from a wanted red of 0 or more, since
// even 0 is 1.0 away from it, and so forces the next colour through.
bool Differs(services::cl_RGBA const& x, services::cl_RGBA const& y) {
  return std::fabs(x.r - y.r) > kColourTolerance || std::fabs(x.g - y.g) > kColourTolerance ||
         std::fabs(x.b - y.b) > kColourTolerance;
}

// t is not clamped: a value outside 0..1 goes on beyond a or b.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

cl_CharacterModelFactory* Factory(cl_OrvelWorld& world) { return world.GetCharacterModelFactory(); }

// The scene an object stands in by itself (not through a parent object).
void RemoveFromScene(drawcore::i_Object3D* object) {
  // An object that hangs on a parent is left alone, so a caller that wants it gone has to detach
  // it first.
  if (!object || object->GetParentObject()) return;
  if (drawcore::i_Scene3D* scene = object->GetScene()) scene->RemoveObject(object);
}

// Null comes back for a null object; callers have to test the result, as UpdateModel does after
// loading.
drawcore::i_AnimatedObject3D* AnimatedOf(drawcore::i_Object3D* object) {
  if (!object) return nullptr;
  cl_SmartPointer<cl_RootRef> animated =
      object->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr);
  return yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(animated.Get());
}

// An entry that shows nothing still takes up an index in its list, so a choice can properly come
// to "no beard" or "no hat".
bool IsNothing(kernel::cl_String const& name) { return name.IsEmpty() || name == "-"; }

}  // namespace

// Without a factory the bone count is 0, and the facial translations are then answered with a
// default vector. UpdateModel sizes the array again for the model it loads.
cl_CharRenderModel::cl_CharRenderModel() {
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  m_FacialBoneCnt = factory ? factory->GetFacialBoneCnt() : 0;
  m_pOriginalFacialBoneTranslates = std::make_unique<services::cl_Vector3[]>(m_FacialBoneCnt);
}

// Takes over rather than duplicates: the 3D objects are moved out of the source, while the
// description and the facial translations are copied. UpdateModel uses this to wrap the present
// model for the pool while the source goes on to load another.
cl_CharRenderModel::cl_CharRenderModel(cl_CharRenderModel& from)
    : cl_RootRef(), m_Desc(from.m_Desc) {
  // Copying a cl_CharacterDesc sets m_Changed to true, so the source's own flag is put back here.
  m_Desc.m_Changed = from.m_Desc.m_Changed;
  m_spObject3D = std::move(from.m_spObject3D);
  m_spHair = std::move(from.m_spHair);
  m_spBeard = std::move(from.m_spBeard);
  m_spHat = std::move(from.m_spHat);
  m_spAnimatedObject3D = std::move(from.m_spAnimatedObject3D);
  for (int hand = 0; hand < 2; ++hand)
    m_spHandObjects[hand] = std::move(from.m_spHandObjects[hand]);
  m_IsUsed = from.m_IsUsed;
  m_HairHatBits = from.m_HairHatBits;
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  m_FacialBoneCnt = factory ? factory->GetFacialBoneCnt() : 0;
  m_pOriginalFacialBoneTranslates = std::make_unique<services::cl_Vector3[]>(m_FacialBoneCnt);
  // The objects have already been taken over at this point; only the translations stay unfilled.
  if (!from.m_pOriginalFacialBoneTranslates) {
    services::cl_LogSystem::GetInstance()->LogError(
        "cl_CharRenderModel : No BoneTranslates in sourcemodel to copy!");
    return;
  }
  // The two counts may differ, so the smaller one bounds both the read and the write.
  std::copy_n(from.m_pOriginalFacialBoneTranslates.get(),
              std::min(m_FacialBoneCnt, from.m_FacialBoneCnt),
              m_pOriginalFacialBoneTranslates.get());
}

cl_CharRenderModel::~cl_CharRenderModel() {
  if (m_spObject3D) {
    // Detach comes before RemoveFromScene, which passes over an object that still has a parent.
    for (auto& hand : m_spHandObjects) {
      if (!hand) continue;
      if (hand->GetParentObject()) hand->Detach();
      RemoveFromScene(hand);
    }
  }
}

// A bone index out of range gives a default vector instead of an error.
services::cl_Vector3 cl_CharRenderModel::GetOriginalFacialBoneTranslate(uint32_t bone) const {
  return bone < m_FacialBoneCnt && m_pOriginalFacialBoneTranslates
             ? m_pOriginalFacialBoneTranslates[bone]
             : services::cl_Vector3();
}

drawcore::i_Object3D* cl_CharRenderModel::GetParentObject3D() const {
  return m_spObject3D ? m_spObject3D->GetParentObject() : nullptr;
}

// A null parent means detach. Without a model the call does nothing and the parent is not
// remembered, so it has to come after a successful UpdateDesc.
void cl_CharRenderModel::SetParentObject3D(drawcore::i_Object3D* parent) {
  if (!m_spObject3D) return;
  if (parent) {
    m_spObject3D->AttachTo(parent, 0, nullptr);
  } else if (m_spObject3D->GetParentObject()) {
    m_spObject3D->Detach();
  }
}

// Returns false when no model stands after the model step. The hair goes before the hat because a
// change of hair can make the hat due again in the same pass. The caller's description is written
// to as well: UpdateModel fills in its m_ModelID.
bool cl_CharRenderModel::UpdateDesc(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  UpdateModel(world, desc);
  if (!m_spObject3D) return false;
  // A freshly loaded low-detail model keeps its not-built marks, so its parts are built by the
  // first later call that asks for full detail.
  if (!desc.m_LowDetail) {
    UpdateThickness(world, desc);
    UpdateAge(world, desc);
    UpdateBeard(world, desc);
    UpdateHair(world, desc);
    UpdateHat(world, desc);
    UpdateHandModel(world, desc);
    UpdateSkin(world, desc);
    UpdateCloth(world, desc);
  }
  m_Desc.m_LowDetail = desc.m_LowDetail;
  return true;
}

// The marks lie outside the values a drawn look takes, so each part step sees a difference. A
// wanted ID of -1 or an empty hand name equals its mark, and that step then has nothing to do.
void cl_CharRenderModel::MarkPartsNotBuilt() {
  m_Desc.m_BeardID = m_Desc.m_HairID = m_Desc.m_HatID = m_Desc.m_SkinID = m_Desc.m_ClothID = -1;
  m_Desc.m_Thickness = -1.0f;
  m_Desc.m_Age = -1;
  m_Desc.m_BeardColor.r = m_Desc.m_HairColor.r = m_Desc.m_SkinColor.r = m_Desc.m_ClothColor.r =
      kNotBuilt;
  m_Desc.m_HandModel[0] = "";
  m_Desc.m_HandModel[1] = "";
}

// The selectors are recorded as built only once their model has loaded: a model that failed to
// load is asked for again, and a new render model loads even for the default selectors.
void cl_CharRenderModel::UpdateModel(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  if (m_spObject3D && desc.m_Class == m_Desc.m_Class && desc.m_AgeType == m_Desc.m_AgeType &&
      desc.m_Male == m_Desc.m_Male && desc.m_Profession == m_Desc.m_Profession &&
      desc.m_ArmorID == m_Desc.m_ArmorID)
    return;
  cl_CharacterModelFactory* factory = Factory(world);
  if (!factory) return;
  st_CharModelDesc const* found =
      factory->GetModelDesc(desc.m_Class, desc.m_Profession, desc.m_AgeType, desc.m_Male,
                            desc.m_ArmorID, desc.m_LowDetail);
  // Without a matching model the present one simply stays.
  if (!found) return;
  // Written before the load, so the caller's description names the chosen model even when loading
  // it fails.
  desc.m_ModelID = found->m_ID;
  // Different selectors can lead to the same model; reloading it would only throw away the parts
  // built on it.
  if (m_spObject3D && found->m_ID == m_Desc.m_ModelID) return;
  st_CharModelDesc const* model = factory->GetModelDesc(found->m_ID);
  drawcore::i_World3D* world3D = world.GetWorld3D();
  if (!model || !world3D) return;

  if (m_spObject3D) {
    // The loaded model, with all built on it, goes to the pool for other characters.
    RemoveFromScene(m_spObject3D);
    // The constructor moves the objects into `old`. Should the load below fail, m_spObject3D is
    // null, and the test at the top of this method lets the next call try again.
    cl_SmartPointer<cl_CharRenderModel> old = new cl_CharRenderModel(*this);
    factory->ReleaseRenderModel(*old);
  }

  std::string const path = std::string("characters/") + model->m_Name.GetBuffer() + ".nif";
  kernel::cl_PropertyHolder properties;
  properties.SetValueString("FileName", path.c_str());
  properties.SetValueString("AnimCache", "CharacterAnimation");
  properties.SetValueInt("Animated", 1);
  m_spObject3D = world3D->CreateObject(properties);
  if (!m_spObject3D) {
    services::cl_LogSystem::GetInstance()->LogError("cl_CharRenderModel : unable to load model %s",
                                                    path.c_str());
    return;
  }
  m_spAnimatedObject3D = AnimatedOf(m_spObject3D);
  if (!m_spAnimatedObject3D) {
    // Bones, clones and faces all hang on the animated object: without it the model is none.
    services::cl_LogSystem::GetInstance()->LogError(
        "cl_CharRenderModel : unable to create anim interface for model %s", path.c_str());
    // Dropping the object as well keeps the rule that a render model with m_spObject3D also has
    // its animated interface.
    m_spObject3D = nullptr;
    return;
  }
  m_spObject3D->SetActive(1);
  m_spObject3D->Prepare();
  if (uint32_t const skip = cl_CharacterModel::GetSkipLOD())
    m_spObject3D->SetValueInt("SkipLOD", static_cast<int>(skip));
  // The pick object is optional: if it does not load, the character is built without it and
  // nothing is logged. It hangs on a spine bone and so follows the animation.
  if (cl_SmartPointer<drawcore::i_Object3D> pick =
          world3D->LoadModel("characters/pickobject.nif")) {
    pick->AttachTo(m_spObject3D, 0, "Game_Spine_A");
    pick->SetValueInt("PickObj", 1);
    pick->Prepare();
  }
  if (desc.m_AgeType == 1) m_spObject3D->SetScale(kChildScale);

  m_Desc.m_AgeType = desc.m_AgeType;
  m_Desc.m_Class = desc.m_Class;
  m_Desc.m_Male = desc.m_Male;
  m_Desc.m_ArmorID = desc.m_ArmorID;
  m_Desc.m_Profession = desc.m_Profession;
  m_Desc.m_ModelID = found->m_ID;
  // The new model carries none of the parts, so the record has to say so before the part steps
  // compare against it.
  MarkPartsNotBuilt();
  // These belonged to the model that was handed over. Left set, the part steps would detach them
  // from the wrong animated object and give them back to the factory a second time.
  m_spHair = m_spBeard = m_spHat = nullptr;
  m_spHandObjects[0] = m_spHandObjects[1] = nullptr;
  m_HairHatBits = 0;

  // Read straight after loading, before this class changes a bone, so the array holds the model's
  // own facial positions.
  m_FacialBoneCnt = factory->GetFacialBoneCnt();
  m_pOriginalFacialBoneTranslates = std::make_unique<services::cl_Vector3[]>(m_FacialBoneCnt);
  for (uint32_t bone = 0; bone < m_FacialBoneCnt; ++bone) {
    services::cl_Matrix3x4 transform;
    transform.Unit();
    m_spAnimatedObject3D->GetBoneMatrix(factory->GetFacialBoneByID(bone), transform);
    m_pOriginalFacialBoneTranslates[bone] = transform.GetTranslation();
  }
}

// Scales the table's bones between their two ends. A wanted thickness of -1 equals the not-built
// mark and leaves a new model as it was loaded.
void cl_CharRenderModel::UpdateThickness(cl_OrvelWorld&, cl_CharacterDesc& desc) {
  if (desc.m_Thickness == m_Desc.m_Thickness) return;
  float const t = desc.m_Thickness;
  // For age type 1 no bone is touched, yet the thickness is still recorded, so the next call
  // returns at once.
  if (desc.m_AgeType != 1 && m_spAnimatedObject3D) {
    for (std::size_t row = m_Desc.m_Male ? 0 : 1; row < std::size(kThickness); row += 2) {
      st_ThicknessBone const& bone = kThickness[row];
      services::cl_Matrix3x4 transform;
      // Starting from the unit matrix keeps the entries off the diagonal at zero; only the scale
      // and the translation are filled in.
      transform.Unit();
      for (int axis = 0; axis < 3; ++axis)
        transform.SetEntry(axis, axis, Lerp(bone.m_ScaleA[axis], bone.m_ScaleB[axis], t));
      if (bone.m_Moves) {
        transform.SetTranslation({Lerp(bone.m_MoveA[0], bone.m_MoveB[0], t),
                                  Lerp(bone.m_MoveA[1], bone.m_MoveB[1], t),
                                  Lerp(bone.m_MoveA[2], bone.m_MoveB[2], t)});
      } else {
        // The transform being set carries a translation too. The bone's present one is read and
        // passed back, or the bone would be given the unit matrix's zero offset.
        services::cl_Matrix3x4 present;
        present.Unit();
        m_spAnimatedObject3D->GetBoneMatrix(bone.m_Bone, present);
        transform.SetTranslation(present.GetTranslation());
      }
      m_spAnimatedObject3D->SetBoneTransform(bone.m_Bone, transform);
    }
  }
  m_Desc.m_Thickness = t;
}

// Needs a loaded model, which UpdateDesc makes sure of. A model without a "head" material still
// has its age recorded.
void cl_CharRenderModel::UpdateAge(cl_OrvelWorld&, cl_CharacterDesc& desc) {
  if (desc.m_Age == m_Desc.m_Age) return;
  drawcore::i_Material3D* head = m_spObject3D->GetMaterial("head");
  int const age = desc.m_Age;
  if (head) {
    if (desc.m_AgeType == 1) {
      head->SetTextureFile(1, "nm_child_dyn_face.dds");
    } else {
      float blend = 0.0f;
      // The factor is 1/34: age 16 gives 0, 33 gives 17/34 = 0.5 and 50 gives 1.
      if (desc.m_AgeType == 2) blend = static_cast<float>(age - 16) * 0.029411765f;
      // The factor is 1/30, counted from 50: age 65 gives 0.5 and 80 gives 1. The blend thus
      // starts again from 0 with this age type.
      if (desc.m_AgeType == 3) blend = static_cast<float>(age - 50) * 0.033333335f;
      blend = std::clamp(blend, 0.0f, 1.0f);
      head->SetShaderConstant("TexBlend", 1, &blend);
      // The texture changes at 45, inside age type 2, and not where the age type changes: a man of
      // 47 has the old face with a blend of 31/34.
      bool const young = age < 45;
      head->SetTextureFile(
          1, desc.m_Male ? (young ? "nm_male_face_young.dds" : "nm_male_face_old.dds")
                         : (young ? "nm_female_face_young.dds" : "nm_female_face_old.dds"));
    }
  }
  m_Desc.m_Age = age;
}

// Swaps the library model when the choice changes, then applies the colour. Both run in one call,
// so a new beard is coloured at once.
void cl_CharRenderModel::UpdateBeard(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  cl_CharacterModelFactory* factory = Factory(world);
  if (!factory) return;
  if (desc.m_BeardID != m_Desc.m_BeardID) {
    if (m_spBeard) {
      // Detached before it goes back to the factory, so that a returned library model no longer
      // hangs on this character.
      if (m_spAnimatedObject3D) m_spAnimatedObject3D->DetachObject(m_spBeard);
      factory->FreeModelLibraryModel(m_spBeard, EN_LIBRARY_BEARD);
      m_spBeard = nullptr;
    }
    st_CharModelDesc const* model = factory->GetModelDesc(m_Desc.m_ModelID);
    if (!model || desc.m_BeardID < 0 || model->m_Beards.empty()) return;
    // Choices may exceed the list: 7 with five beards gives entry 2.
    std::size_t const entry = static_cast<std::size_t>(desc.m_BeardID) % model->m_Beards.size();
    m_Desc.m_BeardID = static_cast<int32_t>(entry);
    if (!IsNothing(model->m_Beards[entry])) {
      m_spBeard =
          factory->GetModelLibraryModel(EN_LIBRARY_BEARD, model->m_Beards[entry].GetBuffer());
      if (m_spBeard && m_spAnimatedObject3D) m_spAnimatedObject3D->AttachObject(m_spBeard);
    }
    // The new beard has not been given the wanted colour yet; the mark makes the test below
    // succeed even if that colour is unchanged.
    m_Desc.m_BeardColor.r = kNotBuilt;
  }
  if (Differs(desc.m_BeardColor, m_Desc.m_BeardColor)) {
    if (drawcore::i_Material3D* material = m_spBeard ? m_spBeard->GetMaterial(nullptr) : nullptr) {
      material->SetSpecularColor(desc.m_BeardColor);
      material->SetDiffuseColor(desc.m_BeardColor);
    }
    // Recorded even when there is no beard to paint. That is fine because a later beard sets the
    // mark again.
    m_Desc.m_BeardColor = desc.m_BeardColor;
  }
}

void cl_CharRenderModel::UpdateHair(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  cl_CharacterModelFactory* factory = Factory(world);
  if (!factory) return;
  if (desc.m_HairID != m_Desc.m_HairID) {
    if (m_spHair) {
      if (m_spAnimatedObject3D) m_spAnimatedObject3D->DetachObject(m_spHair);
      factory->FreeModelLibraryModel(m_spHair, EN_LIBRARY_HAIR);
      m_spHair = nullptr;
    }
    st_CharModelDesc const* model = factory->GetModelDesc(m_Desc.m_ModelID);
    // The old hair is already gone here; these cases leave the character without any.
    if (!factory->GetModelLibrary(EN_LIBRARY_HAIR) || !model || desc.m_HairID < 0 ||
        model->m_Hairs.empty())
      return;
    // For example choice 300 with seven hairs gives entry 6, as 300 = 42 * 7 + 6.
    std::size_t const entry = static_cast<std::size_t>(desc.m_HairID) % model->m_Hairs.size();
    // The hair keeps the choice itself, the beard the entry it came to.
    m_Desc.m_HairID = desc.m_HairID;
    if (!IsNothing(model->m_Hairs[entry])) {
      m_spHair = factory->GetModelLibraryModel(EN_LIBRARY_HAIR, model->m_Hairs[entry].GetBuffer());
      if (m_spHair && m_spAnimatedObject3D) m_spAnimatedObject3D->AttachObject(m_spHair);
    }
    // A hair without bits of its own counts as 0, which puts no demand on the hat.
    int32_t const bits = entry < model->m_HairHatBits.size() ? model->m_HairHatBits[entry] : 0;
    if (bits != m_HairHatBits) m_Desc.m_HatID = -1;  // the hat is chosen again among those that fit
    m_HairHatBits = bits;
    m_Desc.m_HairColor.r = kNotBuilt;
  }
  if (Differs(desc.m_HairColor, m_Desc.m_HairColor)) {
    if (drawcore::i_Material3D* material = m_spHair ? m_spHair->GetMaterial(nullptr) : nullptr) {
      material->SetSpecularColor(desc.m_HairColor);
      material->SetDiffuseColor(desc.m_HairColor);
    }
    m_Desc.m_HairColor = desc.m_HairColor;
  }
}

// Counts the hats that fit the present hair, leaving out "-" entries. It reads m_HairHatBits, so
// it is only right once UpdateHair has run for the wanted hair.
int cl_CharRenderModel::GetAvailHatQuantity(cl_OrvelWorld& world,
                                            cl_CharacterDesc const& desc) const {
  cl_CharacterModelFactory* factory = Factory(world);
  st_CharModelDesc const* model = factory ? factory->GetModelDesc(m_Desc.m_ModelID) : nullptr;
  if (!model || desc.m_HatID < 0) return 0;
  int count = 0;
  for (std::size_t i = 0; i < model->m_Hats.size(); ++i) {
    int32_t const bits = i < model->m_HatBits.size() ? model->m_HatBits[i] : 0;
    // A hat fits when it has each bit the hair has. Hair bits 2 accept a hat with 3, since 3 & 2 =
    // 2, but not one with 1, since 1 & 2 = 0.
    if ((bits & m_HairHatBits) == m_HairHatBits && model->m_Hats[i] != "-") ++count;
  }
  return count;
}

// Relies on m_HairHatBits and on the -1 that UpdateHair leaves in the recorded hat ID when those
// bits change.
void cl_CharRenderModel::UpdateHat(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  cl_CharacterModelFactory* factory = Factory(world);
  if (!factory || desc.m_HatID == m_Desc.m_HatID) return;
  if (m_spHat) {
    if (m_spAnimatedObject3D) m_spAnimatedObject3D->DetachObject(m_spHat);
    factory->FreeModelLibraryModel(m_spHat, EN_LIBRARY_HAT);
    m_spHat = nullptr;
  }
  st_CharModelDesc const* model = factory->GetModelDesc(m_Desc.m_ModelID);
  if (!factory->GetModelLibrary(EN_LIBRARY_HAT) || !model || desc.m_HatID < 0 ||
      model->m_Hats.empty())
    return;
  m_Desc.m_HatID = desc.m_HatID < GetAvailHatQuantity(world, desc) ? desc.m_HatID : 0;
  // The (n + 1)-th hat that fits the hair, or the last one that fits when fewer do.
  std::size_t const wanted = static_cast<std::size_t>(desc.m_HatID) % model->m_Hats.size();
  std::size_t counted = 0;
  std::size_t chosen = model->m_Hats.size();
  // With five hats of which entries 1 and 3 fit, choice 6 becomes 6 % 5 = 1, the second that fits,
  // so entry 3. Choice 4 runs to the end of the list and also keeps entry 3.
  for (std::size_t i = 0; i < model->m_Hats.size() && counted <= wanted; ++i) {
    int32_t const bits = i < model->m_HatBits.size() ? model->m_HatBits[i] : 0;
    if ((bits & m_HairHatBits) != m_HairHatBits) continue;
    chosen = i;
    ++counted;
  }
  // `chosen` still at the list's length means that no hat fits.
  if (chosen == model->m_Hats.size() || IsNothing(model->m_Hats[chosen])) return;
  m_spHat = factory->GetModelLibraryModel(EN_LIBRARY_HAT, model->m_Hats[chosen].GetBuffer());
  if (m_spHat && m_spAnimatedObject3D) m_spAnimatedObject3D->AttachObject(m_spHat);
}

// Hand-model names come from peers and savegames: only a model file under the data root loads.
void cl_CharRenderModel::UpdateHandModel(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  for (int hand = 0; hand < 2; ++hand) {
    // The hands are compared one by one, so changing one leaves the object in the other in place.
    if (desc.m_HandModel[hand] == m_Desc.m_HandModel[hand]) continue;
    if (cl_SmartPointer<drawcore::i_Object3D> held = m_spHandObjects[hand]) {
      if (held->GetParentObject()) held->Detach();
      RemoveFromScene(held);
      m_spHandObjects[hand] = nullptr;
    }
    kernel::cl_String const& name = desc.m_HandModel[hand];
    // An empty name only puts the old object away.
    if (!name.IsEmpty()) {
      drawcore::i_World3D* world3D = world.GetWorld3D();
      // A name that IsHandModelName refuses is never loaded and ends in the same log line as a
      // file that fails to load.
      cl_SmartPointer<drawcore::i_Object3D> object =
          world3D && cl_CharacterDesc::IsHandModelName(name.GetBuffer())
              ? world3D->LoadModel(name.GetBuffer())
              : nullptr;
      if (!object) {
        services::cl_LogSystem::GetInstance()->LogError("cl_CharModel : Hand object not found %s",
                                                        name.GetBuffer());
      } else {
        object->SetName("hand_object");
        // Hung on the wrist bone, so the object moves with the hand.
        object->AttachTo(m_spObject3D, 0, kHandBones[hand]);
        m_spHandObjects[hand] = object;
      }
    }
    // Recorded even when loading failed: a bad name is logged once and not with each update.
    m_Desc.m_HandModel[hand] = name;
  }
}

void cl_CharRenderModel::UpdateSkin(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  if (desc.m_SkinID != m_Desc.m_SkinID) {
    drawcore::i_Material3D* head = m_spObject3D->GetMaterial("head");
    // Nothing is recorded here, so the skin is tried again on the next call.
    if (!head) return;
    cl_CharacterModelFactory* factory = Factory(world);
    st_CharModelDesc const* model = factory ? factory->GetModelDesc(m_Desc.m_ModelID) : nullptr;
    if (!model || desc.m_SkinID < 0 || model->m_Skins.empty()) return;
    std::size_t const entry = static_cast<std::size_t>(desc.m_SkinID) % model->m_Skins.size();
    m_Desc.m_SkinID = static_cast<int32_t>(entry);
    if (!IsNothing(model->m_Skins[entry])) {
      std::string const texture = model->m_Skins[entry].GetBuffer();
      // Texture slots 0 and 2 belong to the skin and slot 1 to UpdateAge, so the two steps do not
      // overwrite each other.
      head->SetTextureFile(0, (texture + ".dds").c_str());
      head->SetTextureFile(2, (texture + "_old.dds").c_str());
    }
    m_Desc.m_SkinColor.r = kNotBuilt;
  }
  // The skin colour is kept, not drawn: no material takes it.
  if (Differs(desc.m_SkinColor, m_Desc.m_SkinColor)) m_Desc.m_SkinColor = desc.m_SkinColor;
}

void cl_CharRenderModel::UpdateCloth(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  cl_CharacterModelFactory* factory = Factory(world);
  if (!factory) return;
  drawcore::i_Material3D* body = m_spObject3D->GetMaterial("body");
  // Optional: a model without this material is dressed through "body" alone.
  drawcore::i_Material3D* lod = m_spObject3D->GetMaterial("body_LOD1");
  if (desc.m_ClothID != m_Desc.m_ClothID) {
    if (!body) return;
    body->SetTechnique("SKIN_N_COLORIZE_DLIGHT");
    if (lod) {
      // Only a missing technique and the two plain ones are replaced, each by its colouring
      // counterpart; a technique already set to something else stays.
      char const* technique = lod->GetTechnique();
      std::string const now = technique ? technique : "";
      if (!technique || now == "SKIN_DLIGHT") {
        lod->SetTechnique("SKIN_COLORIZE_DLIGHT");
      } else if (now == "SKIN_N_DLIGHT") {
        lod->SetTechnique("SKIN_N_COLORIZE_DLIGHT");
      }
    }
    st_CharModelDesc const* model = factory->GetModelDesc(m_Desc.m_ModelID);
    if (!model || desc.m_ClothID < 0 || model->m_Cloths.empty()) return;
    std::size_t const entry = static_cast<std::size_t>(desc.m_ClothID) % model->m_Cloths.size();
    m_Desc.m_ClothID = static_cast<int32_t>(entry);
    if (!IsNothing(model->m_Cloths[entry])) {
      std::string texture = model->m_Cloths[entry].GetBuffer();
      if (model->m_Armored) {
        // Keeps the index inside kArmourNames. A cloth named "coat" with armour ID 2 becomes
        // "coat_chain.dds".
        m_Desc.m_ArmorID = std::clamp(m_Desc.m_ArmorID, 0, 3);
        texture = texture + "_" + kArmourNames[m_Desc.m_ArmorID];
      }
      texture += ".dds";
      body->SetTextureFile(0, texture.c_str());
      if (lod) lod->SetTextureFile(0, texture.c_str());
    }
    // Sends the colour again after a change of cloth, even if the colour itself is the same.
    m_Desc.m_ClothColor.r = kNotBuilt;
  }
  if (Differs(desc.m_ClothColor, m_Desc.m_ClothColor)) {
    // The shader constant takes three floats, so the alpha is not passed on.
    float const colour[3] = {desc.m_ClothColor.r, desc.m_ClothColor.g, desc.m_ClothColor.b};
    if (body) body->SetShaderConstant("AlphaColorize", 3, colour);
    if (lod) lod->SetShaderConstant("AlphaColorize", 3, colour);
    m_Desc.m_ClothColor = desc.m_ClothColor;
  }
}

}  // namespace yarvo::orvelgameobjects
