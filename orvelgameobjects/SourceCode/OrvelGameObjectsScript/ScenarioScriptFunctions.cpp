// The scenario for campaign, mission and world-setup scripts: the world itself, the outdoor
// camera's scroll boundaries, difficulty, the trading posts' goods, the imperial capital, the item
// and building-prototype tables, positions found or made on the terrain, resources and carts made
// from scripts, objects looked up by class, the AI's pause and the names' language; and the end
// of a campaign, the only one that changes the game state (through the game-state command).
#include <cstdio>
#include <string>
#include <vector>

#include "ScriptTables.h"
#include "drawcore/Terrain3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/QuestSystem.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Game.h"
#include "playcore/GameState.h"
#include "playcore/LoadingScreen.h"
#include "playcore/Position.h"
#include "services/Log.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

constexpr char kSyncFile[] = "SourceCode\\OrvelGameObjectsScript\\ScenarioScriptFunctions";

// GetScenario(string ResultAlias)
void GetScenario(cl_Call& call) { call.HandBack(1, call.GetWorld()); }

// ScenarioGetDifficulty()
void ScenarioGetDifficulty(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushNumber(world ? static_cast<int>(world->GetDifficulty()) : 2);
}

// IsMultiplayerGame()
void IsMultiplayerGame(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushBool(world && !world->IsSinglePlayer());
}

// What a missing coordinate reads as; it ends the list of pairs.
constexpr float kNoCoordinate = -999999.0f;

// ScenarioSetOutdoorScrollBoundaries(float X1, float Z1, ..., float X4, float Z4): four whole
// pairs, or nothing changes.
void ScenarioSetOutdoorScrollBoundaries(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  services::cl_Vector3 corners[4];
  int pairs = 0;
  for (; pairs < 4; ++pairs) {
    float const x = call.GetFloat(1 + 2 * pairs, kNoCoordinate);
    float const z = call.GetFloat(2 + 2 * pairs, kNoCoordinate);
    if (x == kNoCoordinate || z == kNoCoordinate) break;
    corners[pairs] = services::cl_Vector3(x, 0.0f, z);
  }
  if (!world || pairs < 4) return call.PushBool(false);
  world->SetOutdoorScrollBoundaries(corners);
  world->SetUseOutdoorScrollBoundaries(true);
  call.PushBool(true);
}

// ScenarioStopUsingOutdoorScrollBoundaries()
void ScenarioStopUsingOutdoorScrollBoundaries(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  if (!world) return call.PushBool(false);
  world->SetUseOutdoorScrollBoundaries(false);
  call.PushBool(true);
}

// ScenarioGetKontorGoodCount()
void ScenarioGetKontorGoodCount(cl_Call& call) {
  call.PushNumber(call.GetWorld() ? cl_OrvelWorld::GetKontorGoodCount() : 0);
}

// ScenarioGetKontorGoodInfo(int Index): item, value less its subtracted part, trading post.
void ScenarioGetKontorGoodInfo(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  t_KontorGoodInfo const* info = world ? world->GetKontorGoodInfo(call.GetInt(1)) : nullptr;
  if (!info) return;
  call.PushNumber(info->item);
  call.PushNumber(info->demand - static_cast<float>(info->stock));
  call.PushNumber(info->settlement);
}

// ScenarioGetImperialCapitalId()
void ScenarioGetImperialCapitalId(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushNumber(world ? world->GetImperialCapitalId() : -1);
}

// ScenarioGetImperialCapital(string ResultAlias)
void ScenarioGetImperialCapital(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.HandBack(1, world ? world->GetImperialCapital() : nullptr);
}

// ScenarioSetImperialCapital(alias Node Settlement): no settlement clears it.
void ScenarioSetImperialCapital(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  if (!world) return call.PushBool(false);
  world->SetImperialCapital(call.Get<cl_Settlement>(1));
  call.PushBool(true);
}

// ScenarioGetItemIdCount()
void ScenarioGetItemIdCount(cl_Call& call) { call.PushNumber(cl_OrvelWorld::GetItemIdCount()); }

