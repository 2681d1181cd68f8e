#include "playcore/SpacialObjectIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kernel/SerializeStream.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/Log.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SpacialObjectIndex, kernel::cl_CoreNode, 1)

namespace {
// The single-precision 0.0002 (1 / cell size) as the index has always used it; the products are
// formed in double, so a position at an exact multiple of 5000 may fall into the lower cell.
constexpr double kCellScale = static_cast<double>(0.0002f);
// Far beyond any grid, and small enough for an int.
constexpr double kCoordLimit = 1.0e9;
constexpr long long kMaxCells = 1ll << 20;

}  // namespace

bool i_Cell::AddEntry(cl_SimObject* object) {
  if (!object) return false;
  m_Entries.push_back({object, object->GetPosition()});
  Cover(object->GetPosition());
  object->SetCellEntryIndex(static_cast<int>(m_Entries.size()) - 1);
  return true;
}

bool i_Cell::RefreshEntry(int index, cl_SimObject const* object) {
  if (!object || index < 0 || index >= static_cast<int>(m_Entries.size()) ||
      m_Entries[index].m_pObject != object)
    return false;
  m_Entries[index].m_Position = object->GetPosition();
  Cover(object->GetPosition());
  return true;
}

void i_Cell::Cover(services::cl_Vector3 const& position) {
  // A position that is not a number is never in range of a search: it needs no room.
  if (position.x != position.x || position.z != position.z) return;
  if (m_BoxMinX > m_BoxMaxX) {
    m_BoxMinX = m_BoxMaxX = position.x;
    m_BoxMinZ = m_BoxMaxZ = position.z;
    return;
  }
  m_BoxMinX = std::min(m_BoxMinX, position.x);
  m_BoxMaxX = std::max(m_BoxMaxX, position.x);
  m_BoxMinZ = std::min(m_BoxMinZ, position.z);
  m_BoxMaxZ = std::max(m_BoxMaxZ, position.z);
}

double i_Cell::GroundDistanceSquared(services::cl_Vector3 const& point) const {
  if (m_BoxMinX > m_BoxMaxX) return std::numeric_limits<double>::infinity();
  double const px = point.x, pz = point.z;
  double const dx =
      std::max({static_cast<double>(m_BoxMinX) - px, 0.0, px - static_cast<double>(m_BoxMaxX)});
  double const dz =
      std::max({static_cast<double>(m_BoxMinZ) - pz, 0.0, pz - static_cast<double>(m_BoxMaxZ)});
  return dx * dx + dz * dz;
}

bool i_Cell::RemoveEntry(int index) {
  if (index < 0 || index >= static_cast<int>(m_Entries.size())) return false;
  m_Entries[index] = m_Entries.back();
  if (m_Entries[index].m_pObject) m_Entries[index].m_pObject->SetCellEntryIndex(index);
  m_Entries.pop_back();
  if (m_Entries.empty()) m_BoxMaxX = m_BoxMinX - 1.0f;
  return true;
}

cl_SpacialObjectIndex::cl_SpacialObjectIndex(int minX, int minZ, int maxX, int maxZ) {
  MakeGrid(minX, minZ, maxX, maxZ);
}

bool cl_SpacialObjectIndex::MakeGrid(int minX, int minZ, int maxX, int maxZ) {
  m_MinX = minX;
  m_MaxX = maxX;
  m_MinZ = minZ;
  m_MaxZ = maxZ;
  long long const width = static_cast<long long>(maxX) - minX;
  long long const depth = static_cast<long long>(maxZ) - minZ;
  long long const cellsX =
      std::max(0ll, width / ms_CellSize + (ms_CellSize * (width / ms_CellSize) < width ? 1 : 0));
  long long const cellsZ =
      std::max(0ll, depth / ms_CellSize + (ms_CellSize * (depth / ms_CellSize) < depth ? 1 : 0));
  m_CellsX = m_CellsZ = 0;
  m_Filed = st_FiledBox();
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

// In line (with the two below) where every search forms its square of cells.
inline int cl_SpacialObjectIndex::CellCoord(double offset) {
  double const scaled = offset * kCellScale;
  // NaN and far-off positions are outside every grid.
  if (!(scaled > -kCoordLimit && scaled < kCoordLimit))
    return scaled > 0 ? 1000000000 : -1000000000;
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
  // leaves; an object staying in its cell keeps its place and takes the new position.
  if (now == old && now != -1) {
    m_pCells[now].RefreshEntry(object->GetCellEntryIndex(), object);
    return;
  }
  if (old != -1) Unfile(object);
  if (now == -1) {
    // A cell index formed from an outside coordinate would name another cell or none.
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@subsystem object (%s/%d) is outside the spatial index and not filed",
        object->GetName(true), object->GetID());
    return;
  }
  if (m_pCells[now].AddEntry(object)) {
    object->SetCellIndex(now);
    NoteFiled(now);
  }
}

