// The computer players' labour planner: it buys and staffs workshops, chooses what they
// produce, buys their materials and sells their goods by cart, for computer dynasties and for
// the buildings players hand over. One per world: the computer-player driver makes it as its
// child "AILabor" and runs it every game hour; dynasties and buildings call it in between.
// Its planning state lives in properties of the carts and buildings; only per-building
// statistics are its own record.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kernel/String.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Recipe.h"
#include "playcore/SimObject.h"

namespace yarvo::kernel {
class cl_PropertyID;
}
namespace yarvo::playcore {
class cl_AITree;
class cl_Measure;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_AI;
class cl_Cart;
class cl_Dynasty;
class cl_OrvelObject;
class cl_OrvelWorld;
class cl_Settlement;
class cl_Sim;

// What a building's statistic keeps: a price index per game hour, and the trips its carts made.
struct t_Statistik {
  std::vector<float> m_PriceIndex;
  // destination ID -> {total hours, trips}
  std::map<int32_t, std::pair<float, int32_t>> m_TravelSamples;
};

// One rated product of a building.
struct t_ProductionList {
  int32_t m_Item = 0;
  std::vector<int32_t> m_ProduceFirst;  // lacking ingredients the building makes itself
  std::vector<int32_t> m_BuyFirst;      // lacking ingredients it must buy
  float m_fRating = 0.0f;
  float m_fTime = 0.0f;  // production time of one batch
  float m_fNeedCapacity = 0.0f;
};

// Products by rating, highest first; equal ratings by the lower item.
struct t_ProductionListOrder {
  bool operator()(t_ProductionList const& a, t_ProductionList const& b) const {
    return a.m_fRating != b.m_fRating ? a.m_fRating > b.m_fRating : a.m_Item < b.m_Item;
  }
};
using t_ProductionSet = std::set<t_ProductionList, t_ProductionListOrder>;

// One line of a building's sell list: the item, how many, and from which inventory (0 storage,
// 1 sales counter).
struct t_SellEntry {
  int32_t m_Item = 0;
  int32_t m_Count = 0;
  int32_t m_Inventory = 0;
};

// A building's trade plan for one five-minute pass.
struct t_AIItemInfo {
  cl_Recipe m_BuyList;
  std::vector<t_SellEntry> m_SellList;
  cl_Settlement* m_pSellTown = nullptr;
};

class cl_AILabor : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  // Version 2 added the statistics.
  static constexpr unsigned kRecordVersion = 2;

  // Where a cart of the planner is.
  enum en_CartStatus : int32_t {
    CS_HOME = 0,
    CS_AT_TARGET = 1,
    CS_GOING_HOME = 2,
    CS_GOING_TO_TARGET = 3,
    CS_NONE = 4,  // not yet seen by the planner
  };
  // Why a cart is sent.
  enum en_MoveReason : int32_t {
    MR_HOME = 0,
    MR_MARKET = 1,
  };
  // The switches of t_AISettings by index.
  enum en_Setting : int32_t {
    AIS_ENABLE = 0,
    AIS_PRODUCE = 1,
    AIS_PRODUCE_SELECTION = 2,
    AIS_PRODUCE_STOCK = 3,
    AIS_BUYSELL = 4,
    AIS_BUYSELL_RADIUS = 5,
    AIS_BUYSELL_PRICELEVEL = 6,
    AIS_BUYSELL_SELLSTOCK = 7,
    AIS_BUYSELL_CARTS = 8,
    AIS_WORKERS = 9,
    AIS_WORKERS_QUALITY = 10,
    AIS_WORKERS_FAVOR = 11,
    AIS_BUDGET = 12,
    AIS_BUDGET_REPAIR = 13,
    AIS_BUDGET_UPGRADES = 14,
  };

  // Cart properties, interned once.
  static kernel::cl_PropertyID const* AIMoveTarget();
  static kernel::cl_PropertyID const* AIMoveStart();
  static kernel::cl_PropertyID const* AIReachedStart();
  static kernel::cl_PropertyID const* AIDriver();
  static kernel::cl_PropertyID const* AIStatus();

