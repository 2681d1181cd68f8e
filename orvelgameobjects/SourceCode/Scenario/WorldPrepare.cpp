/*
 * Turns a campaign name into a world ready to play. The campaign's script names the world file,
 * which is loaded, attached to the simulation controller and given its campaign. Prepare then
 * readies the settlements, makes the player, computer and shadow dynasties and calls script
 * functions around these steps. Code and scripts pass objects to each other through one alias
 * holder, which the script context shares. Prepare calls Init first, because the steps after it
 * rely on the world and script paths set there. The order of steps and random draws shapes the
 * world, so peers must go through the same one.
 */
#include "orvelgameobjects/WorldPrepare.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "drawcore/Camera3D.h"
#include "kernel/Core.h"
#include "kernel/MemDump.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/CommandServer.h"
#include "playcore/DualMap.h"
#include "playcore/Game.h"
#include "playcore/GameState.h"
#include "playcore/Measure.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimulationController.h"
#include "services/Database.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"
#include "services/SyncLogger.h"
#include "services/Table.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_WorldPrepare, cl_Root, 0)

unsigned cl_WorldPrepare::ms_PlayerDynastyID = 0;

namespace {

constexpr char const* kChannel = "Campaign-Init";
constexpr char const* kStars = "*****************************************************";  // 53
constexpr char const* kGameNode = "\\Application\\Game";
constexpr char const* kSyncFile = "WorldPrepare.cpp";
// Sync log entries of the players the set-up creates.
constexpr int kSyncLogPlayerCount = 1700;
constexpr int kSyncLogPlayerColor = 1701;
constexpr int kSyncLogPlayerPeer = 1702;
constexpr int kSyncLogPlayerTeam = 1703;
// The lobby's values: player colours are the rows 0 to 15 of "DynastyColors" (-1 lets the
// dynasty pick); teams number the players.
constexpr int kMaxPlayerColor = 15;
constexpr int kMaxTeam = cl_WorldPrepare::kMaxPlayerDescs - 1;
// The town hall's building type.
constexpr int kTypeTownhall = 23;
constexpr int kTypeWorkerHousing = 1;

services::cl_LogSystem& WorldPrepareLog() { return *services::cl_LogSystem::GetInstance(); }

kernel::cl_CoreNode* GameNode() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? core->FindNode(kGameNode) : nullptr;
}

playcore::i_Game* WorldPrepareGame() { return yarvo::DynamicCast<playcore::i_Game>(GameNode()); }

// The default also stands in when there is no game, so callers need no test of their own.
int GameSetting(char const* section, char const* key, int def) {
  playcore::i_Game* game = WorldPrepareGame();
  return game ? game->GetSettingInt(section, key, def) : def;
}

shellkit::cl_LuaScriptMgr* WorldPrepareScriptManager() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr"))
              : nullptr;
}

// The result points into the string's own buffer and must not outlive the string or a change to
// it. A string without a buffer reads as empty.
char const* TextOf(kernel::cl_String const& text) {
  return text.GetBuffer() ? text.GetBuffer() : "";
}

// The line of stars, the message and the stars again, each an error.
void FramedError(char const* format, ...) __attribute__((format(printf, 1, 2)));
void FramedError(char const* format, ...) {
  // vsnprintf cuts a longer message to 1023 characters and still closes it with a zero.
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  WorldPrepareLog().LogText(kChannel, services::EN_LOG_MESSAGE_ERROR, kStars);
  WorldPrepareLog().LogText(kChannel, services::EN_LOG_MESSAGE_ERROR, message);
  WorldPrepareLog().LogText(kChannel, services::EN_LOG_MESSAGE_ERROR, kStars);
}

// The set-up finds a player's description by this name, CreatePlayerCharacter reads it and Prepare
// removes it at the end; index 2 is "PlayerDesc2" for all of them.
std::string PlayerDescName(int index) { return "PlayerDesc" + std::to_string(index); }

// Copies the world's list for exactly the class T, in the list's order and without nulls, so
// objects made while a caller walks the result do not disturb the loop. Where the world has no
// such list the result is empty. CreatePlayerDynasties relies on the order.
template <class T>
std::vector<T*> ObjectsExact(cl_OrvelWorld& world) {
  std::vector<T*> out;
  if (cl_OrvelWorld::t_OrvelObjectList* list =
          world.GetOrvelObjectsExact(static_cast<int>(T::m_cs))) {
    for (cl_OrvelObject* object : *list) {
      if (auto* typed = yarvo::DynamicCast<T>(object)) out.push_back(typed);
    }
  }
  return out;
}

// A new object of the class made through the world and named; null when the world makes none.
template <class T>
T* MakeNamed(cl_OrvelWorld& world, char const* className, char const* name) {
  kernel::cl_PropertyHolder properties;
  if (name) properties.SetValueString("Name", name);
  cl_Root* made = static_cast<cl_Root*>(world.CreateNewObject(className, &properties));
  return yarvo::DynamicCast<T>(made);
}

