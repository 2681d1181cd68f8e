// The base of every game object: owner dynasty, hit points, states, impacts, inventories,
// script hooks and the pings the world root sends to every object.
#pragma once

#include "playcore/MeasureSimObject.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

class cl_OrvelObject : public playcore::cl_MeasureSimObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_OrvelObject();
  ~cl_OrvelObject() override;
  char const* NameOfClass() const override { return "cl_OrvelObject"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureSimObject"; }

  // The pings the world's clock sends; neutral here, the game objects override them.
  virtual void Ping5Minutes() {}
  virtual void PingHour() {}
  virtual void PingMinute() {}
  virtual void GameStart() {}
};

}  // namespace yarvo::orvelgameobjects
