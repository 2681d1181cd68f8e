/*
 * Models a town's demand for goods and lets its inputs be tuned while the game data is live.
 * Population shares and weight texts feed Recalc, which sets up a temporary settlement, resolves
 * its needs into amounts of goods and sorts those by workshop kind. The item page and the need
 * overview draw on the global item table, and the item page also shows amounts kept from the last
 * Recalc. Edits, saves and loads are refused until OpenNeedsPage has supplied the need object, and
 * CloseNeedsPage ends that. A compact binary format carries the page and the item table to disk
 * and back.
 */
#include "orvelgameobjects/EconomyTuning.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "kernel/Ascii.h"
#include "os/ByteOrder.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char const* kChannel = "ECONOMY";
// The leading blank sorts this entry ahead of names that begin with a letter.
constexpr char const* kNone = " none ";
// Also fixed by the file layout: in a record the counts take bytes 12 to 23 and the IDs start at
// 24, which leaves room for exactly three.
constexpr int kIngredients = 3;
constexpr int kMaxProducers = 6;
// Both ends of the range count, hence the + 1. Tables of this size are indexed by need -
// kFirstNeed.
constexpr int kEconomyTuningNeedCount =
    cl_EconomyTuning::kLastNeed - cl_EconomyTuning::kFirstNeed + 1;
constexpr char const* kRankNames[cl_EconomyTuning::kRanks] = {"DESTITUTE", "POOR", "MIDDLE", "RICH",
                                                              "WEALTHY"};
// The order must follow the need values, since row n labels need kFirstNeed + n. The same holds
// for the titles below.
constexpr char const* kNeedButtons[kEconomyTuningNeedCount] = {
    "Weapon", "Armor",  "Food",    "Amus.",   "Repair",
    "Cloth",  "Social", "Illness", "Special", "Luxory"};
constexpr char const* kNeedTitles[kEconomyTuningNeedCount] = {
    "Weapon",  "Armor",          "Feed",           "Amusement", "RepairBuilding",
    "Clothes", "SocialStanding", "PreventIllness", "Special",   "Luxory"};

struct st_WorkshopKind {
  char const* title;
  en_BuildingType type;
};
// The constructor copies entry i into workshop list i, so this order is also the order of the
// lists in the page text. A good made only in a building type missing here appears in none of the
// lists.
constexpr st_WorkshopKind kWorkshopKinds[cl_EconomyTuning::kWorkshopLists] = {
    {"FARM", EN_BUILDINGTYPE_FARM},
    {"MINE", EN_BUILDINGTYPE_MINE},
    {"LUMBERJACK", EN_BUILDINGTYPE_RANGERHUT},
    {"TAVERN", EN_BUILDINGTYPE_TAVERN},
    {"BAKERY", EN_BUILDINGTYPE_BAKERY},
    {"SMITHY", EN_BUILDINGTYPE_SMITHY},
    {"JOINERY", EN_BUILDINGTYPE_JOINERY},
    {"TAILOR", EN_BUILDINGTYPE_TAILORING},
    {"ALCHIMIST", EN_BUILDINGTYPE_ALCHEMIST_SHOP},
    {"Hospital", EN_BUILDINGTYPE_HOSPITAL},
    {"Fisher", EN_BUILDINGTYPE_FISHINGHUT},
};

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// The attribute makes the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(char const* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(char const* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the full text would need, not what it wrote. The minimum below
  // keeps the string inside the buffer, so longer results are cut to 511 characters, and a
  // negative return gives an empty string.
  int const length = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return length < 0 ? std::string()
                    : std::string(buffer, std::min<std::size_t>(length, sizeof(buffer) - 1));
}

// The result points into the caller's text and owns nothing, so that text must outlive it. Null
// counts as empty.
std::string_view Trimmed(char const* text) {
  std::string_view view = text ? text : "";
  while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
  while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
  return view;
}

// A field read as an unsigned whole number, as an edit field gives it: text that is no such
// number reads 0.
int64_t ReadInteger(char const* text) {
  std::string_view view = Trimmed(text);
  // from_chars would accept a minus sign, so "-5" is turned into 0 here.
  if (!view.empty() && view.front() == '-') return 0;
  // from_chars takes no plus sign, so it is removed beforehand.
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  int64_t value = 0;
  auto const [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  // The number must fill the whole field: "12x", an empty field and a value too large for 64 bits
  // all read 0.
  if (error != std::errc() || end != view.data() + view.size()) return 0;
  return value;
}

unsigned ReadUnsigned(char const* text) {
  int64_t const value = ReadInteger(text);
  // A number above the unsigned range reads 0; it is neither wrapped nor cut to the maximum.
  return value > std::numeric_limits<unsigned>::max() ? 0u : static_cast<unsigned>(value);
}

// A decimal number at the start of the text; 0.0 when there is none.
float ReadDecimal(char const* text) {
  std::string_view view = Trimmed(text);
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  float value = 0.0f;
  auto const [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  // Unlike ReadInteger this ignores what follows the number, so "1.5x" reads 1.5 and "1,5" reads
  // 1. from_chars also understands "inf" and "nan", which isfinite turns into 0.
  return error == std::errc() && std::isfinite(value) ? value : 0.0f;
}

// List boxes that sort keep their entries by text, without regard to case; equal texts stay in
// the order they came.
void SortByText(std::vector<st_EconomyEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](st_EconomyEntry const& a, st_EconomyEntry const& b) {
                     return kernel::CompareNoCase(a.text, b.text) < 0;
                   });
}

