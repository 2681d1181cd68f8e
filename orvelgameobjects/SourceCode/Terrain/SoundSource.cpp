// An ambient sound source: its settings, when it sounds, the sample it gets from the sound
// system, and its record.
#include "orvelgameobjects/SoundSource.h"

#include <cstring>

#include "../World/RecordBounds.h"
#include "drawcore/Object3D.h"
#include "drawcore/SoundEngine.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/Game.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Random.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SoundSource, cl_OrvelObject, cl_SoundSource::kRecordVersion)

namespace {
constexpr char const* kTable = "SoundSources";
// A radius read from the row's place is widened by this much.
constexpr float kRadiusFactor = 2.5f;
// A sample is heard from its radius out to practically any distance.
constexpr float kMaxDistance = 1.0e9f;
// The channel a sample attached to a model takes when its caller names none.
constexpr char const* kDefaultAttachChannel = "c1";
// Game minutes between two five-minute pings.
constexpr int kPingMinutes = 5;

services::cl_LogSystem& SoundSourceLog() { return *services::cl_LogSystem::GetInstance(); }

bool IsSampleFile(char const* name) {
  return std::strstr(name, ".wav") || std::strstr(name, ".ogg");
}

// A sample or variation name from data, a caller or a savegame: relative to the sound system's
// sample folder and never leaving it.
bool IsSampleName(char const* name) { return name && kernel::IsConfinedPath(name); }

drawcore::i_SoundEngine* SoundSystem() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false))
              : nullptr;
}

playcore::i_Game* Game() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
              : nullptr;
}
}  // namespace

cl_SoundSource::cl_SoundSource() = default;

// A source never cleaned up still gives its sample back; the rest of the clean-up belongs to
// the world that made it.
cl_SoundSource::~cl_SoundSource() {
  if (m_bInitialised) ReleaseSample();
}

bool cl_SoundSource::InitByDB() {
  if (m_bFromDatabase) return true;
  int row = 0;
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!GetValueInt("dbid", row) || !database) return false;
  char const* file = database->GetRecordString(kTable, row, "filename");
  if (!file) return false;
  if (!IsSampleName(file)) {
    SoundSourceLog().LogError(
        "@sound #E cl_SoundSource::InitByDB : the sample %s of row %d leaves the sample folder",
        file, row);
    return false;
  }
  m_SampleName = file;
  m_bVariation = !IsSampleFile(file);
  m_iSeasonDependence = database->GetRecordInt(kTable, row, "season_dependance", 1);
  m_iDaytimeDependence = database->GetRecordInt(kTable, row, "daytime_dependance", 1);
  m_iInterval = database->GetRecordInt(kTable, row, "interval_min", 0);
  // Presentation only: the world's generator is never drawn for a sound, so peers whose sounds
  // differ stay in step.
  m_iCountdown = 0;
  if (m_bVariation && m_iInterval > 0) m_iCountdown = services::cl_LocalRand::Rand() % m_iInterval;
  float radius = 0.0f;
  if (GetValueFloat("Radius", radius)) m_fRadius = radius;
  m_fRadius *= kRadiusFactor;
  m_bFromDatabase = true;
  return true;
}

// What a source saves must not depend on whether this peer has a sound device (a server or a
// player without one saves as the others do): the set-up mark and the area are taken whether or
// not a sample came; only what is heard differs. The result tells whether a sample is there.
bool cl_SoundSource::InitSample() {
  InitByDB();
  bool sampled = true;
  if (!m_bVariation) {
    drawcore::i_SoundEngine* sounds =
        IsSampleName(m_SampleName.GetBuffer()) ? SoundSystem() : nullptr;
    if (!m_pSample) {
      m_pSample = sounds ? sounds->Get3DSample(m_SampleName.GetBuffer(), m_ChannelName.GetBuffer())
                         : nullptr;
    }
    sampled = m_pSample != nullptr;
    if (m_pSample) m_pSample->SetMinMaxDistance(m_fRadius, kMaxDistance);
  }
  m_bInitialised = true;
  services::cl_Vector3 position;
  if (m_pSample && drawcore::cl_VectorProperty::GetValueVector(*this, "Pos", position))
    m_pSample->SetPosition(position);
  int area = 0;
  if (GetValueInt("AreaID", area)) {
    m_iArea = area;
    RemoveProperty("AreaID");
  }
  return sampled;
}

