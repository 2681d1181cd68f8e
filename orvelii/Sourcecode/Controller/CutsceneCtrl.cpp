// The cutscene preview: the scene model in the world, the main camera on its "camcube".
#include "orvelii/CutsceneController.h"

#include <string>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/Log.h"

namespace yarvo::orvelii {

// Shows a cutscene model in the world's current scene and has the main camera follow the model's
// "camcube" child. Enable loads the model and looks up its named children, RenderFrame copies the
// carrier's world position and direction to the camera, and Disable takes the objects out again.
// The held pointers and the remembered scene are the shared state: DropScene clears them, and a
// null carrier makes RenderFrame do nothing.
YARVO_IMPLEMENT_CLASS(cl_CutsceneController, playcore::cl_GameModule, 0)

namespace {

using services::cl_Vector3;

services::cl_LogSystem* Log() { return services::cl_LogSystem::GetInstance(); }

// Gives null when there is no core, or when the node found is not a T, so callers check the result
// before use.
template <class T>
T* Node(char const* path) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<T>(core->FindNode(path, false)) : nullptr;
}

}  // namespace

cl_CutsceneController::cl_CutsceneController() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 103);
}

// Exit's own body does not touch the scene, so DropScene is called here for a module destroyed
// while its model is still shown.
cl_CutsceneController::~cl_CutsceneController() {
  DropScene();
  if (m_bInitialised) Exit();
}

bool cl_CutsceneController::Init(playcore::i_Game* game) {
  if (m_bInitialised) return false;
  cl_GameModule::Init(game);
  m_bInitialised = true;
  return true;
}

bool cl_CutsceneController::Exit() {
  if (!m_bInitialised) return false;
  // The base's exit too, so that no event subscription outlives the module.
  cl_GameModule::Exit();
  m_bInitialised = false;
  return true;
}

bool cl_CutsceneController::Enable(int priority) {
  if (!cl_GameModule::Enable(priority)) return false;
  auto* world3D = Node<drawcore::i_World3D>("\\World3D");
  drawcore::i_Scene3D* scene = world3D ? world3D->GetCurrentScene() : nullptr;
  if (!scene) {
    Log()->LogWarning(
        "@Cutscene #W cl_CutsceneController: no current scene to show the cutscene in");
    return false;
  }
  playcore::i_Game* game = GetGame();
  std::string const file =
      game ? game->GetSettingString("GFX", "Cutscene", kDefaultScene) : kDefaultScene;
  // A setting names the file: it stays inside the data folder.
  if (!kernel::IsConfinedPath(file)) {
    Log()->LogWarning("@Cutscene #W cl_CutsceneController: %s leaves the data folder",
                      file.c_str());
    return true;
  }
  // Clears an earlier load first, so that enabling again does not leave a second model in the
  // scene. A refused path returned above and left the earlier one in place.
  DropScene();
  m_Scene = scene;
  m_spModel = world3D->LoadModel(file.c_str());
  if (!m_spModel) {
    Log()->LogWarning("@Cutscene #W cl_CutsceneController: no cutscene model %s", file.c_str());
    return true;
  }
  m_spModel->SetActive(1);
  scene->AddObject(m_spModel);
  m_spCarrier = m_spModel->FindChild("camcube");
  m_spCameraNode = m_spModel->FindChild("camera");
  if (drawcore::i_Object3D* place = m_spModel->FindChild("position")) {
    cl_Vector3 position;
    services::cl_Matrix3x4 rotation;
    // Read before the model moves: "position" is part of the model, so its world placement would
    // shift with it.
    place->GetWorldPosition(position);
    place->GetWorldRotationMatrix(rotation);
    // The camera node leaves the model and stands in the scene itself.
    if (m_spCameraNode) {
      m_spCameraNode->Detach();
      m_spCameraNode->SetActive(1);
      scene->AddObject(m_spCameraNode);
    }
    m_spModel->SetPosition(position);
    m_spModel->SetRotationMatrix(rotation);
  }
  return true;
}

bool cl_CutsceneController::Disable() {
  if (!cl_GameModule::Disable()) return false;
  DropScene();
  return true;
}

// Can be called repeatedly, as emptied pointers are skipped. An object is removed only from the
// scene it was added to, and only if it is still there.
void cl_CutsceneController::DropScene() {
  drawcore::i_Scene3D* scene = m_Scene.Get();
  for (cl_SmartPointer<drawcore::i_Object3D>* held : {&m_spCameraNode, &m_spModel}) {
    drawcore::i_Object3D* object = *held;
    if (!object) continue;
    if (scene && object->GetScene() == scene) scene->RemoveObject(object);
    if (object->GetParentObject()) object->Detach();
    *held = nullptr;
  }
  m_spCarrier = nullptr;
  m_Scene = nullptr;
}

playcore::EventReturnType cl_CutsceneController::RenderFrame(float, float) {
  if (!m_spCarrier) return playcore::EVENT_NOT_HANDLED;
  auto* camera = Node<drawcore::i_Camera3D>("\\Renderer\\MainCam");
  if (!camera) return playcore::EVENT_NOT_HANDLED;
  cl_Vector3 position;
  services::cl_Matrix3x4 matrix;
  m_spCarrier->GetWorldPosition(position);
  m_spCarrier->GetWorldRotationMatrix(matrix);
  // The matrix's third row serves as the viewing direction. Its yaw is mirrored, so 30 degrees
  // becomes 150, and roll is fixed at zero.
  cl_Vector3 const third(matrix.GetEntry(2, 0), matrix.GetEntry(2, 1), matrix.GetEntry(2, 2));
  cl_Vector3 angles;
  third.GetEulerAngles(angles.x, angles.y, angles.z);
  camera->SetPosition(position);
  camera->SetRotation(cl_Vector3(angles.x, 180.0f - angles.y, 0.0f));
  return playcore::EVENT_NOT_HANDLED;
}

}  // namespace yarvo::orvelii
