// The functions through which measures and quest scripts talk to the player: dialogue boxes,
// news, quick, system and measure messages, overhead symbols, the measure and state icons of an
// object, its highlight and a building's flags (models of this peer's display). The HUD shows a
// message only on the peer whose player it concerns, so messages and symbols are local
// presentation; what a message leaves in the world (a measure waiting for the answer, the speaker
// in the measure's clean-up, icons, highlights and flags) is changed only where every peer changes
// it alike.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ScriptTables.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

// The destination that names every player.
constexpr char kAll[] = "All";

// The first argument names every player: the string "All", exactly.
bool IsAll(cl_Call const& call) {
  return lua_type(call.GetState(), 1) == LUA_TSTRING &&
         std::strcmp(lua_tostring(call.GetState(), 1), kAll) == 0;
}

// A row whose first argument is "All" or an alias: false, reported, when it is neither.
bool ReadDestination(cl_Call& call, cl_OrvelObject*& destination) {
  destination = nullptr;
  if (IsAll(call)) return true;
  destination = call.Get<cl_OrvelObject>(1);
  if (destination) return true;
  call.Report("no alias object with the name %s found", call.GetString(1, "(none)"));
  return false;
}

// Registers the running measure of the context object as waiting for the player's answer; the
// identifier of the input. The caller made sure there is a measure object.
uint32_t RegisterWait(playcore::cl_MeasureSimObject& receiver, playcore::cl_Measure* measure) {
  unsigned int id = 0;
  receiver.NotifyUserInput(nullptr, nullptr, measure, id);
  return id;
}

// A wait can only be registered on a measure object, and only where every peer registers it.
bool MayWait(cl_Call& call, playcore::cl_MeasureSimObject* receiver) {
  if (!receiver) {
    call.Report("waits for an answer without a measure object");
    return false;
  }
  if (!MayChangeWorld()) {
    call.Report("changes the world outside the simulation step");
    return false;
  }
  return true;
}

// CMsgSay([alias Target], alias Speaker, [alias JumpToTarget], [string PanelParam], bool Wait,
// string Label): the dialogue line; pushes whether it was shown or queued, the text index and
// the seconds it stays (0: it waits for the answer). The text's values come from the shared
// argument list.
void CMsgSay(cl_Call& call) {
  auto* receiver = yarvo::DynamicCast<playcore::cl_MeasureSimObject>(call.GetContextObject());
  if (!receiver) {
    call.Report("needs a measure object to speak for");
    return call.PushFailure();
  }
  auto* speaker = call.Get<cl_OrvelObject>(2);
  playcore::cl_Measure* measure = call.GetMeasure();
  bool const wait = call.GetBool(5);
  uint32_t const input = wait ? RegisterWait(*receiver, measure) : 0;
  if (measure) measure->AddToMeasureCleanUp(speaker);
  int index = -1;
  float fadeOut = 0.0f;
  bool const shown = cl_OrvelWorld::ShowHudDialogMessageScript(
      receiver, call.Get<cl_OrvelObject>(1), speaker, measure, call.Get<kernel::cl_CoreNode>(3),
      call.GetString(4, ""), wait, input, index, fadeOut, call.GetString(6), GetSharedArguments());
  call.PushBool(shown);
  call.PushNumber(index);
  call.PushNumber(fadeOut);
}

// A settlement as a destination stands for the local player's first member who lives in it.
cl_OrvelObject* PlayerMemberOf(cl_OrvelWorld* world, cl_Settlement* settlement) {
  cl_Dynasty* dynasty = world ? world->GetLocalPlayerDynasty() : nullptr;
  for (int i = 0; dynasty && i < dynasty->GetMemberCount(); ++i) {
    cl_OrvelObject* object = SimObject(dynasty->GetMember(i));
    if (object && object->GetSettlement() == settlement) return object;
  }
  return settlement;
}