// ScenarioGetItemIdByNumber(int Number)
void ScenarioGetItemIdByNumber(cl_Call& call) {
  call.PushNumber(cl_OrvelWorld::GetItemIdByNumber(call.GetInt(1)));
}

// ScenarioFindBuildingProto([int Class = 0], [int Type = 0], [int Level = -1], [int Sublevel = -1])
void ScenarioFindBuildingProto(cl_Call& call) {
  call.PushNumber(cl_OrvelWorld::FindBuildingProto(en_BuildingClass(call.GetInt(1, 0)),
                                                   en_BuildingType(call.GetInt(2, 0)),
                                                   call.GetInt(3, -1), call.GetInt(4, -1)));
}

// ScenarioFindBuildingProtoForCharacter(alias Sim, [int Level = -1], [int Sublevel = -1]): one of
// the workshops the sim's class and religion may build, drawn with the world's generator.
void ScenarioFindBuildingProtoForCharacter(cl_Call& call) {
  cl_Sim* sim = AsSim(call.GetObject(1));
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(SimObject(sim)->GetWorld());
  if (!world) return call.PushNumber(0);
  cl_CharacterSystem* character = SimCharacterSystem(sim);
  en_Religion const religion = en_Religion(character ? character->GetReligion() : -1);
  std::vector<int> protos;
  world->FindBuildingProtos(SimCharacterClass(sim), call.GetInt(2, -1), call.GetInt(3, -1),
                            religion, protos);
  if (protos.empty()) return call.PushNumber(0);
  int const pick = world->WorldRand(static_cast<int>(protos.size()), kSyncFile, __LINE__);
  call.PushNumber(protos[static_cast<size_t>(pick)]);
}

// The world's objects of exactly the named class: the name as given, else with "cl_" in front.
// Null for a class the registry does not know.
cl_OrvelWorld::t_OrvelObjectList* ObjectsOf(cl_OrvelWorld& world, char const* name,
                                            cl_OrvelWorld::t_OrvelObjectList& none) {
  st_ObjectCreateStruct const* cls = cl_ClassRegistrar::FindCreateStruct(name);
  if (!cls && std::string(name).rfind("cl_", 0) != 0)
    cls = cl_ClassRegistrar::FindCreateStruct(("cl_" + std::string(name)).c_str());
  if (!cls) return nullptr;
  cl_OrvelWorld::t_OrvelObjectList* list = world.GetOrvelObjectsExact(static_cast<int>(*cls));
  return list ? list : &none;
}

// ScenarioGetObjects(string Class, int MaxCount, string ResultAlias): "<alias>0", "<alias>1", ...;
// how many. An unknown class answers false.
void ScenarioGetObjects(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  cl_OrvelWorld::t_OrvelObjectList none;
  cl_OrvelWorld::t_OrvelObjectList* list =
      world && holder ? ObjectsOf(*world, call.GetString(1), none) : nullptr;
  if (!list) return call.PushBool(false);
  int const most = call.GetInt(2);
  std::string const prefix = call.GetString(3);
  int count = 0;
  for (cl_OrvelObject* object : *list) {
    if (most > 0 && count >= most) break;
    std::string const name = prefix + std::to_string(count);
    if (!call.AcceptAliasName(name.c_str())) break;
    holder->AddAlias(name.c_str(), object, false);
    ++count;
  }
  call.PushNumber(count);
}

// ScenarioGetObjectByName(string Class, string Name, string ResultAlias)
void ScenarioGetObjectByName(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_OrvelWorld::t_OrvelObjectList none;
  cl_OrvelWorld::t_OrvelObjectList* list =
      world ? ObjectsOf(*world, call.GetString(1), none) : nullptr;
  std::string const name = call.GetString(2);
  cl_OrvelObject* found = nullptr;
  if (list) {
    for (cl_OrvelObject* object : *list) {
      char const* own = object->GetName();
      if (own && name == own) {
        found = object;
        break;
      }
    }
  }
  call.HandBack(3, found);
}

