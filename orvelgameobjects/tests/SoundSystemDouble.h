// The sound system "\SoundSystem" as a recording double: every sample it gives (plain or 3D)
// notes what is done to it, and it keeps the names it was asked for, the samples handed back and
// the one-shot samples and variations played. It gives no sample for "missing.wav".
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "drawcore/SoundEngine.h"

namespace sounddouble {

using yarvo::drawcore::i_3DSample;
using yarvo::drawcore::i_Object3D;
using yarvo::drawcore::i_Sample;

// A 3D sample that notes what is done to it.
class cl_NotingSample : public i_3DSample {
 public:
  void SetVolume(float volume) override { m_Volume = volume; }
  float GetVolume() override { return m_Volume; }
  void SetPan(float) override {}
  float GetPan() override { return 0.0f; }
  void SetLoopCount(unsigned int count) override { m_Loops = count; }
  unsigned int GetLoopCount() override { return m_Loops; }
  int GetLength() override { return 0; }
  int GetLengthMs() override { return m_LengthMs; }
  bool Play(bool restart) override {
    m_Calls.push_back(restart ? "play restart" : "play");
    m_Playing = m_Plays;
    return m_Plays;
  }
  bool IsPlaying() override { return m_Playing; }
  bool SetPaused(bool) override { return true; }
  bool IsPaused() override { return false; }
  void Stop() override {
    m_Calls.push_back("stop");
    m_Playing = false;
  }
  void Update() override {}
  void GetFileName(yarvo::kernel::cl_String& name) override { name = m_Name.c_str(); }
  int GetFrequency() override { return 0; }
  void SetFrequency(int) override {}
  int GetTime() override { return -1; }
  void SetTime(int) override {}
  void SetCurrentPosition(unsigned int) override {}
  void AttachToObject(i_Object3D* object) override {
    m_Calls.push_back(object ? "attach" : "attach none");
  }
  void DetachFromObject() override { m_Calls.push_back("detach"); }
  void SetPosition(yarvo::services::cl_Vector3 position) override {
    m_Position = position;
    m_Calls.push_back("at position");
  }
  bool SetMinMaxDistance(float minimum, float maximum) override {
    m_Min = minimum;
    m_Max = maximum;
    return true;
  }

  std::string m_Name;
  std::vector<std::string> m_Calls;
  yarvo::services::cl_Vector3 m_Position;
  float m_Volume = 0.0f, m_Min = 0.0f, m_Max = 0.0f;
  unsigned int m_Loops = 1;
  int m_LengthMs = 0;
  bool m_Plays = true;
  bool m_Playing = false;
};

// A one-shot variation the double was told to play.
struct st_Shot {
  std::string m_Name;
  float m_Volume;
  unsigned int m_Loops;
  yarvo::services::cl_Vector3 m_Position;
  std::string m_Channel;
};

// The sound system: gives a noting sample for every name it knows.
class cl_SoundSystemDouble : public yarvo::drawcore::cl_SoundEngine {
 public:
  i_3DSample* Get3DSample(char const* file, char const* channel) override {
    m_Asked.push_back(std::string(file) + " @" + channel);
    if (std::string(file) == "missing.wav") return nullptr;
    m_Samples.push_back(std::make_unique<cl_NotingSample>());
    m_Samples.back()->m_Name = file;
    m_Samples.back()->m_Plays = m_Plays;
    m_Samples.back()->m_LengthMs = m_LengthMs;
    return m_Samples.back().get();
  }
  i_Sample* GetSampleCS(yarvo::kernel::cl_String const& file,
                        yarvo::kernel::cl_String const& channel) override {
    return Get3DSample(file.GetBuffer(), channel.GetBuffer());
  }
  void FreeSample(i_Sample* sample) override { m_Freed.push_back(sample); }
  bool DoSingleShotSample(char const* file, float volume, unsigned int loops,
                          char const* channel) override {
    m_Played.push_back("once " + Noted(file, volume, loops, channel));
    return true;
  }
  bool DoSingleShot3DSampleVariationPos(char const* folder, float volume, unsigned int loops,
                                        yarvo::services::cl_Vector3& position,
                                        char const* channel) override {
    m_Shots.push_back({folder, volume, loops, position, channel ? channel : ""});
    return true;
  }
  // One-shot samples and variations at an object: noted as "name volume loops channel".
  bool DoSingleShot3DSample(char const* file, float volume, unsigned int loops, i_Object3D*,
                            char const* channel) override {
    m_Played.push_back(Noted(file, volume, loops, channel));
    return true;
  }
  bool DoSingleShot3DSampleVariation(char const* folder, float volume, unsigned int loops,
                                     i_Object3D*, char const* channel) override {
    m_Played.push_back("variation " + Noted(folder, volume, loops, channel));
    return true;
  }
  // One-shot variations that play everywhere alike: noted as "plain name volume loops channel".
  bool DoSingleShotSampleVariation(char const* folder, float volume, unsigned int loops,
                                   char const* channel) override {
    m_Played.push_back("plain " + Noted(folder, volume, loops, channel));
    return true;
  }
  static std::string Noted(char const* name, float volume, unsigned int loops,
                           char const* channel) {
    char volumeText[32];
    std::snprintf(volumeText, sizeof volumeText, "%g", volume);
    return std::string(name ? name : "") + " " + volumeText + " " + std::to_string(loops) + " " +
           (channel ? channel : "");
  }
  std::vector<std::unique_ptr<cl_NotingSample>> m_Samples;  // the engine owns what it gives
  std::vector<std::string> m_Played;
  std::vector<std::string> m_Asked;
  std::vector<i_Sample*> m_Freed;
  std::vector<st_Shot> m_Shots;
  bool m_Plays = true;
  int m_LengthMs = 0;  // of every sample it gives
};

}  // namespace sounddouble