// CMsgNews("All" or [alias Destination], [alias JumpToTarget], [string PanelParam = ""], bool
// Wait, string MessageClass, [float TimeOut = -1], [string HeaderText], [string BodyText]): the
// news; a waiting one registers its wait before it is known whether this peer shows it, so that
// every peer waits alike. True for news of another player, shown elsewhere.
void CMsgNews(cl_Call& call) {
  cl_OrvelObject* destination = nullptr;
  if (!ReadDestination(call, destination)) return call.PushFailure();
  if (auto* settlement = yarvo::DynamicCast<cl_Settlement>(destination))
    destination = PlayerMemberOf(call.GetWorld(), settlement);
  auto* receiver = yarvo::DynamicCast<playcore::cl_MeasureSimObject>(call.GetContextObject());
  bool const wait = call.GetBool(4);
  if (wait && !MayWait(call, receiver)) return call.PushFailure();
  playcore::cl_Measure* measure = call.GetMeasure();
  uint32_t const input = wait ? RegisterWait(*receiver, measure) : 0;
  if (destination && !cl_OrvelWorld::IsPlayerMessage(destination, nullptr))
    return call.PushBool(true);
  call.PushBool(cl_OrvelWorld::ShowHudNewsMessageScript(
      receiver, destination, call.Get<kernel::cl_CoreNode>(2), call.GetString(3, ""), wait,
      call.GetString(5), call.GetFloat(6, -1.0f), input, call.GetString(7, ""),
      call.GetString(8, ""), GetSharedArguments()));
}

// The texts' values of the message functions: every argument from the third on.
std::vector<services::cl_Variant> RestFrom(cl_Call const& call, int first) {
  std::vector<services::cl_Variant> values;
  ParseArgVector(call.GetState(), first, values);
  return values;
}

// MsgMeasure("All" or alias Destination, string Label, args ...): the running measure's message.
void MsgMeasure(cl_Call& call) {
  cl_OrvelObject* destination = nullptr;
  playcore::cl_Measure* measure = call.GetMeasure();
  if (!measure) {
    call.Report("needs a running measure");
    return call.PushFailure();
  }
  if (!ReadDestination(call, destination)) return call.PushFailure();
  std::vector<services::cl_Variant> values = RestFrom(call, 3);
  call.PushBool(
      cl_OrvelWorld::ShowHudMeasureMessage(destination, measure, call.GetString(2), values));
}

// MsgQuick and MsgSystem("All" or alias Destination, string Label, args ...).
template <bool (*Show)(cl_OrvelObject*, char const*, cl_OrvelWorld::t_Arguments&)>
void TextMessage(cl_Call& call) {
  cl_OrvelObject* destination = nullptr;
  if (!ReadDestination(call, destination)) return call.PushFailure();
  std::vector<services::cl_Variant> values = RestFrom(call, 3);
  call.PushBool(Show(destination, call.GetString(2), values));
}

// RemoveDialogBox(alias Speaker): takes the speaker's dialogue boxes down.
void RemoveDialogBox(cl_Call& call) {
  if (!call.GetWorld()) return call.PushBool(false);
  call.PushBool(cl_OrvelWorld::RemoveDialogBoxBySpeaker(call.Get<cl_OrvelObject>(1)));
}

// The symbols a script showed for a fixed time, by the script's alias holder, so that the
// script can take them down together. Symbols are this peer's own: the list is no world state.
std::vector<std::pair<cl_WeakPointer<playcore::cl_AliasDataHolder>, std::vector<int>>>&
ScriptSymbols() {
  static std::vector<std::pair<cl_WeakPointer<playcore::cl_AliasDataHolder>, std::vector<int>>>
      lists;
  return lists;
}

std::vector<int>* SymbolsOf(playcore::cl_AliasDataHolder* holder, bool make) {
  auto& lists = ScriptSymbols();
  std::erase_if(lists, [](auto const& entry) { return !entry.first; });
  for (auto& entry : lists) {
    if (entry.first.Get() == holder) return &entry.second;
  }
  if (!holder || !make) return nullptr;
  lists.emplace_back(holder, std::vector<int>());
  return &lists.back().second;
}

// The symbols scripts keyed by a name for their running measure. A symbol is shown only on the
// peer whose player it concerns, and its identifier is a counter of this process: kept in the
// measure's saved data, it would make peers save different worlds. So the keys live here, held
// by the process beside the measure, never in the world.
struct st_KeyedSymbol {
  cl_WeakPointer<playcore::cl_Measure> m_wpMeasure;
  std::string m_Key;
  int m_ID = -1;
};

std::vector<st_KeyedSymbol>& KeyedSymbols() {
  static std::vector<st_KeyedSymbol> symbols;
  return symbols;
}

