// A settlement: a town with its buildings, market, citizens and calendar, or a trading post of
// foreign merchants. It owns its child nodes ("Buildings", "BuildAreas", "Market", ...), its
// treasury, crime rate, script-fixed prices and servant records; it grows in place.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/SettlementSchedule.h"

namespace yarvo::orvelgameobjects {

class cl_AISquad;
class cl_Building;
class cl_Court;
class cl_Dynasty;
struct t_BuildBuilding;
class cl_Market;
class cl_Penalty;
class cl_Sim;
enum en_PenaltyType : int32_t;

// The town level, from a trading post to an imperial capital; the scripts decide it.
enum en_CityLevel : int32_t {
  EN_CITYLEVEL_KONTOR = 1,
  EN_CITYLEVEL_VILLAGE = 2,
  EN_CITYLEVEL_SMALLTOWN = 3,
  EN_CITYLEVEL_TOWN = 4,
  EN_CITYLEVEL_CAPITAL = 5,
  EN_CITYLEVEL_IMPERIALCAPITAL = 6,
};

// Which buildings a building query takes by sale and owner (scripts know the same constants).
enum en_BuyableFlags : int32_t {
  FILTER_IS_BUYABLE = 0,     // for sale
  FILTER_ISNOT_BUYABLE = 1,  // not for sale
  FILTER_IGNORE = 2,         // any
  FILTER_NO_DYNASTY = 3,     // belonging to no dynasty (dynasty ID 0 or less)
  FILTER_HAS_DYNASTY = 4,    // belonging to a dynasty (dynasty ID 1 or more)
};

// A price that a script fixes for an item in one town.
struct st_FixedPrice {
  float in = -1.0f;     // the market buys at this price; -1.0 for none
  float out = -1.0f;    // the market sells at this price; -1.0 for none
  int32_t minutes = 0;  // game minutes left; 0 or less: no time limit
};

// A servant that the town's offices employ; a savegame keeps it as 12 little-endian bytes.
struct st_Servant {
  int32_t simID = -1;
  uint32_t behaviourHash = 0;
  uint32_t profession = 0;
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
  // False when initialised already or when the world has no terrain; otherwise the town is named
  // "City", gets its node "Buildings" and becomes a child of the terrain.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // False when not initialised; the script object's clean-up, not the game object's.
  bool CleanUp() override;
  bool ProcessCommand(playcore::cl_SimCommand& /*command*/) override { return false; }
  void Ping5Minutes() override;
  void PingHour() override;
  cl_Settlement const* GetSettlement() const override { return this; }
  cl_Settlement* GetSettlement() override { return this; }
  float GetMoney() override { return m_fMoney; }
  // Refuses (false) a booking that would take the treasury below zero unless forced; the
  // category is not used.
  bool ChangeMoney(float amount, char const* category, bool force) override;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  // The nearest ancestor that is the terrain, or null.
  kernel::cl_CoreNode* GetTerrain() const;
  // The child "Buildings", or null.
  kernel::cl_CoreNode* GetBuildings() const;
  // The child "BuildAreas", looked up again until it is found.
  kernel::cl_CoreNode* GetAreaBuildingsNode();
  // -1 without the node "BuildAreas".
  int GetAreaBuildingsCount();
  // Child `index` of "BuildAreas" when it is a building area; null otherwise.
  kernel::cl_CoreNode* GetAreaBuildings(int index);

  bool IsInitialized() const { return m_bInitialized; }
  int GetCrimeRate() const { return m_iCrimeRate; }
  // Adds `delta` and holds the rate at 0 to 100.
  void ModifyCrimeRate(int delta);
  int GetMaxPeopleCount() const { return m_iMaxPeople; }
  int GetMaxWorkerhutLevel() const { return m_iMaxWorkerhutLevel; }
  void SetMaxWorkerhutLevel(int level) { m_iMaxWorkerhutLevel = level; }
  std::vector<st_Servant> const& GetServants() const { return m_Servants; }
  cl_Court* GetCourt() const { return m_spCourt; }
  void SetCourt(cl_Court* court);

  // Replaces the item's fixed price; `minutes` 0 or less keeps it without time limit.
  void SetItemPrice(int item, float in, float out, int minutes);
  // -1.0 when the item has no fixed price.
  float GetFixedPriceIn(int item) const;
  float GetFixedPriceOut(int item) const;
  std::map<int32_t, st_FixedPrice> const& GetFixedPrices() const { return m_FixedPrices; }

