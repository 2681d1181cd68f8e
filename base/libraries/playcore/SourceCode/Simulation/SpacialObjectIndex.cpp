#include "playcore/SpacialObjectIndex.h"

#include <algorithm>
#include <cstddef>

#include "kernel/SerializeStream.h"
#include "playcore/SimObject.h"
#include "services/Log.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SpacialObjectIndex, kernel::cl_CoreNode, 1)

namespace {
// The single-precision 0.0002 (1 / cell size) as the index has always used it; the products are
// formed in double, so a position at an exact multiple of 5000 may fall into the lower cell.
constexpr double kCellScale = static_cast<double>(0.0002f);
// Far beyond any grid, and small enough for an int.
constexpr double kCoordLimit = 1.0e9;
// How many entries ahead of the one being tested the searches ask for an object's memory.
constexpr size_t kPrefetchAhead = 12;
constexpr long long kMaxCells = 1ll << 20;

// The searches read each candidate object at a scattered place in memory: they ask for it (its
// first line and the line of its position) some entries ahead, so the reads overlap instead of
// waiting one after the other. A hint only: what is read and answered does not change.
class cl_Prefetcher {
 public:
  void Ask(cl_SimObject const* object) {
    if (!object) return;
    if (!m_bOffsetKnown) {
      // Where the position lies within the object, learned from the first candidate.
      std::ptrdiff_t const offset = reinterpret_cast<char const*>(&object->GetPosition()) -
                                    reinterpret_cast<char const*>(object);
      m_PositionOffset = offset > 0 && offset < 4096 ? offset : 0;
      m_bOffsetKnown = true;
    }
    __builtin_prefetch(object);
    if (m_PositionOffset) __builtin_prefetch(reinterpret_cast<char const*>(object) + m_PositionOffset);
  }
  void AskAhead(std::vector<st_CellEntry> const& entries, size_t index) {
    if (index + kPrefetchAhead < entries.size()) Ask(entries[index + kPrefetchAhead].m_pObject);
  }
  void AskFirst(std::vector<st_CellEntry> const& entries) {
    for (size_t i = 0; i < entries.size() && i < kPrefetchAhead; ++i) Ask(entries[i].m_pObject);
  }

 private:
  std::ptrdiff_t m_PositionOffset = 0;
  bool m_bOffsetKnown = false;
};
}  // namespace

bool i_Cell::AddEntry(cl_SimObject* object) {
  if (!object) return false;
  m_Entries.push_back({object});
  object->SetCellEntryIndex(static_cast<int>(m_Entries.size()) - 1);
  return true;
}

bool i_Cell::RemoveEntry(int index) {
  if (index < 0 || index >= static_cast<int>(m_Entries.size())) return false;
  m_Entries[index] = m_Entries.back();
  if (m_Entries[index].m_pObject) m_Entries[index].m_pObject->SetCellEntryIndex(index);
  m_Entries.pop_back();
  return true;
}

cl_SpacialObjectIndex::cl_SpacialObjectIndex(int minX, int minZ, int maxX, int maxZ) { MakeGrid(minX, minZ, maxX, maxZ); }

bool cl_SpacialObjectIndex::MakeGrid(int minX, int minZ, int maxX, int maxZ) {
  m_MinX = minX;
  m_MaxX = maxX;
  m_MinZ = minZ;
  m_MaxZ = maxZ;
  long long const width = static_cast<long long>(maxX) - minX;
  long long const depth = static_cast<long long>(maxZ) - minZ;
  long long const cellsX = std::max(0ll, width / ms_CellSize + (ms_CellSize * (width / ms_CellSize) < width ? 1 : 0));
  long long const cellsZ = std::max(0ll, depth / ms_CellSize + (ms_CellSize * (depth / ms_CellSize) < depth ? 1 : 0));
  m_CellsX = m_CellsZ = 0;
  m_pCells.reset();
  // Far more cells than any world needs (its 200000 units square has 1600) would only be a
  // damaged record asking for memory.
  if (cellsX * cellsZ > kMaxCells) return false;
  m_pCells.reset(new (std::nothrow) i_Cell[static_cast<size_t>(cellsX * cellsZ)]);
  if (!m_pCells) return false;
  m_CellsX = static_cast<int>(cellsX);
  m_CellsZ = static_cast<int>(cellsZ);
  return true;
}

