/*
 * Prepares and draws the main camera's scene, and decides when a frame is due. The render
 * controller's Idle adds up elapsed time and, once enough has passed, dispatches a
 * cl_RenderFrameEvent through the game. The set-up controller answers it first, prepares the scene
 * and records it in ms_pSetupScene; the render controller then draws only if its own camera shows
 * that same scene. While the loading screen shows, neither step happens.
 */
#include "playcore/RenderController.h"

#include <algorithm>

#include "Seams.h"
#include "drawcore/Camera3D.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/ResourceManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_RenderSetupController, cl_GameModule, 0)
YARVO_IMPLEMENT_CLASS(cl_RenderController, cl_GameModule, 0)

drawcore::i_Scene3D* cl_RenderSetupController::ms_pSetupScene = nullptr;
bool cl_RenderController::s_bForceRendering = false;

namespace {

constexpr char const* kRenderControllerCameraPath = "\\Renderer\\MainCam";

// The main camera, looked up while it is missing (a start without renderer has none).
drawcore::i_Camera3D* FindCamera(cl_SmartPointer<drawcore::i_Camera3D>& held) {
  // Once found, the camera stays in the caller's pointer and the path is not searched again; while
  // it is missing, each call tries anew.
  if (!held)
    held = ::yarvo::DynamicCast<drawcore::i_Camera3D>(
        kernel::cl_Core::GetInstance()->FindNode(kRenderControllerCameraPath));
  return held;
}

}  // namespace

// ---- set-up controller

// Preparation comes before the modules that draw into the scene and before the render controller.
cl_RenderSetupController::cl_RenderSetupController() {
  SetStdEvent(cl_RenderFrameEvent::m_cs, 100);
}

cl_RenderSetupController::~cl_RenderSetupController() {
  if (m_bInitialized) cl_GameModule::Exit();
}

bool cl_RenderSetupController::Init(i_Game* game) {
  if (m_bInitialized) return false;
  cl_GameModule::Init(game);
  m_bInitialized = true;
  return true;
}

bool cl_RenderSetupController::Exit() {
  cl_GameModule::Exit();
  return true;
}

EventReturnType cl_RenderSetupController::RenderFrame(float time, float elapsed) {
  RenderFrame(time, elapsed, true);
  return EVENT_NOT_HANDLED;
}

// Clearing ms_pSetupScene when nothing is prepared keeps the render controller from taking an
// earlier frame's scene for this one's.
bool cl_RenderSetupController::RenderFrame(float time, float elapsed, bool setup) {
  drawcore::i_Camera3D* camera = FindCamera(m_spCamera);
  if (!camera || seams::IsLoadingScreenShowing()) {
    ms_pSetupScene = nullptr;
    return true;
  }
  ms_pSetupScene = camera->GetScene();
  camera->SetupFrame(time, elapsed, setup);
  return true;
}

// ---- render controller

cl_RenderController::cl_RenderController() {
  SetStdEvent(cl_IdleEvent::m_cs, 1);
  SetStdEvent(cl_RenderFrameEvent::m_cs, 0);
  SetValueInt("MaxFrames", 100);
}

cl_RenderController::~cl_RenderController() {
  if (m_bInitialized) cl_GameModule::Exit();
}

bool cl_RenderController::Init(i_Game* game) {
  if (m_bInitialized) return false;
  cl_GameModule::Init(game);
  m_iResourceUpdates = game ? game->GetSettingInt("GFX", "ResourceUpdates", 0) : 0;
  s_bForceRendering = game && game->GetSettingInt("NETWORK", "ForceRendering", 0) > 0;
  m_fFrameAccum = 0.0f;
  m_fRenderTime = 0.0f;
  m_bInitialized = true;
  return true;
}

bool cl_RenderController::Exit() {
  cl_GameModule::Exit();
  return true;
}

EventReturnType cl_RenderController::Idle(float elapsed) {
  i_Game* game = GetGame();
  m_fFrameAccum += elapsed;
  // With MaxFrames at 100 the minimum becomes 0.01 s, so a frame is due once more than 10 ms have
  // gathered. An inactive game gets frames only while rendering is forced.
  if (m_fFrameAccum > m_fMinFrameTime && game && (game->GetIsActive() || s_bForceRendering)) {
    float fixedRate = 0.0f;
    // A fixed rate replaces the measured time: at 25, each frame counts as 0.04 s however long it
    // really took. The lower bound keeps the division away from zero.
    if (GetValueFloat("FixedFrameRate", fixedRate) && fixedRate > 0.001f)
      m_fFrameAccum = 1.0f / fixedRate;
    float const frameTime = m_fFrameAccum;
    // Under the loading screen the clock runs on, but nothing is drawn.
    if (!seams::IsLoadingScreenShowing()) {
      game->DispatchEvent(*new cl_RenderFrameEvent(game, m_fRenderTime, frameTime * m_fTimeScale));
      int maxFrames = 0;
      if (GetValueInt("MaxFrames", maxFrames) && maxFrames > 0)
        m_fMinFrameTime = 1.0f / static_cast<float>(maxFrames);
      // Uses the unscaled frame time, so the time scale does not alter the figure: 0.016 s gives
      // 62. The floor of 0.0001 s caps it near 10000.
      game->SetValueInt("FPS", static_cast<int>(1.0f / std::max(frameTime, 0.0001f)));
    }
    // Advanced after the dispatch, so the event carries the time at which its frame begins.
    m_fRenderTime += frameTime * m_fTimeScale;
    m_fFrameAccum -= frameTime;
  }
  // Read again in each idle step, so a changed setting counts from the next step on, without a new
  // Init.
  s_bForceRendering = game && game->GetSettingInt("NETWORK", "ForceRendering", 0) > 0;
  if (m_iResourceUpdates >= 1)
    services::cl_ResourceManager::GetInstance()->UpdateFrame(m_iResourceUpdates);
  return EVENT_NOT_HANDLED;
}

EventReturnType cl_RenderController::RenderFrame(float time, float elapsed) {
  if (seams::IsLoadingScreenShowing()) return EVENT_NOT_HANDLED;
  drawcore::i_Camera3D* camera = FindCamera(m_spCamera);
  // A frame whose scene was not prepared is not drawn.
  if (!camera || camera->GetScene() != cl_RenderSetupController::GetSetupScene())
    return EVENT_NOT_HANDLED;
  camera->RenderFrame(time, elapsed, 0);
  return EVENT_NOT_HANDLED;
}

}  // namespace yarvo::playcore