  // Building queries over the children of "Buildings" in child order. A class, type or level of
  // 0 or less (level and sublevel: below 0) matches any; a building without prototype record
  // counts as class 0, type 0, level 1, sublevel 0. Dead and dying buildings never match.
  // The first for sale (or any, without `buyableOnly`); null when none.
  cl_Building* GetFirstBuildingOf(int buildingClass, int type, int level, int sublevel,
                                  bool buyableOnly) const;
  // Appends the matches to `out`; false only without the node "Buildings".
  bool GetBuildings(int buildingClass, int type, int level, int sublevel, en_BuyableFlags buyable,
                    std::vector<cl_Building*>& out) const;
  // With `minLevel` the level matches from `level` up.
  int GetBuildingsCount(int buildingClass, int type, int level, int sublevel,
                        en_BuyableFlags buyable, bool minLevel) const;
  // One of the matches, drawn from the world's generator; nothing is drawn when none matches.
  cl_Building* GetRandomBuilding(int buildingClass, int type, int level, int sublevel,
                                 en_BuyableFlags buyable);
  // The first building whose node name is exactly `name`.
  cl_Building* GetBuildingByName(char const* name) const;
  // The shop (living room or workshop) that sells `count` pieces of the item most cheaply to the
  // buyer, the earlier of two at one price; sellers that refuse the buyer are passed over.
  // `price` gets its price, 0 when nobody sells.
  cl_OrvelObject* GetSeller(cl_OrvelObject* buyer, int item, int count, int& price);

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

  // ---- servants (SettlementServants.cpp) ----
  int GetServantCount() const { return static_cast<int>(m_Servants.size()); }
  // Null outside the records.
  st_Servant const* GetServantInfo(int index) const;
  // The town's first town hall that stands, found again once it is gone; it may employ 200.
  cl_Building* GetGuardBuilding();
  // Hires a citizen through the town hall as a servant of the behaviour and profession; the
  // hired sim takes up the behaviour. Null when nobody was hired. `officeID` is not used.
  cl_Sim* HireServant(char const* behaviour, unsigned profession, int officeID);
  // The town hall's new worker becomes a servant record of the behaviour and profession being
  // hired (0 and 0 without a hiring), gains experience as a servant and is armed from the
  // town's market; true.
  bool AddServant(cl_Sim* sim);
  // Drops the sim's record (the last record takes its place), its commanding dynasty and its
  // equipment; false without record.
  bool RemoveServant(cl_Sim* sim);
  // The servants of the profession and behaviour now obey the commander's dynasty (none without
  // commander); an idle one stops its measure to take up its new orders.
  void SetOfficeServantCommander(unsigned profession, char const* behaviour, cl_Sim* commander);
  // The squad of the first servant whose squad still needs the sim; null when none.
  cl_AISquad* GetSquad(cl_Sim* sim);

  // ---- penalties (SettlementPenalties.cpp) ----
  // The child "PenaltyNode" holding the penalties in the order they were filed; made on request.
  kernel::cl_CoreNode* PenaltyGetNode(bool create);
  // Files a new penalty of the kind (prison and pillory: `value` hours; a fine: `value` Taler);
  // false for a kind outside 0 .. 5.
  bool PenaltyAdd(cl_Sim* sim, en_PenaltyType type, int value);
  // Merges the penalty into the sim's penalty of its kind where the kind allows, else files and
  // starts it; false for null.
  bool PenaltyAdd(cl_Penalty* penalty);
  // The sim's first penalty of the kind (-1: any), with `wantedOnly` only one the guards seek.
  cl_Penalty* PenaltyGet(cl_Sim* sim, en_PenaltyType type, bool wantedOnly);
  // Whether one of the sim's penalties is waiting (an unpaid fine too).
  bool IsWanted(cl_Sim* sim);
  // The sim's penalties being served are broken out of: wanted again.
  void PenaltyBreakout(cl_Sim* sim);
  // The first wanted penalty whose offender the scanner reaches; null when none.
  cl_Penalty* GuardScan(cl_OrvelObject* scanner);
  // The five-minute look: follow-up penalties are filed, finished and void ones dropped.
  void PenaltyCheck();

  // ---- citizens and housing (SettlementCitizens.cpp) ----
  // Citizens are links of the child "CitizenNode"; worker houses are the town's buildings of
  // type 1. A trading post has no citizens and makes neither people nor houses.
  // The child "CitizenNode", made on first use; its links are the citizens.
  kernel::cl_CoreNode* GetCitizenNode();
  // Links the sim as a citizen (not in a trading post, not null), then looks at the housing.
  void AddCitizen(cl_Sim* sim);
  // Unlinks the sim; true when it was a citizen.
  bool RemoveCitizen(cl_Sim* sim);
  // Links of the citizen node, living or not.
  int GetCitizenCount();
  // Citizens that are not dead.
  int GetRealCitizenCount();
  // Unemployed citizens of the profession (0: of any).
  int GetWorklessCount(int profession);
  // Free to be hired by nobody in particular.
  static bool IsWorkless(cl_Sim* sim);
  // The hourly count: new adults while fewer than four (and fewer than the town's level asks)
  // are unemployed or fewer than `minWorkers` work, new children while too few live here; then
  // the housing check.
  void CheckCitizen(int minWorkers);
  // New citizens (children with `child`) in worker houses with room, drawn at random; the
  // number of sims made.
  int CreateNewCitizen(int count, bool child);
  // Above 0 makes that many adults; below 0 lets as many unemployed citizens die.
  void ChangeCitizen(int delta);
  // The best unemployed candidate for the employer: of the profession first, then without one,
  // then the rest; within a group the one living nearest the employer. With `out` the group's
  // candidates are appended instead (`count` above 0 ends the search once the list holds that
  // many) and the answer is the list's first. Null when nobody qualifies.
  cl_Sim* FindWorker(cl_OrvelObject* employer, int profession, int count,
                     std::vector<cl_OrvelObject*>* out);
  // The citizen's position near which most unemployed people stand, walkable for the sim;
  // how many stand there (0: the position is untouched).
  int FindCrowdedPlace(cl_Sim* sim, services::cl_Vector3& position);
  // Sums the worker houses' people and free places (apart for houses being upgraded); the
  // smallest house that can be raised, or null.
  cl_Building* GetHabitationInfo(int& people, int& free, int& freeUpgrading);
  // When housing runs short, raises a worker house or builds a new one.
  void CheckHabitationSize();
  // Set by a worker search that found fewer than four candidates; kept in the savegame only.
  bool IsWorkerShortage() const { return m_bWorkerShortage; }

