// A node showing one model in the outdoor scene, kept by its file, position and rotation.
#include "orvelgameobjects/MiscObject.h"

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

// Creates its model lazily and uses the node's own properties as the lasting state. ShowModel
// loads the file named by "Filename" through SetModel, then applies "Pos" and "Rot"; while a model
// is held, it and HideModel only switch the model's "Hidden" value. Moves and turns go to both the
// model and the properties, so a model loaded again after CleanUp returns to its last place. The
// scene is looked up afresh on each use.
YARVO_IMPLEMENT_CLASS(cl_MiscObject, kernel::cl_CoreNode, 0)

namespace {

constexpr char kIdentifier[] = "MiscObject";

services::cl_LogSystem& MiscObjectLog() { return *services::cl_LogSystem::GetInstance(); }

// The outdoor scene; null without one (a world not shown).
drawcore::i_Scene3D* Scene() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_Scene3D>(core->FindNode("\\World3D\\Terrain", false))
              : nullptr;
}

}  // namespace

cl_MiscObject::cl_MiscObject() { SetValueString("Identifier", kIdentifier); }

cl_MiscObject::~cl_MiscObject() {
  if (m_bInitialised) RemoveModelFromScene();
  m_spModel = nullptr;
}

bool cl_MiscObject::Init() {
  if (m_bInitialised) return false;
  SetValueString("Identifier", kIdentifier);
  m_bInitialised = true;
  return true;
}

bool cl_MiscObject::CleanUp() {
  if (!m_bInitialised) return false;
  RemoveModelFromScene();
  m_bInitialised = false;
  return true;
}

// On failure the held model and "Filename" stay as they were, because both are written only after
// the load has succeeded.
bool cl_MiscObject::SetModel(char const* fileName) {
  drawcore::i_Scene3D* scene = Scene();
  drawcore::i_World3D* world = scene ? scene->GetWorld() : nullptr;
  // A non-null world implies a non-null scene, so the scene needs no check of its own further
  // down.
  if (!world || !fileName || !*fileName) return false;
  if (!kernel::IsConfinedPath(fileName)) {
    MiscObjectLog().LogError(
        "#E cl_MiscObject::SetModel : the model file %s leaves the data folder", fileName);
    return false;
  }
  cl_SmartPointer<drawcore::i_Object3D> model = world->LoadModel(fileName);
  if (!model) {
    MiscObjectLog().LogError("#E cl_MiscObject::SetModel : no model %s", fileName);
    return false;
  }
  m_spModel = model;
  model->SetActive(1);
  model->SetValueInt("ZTest", 1);
  model->SetValueInt("CoreNodeID", GetUniqueID());
  drawcore::cl_VectorProperty::SetValueVector(*model, "Ambient", {1.0f, 1.0f, 1.0f});
  drawcore::cl_VectorProperty::SetValueVector(*model, "Diffuse", {1.0f, 1.0f, 1.0f});
  model->SetValueFloat("Alpha", 0.9f);
  model->SetScale(1.0f);
  scene->AddObject(model);
  SetValueString("Filename", fileName);
  return true;
}

void cl_MiscObject::ShowModel() {
  if (m_spModel) {
    m_spModel->SetValueInt("Hidden", 0);
    return;
  }
  char const* file = GetValueString("Filename");
  if (!file || !*file) return;
  // SetModel keeps the name it is given: a copy outlives the property's change.
  kernel::cl_String const name(file);
  if (!SetModel(name.GetBuffer())) return;
  services::cl_Vector3 position, rotation;
  drawcore::cl_VectorProperty::GetValueVector(*this, "Pos", position);
  drawcore::cl_VectorProperty::GetValueVector(*this, "Rot", rotation);
  // The values come from this node's properties, so they go straight to the model; the node's own
  // setters would only write them back.
  m_spModel->SetPosition(position);
  m_spModel->SetRotation(rotation);
}

void cl_MiscObject::HideModel() {
  if (m_spModel) m_spModel->SetValueInt("Hidden", 1);
}

// False also means that no model is loaded, so it does not prove that something is visible.
bool cl_MiscObject::IsModelHidden() const {
  int hidden = 0;
  return m_spModel && m_spModel->GetValueInt("Hidden", hidden) && hidden == 1;
}

// The scale is not kept in a property: a model loaded anew starts at 1.0 again.
bool cl_MiscObject::SetScale(float scale) {
  if (!m_spModel) return false;
  m_spModel->SetScale(scale);
  return true;
}

// Without a model the call changes nothing, not even "Pos"; SetRotation treats "Rot" alike.
bool cl_MiscObject::SetPosition(services::cl_Vector3 const& position) {
  if (!m_spModel) return false;
  m_spModel->SetPosition(position);
  drawcore::cl_VectorProperty::SetValueVector(*this, "Pos", position);
  return true;
}

bool cl_MiscObject::SetRotation(services::cl_Vector3 const& rotation) {
  if (!m_spModel) return false;
  m_spModel->SetRotation(rotation);
  drawcore::cl_VectorProperty::SetValueVector(*this, "Rot", rotation);
  return true;
}

// Reads the model rather than "Pos", and leaves the argument untouched when there is none.
bool cl_MiscObject::GetPosition(services::cl_Vector3& position) const {
  if (!m_spModel) return false;
  m_spModel->GetPosition(position);
  return true;
}

void cl_MiscObject::RemoveModelFromScene() {
  if (!m_spModel) return;
  // With the scene already gone, only the reference is dropped.
  if (drawcore::i_Scene3D* scene = Scene()) scene->RemoveObject(m_spModel);
  m_spModel = nullptr;
}

}  // namespace yarvo::orvelgameobjects