// The settlement's market "Market", made as its child when missing.
cl_Market* ObtainMarket(cl_OrvelWorld& world, cl_Settlement& settlement) {
  // PrepareBuilding comes here for each market building, so the settlement's existing market has
  // to be taken before a new one is thought of.
  if (cl_Market* market = settlement.GetLocalMarket()) return market;
  auto* market = MakeNamed<cl_Market>(world, "cl_Market", "Market");
  if (!market) return nullptr;
  market->SetName("Market");
  settlement.AddChild(*market);
  market->SetSettlement(&settlement);
  return market;
}

}  // namespace

// The holder is made once and not with each Init, so that this object and the script contexts made
// later share the same aliases.
cl_WorldPrepare::cl_WorldPrepare() : m_spAliases(new playcore::cl_AliasDataHolder()) {}

cl_WorldPrepare::~cl_WorldPrepare() = default;

// ---- names ----

bool cl_WorldPrepare::IsPlainCampaignName(char const* name) {
  // Null and empty names are refused; "Nord_2" passes, "Nord-2" and "../Nord" do not. The ranges
  // are written out, so the answer does not depend on the locale.
  if (!name || !*name) return false;
  for (char const* c = name; *c; ++c) {
    bool const plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ||
                       (*c >= '0' && *c <= '9') || *c == '_';
    if (!plain) return false;
  }
  return true;
}

// Wider than the campaign rule, since a world name has an extension: "Nord See.wld" passes, while
// ".wld", "a/b.wld" and "a..b" do not. Prepare applies it again before it builds the path of the
// map's script.
bool cl_WorldPrepare::IsPlainWorldName(char const* name) {
  if (!name || !*name || *name == '.') return false;
  for (char const* c = name; *c; ++c) {
    // The cast matters for bytes above 0x7F: as a signed char they would be negative and count as
    // control characters, so accented names would be refused.
    if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
  }
  return std::string(name).find("..") == std::string::npos;
}

// ---- finding a campaign ----

cl_OrvelWorld* cl_WorldPrepare::InitCampaign(kernel::cl_String const& name) {
  // Each failure below is logged in its frame and gives null, so null is all the caller has to
  // test.
  char const* campaign = TextOf(name);
  if (!*campaign) {
    FramedError("       No Campaign specified - terminating game");
    return nullptr;
  }
  // A campaign names one folder under "Campaign/": its name never leads elsewhere.
  if (!IsPlainCampaignName(campaign)) {
    FramedError("'%s' is no campaign name (letters, digits and '_' only)", campaign);
    return nullptr;
  }
  // For "Nord" the folder is "Campaign/Nord/" and the script "Campaign/Nord/Nord.lua". Init later
  // builds the same script path from the name and path stored with the world.
  std::string const path = std::string("Campaign/") + campaign + "/";
  std::string const script = path + campaign + ".lua";
  shellkit::cl_LuaScriptMgr* scripts = WorldPrepareScriptManager();
  if (!scripts || !scripts->FunctionExists(script.c_str(), "GetWorld")) {
    FramedError("'%s' missing or no function GetWorld", campaign);
    return nullptr;
  }
  // The game's node is the context here, because the world that the other campaign functions run
  // in is not loaded yet.
  cl_SmartPointer<shellkit::cl_LuaScript> run = scripts->StartScript(
      script.c_str(), "GetWorld", GameNode(), shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED,
      std::vector<services::cl_Variant>{});
  if (!run) {
    FramedError("unable to start campaign script %s", campaign);
    return nullptr;
  }
  services::cl_Variant result;
  // The value is read straight after the start, so GetWorld must have returned by then.
  if (run->GetError() || !run->GetReturnValue(result)) {
    FramedError("Unable to get the name of the world from the script %s", campaign);
    return nullptr;
  }
  kernel::cl_String worldName;
  // The world is a plain file under "Worlds/": a name with a folder or ".." is refused.
  if (!result.GetString(worldName) || !IsPlainWorldName(worldName.GetBuffer())) {
    FramedError("Invalid worldname returned from the script %s", campaign);
    return nullptr;
  }
  std::string const file = std::string("Worlds/") + worldName.GetBuffer();
  kernel::cl_String error;
  cl_OrvelWorld* world = LoadWorld(file.c_str(), error);
  if (!world) {
    FramedError("Unable to load world: %s", TextOf(error));
    return nullptr;
  }
  // This can only follow the load, as the campaign is stored in the world object. It gives the
  // world a new quest system in place of one that came with the file.
  world->SetCampaign(campaign, path.c_str());
  return world;
}