  // ---- building positions (SettlementPlaces.cpp) ----
  // Fills the build order for a new building of the prototype: a plot of the town's building
  // areas in area order (build mode bit 0), else a place in the open (bit 1). `near` is the
  // reference object (null: the town). True when a place was found.
  bool FindBuildingPosition(cl_Dynasty* dynasty, int proto, kernel::cl_CoreNode* near,
                            t_BuildBuilding& order);
  // A place in the open at the outdoor locators for the building's type ("Resource" within
  // 3000 of the centre for resources), else for most types around `near`; random offsets from
  // the world's generator. The outputs hold the last spot tried after a failed search.
  bool GetBuildingPositionOutside(cl_Dynasty* dynasty, int proto, kernel::cl_CoreNode* near,
                                  services::cl_Vector3& position, services::cl_Vector3& rotation);

 private:
  // ---- buildings, building areas, treasury, crime rate, fixed prices, pings, savegame ----
  // Five-minute step: a limited price loses `minutes`, and goes below one minute left; an
  // unlimited one goes once both its prices are negative.
  void CountDownFixedPrices(int minutes);
  // Whether the building passes the filter rules 1 to 6 of the queries.
  static bool Passes(cl_Building const& building, int buildingClass, int type, int level,
                     int sublevel, en_BuyableFlags buyable, bool minLevel);
  template <class Visit>
  bool ForEachMatch(int buildingClass, int type, int level, int sublevel, en_BuyableFlags buyable,
                    bool minLevel, Visit visit) const;

  cl_SmartPointer<cl_Court> m_spCourt;
  bool m_bInitialized = false;
  bool m_bWorkerShortage = false;  // saved and loaded only
  bool m_bKontor = false;
  int32_t m_iMaxPeople = 0;  // saved and loaded only
  int32_t m_iCrimeRate = 0;
  int32_t m_iMaxWorkerhutLevel = 1;
  std::vector<st_Servant> m_Servants;
  float m_fMoney = 0.0f;
  std::map<int32_t, st_FixedPrice> m_FixedPrices;  // by item ID; in the savegame from version 10
  kernel::cl_CoreNode* m_pBuildAreas = nullptr;    // not counted: a child of this node
  kernel::cl_CoreNode* m_pCitizenNode = nullptr;   // not counted: a child of this node
  // Load read the links of the court and office tree, and of the schedule; LinkObjects binds them.
  bool m_bPoliticsLinksRead = false;
  bool m_bScheduleLinkRead = false;

  // ---- town level and town scripts ----
  // The hourly level step: CalcNewCityLevel again while it changes the level, at most six rounds.
  void UpdateCityLevel();
  // The town's hourly script "City/CityPingHour.lua", "Run"; a failure changes nothing.
  void RunCityHourScript();
  cl_SmartPointer<cl_OfficeTree> m_spOfficeTree;
  en_CityLevel m_eCityLevel = EN_CITYLEVEL_KONTOR;

  // ---- servants (SettlementServants.cpp) ----
  friend struct st_ServantTestAccess;
  // The hourly check: the town guard sized by citizens and crime, the offices' servants; the
  // missing are hired, the unwanted dismissed. Nothing without an office tree.
  void CheckOfficeServants();
  cl_WeakPointer<cl_Building> m_GuardBuilding;
  uint32_t m_uPendingServantHash = 0;
  uint32_t m_uPendingServantProfession = 0;

  // ---- penalties (SettlementPenalties.cpp) ----
  kernel::cl_CoreNode* m_pPenaltyNode = nullptr;  // not counted: a child of this node

  // ---- calendar of town events ----
  // Every settlement has its calendar from construction on.
  static cl_SmartPointer<cl_SettlementSchedule> NewSchedule(cl_Settlement* settlement);
  cl_SmartPointer<cl_SettlementSchedule> m_spSchedule = NewSchedule(this);
};

}  // namespace yarvo::orvelgameobjects
