// Render models and the factory's pool of them (least form): a render model loads the model of
// its description and keeps its facial bones' rest translations; the factory lends them out and
// takes them back, newest stamp last.
#include "orvelgameobjects/CharRenderModel.h"

#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CharRenderModel, cl_RootRef, 0)

namespace {

// ReleaseRenderModel evicts before it adds the returned model, so a pool of 256 may grow to 257;
// the next release then drops one and adds one.
constexpr std::size_t kPoolSize = 256;
constexpr int kMaxEvictions = 10;
constexpr int kLowDetailBit = 32768;

}  // namespace

cl_CharRenderModel::cl_CharRenderModel() {
  m_Desc.m_Changed = true;
  if (cl_CharacterModelFactory* factory = cl_CharacterModelFactory::PeekInstance()) {
    m_OriginalFacialBoneTranslates.resize(factory->GetFacialBoneCnt());
  }
}

cl_CharRenderModel::~cl_CharRenderModel() {
  // The animated interface was obtained from the object, so it is let go first.
  m_spAnimatedObject3D = nullptr;
  m_spObject3D = nullptr;
}

bool cl_CharRenderModel::UpdateDesc(cl_OrvelWorld& world, cl_CharacterDesc& desc) {
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  st_CharModelDesc const* model =
      factory->GetModelDesc(desc.m_Class, desc.m_Profession, desc.m_AgeType, desc.m_Male, desc.m_ArmorID, desc.m_LowDetail);
  // With no description for these selectors a model that is already loaded stays in use and counts
  // as success.
  if (!model) return m_spObject3D != nullptr;
  desc.m_ModelID = model->m_ID;
  // The right model is loaded already. m_Desc is not updated on this path, so it keeps the
  // description the model was loaded with.
  if (m_spObject3D && m_Desc.m_ModelID == model->m_ID) return true;
  drawcore::i_World3D* world3D = world.GetWorld3D();
  if (!world3D) return false;
  kernel::cl_String file = "characters/";
  file += model->m_Name;
  file += ".nif";
  kernel::cl_PropertyHolder properties;
  properties.SetValueString("FileName", file.GetBuffer());
  properties.SetValueString("AnimCache", "CharacterAnimation");
  properties.SetValueInt("Animated", 1);
  cl_SmartPointer<drawcore::i_Object3D> object = world3D->CreateObject(properties);
  if (!object) {
    services::cl_LogSystem::GetInstance()->LogError("cl_CharRenderModel : unable to load model %s", file.GetBuffer());
    return false;
  }
  // The old object leaves its scene here, but the new one is not added to any; cl_CharacterModel
  // does that in SetScene or UpdateRenderModel.
  if (m_spObject3D) {
    if (drawcore::i_Scene3D* scene = m_spObject3D->GetScene()) scene->RemoveObject(m_spObject3D);
  }
  m_spObject3D = object;
  m_spAnimatedObject3D = yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(
      object->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr).Get());
  m_Desc = desc;
  // The rest translations are read straight after loading, before an expression moves the bones.
  // Bones the model does not have keep the default vector.
  m_OriginalFacialBoneTranslates.assign(factory->GetFacialBoneCnt(), services::cl_Vector3());
  for (uint32_t bone = 0; bone < factory->GetFacialBoneCnt() && m_spAnimatedObject3D; ++bone) {
    services::cl_Matrix3x4 transform;
    if (m_spAnimatedObject3D->GetBoneMatrix(factory->GetFacialBoneByID(bone)->GetBuffer(), transform)) {
      m_OriginalFacialBoneTranslates[bone] = transform.GetTranslation();
    }
  }
  return true;
}

void cl_CharRenderModel::SetParentObject3D(drawcore::i_Object3D* parent) {
  if (!m_spObject3D) return;
  if (parent) {
    m_spObject3D->AttachTo(parent, 0, nullptr);
  } else if (GetParentObject3D()) {
    m_spObject3D->Detach();
  }
}