// Loads maps and savegames alike. Null means there is no world; the error text comes from the
// stream when reading fails, so it can be empty for other causes.
cl_OrvelWorld* cl_WorldPrepare::LoadWorld(char const* path, kernel::cl_String& error) {
  std::string const file = path ? path : "";
  // The base name: the path less its last four characters and everything up to its first "/".
  std::string base = file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string();
  // "Worlds/Nord.wld" has become "Worlds/Nord" and now becomes "Nord". Only the first folder goes:
  // "a/b/Nord.wld" would give "b/Nord". A path of fewer than four characters has an empty base.
  if (std::string::size_type const slash = base.find('/'); slash != std::string::npos)
    base.erase(0, slash + 1);

  playcore::cl_DualMap* dual = playcore::cl_DualMap::GetInstance();
  if (services::cl_Database* database = services::cl_Database::GetInstance()) {
    if (services::cl_Table* maps = database->GetTable("maps")) {
      // A world listed in "maps" is a map: its map type comes from the row and its savegame
      // mark is clear; any other file is a savegame, whose stored map type counts.
      bool listed = false;
      for (services::cl_Record* row = maps->GetNextRecord(-1); row;
           row = maps->GetNextRecord(row->GetID())) {
        char const* filename = row->GetString("filename");
        // Case counts in this comparison. The scan goes on after a hit, so if several rows carry
        // the name the last one sets the map type.
        if (filename && base == filename) {
          dual->SetMapType(row->GetInt("maptype"));
          listed = true;
        }
      }
      dual->SetSaveGame(!listed);
      // Placed after the scan to overrule it: this world is a map of type 1 whether the table
      // lists it or not.
      if (base == "charactercreation") {
        dual->SetMapType(1);
        dual->SetSaveGame(false);
      }
    }
  }

  playcore::i_Game* game = WorldPrepareGame();
  auto* controller = game ? yarvo::DynamicCast<playcore::cl_SimulationController>(
                                game->GetModuleByName("SimulationController"))
                          : nullptr;
  if (!controller) return nullptr;
  // The old world goes before the file is read, so after a failed load there is none to return to,
  // and the branch below sends the game to the start menu.
  controller->DeleteWorld();
  services::cl_FileSerializeStream stream;
  // Has to stand before Load, because the limit must be in place while the file's objects are
  // being read.
  stream.LimitClasses(cl_OrvelWorld::SavegameClasses());
  if (!stream.Load(file.c_str())) {
    char const* last = stream.GetLastError();
    error = last ? last : "";
    WorldPrepareLog().LogText(kChannel, services::EN_LOG_MESSAGE_ERROR, TextOf(error));
    cl_SmartPointer<playcore::cl_ChangeGameStateCommand> back =
        new playcore::cl_ChangeGameStateCommand("StartMenu");
    game->DispatchCommand(*back);
    return nullptr;
  }
  if (cl_MemDump* dump = cl_MemDump::GetInstance()) dump->SetMemoryCheck(false);
  controller->DeleteWorld();
  error = "";
  // The world must be the first object in the file. An empty file or another class in that place
  // gives null.
  auto* world = stream.GetSerializeableCnt() > 0
                    ? yarvo::DynamicCast<cl_OrvelWorld>(stream.GetSerializeable(0))
                    : nullptr;
  if (!world) return nullptr;
  // Keeps the world referenced until the function ends. The raw pointer that is returned needs
  // another owner by then.
  cl_SmartPointer<cl_OrvelWorld> held = world;
  // A fresh map from the editor starts its scripts anew; a savegame keeps those it was saved with.
  if (world->IsLoadedFromEditor()) {
    if (shellkit::cl_LuaScriptMgr* scripts = WorldPrepareScriptManager()) scripts->Reset();
  }
  // Prepare reads this property back to work out the name of the map's own script.
  world->SetValueString("File Location", file.c_str());
  controller->AttachWorld(*world);
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  if (auto* camera =
          core ? yarvo::DynamicCast<drawcore::i_Camera3D>(core->FindNode("\\Renderer\\MainCam"))
               : nullptr) {
    drawcore::i_Scene3D* scene = world->GetScene3D();
    // The main camera belongs to the renderer and not to the world, so it has to be moved over to
    // the new scene. With no camera or no scene there is nothing to move.
    if (scene && camera->GetScene() != scene) camera->SetScene(scene);
  }
  return world;
}

// ---- running the campaign's functions ----

bool cl_WorldPrepare::Init(cl_OrvelWorld* world) {
  m_pWorld = world;
  m_DefaultScript = kDefaultScript;
  kernel::cl_String const name = world ? world->GetCampaignName() : kernel::cl_String();
  kernel::cl_String const path = world ? world->GetCampaignPath() : kernel::cl_String();
  // Path "Campaign/Nord/" and name "Nord" give "Campaign/Nord/Nord.lua". A null world or one
  // without a campaign leaves just ".lua", and the default script is then what remains to be
  // found.
  m_CampaignScript = (std::string(TextOf(path)) + TextOf(name) + ".lua").c_str();
  // The context gets the same alias holder the methods here fill, which is how an alias such as
  // "Param_Spawnpoint" reaches a script.
  m_spContext = new playcore::cl_ScriptRunContext(world, m_spAliases, nullptr);
  return true;
}

// The way in for functions that shape the world, as they run in simulation mode.
// InitCameraPosition goes round it for that reason.
bool cl_WorldPrepare::RunScript(char const* function,
                                std::vector<services::cl_Variant> const& arguments,
                                char const* file) {
  return RunCampaignFunction(function, arguments, file, true);
}

