// The game module "AIDCtrl": lets the debug network serve its pending messages once a turn.
#pragma once

#include "playcore/GameModule.h"

namespace yarvo::playcore {

class cl_AIDModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_AIDModule();
  char const* NameOfClass() const override { return "cl_AIDModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  EventReturnType Idle(float elapsed) override;
};

}  // namespace yarvo::playcore