void cl_SpacialObjectIndex::NoteFiled(int cell) {
  int const x = cell % m_CellsX, z = cell / m_CellsX;
  if (m_Filed.m_LastX < m_Filed.m_FirstX) {
    m_Filed = {x, x, z, z};
    return;
  }
  m_Filed.m_FirstX = std::min(m_Filed.m_FirstX, x);
  m_Filed.m_LastX = std::max(m_Filed.m_LastX, x);
  m_Filed.m_FirstZ = std::min(m_Filed.m_FirstZ, z);
  m_Filed.m_LastZ = std::max(m_Filed.m_LastZ, z);
}

void cl_SpacialObjectIndex::Remove(cl_SimObject* object) {
  if (object) Unfile(object);
}

void cl_SpacialObjectIndex::RefreshPosition(cl_SimObject const* object) {
  if (!object) return;
  int const cell = object->GetCellIndex();
  if (cell >= 0 && cell < GetCellCount())
    m_pCells[cell].RefreshEntry(object->GetCellEntryIndex(), object);
}

inline bool cl_SpacialObjectIndex::Beside(double offset, int range, int first, int last) {
  // A product below `first` (at least 1) truncates below it, and so does one of -1 or less
  // below 0; one at `last` + 1 or above truncates above `last`. NaN is neither.
  double const low = (offset - range) * kCellScale, high = (offset + range) * kCellScale;
  return high < (first > 0 ? static_cast<double>(first) : -1.0) ||
         low >= static_cast<double>(last) + 1.0;
}

inline cl_SpacialObjectIndex::st_CellRange cl_SpacialObjectIndex::CellsInRange(
    services::cl_Vector3 const& centre, int range) const {
  double const dx = static_cast<double>(centre.x) - m_MinX;
  double const dz = static_cast<double>(centre.z) - m_MinZ;
  return {std::max(CellCoord(dx - range), 0), std::min(CellCoord(dx + range), m_CellsX - 1),
          std::max(CellCoord(dz - range), 0), std::min(CellCoord(dz + range), m_CellsZ - 1)};
}