bool cl_WorldPrepare::RunCampaignFunction(char const* function,
                                          std::vector<services::cl_Variant> const& arguments,
                                          char const* file, bool simulation) {
  // True means that nothing failed, not that something ran: with no function name, no script
  // manager or no script that has the function, the answer is true as well. A campaign may thus
  // leave functions out, and a caller that needs a result must look for it, as CreateShadowDynasty
  // does.
  if (!function) return true;
  shellkit::cl_LuaScriptMgr* scripts = WorldPrepareScriptManager();
  if (!scripts) return true;
  // A file that is given stands alone. Otherwise the campaign's script comes first and so
  // overrides a function of the same name in the default script. The pointers lead into the member
  // strings, which must not change before the script is started.
  std::vector<char const*> candidates;
  if (file) {
    candidates.push_back(file);
  } else {
    candidates.push_back(TextOf(m_CampaignScript));
    candidates.push_back(TextOf(m_DefaultScript));
  }
  char const* script = nullptr;
  for (char const* candidate : candidates) {
    if (*candidate && scripts->FunctionExists(candidate, function)) {
      script = candidate;
      break;
    }
  }
  if (!script) return true;
  WorldPrepareLog().LogMessage(kChannel, "Calling %s in scriptfile %s", function, script);
  // Serves a call that comes before Init has made the context.
  if (!m_spContext) m_spContext = new playcore::cl_ScriptRunContext(m_pWorld, m_spAliases, nullptr);
  // The set-up makes the world: its draws are the world's, from its seeded generator and in the
  // sync log, so that every peer that sets up the same seed gets the same world.
  if (simulation) scripts->EnterSimulation();
  cl_SetUpScope const setUp;
  cl_SmartPointer<shellkit::cl_LuaScript> run = scripts->StartScript(
      script, function, m_spContext, shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, arguments);
  // Left before the checks below, so that none of their early returns can skip it.
  if (simulation) scripts->LeaveSimulation();
  // A function that exists but cannot be started has done nothing: that is no success.
  if (!run) {
    WorldPrepareLog().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                                 "Unable to start function %s in scriptfile %s", function, script);
    return false;
  }
  if (run->GetError()) {
    WorldPrepareLog().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                                 "Error executing function");
    return false;
  }
  services::cl_Variant result;
  if (!run->GetReturnValue(result)) {
    WorldPrepareLog().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR,
                                 "Error accessing the return value ");
    return false;
  }
  kernel::cl_String text;
  // A function reports failure by returning a text: "no market" is logged and gives false. An
  // empty text, or a value that cannot be had as text, counts as success.
  if (!result.GetString(text)) {
    WorldPrepareLog().LogMessage(kChannel, "Function finished succesfully");
    return true;
  }
  if (text.IsEmpty()) {
    WorldPrepareLog().LogMessage(kChannel, "Function succsesfully finished");
    return true;
  }
  WorldPrepareLog().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "Function returns: %s",
                               text.GetBuffer());
  return false;
}

// The camera is each player's own view, placed outside the simulation.
void cl_WorldPrepare::InitCameraPosition() {
  RunCampaignFunction("InitCameraPosition", {}, nullptr, false);
}

// ---- the first set-up ----

bool cl_WorldPrepare::Prepare(cl_OrvelWorld* world) {
  Init(world);
  if (!world) return false;
  playcore::cl_Measure::ResetMeasureID();
  // Taken once, before the scripts run, so a settlement that a script adds later is not prepared
  // by the loops below. A world with no settlement cannot be set up.
  std::vector<cl_Settlement*> const settlements = ObjectsExact<cl_Settlement>(*world);
  if (settlements.empty()) return false;

  // The map's own script: "Maps/" + the world file's name with ".lua"; only a plain name.
  std::string mapScript;
  kernel::cl_String location;
  if (world->GetValueString("File Location", location) && !location.IsEmpty()) {
    // "Worlds/Nord.wld" becomes "Nord.wld", then "Nord", and the script is "Maps/Nord.lua". The
    // cut is at the last dot here, so the extension may have any length.
    std::string name = TextOf(location);
    if (std::string::size_type const slash = name.find('/'); slash != std::string::npos)
      name.erase(0, slash + 1);
    if (std::string::size_type const dot = name.rfind('.'); dot != std::string::npos)
      name.erase(dot);
    if (IsPlainWorldName(name.c_str())) {
      mapScript = "Maps/" + name + ".lua";
    } else {
      WorldPrepareLog().LogMessage(kChannel, services::EN_LOG_MESSAGE_WARNING,
                                   "the world %s has no plain name: no map script",
                                   TextOf(location));
    }
  }
  // Points into mapScript, which has to stay unchanged until the map's "Start" has been called
  // near the end.
  char const* const map = mapScript.empty() ? nullptr : mapScript.c_str();

  // The map's script runs before the campaign's and its result is not looked at; only the
  // campaign's or default function can stop the set-up.
  if (map) RunScript("Prepare", {}, map);
  if (!RunScript("Prepare", {}, nullptr)) return false;

  int players = 1;
  if (!world->GetValueInt("PlayerCnt", players)) players = 1;

  // A static world gets only the script calls and, with one player, the choice of the local
  // player; its settlements and dynasties are left as they were loaded.
  if (!world->GetStaticWorld()) {
    // All settlements come before any dynasty, because this loop makes buildings ready, provides
    // the markets and settles the Kontor mark that the loops further down test.
    for (cl_Settlement* settlement : settlements) PrepareSettlement(settlement);
    cl_Settlement* first = world->GetSettlement(0);
    if (!first) return false;
    // One market building of the first settlement is drawn for all players, and without it the
    // set-up fails.
    cl_Building* spawn =
        first->GetRandomBuilding(EN_BUILDINGCLASS_MARKET, 0, -1, -1, FILTER_IGNORE);
    if (!spawn) return false;
    if (!CreatePlayerDynasties(players, spawn)) return false;

    // Players count towards the setting: 4 with one player leaves 3 computer dynasties. With as
    // many players as the setting or more, the result is 0 or less and the loop does not run.
    int const computers = GameSetting("OPTIONS", "PlayerCount", 4) - players;
    // The results are not looked at, so a computer dynasty that fails does not stop the set-up.
    for (int i = 0; i < computers; ++i) CreateComputerDynasty(i);
    for (cl_Settlement* settlement : settlements) {
      if (!settlement->IsKontor()) PrepareShadowDynasty(settlement);
    }
    for (cl_Settlement* settlement : settlements) {
      if (!settlement->IsKontor()) InitSettlement(settlement);
    }
    for (cl_OrvelResource* resource : ObjectsExact<cl_OrvelResource>(*world)) resource->SetReady();
  }

  int playerCount = 0;
  // The property itself must be there and be 1; the default used for the player count above does
  // not lead here.
  if (world->GetValueInt("PlayerCnt", playerCount) && playerCount == 1) ChooseLocalPlayer();

  if (map) RunScript("Start", {}, map);
  if (!RunScript("Start", {}, nullptr)) return false;

  if (!world->GetStaticWorld()) {
    if (GameSetting("GAME", "CreateBard", 0) > 0) CreateBard();
    if (kernel::cl_CoreNode* game = GameNode()) {
      // The descriptions stay until this point because CreatePlayerCharacter reads them while the
      // scripts make the players. The loop covers all possible numbers, not just the players of
      // this game.
      for (int i = 0; i < kMaxPlayerDescs; ++i) {
        if (kernel::cl_CoreNode* desc = game->FindChild(PlayerDescName(i).c_str()))
          game->RemoveChild(*desc);
      }
    }
  }
  return true;
}