// ScenarioGetRandomObject(string Class, string ResultAlias)
void ScenarioGetRandomObject(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_OrvelWorld::t_OrvelObjectList none;
  cl_OrvelWorld::t_OrvelObjectList* list =
      world ? ObjectsOf(*world, call.GetString(1), none) : nullptr;
  if (!list || list->empty()) return call.PushBool(false);
  int const pick = world->WorldRand(static_cast<int>(list->size()), kSyncFile, __LINE__);
  call.HandBack(2, (*list)[static_cast<size_t>(pick)]);
}

// Position2OrvelObject(alias Position, string ResultAlias)
void Position2OrvelObject(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  if (!world || !call.GetDataHolder()) return call.PushBool(false);
  call.HandBack(2, world->Position2OrvelObject(call.Get<playcore::cl_Position>(1)));
}

// A new position at the place with the world's terrain, owned by the script's holder and named
// there; false without a holder (the position is dropped again).
bool ScenarioScriptFunctionsHandBackPosition(cl_Call& call, cl_OrvelWorld& world,
                                             services::cl_Vector3 const& place, int nameIndex) {
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position();
  position->SetPosition(place);
  position->SetMoveAreaID(world.GetTerrainID());
  if (!holder) return false;
  holder->AddChild(*position);
  return call.StoreAlias(nameIndex, position);
}

// ScenarioCreatePosition(float X, float Z, string ResultAlias): on the terrain's height (0 without
// a 3D terrain).
void ScenarioCreatePosition(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  if (!world) return call.PushBool(false);
  float const x = call.GetFloat(1);
  float const z = call.GetFloat(2);
  drawcore::i_Terrain3D* terrain = world->GetTerrain3D();
  float const y = terrain ? terrain->GetHeightAt(x, z) : 0.0f;
  ScenarioScriptFunctionsHandBackPosition(call, *world, services::cl_Vector3(x, y, z), 3);
  call.PushBool(true);
}

// ScenarioFindPosition(alias Node Source, float Range, int PositionType, float Clearance,
// [float Range2 = -1], [int PositionType2 = 0], [float Clearance2 = -1], string ResultAlias,
// [string ResultAlias2])
void ScenarioFindPosition(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  auto* source = call.Get<kernel::cl_CoreNode>(1);
  if (!world || !call.GetDataHolder()) return call.PushBool(false);
  playcore::cl_SimWorld::t_SearchPoint first;
  playcore::cl_SimWorld::t_SearchPoint second;
  services::cl_Vector3 rotation;
  world->GetPosition(source, first.m_Center);
  world->GetRotation(source, rotation);
  first.m_fRadius = call.GetFloat(2);
  first.m_PosType = call.GetInt(3);
  first.m_fClearance = call.GetFloat(4);
  first.m_fAngle = rotation.y;
  second.m_fRadius = call.GetFloat(5, -1.0f);
  second.m_PosType = call.GetInt(6, 0);
  second.m_fClearance = call.GetFloat(7, -1.0f);
  bool const two = second.m_fRadius >= 0.0f;
  if (!world->FindPosition(&first, two ? &second : nullptr)) return call.PushBool(false);
  ScenarioScriptFunctionsHandBackPosition(call, *world, first.m_Result, 8);
  if (two && call.Has(9)) ScenarioScriptFunctionsHandBackPosition(call, *world, second.m_Result, 9);
  call.PushBool(true);
}

// ScenarioCreateResource(alias Node Position, int Proto or string ProtoName, string ResultAlias):
// nothing is made without a holder to name it in.
void ScenarioCreateResource(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  lua_State* state = call.GetState();
  int proto = -1;
  if (lua_type(state, 2) == LUA_TNUMBER)
    proto = static_cast<int>(lua_tonumber(state, 2));
  else if (lua_type(state, 2) == LUA_TSTRING)
    proto = playcore::lookup::orvelresource::Name2ID(lua_tostring(state, 2));
  if (!world || proto == -1 || !call.GetDataHolder()) return call.PushBool(false);
  call.HandBack(3, world->CreateResource(call.Get<kernel::cl_CoreNode>(1), proto));
}

