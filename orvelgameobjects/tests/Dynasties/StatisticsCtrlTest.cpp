// The statistics module: sampling every dynasty at game-time intervals, the event counters, the
// history's compaction and resampling, its record inside the world's, and the graph drawn into
// the stand-in renderer's textures, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DynastyFixture.h"
#include "RecordStream.h"
#include "drawcore/Object2D.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Texture.h"
#include "kernel/Timer.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/StatisticsCtrl.h"

namespace dynastytest {
namespace {

using recordtest::t_Bytes;

// A clock of real seconds that the test sets; peers differ in it, and so may two runs.
class cl_FixedTimer : public kernel::i_Timer {
 public:
  void Init() override {}
  void UpdateCurrentTime() override {}
  float GetRealTime() override { return m_fNow; }
  float m_fNow = 0.0f;
};

class StatisticsCtrlTest : public DynastyFixture {
 protected:
  void SetUp() override {
    DynastyFixture::SetUp();
    // The test's own module, with a clock the test sets.
    m_spGame->DetachModule("StatisticsCtrl");
    m_spStatistics = new cl_StatisticsCtrl();
    m_spStatistics->SetTimer(&m_Timer);
    m_spGame->AttachModule("StatisticsCtrl", *m_spStatistics);
    ASSERT_EQ(cl_StatisticsCtrl::Find(), m_spStatistics.Get());
  }
  void TearDown() override {
    if (m_spGame->GetModuleByName("StatisticsCtrl")) m_spGame->DetachModule("StatisticsCtrl");
    m_spStatistics = nullptr;
    StopRenderer();
    DynastyFixture::TearDown();
  }

  // A dynasty of the number with `gold` and members of the given experience and alignment.
  cl_Dynasty* Dynasty(int number, float gold, std::vector<std::pair<float, int>> members = {}) {
    cl_Dynasty* dynasty = NewDynasty(false, number);
    dynasty->SetDynastyNumber(number);
    dynasty->ChangeMoney(gold - dynasty->GetMoney(), "Test", true);
    for (auto [xp, alignment] : members) {
      cl_Sim* sim = NewSim();
      sim->GetCharacterSystem()->SetXP(xp);
      sim->GetCharacterSystem()->SetAlignment(alignment);
      dynasty->AddMember(*sim);
    }
    return dynasty;
  }
  // One physics frame at the given total of game minutes.
  void FrameAt(int minutes) {
    m_spWorld->SetClock(cl_OrvelTime(0, 0, 0));
    cl_OrvelTime time;
    time = minutes;
    m_spWorld->SetClock(time);
    m_spStatistics->PhysicsFrame(0.0f, 0.05f);
  }