// Runs the script's CreatePlayerDynasty once for each player. The first failure ends it with
// false, and dynasties made before that stay in the world.
bool cl_WorldPrepare::CreatePlayerDynasties(int players, cl_Building* spawn) {
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  bool const logged = sync && sync->IsActive();
  if (logged) sync->AddLog(kSyncLogPlayerCount, players, kSyncFile, __LINE__);
  kernel::cl_CoreNode* game = GameNode();
  for (int i = 0; i < players; ++i) {
    // Cleared for each player; otherwise one without a usable "PeerID" would take over the peer of
    // the player before.
    m_iPeerID = -1;
    // The player's number is the colour unless the lobby gives a valid one: for player 2 a "Color"
    // of 16 is refused and 2 stays, while -1 is taken.
    int color = i;
    int team = 0;
    std::string const descName = PlayerDescName(i);
    if (kernel::cl_CoreNode* desc = game ? game->FindChild(descName.c_str()) : nullptr) {
      // The lobby's values come from another program and, in a network game, another peer:
      // out of range they keep the defaults.
      int value = 0;
      if (desc->GetValueInt("Color", value)) {
        if (value >= -1 && value <= kMaxPlayerColor) {
          color = value;
        } else {
          WorldPrepareLog().LogMessage(kChannel, services::EN_LOG_MESSAGE_WARNING,
                                       "%s: colour %d out of range", descName.c_str(), value);
        }
      }
      if (desc->GetValueInt("PeerID", value)) {
        if (value >= -1) {
          m_iPeerID = value;
        } else {
          WorldPrepareLog().LogMessage(kChannel, services::EN_LOG_MESSAGE_WARNING,
                                       "%s: peer %d out of range", descName.c_str(), value);
        }
      }
      if (desc->GetValueInt("Team", value)) {
        if (value >= 0 && value <= kMaxTeam) {
          team = value;
        } else {
          WorldPrepareLog().LogMessage(kChannel, services::EN_LOG_MESSAGE_WARNING,
                                       "%s: team %d out of range", descName.c_str(), value);
        }
      }
      desc->SetValueInt("Mission", 1);
    }
    // Old aliases go first, so that this player's script cannot pick up an object left by an
    // earlier call.
    m_spAliases->Clear(true, true);
    m_spAliases->AddAlias("Param_Spawnpoint", spawn, true);
    // Must be set before the script runs, since CreatePlayerCharacter finds the player's
    // description by this number.
    ms_PlayerDynastyID = static_cast<unsigned>(i);
    kernel::cl_String playerName;
    m_pWorld->GetValueString(("PlayerName" + std::to_string(i)).c_str(), playerName);
    std::vector<cl_Dynasty*> const before = ObjectsExact<cl_Dynasty>(*m_pWorld);
    std::vector<services::cl_Variant> const arguments{
        int32_t(color), "Param_Spawnpoint", playerName, int32_t(m_iPeerID), descName.c_str()};
    if (!RunScript("CreatePlayerDynasty", arguments, nullptr)) return false;
    if (logged) {
      sync->AddLog(kSyncLogPlayerColor, color, kSyncFile, __LINE__);
      sync->AddLog(kSyncLogPlayerPeer, m_iPeerID, kSyncFile, __LINE__);
      sync->AddLog(kSyncLogPlayerTeam, team, kSyncFile, __LINE__);
    }
    // The player's peer may act for the dynasty just made for it, and for no other.
    if (m_iPeerID < 0) continue;
    std::vector<cl_Dynasty*> const after = ObjectsExact<cl_Dynasty>(*m_pWorld);
    cl_Dynasty* made = nullptr;
    // New dynasties are expected at the end of the world's list. With 2 before the call and 4
    // after it, entries 2 and 3 are tested and the first that is a player is taken.
    for (size_t k = before.size(); k < after.size() && !made; ++k) {
      if (after[k]->IsPlayer()) made = after[k];
    }
    playcore::i_Game* theGame = WorldPrepareGame();
    auto* controller = theGame ? yarvo::DynamicCast<playcore::cl_SimulationController>(
                                     theGame->GetModuleByName("SimulationController"))
                               : nullptr;
    auto* server = controller
                       ? yarvo::DynamicCast<playcore::cl_CommandServer>(controller->GetDispatcher())
                       : nullptr;
    // No failure: without a command server there is nothing to bind, and the next player follows.
    if (!made || !server) continue;
    made->SetNetworkPeerID(static_cast<uint32_t>(m_iPeerID));
    if (playcore::cl_CommandServer::st_ClientInfo* client = server->GetClientByID(m_iPeerID)) {
      // Binding needs the client's connection. A client without one is passed over, though the
      // dynasty keeps the peer ID set above.
      if (client->m_spPeer) server->BindClient(*client->m_spPeer, made->GetID());
    }
  }
  return true;
}