void cl_SpacialObjectIndex::GetDimensions(int& minX, int& minZ, int& maxX, int& maxZ) const {
  minX = m_MinX;
  minZ = m_MinZ;
  maxX = m_MaxX;
  maxZ = m_MaxZ;
}

int cl_SpacialObjectIndex::CellCoord(double offset) {
  double const scaled = offset * kCellScale;
  // NaN and far-off positions are outside every grid.
  if (!(scaled > -kCoordLimit && scaled < kCoordLimit)) return scaled > 0 ? 1000000000 : -1000000000;
  return static_cast<int>(scaled);  // truncates toward zero
}

int cl_SpacialObjectIndex::GetCellIndexByPosition(services::cl_Vector3 const& position) const {
  int const cx = CellCoord(static_cast<double>(position.x) - m_MinX);
  int const cz = CellCoord(static_cast<double>(position.z) - m_MinZ);
  if (!IsLegalCellCoord(cx, cz)) return -1;
  return cx + cz * m_CellsX;
}

i_Cell const* cl_SpacialObjectIndex::GetCell(int index) const {
  if (index < 0 || index >= GetCellCount()) return nullptr;
  return &m_pCells[index];
}

void cl_SpacialObjectIndex::Unfile(cl_SimObject* object) {
  int const old = object->GetCellIndex();
  if (old >= 0 && old < GetCellCount()) m_pCells[old].RemoveEntry(object->GetCellEntryIndex());
  object->SetCellIndex(-1);
  object->SetCellEntryIndex(-1);
}

void cl_SpacialObjectIndex::UpdatePos(cl_SimObject* object) {
  if (!object) return;
  int const old = object->GetCellIndex();
  if (!object->UseSpacialObjectIndex()) {
    if (old != -1) Unfile(object);
    return;
  }
  int const now = GetCellIndexByPosition(object->GetPosition());
  // Unfiled and still outside the grid (an object made out there) is reported like one that
  // leaves; an object staying in its cell is not touched.
  if (now == old && now != -1) return;
  if (old != -1) Unfile(object);
  if (now == -1) {
    // A cell index formed from an outside coordinate would name another cell or none.
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@subsystem object (%s/%d) is outside the spatial index and not filed",
        object->GetName(true), object->GetID());
    return;
  }
  if (m_pCells[now].AddEntry(object)) object->SetCellIndex(now);
}

void cl_SpacialObjectIndex::Remove(cl_SimObject* object) {
  if (object) Unfile(object);
}

int cl_SpacialObjectIndex::GetCellsInRange(std::vector<i_Cell>& out,
                                           services::cl_Vector3 const& centre, int range) const {
  double const dx = static_cast<double>(centre.x) - m_MinX;
  double const dz = static_cast<double>(centre.z) - m_MinZ;
  int const x0 = std::max(CellCoord(dx - range), 0);
  int const x1 = std::min(CellCoord(dx + range), m_CellsX - 1);
  int const z0 = std::max(CellCoord(dz - range), 0);
  int const z1 = std::min(CellCoord(dz + range), m_CellsZ - 1);
  if (x1 < x0 || z1 < z0) {
    out.clear();
    return 0;
  }
  // The copies are assigned into the vector's existing cells, so a reused vector keeps the entry
  // storage it had.
  out.resize(static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(z1 - z0 + 1));
  size_t next = 0;
  for (int x = x0; x <= x1; ++x) {
    for (int z = z0; z <= z1; ++z) out[next++] = m_pCells[x + z * m_CellsX];
  }
  return static_cast<int>(out.size());
}

float cl_SpacialObjectIndex::CheckObject(cl_SimObject* object, services::cl_Vector3 const& centre,
                                         int64_t maxSquared, int typeMask,
                                         st_ObjectCreateStruct const* cls) {
  if (!object) return -1.0f;
  if ((object->GetTypeFlags() & typeMask) != typeMask) return -1.0f;
  if (cls && !cl_Root::IsKindOf(object->GetCreateStruct(), cls)) return -1.0f;
  float const squared = (object->GetPosition() - centre).ScalarSquared();
  if (!(static_cast<double>(squared) <= static_cast<double>(maxSquared))) return -1.0f;
  return squared;
}

