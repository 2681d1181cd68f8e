// The statistics module: sampling every dynasty at game-time intervals, the event counters, the
// history's resampling and the module's record in the world's savegame. The sampled values and the
// real playing time are this peer's view only; nothing of the simulation reads them.
#include "orvelgameobjects/StatisticsCtrl.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "../World/RecordBounds.h"
#include "drawcore/Object2D.h"
#include "drawcore/Spline.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "kernel/Timer.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Game.h"
#include "services/PerfLog.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_StatisticsCtrl, playcore::cl_GameModule, 4)

std::array<std::array<float, 4>, cl_StatisticsCtrl::kMaxDynastyNumbers>
    cl_StatisticsCtrl::m_arrColors = [] {
      std::array<std::array<float, 4>, kMaxDynastyNumbers> colours;
      colours.fill({1.0f, 1.0f, 1.0f, 1.0f});
      return colours;
    }();

namespace {

constexpr int32_t kStatisticsCtrlRecordVersion = 4;
// Worlds before this version carry no statistics.
constexpr unsigned kFirstWorldWithStatistics = 35;
// DeformEntries walks the values 1 to 5 through GetValue and SetValue; a value numbered outside
// that range would be lost in resampling.
constexpr int kValueCount = 5;
// Real seconds to minutes, as the single-precision constant the sheet has always used.
constexpr float kSecondsToMinutes = 0.016666668f;
// Bytes of one counter entry and of one sample entry in the record.
constexpr int kCounterBytes = 8 * 4;
// The dynasty number and five floats, 4 bytes each; it has to change together with the fields Save
// writes for a sample entry.
constexpr int kStatisticsCtrlEntryBytes = 6 * 4;

// The dynasty number's bit; numbers outside 0..31 wrap as the masks always did.
uint32_t Bit(int number) { return 1u << (static_cast<unsigned>(number) & 31u); }

}  // namespace

// An index that names no value reads as 0, and SetValue ignores it likewise. The two switches must
// cover the same values, since resampling reads through one and writes through the other.
float st_StatisticsData::GetValue(int index) const {
  switch (index) {
    case EN_STATISTICS_GOLD:
      return m_fGold;
    case EN_STATISTICS_ASSETS:
      return m_fAssets;
    case EN_STATISTICS_SKILL:
      return m_fSkill;
    case EN_STATISTICS_ALIGNMENT:
      return m_fAlignment;
    case EN_STATISTICS_POINTS:
      return m_fPoints;
    default:
      return 0.0f;
  }
}

void st_StatisticsData::SetValue(int index, float value) {
  switch (index) {
    case EN_STATISTICS_GOLD:
      m_fGold = value;
      break;
    case EN_STATISTICS_ASSETS:
      m_fAssets = value;
      break;
    case EN_STATISTICS_SKILL:
      m_fSkill = value;
      break;
    case EN_STATISTICS_ALIGNMENT:
      m_fAlignment = value;
      break;
    case EN_STATISTICS_POINTS:
      m_fPoints = value;
      break;
    default:
      break;
  }
}

// The manager exists from construction on, so the methods can call it before Init has made it
// ready.
cl_StatisticsCtrl::cl_StatisticsCtrl() : m_spGraphManager(new cl_StatisticsGraphManager()) {}

// The graph is taken out before the manager shuts down, because removing it needs the manager.
cl_StatisticsCtrl::~cl_StatisticsCtrl() {
  if (m_spGraph && m_spGraphManager) m_spGraphManager->RemoveGraph(m_spGraph);
  m_spGraph = nullptr;
  if (m_spGraphManager) m_spGraphManager->Exit();
}

cl_StatisticsCtrl* cl_StatisticsCtrl::Find() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_StatisticsCtrl>(
                    core->FindNode("\\Application\\Game\\StatisticsCtrl"))
              : nullptr;
}

