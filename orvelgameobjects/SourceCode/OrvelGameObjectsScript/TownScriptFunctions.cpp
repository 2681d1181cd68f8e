// The main binding's functions for towns and trading posts: their level, markets, fixed prices,
// crime rate, servants, schedule of events, their buildings and new ones, crowded places and the
// black board of public notices.
#include <string>
#include <vector>

#include "ScriptTables.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Position.h"
#include "playcore/TextSystem.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

// Lets the SettlementEventGetTime row demand a schedule event as its first argument. The function
// dereferences that argument without a null test, so it depends on this role having been applied
// before it runs.
st_AliasRole const kSettlementEvent{"SettlementEvent", &NarrowTo<cl_SettlementEvent>};

// Keeps the converted string in a local so that its buffer is still alive while it is copied. A
// null buffer becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string TownScriptFunctionsUtf8(kernel::cl_UnicodeString const& text) {
  kernel::cl_String const utf8 = text.ToUtf8();
  return utf8.GetBuffer() ? utf8.GetBuffer() : "";
}

// Takes any object and asks it for its settlement, so a caller may be given a building or a sim
// instead of the town itself. Null covers both a missing object and one that reports no
// settlement, and each caller has to handle it.
cl_Settlement* SettlementOf(cl_Call& call, int index) {
  auto* object = call.Get<cl_OrvelObject>(index);
  return object ? object->GetSettlement() : nullptr;
}

// The building selectors from argument `first` on: class, type, level, sublevel, buyable.
struct st_Selectors {
  // A selector that the script leaves out stays at -1, and the value reaches the settlement's
  // search unchanged.
  int m_Class = -1;
  int m_Type = -1;
  int m_Level = -1;
  int m_SubLevel = -1;
  en_BuyableFlags m_Buyable = FILTER_IGNORE;
};

// Reads five arguments in a row, so the caller's next argument sits at first + 5. With first = 2
// the prefix of CityGetBuildings is argument 7; with first = 3 the result alias of
// CityGetNearestBuilding is argument 8. Another selector would shift all of these.
st_Selectors ReadSelectors(cl_Call& call, int first) {
  st_Selectors out;
  out.m_Class = call.GetInt(first, -1);
  out.m_Type = call.GetInt(first + 1, -1);
  out.m_Level = call.GetInt(first + 2, -1);
  out.m_SubLevel = call.GetInt(first + 3, -1);
  int const buyable = call.GetInt(first + 4, FILTER_IGNORE);
  // The range is tested before the cast, so a number outside the two end values silently turns
  // into FILTER_IGNORE instead of an invalid enumerator. The script gets no report of it.
  out.m_Buyable = buyable >= FILTER_IS_BUYABLE && buyable <= FILTER_HAS_DYNASTY
                      ? static_cast<en_BuyableFlags>(buyable)
                      : FILTER_IGNORE;
  return out;
}

// Fills `out` and passes on the search's own result. CityGetBuildings branches on that result,
// while the counting and nearest-building functions look only at the list.
bool Matches(cl_Settlement& settlement, st_Selectors const& s, std::vector<cl_Building*>& out) {
  return settlement.GetBuildings(s.m_Class, s.m_Type, s.m_Level, s.m_SubLevel, s.m_Buyable, out);
}

// ---- the settlement and its state

void GetSettlement(cl_Call& call) { call.HandBack(2, SettlementOf(call, 1)); }

// An object without a settlement answers -1, the same value the table row lists for failure, so a
// script can't tell the two cases apart.
void GetSettlementID(cl_Call& call) {
  cl_Settlement* settlement = SettlementOf(call, 1);
  call.PushNumber(settlement ? settlement->GetID() : -1);
}

void GetNearestSettlement(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.HandBack(2, world ? world->GetNearestSettlement(call.Get<kernel::cl_CoreNode>(1)) : nullptr);
}

