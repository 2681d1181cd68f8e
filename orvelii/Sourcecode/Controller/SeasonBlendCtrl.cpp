// The season blend: bell, fade to black, the new season and year, fade in; and the game's first
// fade-in.
#include "orvelii/SeasonBlendController.h"

#include <algorithm>
#include <vector>

#include "drawcore/Renderer3D.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/GeneralInputController.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/WinLabel.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"
#include "services/Variant.h"

namespace yarvo::orvelii {

YARVO_IMPLEMENT_CLASS(cl_SeasonBlendController, playcore::cl_GameModule, 0)

namespace {

using orvelgameobjects::cl_OrvelTime;
using orvelgameobjects::cl_OrvelWorld;

// Frame steps are held to this range; a shorter one is a still frame (a paused game) and counts
// as kStillStep.
constexpr float kMinStep = 0.01f;
constexpr float kMaxStep = 0.2f;
constexpr float kStillStep = 0.05f;
// Below this the overlay is hidden.
constexpr float kShownAlpha = 0.05f;
constexpr float kFadeOut = 2.0f;
// The fade-out's alpha runs from 1 - 2 / 3 to 1.
constexpr float kFadeOutScale = 3.0f;
constexpr float kBlackHold = 0.5f;
constexpr float kTextTime = 2.0f;
constexpr float kFadeIn = 1.0f;
// The text goes early once the new day is this many minutes old.
constexpr int kTextLastMinute = 5;
constexpr int kCentred = 4;

services::cl_LogSystem* SeasonBlendCtrlLog() { return services::cl_LogSystem::GetInstance(); }

cl_OrvelWorld* SeasonBlendCtrlCurrentWorld() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

}  // namespace

cl_SeasonBlendController::cl_SeasonBlendController() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), 200);
}

cl_SeasonBlendController::~cl_SeasonBlendController() {
  if (m_bInitialised) Exit();
}

bool cl_SeasonBlendController::Init(playcore::i_Game* game) {
  if (m_bInitialised) return false;
  cl_GameModule::Init(game);
  unsigned width = 0, height = 0;
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
  if (auto* renderer =
          yarvo::DynamicCast<drawcore::i_Renderer3D>(core->FindNode("\\Renderer", false))) {
    renderer->GetScreenSize(width, height);
  } else if (windows) {
    width = static_cast<unsigned>(std::max(0, windows->GetScreenWidth()));
    height = static_cast<unsigned>(std::max(0, windows->GetScreenHeight()));
  }
  int const w = static_cast<int>(width), h = static_cast<int>(height);
  m_spOverlay = new playcore::cl_WinLabel(0, 0, w, h);
  m_spOverlay->SetColor(0, 0, 0, 255);
  m_spOverlay->Hide();
  m_spSeasonLabel = new playcore::cl_WinLabel(w / 2 - kLabelWidth / 2, h / 2 - kLabelHeight / 2,
                                              kLabelWidth, kLabelHeight);
  m_spSeasonLabel->SetFontColor(0, 0, 0, 255);
  if (!m_spSeasonLabel->SetFont(kFont))
    SeasonBlendCtrlLog()->LogWarning("@Season #W cl_SeasonBlendController: no font %s", kFont);
  m_spSeasonLabel->SetText(kernel::cl_UnicodeString(kFirstText), false);
  m_spSeasonLabel->SetAlignment(kCentred, kCentred);
  m_spSeasonLabel->Hide();
  if (windows) {
    // Each in front of what stands: the overlay over the game's windows, the label over it.
    windows->Register(*m_spOverlay, -1, 0);
    windows->Register(*m_spSeasonLabel, -1, 0);
  }
  m_bOverlayHidden = true;
  m_bShowSeasons = game && game->GetSettingInt("GFX", "ShowSeasons", 1) > 0;
  m_FadeLength = m_Timer = kStartFade;
  m_State = EN_FADING_IN_ONLY;
  m_bInitialised = true;
  return true;
}

bool cl_SeasonBlendController::Exit() {
  if (!m_bInitialised) return false;
  cl_GameModule::Exit();
  if (playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance()) {
    if (m_spOverlay) windows->Unregister(*m_spOverlay, true);
    if (m_spSeasonLabel) windows->Unregister(*m_spSeasonLabel, true);
  }
  m_spOverlay = nullptr;
  m_spSeasonLabel = nullptr;
  m_bInitialised = false;
  return true;
}

void cl_SeasonBlendController::StartBlend(float time) {
  m_State = EN_FADING_IN_ONLY;
  m_Timer = m_FadeLength = time;
}

void cl_SeasonBlendController::SetOverlayAlpha(float alpha) {
  if (alpha < kShownAlpha) {
    if (!m_bOverlayHidden && m_spOverlay) m_spOverlay->Hide();
    m_bOverlayHidden = true;
  } else if (alpha > kShownAlpha) {
    if (m_bOverlayHidden && m_spOverlay) m_spOverlay->Show();
    m_bOverlayHidden = false;
  }
  if (!m_bOverlayHidden && m_spOverlay) {
    int const byte = std::clamp(static_cast<int>(alpha * 255.0f), 0, 255);
    m_spOverlay->SetColor(0, 0, 0, static_cast<short>(byte));
  }
  m_OverlayAlpha = alpha;
}