// The symbol of `measure` under `key` becomes `id`.
void KeepSymbol(playcore::cl_Measure& measure, char const* key, int id) {
  auto& symbols = KeyedSymbols();
  std::erase_if(symbols, [&](st_KeyedSymbol const& entry) {
    return !entry.m_wpMeasure || (entry.m_wpMeasure.Get() == &measure && entry.m_Key == key);
  });
  symbols.push_back({&measure, key, id});
}

// The identifier of the symbol `measure` keeps under `key`; false when it keeps none.
bool KeptSymbol(playcore::cl_Measure& measure, char const* key, int& id) {
  for (st_KeyedSymbol const& entry : KeyedSymbols()) {
    if (entry.m_wpMeasure.Get() != &measure || entry.m_Key != key) continue;
    id = entry.m_ID;
    return true;
  }
  return false;
}

// ShowOverheadSymbol(alias Object, bool FixedTime, bool Force, string Key, string Label, args
// ...): true whenever the object exists, shown or not (a symbol about another player's object
// is not shown unless forced). A shown one is noted: with FixedTime in the script's list, under
// Key for the running measure.
void ShowOverheadSymbol(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  bool const fixedTime = call.GetBool(2);
  std::vector<services::cl_Variant> values = RestFrom(call, 6);
  playcore::cl_Measure* measure = call.GetMeasure();
  int const id = cl_OrvelWorld::ShowOverheadSymbol(measure, object, 0, call.GetString(5), fixedTime,
                                                   !fixedTime, call.GetBool(3), values);
  if (id >= 0) {
    if (fixedTime) {
      if (std::vector<int>* list = SymbolsOf(call.GetDataHolder(), true)) list->push_back(id);
    }
    char const* key = call.GetString(4, "");
    if (measure && *key) KeepSymbol(*measure, key, id);
  }
  call.PushBool(true);
}

// ShowOverheadMeasureSymbol(alias Object, string Key): the running measure's icon above the
// object, forced; its identifier under Key for the measure.
void ShowOverheadMeasureSymbol(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  playcore::cl_Measure* measure = call.GetMeasure();
  if (!measure || !object->GetWorld()) {
    call.Report("needs a running measure and an object in a world");
    return call.PushFailure();
  }
  kernel::cl_String label = "@L$15B[";
  label += measure->GetIconPath();
  label += "]";
  services::cl_Variant const none{};
  int const id = cl_OrvelWorld::ShowOverheadSymbol(measure, object, 0, label.GetBuffer(), true,
                                                   false, true, none, none, none, none, none);
  if (id < 0) return call.PushBool(false);
  KeepSymbol(*measure, call.GetString(2, ""), id);
  call.PushBool(true);
}

// RemoveOverheadSymbol([string Key]): the symbol the running measure keeps under Key.
void RemoveOverheadSymbol(cl_Call& call) {
  playcore::cl_Measure* measure = call.GetMeasure();
  int id = -1;
  if (!measure || !KeptSymbol(*measure, call.GetString(1, ""), id)) return call.PushBool(false);
  call.PushBool(cl_OrvelWorld::RemoveOverheadSymbol(id));
}

// RemoveOverheadSymbols(): every symbol of the script's list; the list is emptied. True.
void RemoveOverheadSymbols(cl_Call& call) {
  if (std::vector<int>* list = SymbolsOf(call.GetDataHolder(), false)) {
    for (int id : *list) cl_OrvelWorld::RemoveOverheadSymbol(id);
    list->clear();
  }
  call.PushBool(true);
}

// RemoveAllOverheadSymbols(alias Object): every symbol above the object.
void RemoveAllOverheadSymbols(cl_Call& call) {
  call.PushBool(cl_OrvelWorld::RemoveOverheadSymbolsByObject(call.Get<cl_OrvelObject>(1)));
}

// ObjectSetMeasureIcon and ObjectSetStateIcon(alias Object, [string Icon]): a number is kept as
// its text; no icon empties the name. Push nothing.
void ObjectSetMeasureIcon(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->SetMeasureIcon(call.GetString(2, ""));
}
void ObjectClearMeasureIcon(cl_Call& call) { call.Get<cl_OrvelObject>(1)->SetMeasureIcon(""); }
void ObjectSetStateIcon(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->SetStateIcon(call.GetString(2, ""));
}
void ObjectClearStateIcon(cl_Call& call) { call.Get<cl_OrvelObject>(1)->SetStateIcon(""); }

