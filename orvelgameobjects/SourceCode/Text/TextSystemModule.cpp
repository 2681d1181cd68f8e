/*
 * Gives the game's text system an Orvel text parser at startup and takes it away again at exit.
 */
#include "orvelgameobjects/TextSystemModule.h"

#include "orvelgameobjects/OrvelTextParser.h"
#include "playcore/TextSystem.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_TextSystemModule, playcore::cl_GameModule, 0)

bool cl_TextSystemModule::Init(playcore::i_Game* game) {
  if (!cl_GameModule::Init(game)) return false;
  playcore::cl_TextSystem* textSystem = playcore::cl_TextSystem::FindInstance();
  if (!textSystem) return false;
  textSystem->SetParser(new cl_OrvelTextParser());
  return true;
}

bool cl_TextSystemModule::Exit() {
  // Unlike Init, which fails without a text system, exit goes on to the base class when none is
  // left.
  if (playcore::cl_TextSystem* textSystem = playcore::cl_TextSystem::FindInstance())
    textSystem->SetParser(nullptr);
  return cl_GameModule::Exit();
}

}  // namespace yarvo::orvelgameobjects
