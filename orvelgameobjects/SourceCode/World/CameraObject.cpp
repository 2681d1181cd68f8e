/*
 * Represents a camera position in the world by a marker model that is kept hidden in the terrain's
 * scene. A position command moves the object, and SetupRenderData copies m_Position to the marker.
 * m_bInitialised pairs Init with CleanUp, while m_spModel on its own tells whether there is a
 * marker to place or remove.
 */
#include "orvelgameobjects/CameraObject.h"

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "KindOfName.h"
#include "playcore/SimCommands.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CameraObj, playcore::cl_SimObject, 0)

namespace {

constexpr char kMarkerModel[] = "BumpTest.nif";

// The outdoor scene of the nearest terrain above the node: the terrain's child "Terrain".
drawcore::i_Scene3D* TerrainSceneAbove(kernel::cl_CoreNode const& node) {
  for (kernel::cl_CoreNode* parent = node.GetParent(); parent; parent = parent->GetParent()) {
    // The nearest terrain decides: if it has no such child, terrains further up are not tried.
    if (IsKindOfName(parent, "cl_Terrain"))
      return yarvo::DynamicCast<drawcore::i_Scene3D>(parent->FindChild("Terrain"));
  }
  return nullptr;
}

}  // namespace

cl_CameraObj::cl_CameraObj() = default;

cl_CameraObj::~cl_CameraObj() {
  // The flag keeps the base from being cleaned up a second time after an earlier CleanUp.
  if (m_bInitialised) cl_SimObject::CleanUp();
  m_spModel = nullptr;
}

bool cl_CameraObj::Init(playcore::cl_SimWorld* world,
                        kernel::cl_PropertyHolder const* /*properties*/) {
  if (m_bInitialised) return false;
  cl_SimObject::Init(world, nullptr);
  m_bInitialised = true;
  return true;
}

bool cl_CameraObj::CleanUp() {
  if (!m_bInitialised) return false;
  cl_SimObject::CleanUp();
  m_bInitialised = false;
  return true;
}

bool cl_CameraObj::ProcessCommand(playcore::cl_SimCommand& command) {
  // Comparing create structs accepts exactly this command class, not one derived from it.
  if (command.GetCreateStruct() != &playcore::cl_SetPositionCommand::m_cs) return false;
  kernel::cl_Property const* position = command.GetProperty("Pos");
  services::cl_Vector3 target;
  if (position && drawcore::cl_VectorProperty::GetValueVector(*position, target)) {
    ChangeProperty(*position);
    SetPosition(target);
  }
  // The result is false even after a move, so it does not tell the caller whether the position
  // changed.
  return false;
}

bool cl_CameraObj::InitRenderData() {
  drawcore::i_Scene3D* scene = TerrainSceneAbove(*this);
  if (!scene) return false;
  // A second set-up keeps the marker it has.
  if (!m_spModel) {
    drawcore::i_World3D* world3D = scene->GetWorld();
    cl_SmartPointer<drawcore::i_Object3D> model =
        world3D ? world3D->LoadModel(kMarkerModel) : nullptr;
    // A failed load is logged but does not fail the set-up. m_spModel stays null, so a later call
    // tries again.
    if (!model) {
      services::cl_LogSystem::GetInstance()->LogError("#E cl_CameraObj : Object not found");
    } else {
      model->SetPosition(m_Position);
      model->SetScale(1.0f);
      model->SetActive(1);
      scene->AddObject(model);
      model->Prepare();
      model->SetValueInt("GameObj", GetID());
      m_spModel = model;
    }
  }
  cl_SimObject::InitRenderData();
  return true;
}

bool cl_CameraObj::SetupRenderData(float time, float length) {
  cl_SimObject::SetupRenderData(time, length);
  if (m_spModel) {
    m_spModel->SetPosition(m_Position);
    m_spModel->SetValueInt("Hidden", 1);
  }
  return true;
}

bool cl_CameraObj::CleanUpRenderData() {
  if (m_spModel) {
    // The scene is asked for through the model, so removal has to come before the pointer is
    // dropped.
    if (auto* scene = m_spModel->GetScene()) scene->RemoveObject(m_spModel);
    m_spModel = nullptr;
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