// A second call without an Exit between returns false and changes nothing. The world is not looked
// up here; the first PhysicsFrame that finds one sets the starting times.
bool cl_StatisticsCtrl::Init(playcore::i_Game* game) {
  if (m_bInitialized) return false;
  cl_GameModule::Init(game);
  // Without a renderer (headless) the manager stays unready and no graph can be made; sampling
  // and counting go on.
  m_spGraphManager->Init(this);
  m_uShownDynasties = 0;
  m_uDynastiesWithData = 0;
  m_spGraph = nullptr;
  m_fRealTime = 0.0f;
  m_fGameTime = 0.0f;
  m_fLastRealTime = 0.0f;
  m_bRenderDataStored = false;
  m_eShownValue = EN_STATISTICS_NONE;
  m_iSampleInterval = 1;
  m_bInitialized = true;
  return true;
}

// Dropping the world pointer makes a later PhysicsFrame look the world up again and take new
// starting times.
bool cl_StatisticsCtrl::Exit() {
  if (!m_bInitialized) return false;
  cl_GameModule::Exit();
  ClearData();
  if (m_spGraph) m_spGraphManager->RemoveGraph(m_spGraph);
  m_spGraph = nullptr;
  m_spGraphManager->Exit();
  m_World = nullptr;
  m_bInitialized = false;
  return true;
}

playcore::EventReturnType cl_StatisticsCtrl::RenderFrame(float, float) {
  return playcore::EVENT_NOT_HANDLED;
}

playcore::CommandReturnType cl_StatisticsCtrl::ProcessCommand(playcore::cl_Command&) {
  return playcore::COMMAND_NOT_HANDLED;
}

// A timer set on the module takes precedence over the global one.
float cl_StatisticsCtrl::RealTimeNow() const {
  return m_pTimer ? m_pTimer->GetRealTime() : kernel::cl_Timer::GetInstance()->GetRealTime();
}

// Drives the sampling: the first call that finds the world takes an opening sample, and later
// calls take one when enough game time has passed. Until a world exists each call returns
// EVENT_ERROR.
playcore::EventReturnType cl_StatisticsCtrl::PhysicsFrame(float time, float length) {
  PERFORMACELOGGER("PH_Statistics");
  if (!m_World) {
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    cl_OrvelWorld* world =
        core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr;
    if (!world) return playcore::EVENT_ERROR;
    m_World = world;
    // Both starting times must be set before the first sample; otherwise UpdateDataByTick would
    // add the timer's reading so far to the playing time.
    m_fLastRealTime = RealTimeNow();
    m_LastSampleTime = world->GetTime();
    UpdateDataByTick(0);
    m_spGraphManager->Update(time, length);
  }
  cl_OrvelTime const now = m_World->GetTime();
  int const elapsed = now.GetTotal() - m_LastSampleTime.GetTotal();
  // 7 game minutes for interval 1, 15 for 2, 30 for 4, 60 for 8.
  if (elapsed > static_cast<int>(static_cast<float>(m_iSampleInterval) * 0.125f * 60.0f)) {
    // The comparison is strict and the limit is cut to a whole number: at interval 1, 7.5 becomes
    // 7, so a sample is due from 8 minutes on. The full elapsed time is passed on, so a late frame
    // loses no game time.
    UpdateDataByTick(elapsed);
    if (m_spGraph && m_spGraph->IsVisible()) {
      // The rebuild is forced because a display history that already has its full count would
      // otherwise be kept without the new sample.
      DeformEntries(kCompactedSamples, true, false);
      m_spGraph->UpdateMaxValuesFromData();
      m_spGraph->RedrawFromData();
    }
    m_LastSampleTime = now;
  }
  return playcore::EVENT_NOT_HANDLED;
}