// Like the other functions whose row says Alias(kSettlement), this one dereferences the settlement
// without a null test. Loosening the row's argument to an optional one would need a test here.
void CityIsKontor(cl_Call& call) { call.PushBool(call.Get<cl_Settlement>(1)->IsKontor()); }

void CityGetLevel(cl_Call& call) { call.PushNumber(call.Get<cl_Settlement>(1)->GetCityLevel()); }

void CityLevel2Label(cl_Call& call) {
  call.PushString(cl_OrvelWorld::en_CityLevel2Label(static_cast<en_CityLevel>(call.GetInt(1))));
}

void CityGetCitizenCount(cl_Call& call) {
  call.PushNumber(call.Get<cl_Settlement>(1)->GetRealCitizenCount());
}

// CityGetDynastyCharList(alias Settlement, string ListAlias): the list made or emptied, then the
// members of every dynasty that live in the settlement. Pushes nothing.
void CityGetDynastyCharList(cl_Call& call) {
  auto* settlement = call.Get<cl_Settlement>(1);
  // The list is obtained before the world and the dynasties are tested, so a town without a world
  // leaves the script with an empty list and not with the entries of an earlier call.
  kernel::cl_CoreNode* list = ObtainList(call, 2);
  cl_OrvelWorld* world = settlement->GetOrvelWorld();
  auto* dynasties =
      world ? world->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs)) : nullptr;
  if (!list || !dynasties) return;
  for (cl_OrvelObject* object : *dynasties) {
    auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
    // The cast result is tested in the loop condition, so an object that is no dynasty is skipped
    // without a separate branch.
    for (int i = 0; dynasty && i < dynasty->GetMemberCount(); ++i) {
      cl_OrvelObject* member = SimObject(dynasty->GetMember(i));
      // Membership is decided by comparing settlement pointers, so a dynasty spread over two towns
      // contributes only the members who belong to this one.
      if (member && member->GetSettlement() == settlement) AddToList(list, member, false);
    }
  }
}

void CityGetCrimeRate(cl_Call& call) {
  call.PushNumber(call.Get<cl_Settlement>(1)->GetCrimeRate());
}

// Reads the rate back after the change instead of adding up the numbers here, so the answer is
// what the settlement really holds.
void CityModifyCrimeRate(cl_Call& call) {
  auto* settlement = call.Get<cl_Settlement>(1);
  settlement->ModifyCrimeRate(call.GetInt(2));
  call.PushNumber(settlement->GetCrimeRate());
}

void CityGetMaxWorkerhutLevel(cl_Call& call) {
  call.PushNumber(call.Get<cl_Settlement>(1)->GetMaxWorkerhutLevel());
}

void CitySetMaxWorkerhutLevel(cl_Call& call) {
  // A missing level becomes -1 and fails the same test as 0 or a negative level: the answer is
  // false and the settlement is left as it was.
  int const level = call.GetInt(2, -1);
  if (level < 1) return call.PushBool(false);
  call.Get<cl_Settlement>(1)->SetMaxWorkerhutLevel(level);
  call.PushBool(true);
}

// CitySetFixedPrice(alias Object, item Item, [float Buy = -1], [float Sell = -1],
// [float Hours = -1]): the duration in whole game minutes, rounded half up; the default hands
// over -59, which the settlement keeps without time limit.
void CitySetFixedPrice(cl_Call& call) {
  // The first argument may be any object in the town, because the price is set on the settlement
  // that object reports.
  cl_Settlement* settlement = SettlementOf(call, 1);
  int const item = call.GetID(2);
  if (!settlement || item < 1) return call.PushBool(false);
  // The cast truncates toward zero after the half is added. For 0.01 hours that is 0.6 + 0.5 =
  // 1.1, so 1 minute; for 1.5 hours 90.5 gives 90. The default of -1 gives -60 + 0.5 = -59.5,
  // which truncates to -59 and not to -60.
  int const minutes = static_cast<int>(call.GetFloat(5, -1.0f) * 60.0f + 0.5f);
  settlement->SetItemPrice(item, call.GetFloat(3, -1.0f), call.GetFloat(4, -1.0f), minutes);
  call.PushBool(true);
}