  cl_FixedTimer m_Timer;
  cl_SmartPointer<cl_StatisticsCtrl> m_spStatistics;
};

// ---- sampling

TEST_F(StatisticsCtrlTest, TheFirstFrameSamplesAtOnceThenAfterMoreThanSevenMinutes) {
  cl_Dynasty* first = Dynasty(3, 1500.0f, {{2.0f, 10}, {0.5f, 4}});
  Dynasty(5, 200.0f);
  cl_Dynasty* shadow = NewDynasty(false, 7, true);
  shadow->SetDynastyNumber(7);

  m_Timer.m_fNow = 4.0f;
  FrameAt(600);
  ASSERT_EQ(m_spStatistics->GetMainHistory().size(), 1u);
  // Sampled in the world's dynasty order; the shadow dynasty is left out.
  t_StatisticsSample const& sample = m_spStatistics->GetMainHistory()[0];
  ASSERT_EQ(sample.size(), 2u);
  EXPECT_EQ(sample[0].m_iNumber, 3);
  EXPECT_EQ(sample[0].m_fGold, 1500.0f);
  EXPECT_EQ(sample[0].m_fAssets, static_cast<float>(first->GetCapital()));
  EXPECT_EQ(sample[0].m_fSkill, 12.5f);
  EXPECT_EQ(sample[0].m_fAlignment, 14.0f);
  EXPECT_EQ(sample[0].m_fPoints, static_cast<float>(first->GetCapital()));
  EXPECT_EQ(sample[1].m_iNumber, 5);
  EXPECT_TRUE(m_spStatistics->HasDataOfDynasty(3));
  EXPECT_TRUE(m_spStatistics->HasDataOfDynasty(35));  // taken modulo 32
  EXPECT_FALSE(m_spStatistics->HasDataOfDynasty(7));
  EXPECT_EQ(cl_StatisticsCtrl::m_arrColors[3], first->GetColor());

  struct st_Step {
    int m_Minutes;
    size_t m_Samples;
  };
  // Seven minutes are not more than seven; the count starts again at each sample.
  for (st_Step step :
       {st_Step{607, 1}, st_Step{608, 2}, st_Step{609, 2}, st_Step{615, 2}, st_Step{616, 3}}) {
    m_Timer.m_fNow += 1.0f;
    FrameAt(step.m_Minutes);
    EXPECT_EQ(m_spStatistics->GetMainHistory().size(), step.m_Samples) << step.m_Minutes;
  }
  EXPECT_EQ(m_spStatistics->GetGameTime(), 16.0f);
  // Real time runs from the first frame's reading (4 s) to the last sample's (9 s).
  EXPECT_EQ(m_spStatistics->GetRealTime(), 5.0f);
  EXPECT_EQ(m_spStatistics->GetLastSampleTime().GetTotal(), 616);
}

TEST_F(StatisticsCtrlTest, WithoutAWorldTheFrameFailsAndNothingIsSampled) {
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
  EXPECT_EQ(m_spStatistics->PhysicsFrame(0.0f, 0.05f), playcore::EVENT_ERROR);
  EXPECT_TRUE(m_spStatistics->GetMainHistory().empty());
  EXPECT_EQ(m_spStatistics->RenderFrame(0.0f, 0.0f), playcore::EVENT_NOT_HANDLED);
}

TEST_F(StatisticsCtrlTest, ThePointsCountTheFeeOfEveryMembersOfficeLevel) {
  struct st_Case {
    int m_Level;
    bool m_Held;
    int m_Fee;
  };
  for (st_Case c : {st_Case{0, false, -1}, st_Case{1, false, 250}, st_Case{3, true, 1500},
                    st_Case{6, true, 11250}, st_Case{7, true, 15000}, st_Case{7, false, 10000},
                    st_Case{8, true, -1}}) {
    EXPECT_EQ(cl_Office::GetChargeCost(c.m_Level, c.m_Held), c.m_Fee)
        << c.m_Level << " " << c.m_Held;
  }
}

// 1,025 samples are compacted to 512 and the interval doubles: 15 minutes, then after 513 more
// samples 30.
TEST_F(StatisticsCtrlTest, TheHistoryIsCompactedAndTheIntervalDoubles) {
  Dynasty(0, 100.0f);
  int minutes = 0;
  FrameAt(minutes);
  for (int i = 1; i < 1024; ++i) FrameAt(minutes += 8);
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 1024u);
  m_spStatistics->Add2ValueBirth(
      m_spWorld->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))->front()->GetID());
  FrameAt(minutes += 8);
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 512u);
  EXPECT_EQ(m_spStatistics->GetSampleInterval(), 2);
  EXPECT_EQ(m_spStatistics->GetCounters().size(), 1u);  // the counters stay

  FrameAt(minutes += 15);
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 512u);
  FrameAt(minutes += 1);
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 513u);
  for (int i = 0; i < 511; ++i) FrameAt(minutes += 16);
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 1024u);
  FrameAt(minutes += 16);
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 512u);
  EXPECT_EQ(m_spStatistics->GetSampleInterval(), 4);
  FrameAt(minutes += 30);
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 512u);
  FrameAt(minutes += 1);
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 513u);
}