// Advances the two time totals, then appends one sample with an entry for each dynasty that is not
// a shadow dynasty. Real time is added as the difference from the last reading, which lets a
// loaded total carry on under a timer with another start.
bool cl_StatisticsCtrl::UpdateDataByTick(int elapsed) {
  cl_OrvelWorld* world = m_World;
  if (!world) return false;
  float const now = RealTimeNow();
  m_fRealTime += now - m_fLastRealTime;
  m_fLastRealTime = now;
  m_fGameTime += static_cast<float>(elapsed);
  cl_OrvelWorld::t_OrvelObjectList* dynasties =
      world->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs));
  // The time totals have already advanced at this point; only the sample is left out.
  if (!dynasties) return false;
  t_StatisticsSample sample;
  sample.reserve(dynasties->size());
  for (cl_OrvelObject* object : *dynasties) {
    auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(object);
    if (!dynasty || dynasty->IsShadowDynasty()) continue;
    st_StatisticsData entry;
    UpdateDynastyData(*dynasty, entry);
    // A number outside 0..31 takes no colour.
    int const number = entry.m_iNumber;
    // The colour is taken once per number and kept until ClearData resets the bits. Load goes
    // through ClearData, so the next sample after it sets bits and colours again.
    if (number >= 0 && number < kMaxDynastyNumbers && !(m_uDynastiesWithData & Bit(number))) {
      m_arrColors[static_cast<size_t>(number)] = dynasty->GetColor();
      m_uDynastiesWithData |= Bit(number);
    }
    sample.push_back(entry);
  }
  m_MainHistory.push_back(std::move(sample));
  // Once over the limit, the whole history is resampled to kCompactedSamples and the interval
  // doubles, so memory stays bounded while sampling gets sparser. The test stops the doubling
  // before it would overflow.
  if (m_MainHistory.size() > kMaxSamples) {
    DeformEntries(kCompactedSamples, true, true);
    if (m_iSampleInterval <= INT32_MAX / 2) m_iSampleInterval *= 2;
  }
  return true;
}

// Expects a fresh entry: skill and alignment are added to what it holds, and only the points are
// reset here. Members without a character system contribute nothing.
bool cl_StatisticsCtrl::UpdateDynastyData(cl_Dynasty& dynasty, st_StatisticsData& entry) {
  entry.m_iNumber = dynasty.GetDynastyNumber();
  entry.m_fGold = dynasty.GetMoney();
  int const capital = dynasty.GetCapital();
  entry.m_fAssets = static_cast<float>(capital);
  entry.m_fPoints = 0.0f;
  int const members = dynasty.GetMemberCount();
  for (int i = 0; i < members; ++i) {
    cl_Sim* sim = dynasty.GetMember(i);
    cl_CharacterSystem* character = SimCharacterSystem(sim);
    if (!character) continue;
    // Skill is a sum over the members, not an average: two members with 10 and 20 experience give
    // 150.
    entry.m_fSkill += character->GetXP() * 5.0f;
    entry.m_fAlignment += static_cast<float>(character->GetAlignment());
    if (cl_Office* office = SimOffice(sim))
      entry.m_fPoints +=
          static_cast<float>(cl_Office::GetChargeCost(static_cast<int>(office->GetLevel()), true));
  }
  // Points are the capital plus the charge cost of each office held: a capital of 1000 and one
  // office costing 200 give 1200.
  entry.m_fPoints += static_cast<float>(capital);
  return true;
}

// ---- counters

st_NumberData& cl_StatisticsCtrl::CounterEntry(int dynastyID) { return m_Counters[dynastyID]; }

// The counters are keyed by the dynasty's object ID, not by the dynasty number that the history
// and the colours use. CounterEntry creates a zeroed entry on the first event.
void cl_StatisticsCtrl::Add2ValueBirth(int dynastyID) { ++CounterEntry(dynastyID).m_iBirths; }
void cl_StatisticsCtrl::Add2ValueMarriage(int dynastyID) { ++CounterEntry(dynastyID).m_iMarriages; }
void cl_StatisticsCtrl::Add2ValueBuilding(int dynastyID) { ++CounterEntry(dynastyID).m_iBuildings; }
void cl_StatisticsCtrl::Add2ValueUnitKilled(int dynastyID) {
  ++CounterEntry(dynastyID).m_iUnitsKilled;
}
void cl_StatisticsCtrl::Add2ValueUnitLost(int dynastyID) { ++CounterEntry(dynastyID).m_iUnitsLost; }

