#include "orvelgameobjects/Settlement.h"

#include <algorithm>
#include <cstring>

#include "../World/KindOfName.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "../World/RecordBounds.h"
#include "os/ByteOrder.h"
#include "playcore/ScriptSimObject.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

// Version 10 appends the script-fixed prices, so that a loaded world (and a joiner, who loads
// the world) prices goods as the world that was saved.
YARVO_IMPLEMENT_CLASS(cl_Settlement, cl_OrvelObject, 10)

namespace {

constexpr char const* kSyncFile = "SourceCode\\SimObjects\\Settlement";
constexpr unsigned kSyncLineRandomBuilding = 780;

constexpr int kServantBytes = 12;     // i32 sim ID, u32 behaviour hash, u32 profession
constexpr int kFixedPriceBytes = 16;  // i32 item, f32 in, f32 out, i32 minutes

}  // namespace

cl_Settlement::cl_Settlement() = default;

cl_Settlement::~cl_Settlement() {
  if (m_bInitialized) playcore::cl_ScriptSimObject::CleanUp();
}

cl_Market const* cl_Settlement::GetLocalMarket() const {
  return yarvo::DynamicCast<cl_Market>(FindChild("Market"));
}

cl_Market* cl_Settlement::GetLocalMarket() {
  return yarvo::DynamicCast<cl_Market>(FindChild("Market"));
}

// ---- life in the world ----

bool cl_Settlement::Init(playcore::cl_SimWorld* world,
                         kernel::cl_PropertyHolder const* properties) {
  if (m_bInitialized) return false;
  auto* orvelWorld = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(world));
  playcore::cl_SimObject* terrain = orvelWorld ? orvelWorld->GetTerrain() : nullptr;
  if (!terrain) return false;
  m_bInitialized = true;
  cl_OrvelObject::Init(world, properties);
  SetName("City");
  // The name a loaded town shows is its node's: a town that was never saved shows the same.
  SetObjectName(GetName());
  cl_SmartPointer<playcore::cl_SimObject> buildings = new playcore::cl_SimObject();
  buildings->SetName("Buildings");
  AddChild(*buildings);
  terrain->AddChild(*this);
  // A town stands on the terrain, as a loaded one does: otherwise its first savegame would
  // differ from the one it writes once loaded.
  SetMoveArea(terrain, true);
  return true;
}

bool cl_Settlement::CleanUp() {
  // A loaded calendar's record may name this town as its settlement, while the town holds the
  // calendar: a loop of counted references outside the node tree, which the world's end must
  // break whether or not the town was ever set up.
  if (m_spSchedule) m_spSchedule->SetSettlement(nullptr);
  if (!m_bInitialized) return false;
  playcore::cl_ScriptSimObject::CleanUp();
  m_bInitialized = false;
  return true;
}

kernel::cl_CoreNode* cl_Settlement::GetTerrain() const {
  st_ObjectCreateStruct const* terrain = cl_ClassRegistrar::FindCreateStruct("cl_Terrain");
  return terrain ? GetNearestAncestorByType(static_cast<int>(*terrain)) : nullptr;
}

// ---- pings ----

void cl_Settlement::Ping5Minutes() {
  cl_OrvelObject::Ping5Minutes();
  if (!m_bKontor) {
    if (m_spOfficeTree) m_spOfficeTree->Ping5Minutes();
    if (m_spCourt) m_spCourt->ProcessCases();
    PenaltyCheck();
    CountDownFixedPrices(5);
  }
  // A trading post's calendar is served too.
  if (m_spSchedule) m_spSchedule->Ping5Minutes();
}

void cl_Settlement::PingHour() {
  if (m_bKontor) return;
  CheckCitizen(-1);
  CheckHabitationSize();
  if (m_iCrimeRate > 0) --m_iCrimeRate;
  UpdateCityLevel();
  CheckOfficeServants();
  RunCityHourScript();
}

void cl_Settlement::CountDownFixedPrices(int minutes) {
  for (auto entry = m_FixedPrices.begin(); entry != m_FixedPrices.end();) {
    st_FixedPrice& price = entry->second;
    bool expired = false;
    if (price.minutes > 0) {
      price.minutes -= minutes;
      expired = price.minutes < 1;
    } else {
      expired = price.in < 0.0f && price.out < 0.0f;
    }
    entry = expired ? m_FixedPrices.erase(entry) : std::next(entry);
  }
}

// ---- money, crime, fixed prices ----

bool cl_Settlement::ChangeMoney(float amount, char const* /*category*/, bool force) {
  if (amount <= 0.0f && !force && m_fMoney + amount < 0.0f) return false;
  m_fMoney += amount;
  return true;
}

void cl_Settlement::ModifyCrimeRate(int delta) {
  long long const rate = static_cast<long long>(m_iCrimeRate) + delta;
  m_iCrimeRate = static_cast<int32_t>(std::clamp(rate, 0LL, 100LL));
}

