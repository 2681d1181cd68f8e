// A dynasty: a family of sims with its money, titles and diplomacy.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Dynasty();
  ~cl_Dynasty() override;
  char const* NameOfClass() const override { return "cl_Dynasty"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
};

}  // namespace yarvo::orvelgameobjects
