// The weather binding: the functions of the weather scripts ("Weather/<name>.lua"), whose context
// object is the weather. The weather's values and sound loops are saved with the world, so their
// setters change the world, as do a switch of weather and a draw of the world's generator; a
// one-shot sound is this peer's alone.
#include "ScriptTables.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/Weather.h"

namespace yarvo::orvelgameobjects::script {

namespace {

cl_Weather* ContextWeather(cl_Call& call) {
  return yarvo::DynamicCast<cl_Weather>(call.GetContextObject());
}

constexpr char kWeatherScriptBindingSyncFile[] =
    "SourceCode\\OrvelGameObjectsScript\\WeatherScriptBinding";

// The setters push whether they set the value: outside a weather script they do nothing.
template <void (cl_Weather::*Set)(float)>
void SetValue(cl_Call& call) {
  cl_Weather* weather = ContextWeather(call);
  if (weather) (weather->*Set)(call.GetFloat(1));
  call.PushBool(weather != nullptr);
}

// The world of the weather's terrain; from a game object's script, that object's world.
cl_OrvelWorld* WeatherWorld(cl_Call& call) {
  if (cl_Weather* weather = ContextWeather(call)) {
    cl_Terrain* terrain = weather->GetOwner();
    return terrain ? yarvo::DynamicCast<cl_OrvelWorld>(terrain->GetWorld()) : nullptr;
  }
  return call.GetWorld();
}

// Weather_GetSeason(): 0..3.
void WeatherScriptBindingGetSeason(cl_Call& call) {
  cl_OrvelWorld* world = WeatherWorld(call);
  call.PushNumber(world ? static_cast<int>(world->Season()) : 0);
}

// Weather_Rand(int Range): a draw of the world's generator, alike on every peer.
void Rand(cl_Call& call) {
  cl_OrvelWorld* world = WeatherWorld(call);
  call.PushNumber(world ? world->WorldRand(call.GetInt(1), kWeatherScriptBindingSyncFile, __LINE__)
                        : 0);
}

// Weather_SetWeather(string Name, float Value): the terrain fades to the weather of the name
// ("Weather/<name>.lua", which stays in its folder); a weather fading out switches nothing.
// Pushes false.
void SetWeather(cl_Call& call) {
  char const* name = call.GetString(1);
  if (!cl_Weather::IsValidName(name)) {
    call.Report("wrong parameter 1 - the weather '%s' leaves the weather folder.", name);
    return call.PushBool(false);
  }
  cl_Terrain* terrain = nullptr;
  if (cl_Weather* weather = ContextWeather(call)) {
    if (weather->GetState() != cl_Weather::EN_STATE_FADE_OUT) terrain = weather->GetOwner();
  } else if (cl_RootRef* object = call.GetContextObject();
             yarvo::DynamicCast<cl_OrvelObject>(object) ||
             yarvo::DynamicCast<cl_OrvelWorld>(object)) {
    cl_OrvelWorld* world = call.GetWorld();
    terrain = world ? yarvo::DynamicCast<cl_Terrain>(world->GetTerrain()) : nullptr;
  }
  if (terrain) terrain->SetWeather(name, call.GetFloat(2));
  call.PushBool(false);
}

// Weather_GetValue(int Index): the terrain's blended value of the index (0 particles, 1 cloud
// factor, 2 light, 3 wind; 0 for another): the weather's terrain, else the terrain of the world
// of the script's object; 0 without either.
void GetValue(cl_Call& call) {
  cl_Terrain* terrain = nullptr;
  if (cl_Weather* weather = ContextWeather(call)) {
    terrain = weather->GetOwner();
  } else if (cl_RootRef* object = call.GetContextObject();
             yarvo::DynamicCast<cl_OrvelObject>(object) ||
             yarvo::DynamicCast<cl_OrvelWorld>(object)) {
    cl_OrvelWorld* world = call.GetWorld();
    terrain = world ? yarvo::DynamicCast<cl_Terrain>(world->GetTerrain()) : nullptr;
  }
  call.PushNumber(terrain ? terrain->GetWeatherValue(call.GetInt(1)) : 0.0);
}

// Weather_PlaySound(string Sound, float Volume): the sound once in the weathers' group, as loud
// as the weather is present; pushes false.
void WeatherScriptBindingPlaySound(cl_Call& call) {
  cl_Weather* weather = ContextWeather(call);
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* sounds =
      core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false))
           : nullptr;
  if (weather && sounds) {
    sounds->DoSingleShotSample(
        call.GetString(1),
        cl_Weather::ms_fSoundVolumeFactor * weather->GetLevel() * call.GetFloat(2), 1,
        cl_Weather::kSoundGroup);
  }
  call.PushBool(false);
}

// Weather_SetSoundLoop(string Sound, float Volume, int Channel, float FadeTime): see
// cl_Weather::SetSoundLoop; a channel outside 0..3 is ignored. Pushes false.
void SetSoundLoop(cl_Call& call) {
  if (cl_Weather* weather = ContextWeather(call))
    weather->SetSoundLoop(call.GetString(1), call.GetFloat(2), call.GetInt(3), call.GetFloat(4));
  call.PushBool(false);
}

constexpr st_Function kWeatherScriptBindingFunctions[] = {
    {"Weather_SetLight", EN_RUN_WORLD, {kFloat}, {kFalse}, SetValue<&cl_Weather::SetLight>},
    {"Weather_SetParticles", EN_RUN_WORLD, {kFloat}, {kFalse}, SetValue<&cl_Weather::SetParticles>},
    {"Weather_SetCloudFactor",
     EN_RUN_WORLD,
     {kFloat},
     {kFalse},
     SetValue<&cl_Weather::SetCloudFactor>},
    {"Weather_SetWind", EN_RUN_WORLD, {kFloat}, {kFalse}, SetValue<&cl_Weather::SetWind>},
    {"Weather_GetValue", EN_RUN_READER, {kInt}, {Number(0)}, GetValue},
    {"Weather_GetSeason", EN_RUN_READER, {}, {Number(0)}, WeatherScriptBindingGetSeason},
    {"Weather_Rand", EN_RUN_WORLD, {kInt}, {Number(0)}, Rand},
    {"Weather_SetWeather", EN_RUN_WORLD, {kString, kFloat}, {kFalse}, SetWeather},
    {"Weather_PlaySound", EN_RUN_LOCAL, {kString, kFloat}, {kFalse}, WeatherScriptBindingPlaySound},
    {"Weather_SetSoundLoop", EN_RUN_WORLD, {kString, kFloat, kInt, kFloat}, {kFalse}, SetSoundLoop},
};

}  // namespace

std::span<st_Function const> GetWeatherFunctions() { return kWeatherScriptBindingFunctions; }

}  // namespace yarvo::orvelgameobjects::script
