// The input controller's part that governs the flow of game time (speed steps, pause, the
// single-player game's slow motion) and the quick savegame.
#include <cmath>
#include <cstdio>

#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "orvelii/GameInputEvent.h"
#include "orvelii/GeneralInputController.h"
#include "orvelii/WorldSessionController.h"
#include "playcore/CommandClient.h"
#include "playcore/CommandServer.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/SimulationController.h"
#include "services/Log.h"
#include "services/Network.h"

namespace yarvo::orvelii {

namespace {

using orvelgameobjects::cl_OrvelWorld;

constexpr char const* kHostTimeLabel =
    "@LNETWORK_ERROR_HOSTTIME_+0@TNur der Host kann den Ablauf der Zeit beeinflussen.";
constexpr char const* kSpeedMessageLabel = "@L_GAMESPEED_MSSG_+0";
constexpr char const* kSpeedSubLabel = "@L_GAMESPEED_SUB_+%i";
constexpr char const* kQuickSaveNameLabel = "@L_INTERFACE_GENERAL_SAVEGAME_+7";
constexpr float kFastestSpeed = 8.0f;

services::cl_LogSystem* GameSpeedCtrlLog() { return services::cl_LogSystem::GetInstance(); }

// 2 raised to the step: exact for every step there is.
float SpeedOfStep(int step) { return std::ldexp(1.0f, step); }

}  // namespace

// ---- the speed for every peer

void cl_GeneralInputCtrl::SetGameSpeed(float speed, bool show) {
  playcore::i_Game* game = GetGame();
  if (!game) return;
  kernel::cl_String session;
  game->GetValueString("SessionType", session);
  if (IsMultiplayer() && !(session == "HOST")) {
    cl_OrvelWorld::t_Arguments none(5);
    if (show && GetWorld()) cl_OrvelWorld::ShowHudSystemMessage(nullptr, kHostTimeLabel, none);
    return;
  }
  cl_SmartPointer<cl_GameInputEvent> event =
      new cl_GameInputEvent(cl_GameInputEvent::EN_TYPE_GAMESPEED, speed);
  event->SetValueInt("Show", show ? 1 : 0);
  if (playcore::cl_SimulationController* controller = GetSimulationController()) {
    controller->DispatchNetEvent(*event);
  } else {
    game->DispatchEvent(*event);
  }
}

bool cl_GeneralInputCtrl::IsFromSessionHost(playcore::i_GameEvent const& event) const {
  playcore::cl_SimulationController* controller = GetSimulationController();
  playcore::cl_CommandDispatcher* dispatcher = controller ? controller->GetDispatcher() : nullptr;
  services::i_Session* session = nullptr;
  if (auto* server = yarvo::DynamicCast<playcore::cl_CommandServer>(dispatcher))
    session = server->GetSession();
  if (auto* client = yarvo::DynamicCast<playcore::cl_CommandClient>(dispatcher))
    session = client->GetSession();
  // Without a session the event was raised on this machine.
  if (!session) return true;
  services::i_Peer* host = session->GetHostPeer();
  return host && host->GetPeerID() == event.GetNetSender();
}

void cl_GeneralInputCtrl::ApplyGameInputEvent(cl_GameInputEvent& event) {
  if (event.m_Type != cl_GameInputEvent::EN_TYPE_GAMESPEED) return;
  // A peer's event: only the host sets the time, and only to a speed the game knows.
  if (!IsFromSessionHost(event)) {
    GameSpeedCtrlLog()->LogWarning(
        "@Input #W cl_GeneralInputCtrl: a game speed from peer %d, not the host; "
        "dropped",
        event.GetNetSender());
    return;
  }
  if (!std::isfinite(event.m_Value) || event.m_Value < 0.0f || event.m_Value > kFastestSpeed) {
    GameSpeedCtrlLog()->LogWarning("@Input #W cl_GeneralInputCtrl: a game speed of %g dropped",
                                   static_cast<double>(event.m_Value));
    return;
  }
  playcore::i_Game* game = GetGame();
  if (!game) return;
  game->SetSimulationSpeed(event.m_Value);
  int show = 0;
  event.GetValueInt("Show", show);
  if (show == 0 || event.m_Value == 0.0f || !GetWorld()) return;
  char sub[64];
  std::snprintf(sub, sizeof(sub), kSpeedSubLabel,
                SpeedMessageVariant(event.m_Value, m_bPseudoPaused));
  cl_OrvelWorld::t_Arguments arguments(5);
  arguments[0] = services::cl_Variant(sub);
  cl_OrvelWorld::ShowHudSystemMessage(nullptr, kSpeedMessageLabel, arguments);
}

int cl_GeneralInputCtrl::SpeedMessageVariant(float speed, bool pseudoPaused) {
  if (pseudoPaused) return 0;
  switch (static_cast<int>(speed * 100.0f)) {
    case 25:
      return 1;
    case 50:
      return 2;
    case 100:
      return 3;
    case 200:
      return 4;
    case 400:
      return 5;
    case 800:
      return 6;
    default:
      return 0;
  }
}

// ---- steps, pause and slow motion

void cl_GeneralInputCtrl::ChangeGameSpeed(int step) {
  playcore::i_Game* game = GetGame();
  if (m_bPaused || !game) return;
  if (step == 0 && m_bPseudoPaused) {
    TogglePseudoPause();
    return;
  }
  int s = static_cast<int>(std::floor(game->GetSettingFloat("OPTIONS", "GameSpeed", 0.0f)));
  if (step > 0) {
    if (m_bPseudoPaused) {
      TogglePseudoPause();
      return;
    }
    if (s < kFastestStep) ++s;
  } else if (step < 0) {
    if (m_bPseudoPaused) return;
    if (s <= kSlowestStep) {
      TogglePseudoPause();
      return;
    }
    --s;
  }
  game->SetSettingFloat("OPTIONS", "GameSpeed", static_cast<float>(s));
  if (!m_bPaused) SetGameSpeed(SpeedOfStep(s), step != 0);
}

void cl_GeneralInputCtrl::TogglePause() {
  playcore::i_Game* game = GetGame();
  if (!game) return;
  float speed = 0.0f;
  if (!m_bPaused) {
    m_bPaused = true;
  } else {
    m_bPaused = false;
    if (m_bPseudoPaused) {
      // Back to slow motion. The pause panel goes too: nothing else would take it down.
      m_bPseudoPaused = false;
      TogglePseudoPause();
      ShowPausePanel(false);
      return;
    }
    speed = SpeedOfStep(
        static_cast<int>(std::floor(game->GetSettingFloat("OPTIONS", "GameSpeed", 0.0f))));
  }
  ShowPausePanel(m_bPaused);
  SetGameSpeed(speed, true);
}

void cl_GeneralInputCtrl::TogglePseudoPause() {
  playcore::i_Game* game = GetGame();
  if (!game || orvelgameobjects::cl_ShipMoveBehavior::s_bUseArcadeBattle || m_bPaused ||
      IsMultiplayer())
    return;
  if (m_bPseudoPaused) {
    m_bPseudoPaused = false;
    SetGameSpeed(SpeedOfStep(static_cast<int>(
                     std::floor(game->GetSettingFloat("OPTIONS", "GameSpeed", 0.0f)))),
                 true);
  } else {
    m_bPseudoPaused = true;
    SetGameSpeed(kPseudoPauseSpeed, true);
  }
}

void cl_GeneralInputCtrl::ResetGameSpeed() {
  if (m_bPseudoPaused) {
    TogglePseudoPause();
    return;
  }
  if (m_bPaused) {
    TogglePause();
    return;
  }
  if (playcore::i_Game* game = GetGame()) game->SetSettingFloat("OPTIONS", "GameSpeed", 0.0f);
  SetGameSpeed(1.0f, false);
}

// The heads-up display's pause panel follows the pause while the display runs.
void cl_GeneralInputCtrl::ShowPausePanel(bool shown) {
  playcore::i_Game* game = GetGame();
  if (!game || !game->GetModuleByName("Hud")) return;
  m_bPausePanelShown = shown;
  if (!game->GetModuleByName("PausePanel")) return;
  if (shown) {
    game->EnableModule("PausePanel", 0);
  } else {
    game->DisableModule("PausePanel");
  }
}

// ---- the quick savegame

void cl_GeneralInputCtrl::QuickSave() {
  playcore::i_Game* game = GetGame();
  if (!game || !GetSimulationController() || !GetWorld()) return;
  // The notice in the system message panel joins once the heads-up display exists.
  cl_WorldSessionController::SaveRotated(*game, kQuickSaveBase, IsMultiplayer(),
                                         kQuickSaveNameLabel, "Quicksave");
}

// The quick savegame loads through the heads-up display, which ends the running session first;
// until the display offers that the key does nothing.
void cl_GeneralInputCtrl::QuickLoad() {}

}  // namespace yarvo::orvelii
