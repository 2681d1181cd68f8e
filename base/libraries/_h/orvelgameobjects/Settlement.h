// A settlement: a town with its buildings, market, citizens and calendar.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/SettlementSchedule.h"

namespace yarvo::orvelgameobjects {

class cl_Market;

// The town level, from a trading post to an imperial capital; the scripts decide it.
enum en_CityLevel : int32_t {
  EN_CITYLEVEL_KONTOR = 1,
  EN_CITYLEVEL_VILLAGE = 2,
  EN_CITYLEVEL_SMALLTOWN = 3,
  EN_CITYLEVEL_TOWN = 4,
  EN_CITYLEVEL_CAPITAL = 5,
  EN_CITYLEVEL_IMPERIALCAPITAL = 6,
};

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
  en_CityLevel GetCityLevel() const { return m_eCityLevel; }
  // Asks "City/CityLevel.lua" for the level the town should have ("CalcStartupLevel" at the
  // world's set-up, else "CalcNewLevel") and moves the town to it; true when the level changed.
  // The hourly ping repeats it while it returns true.
  bool CalcNewCityLevel(bool startup);
  // Moves the town to the level (held to 1 .. 6); a growing town gets a new office tree, into
  // which its office holders move one level up. False when "SetNewLevel" fails.
  bool SetCityLevel(en_CityLevel level);
  cl_OfficeTree* GetOfficeTree() const { return m_spOfficeTree; }
  void SetOfficeTree(cl_OfficeTree* tree) { m_spOfficeTree = tree; }

  // ---- calendar of town events ----
  cl_SettlementSchedule* GetSchedule() const { return m_spSchedule; }

 private:
  // ---- buildings, building areas, treasury, crime rate, fixed prices, pings, savegame ----
  bool m_bKontor = false;

  // ---- town level and town scripts ----
  cl_SmartPointer<cl_OfficeTree> m_spOfficeTree;
  en_CityLevel m_eCityLevel = EN_CITYLEVEL_KONTOR;

  // ---- calendar of town events ----
  // Every settlement has its calendar from construction on.
  static cl_SmartPointer<cl_SettlementSchedule> NewSchedule(cl_Settlement* settlement);
  cl_SmartPointer<cl_SettlementSchedule> m_spSchedule = NewSchedule(this);
};

}  // namespace yarvo::orvelgameobjects