// Asking for a dynasty without events also creates its entry, which Save then writes. The two
// times come from the module's totals and not from the entry, so they are the same for every
// dynasty.
bool cl_StatisticsCtrl::RetrieveNumberData(cl_Dynasty& dynasty, st_NumberData& numbers) {
  st_NumberData const& entry = CounterEntry(dynasty.GetID());
  numbers.m_iBirths = entry.m_iBirths;
  numbers.m_iBuildings = entry.m_iBuildings;
  numbers.m_iMarriages = entry.m_iMarriages;
  numbers.m_iUnitsKilled = entry.m_iUnitsKilled;
  numbers.m_iUnitsLost = entry.m_iUnitsLost;
  // The total is kept in seconds and converted only here: 600 becomes about 10 minutes. Game time
  // is already in minutes.
  numbers.m_fRealTime = m_fRealTime * kSecondsToMinutes;
  numbers.m_fGameTime = m_fGameTime;
  cl_Dynasty::GetNobilityTitleLabel(numbers.m_TitleLabel,
                                    static_cast<int>(dynasty.GetNobilityTitle()), 1);
  return true;
}

// ---- the graph

drawcore::i_ScreenTexture* cl_StatisticsCtrl::CreateGraph(drawcore::i_ScreenTexture** grid, int x,
                                                          int y) {
  // The module holds one graph at a time, so the old one leaves the manager before another is
  // made. If the new graph then fails to initialise, the module has none.
  if (m_spGraph) {
    m_spGraphManager->RemoveGraph(m_spGraph);
    m_spGraph = nullptr;
  }
  cl_SmartPointer<cl_StatisticsGraph> graph = new cl_StatisticsGraph();
  if (!graph->Init(m_spGraphManager, x, y, kGraphWidth, kGraphHeight, nullptr)) return nullptr;
  m_spGraph = graph;
  m_spGraphManager->AddGraph(graph);
  // The grid texture is handed out only if the caller asks for it; the main texture is the return
  // value.
  if (grid) *grid = graph->GetScreenTexture(true);
  return graph->GetScreenTexture(false);
}

bool cl_StatisticsCtrl::DestroyGraph() {
  // The selection goes with the graph, so a graph created later starts with no dynasty and no
  // value chosen.
  m_eShownValue = EN_STATISTICS_NONE;
  m_uShownDynasties = 0;
  bool const removed = m_spGraphManager->RemoveGraph(m_spGraph);
  m_spGraph = nullptr;
  return removed;
}

// Returns true at once if the dynasty is already in the wanted state, even without a graph.
// Otherwise the result tells whether a graph was there and took the data; the selection is changed
// in either case.
bool cl_StatisticsCtrl::ShowDynasty(int number, bool show) {
  if (number > kMaxDynastyNumbers - 1) return false;
  if (IsDynastyShown(number) == show) return true;
  if (show)
    m_uShownDynasties |= Bit(number);
  else
    m_uShownDynasties &= ~Bit(number);
  // Without force this builds the display history only if it does not have its full count yet, so
  // switching dynasties normally costs no resampling.
  DeformEntries(kCompactedSamples, false, false);
  return m_spGraph && m_spGraph->BindToData(&m_DisplayHistory, m_uShownDynasties, m_eShownValue);
}

// The value is remembered even if no graph exists and the call returns false.
bool cl_StatisticsCtrl::ShowValue(en_DynastyStatisticsValue value) {
  m_eShownValue = value;
  DeformEntries(kCompactedSamples, false, false);
  return m_spGraph && m_spGraph->BindToData(&m_DisplayHistory, m_uShownDynasties, m_eShownValue);
}

bool cl_StatisticsCtrl::IsDynastyShown(int number) const {
  return (m_uShownDynasties & Bit(number)) != 0;
}

bool cl_StatisticsCtrl::HasDataOfDynasty(int number) const {
  return (m_uDynastiesWithData & Bit(number)) != 0;
}

// Saves the graph's texture corners for RestoreRenderData. With no graph or no main texture
// nothing is saved and the result is still true.
bool cl_StatisticsCtrl::StoreRenderData() {
  if (m_spGraph && m_spGraph->GetMainScreenTexture()) {
    m_spGraph->GetTextureCorners(m_StoredCorners);
    m_bRenderDataStored = true;
  }
  return true;
}

bool cl_StatisticsCtrl::RestoreRenderData() {
  // The saved corners are used once. Until a graph with a main texture exists the flag stays set,
  // so a later call can still apply them.
  if (m_bRenderDataStored && m_spGraph && m_spGraph->GetMainScreenTexture()) {
    m_spGraph->SetTextureCorners(m_StoredCorners);
    m_bRenderDataStored = false;
  }
  return true;
}