// A dynasty that comes late has fewer nodes: resampled, it spans the whole width as the others.
TEST_F(StatisticsCtrlTest, ResamplingStretchesEachDynastysOwnSeries) {
  cl_Dynasty* early = Dynasty(1, 0.0f);
  int minutes = 0;
  for (int i = 0; i < 8; ++i) {
    if (i == 4) Dynasty(2, 400.0f);
    early->ChangeMoney(100.0f, "Test", true);
    FrameAt(minutes);
    minutes += 8;
  }
  // Early: gold 100..800 over 8 samples; late: 400 over its 4 samples.
  ASSERT_TRUE(m_spStatistics->DeformEntries(16, true, false));
  t_StatisticsHistory const& display = m_spStatistics->GetDisplayHistory();
  ASSERT_EQ(display.size(), 16u);
  struct st_Expect {
    size_t m_Sample;
    float m_Early;
  };
  // t = s / 16 over 8 nodes: node trunc(t * 8), half-way to the next for odd s; the last holds.
  for (st_Expect e :
       {st_Expect{0, 100.0f}, st_Expect{1, 150.0f}, st_Expect{2, 200.0f}, st_Expect{15, 800.0f}}) {
    ASSERT_EQ(display[e.m_Sample].size(), 2u);
    EXPECT_EQ(display[e.m_Sample][0].m_iNumber, 1);
    EXPECT_FLOAT_EQ(display[e.m_Sample][0].m_fGold, e.m_Early) << e.m_Sample;
    EXPECT_EQ(display[e.m_Sample][1].m_iNumber, 2);
    EXPECT_FLOAT_EQ(display[e.m_Sample][1].m_fGold, 400.0f);
  }
  // The main history is untouched by resampling the display; an unforced call of the same size
  // keeps it.
  EXPECT_EQ(m_spStatistics->GetMainHistory().size(), 8u);
  EXPECT_TRUE(m_spStatistics->DeformEntries(16, false, false));
  EXPECT_FALSE(m_spStatistics->DeformEntries(0, true, false));
}

// ---- counters

TEST_F(StatisticsCtrlTest, CountersAreKeptPerDynastyAndRetrievedWithTheTimes) {
  cl_Dynasty* counted = Dynasty(1, 0.0f);
  cl_Dynasty* quiet = Dynasty(2, 0.0f);
  int const id = counted->GetID();
  m_spStatistics->Add2ValueBirth(id);
  m_spStatistics->Add2ValueBirth(id);
  m_spStatistics->Add2ValueMarriage(id);
  m_spStatistics->Add2ValueBuilding(id);
  m_spStatistics->Add2ValueUnitKilled(id);
  m_spStatistics->Add2ValueUnitKilled(id);
  m_spStatistics->Add2ValueUnitKilled(id);
  m_spStatistics->Add2ValueUnitLost(id);
  m_Timer.m_fNow = 0.0f;
  FrameAt(0);
  m_Timer.m_fNow = 120.0f;
  FrameAt(30);

  st_NumberData numbers;
  ASSERT_TRUE(m_spStatistics->RetrieveNumberData(*counted, numbers));
  EXPECT_EQ(numbers.m_iBirths, 2);
  EXPECT_EQ(numbers.m_iMarriages, 1);
  EXPECT_EQ(numbers.m_iBuildings, 1);
  EXPECT_EQ(numbers.m_iUnitsKilled, 3);
  EXPECT_EQ(numbers.m_iUnitsLost, 1);
  EXPECT_EQ(numbers.m_fRealTime, 120.0f * 0.016666668f);
  EXPECT_EQ(numbers.m_fGameTime, 30.0f);
  kernel::cl_String label;
  cl_Dynasty::GetNobilityTitleLabel(label, static_cast<int>(counted->GetNobilityTitle()), 1);
  EXPECT_EQ(numbers.m_TitleLabel, label);

  // A dynasty without events reads zeros and gets its entry.
  ASSERT_TRUE(m_spStatistics->RetrieveNumberData(*quiet, numbers));
  EXPECT_EQ(numbers.m_iBirths + numbers.m_iMarriages + numbers.m_iBuildings +
                numbers.m_iUnitsKilled + numbers.m_iUnitsLost,
            0);
  EXPECT_EQ(m_spStatistics->GetCounters().count(quiet->GetID()), 1u);

  EXPECT_TRUE(m_spStatistics->ClearData());
  EXPECT_TRUE(m_spStatistics->GetCounters().empty());
  EXPECT_TRUE(m_spStatistics->GetMainHistory().empty());
  EXPECT_FALSE(m_spStatistics->HasDataOfDynasty(1));
}

