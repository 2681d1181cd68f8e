// The terrain's record: after the base's, a link to its scene (which carries the description it
// was made from, so a loaded terrain has the same heights), a link to its light manager, the
// links of the running weathers and the ground's cells as the game left them. Each version
// check names the layout it serves.
#include "../World/RecordBounds.h"
#include "TerrainShared.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/Terrain.h"

namespace yarvo::orvelgameobjects {

namespace {

using terrain::Log;

constexpr int kLinkBytes = 4;
// The weathers of one terrain: far more than any game runs at once.
constexpr unsigned kMaxWeathers = 4096;
// The version that added the ground's cells.
constexpr unsigned kVersionGroundCells = 6;
// A side of the material grid: far more than any map has.
constexpr int32_t kMaxGroundSide = 8192;
// The terrain's map in the path finder.
constexpr int kTerrainMapID = 4;

// Runs of equal values, one after another: u32 run count, then each run's u32 length and value.
template <class T>
void WriteRuns(kernel::cl_SerializeStream& stream, std::vector<T> const& values) {
  std::vector<std::pair<uint32_t, T>> runs;
  for (T const value : values) {
    if (!runs.empty() && runs.back().second == value) {
      ++runs.back().first;
    } else {
      runs.emplace_back(1u, value);
    }
  }
  stream << static_cast<uint32_t>(runs.size());
  for (auto const& [length, value] : runs) stream << length << value;
}

// False for a damaged list: more runs than bytes, or lengths that do not fill `count` cells.
template <class T>
bool ReadRuns(kernel::cl_SerializeStream& stream, size_t count, std::vector<T>& values) {
  if (stream.BytesLeft() < 4) return false;
  uint32_t runs = 0;
  stream >> runs;
  if (runs > count ||
      !record::Holds(stream, static_cast<int>(runs), static_cast<int>(4 + sizeof(T))))
    return false;
  values.clear();
  values.reserve(count);
  for (uint32_t r = 0; r < runs; ++r) {
    uint32_t length = 0;
    T value{};
    stream >> length >> value;
    if (length == 0 || length > count - values.size()) return false;
    values.insert(values.end(), length, value);
  }
  return values.size() == count;
}

bool Damaged(char const* what) {
  Log().LogError("@subsystem cl_Terrain: the terrain record is damaged at its %s; the load fails",
                 what);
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
  WriteGroundCells(stream);
  return true;
}

void cl_Terrain::WriteGroundCells(kernel::cl_SerializeStream& stream) {
  // Loaded and not yet laid over its ground: the cells are the ones it was loaded with.
  if (m_pLoadedCells) {
    stream << m_pLoadedCells->m_Width << m_pLoadedCells->m_Height;
    WriteRuns(stream, m_pLoadedCells->m_Types);
    WriteRuns(stream, m_pLoadedCells->m_Materials);
    return;
  }
  drawcore::i_Scene3D* scene = GetGround();
  drawcore::i_Terrain3D* ground = scene ? scene->GetTerrain() : nullptr;
  int32_t const width = ground ? ground->GetMaterialMapWidth() : 0;
  int32_t const height = ground ? ground->GetMaterialMapHeight() : 0;
  if (width <= 0 || height <= 0 || width > kMaxGroundSide || height > kMaxGroundSide) {
    stream << int32_t{0} << int32_t{0};
    return;
  }
  stream << width << height;
  std::vector<unsigned char> types;
  std::vector<int32_t> materials;
  types.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  materials.reserve(types.capacity());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      types.push_back(ground->GetTerrainType(x, y));
      materials.push_back(ground->GetMaterialAt(x, y));
    }
  }
  WriteRuns(stream, types);
  WriteRuns(stream, materials);
}

bool cl_Terrain::ReadGroundCells(kernel::cl_SerializeStream& stream) {
  m_pLoadedCells.reset();
  if (!record::Holds(stream, 2, 4)) return false;
  auto cells = std::make_unique<st_GroundCells>();
  stream >> cells->m_Width >> cells->m_Height;
  if (cells->m_Width == 0 && cells->m_Height == 0) return true;
  if (cells->m_Width <= 0 || cells->m_Height <= 0 || cells->m_Width > kMaxGroundSide ||
      cells->m_Height > kMaxGroundSide)
    return false;
  size_t const count = static_cast<size_t>(cells->m_Width) * static_cast<size_t>(cells->m_Height);
  if (!ReadRuns(stream, count, cells->m_Types) || !ReadRuns(stream, count, cells->m_Materials))
    return false;
  m_pLoadedCells = std::move(cells);
  return true;
}

void cl_Terrain::RestoreGroundCells() {
  std::unique_ptr<st_GroundCells> const cells = std::move(m_pLoadedCells);
  if (!cells) return;
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  auto* finder =
      world ? yarvo::DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder()) : nullptr;
  playcore::cl_PathTerrainTypeInfo* info =
      finder ? finder->GetTerrainTypeInfo(kTerrainMapID) : nullptr;
  playcore::cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
  drawcore::i_Scene3D* scene = GetGround();
  drawcore::i_Terrain3D* ground = scene ? scene->GetTerrain() : nullptr;
  if (!map || !ground || map->GetWidth() != cells->m_Width || map->GetHeight() != cells->m_Height) {
    Log().LogError(
        "@subsystem cl_Terrain: the saved ground's cells do not fit the ground; it stays as made");
    return;
  }
  // Through the path map, so that the navigation mesh hears of every cell whose passing changes.
  size_t i = 0;
  for (int y = 0; y < cells->m_Height; ++y) {
    for (int x = 0; x < cells->m_Width; ++x, ++i) {
      if (map->GetTerrainType(x, y) != cells->m_Types[i])
        map->SetTerrainType(x, y, cells->m_Types[i]);
      if (ground->GetMaterialAt(x, y) != cells->m_Materials[i])
        ground->SetMaterialAt(x, y, cells->m_Materials[i]);
    }
  }
  info->UpdateMaterialRect(0, 0, cells->m_Width - 1, cells->m_Height - 1, false);
  info->UpdateMaterialRect(0, 0, cells->m_Width - 1, cells->m_Height - 1, true);
}

bool cl_Terrain::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_ScriptSimObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > static_cast<unsigned>(kRecordVersion))
    return Damaged("version (newer than this build)");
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
    if (count == 0xFFFFFFFFu || count > kMaxWeathers ||
        !record::Holds(stream, static_cast<int>(count), kLinkBytes)) {
      return Damaged("weather count");
    }
    for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
    m_iLoadedWeathers = static_cast<int32_t>(count);
  }
  // Versions before 6 kept no cells: the ground stays as its images and the load's cuts make it.
  m_pLoadedCells.reset();
  if (version >= kVersionGroundCells && !ReadGroundCells(stream)) return Damaged("ground cells");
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
