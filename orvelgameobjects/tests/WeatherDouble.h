// The weathers' own part of the game is not in this build: a double made by the class name
// "cl_Weather" stands in. It fades in and out as a weather does (level = elapsed / length, then
// steady; fading out 1 - elapsed / length, then finished), takes its four values from a table by
// its name, notes the script it would run, and saves all it carries so that two worlds compare.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Weather.h"

namespace weatherdouble {

class cl_WeatherDouble : public yarvo::orvelgameobjects::cl_Weather {
 public:
  bool RunWeatherScript(float fadeTime, bool /*editor*/) override {
    ms_Scripts().push_back(std::string(kScriptFolder) + GetWeatherName().GetBuffer() + ".lua");
    ms_FadeTimes().push_back(fadeTime);
    m_State = EN_STATE_FADE_IN;
    m_fElapsed = 0.0f;
    m_fLength = fadeTime;
    m_fLevel = 0.0f;
    return true;
  }
  void FadeOut(float fadeTime) override {
    ms_FadeOuts().push_back(fadeTime);
    m_State = EN_STATE_FADE_OUT;
    m_fElapsed = 0.0f;
    m_fLength = fadeTime;
  }
  void ProcessUpdate(float length, bool /*editor*/) override {
    if (m_State != EN_STATE_FADE_IN && m_State != EN_STATE_FADE_OUT) return;
    m_fElapsed += length;
    float const part = m_fLength > 0.0f ? m_fElapsed / m_fLength : 1.0f;
    if (m_State == EN_STATE_FADE_IN) {
      m_fLevel = part >= 1.0f ? 1.0f : part;
      if (part >= 1.0f) m_State = EN_STATE_STEADY;
    } else {
      m_fLevel = part >= 1.0f ? 0.0f : 1.0f - part;
      if (part >= 1.0f) m_State = EN_STATE_FINISHED;
    }
  }
  float GetValue(int index) const override {
    auto found = ms_Values().find(GetWeatherName().GetBuffer() ? GetWeatherName().GetBuffer() : "");
    if (found == ms_Values().end() || index < 0 || index >= EN_VALUE_COUNT) return 0.0f;
    return found->second[index];
  }
  float GetLevel() const override { return m_fLevel; }
  en_State GetState() const override { return m_State; }

  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_Weather::Save(stream)) return false;
    stream << GetWeatherName() << m_fLevel << static_cast<int>(m_State) << m_fElapsed << m_fLength;
    for (float value : m_StartValues) stream << value;
    return true;
  }
  bool Load(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_Weather::Load(stream)) return false;
    yarvo::kernel::cl_String name;
    int state = 0;
    stream >> name >> m_fLevel >> state >> m_fElapsed >> m_fLength;
    for (float& value : m_StartValues) stream >> value;
    SetWeatherName(name.GetBuffer());
    m_State = static_cast<en_State>(state);
    return true;
  }

  static yarvo::cl_Root* Make() { return new cl_WeatherDouble(); }
  // The four values of a weather by its name (particles, cloud factor, light, wind).
  static std::map<std::string, std::array<float, 4>>& ms_Values() {
    static std::map<std::string, std::array<float, 4>> values;
    return values;
  }
  static std::vector<std::string>& ms_Scripts() {
    static std::vector<std::string> scripts;
    return scripts;
  }
  static std::vector<float>& ms_FadeTimes() {
    static std::vector<float> times;
    return times;
  }
  static std::vector<float>& ms_FadeOuts() {
    static std::vector<float> times;
    return times;
  }
  // The double becomes what the class name makes; the notes start empty.
  static void Install() {
    cl_Weather::m_cs.m_CreateFunc = &Make;
    ms_Values().clear();
    ms_Scripts().clear();
    ms_FadeTimes().clear();
    ms_FadeOuts().clear();
  }
  static void Uninstall() { cl_Weather::m_cs.m_CreateFunc = nullptr; }

 private:
  float m_fLevel = 0.0f;
  en_State m_State = EN_STATE_FADE_IN;
  float m_fElapsed = 0.0f;
  float m_fLength = 0.0f;
};

}  // namespace weatherdouble