// Marriages, births, purchases and fighters dying are counted where they happen.
TEST_F(StatisticsCtrlTest, TheGameCountsMarriagesBirthsPurchasesAndLostFighters) {
  cl_Dynasty* dynasty = Dynasty(1, 100000.0f);
  cl_Sim* husband = NewSim();
  husband->GetCharacterSystem()->SetGender(1);
  dynasty->AddMember(*husband);
  cl_Sim* wife = NewSim();
  wife->GetCharacterSystem()->SetGender(0);
  ASSERT_TRUE(husband->Marry(wife));
  cl_Sim* child = NewSim(0);
  dynasty->AddMember(*child);
  child->SetParents(husband, wife);
  cl_Building* house = NewBuilding(kWorkerHousing);
  ASSERT_TRUE(house->Buy(husband, BM_NORMAL));

  cl_SmartPointer<cl_FightCtrl> fight = new cl_FightCtrl();
  ASSERT_TRUE(fight->Init("cl_SimFightBehavior", husband));
  husband->SetState(STATE_DEAD, true);
  fight->CleanUp();

  st_NumberData numbers;
  m_spStatistics->RetrieveNumberData(*dynasty, numbers);
  EXPECT_EQ(numbers.m_iMarriages, 1);
  EXPECT_EQ(numbers.m_iBirths, 1);
  EXPECT_EQ(numbers.m_iBuildings, 1);
  EXPECT_EQ(numbers.m_iUnitsLost, 1);
  EXPECT_EQ(m_spStatistics->GetCounters().size(), 1u);

  // Without the module nobody counts, and nothing breaks.
  m_spGame->DetachModule("StatisticsCtrl");
  cl_Sim* second = NewSim();
  dynasty->AddMember(*second);
  NewSim(0)->SetParents(second, nullptr);
}

TEST_F(StatisticsCtrlTest, DynastyNumbersAboveThirtyOneAreRefused) {
  EXPECT_FALSE(m_spStatistics->ShowDynasty(32, true));
  EXPECT_FALSE(m_spStatistics->IsDynastyShown(0));
  // Without a graph the mask still changes; binding fails.
  EXPECT_FALSE(m_spStatistics->ShowDynasty(31, true));
  EXPECT_TRUE(m_spStatistics->IsDynastyShown(31));
  EXPECT_TRUE(m_spStatistics->IsDynastyShown(63));
  EXPECT_TRUE(m_spStatistics->ShowDynasty(31, true));  // already shown
}

// ---- record

TEST_F(StatisticsCtrlTest, TheRecordRoundTripsAndItsBytesAreAsLaidDown) {
  cl_Dynasty* dynasty = Dynasty(2, 50.0f);
  m_Timer.m_fNow = 0.0f;
  FrameAt(61);
  m_Timer.m_fNow = 3.0f;
  FrameAt(70);
  m_spStatistics->Add2ValueMarriage(dynasty->GetID());
  m_spStatistics->Add2ValueUnitLost(dynasty->GetID());
  t_Bytes const bytes = recordtest::Written([&](auto& stream) { m_spStatistics->Save(stream); });

  t_Bytes expected;
  auto put = [&](uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      expected.push_back(static_cast<unsigned char>(value >> shift));
  };
  auto putFloat = [&](float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    put(bits);
  };
  auto put16 = [&](int value) { recordtest::PutLE16(expected, value); };
  put(4);                         // the record's version
  expected.push_back(1);          // initialised
  put16(0), put16(1), put16(10);  // last sample at round 0, 01:10
  put(0xCA000001u);               // one counter entry
  put(static_cast<uint32_t>(dynasty->GetID()));
  put(0), put(1), put(0), put(0), put(1);  // births, marriages, buildings, killed, lost
  putFloat(0.0f), putFloat(0.0f);          // the two times, never counted
  put(0xCA000002u);                        // two samples
  for (int s = 0; s < 2; ++s) {
    put(0xCA000001u);  // one entry: number, points, assets, gold, alignment, skill
    put(2);
    putFloat(static_cast<float>(dynasty->GetCapital()));
    putFloat(static_cast<float>(dynasty->GetCapital()));
    putFloat(50.0f);
    putFloat(0.0f);
    putFloat(0.0f);
  }
  put(1);          // sample interval
  putFloat(3.0f);  // real seconds
  putFloat(9.0f);  // game minutes
  EXPECT_EQ(bytes, expected);

  // Set up first, as the world attaches the module before it reads the record.
  cl_SmartPointer<cl_StatisticsCtrl> loaded = new cl_StatisticsCtrl();
  ASSERT_TRUE(loaded->Init(m_spGame));
  loaded->Add2ValueBirth(999);  // replaced by the load
  ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](auto& stream) { return loaded->Load(stream); }));
  EXPECT_EQ(loaded->GetCounters().count(999), 0u);
  EXPECT_EQ(loaded->GetMainHistory().size(), 2u);
  EXPECT_EQ(loaded->GetLastSampleTime().GetTotal(), 70);
  EXPECT_EQ(recordtest::Written([&](auto& stream) { loaded->Save(stream); }), bytes);
  loaded->Exit();
}

