// The economy's tuning core, for the designers who balance the data, not for players: a model
// town whose citizens' needs become goods per game day (with every ingredient) and production
// hours per kind of workshop; one item record shown and edited straight into the world's item
// table; the goods of one need by rank; and the market definition "market.val", which keeps the
// population, the need weights and the items' editable fields. The pages are plain data that a
// front end shows and edits (the command-line tool `economy`, the report the world load writes
// on the log channel "ECONOMY"); the need model and the item table stay the world's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace yarvo::orvelgameobjects {

class cl_Need;

// ---- the market definition file

// One item's editable fields as "market.val" keeps them: 52 bytes. Ingredient entry i is the
// item's i-th component in ascending ingredient ID; unused entries hold ID 0 and count 0.
struct st_MarketItemRecord {
  int32_t id = 0;
  int32_t buildcount = 0;
  float buildtime = 0.0f;
  int32_t counts[3] = {0, 0, 0};
  int32_t ids[3] = {0, 0, 0};
  int32_t type = 0;
  int32_t category = 0;
  int32_t substlevel = 0;
  int32_t datatype = 0;
};

// "market.val": version, the population's total and its five shares in percent (ranks 1 to 5),
// the need weights need-major (needs 2 to 11, within each ranks 1 to 5), then item records to the
// end of the file. Little-endian, no padding.
struct st_MarketDefinition {
  static constexpr int32_t kVersion = 1;
  static constexpr std::size_t kHeaderBytes = 228;
  static constexpr std::size_t kRecordBytes = 52;
  static constexpr int kWeights = 50;

  int32_t version = kVersion;
  int32_t total = 100;
  int32_t shares[5] = {20, 30, 30, 15, 5};
  float weights[kWeights] = {};
  std::vector<st_MarketItemRecord> items;
};

// False (a log line) for fewer bytes than the header or a version other than 1. Reads at most
// `maxRecords` whole records; a partial record at the end is dropped with a log line.
bool ReadMarketDefinition(unsigned char const* data, std::size_t size, std::size_t maxRecords,
                          st_MarketDefinition& out);
std::vector<unsigned char> WriteMarketDefinition(st_MarketDefinition const& definition);

// ---- the tuning state and its three pages

// An entry of a list: its text and the item (or enumeration value) it stands for.
struct st_EconomyEntry {
  std::string text;
  int value = 0;
};

// The production hours per game day that the model town costs one kind of workshop.
struct st_WorkshopList {
  char const* title = "";
  int32_t buildingType = 0;              // en_BuildingType
  std::vector<st_EconomyEntry> entries;  // "<name><units>/<hours>", by text
  float sum = 0.0f;
};

// One row of the item page's list of users: an item that takes the current item as ingredient.
struct st_ItemUser {
  int item = 0;
  std::string name;
  std::string price;
  std::string count;  // "%d", or "%d(%.2f)" with the units per day the model town uses
};

// The item page's fields as a user sees them. Choices hold the chosen value, -1 for none.
struct st_ItemPage {
  int item = -1;
  std::vector<st_EconomyEntry> items;        // the item box, by text
  std::vector<st_EconomyEntry> ingredients;  // " none " (0), then the items, by text
  std::vector<st_EconomyEntry> types, categories, needs, ranks;  // in ascending value
  int chosenType = -1, chosenCategory = -1, chosenNeed = -1, chosenRank = -1;
  int chosenIngredients[3] = {0, 0, 0};
  std::string ingredientCounts[3];
  std::string time, count, id, price, used;
  std::vector<st_ItemUser> users;
};

// The need overview: the goods of one need by rank 1 to 5, "<price> <name>", by text.
struct st_NeedOverview {
  int need = -1;
  std::string title;
  std::vector<st_EconomyEntry> ranks[5];
};

class cl_EconomyTuning {
 public:
  static constexpr int kRanks = 5;
  static constexpr int kFirstNeed = 2;
  static constexpr int kLastNeed = 11;
  static constexpr int kWorkshopLists = 11;
  static constexpr char const* kDefaultPath = "market.val";

  // The process's one tuning state: population, path and used amounts carry over from one
  // opening to the next.
  static cl_EconomyTuning& Shared();