void cl_Settlement::SetCourt(cl_Court* court) {
  if (m_spCourt.Get() != court) m_spCourt = court;
}

void cl_Settlement::SetItemPrice(int item, float in, float out, int minutes) {
  m_FixedPrices[item] = st_FixedPrice{in, out, minutes};
}

float cl_Settlement::GetFixedPriceIn(int item) const {
  auto const entry = m_FixedPrices.find(item);
  return entry == m_FixedPrices.end() ? -1.0f : entry->second.in;
}

float cl_Settlement::GetFixedPriceOut(int item) const {
  auto const entry = m_FixedPrices.find(item);
  return entry == m_FixedPrices.end() ? -1.0f : entry->second.out;
}

// ---- building areas ----

kernel::cl_CoreNode* cl_Settlement::GetBuildings() const { return FindChild("Buildings"); }

kernel::cl_CoreNode* cl_Settlement::GetAreaBuildingsNode() {
  if (!m_pBuildAreas) m_pBuildAreas = FindChild("BuildAreas");
  return m_pBuildAreas;
}

int cl_Settlement::GetAreaBuildingsCount() {
  kernel::cl_CoreNode* areas = GetAreaBuildingsNode();
  return areas ? areas->GetChildCnt() : -1;
}

kernel::cl_CoreNode* cl_Settlement::GetAreaBuildings(int index) {
  kernel::cl_CoreNode* areas = GetAreaBuildingsNode();
  if (!areas || index < 0 || index >= areas->GetChildCnt()) return nullptr;
  kernel::cl_CoreNode* area = areas->GetChildAt(index);
  return IsKindOfName(area, "cl_AreaBuildings") ? area : nullptr;
}

// ---- building queries ----

bool cl_Settlement::Passes(cl_Building const& building, int buildingClass, int type, int level,
                           int sublevel, en_BuyableFlags buyable, bool minLevel) {
  cl_OrvelObject const& object = *BuildingObject(&building);
  if (object.GetState(STATE_DEAD) || object.GetState(STATE_DYING)) return false;
  switch (buyable) {
    case FILTER_IS_BUYABLE:
      if (!BuildingIsBuyable(&building)) return false;
      break;
    case FILTER_ISNOT_BUYABLE:
      if (BuildingIsBuyable(&building)) return false;
      break;
    case FILTER_NO_DYNASTY:
      if (object.GetDynastyId() > 0) return false;
      break;
    case FILTER_HAS_DYNASTY:
      if (object.GetDynastyId() < 1) return false;
      break;
    case FILTER_IGNORE:
    default:
      break;
  }
  if (type > 0 && BuildingType(&building) != type) return false;
  if (buildingClass > 0 && BuildingClass(&building) != buildingClass) return false;
  if (level >= 0 &&
      (minLevel ? BuildingLevel(&building) < level : BuildingLevel(&building) != level))
    return false;
  if (sublevel >= 0 && BuildingSubLevel(&building) != sublevel) return false;
  return true;
}

template <class Visit>
bool cl_Settlement::ForEachMatch(int buildingClass, int type, int level, int sublevel,
                                 en_BuyableFlags buyable, bool minLevel, Visit visit) const {
  kernel::cl_CoreNode* buildings = GetBuildings();
  if (!buildings) return false;
  int const count = buildings->GetChildCnt();
  for (int i = 0; i < count; ++i) {
    auto* building = AsBuilding(buildings->GetChildAt(i));
    if (building && Passes(*building, buildingClass, type, level, sublevel, buyable, minLevel))
      visit(building);
  }
  return true;
}

cl_Building* cl_Settlement::GetFirstBuildingOf(int buildingClass, int type, int level, int sublevel,
                                               bool buyableOnly) const {
  cl_Building* first = nullptr;
  ForEachMatch(buildingClass, type, level, sublevel,
               buyableOnly ? FILTER_IS_BUYABLE : FILTER_IGNORE, false, [&](cl_Building* building) {
                 if (!first) first = building;
               });
  return first;
}

bool cl_Settlement::GetBuildings(int buildingClass, int type, int level, int sublevel,
                                 en_BuyableFlags buyable, std::vector<cl_Building*>& out) const {
  return ForEachMatch(buildingClass, type, level, sublevel, buyable, false,
                      [&](cl_Building* building) { out.push_back(building); });
}

int cl_Settlement::GetBuildingsCount(int buildingClass, int type, int level, int sublevel,
                                     en_BuyableFlags buyable, bool minLevel) const {
  int count = 0;
  ForEachMatch(buildingClass, type, level, sublevel, buyable, minLevel,
               [&](cl_Building*) { ++count; });
  return count;
}