TEST_F(StatisticsCtrlTest, ADamagedRecordFailsWholeAndAnOldWorldLoadsEmpty) {
  Dynasty(2, 50.0f);
  FrameAt(0);
  FrameAt(8);
  m_spStatistics->Add2ValueBirth(17);
  t_Bytes const bytes = recordtest::Written([&](auto& stream) { m_spStatistics->Save(stream); });
  cl_SmartPointer<cl_StatisticsCtrl> loaded = new cl_StatisticsCtrl();
  // Cut anywhere, the record fails and leaves the module empty.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    t_Bytes const part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    loaded->Add2ValueBirth(1);
    EXPECT_FALSE(recordtest::ReadFrom(part, [&](auto& stream) { return loaded->Load(stream); }))
        << cut;
    EXPECT_TRUE(loaded->GetCounters().empty()) << cut;
    EXPECT_TRUE(loaded->GetMainHistory().empty()) << cut;
  }
  // Counts far beyond the bytes, an untagged count and an interval of 0.
  struct st_Case {
    size_t m_At;
    uint32_t m_Value;
  };
  size_t const counterCount = 4 + 1 + 6;
  size_t const sampleCount = counterCount + 4 + 32;
  size_t const interval = bytes.size() - 12;
  for (st_Case c : {st_Case{counterCount, 0xCAFFFFFFu}, st_Case{counterCount, 5u},
                    st_Case{sampleCount, 0xCA100000u}, st_Case{sampleCount + 4, 0xCA000100u},
                    st_Case{interval, 0u}}) {
    t_Bytes damaged = bytes;
    for (int i = 0; i < 4; ++i)
      damaged[c.m_At + i] = static_cast<unsigned char>(c.m_Value >> (8 * i));
    EXPECT_FALSE(recordtest::ReadFrom(damaged, [&](auto& stream) { return loaded->Load(stream); }))
        << c.m_At;
  }

  // A world of version 34 carries no statistics: the module is emptied and reads nothing.
  unsigned const current = cl_OrvelWorld::m_cs.m_ClassVersion;
  cl_OrvelWorld::m_cs.m_ClassVersion = 34;
  loaded->Add2ValueBirth(1);
  bool const read = recordtest::ReadFrom(bytes, [&](auto& stream) {
    bool const result = loaded->Load(stream);
    EXPECT_EQ(stream.BytesLeft(), static_cast<int>(bytes.size()));
    return result;
  });
  cl_OrvelWorld::m_cs.m_ClassVersion = current;
  EXPECT_FALSE(read);
  EXPECT_TRUE(loaded->GetCounters().empty());
}

// ---- the graph

