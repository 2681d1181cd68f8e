// The labour planner's object: its record, its cart property names and what all its passes share.
#include "orvelgameobjects/AILabor.h"

#include <utility>
#include <vector>

#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "../World/RecordBounds.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AILabor, playcore::cl_SimObject, cl_AILabor::kRecordVersion)

namespace {
services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }
// Each statistic: the building (4), the int 1 (4), the history count (4), the sample count (4).
constexpr int kStatisticBytes = 16;
}  // namespace

kernel::cl_PropertyID const* cl_AILabor::AIMoveTarget() {
  static kernel::cl_PropertyID const* id = kernel::cl_PropertyIDFactory::Intern("AIMoveTarget");
  return id;
}
kernel::cl_PropertyID const* cl_AILabor::AIMoveStart() {
  static kernel::cl_PropertyID const* id = kernel::cl_PropertyIDFactory::Intern("AIMoveStart");
  return id;
}
kernel::cl_PropertyID const* cl_AILabor::AIReachedStart() {
  static kernel::cl_PropertyID const* id = kernel::cl_PropertyIDFactory::Intern("AIReachedStart");
  return id;
}
kernel::cl_PropertyID const* cl_AILabor::AIDriver() {
  static kernel::cl_PropertyID const* id = kernel::cl_PropertyIDFactory::Intern("AIDriver");
  return id;
}
kernel::cl_PropertyID const* cl_AILabor::AIStatus() {
  static kernel::cl_PropertyID const* id = kernel::cl_PropertyIDFactory::Intern("AIStatus");
  return id;
}

cl_AILabor::cl_AILabor() = default;
cl_AILabor::~cl_AILabor() = default;

cl_AILabor::cl_AILabor(cl_AILabor const& other)
    : playcore::cl_SimObject(),
      m_ItemInfos(other.m_ItemInfos),
      m_Statistics(other.m_Statistics),
      m_pOrvelWorld(other.m_pOrvelWorld),
      m_HireWish(other.m_HireWish),
      m_bNoRoom(other.m_bNoRoom),
      m_CartList(other.m_CartList) {}

cl_AILabor& cl_AILabor::operator=(cl_AILabor const& other) {
  if (this == &other) return *this;
  m_ItemInfos = other.m_ItemInfos;
  m_Statistics = other.m_Statistics;
  m_pOrvelWorld = other.m_pOrvelWorld;
  m_HireWish = other.m_HireWish;
  m_bNoRoom = other.m_bNoRoom;
  m_CartList = other.m_CartList;
  return *this;
}

void cl_AILabor::Prepare() { m_pOrvelWorld = yarvo::DynamicCast<cl_OrvelWorld>(GetWorld()); }

t_Statistik& cl_AILabor::GetStatistic(cl_Building* building) {
  return m_Statistics[building ? building->GetID() : 0];
}

float cl_AILabor::GameHours() const { return m_pOrvelWorld ? m_pOrvelWorld->GetGametime() : 0.0f; }

// ---- the record

bool cl_AILabor::Save(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_SimObject::Save(stream)) return false;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Statistics.size()));
  for (auto const& [id, statistic] : m_Statistics) {
    stream << static_cast<int32_t>(id) << static_cast<int32_t>(1);
    stream._LocalMapSaveSize(static_cast<unsigned>(statistic.m_PriceIndex.size()));
    for (float value : statistic.m_PriceIndex) stream << value;
    stream._LocalMapSaveSize(static_cast<unsigned>(statistic.m_TravelSamples.size()));
    for (auto const& [target, sample] : statistic.m_TravelSamples) {
      stream << static_cast<int32_t>(target) << sample.first << static_cast<int32_t>(sample.second);
    }
  }
  return true;
}

namespace {
// A map size of the stream: false for an untagged or negative count or one the bytes left cannot
// hold at `size` bytes an entry.
bool ReadCount(kernel::cl_SerializeStream& stream, int size, int& count) {
  if (stream.BytesLeft() < 4) return false;
  unsigned const word = stream._LocalMapLoadSize();
  if (word > 0x00FFFFFFu) return false;
  count = static_cast<int>(word);
  return record::Holds(stream, count, size);
}
}  // namespace

bool cl_AILabor::Load(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_SimObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    Log().LogError("#E cl_AILabor::Load : record version %u is newer than this game's %u", version,
                   kRecordVersion);
    return false;
  }
  // Version 1 kept no statistics: the planner starts them afresh.
  if (version < 2) return true;
  std::map<int32_t, t_Statistik> statistics;
  int count = 0;
  if (!ReadCount(stream, kStatisticBytes, count)) return false;
  for (int i = 0; i < count; ++i) {
    int32_t id = 0;
    int32_t one = 0;
    if (!record::ReadInt(stream, id) || !record::ReadInt(stream, one)) return false;
    t_Statistik statistic;
    int values = 0;
    if (!ReadCount(stream, 4, values)) return false;
    statistic.m_PriceIndex.resize(static_cast<size_t>(values));
    for (float& value : statistic.m_PriceIndex) stream >> value;
    int samples = 0;
    if (!ReadCount(stream, 12, samples)) return false;
    for (int k = 0; k < samples; ++k) {
      int32_t target = 0;
      float hours = 0.0f;
      int32_t trips = 0;
      stream >> target >> hours >> trips;
      statistic.m_TravelSamples[target] = {hours, trips};
    }
    statistics[id] = std::move(statistic);
  }
  m_Statistics = std::move(statistics);
  return true;
}

// ---- hiring for the towns

cl_Sim* cl_AILabor::HireWorker(cl_OrvelObject* employer, cl_Settlement* settlement, int profession,
                               bool payHandsel, playcore::cl_Measure* measure,
                               kernel::cl_String& reason) {
  return HireFromTown(employer, settlement, profession, payHandsel, measure, reason);
}

cl_Sim* cl_AILabor::HireFromTown(cl_OrvelObject* employer, cl_Settlement* settlement,
                                 int profession, bool payHandsel, playcore::cl_Measure* measure,
                                 kernel::cl_String& reason) {
  std::vector<cl_OrvelObject*> candidates;
  cl_Sim* sim = settlement ? settlement->FindWorker(employer, profession, 1, &candidates) : nullptr;
  if (!sim) {
    reason = "NoWorker";
    return nullptr;
  }
  char const* refusal = SimHire(sim, employer, profession, payHandsel, measure);
  reason = refusal ? refusal : "";
  return sim;
}

}  // namespace yarvo::orvelgameobjects