int cl_SpacialObjectIndex::GetCellsInRange(std::vector<i_Cell>& out,
                                           services::cl_Vector3 const& centre, int range) const {
  auto const [x0, x1, z0, z1] = CellsInRange(centre, range);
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

inline float cl_SpacialObjectIndex::FloatAtMost(int64_t value) {
  // A float compares with the integer through double, where both are exact; the greatest float
  // not above it gives the same answers in single precision.
  float limit = static_cast<float>(value);
  if (static_cast<double>(limit) > static_cast<double>(value))
    limit = std::nextafter(limit, -HUGE_VALF);
  return limit;
}

float cl_SpacialObjectIndex::CheckEntry(st_CellEntry const& entry,
                                        services::cl_Vector3 const& centre, int64_t maxSquared,
                                        int typeMask, st_ObjectCreateStruct const* cls) {
  cl_SimObject* const object = entry.m_pObject;
  if (!object) return -1.0f;
  float const squared = (entry.m_Position - centre).ScalarSquared();
  if (!(static_cast<double>(squared) <= static_cast<double>(maxSquared))) return -1.0f;
  // Every object has the flags of an empty mask.
  if (typeMask != 0 && (object->GetTypeFlags() & typeMask) != typeMask) return -1.0f;
  if (cls && !cl_Root::IsKindOf(object->GetCreateStruct(), cls)) return -1.0f;
  return squared;
}

template <typename t_Visit>
void cl_SpacialObjectIndex::ScanInRange(services::cl_Vector3 const& centre, int range,
                                        t_Visit&& visit) {
  // The cells of GetCellsInRange, in its order, read in place; of them only those in the box of
  // filed cells can hold an entry (in a world whose movers are not filed, most searches find
  // nothing there), and the order of the rest stays.
  // A square wholly beside the box is told before its cells are formed.
  if (Beside(static_cast<double>(centre.x) - m_MinX, range, m_Filed.m_FirstX, m_Filed.m_LastX) ||
      Beside(static_cast<double>(centre.z) - m_MinZ, range, m_Filed.m_FirstZ, m_Filed.m_LastZ))
    return;
  st_CellRange const square = CellsInRange(centre, range);
  int const x0 = std::max(square.m_FirstX, m_Filed.m_FirstX);
  int const x1 = std::min(square.m_LastX, m_Filed.m_LastX);
  int const z0 = std::max(square.m_FirstZ, m_Filed.m_FirstZ);
  int const z1 = std::min(square.m_LastZ, m_Filed.m_LastZ);
  int64_t const maxSquared = static_cast<int64_t>(range) * range;
  float const limit = FloatAtMost(maxSquared);
  std::vector<uint32_t>& inRange = m_InRange;
  for (int x = x0; x <= x1; ++x) {
    for (int z = z0; z <= z1; ++z) {
      std::vector<st_CellEntry> const& entries = m_pCells[x + z * m_CellsX].GetEntryVector();
      if (entries.empty()) continue;
      // First the entries in range by their positions alone, without a branch per entry (most
      // of a cell is either side of the circle, at random); then those in full order.
      if (inRange.size() < entries.size()) inRange.resize(entries.size());
      size_t found = 0;
      for (size_t i = 0; i < entries.size(); ++i) {
        inRange[found] = static_cast<uint32_t>(i);
        found += (entries[i].m_Position - centre).ScalarSquared() <= limit ? 1 : 0;
      }
      for (size_t k = 0; k < found; ++k) {
        if (!visit(entries[inRange[k]], maxSquared)) return;
      }
    }
  }
}

cl_SimObject* cl_SpacialObjectIndex::Find(std::vector<cl_SimObject*>& out,
                                          services::cl_Vector3 const& centre, int range,
                                          int maxCount, int typeMask,
                                          st_ObjectCreateStruct const* cls) {
  if (maxCount == 0) return nullptr;
  int64_t best = static_cast<int64_t>(range) * range;
  cl_SimObject* nearest = nullptr;
  int count = 0;
  ScanInRange(centre, range, [&](st_CellEntry const& entry, int64_t maxSquared) {
    float const distance = CheckEntry(entry, centre, maxSquared, typeMask, cls);
    if (distance < 0.0f) return true;
    out.push_back(entry.m_pObject);
    ++count;
    if (static_cast<double>(distance) < static_cast<double>(best)) {
      nearest = entry.m_pObject;
      best = static_cast<int64_t>(distance);
    }
    return count != maxCount;
  });
  return nearest;
}

void cl_SpacialObjectIndex::FindTwoKinds(std::vector<cl_SimObject*>& out,
                                         services::cl_Vector3 const& centre, int range,
                                         int maxCount, int firstMask, int secondMask) {
  if (maxCount == 0) return;
  // Each kind's list ends where its own search would have stopped; the scan ends when both have.
  std::vector<cl_SimObject*>& second = m_SecondKind;
  second.clear();
  int firstCount = 0, secondCount = 0;
  ScanInRange(centre, range, [&](st_CellEntry const& entry, int64_t maxSquared) {
    if (CheckEntry(entry, centre, maxSquared, 0, nullptr) < 0.0f) return true;
    int const flags = entry.m_pObject->GetTypeFlags();
    if (firstCount != maxCount && (flags & firstMask) == firstMask) {
      out.push_back(entry.m_pObject);
      ++firstCount;
    }
    if (secondCount != maxCount && (flags & secondMask) == secondMask) {
      second.push_back(entry.m_pObject);
      ++secondCount;
    }
    return firstCount != maxCount || secondCount != maxCount;
  });
  out.insert(out.end(), second.begin(), second.end());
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
  int const lastInside = std::max(std::max(cx, m_CellsX - 1 - cx), std::max(cz, m_CellsZ - 1 - cz));
  rings = std::min(rings, lastInside);
  int64_t const maxSquared = static_cast<int64_t>(range) * range;
  // By truncated distance, equal keys in the order of discovery. With a count asked for, only
  // that many are kept, as a heap whose top is the worst kept: the same answer as sorting every
  // candidate, without holding them all.
  auto before = [](st_Candidate const& a, st_Candidate const& b) {
    return a.m_Key != b.m_Key ? a.m_Key < b.m_Key : a.m_Found < b.m_Found;
  };
  std::vector<st_Candidate>& found = m_Nearest;
  found.clear();
  size_t const keep = maxCount <= 0 ? SIZE_MAX : static_cast<size_t>(maxCount);
  uint32_t discovered = 0;
  auto visit = [&](int x, int z) {
    if (!IsLegalCellCoord(x, z)) return;
    i_Cell const& cell = m_pCells[x + z * m_CellsX];
    // Once more were found than asked for, the last ring is fixed whatever this cell holds; a
    // cell then whose every position lies beyond the worst kept can change nothing. The bound
    // leaves room for the rounding of the single-precision distances.
    if (keep != SIZE_MAX && static_cast<int64_t>(discovered) > maxCount &&
        cell.GroundDistanceSquared(centre) * (1.0 - 1.0e-5) >
            static_cast<double>(found.front().m_Key) + 1.0) {
      return;
    }
    for (st_CellEntry const& entry : cell.GetEntryVector()) {
      float const distance = CheckEntry(entry, centre, maxSquared, typeMask, cls);
      if (distance < 0.0f) continue;
      st_Candidate const candidate{static_cast<int64_t>(distance), discovered++, entry.m_pObject};
      if (found.size() < keep) {
        found.push_back(candidate);
        if (keep != SIZE_MAX) std::push_heap(found.begin(), found.end(), before);
      } else if (before(candidate, found.front())) {
        std::pop_heap(found.begin(), found.end(), before);
        found.back() = candidate;
        std::push_heap(found.begin(), found.end(), before);
      }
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
    if (static_cast<int64_t>(discovered) > maxCount) rings = std::min(rings, k + 1);
  }
  if (found.empty()) return nullptr;
  if (keep != SIZE_MAX) {
    std::sort_heap(found.begin(), found.end(), before);
  } else {
    std::sort(found.begin(), found.end(), before);
  }
  for (st_Candidate const& candidate : found) out.push_back(candidate.m_pObject);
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
  for (int cell = 0; cell < GetCellCount(); ++cell)
    filled += m_pCells[cell].GetEntryCount() > 0 ? 1 : 0;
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
    if (cell < 0 || cell >= GetCellCount() || count < 0 || count > stream.BytesLeft() / 4)
      return false;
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
    for (int k = 0; k < count; ++k)
      m_LoadObjects.push_back(yarvo::DynamicCast<cl_SimObject>(stream.LinkSerializeable()));
  }
  return true;
}

void cl_SpacialObjectIndex::FileLoaded() {
  // The index holds what the savegame held, in its order. Objects file themselves while they
  // are linked, before all their links are bound, some that the savegame did not hold among
  // them (a game object whose move area is not bound yet looks like one outdoors). Every such
  // filing is undone first.
  for (int cell = 0; cell < GetCellCount(); ++cell) {
    i_Cell& entries = m_pCells[cell];
    while (entries.GetEntryCount() > 0) {
      cl_SimObject* object = entries.GetLastEntry().m_pObject;
      entries.RemoveEntry(entries.GetEntryCount() - 1);
      if (object) {
        object->SetCellIndex(-1);
        object->SetCellEntryIndex(-1);
      }
    }
  }
  size_t next = 0;
  for (size_t i = 0; i < m_LoadCells.size(); ++i) {
    for (int k = 0; k < m_LoadCounts[i]; ++k, ++next) {
      cl_SimObject* object = next < m_LoadObjects.size() ? m_LoadObjects[next] : nullptr;
      // An object filed twice by a damaged record keeps its first place. An object can only
      // leave the index through its world, so one that a damaged record files here without
      // belonging to this index's world is left out: it would stay behind when it goes.
      if (!object || object->GetCellIndex() != -1) continue;
      if (!object->GetWorld() || object->GetWorld()->GetSpacialObjIndex() != this) continue;
      if (m_pCells[m_LoadCells[i]].AddEntry(object)) {
        object->SetCellIndex(m_LoadCells[i]);
        NoteFiled(m_LoadCells[i]);
      }
    }
  }
  m_LoadCells.clear();
  m_LoadCounts.clear();
  m_LoadObjects.clear();
  m_bFilingLoaded = false;
}

}  // namespace yarvo::playcore