// ScenarioCreateCart(int CartType, [alias Object Owner], alias Position, string ResultAlias): a
// building buys it and it stands at the position at once; else the world makes it for the
// owner's dynasty.
void ScenarioCreateCart(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  auto* owner = call.Get<cl_OrvelObject>(2);
  auto* position = call.Get<playcore::cl_Position>(3);
  int const type = call.GetInt(1);
  cl_Cart* cart = nullptr;
  if (auto* building = yarvo::DynamicCast<cl_Building>(owner)) {
    cart = building->BuyCart(type, true);
    if (cart) cart->BeamMeUp(position, true);
  } else if (world) {
    cart = world->CreateCart(en_CartType(type), owner ? owner->GetDynasty() : nullptr, position);
  }
  call.HandBack(4, cart);
}

// ScenarioPauseAI(bool Pause)
void ScenarioPauseAI(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  auto* ai = world ? yarvo::DynamicCast<cl_AI>(world->GetAI()) : nullptr;
  if (!ai) return call.PushBool(false);
  if (ai->IsPaused() != call.GetBool(1)) ai->TogglePause();
  call.PushBool(true);
}

// ScenarioSetNameLanguage([string Language]): pushes nothing.
void ScenarioSetNameLanguage(cl_Call& call) { SetSimNameLanguage(call.GetString(1, "")); }

// OutputDebugString(string Text): the text goes to the log as it stands, never as a format.
void OutputDebugString(cl_Call& call) {
  services::cl_LogSystem::GetInstance()->LogText("Debug", 0, call.GetString(1));
}

// SetCampaignEndText(...): accepted and ignored.
void SetCampaignEndText(cl_Call&) {}

// CampaignExit(bool Won): records a win, shows the loading screen and returns to the start menu
// on the game's next idle turn.
void CampaignExit(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  kernel::cl_String const campaign = world ? world->GetCampaignName() : kernel::cl_String();
  if (!campaign.GetBuffer() || !*campaign.GetBuffer()) return call.PushBool(false);
  if (call.GetBool(1)) cl_QuestSystem::CampaignWon(campaign.GetBuffer());
  playcore::cl_LoadingScreen::GetInstance()->ShowLoadingScreen("LoadingScreen/balken.dds", 183, 684,
                                                               657, 32, 20.0f, 3);
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
           : nullptr;
  if (game) {
    cl_SmartPointer<playcore::cl_ChangeGameStateCommand> command =
        new playcore::cl_ChangeGameStateCommand("StartMenu");
    game->DispatchCommand(*command);
  }
  call.PushBool(true);
}

// ScenarioGetUnspawnedEnemiesCount(): the world's count of enemies not spawned yet. Nothing in the
// game holds enemies back to spawn them later, so a world has none; -1 without a world.
void ScenarioGetUnspawnedEnemiesCount(cl_Call& call) { call.PushNumber(call.GetWorld() ? 0 : -1); }