class StatisticsGraphTest : public StatisticsCtrlTest {
 protected:
  void SetUp() override {
    StatisticsCtrlTest::SetUp();
    StartRenderer();
    // The manager finds its renderer when the module is attached.
    m_spGame->DetachModule("StatisticsCtrl");
    m_spStatistics = new cl_StatisticsCtrl();
    m_spStatistics->SetTimer(&m_Timer);
    m_spGame->AttachModule("StatisticsCtrl", *m_spStatistics);
    ASSERT_TRUE(m_spStatistics->GetGraphManager()->IsInitialized());
  }
  // The red, green, blue and alpha of one pixel.
  static std::array<int, 4> Pixel(drawcore::i_Texture* texture, int x, int y) {
    unsigned char* pixels = texture->GetPixels();
    unsigned char const* p =
        pixels + (static_cast<size_t>(y) * static_cast<size_t>(texture->GetWidth()) + x) * 4;
    std::array<int, 4> rgba = {p[0], p[1], p[2], p[3]};
    texture->Unlock(0);
    return rgba;
  }
};

TEST_F(StatisticsGraphTest, OnlyPowersOfTwoMakeAGraph) {
  for (auto [width, height] : {std::pair{500, 256}, std::pair{512, 0}, std::pair{512, 100}}) {
    cl_SmartPointer<cl_StatisticsGraph> graph = new cl_StatisticsGraph();
    EXPECT_FALSE(graph->Init(m_spStatistics->GetGraphManager(), 0, 0, width, height, nullptr))
        << width;
  }
  cl_SmartPointer<cl_StatisticsGraph> graph = new cl_StatisticsGraph();
  EXPECT_FALSE(graph->Init(nullptr, 0, 0, 512, 256, nullptr));
  ASSERT_TRUE(graph->Init(m_spStatistics->GetGraphManager(), 0, 0, 512, 256, nullptr));
  EXPECT_FALSE(graph->Init(m_spStatistics->GetGraphManager(), 0, 0, 512, 256, nullptr));
  EXPECT_FALSE(graph->IsVisible());
  EXPECT_EQ(graph->GetTexture(true)->GetWidth(), 512);
  EXPECT_EQ(graph->GetTexture(false)->GetHeight(), 256);
  EXPECT_TRUE(graph->Exit());
  EXPECT_FALSE(graph->Exit());

  drawcore::i_ScreenTexture* grid = nullptr;
  drawcore::i_ScreenTexture* curve = m_spStatistics->CreateGraph(&grid, 300, 200);
  ASSERT_TRUE(curve && grid);
  EXPECT_EQ(curve, m_spStatistics->GetGraph()->GetMainScreenTexture());
  EXPECT_EQ(grid->GetTexture(), m_spStatistics->GetGraph()->GetTexture(true));
  EXPECT_EQ(curve->GetDepth(), 20.0f);
  EXPECT_EQ(grid->GetDepth(), 5.0f);
  EXPECT_TRUE(m_spStatistics->DestroyGraph());
  EXPECT_EQ(m_spStatistics->GetGraph(), nullptr);
}