void cl_SeasonBlendController::ShowSeason(cl_OrvelWorld const& world) {
  if (!m_spSeasonLabel) return;
  // The text parser's date reads a total of minutes, so the round goes to it as its first minute,
  // which names the round's season and year; the round's bare number would read as a minute of
  // round 0.
  std::vector<services::cl_Variant> arguments(5);
  arguments[0] = services::cl_Variant(cl_OrvelTime::Rounds2Total(world.Round()));
  m_spSeasonLabel->SetTextLabel(kSeasonLabel, arguments);
  m_spSeasonLabel->Show();
}

bool cl_SeasonBlendController::IsMultiplayer() const {
  int multiplayer = 0;
  if (playcore::i_Game* game = GetGame()) game->GetValueInt("_Multiplayer", multiplayer);
  return multiplayer > 0;
}

// The game's speed is the session's: in a multiplayer game only the host sets it, for every peer
// at once, so the blend of each peer's picture leaves it alone.
void cl_SeasonBlendController::SetNormalSpeed() {
  playcore::i_Game* game = GetGame();
  if (game && !IsMultiplayer()) game->SetSimulationSpeed(1.0f);
}

void cl_SeasonBlendController::RestoreSpeed() {
  playcore::i_Game* game = GetGame();
  if (!game || IsMultiplayer()) return;
  if (auto* input = yarvo::DynamicCast<cl_GeneralInputCtrl>(
          game->GetModuleByName(cl_GeneralInputCtrl::kModuleName)))
    input->ChangeGameSpeed(0);
}

playcore::EventReturnType cl_SeasonBlendController::RenderFrame(float, float frameStep) {
  cl_OrvelWorld* world = SeasonBlendCtrlCurrentWorld();
  if (!world) return playcore::EVENT_NOT_HANDLED;
  float step = std::min(frameStep, kMaxStep);
  bool const still = step < kMinStep;
  if (still) step = kStillStep;
  float const minute = static_cast<float>(world->Hour() * 60 + world->Minute());
  bool const dayTurned = minute < m_LastMinute - static_cast<float>(kDayTurned);

  switch (m_State) {
    case EN_IDLE:
      if (!m_bShowSeasons) break;
      if ((minute > kBellMinute || dayTurned) && !m_bBellRung) {
        kernel::cl_Core* core = kernel::cl_Core::GetInstance();
        if (auto* sound =
                yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false)))
          sound->DoSingleShotSample(kBellSample, 1.0f, 1, kBellChannel);
        m_bBellRung = true;
      }
      if (minute > kBlendMinute || dayTurned) {
        m_State = EN_FADING_OUT;
        m_Timer = kFadeOut;
        SetNormalSpeed();
      }
      break;
    case EN_FADING_OUT:
      SetOverlayAlpha(1.0f - m_Timer / kFadeOutScale);
      m_Timer -= step;
      if (m_Timer < 0.0f) {
        m_State = EN_BLACK;
        m_Timer = kBlackHold;
      }
      break;
    case EN_BLACK:
      SetOverlayAlpha(1.0f);
      m_Timer -= step;
      // Black until the world's clock has passed midnight; a paused game goes on at once.
      if (m_Timer < 0.0f && (minute < kBlendMinute || still)) {
        m_State = EN_TEXT;
        m_Timer = kTextTime;
        ShowSeason(*world);
      }
      break;
    case EN_TEXT:
      m_Timer -= step;
      if (m_Timer < 0.0f || minute > kTextLastMinute) {
        m_State = EN_FADING_IN;
        m_Timer = m_FadeLength = kFadeIn;
        if (m_spSeasonLabel) m_spSeasonLabel->Hide();
      }
      break;
    case EN_FADING_IN:
      SetOverlayAlpha(m_FadeLength > 0.0f ? m_Timer / m_FadeLength : 0.0f);
      m_Timer -= step;
      if (m_Timer < 0.0f) {
        m_State = EN_IDLE;
        m_Timer = 0.0f;
        SetOverlayAlpha(0.0f);
        m_bBellRung = false;
        RestoreSpeed();
      }
      break;
    case EN_FADING_IN_ONLY:
      // StartBlend(0) leaves no length: the overlay clears at once.
      SetOverlayAlpha(m_FadeLength > 0.0f ? m_Timer / m_FadeLength : 0.0f);
      m_Timer -= step;
      if (m_Timer < 0.0f) {
        m_State = EN_IDLE;
        m_Timer = 0.0f;
        SetOverlayAlpha(0.0f);
      }
      break;
    default:
      break;
  }
  m_LastMinute = minute;
  return playcore::EVENT_NOT_HANDLED;
}

}  // namespace yarvo::orvelii