// Gives an empty string in place of null, so the result can go straight to %s or std::string. The
// pointer belongs to the item's name.
char const* NameOf(t_ItemInfo const& item) {
  return item.name.GetBuffer() ? item.name.GetBuffer() : "";
}

// Every item of the table from ID 0 up to and including the highest, in ascending ID.
template <class F>
void ForEachItem(F&& visit) {
  // IDs without an item are passed over, so visitors must not take the ID as a running position.
  int const last = cl_OrvelWorld::GetMaxItemId();
  for (int id = 0; id <= last; ++id) {
    if (t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(id)) visit(id, *item);
  }
}

// The rank's citizens from its share of the total, rounded to the nearest and cut toward zero
// (a negative share gives a negative count).
int CountOf(int share, unsigned total) {
  // Widened to 64 bits so that the product cannot overflow before the division. 25% of 10 gives
  // (250 + 50) / 100 = 3. Ranks are rounded one by one, so the counts need not add up to the
  // total: five shares of 20% of 3 citizens give (60 + 50) / 100 = 1 each, 5 together.
  return static_cast<int>((static_cast<int64_t>(share) * static_cast<int64_t>(total) + 50) / 100);
}

// The units per game day that make the item take `hours` of work; none for an item whose run
// makes nothing.
float HoursOf(t_ItemInfo const& item, float amount) {
  // A run of 2 hours that makes 4 units needs 2 * 10 / 4 = 5 hours for an amount of 10. The test
  // keeps a buildcount of 0 from dividing.
  return item.buildcount != 0 ? item.buildtime * amount / static_cast<float>(item.buildcount)
                              : 0.0f;
}

// Ingredient i of a record: the i-th component in ascending ID, none for IDs below 1.
void RecordIngredients(t_ItemInfo const& item, st_MarketItemRecord& record) {
  int i = 0;
  for (auto const& [ingredient, count] : item.components.GetRecipeList()) {
    if (i == kIngredients) break;
    // Skipped components do not advance i, so they use up none of the three slots.
    if (ingredient < 1) continue;
    record.ids[i] = ingredient;
    record.counts[i] = count;
    ++i;
  }
}

// The bit pattern is copied with memcpy, since reading a float through an integer pointer is
// undefined in C++. GetFloat reverses this, so a value returns with the same bits.
void PutFloat(unsigned char* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  platform::os::PutLE32(out, bits);
}

float GetFloat(unsigned char const* in) {
  uint32_t const bits = platform::os::GetLE32(in);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

int32_t GetInt(unsigned char const* in) { return static_cast<int32_t>(platform::os::GetLE32(in)); }

void PutInt(unsigned char* out, int32_t value) {
  platform::os::PutLE32(out, static_cast<uint32_t>(value));
}

// A record from outside that the item table cannot hold as it stands is left out whole.
bool Applicable(st_MarketItemRecord const& record) {
  // Counts are held to the same upper limit that ApplyItemPage uses, but there a larger number is
  // cut to it, while here the record is refused.
  constexpr int32_t kMaxCount = std::numeric_limits<int16_t>::max();
  // The finite test is needed beside the sign test, because a NaN compares false with 0 and would
  // pass the latter.
  if (!std::isfinite(record.buildtime) || record.buildtime < 0.0f) return false;
  if (record.buildcount < 0 || record.buildcount > kMaxCount) return false;
  for (int32_t count : record.counts) {
    if (count < 0 || count > kMaxCount) return false;
  }
  return true;
}

}  // namespace

// ---- market.val

