// A weather: its fades, its script's "Init", "Run" and "Cleanup" (not in the editor), its sound
// loops through the recording sound system, the weather script functions, and its record.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SoundSystemDouble.h"
#include "TerrainFixture.h"
#include "drawcore/Scene3D.h"
#include "kernel/SerializeStream.h"
#include "lua.h"
#include "orvelgameobjects/Weather.h"
#include "playcore/ScriptRunContext.h"
#include "services/MemStream.h"
#include "shellkit/LuaScript.h"

namespace terraintest {
namespace {

using shellkit::cl_LuaScriptMgr;
using shellkit::i_Script;
using sounddouble::cl_NotingSample;
using sounddouble::cl_SoundSystemDouble;
using t_Bytes = std::vector<unsigned char>;
constexpr unsigned kWeatherPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;

// A weather that leaves marks in the global "trace": its three functions, and what the
// script functions answer.
constexpr char kProbeScript[] = R"(
function Init()
  trace = (trace or "") .. "Init;"
  Weather_SetLight(0.6)
  trace = trace .. (Weather_SetParticles(0.5) and "true" or "false") .. ";" .. Weather_GetValue(5) .. ";"
  Weather_SetSoundLoop("rain.wav", 0.8, 1, 2.0)
end
function Run()
  trace = (trace or "") .. "Run;"
  WaitForMessage("never")
end
function Cleanup()
  trace = (trace or "") .. "Cleanup;"
  Weather_SetWind(7)
end
function Strike()
  Weather_PlaySound("thunder.wav", 0.5)
end
function Blend()
  trace = (trace or "") .. Weather_GetValue(2) .. ";"
end
)";

class WeatherTest : public TerrainFixture {
 public:
  void SetUp() override {
    TerrainFixture::SetUp();
    m_spSounds = new cl_SoundSystemDouble();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spSounds, "\\SoundSystem"));
    std::filesystem::create_directories(m_Root / "data" / "scripts" / "Weather");
    std::ofstream(m_Root / "data" / "scripts" / "Weather" / "Probe.lua") << kProbeScript;
  }
  void TearDown() override {
    cl_Weather::ms_fSoundVolumeFactor = 1.0f;
    kernel::cl_Core::GetInstance()->UnregisterNode("\\SoundSystem");
    TerrainFixture::TearDown();
    m_spSounds = nullptr;
  }

  static cl_SmartPointer<cl_Weather> Weather(char const* name = "Probe") {
    cl_SmartPointer<cl_Weather> weather = new cl_Weather();
    weather->SetWeatherName(name);
    return weather;
  }
  // A weather fully present: faded in over no time.
  static cl_SmartPointer<cl_Weather> Steady() {
    cl_SmartPointer<cl_Weather> weather = Weather("Quiet");
    weather->RunWeatherScript(0.0f, true);
    weather->ProcessUpdate(0.0f, true);
    return weather;
  }
  static std::string Trace() {
    lua_State* state = cl_LuaScriptMgr::GetInstance()->GetLuaState();
    lua_getglobal(state, "trace");
    char const* text = lua_tostring(state, -1);
    std::string const out = text ? text : "";
    lua_pop(state, 1);
    return out;
  }
  // Runs a function of "Weather/Probe.lua" at once for the weather, as its own functions run.
  static void Call(cl_Weather& weather, char const* function) {
    cl_SmartPointer<playcore::cl_ScriptRunContext> context =
        new playcore::cl_ScriptRunContext(&weather, nullptr, nullptr);
    cl_LuaScriptMgr::GetInstance()->StartScript("Weather/Probe.lua", function, context,
                                                i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                static_cast<char const*>(nullptr));
  }
  static void Frame() {
    cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }
  cl_NotingSample* LastSample() const {
    return m_spSounds->m_Samples.empty() ? nullptr : m_spSounds->m_Samples.back().get();
  }

  static t_Bytes SaveOf(kernel::cl_Serializeable& root) {
    kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kWeatherPlain);
    out.AddSerializeable(root);
    services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    return {memory.GetData(), memory.GetData() + memory.GetSize()};
  }
  // The weather of the bytes, read as a savegame reads it; null when the load fails.
  static cl_SmartPointer<cl_Weather> LoadWeather(t_Bytes const& bytes) {
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    kernel::cl_SerializeStream in;
    in.LimitClasses(cl_OrvelWorld::SavegameClasses());
    if (!in.Load(source)) return nullptr;
    for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
      if (auto* weather = yarvo::DynamicCast<cl_Weather>(in.GetSerializeable(i))) return weather;
    }
    return nullptr;
  }

  cl_SmartPointer<cl_SoundSystemDouble> m_spSounds;
};

