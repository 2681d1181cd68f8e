// The HUD module of the program as a recording double, attached to the probe game as "Hud" (so
// found at "\Application\Game\Hud"): it keeps a copy of every HUD event it is given, as the
// program's HUD keeps what it shows, and the type of every framework command. Beside it, the real
// camera controller as the tests attach it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/ClassRegistrar.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SoundSource.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"

namespace huddouble {

using yarvo::cl_SmartPointer;
using yarvo::orvelgameobjects::cl_HUDGameEvent;
using yarvo::orvelgameobjects::cl_HUDNewsEvent;

class cl_HudDouble : public yarvo::playcore::cl_GameModule {
 public:
  // A new double attached to the game as "Hud".
  static cl_SmartPointer<cl_HudDouble> Attach(yarvo::playcore::i_Game& game);

  yarvo::playcore::EventReturnType ProcessEvent(yarvo::playcore::i_GameEvent& event) override;
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override;

  // The last event kept, as a news event; null when there is none or it is a plain one.
  cl_HUDNewsEvent* LastNews() const;
  cl_HUDGameEvent* Last() const { return m_Events.empty() ? nullptr : m_Events.back().Get(); }

  std::vector<cl_SmartPointer<cl_HUDGameEvent>> m_Events;
  std::vector<int> m_CommandTypes;
  // Run for each command after it is noted, for tests that look at the world at that moment.
  std::function<void(yarvo::playcore::cl_Command&)> m_OnCommand;
};

// The program's camera controller, made by class name and attached to the game as "CameraCtrl".
cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelCameraCtrl> AttachCamera(
    yarvo::playcore::i_Game& game);

// What the flight into a building does when it arrives, for rooms that have no scene to wait
// for: the camera shows `room` and the outdoor sound sources hear `area` (the building's ID).
void ArriveIn(yarvo::orvelgameobjects::cl_OrvelCameraCtrl& camera, int room, int area);

}  // namespace huddouble
