#include <span>

#include "kernel/Core.h"
#include "drawcore/SoundEngine.h"
#include "lua.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/Weather.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptHelpers.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

namespace {

using playcore::GetContextObject;
using playcore::GetDataHolder;
using playcore::GetParamAlias;
using playcore::GetParamBool;
using playcore::GetParamFloat;
using playcore::GetParamInt;
using playcore::GetParamString;

int PushBool(lua_State* state, bool value) {
  lua_pushboolean(state, value ? 1 : 0);
  return 1;
}

// The world of the context object (the world itself, or a game object's), else "\World".
cl_OrvelWorld* ContextWorld() {
  cl_RootRef* object = GetContextObject();
  if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(object)) return world;
  if (auto* game = yarvo::DynamicCast<cl_OrvelObject>(object)) {
    if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(game->GetWorld())) return world;
  }
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr;
}

template <class T>
T* AliasOf(lua_State* state, unsigned index, bool mandatory) {
  return yarvo::DynamicCast<T>(GetParamAlias(state, index, nullptr, mandatory));
}

// Hands the object back under the name; false (the alias unchanged) without object or holder.
bool HandBack(char const* name, kernel::cl_Serializeable* object) {
  playcore::cl_AliasDataHolder* holder = GetDataHolder();
  if (!object || !holder || !name) return false;
  holder->AddAlias(name, object, false);
  return true;
}

// DynastyCreate([int Color = -1], bool Player, [int PeerID = 0], string ResultAlias, [bool Shadow = false])
int DynastyCreate(lua_State* state) {
  int const color = GetParamInt(state, 1, -1, false);
  bool const player = GetParamBool(state, 2, false, true);
  int const peer = GetParamInt(state, 3, 0, false);
  char const* name = GetParamString(state, 4, "default", true);
  bool const shadow = GetParamBool(state, 5, false, false);
  cl_OrvelWorld* world = ContextWorld();
  cl_Dynasty* dynasty = world ? cl_Dynasty::Create(world, color, player, shadow) : nullptr;
  if (!dynasty) return PushBool(state, false);
  HandBack(name, dynasty);
  dynasty->SetNetworkPeerID(static_cast<uint32_t>(peer));
  return PushBool(state, true);
}

// PlayerCreate([alias Node Place], string ResultAlias)
int PlayerCreate(lua_State* state) {
  auto* place = AliasOf<kernel::cl_CoreNode>(state, 1, false);
  char const* name = GetParamString(state, 2, "default", true);
  if (!GetDataHolder()) return PushBool(state, false);
  cl_Sim* sim = cl_WorldPrepare::CreatePlayerCharacter(ContextWorld(), place);
  return PushBool(state, HandBack(name, sim));
}

// BossCreate([alias Node Home], int Gender, int Class, int Type, string ResultAlias)
int BossCreate(lua_State* state) {
  auto* home = AliasOf<kernel::cl_CoreNode>(state, 1, false);
  int const gender = GetParamInt(state, 2, 0, true);
  int const characterClass = GetParamInt(state, 3, 0, true);
  int const type = GetParamInt(state, 4, 0, true);
  char const* name = GetParamString(state, 5, "default", true);
  cl_OrvelWorld* world = ContextWorld();
  cl_Sim* sim = world ? cl_Sim::Create(world, home, type, gender, 0, characterClass) : nullptr;
  if (sim) HandBack(name, sim);
  return PushBool(state, sim != nullptr);
}

// DynastyAddMember(alias Dynasty, alias Sim)
int DynastyAddMember(lua_State* state) {
  auto* dynasty = AliasOf<cl_Dynasty>(state, 1, true);
  auto* sim = AliasOf<cl_Sim>(state, 2, true);
  if (!dynasty || !sim) return PushBool(state, false);
  dynasty->AddMember(*sim);
  return PushBool(state, true);
}

