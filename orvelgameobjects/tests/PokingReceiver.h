// A physics receiver with a frame of its own (never left out of the step) that does, in its next
// frame, what a test hands it: work given to another receiver during a step, before or after that
// one's visit.
#pragma once

#include <functional>
#include <utility>

#include "orvelgameobjects/OrvelObject.h"

namespace objtest {

class cl_Poker : public yarvo::orvelgameobjects::cl_OrvelObject {
 public:
  bool ProcessPhysicsEvent(float time, float length) override {
    if (m_Poke) {
      std::function<void()> poke = std::move(m_Poke);
      m_Poke = nullptr;
      poke();
    }
    return cl_OrvelObject::ProcessPhysicsEvent(time, length);
  }
  std::function<void()> m_Poke;
};

}  // namespace objtest
