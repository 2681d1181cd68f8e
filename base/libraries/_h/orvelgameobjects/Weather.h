// A weather of the outdoor world: four values (particles, cloud factor, light, wind), a level that
// fades in and out, and the script "Weather/<name>.lua" that drives it. The terrain makes it by
// class name, holds it in its list of running weathers and saves it by link; the terrain drops it
// once it has faded out. So far the operations the terrain asks for; the weathers' own part of
// the game completes the class in place.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::orvelgameobjects {

class cl_Weather : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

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
  // The folder of the weather scripts, below the scripts folder.
  static constexpr char const* kScriptFolder = "Weather/";

  char const* NameOfClass() const override { return "cl_Weather"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Set by the terrain before it starts the weather.
  void SetStartValues(float const values[EN_VALUE_COUNT]);
  float GetStartValue(int index) const;
  void SetWeatherName(char const* name) { m_WeatherName = name ? name : ""; }
  kernel::cl_String const& GetWeatherName() const { return m_WeatherName; }
  void SetOwner(kernel::cl_CoreNode* terrain) { m_pOwner = terrain; }
  kernel::cl_CoreNode* GetOwner() const { return m_pOwner; }

  // Runs the "Init" of "Weather/<name>.lua" and fades the weather in over `fadeTime`.
  virtual bool RunWeatherScript(float fadeTime, bool editor) = 0;
  // Starts fading out from the present level over `fadeTime`.
  virtual void FadeOut(float fadeTime) = 0;
  // Advances the fade by `length` simulation seconds.
  virtual void ProcessUpdate(float length, bool editor) = 0;
  // The value of the index (en_Value); 0.0 for another index.
  virtual float GetValue(int index) const = 0;
  // 0..1.
  virtual float GetLevel() const = 0;
  virtual en_State GetState() const = 0;

  // A weather's name names its script, so a name from a script or a savegame must stay in the
  // weather folder: a plain file name, without separators, drive or "..".
  static bool IsValidName(char const* name);

  // Scales the volume of the weathers' sound loops: full while the outdoor scene is shown.
  static float ms_fSoundVolumeFactor;

 protected:
  float m_StartValues[EN_VALUE_COUNT] = {0.0f, 0.0f, 0.0f, 0.0f};
  kernel::cl_String m_WeatherName;
  kernel::cl_CoreNode* m_pOwner = nullptr;  // the terrain holds its weathers
};

}  // namespace yarvo::orvelgameobjects