void CityGetLocalMarket(cl_Call& call) {
  call.HandBack(2, call.Get<cl_Settlement>(1)->GetLocalMarket());
}

// CityGetSeller(alias Settlement, alias Object Buyer, item Item, int Count, string ResultAlias):
// the price the buyer pays the cheapest seller, who is handed back.
void CityGetSeller(cl_Call& call) {
  // Both failures, an item below 1 and no seller found, answer -1 before the result alias is
  // stored. A script must therefore test the price before it uses the alias.
  int const item = call.GetID(3);
  if (item < 1) return call.PushNumber(-1);
  int price = 0;
  cl_OrvelObject* seller = call.Get<cl_Settlement>(1)->GetSeller(call.Get<cl_OrvelObject>(2), item,
                                                                 call.GetInt(4), price);
  if (!seller) return call.PushNumber(-1);
  call.StoreAlias(5, seller);
  call.PushNumber(price);
}

// The servants of the profession (0: all) in record order.
std::vector<st_Servant const*> Servants(cl_Settlement& settlement, int profession) {
  // Holds pointers to the servant records and no copies, so the result has to be used before the
  // settlement's records change. Both callers use it at once and drop it.
  std::vector<st_Servant const*> out;
  for (st_Servant const& servant : settlement.GetServants())
    if (profession == 0 || static_cast<int>(servant.profession) == profession)
      out.push_back(&servant);
  return out;
}

// Counts with the same filter that CityGetServant indexes, so for one profession the valid indices
// run from 0 to this count minus 1.
void CityGetServantCount(cl_Call& call) {
  call.PushNumber(
      static_cast<double>(Servants(*call.Get<cl_Settlement>(1), call.GetInt(2, 0)).size()));
}

// CityGetServant(alias Settlement, int Index, [int Profession = 0], string ResultAlias)
void CityGetServant(cl_Call& call) {
  auto* settlement = call.Get<cl_Settlement>(1);
  // The index is a position in the filtered list and not in the settlement's records. With
  // professions 3, 5, 3 and a filter of 3, index 1 is the third record. A missing index becomes -1
  // and answers false.
  int const index = call.GetInt(2, -1);
  std::vector<st_Servant const*> const servants = Servants(*settlement, call.GetInt(3, 0));
  if (index < 0 || index >= static_cast<int>(servants.size())) return call.PushBool(false);
  cl_OrvelWorld* world = settlement->GetOrvelWorld();
  // A record stores only the sim's ID, so the sim has to be looked up in the world; without a
  // world, null is handed back.
  call.HandBack(
      4, world ? world->GetObjectByID(servants[static_cast<std::size_t>(index)]->simID) : nullptr);
}

// ---- the settlement's schedule

void CityGetNumEvents(cl_Call& call) {
  cl_SettlementSchedule* schedule = call.Get<cl_Settlement>(1)->GetSchedule();
  call.PushNumber(schedule ? schedule->GetNumEvents() : 0);
}

void CityGetEventText(cl_Call& call) {
  cl_SettlementSchedule* schedule = call.Get<cl_Settlement>(1)->GetSchedule();
  if (!schedule) return call.PushString("invalid event index");
  // The temporary string lives until the end of this statement, so the pointer from c_str() is
  // valid during the push but must not be kept in a variable across statements.
  call.PushString(TownScriptFunctionsUtf8(schedule->GetEventText(call.GetInt(2))).c_str());
}

void SettlementEventGetTime(cl_Call& call) {
  call.PushNumber(call.Get<cl_SettlementEvent>(1)->GetDate().GetTotal());
}

// ---- buildings of a town