  // ---- needs page
  // Takes the need model, fills the page from the state and the model's weights and
  // recomputes; false without a need model.
  bool OpenNeedsPage(cl_Need* need);
  // Forgets the need model and the two other pages; the state stays.
  void CloseNeedsPage();
  cl_Need* GetNeedModel() const { return m_pNeed; }

  // A change of the population: the total and the shares of ranks 1 to 4; rank 5 gets the rest
  // of 100 (negative when they exceed it). Recomputes.
  bool SetPopulation(unsigned total, int destitute, int poor, int middle, int rich);
  // A weight field's text (read as a decimal number, 0.0 when it is none). Recomputes.
  bool SetWeightField(int need, int rank, char const* text);
  // The model town: goods per day with their ingredients, hours per kind of workshop.
  bool Recalc();

  unsigned GetTotal() const { return m_Total; }
  int GetShare(int rank) const;  // percent, ranks 1 to 5
  int GetCount(int rank) const;  // citizens of the model town, ranks 1 to 5
  std::string const& GetWeightField(int need, int rank) const;
  st_WorkshopList const& GetWorkshopList(int index) const { return m_Workshops[index]; }
  std::map<int, float> const& GetUsedAmounts() const { return m_Used; }
  std::string NeedsPageText() const;

  // Writes the page as a market definition into the write root, under `path` (which becomes the
  // current path) or, with none, the current path ("market.val" at first). False with a log
  // line when nothing was written.
  bool SaveMarketDefinition(char const* path);
  // Reads a market definition (the current path with none), applies it to the state, the need
  // weights and the item table, refills the page and recomputes. False when nothing was read.
  bool LoadMarketDefinition(char const* path);
  std::string const& GetPath() const { return m_Path; }

  // ---- item page
  // Makes the item the current one and refreshes the page; false while there is no need model
  // with a world.
  bool ShowItemInfo(int item);
  st_ItemPage const& GetItemPage() const { return m_ItemPage; }
  bool IsItemPageOpen() const { return m_bItemPageOpen; }
  // Edits of the page; each applies the page to the item table (UpdateItem) and refreshes.
  bool EditItemTime(char const* text);
  bool EditItemCount(char const* text);
  bool EditIngredientCount(int position, char const* text);
  // The ingredient box's choice; an empty count beside it becomes 1.
  bool ChooseIngredient(int position, int item);
  bool ChooseType(int value);
  bool ChooseCategory(int value);
  bool ChooseNeed(int value);
  bool ChooseRank(int value);
  // "-->": the ingredient at the position becomes the current item.
  bool FollowIngredient(int position);
  std::string ItemPageText() const;

  // ---- need overview
  bool ShowNeedOverview(int need);
  st_NeedOverview const& GetNeedOverview() const { return m_Overview; }
  std::string NeedOverviewText() const;

 private:
  bool HasWorld() const;
  void FillNeedsPage();
  void UpdateCounts();
  void FillItemBoxes();
  void RefreshItemPage();
  void RefreshNeedOverview();
  bool ApplyItemPage();
  st_MarketDefinition PageDefinition() const;

  cl_Need* m_pNeed = nullptr;  // the world's, while the page is open
  unsigned m_Total = 100;
  int m_Shares[kRanks] = {20, 30, 30, 15, 5};
  int m_Counts[kRanks] = {20, 30, 30, 15, 5};
  std::string m_Weights[kLastNeed - kFirstNeed + 1][kRanks];
  st_WorkshopList m_Workshops[kWorkshopLists];
  std::map<int, float> m_Used;
  std::string m_Path = kDefaultPath;
  bool m_bItemPageOpen = false;
  st_ItemPage m_ItemPage;
  bool m_bOverviewOpen = false;
  st_NeedOverview m_Overview;
  // Set while the page writes its own fields, whose changes then apply nothing.
  bool m_bUpdatingItem = false;

 public:
  cl_EconomyTuning();
};

// The needs page of the world's need model as a report on the log channel "ECONOMY": what the
// world load shows when the setting "GAME"/"ShowEconomy" is set. Nothing waits for a user.
void ShowEconomyDialog(cl_Need* need);

}  // namespace yarvo::orvelgameobjects