// A fade in over 4 s is half way after 2 s; a fade out over 4 s from there goes on from 0.5 and
// reaches 0 after 2 more seconds; past that the weather ends. A steady weather fades out from 1.
// Starting again is only for a steady weather.
TEST_F(WeatherTest, FadesGoOnFromTheLevelReached) {
  cl_SmartPointer<cl_Weather> weather = Weather("Quiet");
  EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_STEADY);
  weather->RunWeatherScript(4.0f, false);
  EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_FADE_IN);
  EXPECT_EQ(weather->GetLevel(), 0.0f);
  weather->ProcessUpdate(2.0f, false);
  EXPECT_FLOAT_EQ(weather->GetLevel(), 0.5f);
  weather->RunWeatherScript(10.0f, false);  // fading in: nothing
  weather->FadeOut(4.0f);
  EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_FADE_OUT);
  EXPECT_FLOAT_EQ(weather->GetLevel(), 0.5f);
  weather->ProcessUpdate(1.0f, false);
  EXPECT_FLOAT_EQ(weather->GetLevel(), 0.25f);
  weather->ProcessUpdate(1.0f, false);
  EXPECT_FLOAT_EQ(weather->GetLevel(), 0.0f);
  EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_FADE_OUT);
  weather->ProcessUpdate(0.1f, false);
  EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_FINISHED);
  weather->ProcessUpdate(1.0f, false);  // ended: stays so
  EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_FINISHED);

  cl_SmartPointer<cl_Weather> steady = Steady();
  EXPECT_EQ(steady->GetLevel(), 1.0f);
  steady->FadeOut(4.0f);
  EXPECT_EQ(steady->GetLevel(), 1.0f);
  steady->ProcessUpdate(1.0f, false);
  EXPECT_FLOAT_EQ(steady->GetLevel(), 0.75f);
}

// Fades of no length (or less) end at their first update, even one of no time, and never leave
// the level undefined or outside 0..1.
TEST_F(WeatherTest, AFadeOfNoLengthEndsAtOnce) {
  for (float seconds : {0.0f, -2.0f}) {
    SCOPED_TRACE(seconds);
    cl_SmartPointer<cl_Weather> weather = Weather("Quiet");
    weather->RunWeatherScript(seconds, false);
    weather->ProcessUpdate(0.0f, false);
    EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_STEADY);
    EXPECT_EQ(weather->GetLevel(), 1.0f);
    weather->FadeOut(seconds);
    EXPECT_EQ(weather->GetLevel(), 1.0f);
    weather->ProcessUpdate(0.0f, false);
    EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_FINISHED);
    EXPECT_EQ(weather->GetLevel(), 0.0f);
  }
  cl_SmartPointer<cl_Weather> halfway = Weather("Quiet");
  halfway->RunWeatherScript(4.0f, false);
  halfway->ProcessUpdate(2.0f, false);
  halfway->FadeOut(-4.0f);
  halfway->ProcessUpdate(0.0f, false);
  EXPECT_EQ(halfway->GetState(), cl_Weather::EN_STATE_FINISHED);
}