void CityGetBuildingCount(cl_Call& call) {
  // The search result is ignored because a failed search and an empty one both count as the size
  // of the list, which starts out empty.
  std::vector<cl_Building*> found;
  Matches(*call.Get<cl_Settlement>(1), ReadSelectors(call, 2), found);
  call.PushNumber(static_cast<double>(found.size()));
}

// CityGetBuildings(alias Settlement, selectors, string Prefix): "<Prefix><n>" from 0 without gaps.
void CityGetBuildings(cl_Call& call) {
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  // A script can get two kinds of negative answer: false when it has no data holder to put aliases
  // in, and the number 0 when no building matches.
  if (!holder) return call.PushBool(false);
  std::vector<cl_Building*> found;
  if (!Matches(*call.Get<cl_Settlement>(1), ReadSelectors(call, 2), found))
    return call.PushNumber(0);
  char const* prefix = call.GetString(7);
  int handed = 0;
  for (cl_Building* building : found) {
    // The number in the name is the count handed out so far, which grows only after an alias is
    // added. Prefix "B" and three buildings give B0, B1, B2 and the answer 3. Nothing here removes
    // aliases left by an earlier, longer result, so the script has to go by the answer.
    std::string const name = prefix + std::to_string(handed);
    // The first refused name ends the loop, so the answer may be smaller than the number of
    // matches but always equals the number of aliases added.
    if (!call.AcceptAliasName(name.c_str())) break;
    holder->AddAlias(name.c_str(), building, false);
    ++handed;
  }
  call.PushNumber(handed);
}

// CityGetNearestBuilding(alias Settlement, alias Sim, selectors, string ResultAlias): of equal
// distances the first found.
void CityGetNearestBuilding(cl_Call& call) {
  std::vector<cl_Building*> found;
  Matches(*call.Get<cl_Settlement>(1), ReadSelectors(call, 3), found);
  services::cl_Vector3 const& from = SimObject(AsSim(call.GetObject(2)))->GetPosition();
  cl_Building* nearest = nullptr;
  float best = 0.0f;
  for (cl_Building* building : found) {
    services::cl_Vector3 const& at = building->GetPosition();
    float const dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
    // Comparing squared distances gives the same order as real ones and saves the square root. All
    // three axes count, so a difference in height makes a building farther away.
    float const squared = dx * dx + dy * dy + dz * dz;
    // The null test takes the first building whatever its distance; without it the starting value
    // of 0 would beat every candidate. The strict comparison keeps the earlier building on a tie.
    if (!nearest || squared < best) {
      nearest = building;
      best = squared;
    }
  }
  call.HandBack(8, nearest);
}

// The settlement makes the choice itself, so no list is built here. The alias is argument 7,
// directly after the five selectors that begin at 2.
void CityGetRandomBuilding(cl_Call& call) {
  st_Selectors const s = ReadSelectors(call, 2);
  call.HandBack(7, call.Get<cl_Settlement>(1)->GetRandomBuilding(s.m_Class, s.m_Type, s.m_Level,
                                                                 s.m_SubLevel, s.m_Buyable));
}

void CityGetBuildingByName(cl_Call& call) {
  call.HandBack(3, call.Get<cl_Settlement>(1)->GetBuildingByName(call.GetString(2)));
}

// Workshops (class 2) of the character class whose religion is none or `religion` (any when
// `anyReligion`).
std::vector<cl_Building*> Workshops(cl_Settlement& settlement, int characterClass, int religion,
                                    bool anyReligion, en_BuyableFlags buyable) {
  std::vector<cl_Building*> found, out;
  // The settlement's search takes no character class or religion, so it narrows by building class
  // and buyable state and the loop below does the rest.
  settlement.GetBuildings(2, -1, -1, -1, buyable, found);
  for (cl_Building* building : found) {
    if (building->GetCharacterClassType() != characterClass) continue;
    int const own = building->GetReligion();
    // A workshop's own -1 means it has no religion and suits everyone. For religion 1, workshops
    // with -1 or 1 pass and one with 0 is dropped. If `religion` is itself -1 and `anyReligion` is
    // false, only workshops without a religion remain.
    if (anyReligion || own == -1 || own == religion) out.push_back(building);
  }
  return out;
}

