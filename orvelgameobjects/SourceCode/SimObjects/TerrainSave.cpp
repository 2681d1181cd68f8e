// The terrain's record: after the base's, a link to its scene (which carries the description it
// was made from, so a loaded terrain has the same heights), a link to its light manager and the
// links of the running weathers. Each version check names the layout it serves.
#include "RecordBounds.h"
#include "TerrainShared.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/Terrain.h"

namespace yarvo::orvelgameobjects {

namespace {

using terrain::Log;

constexpr int kLinkBytes = 4;
// The weathers of one terrain: far more than any game runs at once.
constexpr unsigned kMaxWeathers = 4096;

bool Damaged(char const* what) {
  Log().LogError("@subsystem cl_Terrain: the terrain record is damaged at its %s; the load fails", what);
  return false;
}

}  // namespace

bool cl_Terrain::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::CollectObjects(stream)) return false;
  // The ground is the scene on a peer with a display and the unshown ground on one without: both
  // save alike.
  if (drawcore::i_Scene3D* ground = GetGround()) ground->CollectObjects(stream);
  if (m_spLightManager) m_spLightManager->CollectObjects(stream);
  for (cl_SmartPointer<cl_Weather> const& weather : m_Weathers) weather->CollectObjects(stream);
  return true;
}

bool cl_Terrain::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::Save(stream)) return false;
  stream.WriteLinkID(GetGround());
  stream.WriteLinkID(m_spLightManager);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Weathers.size()));
  for (cl_SmartPointer<cl_Weather> const& weather : m_Weathers) stream.WriteLinkID(weather);
  return true;
}

bool cl_Terrain::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > static_cast<unsigned>(kRecordVersion)) return Damaged("version (newer than this build)");
  if (!record::Holds(stream, version >= 1 ? 2 : 1, kLinkBytes)) return Damaged("links");
  stream.ReadLinkID();  // the scene
  m_bLoadedLightManagerLink = version >= 1;
  if (m_bLoadedLightManagerLink) stream.ReadLinkID();
  if (version == 2 || version == 3) {
    // Versions 2 and 3 kept a link, a number, a float, a text, a switch and a last value (a
    // float in version 3, a switch in version 2) that no later layout needs: read and dropped.
    if (!record::Holds(stream, 3, 4)) return Damaged("dropped values");
    stream.ReadLinkID();
    unsigned number = 0;
    float value = 0.0f;
    stream >> number >> value;
    kernel::cl_String text;
    if (!record::ReadText(stream, text, 1 << 16)) return Damaged("dropped text");
    if (!record::Holds(stream, 1, version == 3 ? 5 : 2)) return Damaged("dropped values");
    bool flag = false;
    stream >> flag;
    if (version == 3) {
      stream >> value;
    } else {
      stream >> flag;
    }
  }
  m_iLoadedWeathers = 0;
  if (version >= 5) {
    unsigned const count = stream._LocalMapLoadSize();
    if (count == 0xFFFFFFFFu || count > kMaxWeathers || !record::Holds(stream, static_cast<int>(count), kLinkBytes)) {
      return Damaged("weather count");
    }
    for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
    m_iLoadedWeathers = static_cast<int32_t>(count);
  }
  return true;
}

bool cl_Terrain::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::LinkObjects(stream)) return false;
  m_spScene = yarvo::DynamicCast<drawcore::i_Scene3D>(stream.LinkSerializeable());
  if (m_bLoadedLightManagerLink) {
    m_spLightManager = yarvo::DynamicCast<cl_LightManager>(stream.LinkSerializeable());
  }
  std::vector<cl_SmartPointer<cl_Weather>> weathers;
  for (int i = 0; i < m_iLoadedWeathers; ++i) {
    kernel::cl_Serializeable* object = stream.LinkSerializeable();
    auto* weather = yarvo::DynamicCast<cl_Weather>(object);
    if (!weather) return Damaged("weathers (a link that is no weather)");
    if (!cl_Weather::IsValidName(weather->GetWeatherName().GetBuffer())) {
      return Damaged("weathers (a name that leaves the weather folder)");
    }
    weather->SetOwner(this);
    weathers.push_back(weather);
  }
  m_Weathers = std::move(weathers);
  return true;
}

bool cl_Terrain::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::PostLoadObjects(stream)) return false;
  CreateMembers();
  return true;
}

}  // namespace yarvo::orvelgameobjects