// The grid: the left column, the scale marks, the zero line at half alpha with its ticks one row
// off every tenth column and two rows off every fiftieth; the curve layer: each shown dynasty's
// segment in its colour, column by column.
TEST_F(StatisticsGraphTest, TheGridAndTheColumnsAreDrawnPixelByPixel) {
  cl_Dynasty* rising = Dynasty(1, 0.0f);
  Dynasty(2, -2000.0f);
  drawcore::i_ScreenTexture* grid = nullptr;
  ASSERT_TRUE(m_spStatistics->CreateGraph(&grid, 300, 200));
  cl_StatisticsGraph& graph = *m_spStatistics->GetGraph();
  // 512 samples: dynasty 1's gold rises by 10 a sample, dynasty 2 stays in debt.
  int minutes = 0;
  for (int i = 0; i < 512; ++i) {
    FrameAt(minutes);
    minutes += 8;
    rising->ChangeMoney(10.0f, "Test", true);
  }
  ASSERT_TRUE(m_spStatistics->ShowValue(EN_STATISTICS_GOLD));
  ASSERT_TRUE(m_spStatistics->ShowDynasty(1, true));
  ASSERT_TRUE(m_spStatistics->ShowDynasty(2, true));
  EXPECT_TRUE(graph.IsVisible());
  EXPECT_FLOAT_EQ(graph.GetMaxValue(), 5110.0f * 1.15f);
  EXPECT_EQ(graph.GetMaxIndex(), 511);
  EXPECT_FLOAT_EQ(graph.GetMinValue(), -2000.0f * 1.15f);
  EXPECT_EQ(graph.GetMinIndex(), 0);

  drawcore::i_Texture* lines = graph.GetTexture(false);
  drawcore::i_Texture* marks = graph.GetTexture(true);
  std::array<int, 4> const white = {255, 255, 255, 255};
  std::array<int, 4> const half = {255, 255, 255, 128};
  std::array<int, 4> const background = {0, 0, 0, 100};
  // Zero lies at un-flipped row trunc(2300 / 8176.5 * 255) = 71, the ticks at 72 and 70, 73 and 69.
  ASSERT_EQ(graph.RowOf(0.0f), 71);
  for (int y : {0, 100, 255}) EXPECT_EQ(Pixel(marks, 0, y), white) << y;
  struct st_Mark {
    int m_Column;  // counted from the right: 511 is k = 1
    int m_Row;     // un-flipped
    std::array<int, 4> m_Colour;
  };
  st_Mark const table[] = {
      {511, 71, half},       {511, 72, white},      {511, 70, white}, {511, 73, white},
      {511, 69, white},      {511, 74, background}, {510, 71, half},  {510, 72, background},
      {510, 73, background}, {501, 72, white},      {501, 70, white}, {501, 73, background},
      {461, 73, white},      {461, 69, white},      {2, 71, half},    {300, 150, background},
  };
  for (st_Mark const& m : table)
    EXPECT_EQ(Pixel(marks, m.m_Column, 255 - m.m_Row), m.m_Colour) << m.m_Column << " " << m.m_Row;
  // The scale marks at the rows of max - i * step, in the first two columns.
  float const step = (graph.GetMaxValue() - graph.GetMinValue()) * 0.1f;
  for (int i = 0; i < 10; ++i) {
    int const row = 255 - graph.RowOf(graph.GetMaxValue() - static_cast<float>(i) * step);
    EXPECT_EQ(Pixel(marks, 1, row), white) << i;
  }
  ASSERT_NE(graph.GetScaleLabel(3), nullptr);
  char label[32];
  std::snprintf(label, sizeof label, "%9.0f", static_cast<double>(3.0f * step));
  EXPECT_STREQ(graph.GetScaleLabel(3)->GetText(), label);

  // Sample j is drawn in column j + 1 (the last wraps to 0): from the previous value's row to its
  // own.
  auto colourOf = [](int number) {
    auto const& c = cl_StatisticsCtrl::m_arrColors[static_cast<size_t>(number)];
    return std::array<int, 4>{static_cast<int>(c[0] * 255.0f), static_cast<int>(c[1] * 255.0f),
                              static_cast<int>(c[2] * 255.0f), 255};
  };
  std::array<int, 4> const none = {0, 0, 0, 0};
  t_StatisticsHistory const& shown = m_spStatistics->GetDisplayHistory();
  int const debt = 255 - graph.RowOf(-2000.0f);
  for (int j : {100, 300, 510}) {
    int const column = j + 1;
    int const from = 255 - graph.RowOf(shown[static_cast<size_t>(j - 1)][0].m_fGold);
    int const to = 255 - graph.RowOf(shown[static_cast<size_t>(j)][0].m_fGold);
    for (int y = to; y <= from; ++y)
      EXPECT_EQ(Pixel(lines, column, y), colourOf(1)) << j << " " << y;
    EXPECT_EQ(Pixel(lines, column, to - 1), none) << j;
    EXPECT_EQ(Pixel(lines, column, from + 1), none) << j;
    EXPECT_EQ(Pixel(lines, column, debt), colourOf(2)) << j;
  }
  // Hiding dynasty 2 takes its line away.
  ASSERT_TRUE(m_spStatistics->ShowDynasty(2, false));
  EXPECT_EQ(Pixel(lines, 101, debt), none);
  EXPECT_FALSE(m_spStatistics->ShowValue(EN_STATISTICS_NONE));
}