// ---- history

bool cl_StatisticsCtrl::ClearData() {
  m_MainHistory.clear();
  m_DisplayHistory.clear();
  m_Counters.clear();
  // Bits and colours are reset together: a cleared bit is what makes the next sample fetch the
  // dynasty's colour again.
  m_uDynastiesWithData = 0;
  m_arrColors.fill({1.0f, 1.0f, 1.0f, 1.0f});
  return true;
}

// Resamples the main history to exactly count samples, into itself or into the display history.
// The main history is the source in both cases, so the display history can be rebuilt at any time.
bool cl_StatisticsCtrl::DeformEntries(int count, bool force, bool main) {
  if (count < 1) return false;
  t_StatisticsHistory& target = main ? m_MainHistory : m_DisplayHistory;
  // Only the number of samples is compared, not their content; callers that have added data must
  // pass force.
  if (!force && target.size() == static_cast<size_t>(count)) return true;
  // One spline per dynasty number and value, each holding one node per sample that has the
  // dynasty; a dynasty sampled late is stretched over the whole span like the others.
  std::array<std::array<std::unique_ptr<drawcore::cl_LinearSpline>, kValueCount>,
             kMaxDynastyNumbers>
      splines;
  for (t_StatisticsSample const& sample : m_MainHistory) {
    for (st_StatisticsData const& entry : sample) {
      // Numbers without a slot are skipped, so their entries disappear from the resampled history.
      if (entry.m_iNumber < 0 || entry.m_iNumber >= kMaxDynastyNumbers) continue;
      auto& series = splines[static_cast<size_t>(entry.m_iNumber)];
      // The value numbers start at 1 and the array at 0, hence the shift by one.
      for (int value = 1; value <= kValueCount; ++value) {
        auto& spline = series[static_cast<size_t>(value - 1)];
        if (!spline)
          spline =
              std::make_unique<drawcore::cl_LinearSpline>(std::to_string(entry.m_iNumber).c_str());
        drawcore::i_Spline::st_SplineNode node;
        node.m_Pos = services::cl_Vector3(0.0f, entry.GetValue(value), 0.0f);
        spline->AddNode(node);
      }
    }
  }
  // The splines hold their own copies of the values, so the main history can be emptied here even
  // when it was the source.
  target.clear();
  target.reserve(static_cast<size_t>(count));
  for (int s = 0; s < count; ++s) {
    // Dividing by count and not count - 1 keeps t below 1: with count 4 the points are 0, 0.25,
    // 0.5 and 0.75, and the very end is not sampled.
    float const t = static_cast<float>(s) / static_cast<float>(count);
    t_StatisticsSample sample;
    for (int number = 0; number < kMaxDynastyNumbers; ++number) {
      auto& series = splines[static_cast<size_t>(number)];
      // The five splines of a number are created together, so testing the first is enough.
      if (!series[0]) continue;
      st_StatisticsData entry;
      entry.m_iNumber = number;
      for (int value = 1; value <= kValueCount; ++value)
        entry.SetValue(value, series[static_cast<size_t>(value - 1)]->Interpolate(t, false).y);
      // Entries come out in ascending dynasty number, at most one per number.
      sample.push_back(entry);
    }
    target.push_back(std::move(sample));
  }
  return true;
}

// ---- record

bool cl_StatisticsCtrl::Save(kernel::cl_SerializeStream& stream) {
  // Load reads the fields in this same order, so any change to the sequence or the sizes here must
  // be made there and in the entry byte constants too.
  stream << kStatisticsCtrlRecordVersion << m_bInitialized;
  if (!m_LastSampleTime.Save(stream)) return false;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Counters.size()));
  for (auto const& [id, entry] : m_Counters) {
    stream << id << entry.m_iBirths << entry.m_iMarriages << entry.m_iBuildings
           << entry.m_iUnitsKilled << entry.m_iUnitsLost << entry.m_fRealTime << entry.m_fGameTime;
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_MainHistory.size()));
  for (t_StatisticsSample const& sample : m_MainHistory) {
    stream._LocalMapSaveSize(static_cast<unsigned>(sample.size()));
    // Each sample carries its own count, because the number of dynasties can differ from one
    // sample to the next.
    for (st_StatisticsData const& entry : sample) {
      stream << entry.m_iNumber << entry.m_fPoints << entry.m_fAssets << entry.m_fGold
             << entry.m_fAlignment << entry.m_fSkill;
    }
  }
  stream << m_iSampleInterval << m_fRealTime << m_fGameTime;
  return true;
}