cl_Building* cl_Settlement::GetRandomBuilding(int buildingClass, int type, int level, int sublevel,
                                              en_BuyableFlags buyable) {
  playcore::cl_SimWorld* world = GetWorld();
  if (!world) return nullptr;
  std::vector<cl_Building*> matches;
  if (!GetBuildings(buildingClass, type, level, sublevel, buyable, matches) || matches.empty())
    return nullptr;
  int const pick =
      world->WorldRand(static_cast<int>(matches.size()), kSyncFile, kSyncLineRandomBuilding);
  return matches[static_cast<size_t>(std::clamp(pick, 0, static_cast<int>(matches.size()) - 1))];
}

cl_Building* cl_Settlement::GetBuildingByName(char const* name) const {
  kernel::cl_CoreNode* buildings = GetBuildings();
  if (!buildings || !name) return nullptr;
  int const count = buildings->GetChildCnt();
  for (int i = 0; i < count; ++i) {
    auto* building = AsBuilding(buildings->GetChildAt(i));
    if (building && std::strcmp(BuildingObject(building)->GetName(), name) == 0) return building;
  }
  return nullptr;
}

cl_OrvelObject* cl_Settlement::GetSeller(cl_OrvelObject* buyer, int item, int count, int& price) {
  price = 0;
  cl_OrvelObject* best = nullptr;
  int bestPrice = 0;
  if (kernel::cl_CoreNode* buildings = GetBuildings()) {
    int const children = buildings->GetChildCnt();
    for (int i = 0; i < children; ++i) {
      auto* building = AsBuilding(buildings->GetChildAt(i));
      if (!building || !BuildingRecord(building)) continue;
      int const buildingClass = BuildingClass(building);
      if (buildingClass != EN_BUILDINGCLASS_LIVINGROOM &&
          buildingClass != EN_BUILDINGCLASS_WORKSHOP)
        continue;
      cl_Inventory* shelf = BuildingObject(building)->GetInventory(INVENTORY_SELL);
      if (!shelf || shelf->GetItemCnt(item) < count) continue;
      int const offer = shelf->GetAccessPriceTake(item, count, buyer);
      // A shop that refuses the buyer (-1) sells nothing to him, however cheap that reads.
      if (offer < 0) continue;
      if (!best || offer < bestPrice) {
        best = BuildingObject(building);
        bestPrice = offer;
      }
    }
  }
  // The market sells at its buying price when it holds enough; a shop at that price or below
  // keeps the sale, and a market that refuses the goods (-1, a frozen category) sells nothing.
  if (cl_Market* market = GetLocalMarket()) {
    cl_Inventory* stock = market->GetInventory(INVENTORY_STD);
    if (stock && stock->GetItemCnt(item) >= count) {
      int const offer = stock->GetAccessPriceTake(item, count, buyer);
      if (offer >= 0 && (!best || offer < bestPrice)) {
        best = market;
        bestPrice = offer;
      }
    }
  }
  if (best) price = bestPrice;
  return best;
}

// ---- savegame ----

bool cl_Settlement::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  if (m_spCourt) m_spCourt->CollectObjects(stream);
  if (m_spOfficeTree) m_spOfficeTree->CollectObjects(stream);
  if (m_spSchedule) m_spSchedule->CollectObjects(stream);
  return true;
}

bool cl_Settlement::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << m_bWorkerShortage << m_iMaxPeople << static_cast<int32_t>(m_eCityLevel)
         << m_bInitialized;
  stream.WriteLinkID(m_spCourt);
  stream.WriteLinkID(m_spOfficeTree);
  stream << static_cast<int32_t>(m_Servants.size());
  for (st_Servant const& servant : m_Servants) {
    unsigned char bytes[kServantBytes];
    platform::os::PutLE32(bytes, static_cast<uint32_t>(servant.simID));
    platform::os::PutLE32(bytes + 4, servant.behaviourHash);
    platform::os::PutLE32(bytes + 8, servant.profession);
    stream.WriteBuffer(bytes, kServantBytes);
  }
  stream << m_fMoney << m_iCrimeRate << m_bKontor;
  stream.WriteLinkID(m_spSchedule);
  // The fixed prices price the town's goods: a loaded world (and a joiner) must price alike.
  stream << static_cast<int32_t>(m_FixedPrices.size());
  for (auto const& [item, price] : m_FixedPrices)
    stream << item << price.in << price.out << price.minutes;
  return true;
}