// The first player dynasty in the world's order becomes the local one. If none is chosen, a
// dynasty that is no player takes its place, so that the game still has a local dynasty wherever
// any exists.
void cl_WorldPrepare::ChooseLocalPlayer() {
  std::vector<cl_Dynasty*> const dynasties = ObjectsExact<cl_Dynasty>(*m_pWorld);
  for (cl_Dynasty* dynasty : dynasties) {
    if (dynasty->IsPlayer()) {
      m_pWorld->SetLocalPlayerDynastyId(dynasty->GetID());
      break;
    }
  }
  // Called for each dynasty after the choice, so that these scripts can already ask for the local
  // player, and before the replacement below is considered.
  for (cl_Dynasty* dynasty : dynasties) dynasty->PostCreateScript();
  if (m_pWorld->GetLocalPlayerDynastyId() != -1) return;
  for (cl_Dynasty* dynasty : dynasties) {
    if (!dynasty->IsPlayer()) {
      WorldPrepareLog().LogError(
          "cl_WorldSessionCtrl : no playerdynasty found, taking another dynasty as backup");
      m_pWorld->SetLocalPlayerDynastyId(dynasty->GetID());
      return;
    }
  }
  WorldPrepareLog().LogError(
      "cl_WorldSessionCtrl : no playerdynasty found and no other dynasty found as backup !");
}

void cl_WorldPrepare::CreateBard() {
  int const count = m_pWorld->GetSettlementCount();
  if (count <= 0) return;
  // The draw is used as an index from 0 to count - 1. It must come from the world's generator,
  // because the bard belongs to the world that all peers share.
  cl_Settlement* settlement =
      m_pWorld->GetSettlement(m_pWorld->WorldRand(count, kSyncFile, __LINE__));
  cl_Building* house =
      settlement ? settlement->GetRandomBuilding(0, kTypeWorkerHousing, -1, -1, FILTER_IGNORE)
                 : nullptr;
  // A settlement without worker housing means no bard; no other settlement is tried.
  if (!house) return;
  cl_Sim* bard = cl_Sim::Create(m_pWorld, house, -1, 1, 1, 6);
  if (!bard) return;
  bard->BeamMeUp(house, true);
  bard->SetFirstName(kernel::cl_UnicodeString("Jorvan"));
  bard->SetObjectName(kernel::cl_UnicodeString("van der Durazud"));
  bard->_SetName();
  bard->SetCanBeHired(false);
  bard->SetStandardBehavior("Bard");
}

// ---- settlements ----