// The script's "Init" runs at once and "Run" goes on in the simulation frames; the end stops
// "Run" and runs "Cleanup". A setter in the weather's script answers true; an unknown value index
// gives 0. In the editor the weather fades the same but runs none of them.
TEST_F(WeatherTest, TheScriptRunsOutsideTheEditorOnly) {
  cl_SmartPointer<cl_Weather> weather = Weather();
  weather->RunWeatherScript(1.0f, false);
  Frame();
  EXPECT_EQ(Trace(), "Init;true;0;Run;");
  EXPECT_FLOAT_EQ(weather->GetValue(cl_Weather::EN_VALUE_LIGHT), 0.6f);
  EXPECT_FLOAT_EQ(weather->GetValue(cl_Weather::EN_VALUE_PARTICLES), 0.5f);
  EXPECT_TRUE(weather->GetChannel(1).m_bActive);
  ASSERT_EQ(cl_LuaScriptMgr::GetInstance()->GetAllScripts().size(), 1u);
  shellkit::cl_LuaScript* run = cl_LuaScriptMgr::GetInstance()->GetAllScripts().front();
  weather->FadeOut(0.5f);
  weather->ProcessUpdate(1.0f, false);
  EXPECT_EQ(weather->GetState(), cl_Weather::EN_STATE_FINISHED);
  EXPECT_EQ(run->GetState(), i_Script::EN_SCRIPT_STOPPED);
  EXPECT_EQ(Trace(), "Init;true;0;Run;Cleanup;");
  EXPECT_EQ(weather->GetValue(cl_Weather::EN_VALUE_WIND), 7.0f);

  cl_SmartPointer<cl_Weather> edited = Weather();
  edited->RunWeatherScript(1.0f, true);
  Frame();
  edited->ProcessUpdate(0.5f, true);
  EXPECT_FLOAT_EQ(edited->GetLevel(), 0.5f);
  edited->FadeOut(0.1f);
  edited->ProcessUpdate(1.0f, true);
  EXPECT_EQ(edited->GetState(), cl_Weather::EN_STATE_FINISHED);
  EXPECT_EQ(Trace(), "Init;true;0;Run;Cleanup;");
  EXPECT_EQ(edited->GetValue(cl_Weather::EN_VALUE_LIGHT), 0.0f);
}

// A loaded weather does not hold the "Run" the savegame brought back: its end finds it by its
// context, stops it and runs "Cleanup" as the weather never saved does.
TEST_F(WeatherTest, TheEndStopsARunThatALoadBroughtBack) {
  cl_SmartPointer<cl_Weather> weather = Weather();
  cl_SmartPointer<playcore::cl_ScriptRunContext> context =
      new playcore::cl_ScriptRunContext(weather, nullptr, nullptr);
  cl_SmartPointer<shellkit::cl_LuaScript> run = cl_LuaScriptMgr::GetInstance()->StartScript(
      "Weather/Probe.lua", "Run", context, i_Script::EN_SCHEDULE_PHYSICSFRAME,
      static_cast<char const*>(nullptr));
  Frame();
  ASSERT_NE(run, nullptr);
  weather->FadeOut(0.0f);
  weather->ProcessUpdate(0.1f, false);
  EXPECT_EQ(run->GetState(), i_Script::EN_SCRIPT_STOPPED);
  EXPECT_EQ(Trace(), "Run;Cleanup;");
  EXPECT_EQ(weather->GetValue(cl_Weather::EN_VALUE_WIND), 7.0f);
}

TEST_F(WeatherTest, ValuesByIndex) {
  cl_SmartPointer<cl_Weather> weather = Weather();
  weather->SetParticles(0.1f);
  weather->SetCloudFactor(0.2f);
  weather->SetLight(0.3f);
  weather->SetWind(0.4f);
  struct st_Case {
    int index;
    float value;
  } const cases[] = {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}, {4, 0.0f}, {5, 0.0f}, {-1, 0.0f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(weather->GetValue(c.index), c.value);
  }
}

