// A settlement's market: the town's stock of goods, one price record per item, the stands it
// trades through, and every transfer of goods against money. Prices follow how the stock
// compares with a nominal stock that the town's consumption and level set; every five game
// minutes the market updates stock and prices, every game hour its demand. The settlement owns
// it as its child "Market".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Building;
enum en_InventoryType : int32_t;

// Transfer of goods against money

// The outcome of a transfer; scripts know the same names as constants.
enum en_TransferResult : int32_t {
  TRANSFER_RESULT_UNKNOWN = 0,  // never returned: the initial value of commands
  TRANSFER_SUCCESS = 1,
  TRANSFER_ERROR_ILLEGAL = 2,
  TRANSFER_ERROR_NO_MARKET = 3,
  TRANSFER_ERROR_ILLEGAL_ITEM = 4,
  TRANSFER_ERROR_OUT_OF_RANGE = 5,
  TRANSFER_ERROR_ILLEGAL_EXECUTER = 6,
  TRANSFER_ERROR_NO_ITEM_AT_SOURCE = 7,
  TRANSFER_ERROR_NO_SPACE_AT_DEST = 8,
  TRANSFER_ERROR_ACCESS_DENIED = 9,
  TRANSFER_ERROR_NOT_COMPLETE_TRANSFER = 10,
  TRANSFER_ERROR_NOT_ENOUGH_MONEY = 11,
  TRANSFER_ERROR_INVALID_ITEM = 12,
};