// The grey of a highlighted object.
constexpr float kHighlight = 0.3f;

// ObjectSetHighlight(alias Object, bool On): grey when on, none when off. True.
void ObjectSetHighlight(cl_Call& call) {
  float const grey = call.GetBool(2) ? kHighlight : 0.0f;
  call.Get<cl_OrvelObject>(1)->SetHighlight(services::cl_Vector3(grey, grey, grey));
  call.PushBool(true);
}

// ShowBuildingFlags(alias Building, bool Show): attaching fails only with an error (a negative
// answer); removing must succeed.
void ShowBuildingFlags(cl_Call& call) {
  auto* building = call.Get<cl_Building>(1);
  call.PushBool(call.GetBool(2) ? building->AttachFlags() >= 0 : building->RemoveFlags());
}

constexpr st_Function kMessageScriptFunctionsFunctions[] = {
    // Every peer adds the speaker to the measure's clean-up and registers the wait alike.
    {"CMsgSay",
     EN_RUN_WORLD,
     {OptAlias(kObject), Alias(kObject), OptAlias(kNode), kOptString, kBool, kString},
     {kFalse, Number(-1), Number(0)},
     CMsgSay},
    // Local unless it waits: the body keeps a waiting news to the simulation step.
    {"CMsgNews",
     EN_RUN_LOCAL,
     {OptAlias(kObject), OptAlias(kNode), kOptString, kBool, kString, kOptFloat, kOptString,
      kOptString},
     {kFalse},
     CMsgNews},
    {"MsgMeasure", EN_RUN_LOCAL, {OptAlias(kObject), kString, kRest}, {kFalse}, MsgMeasure},
    {"MsgQuick",
     EN_RUN_LOCAL,
     {OptAlias(kObject), kString, kRest},
     {kFalse},
     TextMessage<&cl_OrvelWorld::ShowHudQuickMessage>},
    {"MsgSystem",
     EN_RUN_LOCAL,
     {OptAlias(kObject), kString, kRest},
     {kFalse},
     TextMessage<&cl_OrvelWorld::ShowHudSystemMessage>},
    {"RemoveDialogBox", EN_RUN_LOCAL, {Alias(kObject)}, {kFalse}, RemoveDialogBox},
    {"ShowOverheadSymbol",
     EN_RUN_LOCAL,
     {Alias(kObject), kBool, kBool, kOptString, kString, kRest},
     {kFalse},
     ShowOverheadSymbol},
    {"ShowOverheadMeasureSymbol",
     EN_RUN_LOCAL,
     {Alias(kObject), kString},
     {kFalse},
     ShowOverheadMeasureSymbol},
    {"RemoveOverheadSymbol", EN_RUN_LOCAL, {kOptString}, {kFalse}, RemoveOverheadSymbol},
    {"RemoveOverheadSymbols", EN_RUN_LOCAL, {}, {kTrue}, RemoveOverheadSymbols},
    {"RemoveAllOverheadSymbols",
     EN_RUN_LOCAL,
     {Alias(kObject)},
     {kFalse},
     RemoveAllOverheadSymbols},
    {"ObjectSetMeasureIcon", EN_RUN_WORLD, {Alias(kObject), kOptString}, {}, ObjectSetMeasureIcon},
    {"ObjectClearMeasureIcon", EN_RUN_WORLD, {Alias(kObject)}, {}, ObjectClearMeasureIcon},
    {"ObjectSetStateIcon", EN_RUN_WORLD, {Alias(kObject), kOptString}, {}, ObjectSetStateIcon},
    {"ObjectClearStateIcon", EN_RUN_WORLD, {Alias(kObject)}, {}, ObjectClearStateIcon},
    {"ObjectSetHighlight", EN_RUN_WORLD, {Alias(kObject), kBool}, {kFalse}, ObjectSetHighlight},
    // The flags are models of this peer's display.
    {"ShowBuildingFlags", EN_RUN_LOCAL, {Alias(kBuilding), kBool}, {kFalse}, ShowBuildingFlags},
};

}  // namespace

std::span<st_Function const> GetMessageFunctions() { return kMessageScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script