drawcore::i_Object3D* cl_CharRenderModel::GetParentObject3D() const {
  return m_spObject3D ? yarvo::DynamicCast<drawcore::i_Object3D>(m_spObject3D->GetParent()) : nullptr;
}

services::cl_Vector3 cl_CharRenderModel::GetOriginalFacialBoneTranslate(uint32_t bone) const {
  // A bone registered after this model was loaded lies beyond the list and gets the default
  // vector.
  return bone < m_OriginalFacialBoneTranslates.size() ? m_OriginalFacialBoneTranslates[bone] : services::cl_Vector3();
}

// ---- the factory's pool ----

cl_CharacterModelFactory::~cl_CharacterModelFactory() = default;

// Sets the ID under which GetRenderModel searches the pool. The armour plays no part here, and
// there is no fallback to class 0 as in GetModelDesc; on failure the description keeps the ID it
// had.
bool cl_CharacterModelFactory::UpdateModelID(cl_CharacterDesc& desc) const {
  int const extra = (desc.m_LowDetail ? kLowDetailBit : 0);
  int const keys[] = {Key(desc.m_Class, desc.m_Profession, desc.m_AgeType, desc.m_Male) + extra,
                      Key(desc.m_Class, 0, desc.m_AgeType, desc.m_Male) + extra};
  for (int key : keys) {
    if (st_CharModelDesc const* model = GetModelDesc(key)) {
      desc.m_ModelID = model->m_ID;
      return true;
    }
  }
  return false;
}

cl_SmartPointer<cl_CharRenderModel> cl_CharacterModelFactory::GetRenderModel(cl_CharacterDesc* desc) {
  if (!desc) return nullptr;
  cl_SmartPointer<cl_CharRenderModel> model;
  auto const found = m_FreeRenderModels.find(desc->m_ModelID);
  if (found != m_FreeRenderModels.end()) {
    // Taken out of the pool while lent, so that a second borrower cannot get the same model.
    model = found->second;
    m_FreeRenderModels.erase(found);
  } else {
    model = new cl_CharRenderModel();
  }
  // For a pooled model that already fits, UpdateDesc returns early; otherwise it loads the file.
  // Before Init has given the factory a world, a new render model comes back without an object.
  if (m_pWorld) model->UpdateDesc(*m_pWorld, *desc);
  return model;
}

void cl_CharacterModelFactory::ReleaseRenderModel(cl_CharRenderModel& model) {
  // Holds a reference of its own until the pool has one, whatever the borrower does with its
  // pointer.
  cl_SmartPointer<cl_CharRenderModel> keep = &model;
  if (drawcore::i_Object3D* object = model.GetObject3D()) {
    if (model.GetParentObject3D()) object->Detach();
    if (drawcore::i_AnimatedObject3D* animated = model.GetAnimatedObject3D()) {
      animated->ReturnToLibrary(0, 0);
      animated->StopAllAnimations();
    }
    if (drawcore::i_Scene3D* scene = object->GetScene()) scene->RemoveObject(object);
  }
  // Runs before the returned model is stamped and added, so that model cannot be evicted by its
  // own release. Each pass searches the whole pool for the lowest stamp, and the limit of 10
  // bounds the work of one release.
  for (int i = 0; i < kMaxEvictions && m_FreeRenderModels.size() > kPoolSize; ++i) {
    auto oldest = m_FreeRenderModels.begin();
    for (auto it = m_FreeRenderModels.begin(); it != m_FreeRenderModels.end(); ++it) {
      if (it->second->GetLRU() < oldest->second->GetLRU()) oldest = it;
    }
    m_FreeRenderModels.erase(oldest);
  }
  model.SetLRU(m_LRU++);
  // Filed under the ID of the model that was really loaded, not the one last asked for; a render
  // model that never loaded anything goes under -1.
  m_FreeRenderModels.emplace(model.GetDesc().m_ModelID, keep);
}

}  // namespace yarvo::orvelgameobjects