// Applies the range rule of ReadSelectors to a single argument, for functions that take no other
// selectors. The two must stay in step, or the same number would filter differently from one
// function to the next.
en_BuyableFlags BuyableOf(cl_Call& call, int index) {
  int const buyable = call.GetInt(index, FILTER_IGNORE);
  return buyable >= FILTER_IS_BUYABLE && buyable <= FILTER_HAS_DYNASTY
             ? static_cast<en_BuyableFlags>(buyable)
             : FILTER_IGNORE;
}

// CityGetBuildingForCharacter(alias Settlement, int Class or alias Sim, [int Buyable], string
// ResultAlias): a sim gives its class, and the workshop must share its religion or have none.
void CityGetBuildingForCharacter(cl_Call& call) {
  lua_State* state = call.GetState();
  int characterClass = -1;
  int religion = -1;
  bool anyReligion = true;
  // Tests the actual Lua type, because lua_isnumber would also accept a string of digits and a
  // sim's alias such as "12" would then be read as a class.
  if (lua_type(state, 2) == LUA_TNUMBER) {
    characterClass = call.GetInt(2);
  } else {
    char const* name = call.GetString(2, nullptr);
    playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
    // The row declares this argument as kAny, so the alias is resolved by hand. A missing name, a
    // missing holder and an alias of something other than a sim all end in the same report and
    // false.
    cl_Sim* sim = name && holder ? AsSim(holder->GetAlias(name)) : nullptr;
    if (!sim) {
      call.Report("wrong parameter 2 - 'number' or 'alias' of a sim expected.");
      return call.PushBool(false);
    }
    characterClass = static_cast<int>(SimCharacterClass(sim));
    cl_CharacterSystem* character = SimCharacterSystem(sim);
    // A sim without a character system gets religion -1 with `anyReligion` off, which limits it to
    // workshops that have no religion.
    religion = character ? character->GetReligion() : -1;
    anyReligion = false;
  }
  std::vector<cl_Building*> const found = Workshops(*call.Get<cl_Settlement>(1), characterClass,
                                                    religion, anyReligion, BuyableOf(call, 3));
  // The first match in the settlement's own order is handed back, with no preference for distance
  // or price.
  call.HandBack(4, found.empty() ? nullptr : found.front());
}

// Always applies the religion rule, so leaving the religion out counts only workshops without one.
// CityGetBuildingForCharacter called with a class number accepts any religion, so it can find a
// workshop where this count is 0.
void CityGetBuildingCountForCharacter(cl_Call& call) {
  std::vector<cl_Building*> const found = Workshops(*call.Get<cl_Settlement>(1), call.GetInt(2),
                                                    call.GetInt(3, -1), false, BuyableOf(call, 4));
  call.PushNumber(static_cast<double>(found.size()));
}