cl_SimObject* cl_SpacialObjectIndex::Find(std::vector<cl_SimObject*>& out,
                                          services::cl_Vector3 const& centre, int range,
                                          int maxCount, int typeMask,
                                          st_ObjectCreateStruct const* cls) {
  if (maxCount == 0) return nullptr;
  GetCellsInRange(m_FoundCells, centre, range);
  int64_t const maxSquared = static_cast<int64_t>(range) * range;
  int64_t best = maxSquared;
  cl_SimObject* nearest = nullptr;
  int count = 0;
  cl_Prefetcher prefetcher;
  for (i_Cell const& cell : m_FoundCells) {
    std::vector<st_CellEntry> const& entries = cell.GetEntryVector();
    prefetcher.AskFirst(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
      prefetcher.AskAhead(entries, i);
      st_CellEntry const& entry = entries[i];
      float const distance = CheckObject(entry.m_pObject, centre, maxSquared, typeMask, cls);
      if (distance < 0.0f) continue;
      out.push_back(entry.m_pObject);
      ++count;
      if (static_cast<double>(distance) < static_cast<double>(best)) {
        nearest = entry.m_pObject;
        best = static_cast<int64_t>(distance);
      }
      if (count == maxCount) return nearest;
    }
  }
  return nearest;
}

cl_SimObject* cl_SpacialObjectIndex::FindNearest(std::vector<cl_SimObject*>& out,
                                                 services::cl_Vector3 const& centre, int range,
                                                 int maxCount, int typeMask,
                                                 st_ObjectCreateStruct const* cls) {
  int const cx = CellCoord(static_cast<double>(centre.x) - m_MinX);
  int const cz = CellCoord(static_cast<double>(centre.z) - m_MinZ);
  if (!IsLegalCellCoord(cx, cz)) return nullptr;
  int rings = range / ms_CellSize;
  // Rings beyond this one lie wholly outside the grid: a huge range walks no empty rings.
  int const lastInside =
      std::max(std::max(cx, m_CellsX - 1 - cx), std::max(cz, m_CellsZ - 1 - cz));
  rings = std::min(rings, lastInside);
  int64_t const maxSquared = static_cast<int64_t>(range) * range;
  std::vector<st_Candidate>& found = m_Nearest;
  found.clear();
  cl_Prefetcher prefetcher;
  auto visit = [&](int x, int z) {
    if (!IsLegalCellCoord(x, z)) return;
    std::vector<st_CellEntry> const& entries = m_pCells[x + z * m_CellsX].GetEntryVector();
    prefetcher.AskFirst(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
      prefetcher.AskAhead(entries, i);
      st_CellEntry const& entry = entries[i];
      float const distance = CheckObject(entry.m_pObject, centre, maxSquared, typeMask, cls);
      if (distance >= 0.0f)
        found.push_back({static_cast<int64_t>(distance), static_cast<uint32_t>(found.size()), entry.m_pObject});
    }
  };
  static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int k = 0; k <= rings; ++k) {
    if (k == 0) {
      visit(cx, cz);
    } else {
      int x = cx - k, z = cz - k;
      for (auto const& step : kSteps) {
        for (int i = 0; i < 2 * k; ++i) {
          visit(x, z);
          x += step[0];
          z += step[1];
        }
      }
    }
    if (static_cast<int64_t>(found.size()) > maxCount) rings = std::min(rings, k + 1);
  }
  if (found.empty()) return nullptr;
  // By truncated distance, equal keys in the order of discovery; only the first `take` are put
  // in order.
  size_t const take = maxCount <= 0 ? found.size() : std::min<size_t>(found.size(), maxCount);
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(take), found.end(),
                    [](st_Candidate const& a, st_Candidate const& b) {
                      return a.m_Key != b.m_Key ? a.m_Key < b.m_Key : a.m_Found < b.m_Found;
                    });
  for (size_t i = 0; i < take; ++i) out.push_back(found[i].m_pObject);
  found.clear();
  return out.empty() ? nullptr : out.front();
}

