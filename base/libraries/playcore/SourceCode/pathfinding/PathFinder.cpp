#include "playcore/PathFinder.h"

#include "PathIO.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/PathGrid.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathFinder, i_SimPathFinder, 2)

using pathio::Log;
using pathio::Str;

namespace {
constexpr char kTerrainName[] = "TERRAIN";
constexpr char kBitmapPrefix[] = "BITMAP";
constexpr char kCaretakersEnd[] = "_END_";
}  // namespace

cl_PathFinder::cl_PathFinder() = default;

cl_PathFinder::~cl_PathFinder() {
  if (m_bInitialized) CleanUp();
}

bool cl_PathFinder::Init() {
  if (m_bInitialized) return false;
  if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance()) core->RegisterNode(*this, "\\PathFinder");
  m_bInitialized = true;
  return true;
}

bool cl_PathFinder::CleanUp() {
  if (!m_bInitialized) return false;
  // Infos first: their clean-up removes transitions through the finder's table.
  while (!m_Infos.empty()) {
    auto last = std::prev(m_Infos.end());
    std::unique_ptr<cl_PathTerrainTypeInfo> info = std::move(last->second);
    m_Infos.erase(last);
    info.reset();
  }
  m_Maps.clear();
  m_Patterns.clear();
  m_bInitialized = false;
  return true;
}

bool cl_PathFinder::Update() { return false; }

void cl_PathFinder::InformAboutTerrain(drawcore::i_Scene3D* scene, cl_SimWorld* world) {
  m_pScene = scene;
  if (!scene) {
    Log().LogError("@Movement #E cl_PathFinder::InformAboutTerrain - Terrain scene pointer is NIL");
    return;
  }
  m_pTerrain = scene->GetTerrain();
  if (!m_pTerrain) {
    Log().LogError("@Movement #E cl_PathFinder::InformAboutTerrain - Terrain interface pointer is NIL");
    return;
  }
  m_pWorld = world;
  if (!world) Log().LogError("@Movement #E cl_PathFinder::InformAboutTerrain - World pointer is NIL");
}

cl_PathTerrainTypeInfo* cl_PathFinder::CreateTerrainTypeInfo(kernel::cl_String const& file, int mapID) {
  if (file.IsEmpty()) return nullptr;
  RemoveTerrainTypeInfo(mapID);
  auto info = std::make_unique<cl_PathTerrainTypeInfo>();
  if (!info->Init(this, file)) {
    Log().LogError("@Movement #E cl_PathFinder::CreateTerrainTypeInfo - TerrainTypeInfo->Init with Filename %s Failed",
                   Str(file).c_str());
    return nullptr;
  }
  info->SetID(mapID);
  cl_PathTerrainTypeInfo* made = info.get();
  m_Infos[mapID] = std::move(info);
  return made;
}

bool cl_PathFinder::RemoveTerrainTypeInfo(int mapID) {
  auto found = m_Infos.find(mapID);
  if (found == m_Infos.end()) return false;
  // Grids belong to sessions, which come later; a grid on the map then ends with 105.
  std::unique_ptr<cl_PathTerrainTypeInfo> info = std::move(found->second);
  m_Infos.erase(found);
  return true;
}

cl_PathTerrainTypeInfo* cl_PathFinder::GetTerrainTypeInfo(int mapID) {
  auto found = m_Infos.find(mapID);
  return found == m_Infos.end() ? nullptr : found->second.get();
}

cl_PathTerrainTypeMap* cl_PathFinder::GetMap(int mapID) {
  cl_PathTerrainTypeInfo* info = GetTerrainTypeInfo(mapID);
  return info ? info->GetMap() : nullptr;
}