bool cl_SoundSource::Init(drawcore::i_Object3D* object, char const* sample, char const* channel,
                          int interval) {
  if (!sample || !*sample) {
    SoundSourceLog().LogError(
        "#E @cl_SoundSource : Empty sample name given. Sample initialization failed !");
    return false;
  }
  if (!IsSampleName(sample)) {
    SoundSourceLog().LogError(
        "@sound #E cl_SoundSource::Init : the sample %s leaves the sample folder", sample);
    return false;
  }
  m_SampleName = sample;
  if (!channel || !*channel) {
    SoundSourceLog().LogWarning(
        "#E @cl_SoundSource : No channel name given for sample %s. Using default channel.", sample);
    channel = kDefaultAttachChannel;
  }
  m_ChannelName = channel;
  if (interval != 0) m_iInterval = interval;
  m_bVariation = !IsSampleFile(sample);
  if (!object) {
    SoundSourceLog().LogError(
        "#E @cl_SoundSource : No object given where the sample %s could be attached to", sample);
    return false;
  }
  m_wpObject = object;
  // As in InitSample, what is saved does not depend on this peer's sound device: the source is
  // attached and set up with or without a sample; only the sample is missing.
  bool sampled = true;
  if (!m_bVariation) {
    drawcore::i_SoundEngine* sounds = SoundSystem();
    if (!m_pSample)
      m_pSample = sounds ? sounds->Get3DSample(sample, m_ChannelName.GetBuffer()) : nullptr;
    if (m_pSample) {
      m_pSample->SetMinMaxDistance(m_fRadius, kMaxDistance);
      m_pSample->AttachToObject(object);
    } else {
      SoundSourceLog().LogError("#E @cl_SoundSource : Could not initialize sample %s", sample);
      sampled = false;
    }
    if (GetParent() != object) object->AddChild(*this);
    m_bAttached = true;
  }
  m_bInitialised = true;
  return sampled;
}

bool cl_SoundSource::SeasonAllows() const {
  if (m_iSeasonDependence == 1 || !m_pWorld) return true;
  int const season = static_cast<int>(m_pWorld->Season());
  // 2..5: only in spring, summer, autumn, winter; 6..9: never then.
  if (m_iSeasonDependence >= 2 && m_iSeasonDependence <= 5)
    return season == m_iSeasonDependence - 2;
  if (m_iSeasonDependence >= 6 && m_iSeasonDependence <= 9)
    return season != m_iSeasonDependence - 6;
  return true;
}

bool cl_SoundSource::DaytimeAllows() const {
  if (m_iDaytimeDependence != 2 && m_iDaytimeDependence != 3) return true;
  bool const night = m_pWorld && m_pWorld->IsNight();
  return m_iDaytimeDependence == 2 ? !night : night;
}

void cl_SoundSource::Update(int area) {
  m_iLastArea = area;
  bool const elsewhere = area < 1 ? m_iArea != 0 : m_iArea != area;
  if (elsewhere) {
    Stop();
    return;
  }
  if (m_iInterval > 0) {
    playcore::i_Game* game = Game();
    if (game && game->GetSimulationSpeed() > 1.0f) {
      Stop();
      return;
    }
    m_iCountdown -= kPingMinutes;
    if (m_iCountdown > 0) {
      Stop();
      return;
    }
    m_iCountdown = m_iInterval;
  }
  if (!SeasonAllows() || !DaytimeAllows()) {
    Stop();
    return;
  }
  m_bPlaying = m_pSample && m_pSample->IsPlaying();
  if (!m_bPlaying) UpdateSound(true);
}

bool cl_SoundSource::UpdateSound(bool play) {
  if (play) {
    Play(1.0f, 1);
  } else {
    Stop();
  }
  return true;
}

bool cl_SoundSource::Play(float volume, int /*flags*/) {
  if (m_pSample && m_pSample->IsPlaying()) return true;
  m_fVolume = volume;
  if (m_bVariation) {
    services::cl_Vector3 position;
    drawcore::cl_VectorProperty::GetValueVector(*this, "Pos", position);
    if (drawcore::i_SoundEngine* sounds =
            IsSampleName(m_SampleName.GetBuffer()) ? SoundSystem() : nullptr) {
      sounds->DoSingleShot3DSampleVariationPos(m_SampleName.GetBuffer(), volume, 1, position,
                                               m_ChannelName.GetBuffer());
    }
    return true;
  }
  if (!m_pSample) return false;
  m_pSample->SetVolume(volume);
  m_pSample->Play(true);
  // Once per start for an interval sound, else endlessly.
  m_pSample->SetLoopCount(m_iInterval > 0 ? 1u : 0u);
  return true;
}

void cl_SoundSource::Stop() {
  if (m_pSample) m_pSample->Stop();
}