class cl_Market : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  // One (out, in) pair of units per five-minute update.
  using t_HistoryEntry = std::pair<float, float>;

  // A record's history, one entry per update, the oldest first. Beside the entries it keeps, for
  // `out` and for `in`, the whole sum of the newest day of them (kDayOfUpdates), the sum of their
  // magnitudes and how many of that day are no whole number of at most 2^24 units. While none is
  // and the magnitudes add up to at most 2^24, every partial sum of the day's float additions is
  // exact, whatever their order, so the float sum in order is the whole sum kept.
  class t_History {
   public:
    using const_iterator = std::vector<t_HistoryEntry>::const_iterator;

    std::size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }
    t_HistoryEntry const& operator[](std::size_t i) const { return m_Entries[i]; }
    t_HistoryEntry const& front() const { return m_Entries.front(); }
    t_HistoryEntry const& back() const { return m_Entries.back(); }
    std::vector<t_HistoryEntry> const& Entries() const { return m_Entries; }
    bool operator==(t_History const& other) const { return m_Entries == other.m_Entries; }
    bool operator==(std::vector<t_HistoryEntry> const& entries) const {
      return m_Entries == entries;
    }

    void reserve(std::size_t count) { m_Entries.reserve(count); }
    void emplace_back(float out, float in);
    void assign(std::size_t count, t_HistoryEntry entry);
    void assign(std::vector<t_HistoryEntry> entries);
    // Keeps the newest `count` entries.
    void KeepNewest(std::size_t count);
    void clear() { assign({}); }
    // The sum of `in` (else `out`) over the newest day of entries, added oldest first.
    float DaySum(bool in) const;
    // Asks into the cache the lines the next entry is written to and the entry it makes leave
    // the day (hints only).
    void AskNextEntryLines() const {
      std::size_t const day = kDayOfUpdates;
      if (m_Entries.size() < m_Entries.capacity())
        __builtin_prefetch(m_Entries.data() + m_Entries.size(), 1);
      if (m_Entries.size() >= day) __builtin_prefetch(&m_Entries[m_Entries.size() - day]);
    }

   private:
    struct st_DaySum {
      int64_t m_Whole = 0;
      int64_t m_Magnitude = 0;
      int32_t m_NotWhole = 0;
    };
    // Counts the entry into (`sign` 1) or out of (-1) the day's sums.
    void Count(t_HistoryEntry const& entry, int sign);
    void Recount();

    std::vector<t_HistoryEntry> m_Entries;
    std::array<st_DaySum, 2> m_Day{};  // out, in
  };

  // The market's memory of one item's trade and its pricing state.
  struct t_Item {
    float out = 0.0f;            // units markets or buildings sold of it since the last update
    float in = 0.0f;             // units they bought
    t_History history;           // one pair per update, the oldest first
    float basePrice = 0.0f;      // the item table's price, fixed or computed
    float defaultDemand = 0.0f;  // expected consumption a game day, a whole number
    int32_t notTraded = 0;       // 1: the market does not trade it
    en_ItemType type = ITEM_TYPE_NOT_TRADED;  // from the item table, never saved
    float labourBase = 0.0f;                  // the item's labour share; 0.0 for fixed-price items
    float reserved = 0.0f;                    // saved and loaded only
    float labour = 0.0f;                      // the current labour share of the price
    float material = 0.0f;  // the item's material share; 0.0 for fixed-price items
    float labourTarget = 0.0f;
    float buyInPrice = 0.0f;  // what one unit coming in fetched at the last update
    float price = 0.0f;       // labour + material; kPriceRecompute until the update's price step
    float lastBuyInPrice = 0.0f;
    float lastPrice = 0.0f;
    float stock = 0.0f;          // the stock the last update saw, until its price step
    float nominalStock = 0.0f;   // the nominal stock the last update computed, likewise
    bool dynamic = false;        // the price follows the stock ratio
    int32_t dynamicMinutes = 0;  // game minutes the dynamic pricing still runs
    int32_t minStock = -1;       // nominal stock at the lowest and the highest town level; -1 with
    int32_t maxStock = -1;       // minStock -1: the item table's
  };
  // Item ID -> record, walked in ascending item ID.
  using t_ItemMap = std::map<int32_t, t_Item>;

  // The price marker of a record whose price the running update recomputes.
  static constexpr float kPriceRecompute = -2.0f;
  // Five-minute updates in a game day: the window of the history's estimates.
  static constexpr int kDayOfUpdates = 288;
  // The history is trimmed to a day and one update when it grows beyond two days.
  static constexpr int kMaxHistory = 576;
  // Game minutes that dynamic pricing runs once it starts.
  static constexpr int kDynamicMinutes = 1440;
  // The stock: slots and pieces a slot holds.
  static constexpr int kStockSlots = 200;
  static constexpr int kStockSlotCapacity = 9999;

  cl_Market();
  ~cl_Market() override;
  char const* NameOfClass() const override { return "cl_Market"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- inherited operations ----
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads the record of the versions the stream recorded for the market and the world root;
  // false, with nothing of the record applied, for a damaged record.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool ProcessDirectCommand(playcore::cl_Command& command) override;
  // The stock: 200 slots of 9,999 pieces whose emptied slots stay.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CleanUp() override;
  void Ping5Minutes() override;
  // Runs the market script ("GameStart" in the first game hour, "PingHour" later), then the
  // demand update.
  void PingHour() override;
  // A record for every item of the item table.
  void GameStart() override;
  int GetAccessPriceTake(int item, int count, cl_OrvelObject* actor,
                         en_InventoryType type) const override;
  int GetAccessPriceGive(int item, int count, cl_OrvelObject* actor,
                         en_InventoryType type) const override;
  // A null object, or one in the outdoor area that stands near a stand: 800 units from where it
  // would stop in front of it (moving objects), or its own loading distance from the stand.
  bool IsInLoadingDistance(cl_OrvelObject* other) override;
  // Moves the market to the settlement's position.
  void SetSettlement(cl_Settlement* settlement) override;
  bool IsMarket() override { return true; }
  cl_Market const* GetMarket() const override { return this; }
  cl_Market* GetMarket() override { return this; }
  // The stock, whatever the type.
  cl_Inventory const* GetInventory(en_InventoryType type) const override;
  cl_Inventory* GetInventory(en_InventoryType type) override;
  cl_OrvelObject* WhoMustPayForMe() override { return this; }
  // A market never runs out of money, and bookings change nothing.
  float GetMoney() override { return 100000000.0f; }
  bool ChangeMoney(float /*amount*/, char const* /*category*/, bool /*flag*/) override {
    return true;
  }

  // ---- records ----
  // Creates or replaces the item's record from the item table's record: the labour share starts
  // at 110 % to 124 % of the base, fixed per market and item.
  void CreateItemInfo(t_ItemInfo const* info);
  t_Item const* GetItemInfo(int item) const;
  t_Item* GetItemInfo(int item);
  t_ItemMap const& GetItems() const { return m_Items; }
  // Whether the item table knows the item and the market trades it.
  bool IsTradedable(int item) const;
  // Starts dynamic pricing for 1440 game minutes unless it runs already; false without record.
  bool StartTradingItem(int item);
  void SetDefaultDemand(int item, int demand);
  // 0 without record.
  int GetDefaultDemand(int item) const;
  // 1.0 damps the price reaction least (most goods), 20.0 most (resources, gathered goods).
  static float GetGroundingValue(t_Item const& record);

  // ---- stock ----
  int AddGood(int item, int count);
  int GetItemCount(int item) const;
  // Runs the hourly update.
  void FillStock() { PingHour(); }

  // ---- demand and nominal stock ----
  // Sums of `in` (into `in`) and `out` (into `out`) over the last day of history; 0.0.
  static float GetInOut(t_Item const& record, float& in, float& out);
  // The units a day brings in, estimated from the history and the default demand; 0 without
  // record.
  int GetEstimatedDelivery(int item) const;
  // The stock the price aims at: a day's consumption (at least 3.0 and half the default
  // demand), raised to the stock the town's level asks for.
  float CalcNominalStock(int item, t_Item const& record) const;
  // 0.0 without record.
  float GetNeedCapacity(int item) const;

  // ---- prices (-1: the market does not trade) ----
  // What the market pays for `count` units coming in (`sell`), or asks for them going out, with
  // the town's turnover tax.
  int GetPriceExact(int item, int count, bool sell) const;
  // What a buyer pays the market; frozen categories and the town's fixed prices first.
  int GetPriceBuy(int item, int count) const;
  // What the market pays a seller.
  int GetPriceSell(int item, int count) const;

  // ---- updates ----
  // The five-minute update of `minutes` elapsed: dynamic pricing runs down, spoilage of stock
  // far above nominal, the history, then each record's price step.
  void CalcPrices(int minutes);
  // The default demands from the needs of the town's citizens; a first demand fills the stock.
  void UpdateNeeds();

  // ---- stands ----
  void AddMarketBuilding(cl_Building* building);
  void RemoveMarketBuilding(cl_Building* building);
  int GetMarketBuildingCnt() const { return static_cast<int>(m_MarketBuildings.size()); }
  cl_Building* GetMarketBuilding(int index) const;
  // A stand drawn from the world's generator; null when there is none.
  cl_Building* GetRandomMarketBuilding();
  // The first harbour stand (building type 13) with `harbour`, else the first other one.
  cl_Building* GetFirstMarketBuilding(bool harbour) const;

  // Transfer of goods against money
  // Moves up to `count` units of the item from the seller's inventory (`sourceType`) to the
  // buyer's (`destType`) against money; either party may be null (nobody gives, or nobody
  // takes). The count is lowered to what the seller holds, the buyer can take and, unless
  // `allOrNothing`, can pay for. The price is the greater of the two inventories' access prices
  // for `actor`; a bargaining bonus between the owners may raise or lower it. `movedCount` and
  // `paidAmount` (each may be null) start at 0 and tell, on success, the units moved and the
  // total paid. A refusal changes nothing.
  static en_TransferResult Transfer(cl_OrvelObject* actor, cl_OrvelObject* buyer,
                                    cl_OrvelObject* seller, en_InventoryType sourceType,
                                    en_InventoryType destType, int item, int count,
                                    bool allOrNothing, int* movedCount, int* paidAmount,
                                    bool checkRange);

 protected:
  // The bargaining of the owner of the buyer's home (else of the seller's) over a price of
  // `count` units: 10 % off or on, taken when the owner's bargaining check succeeds; the local
  // player's dynasty (`dynasty`) is told of the bonus.
  static void CalcBargainingDiscount(cl_OrvelObject* seller, cl_OrvelObject* buyer,
                                     cl_OrvelObject* dynasty, int& price, int count);

 private:
  // The summed price of `count` units coming in (negative: going out), each at the stock it
  // meets.
  int GetPriceIn(int item, t_Item const& record, int count) const;
  // The same with the record's nominal stock as CalcNominalStock gives it now.
  int GetPriceIn(int item, t_Item const& record, int count, float nominalStock) const;
  // The same with the market's stock of the item as GetItemCount gives it now.
  int GetPriceIn(t_Item const& record, int count, float nominalStock, int held) const;
  // The price step of a record the update marked.
  void CalcPrice(int item, t_Item& record);
  // A frozen category, else the town's fixed price, else the market's own.
  int TradePrice(int item, int count, bool sell) const;
  int TurnoverTax() const;
  int CityLevel() const;

  t_ItemMap m_Items;
  std::vector<cl_SmartPointer<cl_Building>> m_MarketBuildings;  // in insertion order, no duplicates
  int32_t m_LoadedBuildingLinks = 0;                            // links Load read, for LinkObjects
};

}  // namespace yarvo::orvelgameobjects