cl_PathTerrainTypeMap* cl_PathFinder::GetMap(kernel::cl_String const& name) {
  std::string const key = Str(name);
  if (key.empty()) return nullptr;
  auto found = m_Maps.find(key);
  if (found != m_Maps.end()) return found->second.get();
  auto map = std::make_unique<cl_PathTerrainTypeMap>();
  if (key == kTerrainName) {
    if (!map->InitByTerrain(this, m_pTerrain)) {
      Log().LogError("@Movement #E cl_PathFinder::GetMap - PathTerrainTypeMap->InitByTerrain (World Map) failed");
      return nullptr;
    }
  } else if (key.compare(0, sizeof(kBitmapPrefix) - 1, kBitmapPrefix) == 0) {
    std::string const file = key.substr(sizeof(kBitmapPrefix) - 1);
    if (!map->InitByBitmap(this, kernel::cl_String(file.c_str()))) {
      Log().LogError("@Movement #E cl_PathFinder::GetMap - PathTerrainTypeMap->InitByBitmap for %s  failed", key.c_str());
      return nullptr;
    }
  } else if (!map->InitByCMF(this, name, -1.0f)) {
    Log().LogError("@Movement #E cl_PathFinder::GetMap - PathTerrainTypeMap->InitByCollisionMap for %s  failed",
                   key.c_str());
    return nullptr;
  }
  cl_PathTerrainTypeMap* made = map.get();
  m_Maps[key] = std::move(map);
  return made;
}

cl_PathTerrainTypePreferencePattern* cl_PathFinder::GetPrefPattern(int patternID) {
  auto found = m_Patterns.find(patternID);
  if (found != m_Patterns.end()) return found->second.get();
  auto pattern = std::make_unique<cl_PathTerrainTypePreferencePattern>();
  pattern->SetID(patternID);
  cl_PathTerrainTypePreferencePattern* made = pattern.get();
  m_Patterns[patternID] = std::move(pattern);
  Log().LogInfo("@Movement  cl_PathFinder::GetPrefPattern - Created PrefPattern with ID %i", patternID);
  return made;
}

cl_PathSegmentCaretaker* cl_PathFinder::GetCaretaker(kernel::cl_String const&, int, bool) { return nullptr; }

cl_PathGrid* cl_PathFinder::CreateGrid(int mapID, int patternID) {
  cl_PathTerrainTypeInfo* info = GetTerrainTypeInfo(mapID);
  if (patternID < 0 || !info) return nullptr;
  auto grid = std::make_unique<cl_PathGrid>();
  if (!grid->Init(info, patternID, this, m_pWorld)) {
    Log().LogError("@Movement #E cl_PathFinder::CreateGrid - PathGrid->Init failed for MapID %i with PatternID %i", mapID,
                   patternID);
    return nullptr;
  }
  return grid.release();
}

// ---- savegame: sessions and caretakers by link, then the session counter ----

bool cl_PathFinder::CollectObjects(kernel::cl_SerializeStream& stream) {
  return cl_CoreNode::CollectObjects(stream);
}

bool cl_PathFinder::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << int32_t{-1};  // no sessions yet
  stream << kernel::cl_String(kCaretakersEnd);  // no caretakers yet
  stream << m_SessionCounter;
  return true;
}

bool cl_PathFinder::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  m_bInitialized = true;
  // Version 0 kept nothing of its own.
  if (stream.GetClassVersion(m_cs) == 0) return true;
  // A read that fails leaves the stream where it is and gives zeros: each entry must move the
  // stream on, or a damaged stream would keep both loops turning for ever.
  for (;;) {
    auto const before = stream.BytesLeft();
    int32_t number = -1;
    stream >> number;
    if (number == -1 || stream.BytesLeft() < 4) break;
    stream.ReadLinkID();  // sessions are restored with the session classes
    if (stream.BytesLeft() >= before) return false;
  }
  for (;;) {
    auto const before = stream.BytesLeft();
    kernel::cl_String key;
    stream >> key;
    if (key.IsEmpty() || Str(key) == kCaretakersEnd || stream.BytesLeft() < 4) break;
    stream.ReadLinkID();
    if (stream.BytesLeft() >= before) return false;
  }
  stream >> m_SessionCounter;
  return true;
}

}  // namespace yarvo::playcore