bool cl_WorldPrepare::PrepareSettlement(cl_Settlement* settlement) {
  kernel::cl_CoreNode* buildings = settlement ? settlement->GetBuildings() : nullptr;
  if (!buildings) return false;
  // Each settlement counts as a Kontor until PrepareBuilding meets a living room or a workshop, so
  // this must stand before the loop. One with nothing but a market keeps the mark.
  settlement->SetKontor(true);
  services::cl_Vector3 sum(0, 0, 0);
  int counted = 0;
  for (int i = 0; i < buildings->GetChildCnt(); ++i) {
    auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
    if (!building) continue;
    PrepareBuilding(settlement, building);
    sum = sum + building->GetPosition();
    ++counted;
    kernel::cl_String language;
    // The town hall passes its name language on to the settlement, whose own value it replaces.
    if (building->GetType() == kTypeTownhall &&
        building->GetValueString("NameLanguage", language)) {
      settlement->SetValueString("NameLanguage", TextOf(language));
    }
  }
  // The mean position: buildings at x 100 and 300 give 200. A single building's sum is already the
  // mean, and with none the sum stays zero and must not be divided.
  if (counted > 1) sum = sum / static_cast<float>(counted);
  PrepareCitizen(settlement);
  // The origin counts as not set; a position that came with the map is kept.
  if (settlement->GetPosition() == services::cl_Vector3(0, 0, 0)) settlement->SetPosition(sum);
  // Reached when the map has no market and no market building made PrepareBuilding add one. The
  // settlement still gets its market, though one without buildings.
  if (!settlement->GetLocalMarket()) {
    WorldPrepareLog().LogWarning("#w no market found in settlement %s",
                                 settlement->GetName() ? settlement->GetName() : "");
    ObtainMarket(*m_pWorld, *settlement);
  }
  kernel::cl_PropertyHolder none;
  if (auto* court = yarvo::DynamicCast<cl_Court>(
          static_cast<cl_Root*>(m_pWorld->CreateNewObject("cl_Court", &none)))) {
    // Court and settlement point to each other, so both sides have to be set.
    settlement->SetCourt(court);
    court->SetSettlement(settlement);
  }
  int value = 0;
  // The variable only takes what the test reads. These defaults fill in what the map leaves open
  // and never replace a value that is there.
  if (!settlement->GetValueInt("ChurchTithe", value)) settlement->SetValueInt("ChurchTithe", 4);
  if (!settlement->GetValueInt("TurnoverTax", value)) settlement->SetValueInt("TurnoverTax", 10);
  if (!settlement->GetValueInt("SeverityOfLaw", value)) settlement->SetValueInt("SeverityOfLaw", 1);
  return true;
}

bool cl_WorldPrepare::PrepareBuilding(cl_Settlement* settlement, cl_Building* building) {
  building->SetReady();
  building->SetAssignedArea(settlement);
  switch (building->GetClass()) {
    // Either class shows that people live or work here, which makes the settlement a town rather
    // than a Kontor.
    case EN_BUILDINGCLASS_LIVINGROOM:
    case EN_BUILDINGCLASS_WORKSHOP:
      settlement->SetKontor(false);
      break;
    case EN_BUILDINGCLASS_MARKET:
      // The first market building makes the market when the map has none; later ones are added to
      // the same market.
      if (cl_Market* market = ObtainMarket(*m_pWorld, *settlement))
        market->AddMarketBuilding(building);
      break;
    default:
      break;
  }
  return true;
}

void cl_WorldPrepare::PrepareCitizen(cl_Settlement* settlement) {
  settlement->CheckCitizen(
      settlement->GetBuildingsCount(EN_BUILDINGCLASS_WORKSHOP, 0, -1, -1, FILTER_IGNORE, false));
}

void cl_WorldPrepare::InitSettlement(cl_Settlement* settlement) {
  // Kept apart from PrepareSettlement because Prepare calls it only after the dynasties are made,
  // and not for a Kontor.
  if (cl_Market* market = settlement ? settlement->GetLocalMarket() : nullptr) market->FillStock();
}

// ---- dynasties ----

bool cl_WorldPrepare::CreateComputerDynasty(int /*index*/) {
  // The start building is drawn anew for each computer dynasty, while the players share one.
  cl_Settlement* first = m_pWorld ? m_pWorld->GetSettlement(0) : nullptr;
  cl_Building* spawn =
      first ? first->GetRandomBuilding(EN_BUILDINGCLASS_MARKET, 0, -1, -1, FILTER_IGNORE) : nullptr;
  if (!spawn) return false;
  m_spAliases->AddAlias("Param_Spawnpoint", spawn, true);
  return RunScript("CreateComputerDynasty", {int32_t(-1), "Param_Spawnpoint"}, nullptr);
}

bool cl_WorldPrepare::CreateShadowDynasty(cl_Settlement* settlement, cl_Building* building) {
  // The clearing also removes a "ShadowDynasty" left by an earlier call, which the test at the end
  // would otherwise take for the new one.
  m_spAliases->Clear(true, true);
  m_spAliases->AddAlias("Parameter_City", settlement, true);
  m_spAliases->AddAlias("WorkingHut", building, true);
  if (!RunScript("CreateShadowDynasty", {int32_t(-1), "Parameter_City", "ShadowDynasty"}, nullptr))
    return false;
  // RunScript also gives true when no script has the function, so only the alias proves that a
  // dynasty was made.
  return yarvo::DynamicCast<cl_Dynasty>(m_spAliases->GetAlias("ShadowDynasty")) != nullptr;
}