bool ReadMarketDefinition(unsigned char const* data, std::size_t size, std::size_t maxRecords,
                          st_MarketDefinition& out) {
  // The header must be complete before any field is read. It holds the version at byte 0, the
  // total at 4, the five shares from 8 and the weights from 28.
  if (!data || size < st_MarketDefinition::kHeaderBytes) {
    Log().LogMessage(kChannel, "market definition: %zu bytes, fewer than its header's %zu", size,
                     st_MarketDefinition::kHeaderBytes);
    return false;
  }
  // Filled apart from out and moved there at the end, so a refused definition leaves the caller's
  // object unchanged.
  st_MarketDefinition read;
  read.version = GetInt(data);
  if (read.version != st_MarketDefinition::kVersion) {
    Log().LogMessage(kChannel, "market definition: version %d is not %d", read.version,
                     st_MarketDefinition::kVersion);
    return false;
  }
  read.total = GetInt(data + 4);
  for (int i = 0; i < cl_EconomyTuning::kRanks; ++i) read.shares[i] = GetInt(data + 8 + 4 * i);
  for (int i = 0; i < st_MarketDefinition::kWeights; ++i)
    read.weights[i] = GetFloat(data + 28 + 4 * i);
  std::size_t const left = size - st_MarketDefinition::kHeaderBytes;
  std::size_t whole = left / st_MarketDefinition::kRecordBytes;
  // The cap bounds the allocation by what the caller accepts, and records beyond it are dropped
  // without a message. With two and a half records left, a limit of 2 takes two silently, while a
  // limit of 5 takes two and logs the half one.
  if (whole >= maxRecords) {
    whole = maxRecords;
  } else if (left % st_MarketDefinition::kRecordBytes != 0) {
    Log().LogMessage(
        kChannel, "market definition: the last %zu bytes are no whole item record and are left out",
        left % st_MarketDefinition::kRecordBytes);
  }
  read.items.resize(whole);
  unsigned char const* at = data + st_MarketDefinition::kHeaderBytes;
  for (st_MarketItemRecord& record : read.items) {
    record.id = GetInt(at);
    record.buildcount = GetInt(at + 4);
    record.buildtime = GetFloat(at + 8);
    for (int i = 0; i < kIngredients; ++i) {
      // Counts and IDs lie as two separate groups of three, not as pairs.
      record.counts[i] = GetInt(at + 12 + 4 * i);
      record.ids[i] = GetInt(at + 24 + 4 * i);
    }
    record.type = GetInt(at + 36);
    record.category = GetInt(at + 40);
    record.substlevel = GetInt(at + 44);
    record.datatype = GetInt(at + 48);
    at += st_MarketDefinition::kRecordBytes;
  }
  out = std::move(read);
  return true;
}

// The offsets mirror those in ReadMarketDefinition, so a field moved or added in one has to change
// in the other too. The version is written as the definition holds it, and the reader accepts
// kVersion alone.
std::vector<unsigned char> WriteMarketDefinition(st_MarketDefinition const& definition) {
  // Sized in full at the start, so the write pointer stays valid through the loop.
  std::vector<unsigned char> bytes(st_MarketDefinition::kHeaderBytes +
                                   definition.items.size() * st_MarketDefinition::kRecordBytes);
  unsigned char* at = bytes.data();
  PutInt(at, definition.version);
  PutInt(at + 4, definition.total);
  for (int i = 0; i < cl_EconomyTuning::kRanks; ++i) PutInt(at + 8 + 4 * i, definition.shares[i]);
  for (int i = 0; i < st_MarketDefinition::kWeights; ++i)
    PutFloat(at + 28 + 4 * i, definition.weights[i]);
  at += st_MarketDefinition::kHeaderBytes;
  for (st_MarketItemRecord const& record : definition.items) {
    PutInt(at, record.id);
    PutInt(at + 4, record.buildcount);
    PutFloat(at + 8, record.buildtime);
    for (int i = 0; i < kIngredients; ++i) {
      PutInt(at + 12 + 4 * i, record.counts[i]);
      PutInt(at + 24 + 4 * i, record.ids[i]);
    }
    PutInt(at + 36, record.type);
    PutInt(at + 40, record.category);
    PutInt(at + 44, record.substlevel);
    PutInt(at + 48, record.datatype);
    at += st_MarketDefinition::kRecordBytes;
  }
  return bytes;
}

// ---- the state

cl_EconomyTuning::cl_EconomyTuning() {
  // Title and building type are set once here; Recalc renews only the entries and the sum.
  for (int i = 0; i < kWorkshopLists; ++i) {
    m_Workshops[i].title = kWorkshopKinds[i].title;
    m_Workshops[i].buildingType = kWorkshopKinds[i].type;
  }
}

// The instance is built on the first call and then kept, so the total and the shares survive
// closing the page. The weight texts are read anew from the need object at each opening.
cl_EconomyTuning& cl_EconomyTuning::Shared() {
  static cl_EconomyTuning shared;
  return shared;
}

// Stricter than the plain m_pNeed test of the needs page: with a need object that has no world,
// the needs page still calculates, but saving, loading, the item page and the overview are
// refused.
bool cl_EconomyTuning::HasWorld() const { return m_pNeed && m_pNeed->GetWorld(); }

int cl_EconomyTuning::GetShare(int rank) const {
  // Ranks count from 1 and the arrays from 0. A rank outside 1 to kRanks yields 0.
  return rank >= 1 && rank <= kRanks ? m_Shares[rank - 1] : 0;
}

int cl_EconomyTuning::GetCount(int rank) const {
  return rank >= 1 && rank <= kRanks ? m_Counts[rank - 1] : 0;
}

std::string const& cl_EconomyTuning::GetWeightField(int need, int rank) const {
  // Static because the method returns a reference, which must still be valid after the call.
  static std::string const none;
  if (need < kFirstNeed || need > kLastNeed || rank < 1 || rank > kRanks) return none;
  return m_Weights[need - kFirstNeed][rank - 1];
}

// ---- needs page

bool cl_EconomyTuning::OpenNeedsPage(cl_Need* need) {
  if (!need) return false;
  // Held as a plain pointer and not released here, so the need object must live until
  // CloseNeedsPage.
  m_pNeed = need;
  // Must run before Recalc, which writes the text fields back into the need object; otherwise
  // texts from an earlier opening would replace its weights.
  FillNeedsPage();
  return Recalc();
}

