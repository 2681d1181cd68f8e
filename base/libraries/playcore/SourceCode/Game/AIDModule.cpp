/*
 * Calls ServeMessages on the AID network at each idle event, if there is a network, and lets the
 * event go on to other receivers.
 */
#include "playcore/AIDModule.h"

#include "playcore/GameEvent.h"
#include "services/AIDNetwork.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_AIDModule, cl_GameModule, 0)

cl_AIDModule::cl_AIDModule() { SetStdEvent(cl_IdleEvent::m_cs, 0); }

EventReturnType cl_AIDModule::Idle(float) {
  if (services::i_AIDNetwork* network = services::cl_AIDNetworkFactory::GetAIDNetwork())
    network->ServeMessages();
  return EVENT_NOT_HANDLED;
}

}  // namespace yarvo::playcore