// A loop rises from silence to its volume over its fade, asked for in the weathers' group and
// played endlessly from its start; its output is the sound factor × level × volume. The same
// name again only fades its volume; a new one stops the old loop at once and rises from 0; an
// empty one silences the channel. Only channels 0 to 3 exist.
TEST_F(WeatherTest, SoundLoopsFadeOnTheirOwn) {
  cl_SmartPointer<cl_Weather> weather = Steady();
  EXPECT_TRUE(weather->SetSoundLoop("rain.wav", 0.8f, 0, 2.0f));
  weather->ProcessUpdate(1.0f, false);
  EXPECT_EQ(m_spSounds->m_Asked, (std::vector<std::string>{"rain.wav @c2"}));
  cl_NotingSample* rain = LastSample();
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->m_Calls, (std::vector<std::string>{"play restart"}));
  EXPECT_EQ(rain->m_Loops, 0u);
  EXPECT_FLOAT_EQ(rain->m_Volume, 0.4f);
  EXPECT_FLOAT_EQ(weather->GetChannel(0).m_fVolume, 0.4f);

  EXPECT_TRUE(weather->SetSoundLoop("rain.wav", 0.2f, 0, 1.0f));
  weather->ProcessUpdate(0.5f, false);
  EXPECT_FLOAT_EQ(rain->m_Volume, 0.3f);  // from 0.4 half way to 0.2
  EXPECT_EQ(rain->m_Calls, (std::vector<std::string>{"play restart", "play"}));
  weather->ProcessUpdate(1.0f, false);
  EXPECT_FLOAT_EQ(rain->m_Volume, 0.2f);

  EXPECT_TRUE(weather->SetSoundLoop("wind.wav", 1.0f, 0, 1.0f));
  EXPECT_EQ(rain->m_Calls.back(), "stop");
  EXPECT_EQ(m_spSounds->m_Freed, (std::vector<sounddouble::i_Sample*>{rain}));
  EXPECT_EQ(weather->GetChannel(0).m_fVolume, 0.0f);
  weather->ProcessUpdate(0.25f, false);
  EXPECT_FLOAT_EQ(LastSample()->m_Volume, 0.25f);
  EXPECT_EQ(LastSample()->m_Name, "wind.wav");

  EXPECT_TRUE(weather->SetSoundLoop("", 1.0f, 0, 1.0f));
  EXPECT_FALSE(weather->GetChannel(0).m_bActive);
  EXPECT_EQ(m_spSounds->m_Freed.size(), 2u);

  for (int channel : {4, -1, 100}) {
    SCOPED_TRACE(channel);
    EXPECT_FALSE(weather->SetSoundLoop("rain.wav", 1.0f, channel, 1.0f));
  }
}

// While another scene is shown (a room) the loops play at a tenth, and at the weather's level.
// A loop the sound system does not have silences its channel. A weather that goes gives back its
// loops.
TEST_F(WeatherTest, LoopsFollowTheSceneAndTheLevel) {
  cl_SmartPointer<cl_Weather> weather = Weather("Quiet");
  weather->RunWeatherScript(4.0f, true);
  weather->SetSoundLoop("rain.wav", 1.0f, 2, 0.0f);
  weather->SetSoundLoop("missing.wav", 1.0f, 3, 0.0f);
  cl_Weather::ms_fSoundVolumeFactor = 0.1f;
  weather->ProcessUpdate(2.0f, true);
  EXPECT_FLOAT_EQ(LastSample()->m_Volume, 0.05f);  // 0.1 × 0.5 × 1
  EXPECT_FALSE(weather->GetChannel(3).m_bActive);
  cl_Weather::ms_fSoundVolumeFactor = 1.0f;
  weather->ProcessUpdate(1.0f, true);
  EXPECT_FLOAT_EQ(LastSample()->m_Volume, 0.75f);
  cl_NotingSample* rain = LastSample();
  weather = nullptr;
  EXPECT_EQ(rain->m_Calls.back(), "stop");
  EXPECT_EQ(m_spSounds->m_Freed, (std::vector<sounddouble::i_Sample*>{rain}));
}

