/*
 * Passes a HUD event straight to the HUD's game module; without a HUD, SendToHud returns false and
 * does not keep the event.
 */
#include "orvelgameobjects/HUDEvents.h"

#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/GameModule.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_HUDGameEvent, playcore::i_GameEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_HUDNewsEvent, cl_HUDGameEvent, 0)

bool cl_HUDGameEvent::SendToHud() {
  playcore::cl_GameModule* hud = cl_OrvelWorld::GetHud();
  if (!hud) return false;
  hud->ProcessEvent(*this);
  return true;
}

}  // namespace yarvo::orvelgameobjects