// A short history starts at column 1 and shifts the curve layer by its length; the stored
// coordinates come back after a scroll.
TEST_F(StatisticsGraphTest, AShortHistoryShiftsTheCurveAndStoredCoordinatesComeBack) {
  cl_SmartPointer<cl_StatisticsGraph> graph = new cl_StatisticsGraph();
  ASSERT_TRUE(graph->Init(m_spStatistics->GetGraphManager(), 0, 0, 16, 16, nullptr));
  t_StatisticsHistory history(4);
  for (int j = 0; j < 4; ++j) {
    st_StatisticsData entry;
    entry.m_iNumber = 0;
    entry.m_fGold = static_cast<float>(j);
    history[static_cast<size_t>(j)].push_back(entry);
  }
  ASSERT_TRUE(graph->BindToData(&history, 1u, EN_STATISTICS_GOLD));
  EXPECT_EQ(graph->GetCurrentColumn(), 4);
  float corners[8];
  graph->GetTextureCorners(corners);
  float const expected[8] = {1.25f, 0.0f, 0.25f, 0.0f, 0.25f, 1.0f, 1.25f, 1.0f};
  for (int c = 0; c < 8; ++c) EXPECT_FLOAT_EQ(corners[c], expected[c]) << c;
  // Sample 0 in column 1 from its own value: one pixel at the row of 0.
  int const zero = 15 - graph->RowOf(0.0f);
  EXPECT_EQ(Pixel(graph->GetTexture(false), 1, zero)[3], 255);
  EXPECT_EQ(Pixel(graph->GetTexture(false), 1, zero - 1)[3], 0);

  // The module stores and restores its graph's coordinates.
  drawcore::i_ScreenTexture* grid = nullptr;
  ASSERT_TRUE(m_spStatistics->CreateGraph(&grid, 0, 0));
  cl_StatisticsGraph& own = *m_spStatistics->GetGraph();
  float before[8];
  own.GetTextureCorners(before);
  EXPECT_TRUE(m_spStatistics->StoreRenderData());
  float const moved[8] = {2.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 2.0f, 1.0f};
  own.SetTextureCorners(moved);
  EXPECT_TRUE(m_spStatistics->RestoreRenderData());
  float after[8];
  own.GetTextureCorners(after);
  EXPECT_EQ(std::vector<float>(after, after + 8), std::vector<float>(before, before + 8));
}

// The manager draws incrementally only after more than 0.015 s: the curve scrolls one column and
// the newest sample is drawn in the current column.
TEST_F(StatisticsGraphTest, TheManagerDrawsTheNewestSampleIncrementally) {
  cl_SmartPointer<cl_StatisticsGraph> graph = new cl_StatisticsGraph();
  cl_StatisticsGraphManager& manager = *m_spStatistics->GetGraphManager();
  ASSERT_TRUE(graph->Init(&manager, 0, 0, 16, 16, nullptr));
  ASSERT_TRUE(manager.AddGraph(graph));
  EXPECT_FALSE(manager.AddGraph(graph));
  t_StatisticsHistory history(3);
  for (int j = 0; j < 3; ++j) {
    st_StatisticsData entry;
    entry.m_iNumber = 13;  // drawn grey incrementally
    entry.m_fGold = 10.0f;
    history[static_cast<size_t>(j)].push_back(entry);
  }
  ASSERT_TRUE(graph->BindToData(&history, 1u << 13, EN_STATISTICS_GOLD));
  ASSERT_EQ(graph->GetCurrentColumn(), 3);
  manager.Update(0.0f, 0.015f);
  EXPECT_EQ(graph->GetCurrentColumn(), 3);
  manager.Update(0.0f, 0.001f);
  EXPECT_EQ(graph->GetCurrentColumn(), 4);
  int const row = 15 - graph->RowOf(10.0f);
  EXPECT_EQ(Pixel(graph->GetTexture(false), 3, row), (std::array<int, 4>{128, 128, 128, 255}));
  float corners[8];
  graph->GetTextureCorners(corners);
  EXPECT_FLOAT_EQ(corners[0], 1.0f + 3.0f / 16.0f + 1.0f / 16.0f);
  EXPECT_TRUE(manager.RemoveGraph(graph));
  EXPECT_FALSE(manager.RemoveGraph(graph));
}

}  // namespace
}  // namespace dynastytest
