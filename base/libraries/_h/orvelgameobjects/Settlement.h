// A settlement: a town with its buildings, market, citizens and calendar.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Market;

class cl_Settlement : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Settlement();
  ~cl_Settlement() override;
  char const* NameOfClass() const override { return "cl_Settlement"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // A trading post: a settlement of foreign merchants, left out of the towns' look-ups.
  bool IsKontor() const { return m_bKontor; }
  void SetKontor(bool kontor) { m_bKontor = kontor; }
  // The child "Market" as the town's market, or null.
  cl_Market const* GetLocalMarket() const;
  cl_Market* GetLocalMarket();

  // ---- buildings, building areas, treasury, crime rate, fixed prices, pings, savegame ----

  // ---- town level and town scripts ----

  // ---- calendar of town events ----

 private:
  // ---- buildings, building areas, treasury, crime rate, fixed prices, pings, savegame ----
  bool m_bKontor = false;

  // ---- town level and town scripts ----

  // ---- calendar of town events ----
};

}  // namespace yarvo::orvelgameobjects
