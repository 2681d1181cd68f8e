// A settlement's market: stock, prices and every transfer of goods against money.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Market : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Market();
  ~cl_Market() override;
  char const* NameOfClass() const override { return "cl_Market"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  bool IsMarket() override { return true; }
  cl_Market const* GetMarket() const override { return this; }
  cl_Market* GetMarket() override { return this; }
};

}  // namespace yarvo::orvelgameobjects