// CityBuildNewBuilding(alias Settlement, int Proto, [alias Sim Owner], string ResultAlias,
// [alias Node Place], [int MaxDistance = -1]): a MaxDistance needs a Place with a position.
void CityBuildNewBuilding(cl_Call& call) {
  auto* settlement = call.Get<cl_Settlement>(1);
  int const proto = call.GetInt(2, -1);
  cl_Sim* owner = AsSim(call.GetObject(3));
  auto* place = call.Get<kernel::cl_CoreNode>(5);
  int const maxDistance = call.GetInt(6, -1);
  cl_OrvelWorld* world = settlement->GetOrvelWorld();
  // An alias argument that is present but unusable stops the call here. If this were found out
  // later, the building would already stand and the script would have no handle to it.
  if (call.Has(4) && !call.GetAliasName(4)) return call.PushBool(false);
  if (!world || proto == -1 || !settlement->GetAreaBuildingsNode()) return call.PushBool(false);
  t_BuildBuilding order;
  // Fills `order` with the chosen site, which both the distance test and the construction below
  // use. Without an owner the search gets a null dynasty.
  if (!settlement->FindBuildingPosition(owner ? SimObject(owner)->GetDynasty() : nullptr, proto,
                                        place, order))
    return call.PushBool(false);
  // The limit only accepts or rejects the site already chosen; no nearer one is searched for. It
  // is measured from Place, whose position the world has to supply.
  if (maxDistance != -1) {
    services::cl_Vector3 from;
    if (!place || !world->GetPosition(place, from)) return call.PushBool(false);
    float const dx = order.position.x - from.x, dy = order.position.y - from.y,
                dz = order.position.z - from.z;
    float const limit = static_cast<float>(maxDistance);
    // A negative limit other than -1 is refused by itself, because squaring would turn -5 into a
    // limit of 5. The boundary is allowed: with MaxDistance 100, an offset of 60, 80, 0 gives
    // 10000, which is not above 10000.
    if (maxDistance < 0 || dx * dx + dy * dy + dz * dz > limit * limit) return call.PushBool(false);
  }
  // Construction comes after all the tests, so each earlier false leaves the town without a new
  // building.
  cl_Building* building = world->BuildNewBuilding(order, owner, true);
  if (!building) return call.PushBool(false);
  if (call.Has(4)) call.StoreAlias(4, building);
  call.PushBool(true);
}

// ---- places and the black board

// CityFindCrowdedPlace(alias Settlement, alias Sim, string ResultAlias): a new position on the
// terrain where most hireable sims stand; their count.
void CityFindCrowdedPlace(cl_Call& call) {
  auto* settlement = call.Get<cl_Settlement>(1);
  cl_OrvelWorld* world = settlement->GetOrvelWorld();
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  // Everything needed to hand over the result is tested first, so no position node is created that
  // the script could not reach.
  if (!holder || !world || !call.GetAliasName(3)) return call.PushNumber(0);
  services::cl_Vector3 place;
  int const count = settlement->FindCrowdedPlace(AsSim(call.GetObject(2)), place);
  // Without a crowd the answer is 0 and no position is created, so `place` is read only after a
  // successful search.
  if (count < 1) return call.PushNumber(0);
  playcore::cl_SimObject* terrain = world->GetTerrain();
  cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position();
  position->SetPosition(place);
  position->SetMoveAreaID(terrain ? terrain->GetID() : 0);
  // The position is attached to the script's data holder because the local smart pointer ends with
  // this function, while the script goes on using the alias.
  holder->AddChild(*position);
  call.StoreAlias(3, position);
  call.PushNumber(count);
}

// The slots run from 0 to 3, and each is a property on the board's building.
constexpr int kPamphletSlots = 4;

// Adding and removing both build the property name here, so slot 2 is "Pamphlet2" for both.
// Pamphlets already stored under another form of the name would no longer be found.
std::string PamphletName(int slot) { return "Pamphlet" + std::to_string(slot); }

