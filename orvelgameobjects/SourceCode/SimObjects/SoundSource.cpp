// An ambient sound source: its settings and its record.
#include "orvelgameobjects/SoundSource.h"

#include <cstring>

#include "RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "services/Database.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SoundSource, cl_OrvelObject, cl_SoundSource::kRecordVersion)

namespace {
constexpr char const* kTable = "SoundSources";
// A radius read from the row's place is widened by this much.
constexpr float kRadiusFactor = 2.5f;

bool IsSampleFile(char const* name) { return std::strstr(name, ".wav") || std::strstr(name, ".ogg"); }
}  // namespace

cl_SoundSource::cl_SoundSource() = default;
cl_SoundSource::~cl_SoundSource() = default;

bool cl_SoundSource::InitByDB() {
  if (m_bFromDatabase) return true;
  int row = 0;
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!GetValueInt("dbid", row) || !database) return false;
  char const* file = database->GetRecordString(kTable, row, "filename");
  if (!file) return false;
  m_SampleName = file;
  m_bVariation = !IsSampleFile(file);
  m_iSeasonDependence = database->GetRecordInt(kTable, row, "season_dependance", 1);
  m_iDaytimeDependence = database->GetRecordInt(kTable, row, "daytime_dependance", 1);
  m_iInterval = database->GetRecordInt(kTable, row, "interval_min", 0);
  float radius = 0.0f;
  if (GetValueFloat("Radius", radius)) m_fRadius = radius;
  m_fRadius *= kRadiusFactor;
  m_bFromDatabase = true;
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
         << static_cast<int>(m_iDaytimeDependence) << m_fRadius << m_fVolume << static_cast<int>(m_iInterval)
         << m_bInitialised << static_cast<int>(m_iArea) << m_bConsiderUpdate << m_bAttached << m_bFromDatabase
         << static_cast<int>(m_iLastArea);
  return true;
}

bool cl_SoundSource::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  kernel::cl_String sample, channel;
  float volume = m_fVolume, radius = m_fRadius, discarded = 0.0f;
  // Version 1 began with the names, the volume, a value no longer used and the radius.
  if (version < 2 && !(record::ReadText(stream, sample, kMaxNameBytes) &&
                       record::ReadText(stream, channel, kMaxNameBytes) && record::ReadFloat(stream, volume) &&
                       record::ReadFloat(stream, discarded) && record::ReadFloat(stream, radius)))
    return false;
  int32_t season = 1, daytime = 1, interval = m_iInterval, area = m_iArea, lastArea = m_iLastArea;
  bool initialised = m_bInitialised, consider = m_bConsiderUpdate, attached = m_bAttached, fromDatabase = m_bFromDatabase;
  if (!record::ReadText(stream, sample, kMaxNameBytes) || !record::ReadText(stream, channel, kMaxNameBytes) ||
      !record::ReadInt(stream, season) || !record::ReadInt(stream, daytime) || !record::ReadFloat(stream, radius) ||
      !record::ReadFloat(stream, volume))
    return false;
  // The interval and the set-up came with version 3, the area with 4, the update switch with 6,
  // the attachment, the row's mark and the last area with 7.
  if (version > 2 && !(record::ReadInt(stream, interval) && record::ReadBool(stream, initialised))) return false;
  if (version > 3 && !record::ReadInt(stream, area)) return false;
  if (version > 5 && !record::ReadBool(stream, consider)) return false;
  if (version > 6 && !(record::ReadBool(stream, attached) && record::ReadBool(stream, fromDatabase) &&
                       record::ReadInt(stream, lastArea)))
    return false;
  m_SampleName = sample;
  m_ChannelName = channel;
  m_bVariation = !IsSampleFile(sample.GetBuffer() ? sample.GetBuffer() : "");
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