// BuildingBuy(alias Building, alias Sim, [int BuyMode = BM_NORMAL])
int BuildingBuy(lua_State* state) {
  auto* building = AliasOf<cl_Building>(state, 1, true);
  auto* sim = AliasOf<cl_Sim>(state, 2, true);
  int const mode = GetParamInt(state, 3, BM_NORMAL, false);
  if (!building || !sim || !sim->IsDynastySim()) return PushBool(state, false);
  return PushBool(state, building->Buy(sim, en_BuyMode(mode)));
}

// SimSetOffice(alias Sim, [alias Office]): pushes nothing.
int SimSetOffice(lua_State* state) {
  auto* sim = AliasOf<cl_Sim>(state, 1, true);
  auto* office = AliasOf<cl_Office>(state, 2, false);
  if (sim) sim->SetOffice(office, true);
  return 0;
}

// AICheckWorkingPlace(alias Settlement, int Type, int Count)
int AICheckWorkingPlace(lua_State* state) {
  auto* settlement = AliasOf<cl_Settlement>(state, 1, true);
  int const type = GetParamInt(state, 2, 0, true);
  int const count = GetParamInt(state, 3, 0, true);
  if (!settlement) return PushBool(state, false);
  cl_WorldPrepare preparer;
  preparer.Init(yarvo::DynamicCast<cl_OrvelWorld>(settlement->GetWorld()));
  return PushBool(state, preparer.AICheckWorkingPlace(settlement, type, count));
}

// BuildingInternalLevelUp(alias Building, int Proto): the building becomes the prototype at
// once, its rooms rebuilt; the state "levelingup" ends it so.
int BuildingInternalLevelUp(lua_State* state) {
  auto* building = AliasOf<cl_Building>(state, 1, true);
  int const proto = GetParamInt(state, 2, 0, true);
  return PushBool(state, building && building->InternalLevelUp(proto, true));
}

// CFollow(alias Mover, alias Node Target, [int Speed = 1], [string TaskName], [float Range = 0],
// [bool Flag = false], [bool Wait = true]): a move task of the running measure that follows the
// target and keeps within the range; with Wait the task resumes the running script ("WaitForTask")
// when it ends. Whether it started.
int CFollow(lua_State* state) {
  auto* mover = AliasOf<cl_MovingSimObject>(state, 1, true);
  auto* target = AliasOf<kernel::cl_CoreNode>(state, 2, true);
  int const speed = GetParamInt(state, 3, EN_SIMMOVESPEED_WALK, false);
  char const* task = GetParamString(state, 4, "", false);
  float const range = GetParamFloat(state, 5, 0.0f, false);
  bool const once = GetParamBool(state, 6, false, false);
  bool const wait = GetParamBool(state, 7, true, false);
  if (!mover || !target) return PushBool(state, false);
  shellkit::cl_LuaScript* script =
      wait ? shellkit::cl_LuaScriptMgr::GetInstance()->GetRunningScript() : nullptr;
  return PushBool(state,
                  mover->MoveTo(script, playcore::GetMeasure(), target, en_SimMoveSpeed(speed),
                                task && *task ? task : nullptr, true, range, nullptr, once, false));
}

// CPlayAnimation(alias Sim, string Name, [int Layer = 0], [float Speed = 1.0]): plays the
// animation once and gives its length in seconds; 0, playing nothing, while the sim walks or for
// a layer below 0. Waiting for it is the script's business.
int CPlayAnimation(lua_State* state) {
  auto* sim = AliasOf<cl_Sim>(state, 1, true);
  char const* name = GetParamString(state, 2, "", true);
  int const layer = GetParamInt(state, 3, 0, false);
  float const speed = GetParamFloat(state, 4, 1.0f, false);
  if (!sim || !name || !*name) return 0;
  float const length = layer < 0 || sim->IsMoving() ? 0.0f : sim->PlayAnimation(name, layer, speed);
  lua_pushnumber(state, length);
  return 1;
}

