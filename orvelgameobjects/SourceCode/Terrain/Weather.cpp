// A weather: its fades, its script's functions, its four sound loops and its record.
#include "orvelgameobjects/Weather.h"

#include <cmath>

#include "../World/RecordBounds.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/ScriptRunContext.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Weather, kernel::cl_Serializeable, cl_Weather::kRecordVersion)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_Weather, kernel::cl_Serializeable)

float cl_Weather::ms_fSoundVolumeFactor = 1.0f;

namespace {

using shellkit::cl_LuaScriptMgr;
using shellkit::i_Script;

// A loop's sound name in a record: a file name below the sound folder.
constexpr int kMaxSoundBytes = 1024;
// Link, seven values, state and channel count.
constexpr int kFixedBytes = 4 + 7 * 4 + 4 + 4;
// A channel's index and the five volumes after its name.
constexpr int kChannelValueBytes = 5 * 4;

services::cl_LogSystem& WeatherLog() { return *services::cl_LogSystem::GetInstance(); }

bool WeatherDamaged(char const* what) {
  WeatherLog().LogError(
      "@subsystem cl_Weather: the weather record is damaged at its %s; the load fails", what);
  return false;
}

drawcore::i_SoundEngine* WeatherSoundSystem() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false))
              : nullptr;
}

}  // namespace

void cl_Weather::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(kernel::cl_Serializeable);
  YARVO_AUTOSERIALIZE_MEMBER(m_WeatherName);
}

cl_Weather::cl_Weather() = default;

cl_Weather::~cl_Weather() {
  for (st_SoundChannel& channel : m_Channels) {
    if (channel.m_bActive) ReleaseSample(channel);
  }
}

void cl_Weather::SetStartValues(float const values[EN_VALUE_COUNT]) {
  m_fParticles = values[EN_VALUE_PARTICLES];
  m_fCloudFactor = values[EN_VALUE_CLOUD_FACTOR];
  m_fLight = values[EN_VALUE_LIGHT];
  m_fWind = values[EN_VALUE_WIND];
}

bool cl_Weather::IsValidName(char const* name) { return name && kernel::IsPlainFileName(name); }

kernel::cl_String cl_Weather::ScriptFile() const {
  return kernel::cl_String(kScriptFolder) + m_WeatherName + ".lua";
}

float cl_Weather::GetValue(int index) const {
  switch (index) {
    case EN_VALUE_PARTICLES:
      return m_fParticles;
    case EN_VALUE_CLOUD_FACTOR:
      return m_fCloudFactor;
    case EN_VALUE_LIGHT:
      return m_fLight;
    case EN_VALUE_WIND:
      return m_fWind;
    default:
      return 0.0f;
  }
}

// ---- fades and the script

void cl_Weather::RunWeatherScript(float fadeInSeconds, bool editor) {
  if (m_State != EN_STATE_STEADY) return;
  m_fFadeElapsed = 0.0f;
  m_fLevel = 0.0f;
  // A fade of less than no time is one of none: it ends at the first update.
  m_fFadeDuration = fadeInSeconds > 0.0f ? fadeInSeconds : 0.0f;
  m_State = EN_STATE_FADE_IN;
  m_spContext = new playcore::cl_ScriptRunContext(this, nullptr, nullptr);
  cl_LuaScriptMgr* scripts = cl_LuaScriptMgr::PeekInstance();
  if (editor || !scripts) return;
  // The terrain refuses names that leave the weather folder; a weather made otherwise runs no
  // script of another folder either.
  if (!IsValidName(m_WeatherName.GetBuffer())) return;
  kernel::cl_String const file = ScriptFile();
  if (scripts->FunctionExists(file.GetBuffer(), "Init")) {
    scripts->StartScript(file.GetBuffer(), "Init", m_spContext, i_Script::EN_SCHEDULE_UNSCHEDULED,
                         static_cast<char const*>(nullptr));
  }
  if (scripts->FunctionExists(file.GetBuffer(), "Run")) {
    m_spRunScript =
        scripts->StartScript(file.GetBuffer(), "Run", m_spContext,
                             i_Script::EN_SCHEDULE_PHYSICSFRAME, static_cast<char const*>(nullptr));
  }
}

void cl_Weather::FadeOut(float seconds) {
  // As a fade in: never backwards, so the level stays within 0..1.
  if (!(seconds > 0.0f)) seconds = 0.0f;
  if (m_State == EN_STATE_STEADY) {
    m_fFadeElapsed = 0.0f;
    m_fLevel = 1.0f;
  } else if (m_State == EN_STATE_FADE_IN || m_State == EN_STATE_FADE_OUT) {
    // The fade out goes on from the level the weather has reached.
    m_fFadeElapsed = (1.0f - m_fLevel) * seconds;
  }
  m_fFadeDuration = seconds;
  m_State = EN_STATE_FADE_OUT;
}