bool cl_Settlement::Load(kernel::cl_SerializeStream& stream) {
  m_bPoliticsLinksRead = false;
  m_bScheduleLinkRead = false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // Version 1 kept only the measure object's record.
  if (version < 2) return playcore::cl_MeasureSimObject::Load(stream);
  if (!cl_OrvelObject::Load(stream)) return false;
  // Version 2 kept nothing of its own.
  if (version < 3) return true;

  // Everything is read into locals and taken only when the whole record has been read.
  bool workerShortage = false;
  int32_t maxPeople = 0;
  int32_t cityLevel = 1;
  bool initialized = false;
  if (!record::Holds(stream, 1, 1 + 4 + (version >= 4 ? 4 : 0) + 1 + 4 + 4)) return false;
  stream >> workerShortage >> maxPeople;
  // The town level came with version 4.
  if (version >= 4) stream >> cityLevel;
  stream >> initialized;
  stream.ReadLinkID();
  stream.ReadLinkID();

  std::vector<st_Servant> servants;
  float money = 0.0f;
  // Servants and the treasury came with version 5.
  if (version >= 5) {
    if (stream.BytesLeft() < 4) return false;
    int32_t count = 0;
    stream >> count;
    if (count < 0 || !record::Holds(stream, count, kServantBytes)) return false;
    servants.resize(static_cast<size_t>(count));
    for (st_Servant& servant : servants) {
      unsigned char bytes[kServantBytes];
      if (stream.ReadBuffer(bytes, kServantBytes) != kServantBytes) return false;
      servant.simID = static_cast<int32_t>(platform::os::GetLE32(bytes));
      servant.behaviourHash = platform::os::GetLE32(bytes + 4);
      servant.profession = platform::os::GetLE32(bytes + 8);
    }
    if (stream.BytesLeft() < 4) return false;
    stream >> money;
  }
  // The crime rate came with version 8, the trading-post flag with 9.
  int32_t crimeRate = 0;
  bool kontor = false;
  if (version >= 8) {
    if (stream.BytesLeft() < 4) return false;
    stream >> crimeRate;
  }
  if (version >= 9) {
    if (stream.BytesLeft() < 1) return false;
    stream >> kontor;
  }
  // Version 7 brought the schedule's link; older files keep the schedule the constructor made.
  if (version >= 7) {
    if (stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();
  }
  // Version 10 brought the fixed prices; older files have none.
  std::map<int32_t, st_FixedPrice> fixedPrices;
  if (version >= 10) {
    if (stream.BytesLeft() < 4) return false;
    int32_t count = 0;
    stream >> count;
    if (count < 0 || !record::Holds(stream, count, kFixedPriceBytes)) return false;
    for (int32_t i = 0; i < count; ++i) {
      int32_t item = 0;
      st_FixedPrice price;
      stream >> item >> price.in >> price.out >> price.minutes;
      fixedPrices[item] = price;
    }
  }

  m_bWorkerShortage = workerShortage;
  m_iMaxPeople = maxPeople;
  m_eCityLevel = static_cast<en_CityLevel>(std::clamp(cityLevel, 1, 6));
  m_bInitialized = initialized;
  m_Servants = std::move(servants);
  m_fMoney = money;
  m_iCrimeRate = std::clamp(crimeRate, 0, 100);
  m_bKontor = kontor;
  m_FixedPrices = std::move(fixedPrices);
  m_bPoliticsLinksRead = true;
  m_bScheduleLinkRead = version >= 7;
  return true;
}

bool cl_Settlement::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  // A town is its own settlement: a town named in its record would only hold towns in a loop
  // that is never freed.
  SetSettlement(nullptr);
  // A link that names no object of the right class leaves the member empty.
  if (m_bPoliticsLinksRead) {
    m_spCourt = yarvo::DynamicCast<cl_Court>(stream.LinkSerializeable());
    m_spOfficeTree = yarvo::DynamicCast<cl_OfficeTree>(stream.LinkSerializeable());
    m_bPoliticsLinksRead = false;
  }
  // Only a schedule replaces the one the constructor made, and it serves this town.
  if (m_bScheduleLinkRead) {
    if (auto* schedule = yarvo::DynamicCast<cl_SettlementSchedule>(stream.LinkSerializeable())) {
      m_spSchedule = schedule;
      m_spSchedule->Init(this);
    }
    m_bScheduleLinkRead = false;
  }
  return true;
}

bool cl_Settlement::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  // The game object's own steps (the stock and hometown of old records) and the framework's
  // below it (the loaded properties taking their place, the measure set-up) come first: a town
  // without them would not be the town that was saved.
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  // Records without a shown name take the node's; a saved name is kept as it was.
  if (GetObjectName().IsEmpty()) SetObjectName(GetName());
  if (GetWorld() && GetMoveAreaID() == -1) {
    auto* world = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(GetWorld()));
    playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
    // A world without its outdoor world (a headless or partial one) still loads its towns;
    // they stay without a move area.
    if (!terrain) {
      services::cl_LogSystem::GetInstance()->LogMessage(
          "Subsystem", services::EN_LOG_MESSAGE_WARNING,
          "cl_Settlement::PostLoadObjects: the world has no terrain");
      return true;
    }
    SetMoveArea(terrain, true);
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
