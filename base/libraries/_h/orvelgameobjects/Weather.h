// A weather of the outdoor world: four values (particles, cloud factor, light, wind) that its
// script "Weather/<name>.lua" sets, a level that fades in and out, and up to four looping sounds
// whose volumes fade on their own. The terrain makes it, holds it in its list of running
// weathers, advances it every simulation frame, saves it by link and drops it once it has faded
// out.
#pragma once

#include <cstdint>

#include "kernel/Serializeable.h"
#include "kernel/String.h"

namespace yarvo::shellkit {
class cl_LuaScript;
}
namespace yarvo::playcore {
class cl_ScriptRunContext;
}
namespace yarvo::drawcore {
class i_Sample;
}

namespace yarvo::orvelgameobjects {

class cl_Terrain;

class cl_Weather : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  // The index of a weather value.
  enum en_Value : int {
    EN_VALUE_PARTICLES = 0,
    EN_VALUE_CLOUD_FACTOR = 1,
    EN_VALUE_LIGHT = 2,
    EN_VALUE_WIND = 3,
    EN_VALUE_COUNT = 4
  };
  // How far the weather has come.
  enum en_State : int {
    EN_STATE_STEADY = 0,
    EN_STATE_FADE_IN = 1,
    EN_STATE_FADE_OUT = 2,
    EN_STATE_FINISHED = 3,
  };
  static constexpr int kRecordVersion = 0;
  static constexpr int kChannelCount = 4;
  // The folder of the weather scripts, below the scripts folder.
  static constexpr char const* kScriptFolder = "Weather/";
  // The sound system's group the loops play in.
  static constexpr char const* kSoundGroup = "c2";

  // One looping sound: its volume fades from the start volume to the target over the fade's
  // duration; the sample is the sound system's, asked for when the channel first plays.
  struct st_SoundChannel {
    kernel::cl_String m_Sound;
    float m_fVolume = 0.0f;
    float m_fTargetVolume = 0.0f;
    float m_fStartVolume = 0.0f;
    float m_fFadeElapsed = 0.0f;
    float m_fFadeDuration = 0.0f;
    bool m_bActive = false;
    drawcore::i_Sample* m_pSample = nullptr;  // the sound system owns it; given back through it
  };

  // All values 0, steady, no channel active.
  cl_Weather();
  // Stops and gives back every playing loop.
  ~cl_Weather() override;
  char const* NameOfClass() const override { return "cl_Weather"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Set by the terrain before it starts the weather: the terrain's values of the moment
  // (particles, cloud factor, light, wind), its name and its owner.
  void SetStartValues(float const values[EN_VALUE_COUNT]);
  void SetWeatherName(char const* name) { m_WeatherName = name ? name : ""; }
  kernel::cl_String const& GetWeatherName() const { return m_WeatherName; }
  void SetOwner(cl_Terrain* terrain) { m_pOwner = terrain; }
  cl_Terrain* GetOwner() const { return m_pOwner; }

  // Only from the steady state: starts fading in over `fadeInSeconds` and, unless `editor`, runs
  // the script's "Init" at once and starts its "Run" on the simulation frames.
  void RunWeatherScript(float fadeInSeconds, bool editor);
  // Fades out over `seconds`, from the level the weather has now.
  void FadeOut(float seconds);
  // Advances the fade and the loops' volumes by `elapsed` simulation seconds; a fade out that
  // completes ends the weather (its script's "Cleanup" unless `editor`).
  void ProcessUpdate(float elapsed, bool editor);
  // The loop of `channel` (0..3) becomes `name` at `volume` over `seconds`: the loop it plays
  // already only changes its volume; another one starts from silence, the old one stopping at
  // once; an empty name leaves the channel silent. False for another channel.
  bool SetSoundLoop(char const* name, float volume, int channel, float seconds);

  // The value of the index (en_Value); 0.0 for another index.
  float GetValue(int index) const;
  void SetLight(float value) { m_fLight = value; }
  void SetParticles(float value) { m_fParticles = value; }
  void SetCloudFactor(float value) { m_fCloudFactor = value; }
  void SetWind(float value) { m_fWind = value; }
  // 0..1.
  float GetLevel() const { return m_fLevel; }
  en_State GetState() const { return static_cast<en_State>(m_State); }
  // `channel` 0..3.
  st_SoundChannel const& GetChannel(int channel) const { return m_Channels[channel]; }

  // A weather's name names its script, so a name from a script or a savegame must stay in the
  // weather folder: a plain file name, without separators, drive or "..".
  static bool IsValidName(char const* name);

  // Scales the volume of the weathers' sound loops: full while the outdoor scene is shown, a
  // tenth while another (a room) is. The terrain sets it each render frame.
  static float ms_fSoundVolumeFactor;

  // ---- record (version 0): after the base's (the name), the terrain's link, the seven values
  // and the state, then the count and the records of the active channels. A count above four is
  // not the weather's: the stream goes back by it and no channel is read.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_Weather(cl_Weather const&) = delete;
  cl_Weather& operator=(cl_Weather const&) = delete;

  void End(bool editor);
  void UpdateChannel(st_SoundChannel& channel, float elapsed);
  void ReleaseSample(st_SoundChannel& channel);
  // The script that runs "Run" for this weather: its own, or after a load the one the savegame
  // brought back (its context names this weather); its context becomes the weather's.
  shellkit::cl_LuaScript* FindRunScript();
  kernel::cl_String ScriptFile() const;

  float m_fLight = 0.0f;
  float m_fParticles = 0.0f;
  float m_fCloudFactor = 0.0f;
  float m_fWind = 0.0f;
  float m_fLevel = 0.0f;
  float m_fFadeElapsed = 0.0f;
  float m_fFadeDuration = 0.0f;
  int32_t m_State = EN_STATE_STEADY;
  kernel::cl_String m_WeatherName;
  cl_SmartPointer<shellkit::cl_LuaScript> m_spRunScript;
  cl_SmartPointer<playcore::cl_ScriptRunContext> m_spContext;
  cl_Terrain* m_pOwner = nullptr;  // the terrain holds its weathers
  st_SoundChannel m_Channels[kChannelCount];
};

}  // namespace yarvo::orvelgameobjects