void cl_SoundSource::Ping5Minutes() {
  cl_OrvelObject::Ping5Minutes();
  if (!m_bConsiderUpdate || (m_bAttached && m_iInterval <= 0)) return;
  if (!m_bInitialised) InitSample();
  Update(m_iLastArea);
}

void cl_SoundSource::ReleaseSample() {
  if (!m_pSample) return;
  // The sound system owns the sample; without it the handle is only forgotten.
  if (drawcore::i_SoundEngine* sounds = SoundSystem()) {
    m_pSample->Stop();
    m_pSample->DetachFromObject();
    sounds->FreeSample(m_pSample);
  }
  m_pSample = nullptr;
}

bool cl_SoundSource::CleanUp() {
  if (!cl_OrvelObject::CleanUp()) return false;
  ReleaseSample();
  m_wpObject = nullptr;
  m_bInitialised = false;
  return true;
}

bool cl_SoundSource::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(GetParent());
  if (m_bAttached && model) {
    kernel::cl_String const sample = m_SampleName, channel = m_ChannelName;
    Init(model, sample.GetBuffer(), channel.GetBuffer(), m_iInterval);
  } else {
    InitSample();
  }
  return true;
}

bool cl_SoundSource::PrepareForExport(int row) {
  SetValueInt("dbid", row);
  return true;
}

// After the game object's record: sample and channel name, season and daytime dependence,
// radius, volume, interval, initialised, area, consider update, attached, from database, last area.
bool cl_SoundSource::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << m_SampleName << m_ChannelName << static_cast<int>(m_iSeasonDependence)
         << static_cast<int>(m_iDaytimeDependence) << m_fRadius << m_fVolume
         << static_cast<int>(m_iInterval) << m_bInitialised << static_cast<int>(m_iArea)
         << m_bConsiderUpdate << m_bAttached << m_bFromDatabase << static_cast<int>(m_iLastArea);
  return true;
}

bool cl_SoundSource::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  kernel::cl_String sample, channel;
  float volume = m_fVolume, radius = m_fRadius, discarded = 0.0f;
  // Version 1 began with the names, the volume, a value no longer used and the radius.
  if (version < 2 &&
      !(record::ReadText(stream, sample, kMaxNameBytes) &&
        record::ReadText(stream, channel, kMaxNameBytes) && record::ReadFloat(stream, volume) &&
        record::ReadFloat(stream, discarded) && record::ReadFloat(stream, radius)))
    return false;
  int32_t season = 1, daytime = 1, interval = m_iInterval, area = m_iArea, lastArea = m_iLastArea;
  bool initialised = m_bInitialised, consider = m_bConsiderUpdate, attached = m_bAttached,
       fromDatabase = m_bFromDatabase;
  if (!record::ReadText(stream, sample, kMaxNameBytes) ||
      !record::ReadText(stream, channel, kMaxNameBytes) || !record::ReadInt(stream, season) ||
      !record::ReadInt(stream, daytime) || !record::ReadFloat(stream, radius) ||
      !record::ReadFloat(stream, volume))
    return false;
  // The interval and the set-up came with version 3, the area with 4, the update switch with 6,
  // the attachment, the row's mark and the last area with 7.
  if (version > 2 && !(record::ReadInt(stream, interval) && record::ReadBool(stream, initialised)))
    return false;
  if (version > 3 && !record::ReadInt(stream, area)) return false;
  if (version > 5 && !record::ReadBool(stream, consider)) return false;
  if (version > 6 && !(record::ReadBool(stream, attached) &&
                       record::ReadBool(stream, fromDatabase) && record::ReadInt(stream, lastArea)))
    return false;
  char const* const name = sample.GetBuffer() ? sample.GetBuffer() : "";
  // A savegame names samples inside the sample folder only; an empty name plays nothing.
  if (*name && !IsSampleName(name)) {
    SoundSourceLog().LogError(
        "@sound #E cl_SoundSource::Load : the sample %s leaves the sample folder", name);
    return false;
  }
  m_SampleName = sample;
  m_ChannelName = channel;
  m_bVariation = !IsSampleFile(name);
  m_iSeasonDependence = season;
  m_iDaytimeDependence = daytime;
  m_fRadius = radius;
  m_fVolume = volume;
  m_iInterval = interval;
  m_bInitialised = initialised;
  m_iArea = area;
  m_bConsiderUpdate = consider;
  m_bAttached = attached;
  m_bFromDatabase = fromDatabase;
  m_iLastArea = lastArea;
  return true;
}

}  // namespace yarvo::orvelgameobjects