constexpr st_Function kScenarioScriptFunctionsFunctions[] = {
    {"GetScenario", EN_RUN_READER, {kString}, {kFalse}, GetScenario},
    {"ScenarioGetDifficulty", EN_RUN_READER, {}, {Number(2)}, ScenarioGetDifficulty},
    {"IsMultiplayerGame", EN_RUN_READER, {}, {kFalse}, IsMultiplayerGame},
    {"ScenarioSetOutdoorScrollBoundaries",
     EN_RUN_WORLD,
     {kOptFloat, kOptFloat, kOptFloat, kOptFloat, kOptFloat, kOptFloat, kOptFloat, kOptFloat},
     {kFalse},
     ScenarioSetOutdoorScrollBoundaries},
    {"ScenarioStopUsingOutdoorScrollBoundaries",
     EN_RUN_WORLD,
     {},
     {kFalse},
     ScenarioStopUsingOutdoorScrollBoundaries},
    {"ScenarioGetKontorGoodCount", EN_RUN_READER, {}, {Number(0)}, ScenarioGetKontorGoodCount},
    {"ScenarioGetKontorGoodInfo", EN_RUN_READER, {kInt}, {}, ScenarioGetKontorGoodInfo},
    {"ScenarioGetImperialCapitalId", EN_RUN_READER, {}, {Number(-1)}, ScenarioGetImperialCapitalId},
    {"ScenarioGetImperialCapital", EN_RUN_READER, {kString}, {kFalse}, ScenarioGetImperialCapital},
    {"ScenarioSetImperialCapital",
     EN_RUN_WORLD,
     {Alias(kNode)},
     {kFalse},
     ScenarioSetImperialCapital},
    {"ScenarioGetItemIdCount", EN_RUN_READER, {}, {Number(0)}, ScenarioGetItemIdCount},
    {"ScenarioGetItemIdByNumber", EN_RUN_READER, {kInt}, {Number(-1)}, ScenarioGetItemIdByNumber},
    {"ScenarioFindBuildingProto",
     EN_RUN_READER,
     {kOptInt, kOptInt, kOptInt, kOptInt},
     {Number(-1)},
     ScenarioFindBuildingProto},
    // The draw advances the world's generator: only where every peer draws alike.
    {"ScenarioFindBuildingProtoForCharacter",
     EN_RUN_WORLD,
     {Alias(kSim), kOptInt, kOptInt},
     {Number(0)},
     ScenarioFindBuildingProtoForCharacter},
    {"ScenarioGetObjects", EN_RUN_READER, {kString, kInt, kString}, {kFalse}, ScenarioGetObjects},
    {"ScenarioGetObjectByName",
     EN_RUN_READER,
     {kString, kString, kString},
     {kFalse},
     ScenarioGetObjectByName},
    {"ScenarioGetRandomObject",
     EN_RUN_WORLD,
     {kString, kString},
     {kFalse},
     ScenarioGetRandomObject},
    {"Position2OrvelObject",
     EN_RUN_WORLD,
     {Alias(kPosition), kString},
     {kFalse},
     Position2OrvelObject},
    {"ScenarioCreatePosition",
     EN_RUN_WORLD,
     {kFloat, kFloat, kString},
     {kFalse},
     ScenarioCreatePosition},
    {"ScenarioFindPosition",
     EN_RUN_READER,
     {Alias(kNode), kFloat, kInt, kFloat, kOptFloat, kOptInt, kOptFloat, kString, kOptString},
     {kFalse},
     ScenarioFindPosition},
    {"ScenarioCreateResource",
     EN_RUN_WORLD,
     {Alias(kNode), kAny, kString},
     {kFalse},
     ScenarioCreateResource},
    {"ScenarioCreateCart",
     EN_RUN_WORLD,
     {kInt, OptAlias(kObject), Alias(kPosition), kString},
     {kFalse},
     ScenarioCreateCart},
    {"ScenarioPauseAI", EN_RUN_WORLD, {kBool}, {kFalse}, ScenarioPauseAI},
    {"ScenarioGetUnspawnedEnemiesCount",
     EN_RUN_READER,
     {},
     {Number(-1)},
     ScenarioGetUnspawnedEnemiesCount},
    {"ScenarioSetNameLanguage", EN_RUN_WORLD, {kOptString}, {}, ScenarioSetNameLanguage},
    {"OutputDebugString", EN_RUN_LOCAL, {kString}, {}, OutputDebugString},
    {"SetCampaignEndText", EN_RUN_LOCAL, {kRest}, {}, SetCampaignEndText},
    // The game-state command reaches the game's modules, which change state on their next idle
    // turn; a win is recorded in this machine's settings.
    {"CampaignExit", EN_RUN_LOCAL, {kBool}, {kFalse}, CampaignExit},
};

}  // namespace

std::span<st_Function const> GetScenarioFunctions() { return kScenarioScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script