void cl_Weather::ProcessUpdate(float elapsed, bool editor) {
  // A fade of no length ends at its first update: its part of the way would be 0 / 0.
  if (m_State == EN_STATE_FADE_IN) {
    m_fFadeElapsed += elapsed;
    if (m_fFadeElapsed > m_fFadeDuration || m_fFadeDuration <= 0.0f) {
      m_fLevel = 1.0f;
      m_State = EN_STATE_STEADY;
    } else {
      m_fLevel = m_fFadeElapsed / m_fFadeDuration;
    }
  } else if (m_State == EN_STATE_FADE_OUT) {
    m_fFadeElapsed += elapsed;
    if (m_fFadeElapsed > m_fFadeDuration || m_fFadeDuration <= 0.0f) {
      End(editor);
    } else {
      m_fLevel = 1.0f - m_fFadeElapsed / m_fFadeDuration;
    }
  }
  for (st_SoundChannel& channel : m_Channels) {
    if (channel.m_bActive) UpdateChannel(channel, elapsed);
  }
}

void cl_Weather::End(bool editor) {
  cl_SmartPointer<shellkit::cl_LuaScript> run = FindRunScript();
  if (run && run->GetState() != i_Script::EN_SCRIPT_STOPPED) run->Stop();
  m_spRunScript = nullptr;
  cl_LuaScriptMgr* scripts = cl_LuaScriptMgr::PeekInstance();
  if (!editor && scripts && IsValidName(m_WeatherName.GetBuffer())) {
    kernel::cl_String const file = ScriptFile();
    if (scripts->FunctionExists(file.GetBuffer(), "Cleanup")) {
      // A loaded weather without a running script has no context (none is saved): its clean-up
      // runs in a new one, as the weather's own would.
      if (!m_spContext) m_spContext = new playcore::cl_ScriptRunContext(this, nullptr, nullptr);
      scripts->StartScript(file.GetBuffer(), "Cleanup", m_spContext,
                           i_Script::EN_SCHEDULE_UNSCHEDULED, static_cast<char const*>(nullptr));
    }
  }
  if (m_spContext) m_spContext->SetGfx(nullptr);
  m_spContext = nullptr;
  m_State = EN_STATE_FINISHED;
  m_fLevel = 0.0f;
}

shellkit::cl_LuaScript* cl_Weather::FindRunScript() {
  if (m_spRunScript) return m_spRunScript;
  // The savegame keeps the running scripts with their contexts but the weather keeps neither:
  // a "Run" that a load brought back is found by its context, so that ending the weather stops
  // it as it would have been stopped in the game never saved.
  cl_LuaScriptMgr* scripts = cl_LuaScriptMgr::PeekInstance();
  if (!scripts) return nullptr;
  for (cl_SmartPointer<shellkit::cl_LuaScript> const& script : scripts->GetAllScripts()) {
    if (!script || script->GetState() == i_Script::EN_SCRIPT_STOPPED) continue;
    auto* context = yarvo::DynamicCast<playcore::cl_ScriptRunContext>(script->GetThis());
    if (!context || context->GetObject() != this) continue;
    if (!m_spContext) m_spContext = context;
    return script;
  }
  return nullptr;
}

// ---- sound loops

bool cl_Weather::SetSoundLoop(char const* name, float volume, int channel, float seconds) {
  // Compared unsigned, so a negative channel fails as well.
  if (static_cast<unsigned>(channel) >= static_cast<unsigned>(kChannelCount)) return false;
  st_SoundChannel& loop = m_Channels[channel];
  char const* sound = name ? name : "";
  if (loop.m_bActive && loop.m_Sound == sound) {
    loop.m_fFadeElapsed = 0.0f;
    loop.m_fStartVolume = loop.m_fVolume;
    loop.m_fTargetVolume = volume;
    loop.m_fFadeDuration = seconds;
    return true;
  }
  ReleaseSample(loop);
  loop.m_Sound = sound;
  loop.m_bActive = *sound != '\0';
  loop.m_fVolume = 0.0f;
  loop.m_fStartVolume = 0.0f;
  loop.m_fTargetVolume = volume;
  loop.m_fFadeElapsed = 0.0f;
  loop.m_fFadeDuration = seconds;
  return true;
}

void cl_Weather::UpdateChannel(st_SoundChannel& channel, float elapsed) {
  channel.m_fFadeElapsed += elapsed;
  if (channel.m_fFadeDuration <= channel.m_fFadeElapsed) {
    channel.m_fVolume = channel.m_fTargetVolume;
  } else {
    channel.m_fVolume =
        channel.m_fStartVolume + (channel.m_fTargetVolume - channel.m_fStartVolume) *
                                     channel.m_fFadeElapsed / channel.m_fFadeDuration;
  }
  float const output = ms_fSoundVolumeFactor * m_fLevel * channel.m_fVolume;
  drawcore::i_SoundEngine* sounds = WeatherSoundSystem();
  if (!sounds) return;
  if (!channel.m_pSample) {
    drawcore::i_Sample* sample =
        sounds->GetSampleCS(channel.m_Sound, kernel::cl_String(kSoundGroup));
    if (!sample) {
      channel.m_bActive = false;
      return;
    }
    channel.m_pSample = sample;
    sample->Play(true);
    sample->SetLoopCount(0);
    sample->SetVolume(output);
  } else {
    channel.m_pSample->SetVolume(output);
    channel.m_pSample->Play(false);
  }
}