void cl_SpacialObjectIndex::ExitCheck() {
  for (int i = 0; i < GetCellCount(); ++i) {
    i_Cell& cell = m_pCells[i];
    while (cell.GetEntryCount() > 0) {
      cl_SimObject* object = cell.GetLastEntry().m_pObject;
      services::cl_LogSystem::GetInstance()->LogError(
          "@subsystem object (%s/%s/%d) is not properly deleted - please check references on this "
          "object",
          object ? object->GetName(true) : "(null)", object ? object->NameOfClass() : "(null)",
          object ? object->GetID() : 0);
      cell.RemoveEntry(cell.GetEntryCount() - 1);
      if (object) {
        object->SetCellIndex(-1);
        object->SetCellEntryIndex(-1);
      }
    }
  }
}

// ---- savegame ----

bool cl_SpacialObjectIndex::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  for (int cell = 0; cell < GetCellCount(); ++cell) {
    for (st_CellEntry const& entry : m_pCells[cell].GetEntryVector()) {
      if (entry.m_pObject) entry.m_pObject->CollectObjects(stream);
    }
  }
  return true;
}

bool cl_SpacialObjectIndex::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << m_MinX << m_MinZ << m_MaxX << m_MaxZ;
  int filled = 0;
  for (int cell = 0; cell < GetCellCount(); ++cell) filled += m_pCells[cell].GetEntryCount() > 0 ? 1 : 0;
  stream << filled;
  for (int cell = 0; cell < GetCellCount(); ++cell) {
    i_Cell const& entries = m_pCells[cell];
    if (entries.GetEntryCount() == 0) continue;
    stream << cell << entries.GetEntryCount();
    for (st_CellEntry const& entry : entries.GetEntryVector()) stream.WriteLinkID(entry.m_pObject);
  }
  return true;
}

bool cl_SpacialObjectIndex::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  m_LoadCells.clear();
  m_LoadCounts.clear();
  m_LoadObjects.clear();
  m_bFilingLoaded = false;
  if (stream.GetClassVersion(m_cs) < 1) return true;
  int minX = 0, minZ = 0, maxX = 0, maxZ = 0, filled = 0;
  stream >> minX >> minZ >> maxX >> maxZ >> filled;
  if (minX > maxX || minZ > maxZ || !MakeGrid(minX, minZ, maxX, maxZ)) return false;
  // A cell takes at least its index, its count and one link.
  if (filled < 0 || filled > GetCellCount() || filled > stream.BytesLeft() / 12) return false;
  for (int i = 0; i < filled; ++i) {
    int cell = -1, count = 0;
    stream >> cell >> count;
    if (cell < 0 || cell >= GetCellCount() || count < 0 || count > stream.BytesLeft() / 4) return false;
    for (int k = 0; k < count; ++k) stream.ReadLinkID();
    m_LoadCells.push_back(cell);
    m_LoadCounts.push_back(count);
  }
  m_bFilingLoaded = true;
  return true;
}

bool cl_SpacialObjectIndex::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  for (int count : m_LoadCounts) {
    for (int k = 0; k < count; ++k) m_LoadObjects.push_back(yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable()));
  }
  return true;
}

void cl_SpacialObjectIndex::FileLoaded() {
  // Objects that filed themselves while they were linked go where the savegame had them.
  for (cl_SimObject* object : m_LoadObjects) {
    if (object && object->GetCellIndex() != -1) Unfile(object);
  }
  size_t next = 0;
  for (size_t i = 0; i < m_LoadCells.size(); ++i) {
    for (int k = 0; k < m_LoadCounts[i]; ++k, ++next) {
      cl_SimObject* object = next < m_LoadObjects.size() ? m_LoadObjects[next] : nullptr;
      // An object filed twice by a damaged record keeps its first place.
      if (!object || object->GetCellIndex() != -1) continue;
      if (m_pCells[m_LoadCells[i]].AddEntry(object)) object->SetCellIndex(m_LoadCells[i]);
    }
  }
  m_LoadCells.clear();
  m_LoadCounts.clear();
  m_LoadObjects.clear();
  m_bFilingLoaded = false;
}

}  // namespace yarvo::playcore