// BlackBoardAddPamphlet(alias Building, alias Sim, string Label): the label's text, two line
// breaks and the author's signature in the first free slot. The label is a text of the text
// system, never a format of ours.
void BlackBoardAddPamphlet(cl_Call& call) {
  auto* board = call.Get<cl_Building>(1);
  cl_OrvelObject* author = SimObject(AsSim(call.GetObject(2)));
  // Slots are not moved up after a removal, so the search takes the lowest gap: with 0 and 2 in
  // use the next pamphlet goes to 1. A full board answers -1 before any text is made or stored.
  int slot = 0;
  while (slot < kPamphletSlots && board->GetProperty(PamphletName(slot).c_str())) ++slot;
  if (slot == kPamphletSlots) return call.PushNumber(-1);
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  kernel::cl_UnicodeString body, signature;
  std::vector<services::cl_Variant> none;
  texts->MakeText(body, call.GetString(3), nullptr, none);
  // The author's ID is the only argument of the signature, and both %1 placeholders refer to it.
  std::vector<services::cl_Variant> who{
      services::cl_Variant(static_cast<int32_t>(author->GetID()))};
  texts->MakeText(signature, "@L%1ST %1SN", nullptr, who);
  std::string const text =
      TownScriptFunctionsUtf8(body) + "\n\n" + TownScriptFunctionsUtf8(signature);
  board->SetValueString(PamphletName(slot).c_str(), text.c_str());
  // The count is stored beside the slots and has to change with them. The search for a free slot
  // looks at the properties themselves and never at this number.
  board->SetValueInt("PamphletCnt", board->GetValueInt("PamphletCnt") + 1);
  call.PushNumber(slot);
}

void BlackBoardRemovePamphlet(cl_Call& call) {
  auto* board = call.Get<cl_Building>(1);
  // The script's number is cut to a whole slot, so 2.9 means slot 2. It is the number
  // BlackBoardAddPamphlet answered.
  std::string const name = PamphletName(static_cast<int>(call.GetNumber(2)));
  // The count goes down only after a property was really removed, so removing the same slot twice
  // answers false the second time and lowers the count once.
  if (!board->GetProperty(name.c_str()) || !board->RemoveProperty(name.c_str()))
    return call.PushBool(false);
  board->SetValueInt("PamphletCnt", board->GetValueInt("PamphletCnt") - 1);
  call.PushBool(true);
}