// FindNearestBuilding(alias Object, [int Class = -1], [int Type = -1], [int Level = -1],
// bool BuyableOnly, string ResultAlias): of the world's living buildings that match (-1 matches
// all), the one nearest to the object; of equal distances the first in the world's list.
int FindNearestBuilding(lua_State* state) {
  auto* object = AliasOf<cl_OrvelObject>(state, 1, true);
  int const cls = GetParamInt(state, 2, -1, false);
  int const type = GetParamInt(state, 3, -1, false);
  int const level = GetParamInt(state, 4, -1, false);
  bool const buyable = GetParamBool(state, 5, false, true);
  char const* name = GetParamString(state, 6, "default", true);
  cl_OrvelWorld* world = object ? yarvo::DynamicCast<cl_OrvelWorld>(object->GetWorld()) : nullptr;
  services::cl_Vector3 from;
  if (!world || !object->GetWorldPosition(from)) return PushBool(state, false);
  cl_Building* nearest = nullptr;
  float best = 0.0f;
  if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs))) {
    for (cl_OrvelObject* candidate : *list) {
      auto* building = yarvo::DynamicCast<cl_Building>(candidate);
      if (!building || building->GetState(STATE_DEAD)) continue;
      if ((cls != -1 && building->GetClass() != cls) || (type != -1 && building->GetType() != type) ||
          (level != -1 && building->GetLevel() != level) || (buyable && !building->IsBuyable())) {
        continue;
      }
      services::cl_Vector3 const d = building->GetPosition() - from;
      float const distance = d.x * d.x + d.y * d.y + d.z * d.z;
      if (!nearest || distance < best) {
        nearest = building;
        best = distance;
      }
    }
  }
  return PushBool(state, HandBack(name, nearest));
}

// CreditMoney(alias Object, float Amount, string Category)
int CreditMoney(lua_State* state) {
  auto* object = AliasOf<cl_OrvelObject>(state, 1, true);
  float const amount = GetParamFloat(state, 2, 0.0f, true);
  char const* category = GetParamString(state, 3, "", true);
  return PushBool(state, object && object->CreditMoney(amount, category));
}

// StartProduction(alias Sim, alias Object): the sim works at the object from now on; pushes
// nothing.
int StartProduction(lua_State* state) {
  auto* sim = AliasOf<cl_Sim>(state, 1, true);
  auto* place = AliasOf<cl_OrvelObject>(state, 2, true);
  if (sim) sim->ScriptOnly_StartProduction(place);
  return 0;
}

// StopProduction(alias Sim): pushes nothing.
int StopProduction(lua_State* state) {
  if (auto* sim = AliasOf<cl_Sim>(state, 1, true)) sim->ScriptOnly_StopProduction();
  return 0;
}

// SimSetAge(alias Sim, int Age): the sim's birth year and day of death follow the age (-1 draws
// one). False without a sim or its character.
int SimSetAge(lua_State* state) {
  auto* sim = AliasOf<cl_Sim>(state, 1, true);
  int const age = GetParamInt(state, 2, -1, true);
  cl_CharacterSystem* character = sim ? sim->GetCharacterSystem() : nullptr;
  if (!character) return PushBool(state, false);
  character->SetAge(age);
  return PushBool(state, true);
}

// ---- the weather scripts ("Weather/<name>.lua"): their context object is the weather

cl_Weather* ContextWeather() { return yarvo::DynamicCast<cl_Weather>(GetContextObject()); }

// The weather setters push false, always; outside a weather script they do nothing.
template <void (cl_Weather::*Set)(float)>
int WeatherSetValue(lua_State* state) {
  float const value = GetParamFloat(state, 1, 0.0f, true);
  if (cl_Weather* weather = ContextWeather()) (weather->*Set)(value);
  return PushBool(state, false);
}