// Clearing the two flags with the pointer makes a later ShowItemInfo fill its selection boxes
// again, so they match the item table of that time.
void cl_EconomyTuning::CloseNeedsPage() {
  m_pNeed = nullptr;
  m_bItemPageOpen = false;
  m_bOverviewOpen = false;
}

void cl_EconomyTuning::UpdateCounts() {
  for (int r = 0; r < kRanks; ++r) m_Counts[r] = CountOf(m_Shares[r], m_Total);
}

void cl_EconomyTuning::FillNeedsPage() {
  UpdateCounts();
  for (int n = kFirstNeed; n <= kLastNeed; ++n) {
    for (int r = 1; r <= kRanks; ++r) {
      float const weight = m_pNeed ? m_pNeed->GetWeight(en_Need(n), en_Rank(r)) : -1.0f;
      // The text is what Recalc later parses, so weights are worked with at two decimals: 0.333
      // becomes "0.33", and the need object then receives 0.33.
      m_Weights[n - kFirstNeed][r - 1] = Format("%.2f", static_cast<double>(weight));
    }
  }
}

bool cl_EconomyTuning::SetPopulation(unsigned total, int destitute, int poor, int middle,
                                     int rich) {
  if (!m_pNeed) return false;
  m_Total = total;
  int const shares[4] = {destitute, poor, middle, rich};
  // The fifth rank takes what the four given shares leave of 100: 10, 20, 30 and 15 leave 25.
  // Shares above 100 in sum are not refused: 50, 40, 30 and 0 leave -20, which CountOf turns into
  // a negative count. 64 bits hold the sum for extreme inputs, and the clamp brings it back into
  // int.
  int64_t rest = 100;
  for (int r = 0; r < 4; ++r) {
    m_Shares[r] = shares[r];
    rest -= shares[r];
  }
  m_Shares[4] = static_cast<int>(
      std::clamp<int64_t>(rest, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  UpdateCounts();
  return Recalc();
}

bool cl_EconomyTuning::SetWeightField(int need, int rank, char const* text) {
  if (!m_pNeed || need < kFirstNeed || need > kLastNeed || rank < 1 || rank > kRanks) return false;
  // Kept exactly as typed, so GetWeightField returns the user's text even when Recalc reads it as
  // 0.
  m_Weights[need - kFirstNeed][rank - 1] = text ? text : "";
  return Recalc();
}

// Brings the results in line with the page fields: the weights go to the need object, the town's
// needs become amounts in m_Used, and these are spread over the workshop lists. It fails only when
// no need object is set.
bool cl_EconomyTuning::Recalc() {
  if (!m_pNeed) return false;
  // A town of the page's population that stands in no world.
  cl_SmartPointer<cl_Settlement> town = new cl_Settlement();
  // The weights go into the live need object, not into a copy, so they stay in force after the
  // page is closed. They are set before the goods are collected, so that the result rests on the
  // current fields.
  for (int n = kFirstNeed; n <= kLastNeed; ++n) {
    for (int r = 1; r <= kRanks; ++r) {
      m_pNeed->SetWeight(en_Need(n), en_Rank(r),
                         ReadDecimal(m_Weights[n - kFirstNeed][r - 1].c_str()));
    }
  }
  m_pNeed->SetCitizens(town, m_Counts[0], m_Counts[1], m_Counts[2], m_Counts[3], m_Counts[4]);
  cl_Need::t_Goods needed;
  m_pNeed->CollectNeededItems(town, needed, false);
  // Emptied first so that goods of the previous run do not linger in the item page's figures.
  m_Used.clear();
  cl_Need::SolveDependencies(needed, 1.0f, 100, m_Used, 0);

  for (st_WorkshopList& list : m_Workshops) {
    list.entries.clear();
    list.sum = 0.0f;
  }
  for (auto const& [id, amount] : m_Used) {
    t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(id);
    // An ID without an item gets no list entry but stays in m_Used.
    if (!item) continue;
    float const hours = HoursOf(*item, amount);
    std::string const text = Format("%s%.2f/%.2f", NameOf(*item), static_cast<double>(amount),
                                    static_cast<double>(hours));
    // Each producing building counts: two of one kind list the good twice.
    for (int p = 0; p < kMaxProducers && item->producerIds[p] != 0; ++p) {
      t_BuildingInfo const* building = cl_OrvelWorld::GetBuildingInfo(item->producerIds[p]);
      if (!building) continue;
      for (st_WorkshopList& list : m_Workshops) {
        if (list.buildingType != building->type) continue;
        list.entries.push_back({text, id});
        // The hours are added in full for each producer and not divided among them: a good that
        // needs 5 hours and has two producers of the same kind adds 10 to that list.
        list.sum += hours;
      }
    }
  }
  for (st_WorkshopList& list : m_Workshops) SortByText(list.entries);
  return true;
}

std::string cl_EconomyTuning::NeedsPageText() const {
  std::string text = Format("NEEDS total %u\n", m_Total);
  for (int r = 0; r < kRanks; ++r)
    text += Format("%-9s %4d%% %6d\n", kRankNames[r], m_Shares[r], m_Counts[r]);
  text += "weights  ";
  for (int r = 0; r < kRanks; ++r) text += Format(" %9s", kRankNames[r]);
  text += "\n";
  for (int n = 0; n < kEconomyTuningNeedCount; ++n) {
    text += Format("%-8s ", kNeedButtons[n]);
    for (int r = 0; r < kRanks; ++r) text += Format(" %9s", m_Weights[n][r].c_str());
    text += "\n";
  }
  for (st_WorkshopList const& list : m_Workshops) {
    text += Format("%s %.2f\n", list.title, static_cast<double>(list.sum));
    // Joined as strings rather than through Format, so the line is not cut to its 511 characters.
    for (st_EconomyEntry const& entry : list.entries) text += "  " + entry.text + "\n";
  }
  return text;
}

st_MarketDefinition cl_EconomyTuning::PageDefinition() const {
  st_MarketDefinition definition;
  // The shares and the total as the page shows them, so that a page loads back as it was saved.
  definition.total = static_cast<int32_t>(m_Total);
  std::copy(std::begin(m_Shares), std::end(m_Shares), definition.shares);
  // Weights are taken from the page's texts and laid out need by need: row 2, rank index 3 lands
  // at 2 * 5 + 3 = 13. LoadMarketDefinition uses the same formula.
  for (int n = 0; n < kEconomyTuningNeedCount; ++n) {
    for (int r = 0; r < kRanks; ++r)
      definition.weights[n * kRanks + r] = ReadDecimal(m_Weights[n][r].c_str());
  }
  // The whole item table is recorded, not just the item on the page. Each record carries its own
  // ID, so gaps in the table do no harm.
  ForEachItem([&](int id, t_ItemInfo const& item) {
    st_MarketItemRecord record;
    record.id = id;
    record.buildcount = item.buildcount;
    record.buildtime = item.buildtime;
    RecordIngredients(item, record);
    record.type = item.type;
    record.category = item.category;
    record.substlevel = item.substlevel;
    record.datatype = item.datatype;
    definition.items.push_back(record);
  });
  return definition;
}

bool cl_EconomyTuning::SaveMarketDefinition(char const* path) {
  if (!HasWorld()) return false;
  // A given path is remembered even if the save then fails, and later calls with null or an empty
  // path use it again. Loading shares this path.
  if (path && *path) m_Path = path;
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  std::vector<unsigned char> const bytes = WriteMarketDefinition(PageDefinition());
  // The folder is what stands before the last slash or backslash: "data/market.val" gives "data".
  // A bare file name gives an empty folder, and then none is created.
  std::string const folder = m_Path.find_last_of("/\\") == std::string::npos
                                 ? std::string()
                                 : m_Path.substr(0, m_Path.find_last_of("/\\"));
  // The order of the tests matters: the file system must exist before it is asked for the folder,
  // and the folder must be there before the file is written.
  if (!files || (!folder.empty() && !files->CreateDirectory(folder.c_str())) ||
      !files->WriteFile(m_Path.c_str(), bytes.data(), bytes.size())) {
    Log().LogMessage(kChannel, "Unable to create file for saving: %s", m_Path.c_str());
    return false;
  }
  return true;
}

bool cl_EconomyTuning::LoadMarketDefinition(char const* path) {
  if (!HasWorld()) return false;
  if (path && *path) m_Path = path;
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  std::vector<unsigned char> bytes;
  if (!files || !files->ReadFile(m_Path.c_str(), bytes)) {
    Log().LogMessage(kChannel, "Unable to create file for loading: %s", m_Path.c_str());
    return false;
  }
  // One record per item up to and including the highest ID at most.
  std::size_t const maxRecords =
      static_cast<std::size_t>(std::max(cl_OrvelWorld::GetMaxItemId() + 1, 0));
  st_MarketDefinition definition;
  // Up to here only m_Path may have changed, so an unreadable or refused file leaves population,
  // weights and items as they were.
  if (!ReadMarketDefinition(bytes.data(), bytes.size(), maxRecords, definition)) return false;

  m_Total = static_cast<unsigned>(definition.total);
  std::copy(std::begin(definition.shares), std::end(definition.shares), m_Shares);
  for (int n = 0; n < kEconomyTuningNeedCount; ++n) {
    for (int r = 0; r < kRanks; ++r)
      m_pNeed->SetWeight(en_Need(n + kFirstNeed), en_Rank(r + 1),
                         definition.weights[n * kRanks + r]);
  }
  for (st_MarketItemRecord& record : definition.items) {
    // Records are applied one at a time: a refused one is logged and the others still take effect.
    if (!Applicable(record)) {
      Log().LogMessage(
          kChannel,
          "market definition: the record of item %d holds values no item can take; skipped",
          record.id);
      continue;
    }
    // An ingredient ID below 1 is no ingredient, whatever count stands beside it.
    for (int i = 0; i < kIngredients; ++i) {
      if (record.ids[i] < 1) record.counts[i] = 0;
    }
    // UpdateItem takes the need before the rank, while the record stores substlevel before
    // datatype. The casts fix which is which, so keep each with its field.
    cl_OrvelWorld::UpdateItem(record.id, record.buildtime, record.buildcount, record.counts,
                              record.ids, en_ItemType(record.type),
                              en_ItemCategory(record.category), en_Need(record.datatype),
                              en_Rank(record.substlevel));
  }
  // The loaded weights are in the need object so far, and the texts must be refilled from it
  // before Recalc, which would otherwise write the old texts over them. The open pages follow
  // last, because the item page reads m_Used.
  FillNeedsPage();
  Recalc();
  if (m_bItemPageOpen) RefreshItemPage();
  if (m_bOverviewOpen) RefreshNeedOverview();
  return true;
}

// ---- item page

bool cl_EconomyTuning::ShowItemInfo(int item) {
  if (!HasWorld()) return false;
  m_ItemPage.item = item;
  // The selection boxes are filled only when the page opens; moving on to another item keeps them
  // and renews just the item's values.
  if (!m_bItemPageOpen) {
    m_bItemPageOpen = true;
    FillItemBoxes();
  }
  RefreshItemPage();
  return true;
}

void cl_EconomyTuning::FillItemBoxes() {
  st_ItemPage& page = m_ItemPage;
  page.items.clear();
  // The "none" entry has the value 0, the same value RefreshItemPage chooses for an empty slot.
  page.ingredients.assign(1, {kNone, 0});
  ForEachItem([&](int id, t_ItemInfo const& item) {
    page.items.push_back({NameOf(item), id});
    page.ingredients.push_back({NameOf(item), id});
  });
  SortByText(page.items);
  SortByText(page.ingredients);
  // The boxes of the enumerations leave out the values without a label.
  auto fill = [](std::vector<st_EconomyEntry>& box, int last, auto label) {
    box.clear();
    for (int value = 0; value <= last; ++value) {
      char const* text = label(value);
      if (text != cl_OrvelWorld::UnknownLabel()) box.push_back({text, value});
    }
  };
  // The number is the highest value tried, itself included: the type box tests 0 to 8. An
  // enumeration that grows past its bound needs the bound raised, or its new values cannot be
  // chosen.
  fill(page.types, 8, [](int v) { return cl_OrvelWorld::en_ItemType2String(en_ItemType(v)); });
  fill(page.categories, 7,
       [](int v) { return cl_OrvelWorld::en_ItemCategory2Label(en_ItemCategory(v)); });
  fill(page.needs, 11, [](int v) { return cl_OrvelWorld::en_Need2Label(en_Need(v)); });
  fill(page.ranks, 5, [](int v) { return cl_OrvelWorld::en_Rank2Label(en_Rank(v)); });
}

void cl_EconomyTuning::RefreshItemPage() {
  st_ItemPage& page = m_ItemPage;
  t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(page.item);
  // An ID without an item leaves the shown values as they were.
  if (!item) return;
  // While this is set, the text edit methods store their text but do not apply it. Otherwise a
  // change reported during the refill would write a half-filled page back into the item.
  m_bUpdatingItem = true;
  for (int i = 0; i < kIngredients; ++i) {
    int amount = 0;
    if (item->components.ItemsCount() > i) {
      int const ingredient = item->components.GetItemByPos(i, amount);
      page.ingredientCounts[i] = Format("%d", amount);
      // An ingredient missing from the item table shows as "none", though its amount stays
      // visible.
      page.chosenIngredients[i] = cl_OrvelWorld::GetItemInfo(ingredient) ? ingredient : 0;
    } else {
      page.ingredientCounts[i].clear();
      page.chosenIngredients[i] = 0;
    }
  }
  // The enumeration boxes choose the entry that shows the item's label; none when it has none.
  auto choose = [](std::vector<st_EconomyEntry> const& box, char const* label) {
    for (st_EconomyEntry const& entry : box) {
      if (entry.text == label) return entry.value;
    }
    return -1;
  };
  page.chosenType = choose(page.types, cl_OrvelWorld::en_ItemType2String(item->type));
  page.chosenCategory =
      choose(page.categories, cl_OrvelWorld::en_ItemCategory2Label(item->category));
  page.chosenRank = choose(page.ranks, cl_OrvelWorld::en_Rank2Label(item->substlevel));
  page.chosenNeed = choose(page.needs, cl_OrvelWorld::en_Need2Label(item->datatype));
  page.price = Format("%.2f", static_cast<double>(item->price));
  // Comes from the last Recalc; the field stays empty when the town does not need the item.
  auto const used = m_Used.find(page.item);
  page.used =
      used == m_Used.end() ? std::string() : Format("%.2f", static_cast<double>(used->second));
  page.id = Format("%d", page.item);
  page.count = Format("%d", item->buildcount);
  // The page edits whole hours: a fraction is shown cut and lost with the next edit.
  page.time = Format("%d", static_cast<int>(item->buildtime));

  page.users.clear();
  ForEachItem([&](int id, t_ItemInfo const& user) {
    // Finds the reverse relation by searching all recipes for the shown item.
    int const count = user.components.Amount(page.item);
    if (count == 0) return;
    st_ItemUser row{id, NameOf(user), Format("%.2f", static_cast<double>(user.price)),
                    Format("%d", count)};
    auto const userUsed = m_Used.find(id);
    if (userUsed != m_Used.end() && user.buildcount != 0) {
      // The bracket shows how much of the item this user consumes: with 3 per run, 10 units used
      // and 5 made per run, 3 * 10 / 5 gives "3(6.00)". The buildcount test above avoids a
      // division by zero.
      row.count = Format("%d(%.2f)", count,
                         static_cast<double>(static_cast<float>(count) * userUsed->second /
                                             static_cast<float>(user.buildcount)));
    }
    page.users.push_back(std::move(row));
  });
  m_bUpdatingItem = false;
}

// Writes the whole page to the item, not just the field that changed, so the other fields must
// hold the item's values when an edit arrives. RefreshItemPage sees to that.
bool cl_EconomyTuning::ApplyItemPage() {
  st_ItemPage const& page = m_ItemPage;
  if (!HasWorld() || !cl_OrvelWorld::GetItemInfo(page.item)) return false;
  float const time = static_cast<float>(ReadUnsigned(page.time.c_str()));
  // Counts are cut to 32767, so 40000 becomes 32767, but a number too large for ReadUnsigned has
  // already become 0. Text that is no number also gives 0.
  int const count = static_cast<int>(
      std::min<unsigned>(ReadUnsigned(page.count.c_str()), std::numeric_limits<int16_t>::max()));
  int counts[kIngredients];
  int ids[kIngredients];
  for (int i = 0; i < kIngredients; ++i) {
    counts[i] = static_cast<int>(std::min<unsigned>(ReadUnsigned(page.ingredientCounts[i].c_str()),
                                                    std::numeric_limits<int16_t>::max()));
    ids[i] = page.chosenIngredients[i];
  }
  // A box without a choice holds -1, which is written as the enumeration value 0.
  auto chosen = [](int value) { return value < 0 ? 0 : value; };
  cl_OrvelWorld::UpdateItem(page.item, time, count, counts, ids,
                            en_ItemType(chosen(page.chosenType)),
                            en_ItemCategory(chosen(page.chosenCategory)),
                            en_Need(chosen(page.chosenNeed)), en_Rank(chosen(page.chosenRank)));
  // Reads the item back, so the fields show what the table now holds instead of the raw typed
  // text.
  RefreshItemPage();
  if (m_bOverviewOpen) RefreshNeedOverview();
  Recalc();
  return true;
}

bool cl_EconomyTuning::EditItemTime(char const* text) {
  if (!m_bItemPageOpen) return false;
  m_ItemPage.time = text ? text : "";
  // During a refresh the text is only stored, and that counts as success. Otherwise the result is
  // that of ApplyItemPage. The other text edits work alike.
  return m_bUpdatingItem || ApplyItemPage();
}

bool cl_EconomyTuning::EditItemCount(char const* text) {
  if (!m_bItemPageOpen) return false;
  m_ItemPage.count = text ? text : "";
  return m_bUpdatingItem || ApplyItemPage();
}

bool cl_EconomyTuning::EditIngredientCount(int position, char const* text) {
  // Positions count from 0 here, while ItemPageText numbers the ingredients from 1.
  if (!m_bItemPageOpen || position < 0 || position >= kIngredients) return false;
  m_ItemPage.ingredientCounts[position] = text ? text : "";
  return m_bUpdatingItem || ApplyItemPage();
}

bool cl_EconomyTuning::ChooseIngredient(int position, int item) {
  if (!m_bItemPageOpen || position < 0 || position >= kIngredients) return false;
  auto const& box = m_ItemPage.ingredients;
  // An item that is not offered in the box is refused before the page changes.
  if (std::none_of(box.begin(), box.end(),
                   [&](st_EconomyEntry const& e) { return e.value == item; }))
    return false;
  m_ItemPage.chosenIngredients[position] = item;
  // An empty count would be read as 0, so a newly chosen ingredient starts with one unit. A count
  // already typed is kept, and so is the count when "none" is chosen.
  if (item != 0 && Trimmed(m_ItemPage.ingredientCounts[position].c_str()).empty()) {
    m_bUpdatingItem = true;
    m_ItemPage.ingredientCounts[position] = "1";
    m_bUpdatingItem = false;
  }
  return ApplyItemPage();
}

namespace {
// Changes chosen only if the value is offered in the box. The callers chain it with &&, so a
// refused value leaves the page alone and never reaches ApplyItemPage.
bool Choose(std::vector<st_EconomyEntry> const& box, int value, int& chosen) {
  if (std::none_of(box.begin(), box.end(),
                   [&](st_EconomyEntry const& e) { return e.value == value; }))
    return false;
  chosen = value;
  return true;
}
}  // namespace

bool cl_EconomyTuning::ChooseType(int value) {
  return m_bItemPageOpen && Choose(m_ItemPage.types, value, m_ItemPage.chosenType) &&
         ApplyItemPage();
}
bool cl_EconomyTuning::ChooseCategory(int value) {
  return m_bItemPageOpen && Choose(m_ItemPage.categories, value, m_ItemPage.chosenCategory) &&
         ApplyItemPage();
}
bool cl_EconomyTuning::ChooseNeed(int value) {
  return m_bItemPageOpen && Choose(m_ItemPage.needs, value, m_ItemPage.chosenNeed) &&
         ApplyItemPage();
}
bool cl_EconomyTuning::ChooseRank(int value) {
  return m_bItemPageOpen && Choose(m_ItemPage.ranks, value, m_ItemPage.chosenRank) &&
         ApplyItemPage();
}

// Steps to the ingredient's own page. It follows the recipe in the item table, not the choice in
// the box, so a slot beyond the end of the recipe is refused.
bool cl_EconomyTuning::FollowIngredient(int position) {
  if (!m_bItemPageOpen || position < 0 || position >= kIngredients) return false;
  t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(m_ItemPage.item);
  if (!item || item->components.ItemsCount() <= position) return false;
  int amount = 0;
  m_ItemPage.item = item->components.GetItemByPos(position, amount);
  RefreshItemPage();
  return true;
}

std::string cl_EconomyTuning::ItemPageText() const {
  st_ItemPage const& page = m_ItemPage;
  t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(page.item);
  // Turns a stored value back into its label; the value -1 of an empty choice matches nothing and
  // gives an empty string.
  auto labelOf = [](std::vector<st_EconomyEntry> const& box, int value) {
    for (st_EconomyEntry const& entry : box) {
      if (entry.value == value) return entry.text;
    }
    return std::string();
  };
  std::string text = Format("ITEMINFO %s\n", item ? NameOf(*item) : "");
  text += "ID " + page.id + "\nPrice " + page.price + "\nUsed " + page.used + "\nTime " +
          page.time + "\nCount " + page.count + "\n";
  text += "Type " + labelOf(page.types, page.chosenType) + "\nCategory " +
          labelOf(page.categories, page.chosenCategory) + "\nDatatype " +
          labelOf(page.needs, page.chosenNeed) + "\nSubstLevel " +
          labelOf(page.ranks, page.chosenRank) + "\n";
  for (int i = 0; i < kIngredients; ++i) {
    text += Format("Ingredient%d %s x %s\n", i + 1, page.ingredientCounts[i].c_str(),
                   labelOf(page.ingredients, page.chosenIngredients[i]).c_str());
  }
  text += "Item $ Cnt\n";
  for (st_ItemUser const& user : page.users)
    text += "  " + user.name + " " + user.price + " " + user.count + "\n";
  return text;
}

// ---- need overview

bool cl_EconomyTuning::ShowNeedOverview(int need) {
  if (!HasWorld()) return false;
  m_Overview.need = need;
  m_bOverviewOpen = true;
  RefreshNeedOverview();
  return true;
}

void cl_EconomyTuning::RefreshNeedOverview() {
  st_NeedOverview& overview = m_Overview;
  int const need = overview.need;
  overview.title = need >= kFirstNeed && need <= kLastNeed ? kNeedTitles[need - kFirstNeed] : "???";
  for (auto& list : overview.ranks) list.clear();
  ForEachItem([&](int id, t_ItemInfo const& item) {
    if (item.type != ITEM_TYPE_NEED || item.datatype != need) return;
    // Ranks count from 1, so substlevel 3 goes to ranks[2], the "Middle" list. The test keeps the
    // index inside the array, and items outside the range are left out.
    if (item.substlevel < 1 || item.substlevel > kRanks) return;
    // The price leads the text, and the lists sort by text, so entries are ordered by the
    // characters of the price: "10.00" comes before "9.00".
    overview.ranks[item.substlevel - 1].push_back(
        {Format("%.2f %s", static_cast<double>(item.price), NameOf(item)), id});
  });
  for (auto& list : overview.ranks) SortByText(list);
}

std::string cl_EconomyTuning::NeedOverviewText() const {
  static constexpr char const* kLists[kRanks] = {"Destitute", "Poor", "Middle", "Rich", "Wealthy"};
  std::string text = "NEEDOVERVIEW " + m_Overview.title + "\n";
  for (int r = 0; r < kRanks; ++r) {
    text += std::string(kLists[r]) + "\n";
    for (st_EconomyEntry const& entry : m_Overview.ranks[r]) text += "  " + entry.text + "\n";
  }
  return text;
}

// ---- at world load

void ShowEconomyDialog(cl_Need* need) {
  // Goes through the needs page once without user input: opening calculates, the text is logged,
  // and the page is closed again. A null need ends it before anything is logged.
  cl_EconomyTuning& tuning = cl_EconomyTuning::Shared();
  if (!tuning.OpenNeedsPage(need)) return;
  std::string const text = tuning.NeedsPageText();
  std::size_t start = 0;
  // The text is logged one line at a time. For "a\nb\n" it logs "a" and "b" and then stops,
  // because start has reached the end, so the closing line break adds no empty line.
  while (start < text.size()) {
    std::size_t const end = text.find('\n', start);
    std::string const line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Log().LogText(kChannel, 0u, line.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The shared instance outlives this call, so the need pointer must not stay in it.
  tuning.CloseNeedsPage();
}

}  // namespace yarvo::orvelgameobjects