// Read whole before anything is applied: a damaged record leaves the module empty.
bool cl_StatisticsCtrl::Load(kernel::cl_SerializeStream& stream) {
  // The old data is gone even if the record is then refused.
  ClearData();
  if (stream.GetClassVersion(static_cast<int>(cl_OrvelWorld::m_cs)) < kFirstWorldWithStatistics)
    return false;
  int32_t version = 0;
  bool initialised = false;
  // Four bytes of version and one of the flag.
  if (stream.BytesLeft() < 5) return false;
  stream >> version >> initialised;
  cl_OrvelTime lastSample;
  if (!lastSample.Load(stream)) return false;
  // A round this late would be written back as the first value of the older time layout.
  if (lastSample.Round() >= cl_OrvelTime::kOldLayoutYear) return false;

  if (stream.BytesLeft() < 4) return false;
  unsigned const counters = stream._LocalMapLoadSize();
  // The failure mark is tested before the cast, which would turn it into -1. The size check then
  // bounds the loop by the bytes really left in the stream.
  if (counters == 0xFFFFFFFFu || !record::Holds(stream, static_cast<int>(counters), kCounterBytes))
    return false;
  std::map<int32_t, st_NumberData> loadedCounters;
  for (unsigned i = 0; i < counters; ++i) {
    int32_t id = 0;
    st_NumberData entry;
    stream >> id >> entry.m_iBirths >> entry.m_iMarriages >> entry.m_iBuildings >>
        entry.m_iUnitsKilled >> entry.m_iUnitsLost >> entry.m_fRealTime >> entry.m_fGameTime;
    // Keys are written once each in ascending order; a repeated key is a damaged record.
    if (!loadedCounters.emplace(id, entry).second) return false;
  }

  if (stream.BytesLeft() < 4) return false;
  // The count is checked against the remaining bytes before the reserve below, so a damaged count
  // cannot ask for a huge allocation.
  unsigned const samples = stream._LocalMapLoadSize();
  // Every sample holds at least its count.
  if (samples == 0xFFFFFFFFu || !record::Holds(stream, static_cast<int>(samples), 4)) return false;
  t_StatisticsHistory history;
  history.reserve(samples);
  for (unsigned s = 0; s < samples; ++s) {
    if (stream.BytesLeft() < 4) return false;
    unsigned const entries = stream._LocalMapLoadSize();
    if (entries == 0xFFFFFFFFu ||
        !record::Holds(stream, static_cast<int>(entries), kStatisticsCtrlEntryBytes))
      return false;
    // The vector is made at its full size first and then filled in place, one entry per pass.
    t_StatisticsSample sample(entries);
    for (st_StatisticsData& entry : sample) {
      stream >> entry.m_iNumber >> entry.m_fPoints >> entry.m_fAssets >> entry.m_fGold >>
          entry.m_fAlignment >> entry.m_fSkill;
    }
    history.push_back(std::move(sample));
  }
  int32_t interval = 1;
  float realTime = 0.0f;
  float gameTime = 0.0f;
  // The interval and the two time totals, 4 bytes each.
  if (stream.BytesLeft() < 12) return false;
  stream >> interval >> realTime >> gameTime;
  // The interval only ever doubles from 1.
  if (interval < 1) return false;

  // The module's own state says whether it is set up; the saved flag is passed over.
  static_cast<void>(initialised);
  // No check follows from here on, so the loaded values are taken over together. The display
  // history is still empty from ClearData, and the next ShowValue or change in ShowDynasty
  // rebuilds it from the loaded samples.
  m_LastSampleTime = lastSample;
  m_Counters = std::move(loadedCounters);
  m_MainHistory = std::move(history);
  m_iSampleInterval = interval;
  m_fRealTime = realTime;
  m_fGameTime = gameTime;
  return true;
}

}  // namespace yarvo::orvelgameobjects