  cl_AILabor();
  ~cl_AILabor() override;
  cl_AILabor(cl_AILabor const& other);
  cl_AILabor& operator=(cl_AILabor const& other);
  char const* NameOfClass() const override { return "cl_AILabor"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  // Below version 2 only the base; a damaged statistics record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;

  // ---- buildings, workers and upgrades (AILaborBuildings.cpp) ----
  // Takes the object's world; after creation and after loading.
  void Prepare();
  cl_OrvelWorld* GetOrvelWorld() const { return m_pOrvelWorld; }
  // The hourly pass over every dynasty's ready buildings.
  void PingHour();
  // A computer dynasty with money and room for another workshop buys or builds one.
  bool ProcessNewBuilding(cl_Dynasty* dynasty);
  cl_Building* FindNewBuilding(cl_Dynasty* dynasty, en_BuyMode mode);
  // What another workshop of the type in the town is worth to the dynasty; 0 for nothing.
  int GetBuildingValue(cl_Dynasty* dynasty, cl_Settlement* settlement, int type);
  // The first fitting-out of a workshop: the number of workers hired, -1 for none.
  int Fill(cl_Building* building, cl_Settlement* settlement);
  // Hires the town's first candidate: null with `reason` "NoWorker" when there is none; else
  // the candidate, with `reason` the hiring's refusal (empty when hired).
  virtual cl_Sim* HireWorker(cl_OrvelObject* employer, cl_Settlement* settlement, int profession,
                             bool payHandsel, playcore::cl_Measure* measure,
                             kernel::cl_String& reason);
  // The same without a labour planner: the towns hire their servants so while a world has none.
  static cl_Sim* HireFromTown(cl_OrvelObject* employer, cl_Settlement* settlement, int profession,
                              bool payHandsel, playcore::cl_Measure* measure,
                              kernel::cl_String& reason);
  // Fires the worker with the smallest world draw; false when nobody works there.
  bool FireWorker(cl_Building* building);
  void ProcessWorker(cl_Building* building, t_AISettings const& settings);
  void CheckForWorkers(cl_Building* building, t_AISettings const& settings);
  bool GetProfessionAndCount(cl_Building* building, int& profession, int& count);
  void CheckForUpgrades(cl_Building* building, t_AISettings const& settings);
  float RateUpgrade(cl_Dynasty* dynasty, cl_Building* building, unsigned kind);
  bool ProcessRepair(cl_Building* building, t_AISettings const& settings, float& budget);
  bool CheckLevelUp(cl_Building* building, float budget);
  void UpdatePriceIndex(cl_Building* building);
  // The best sell price of at least 1 over the markets of the towns that are no trading posts;
  // -1 when none.
  int GetPriceSell(int item, int count);
  // The building's statistic, made empty when missing.
  t_Statistik& GetStatistic(cl_Building* building);
  std::map<int32_t, t_Statistik> const& GetStatistics() const { return m_Statistics; }
  // The trend of a price index history: -3 to 3.
  static int GetTrend(std::vector<float> const& history);
  // The current building's worker wish and whether it had no room (for tests and scripts).
  int GetHireWish() const { return m_HireWish; }
  void SetHireWish(int wish) { m_HireWish = wish; }
  bool HadNoRoom() const { return m_bNoRoom; }

  // ---- production, buying and stock (AILaborProduction.cpp) ----
  // Rebuilds the buy and sell lists of every building of the dynasty, then checks each
  // building's production. Virtual so that a dynasty's tests can watch the five-minute call.
  virtual void CheckProduction(cl_Dynasty* dynasty);
  void CheckProduction(cl_Building* building, t_AIItemInfo& info);
  void ProcessProduction(cl_Building* building, cl_Sim* sim);
  // What the worker should produce: true, with the item and its destination, when it should
  // change.
  bool SearchProduction(cl_Building* building, cl_Sim* sim, int& item, int& destination);
  bool ProductionRating(cl_Building* building, int item, t_ProductionList& entry);
  bool LayDownProduction(cl_Building* building, t_ProductionSet& plans);
  // The material cost of one batch; -1 when it cannot be made.
  float GetAveragePrice(cl_Building* building, cl_Settlement* settlement, int item, float& time,
                        std::vector<int32_t>& produceFirst, std::vector<int32_t>& buyFirst);
  // The local market's buy (or, with `sell`, sell) price for the count; -1 without a market.
  float GetAveragePrice(playcore::cl_SimObject* object, cl_Settlement* settlement, int item,
                        int count, bool sell);
  float GetTotalProductionTime(int item, int count);
  void CheckBuyList(cl_Building* building, cl_Recipe& list, bool checkAvailable);
  bool IsAvaiable(cl_Building* building, cl_Recipe const& list);
  bool CheckInventory(cl_Building* building, t_AISettings const& settings);
  std::map<int32_t, t_AIItemInfo> const& GetItemInfos() const { return m_ItemInfos; }

  // ---- selling, carts and escorts (AILaborCarts.cpp) ----
  static void SetCartStatus(cl_Cart* cart, en_CartStatus status);
  static en_CartStatus GetCartStatus(cl_Cart* cart);
  static bool CheckCartOwner(cl_Cart* cart, cl_Building* building);
  bool MoveCart(cl_Cart* cart, cl_Building* home, cl_Building* target, en_MoveReason reason);
  void ProcessCarts(cl_Building* building, t_AIItemInfo& info);
  bool ProcessCartStatus(cl_Cart* cart, cl_Building* home);
  void CartActionHome(cl_Building* building);
  void CartActionMarket(cl_Building* building, t_AIItemInfo& info);
  void ProcessCartMovement(cl_Building* building, t_AIItemInfo& info);
  bool CartMoveToMarket(cl_Cart* cart, cl_Building* building, int item, int count);
  int CreateSellList(cl_Building* building, t_AIItemInfo& info);
  bool _CreateSellList(cl_Building* building, cl_OrvelObject* source, cl_Settlement* town,
                       float factor, t_AIItemInfo* info, float& profit);
  cl_Settlement* FindSellCity(cl_Building* building, cl_OrvelObject* source, float factor,
                              float& profit);
  // The factor on sales prices: with "BuySell" and "Enable", "BuySell_PriceLevel" 0 to 4 gives
  // 0.5, 0.75, 1.0, 1.25 or 1.5 and any other 0.0; otherwise 1.0.
  static float GetSellFactor(t_AISettings const& settings);
  void FillCart(cl_Cart* cart, cl_Building* building, int& total, t_AIItemInfo& info);
  bool CartSellGoods(cl_Building* building, cl_Cart* cart);
  bool SellGoodsForcebly(cl_Building* building);
  // True when the building may go on producing.
  bool NeedMoreInventorySpace(cl_Building* building);
  bool GetRidOfThis(cl_Building* building, int item, int count);
  void CheckTransportCapacity(cl_Building* building, t_AISettings const& settings);
  // Hours for a trip of the cart (null: an estimate) from the building to the target (null:
  // the mean of all trips, else to the local market).
  float GetMovingTime(cl_Building* building, cl_Cart* cart, playcore::cl_SimObject* target);
  void InsertCartSampleValue(cl_Building* building, int target, float hours);
  cl_Cart* GetFreeCart(cl_Building* building, cl_Building* target);
  std::vector<cl_Cart*> const& GetCartList() const { return m_CartList; }
  // How many escorts a load of that value wants: 3, 2, 1 or 0.
  static int WantedEscorts(float loadValue);

 private:
  // The world's computer-player driver; null without one.
  cl_AI* Driver() const;
  // Whether the world's computer-player driver is paused.
  bool IsDriverPaused() const;
  // The common way of sending a cart; false when it already stands at the target.
  bool DispatchCart(cl_Cart* cart, cl_Building* home, cl_Building* target);
  void EscortRule(cl_Cart* cart, cl_Building* home);
  // The building's own land carts under the planner's control, in link order.
  void CollectControlledCarts(cl_Building* building, bool checkStatus);
  // The stock of the building's two inventories and of its own carts' storage.
  void CollectStock(cl_Building* building, cl_Recipe& stock);
  float GameHours() const;
  // The driver's plan tree of the name; null without a driver or tree.
  playcore::cl_AITree* FindPlanningTree(kernel::cl_String const& name) const;
  // Runs the tree once for the owner with a fresh record and context whose aliases are
  // "dynasty" and `alias`; true when it ran to a leaf.
  bool RunPlanningTree(playcore::cl_AITree& tree, playcore::cl_SimObject& owner,
                       cl_Dynasty* dynasty, char const* alias, playcore::cl_SimObject* aliased,
                       bool withStrategy);
  float AveragePrice(cl_Building* building, cl_Settlement* settlement, int item, float& time,
                     std::vector<int32_t>& produceFirst, std::vector<int32_t>& buyFirst, int depth);

  std::map<int32_t, t_AIItemInfo> m_ItemInfos;
  std::map<int32_t, t_Statistik> m_Statistics;
  cl_OrvelWorld* m_pOrvelWorld = nullptr;
  int32_t m_HireWish = 0;
  bool m_bNoRoom = false;
  std::vector<cl_Cart*> m_CartList;
};

}  // namespace yarvo::orvelgameobjects