// Each row gives the script's name, the run mode, the arguments, the failure values and the
// function. The functions read arguments by fixed position, so inserting one in a row means
// renumbering the indices in its function. An optional argument may stand before a required one,
// as in CityGetServant, where the alias is still argument 4 without a profession.
constexpr st_Function kTownScriptFunctionsFunctions[] = {
    // the settlement and its state
    {"GetSettlement", EN_RUN_READER, {Alias(kObject), kString}, {kFalse}, GetSettlement},
    {"GetSettlementID", EN_RUN_READER, {Alias(kObject)}, {Number(-1)}, GetSettlementID},
    {"GetNearestSettlement",
     EN_RUN_READER,
     {Alias(kNode), kString},
     {kFalse},
     GetNearestSettlement},
    {"CityIsKontor", EN_RUN_READER, {Alias(kSettlement)}, {kFalse}, CityIsKontor},
    {"CityGetLevel", EN_RUN_READER, {Alias(kSettlement)}, {Number(-1)}, CityGetLevel},
    {"CityLevel2Label", EN_RUN_READER, {kInt}, {Text("")}, CityLevel2Label},
    {"CityGetCitizenCount", EN_RUN_READER, {Alias(kSettlement)}, {Number(-1)}, CityGetCitizenCount},
    {"CityGetDynastyCharList",
     EN_RUN_READER,
     {Alias(kSettlement), kString},
     {},
     CityGetDynastyCharList},
    {"CityGetCrimeRate", EN_RUN_READER, {Alias(kSettlement)}, {Number(-1)}, CityGetCrimeRate},
    {"CityModifyCrimeRate",
     EN_RUN_WORLD,
     {Alias(kSettlement), kInt},
     {Number(-1)},
     CityModifyCrimeRate},
    {"CityGetMaxWorkerhutLevel",
     EN_RUN_READER,
     {Alias(kSettlement)},
     {Number(-1)},
     CityGetMaxWorkerhutLevel},
    {"CitySetMaxWorkerhutLevel",
     EN_RUN_WORLD,
     {Alias(kSettlement), kOptInt},
     {kFalse},
     CitySetMaxWorkerhutLevel},
    {"CitySetFixedPrice",
     EN_RUN_WORLD,
     {Alias(kObject), Name(kItemName), kOptFloat, kOptFloat, kOptFloat},
     {kFalse},
     CitySetFixedPrice},
    {"CityGetLocalMarket",
     EN_RUN_READER,
     {Alias(kSettlement), kString},
     {kFalse},
     CityGetLocalMarket},
    {"CityGetSeller",
     EN_RUN_READER,
     {Alias(kSettlement), Alias(kObject), Name(kItemName), kInt, kString},
     {Number(-1)},
     CityGetSeller},
    {"CityGetServantCount",
     EN_RUN_READER,
     {Alias(kSettlement), kOptInt},
     {Number(0)},
     CityGetServantCount},
    {"CityGetServant",
     EN_RUN_READER,
     {Alias(kSettlement), kOptInt, kOptInt, kString},
     {kFalse},
     CityGetServant},
    // the schedule
    {"CityGetNumEvents", EN_RUN_READER, {Alias(kSettlement)}, {Number(0)}, CityGetNumEvents},
    {"CityGetEventText",
     EN_RUN_READER,
     {Alias(kSettlement), kInt},
     {Text("invalid event index")},
     CityGetEventText},
    {"SettlementEventGetTime",
     EN_RUN_READER,
     {Alias(kSettlementEvent)},
     {Number(0)},
     SettlementEventGetTime},
    // buildings of a town
    {"CityGetBuildingCount",
     EN_RUN_READER,
     {Alias(kSettlement), kOptInt, kOptInt, kOptInt, kOptInt, kOptInt},
     {Number(0)},
     CityGetBuildingCount},
    {"CityGetBuildings",
     EN_RUN_READER,
     {Alias(kSettlement), kOptInt, kOptInt, kOptInt, kOptInt, kOptInt, kString},
     {kFalse},
     CityGetBuildings},
    {"CityGetNearestBuilding",
     EN_RUN_READER,
     {Alias(kSettlement), Alias(kSim), kOptInt, kOptInt, kOptInt, kOptInt, kOptInt, kString},
     {kFalse},
     CityGetNearestBuilding},
    {"CityGetRandomBuilding",
     EN_RUN_WORLD,
     {Alias(kSettlement), kOptInt, kOptInt, kOptInt, kOptInt, kOptInt, kString},
     {kFalse},
     CityGetRandomBuilding},
    {"CityGetBuildingByName",
     EN_RUN_READER,
     {Alias(kSettlement), kString, kString},
     {kFalse},
     CityGetBuildingByName},
    {"CityGetBuildingForCharacter",
     EN_RUN_READER,
     {Alias(kSettlement), kAny, kOptInt, kString},
     {kFalse},
     CityGetBuildingForCharacter},
    {"CityGetBuildingCountForCharacter",
     EN_RUN_READER,
     {Alias(kSettlement), kInt, kOptInt, kOptInt},
     {Number(0)},
     CityGetBuildingCountForCharacter},
    {"CityBuildNewBuilding",
     EN_RUN_WORLD,
     {Alias(kSettlement), kOptInt, OptAlias(kSim), kOptString, OptAlias(kNode), kOptInt},
     {kFalse},
     CityBuildNewBuilding},
    // places and the black board
    {"CityFindCrowdedPlace",
     EN_RUN_READER,
     {Alias(kSettlement), Alias(kSim), kString},
     {Number(0)},
     CityFindCrowdedPlace},
    {"BlackBoardAddPamphlet",
     EN_RUN_WORLD,
     {Alias(kBuilding), Alias(kSim), kString},
     {Number(-1)},
     BlackBoardAddPamphlet},
    {"BlackBoardRemovePamphlet",
     EN_RUN_WORLD,
     {Alias(kBuilding), kNumber},
     {kFalse},
     BlackBoardRemovePamphlet},
};

}  // namespace

// The span refers to the table without copying it. The table has static storage, so the span stays
// valid for as long as the program runs.
std::span<st_Function const> GetTownFunctions() { return kTownScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script