bool cl_WorldPrepare::PrepareShadowDynasty(cl_Settlement* settlement) {
  if (!settlement || !m_pWorld) return false;
  settlement->CalcNewCityLevel(true);
  // An office tree the settlement already has is kept; a new one is told its settlement by ID.
  if (!settlement->GetOfficeTree()) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Settlement", settlement->GetID());
    auto* tree = yarvo::DynamicCast<cl_OfficeTree>(
        static_cast<cl_Root*>(m_pWorld->CreateNewObject("cl_OfficeTree", &properties)));
    if (!tree) return false;
    settlement->SetOfficeTree(tree);
  }
  cl_OfficeTree* tree = settlement->GetOfficeTree();
  // Goes from the highest level down to 0, so a top level of 3 gives 3, 2, 1, 0. The counter is
  // signed because an unsigned one could never fall below 0 to end the loop.
  for (int level = static_cast<int>(tree->GetMaxOfficeLevel()); level >= 0; --level) {
    cl_OfficeLevel* offices = tree->GetOfficeLevel(static_cast<unsigned>(level));
    unsigned const count = offices ? offices->GetOfficeCnt() : 0;
    for (unsigned index = 0; index < count; ++index) {
      // Cleared for each office, so that the script sees only this office and the dynasty read
      // back is not one from the office before.
      m_spAliases->Clear(true, true);
      m_spAliases->AddAlias("Parameter_City", settlement, true);
      m_spAliases->AddAlias("Office", offices->GetOffice(index), true);
      // A failed script ends only this level; the next lower one is still tried, and the method
      // gives true.
      if (!RunScript("CreateShadowDynasty", {int32_t(0), "Parameter_City", "ShadowDynasty"},
                     nullptr))
        break;
      // A script that makes no dynasty for the office leaves the alias empty, and the loop goes
      // on.
      if (auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(m_spAliases->GetAlias("ShadowDynasty"))) {
        dynasty->SetShadowDynasty(true);
      }
    }
  }
  return true;
}

// Brings the number of workshops of this type that have a dynasty up to the wanted one, first with
// free buildings and then with new ones. With 1 of 3 there and two free, one of them not buyable,
// the other makes 2 and a new building makes 3. True only if the number is reached.
bool cl_WorldPrepare::AICheckWorkingPlace(cl_Settlement* settlement, int type, int wanted) {
  if (!settlement) return false;
  int count = settlement->GetBuildingsCount(EN_BUILDINGCLASS_WORKSHOP, type, -1, -1,
                                            FILTER_HAS_DYNASTY, false);
  if (count >= wanted) return true;
  std::vector<cl_Building*> free;
  settlement->GetBuildings(EN_BUILDINGCLASS_WORKSHOP, type, -1, -1, FILTER_NO_DYNASTY, free);
  while (!free.empty() && count < wanted) {
    // The draw comes from the world's generator, and a building that cannot be bought uses one up
    // as well, so peers stay in step only while their lists of free buildings agree.
    int const pick = m_pWorld->WorldRand(static_cast<int>(free.size()), kSyncFile, __LINE__);
    cl_Building* building = free[static_cast<size_t>(pick)];
    if (!building->IsBuyable()) {
      // Taking the building out is what lets the loop end, since it would otherwise be drawn
      // again.
      free.erase(free.begin() + pick);
      continue;
    }
    if (!CreateShadowDynasty(settlement, building)) break;
    free.erase(free.begin() + pick);
    ++count;
  }
  while (count < wanted) {
    int const proto =
        cl_OrvelWorld::FindBuildingProto(EN_BUILDINGCLASS_WORKSHOP, en_BuildingType(type), 1, -1);
    // A number below 1 means there is no level 1 building of this type to build.
    if (proto < 1) break;
    t_BuildBuilding order;
    // With no room left in the settlement the search ends, and the final comparison reports the
    // shortfall.
    if (!settlement->FindBuildingPosition(nullptr, proto, nullptr, order)) break;
    cl_Building* building = m_pWorld->BuildNewBuilding(order, nullptr, false);
    if (!building || !CreateShadowDynasty(settlement, building)) break;
    ++count;
  }
  return count >= wanted;
}

// ---- the player's character ----

cl_Sim* cl_WorldPrepare::CreatePlayerCharacter(cl_OrvelWorld* world,
                                               kernel::cl_CoreNode* location) {
  // These values serve a player without a description, who then gets the settings of LoadIni as
  // well.
  en_Gender gender = -1;
  int32_t characterClass = 2;
  kernel::cl_CoreNode* game = GameNode();
  // The number comes from CreatePlayerDynasties, so this finds the player whose script is running.
  // A node of another class counts as no description.
  auto* desc = game ? yarvo::DynamicCast<cl_PlayerCharacterDesc>(game->FindChild(
                          PlayerDescName(static_cast<int>(ms_PlayerDynastyID)).c_str()))
                    : nullptr;
  if (desc) {
    characterClass = desc->m_Desc.m_Class;
    gender = desc->m_Desc.m_Male ? 1 : 0;
  }
  cl_Sim* sim = cl_Sim::Create(world, location, -1, gender, 0, characterClass);
  if (!sim) return nullptr;
  if (!desc) {
    sim->LoadIni();
    return sim;
  }
  if (desc->m_spCharacterData && sim->GetCharacterSystem()) {
    // The stream may have been written or read before, so it is switched to reading and put back
    // to its start first.
    desc->m_spCharacterData->SetMode(kernel::EN_STREAM_READ);
    desc->m_spCharacterData->Seek(0);
    sim->GetCharacterSystem()->LoadMem(desc->m_spCharacterData, true);
  }
  sim->SetObjectName(desc->m_LastName);
  sim->_SetName();
  sim->SetFirstName(desc->m_FirstName);
  sim->_SetName();
  if (cl_CharacterModel* model = sim->GetCharacterModel()) {
    model->GetDesc() = desc->m_Desc;
    // Has to follow the copy, which would overwrite the mark with the description's own, and come
    // before the update of the render model.
    model->GetDesc().m_Changed = true;
    model->UpdateRenderModel();
  }
  return sim;
}

}  // namespace yarvo::orvelgameobjects