// The terrain sets the loops' factor each render frame: full while its own scene is the one
// shown, a tenth while another (a room's) is.
TEST_F(WeatherTest, IndoorsTheLoopsPlayAtATenth) {
  SetUpTerrain();
  WriteWeather("Hush", {0.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(m_pTerrain->SetWeather("Hush", 0.0f));
  m_pTerrain->GetWeathers().back()->SetSoundLoop("rain.wav", 0.8f, 0, 0.0f);
  m_pTerrain->SetupRenderData(0.0f, 0.1f);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  ASSERT_NE(LastSample(), nullptr);
  EXPECT_FLOAT_EQ(LastSample()->m_Volume, 0.8f);
  cl_SmartPointer<drawcore::i_Scene3D> room =
      m_spWorld3D->CreateScene(kernel::cl_PropertyHolder(), 0, 0);
  ASSERT_NE(room, nullptr);
  m_pTerrain->SetupRenderData(0.0f, 0.1f);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(LastSample()->m_Volume, 0.08f);
}

// The script functions: a one-shot sound as loud as the weather is present, in the weathers'
// group; the terrain's blended value through the weather's terrain.
TEST_F(WeatherTest, ScriptFunctionsReachTheWeatherAndItsTerrain) {
  cl_SmartPointer<cl_Weather> weather = Weather();
  weather->RunWeatherScript(4.0f, true);
  weather->ProcessUpdate(2.0f, true);
  Call(*weather, "Strike");
  EXPECT_EQ(m_spSounds->m_Played, (std::vector<std::string>{"once thunder.wav 0.25 1 c2"}));

  WriteWeather("Dull", {0.0f, 0.0f, 0.4f, 0.0f});
  ASSERT_TRUE(m_pTerrain->SetWeather("Dull", 0.0f));
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  cl_Weather& dull = *m_pTerrain->GetWeathers().back();
  EXPECT_EQ(dull.GetOwner(), m_pTerrain);
  Call(dull, "Blend");
  weather->SetOwner(m_pTerrain);
  Call(*weather, "Blend");
  EXPECT_EQ(Trace(), "0.40000000596046;0.40000000596046;");
}

// The data pack's weathers: "Fine" sets its four values; "Rain" its values and two loops.
TEST_F(WeatherTest, TheSampleWeathersSetTheirValuesAndLoops) {
  for (char const* name : {"Fine", "Rain"}) {
    std::filesystem::copy_file(
        std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "scripts" / "Weather" /
            (std::string(name) + ".lua"),
        m_Root / "data" / "scripts" / "Weather" / (std::string(name) + ".lua"));
  }
  cl_SmartPointer<cl_Weather> fine = Weather("Fine");
  fine->RunWeatherScript(1.0f, false);
  EXPECT_FLOAT_EQ(fine->GetValue(cl_Weather::EN_VALUE_CLOUD_FACTOR), 0.2f);
  EXPECT_FLOAT_EQ(fine->GetValue(cl_Weather::EN_VALUE_WIND), 0.2f);
  cl_SmartPointer<cl_Weather> rain = Weather("Rain");
  rain->RunWeatherScript(1.0f, false);
  EXPECT_FLOAT_EQ(rain->GetValue(cl_Weather::EN_VALUE_PARTICLES), 0.8f);
  EXPECT_FLOAT_EQ(rain->GetValue(cl_Weather::EN_VALUE_CLOUD_FACTOR), 1.0f);
  EXPECT_TRUE(rain->GetChannel(0).m_Sound == "rain_loop.wav");
  EXPECT_FLOAT_EQ(rain->GetChannel(0).m_fTargetVolume, 0.8f);
  EXPECT_TRUE(rain->GetChannel(1).m_Sound == "wind_loop.wav");
  EXPECT_FALSE(rain->GetChannel(2).m_bActive);
}

// ---- record

// Writes the record's own part by hand after the base's: the values, the state and the channel
// count, then `channels` as they are given.
class cl_HandWeather : public cl_Weather {
 public:
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!kernel::cl_Serializeable::Save(stream)) return false;
    stream.WriteLinkID(nullptr);
    for (float value : m_Values) stream << value;
    stream << m_State << m_Count;
    if (m_Channels) m_Channels(stream);
    return true;
  }
  // Light, particles, cloud factor, wind, level, fade elapsed, fade duration.
  std::array<float, 7> m_Values = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  int m_State = 0;
  unsigned m_Count = 0;
  std::function<void(kernel::cl_SerializeStream&)> m_Channels;
};

void Channel(kernel::cl_SerializeStream& stream, int index) {
  stream << index << kernel::cl_String("rain.wav");
  for (int i = 0; i < 5; ++i) stream << 0.25f;
}

