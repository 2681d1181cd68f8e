// The game module that puts the game's text parser into the text system at start and takes it
// out again at exit; the text system holds the parser in between.
#pragma once

#include "playcore/GameModule.h"

namespace yarvo::orvelgameobjects {

class cl_TextSystemModule : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_TextSystemModule() = default;
  ~cl_TextSystemModule() override = default;
  char const* NameOfClass() const override { return "cl_TextSystemModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // False when the module's own set-up fails or there is no text system; nothing is installed then.
  bool Init(playcore::i_Game* game) override;
  // Removes the parser from the text system.
  bool Exit() override;
};

}  // namespace yarvo::orvelgameobjects
