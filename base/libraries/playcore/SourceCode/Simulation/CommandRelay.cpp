/*
 * Dispatches for a game without a network session: commands are gathered in the open frame, and
 * Frame closes it and has the controller run it at once, without a due time. Net events likewise
 * go straight to the game, so the inherited queue serves just for what is stored in it directly.
 */
#include "playcore/CommandRelay.h"

#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/SimCommand.h"
#include "playcore/SimFrameCommand.h"
#include "playcore/SimulationController.h"
#include "Wire.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_CommandRelay, cl_CommandDispatcher, 0)

bool cl_CommandRelay::Init(cl_SimulationController* controller, float frameLength) {
  cl_CommandDispatcher::Init(controller, frameLength);
  m_Status = EN_STATUS_RUNNING;
  return true;
}

bool cl_CommandRelay::Frame(float scaledDt, float dt) {
  m_FrameBudget -= scaledDt;
  i_Game* game = m_pController ? m_pController->GetGame() : nullptr;
  if (!game || !game->GetIsActive()) {
    // An inactive game forgets the time that passed meanwhile.
    m_FrameBudget = 0.0f;
  } else {
    float time = m_pController->GetSimulationTime();
    // One long step can close several frames. With a length of 0.1 and a budget of 0.05, a step of
    // 0.2 leaves -0.15; two frames bring it to 0.05.
    while (m_FrameBudget < 0.0f) {
      if (!m_spOpenFrame) OpenFrame(time);
      time += m_FrameLength;
      // Detached before it runs, so commands dispatched meanwhile go into a new frame.
      cl_SmartPointer<cl_SimFrameCommand> frame = TakeOpenFrame();
      m_pController->ProcessFrameCommand(*frame);
      m_FrameBudget += m_FrameLength;
      ++m_NextFrameID;
      m_SimulationTime += m_FrameLength;
    }
  }
  return cl_CommandDispatcher::Frame(scaledDt, dt);
}

bool cl_CommandRelay::DispatchCommand(cl_SimCommand& command) {
  cl_SmartPointer<cl_SimCommand> held = &command;
  // The copy is queued, not the caller's object.
  cl_SmartPointer<cl_SimCommand> copy = CopyThroughWire(command);
  if (!copy) return false;
  StampSender(*copy, kLocalPeer);
  return cl_CommandDispatcher::DispatchCommand(*copy);
}

bool cl_CommandRelay::DispatchNetEvent(i_GameEvent& event) {
  cl_SmartPointer<i_GameEvent> held = &event;
  if (!IsNetEventClass(*event.GetCreateStruct())) {
    wire::Log().LogError("@network CommandRelay: %s is not a net event; refused",
                         event.NameOfClass());
    return false;
  }
  i_Game* game = m_pController ? m_pController->GetGame() : nullptr;
  if (game) game->DispatchEvent(event);
  return true;
}

}  // namespace yarvo::playcore
