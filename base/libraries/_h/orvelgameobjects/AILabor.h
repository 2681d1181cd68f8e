// The computer players' labour planner: what their buildings buy, sell and produce. The world's
// computer player makes it by class name and keeps it as its child "AILabor". So far the
// interface the dynasties and towns call; the computer players complete it in place.
#pragma once

#include <array>
#include <cstdint>

#include "kernel/String.h"
#include "playcore/SimObject.h"

namespace yarvo::playcore {
class cl_Measure;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Dynasty;
class cl_OrvelObject;
class cl_Settlement;
class cl_Sim;
class cl_Recipe;

class cl_AILabor : public playcore::cl_SimObject {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "cl_AILabor"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Rebuilds the buy and sell lists of every building of the dynasty, then checks each
  // building's production.
  virtual void CheckProduction(cl_Dynasty* dynasty) = 0;
  // Hires the first workers of a new workshop; the planner that hires them overrides it.
  virtual void Fill(cl_Building* /*building*/, int /*mode*/) {}
  // A workshop that stands still for want of room in its stock; the planner that frees it
  // overrides it.
  virtual void NeedMoreInventorySpace(cl_Building* /*building*/) {}
  // What the worker should produce at the building: true, with the item and the stock it
  // works towards, when it should change; the planner that decides overrides it.
  virtual bool SearchProduction(cl_Building* /*building*/, cl_Sim* /*worker*/, int& /*item*/, int& /*destination*/) {
    return false;
  }

  // ---- what the building economy asks ----
  // The factor on a building's sales prices from its settings (bytes 0 and 4 set: byte 6 picks
  // 0.5, 0.75, 1.0, 1.25 or 1.5, else 0.0); 1.0 otherwise.
  static float GetSellFactor(std::array<uint8_t, 15> const& settings);
  // The items the building would buy (`checkAvailable`: only what can be had); the planner that
  // buys them overrides it.
  virtual void CheckBuyList(cl_Building* /*building*/, cl_Recipe& /*list*/, bool /*checkAvailable*/) {}

  // ---- what the towns ask (least form; the planner completes it) ----
  // The town's first candidate for the employer and profession is hired: null with `reason`
  // "NoWorker" when there is none; else the candidate, with `reason` the hiring's refusal
  // (empty when hired).
  virtual cl_Sim* HireWorker(cl_OrvelObject* employer, cl_Settlement* settlement, int profession, bool payHandsel,
                             playcore::cl_Measure* measure, kernel::cl_String& reason);
  // The same without a labour planner: the towns hire their servants so while a world has none.
  static cl_Sim* HireFromTown(cl_OrvelObject* employer, cl_Settlement* settlement, int profession, bool payHandsel,
                              playcore::cl_Measure* measure, kernel::cl_String& reason);
};

}  // namespace yarvo::orvelgameobjects