void cl_Weather::ReleaseSample(st_SoundChannel& channel) {
  if (!channel.m_pSample) return;
  channel.m_pSample->Stop();
  if (drawcore::i_SoundEngine* sounds = WeatherSoundSystem()) sounds->FreeSample(channel.m_pSample);
  channel.m_pSample = nullptr;
}

// ---- record

bool cl_Weather::CollectObjects(kernel::cl_SerializeStream& stream) {
  // The terrain it links to collects its weathers, not the other way round.
  return kernel::cl_Serializeable::CollectObjects(stream);
}

bool cl_Weather::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Save(stream)) return false;
  stream.WriteLinkID(m_pOwner);
  stream << m_fLight << m_fParticles << m_fCloudFactor << m_fWind << m_fLevel << m_fFadeElapsed
         << m_fFadeDuration;
  stream << static_cast<int>(m_State);
  unsigned active = 0;
  for (st_SoundChannel const& channel : m_Channels) active += channel.m_bActive ? 1u : 0u;
  stream << active;
  for (int index = 0; index < kChannelCount; ++index) {
    st_SoundChannel const& channel = m_Channels[index];
    if (!channel.m_bActive) continue;
    stream << index << channel.m_Sound;
    stream << channel.m_fVolume << channel.m_fTargetVolume << channel.m_fStartVolume
           << channel.m_fFadeElapsed << channel.m_fFadeDuration;
  }
  return true;
}

bool cl_Weather::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Load(stream)) return false;
  if (stream.GetClassVersion(m_cs) > static_cast<unsigned>(kRecordVersion))
    return WeatherDamaged("version (newer than this build)");
  if (!m_WeatherName.IsEmpty() && !IsValidName(m_WeatherName.GetBuffer())) {
    return WeatherDamaged("name (it leaves the weather folder)");
  }
  if (!record::Holds(stream, 1, kFixedBytes)) return WeatherDamaged("values");
  stream.ReadLinkID();
  float light = 0.0f, particles = 0.0f, cloudFactor = 0.0f, wind = 0.0f, level = 0.0f,
        elapsed = 0.0f, duration = 0.0f;
  int state = 0;
  unsigned count = 0;
  stream >> light >> particles >> cloudFactor >> wind >> level >> elapsed >> duration >> state >>
      count;
  if (state < EN_STATE_STEADY || state > EN_STATE_FINISHED) return WeatherDamaged("state");
  // A value that is no number would hold a fade for ever.
  for (float value : {light, particles, cloudFactor, wind, level, elapsed, duration}) {
    if (!std::isfinite(value)) return WeatherDamaged("values (not finite)");
  }
  // A weather's level never leaves 0..1 and its fade never runs backwards.
  if (level < 0.0f || level > 1.0f || elapsed < 0.0f) return WeatherDamaged("fade");
  st_SoundChannel channels[kChannelCount];
  if (count > static_cast<unsigned>(kChannelCount)) {
    // More channels than a weather has: the number is not the weather's. The stream goes back
    // by it and no channel is read.
    stream.Seek(stream.Tell() - 4);
    count = 0;
  }
  for (unsigned i = 0; i < count; ++i) {
    int32_t index = 0;
    if (!record::ReadInt(stream, index)) return WeatherDamaged("channel index");
    if (index < 0 || index >= kChannelCount || channels[index].m_bActive)
      return WeatherDamaged("channel index");
    st_SoundChannel& channel = channels[index];
    if (!record::ReadText(stream, channel.m_Sound, kMaxSoundBytes))
      return WeatherDamaged("channel sound");
    if (!record::Holds(stream, 1, kChannelValueBytes)) return WeatherDamaged("channel volumes");
    stream >> channel.m_fVolume >> channel.m_fTargetVolume >> channel.m_fStartVolume >>
        channel.m_fFadeElapsed >> channel.m_fFadeDuration;
    for (float value : {channel.m_fVolume, channel.m_fTargetVolume, channel.m_fStartVolume,
                        channel.m_fFadeElapsed, channel.m_fFadeDuration}) {
      if (!std::isfinite(value)) return WeatherDamaged("channel volumes (not finite)");
    }
    // Its loop is asked for anew at the next update.
    channel.m_bActive = true;
  }
  for (st_SoundChannel& channel : m_Channels) ReleaseSample(channel);
  for (int index = 0; index < kChannelCount; ++index) m_Channels[index] = channels[index];
  m_fLight = light;
  m_fParticles = particles;
  m_fCloudFactor = cloudFactor;
  m_fWind = wind;
  m_fLevel = level;
  m_fFadeElapsed = elapsed;
  m_fFadeDuration = duration;
  m_State = state;
  m_spRunScript = nullptr;
  m_spContext = nullptr;
  return true;
}

bool cl_Weather::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::LinkObjects(stream)) return false;
  kernel::cl_Serializeable* owner = stream.LinkSerializeable();
  m_pOwner = yarvo::DynamicCast<cl_Terrain>(owner);
  if (owner && !m_pOwner) return WeatherDamaged("terrain (a link that is no terrain)");
  return true;
}

}  // namespace yarvo::orvelgameobjects