// Save, load, save: the same bytes; the loaded weather's channels are active again without a
// sample, which the next update asks for anew.
TEST_F(WeatherTest, ARecordRoundTrips) {
  cl_SmartPointer<cl_Weather> weather = Weather("Quiet");
  weather->SetLight(0.6f);
  weather->SetWind(0.3f);
  weather->RunWeatherScript(4.0f, true);
  weather->SetSoundLoop("rain.wav", 0.8f, 1, 2.0f);
  weather->SetSoundLoop("wind.wav", 0.4f, 3, 1.0f);
  weather->ProcessUpdate(1.0f, true);
  t_Bytes const first = SaveOf(*weather);
  cl_SmartPointer<cl_Weather> loaded = LoadWeather(first);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(SaveOf(*loaded), first);
  EXPECT_TRUE(loaded->GetWeatherName() == "Quiet");
  EXPECT_EQ(loaded->GetState(), cl_Weather::EN_STATE_FADE_IN);
  EXPECT_FLOAT_EQ(loaded->GetLevel(), 0.25f);
  EXPECT_FLOAT_EQ(loaded->GetValue(cl_Weather::EN_VALUE_LIGHT), 0.6f);
  EXPECT_TRUE(loaded->GetChannel(1).m_bActive);
  EXPECT_FALSE(loaded->GetChannel(2).m_bActive);
  EXPECT_EQ(loaded->GetChannel(1).m_pSample, nullptr);
  std::size_t const asked = m_spSounds->m_Asked.size();
  loaded->ProcessUpdate(1.0f, true);
  EXPECT_EQ(m_spSounds->m_Asked.size(), asked + 2);
  EXPECT_FLOAT_EQ(loaded->GetChannel(1).m_fVolume, 0.8f);
}

// A channel count above four is not the weather's: no channel is read and the load goes on. A
// channel index outside 0..3 or given twice, a count the bytes cannot hold, an unknown state or
// a name that leaves the weather folder, a level outside 0..1, a fade run backwards or a value that
// is no number fail the load.
TEST_F(WeatherTest, DamagedRecords) {
  cl_SmartPointer<cl_HandWeather> five = new cl_HandWeather();
  five->SetWeatherName("Quiet");
  five->m_Count = 5;
  five->m_Channels = [](kernel::cl_SerializeStream& s) {
    for (int i = 0; i < 4; ++i) Channel(s, i);
  };
  cl_SmartPointer<cl_Weather> loaded = LoadWeather(SaveOf(*five));
  ASSERT_NE(loaded, nullptr);
  for (int channel = 0; channel < cl_Weather::kChannelCount; ++channel)
    EXPECT_FALSE(loaded->GetChannel(channel).m_bActive);
  EXPECT_FLOAT_EQ(loaded->GetLevel(), 0.5f);

  struct st_Case {
    char const* what;
    char const* name;
    int state;
    unsigned count;
    std::function<void(kernel::cl_SerializeStream&)> channels;
    bool loads;
    int value = 0;  // and what it becomes
    float becomes = 0.5f;
  } const cases[] = {
      {"two channels", "Quiet", 1, 2,
       [](kernel::cl_SerializeStream& s) { Channel(s, 0), Channel(s, 3); }, true},
      {"channel 4", "Quiet", 1, 1, [](kernel::cl_SerializeStream& s) { Channel(s, 4); }, false},
      {"channel -1", "Quiet", 1, 1, [](kernel::cl_SerializeStream& s) { Channel(s, -1); }, false},
      {"a channel twice", "Quiet", 1, 2,
       [](kernel::cl_SerializeStream& s) { Channel(s, 2), Channel(s, 2); }, false},
      {"three counted, one there", "Quiet", 1, 3,
       [](kernel::cl_SerializeStream& s) { Channel(s, 0); }, false},
      {"state 4", "Quiet", 4, 0, nullptr, false},
      {"state -1", "Quiet", -1, 0, nullptr, false},
      {"a name outside", "../Quiet", 0, 0, nullptr, false},
      {"level above 1", "Quiet", 1, 0, nullptr, false, 4, 1.5f},
      {"level below 0", "Quiet", 1, 0, nullptr, false, 4, -0.5f},
      {"fade elapsed below 0", "Quiet", 2, 0, nullptr, false, 5, -1.0f},
      {"light not a number", "Quiet", 2, 0, nullptr, false, 0, std::nanf("")},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_SmartPointer<cl_HandWeather> hand = new cl_HandWeather();
    hand->SetWeatherName(c.name);
    hand->m_State = c.state;
    hand->m_Count = c.count;
    hand->m_Channels = c.channels;
    hand->m_Values[c.value] = c.becomes;
    EXPECT_EQ(LoadWeather(SaveOf(*hand)) != nullptr, c.loads);
  }
}

}  // namespace
}  // namespace terraintest