// Weather_GetValue(int Index): the terrain's blended value of the index (0 particles, 1 cloud
// factor, 2 light, 3 wind; 0 for another): the weather's terrain, else the terrain of the world
// of the script's object; 0 without either.
int WeatherGetValue(lua_State* state) {
  int const index = GetParamInt(state, 1, 0, true);
  cl_Terrain* terrain = nullptr;
  if (cl_Weather* weather = ContextWeather()) {
    terrain = weather->GetOwner();
  } else if (cl_RootRef* object = GetContextObject();
             yarvo::DynamicCast<cl_OrvelObject>(object) || yarvo::DynamicCast<cl_OrvelWorld>(object)) {
    cl_OrvelWorld* world = ContextWorld();
    terrain = world ? yarvo::DynamicCast<cl_Terrain>(world->GetTerrain()) : nullptr;
  }
  lua_pushnumber(state, terrain ? terrain->GetWeatherValue(index) : 0.0);
  return 1;
}

// Weather_PlaySound(string Sound, float Volume): the sound once in the weathers' group, as loud
// as the weather is present; pushes false.
int WeatherPlaySound(lua_State* state) {
  char const* sound = GetParamString(state, 1, "default", true);
  float const volume = GetParamFloat(state, 2, 0.0f, true);
  cl_Weather* weather = ContextWeather();
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* sounds =
      core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false)) : nullptr;
  if (weather && sounds && sound) {
    sounds->DoSingleShotSample(sound, cl_Weather::ms_fSoundVolumeFactor * weather->GetLevel() * volume, 1,
                               cl_Weather::kSoundGroup);
  }
  return PushBool(state, false);
}

// Weather_SetSoundLoop(string Sound, float Volume, int Channel, float FadeTime): see
// cl_Weather::SetSoundLoop; a channel outside 0..3 is ignored. Pushes false.
int WeatherSetSoundLoop(lua_State* state) {
  char const* sound = GetParamString(state, 1, "default", true);
  float const volume = GetParamFloat(state, 2, 0.0f, true);
  int const channel = GetParamInt(state, 3, 0, true);
  float const seconds = GetParamFloat(state, 4, 0.4f, true);
  if (cl_Weather* weather = ContextWeather()) weather->SetSoundLoop(sound, volume, channel, seconds);
  return PushBool(state, false);
}

constexpr playcore::st_ScriptFunction kFunctions[] = {
    {"DynastyCreate", DynastyCreate},
    {"PlayerCreate", PlayerCreate},
    {"BossCreate", BossCreate},
    {"DynastyAddMember", DynastyAddMember},
    {"BuildingBuy", BuildingBuy},
    {"SimSetOffice", SimSetOffice},
    {"AICheckWorkingPlace", AICheckWorkingPlace},
    {"BuildingInternalLevelUp", BuildingInternalLevelUp},
    {"CFollow", CFollow},
    {"CPlayAnimation", CPlayAnimation},
    {"FindNearestBuilding", FindNearestBuilding},
    {"CreditMoney", CreditMoney},
    {"StartProduction", StartProduction},
    {"StopProduction", StopProduction},
    {"SimSetAge", SimSetAge},
    {"Weather_SetLight", WeatherSetValue<&cl_Weather::SetLight>},
    {"Weather_SetParticles", WeatherSetValue<&cl_Weather::SetParticles>},
    {"Weather_SetCloudFactor", WeatherSetValue<&cl_Weather::SetCloudFactor>},
    {"Weather_SetWind", WeatherSetValue<&cl_Weather::SetWind>},
    {"Weather_GetValue", WeatherGetValue},
    {"Weather_PlaySound", WeatherPlaySound},
    {"Weather_SetSoundLoop", WeatherSetSoundLoop},
};

}  // namespace

bool OrvelGameObjects_ScriptBinding(void* L) {
  if (L) playcore::RegisterScriptFunctions(static_cast<lua_State*>(L), kFunctions);
  return true;
}

}  // namespace yarvo::orvelgameobjects
