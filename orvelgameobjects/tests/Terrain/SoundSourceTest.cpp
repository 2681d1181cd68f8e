// Ambient sound sources: the area the camera shows, the interval, the game speed, the season and
// the time of day deciding whether a source sounds; variations played once at the source's
// place; the settings of its "SoundSources" row; attaching a sound to a model; the record in its
// current and older layouts; and a view state that peers' saves compare masked.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "RecordStream.h"
#include "SoundSystemDouble.h"
#include "ViewMask.h"
#include "drawcore/Camera3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/SoundSource.h"
#include "orvelgameobjects/Terrain.h"
#include "services/Log.h"
#include "services/Random.h"

namespace worldtest {
namespace {

using recordtest::t_Bytes;
using sounddouble::cl_NotingSample;
using sounddouble::cl_SoundSystemDouble;

constexpr char kSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
CREATE TABLE SoundSources (id INTEGER PRIMARY KEY, filename TEXT, season_dependance INTEGER,
  daytime_dependance INTEGER, interval_min INTEGER);
INSERT INTO SoundSources VALUES (1, 'ambient/lake.ogg', 1, 1, 0);
INSERT INTO SoundSources VALUES (2, 'ambient/bell.wav', 1, 1, 30);
INSERT INTO SoundSources VALUES (3, 'ambient/birds', 1, 1, 0);
INSERT INTO SoundSources VALUES (4, 'ambient/birds', 1, 1, 30);
INSERT INTO SoundSources VALUES (5, '../music/theme.ogg', 1, 1, 0);
INSERT INTO SoundSources VALUES (6, NULL, 1, 1, 0);
INSERT INTO SoundSources VALUES (10, 'ambient/s1.ogg', 1, 1, 0);
INSERT INTO SoundSources VALUES (11, 'ambient/s2.ogg', 2, 1, 0);
INSERT INTO SoundSources VALUES (12, 'ambient/s5.ogg', 5, 1, 0);
INSERT INTO SoundSources VALUES (13, 'ambient/s6.ogg', 6, 1, 0);
INSERT INTO SoundSources VALUES (14, 'ambient/s9.ogg', 9, 1, 0);
INSERT INTO SoundSources VALUES (15, 'ambient/s0.ogg', 0, 1, 0);
INSERT INTO SoundSources VALUES (20, 'ambient/d1.ogg', 1, 1, 0);
INSERT INTO SoundSources VALUES (21, 'ambient/d2.ogg', 1, 2, 0);
INSERT INTO SoundSources VALUES (22, 'ambient/d3.ogg', 1, 3, 0);
INSERT INTO SoundSources VALUES (23, 'ambient/d7.ogg', 1, 7, 0);
)";

// A source that writes its record as an older version wrote it: the fields of version 7, cut
// to those the version had; version 1 opens with names and floats of its own.
class cl_OldSoundSource : public cl_SoundSource {
 public:
  struct st_Fields {
    std::string sample = "ambient/lake.ogg", channel = "c3";
    int season = 4, daytime = 2;
    float radius = 200.0f, volume = 0.75f;
    int interval = 30;
    bool initialised = true;
    int area = 12;
    bool consider = false, attached = false, fromDatabase = true;
    int lastArea = 5;
  };
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::Save(stream)) return false;
    st_Fields const& f = m_Fields;
    if (m_Version < 2)
      stream << kernel::cl_String("ambient/old.wav") << kernel::cl_String("c9") << 0.5f << 9.0f
             << 300.0f;
    stream << kernel::cl_String(f.sample.c_str()) << kernel::cl_String(f.channel.c_str())
           << f.season << f.daytime << f.radius << f.volume;
    if (m_Version > 2) stream << f.interval << f.initialised;
    if (m_Version > 3) stream << f.area;
    if (m_Version > 5) stream << f.consider;
    if (m_Version > 6) stream << f.attached << f.fromDatabase << f.lastArea;
    return true;
  }
  unsigned m_Version = 7;
  st_Fields m_Fields;
};

class SoundSourceTest : public OrvelWorldFixture {
 public:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    MakeDatabase(kSql);
    cl_OrvelObject::InitState();
    m_spSounds = new cl_SoundSystemDouble();
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    ASSERT_TRUE(core->RegisterNode(*m_spSounds, "\\SoundSystem"));
    ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));
    kernel::cl_PropertyHolder properties;
    properties.SetValueString("Name", "Terrain");
    m_pTerrain =
        yarvo::DynamicCast<cl_Terrain>(m_spWorld->CreateNewObject("cl_Terrain", &properties));
    ASSERT_NE(m_pTerrain, nullptr);
    m_spNode = new kernel::cl_CoreNode("SoundSources");
    m_pTerrain->AddChild(*m_spNode);
  }
  void TearDown() override {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    core->UnregisterNode("\\World");
    core->UnregisterNode("\\SoundSystem");
    m_spNode = nullptr;
    OrvelWorldFixture::TearDown();
  }

  // A source of the row made by the world beneath the terrain's "SoundSources", with the
  // properties the world data gives it; "AreaID" when `area` is not 0.
  cl_SoundSource* Source(int row, int area = 0,
                         services::cl_Vector3 position = {10.0f, 0.0f, 20.0f}) {
    auto* source = yarvo::DynamicCast<cl_SoundSource>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_SoundSource", nullptr)));
    EXPECT_NE(source, nullptr);
    if (!source) return nullptr;
    source->SetValueInt("dbid", row);
    if (area != 0) source->SetValueInt("AreaID", area);
    drawcore::cl_VectorProperty::SetValueVector(*source, "Pos", position);
    m_spNode->AddChild(*source);
    return source;
  }
  // The source set up with its sample, as its first ping does.
  cl_SoundSource* Ready(int row, int area = 0) {
    cl_SoundSource* source = Source(row, area);
    EXPECT_TRUE(source && source->InitSample());
    return source;
  }
  static cl_NotingSample& SampleOf(cl_SoundSource* source) {
    return *static_cast<cl_NotingSample*>(source->GetSample());
  }
  static bool Sounds(cl_SoundSource* source) {
    return source->GetSample() && SampleOf(source).m_Playing;
  }

  cl_SmartPointer<cl_SoundSystemDouble> m_spSounds;
  cl_Terrain* m_pTerrain = nullptr;
  cl_SmartPointer<kernel::cl_CoreNode> m_spNode;
};

// The row's settings, the sample placed at "Pos" with its distances, the area taken from the
// properties; and the rows that give none.
TEST_F(SoundSourceTest, TheRowGivesTheSettingsAndTheSoundSystemTheSample) {
  cl_SoundSource* source = Source(2, 12);
  ASSERT_NE(source, nullptr);
  source->SetValueFloat("Radius", 40.0f);
  ASSERT_TRUE(source->InitSample());
  EXPECT_STREQ(source->GetSampleName().GetBuffer(), "ambient/bell.wav");
  EXPECT_EQ(source->GetInterval(), 30);
  EXPECT_FALSE(source->IsVariation());
  EXPECT_FLOAT_EQ(source->GetRadius(), 100.0f);  // 40 widened by 2.5
  EXPECT_EQ(m_spSounds->m_Asked, (std::vector<std::string>{"ambient/bell.wav @c4"}));
  cl_NotingSample& sample = SampleOf(source);
  EXPECT_EQ(sample.m_Min, 100.0f);
  EXPECT_EQ(sample.m_Max, 1.0e9f);
  EXPECT_EQ(sample.m_Position, services::cl_Vector3(10.0f, 0.0f, 20.0f));
  EXPECT_EQ(source->GetArea(), 12);
  int area = 0;
  EXPECT_FALSE(source->GetValueInt("AreaID", area));
  EXPECT_TRUE(source->IsInitialised());
  // Once from the database: a second call changes nothing.
  EXPECT_TRUE(source->InitByDB());
  EXPECT_FLOAT_EQ(source->GetRadius(), 100.0f);

  struct st_Case {
    int row;  // 0: no "dbid"
    char const* logged;
  } const failing[] = {{0, nullptr},
                       {99, nullptr},
                       {6, nullptr},
                       {5, "the sample ../music/theme.ogg of row 5 leaves"}};
  for (st_Case const& c : failing) {
    SCOPED_TRACE(c.row);
    services::cl_LogCapture log;
    m_spSounds->m_Asked.clear();
    cl_SoundSource* bad = Source(c.row);
    if (c.row == 0) bad->RemoveProperty("dbid");
    EXPECT_FALSE(bad->InitByDB());
    EXPECT_FALSE(bad->IsFromDatabase());
    if (c.logged) {
      EXPECT_TRUE(moduletest::Logged(log, c.logged));
    }
    // The sample is still asked for by the names it has (none): never outside the folder.
    EXPECT_FALSE(bad->InitSample());
    for (std::string const& asked : m_spSounds->m_Asked)
      EXPECT_EQ(asked.find(".."), std::string::npos);
  }
  // A name the sound system has no sample for leaves the source without one.
  m_spSounds->m_Asked.clear();
  cl_SoundSource* missing = Source(1);
  missing->InitByDB();
  EXPECT_FALSE(missing->IsInitialised());
}

// Outdoors (area 0) a source sounds while the camera is on the terrain and stops in any
// building; a source of building 12 sounds only while the camera is in building 12. The camera
// controller tells every source beneath the terrain where it goes.
TEST_F(SoundSourceTest, ASourceSoundsOnlyInTheAreaTheCameraShows) {
  cl_SoundSource* outdoor = Ready(1);
  cl_SoundSource* indoor = Ready(10, 12);
  struct st_Case {
    int area;
    bool outdoor, indoor;
  } const cases[] = {
      {0, true, false}, {12, false, true}, {-1, true, false}, {5, false, false}, {12, false, true}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.area);
    outdoor->Update(c.area);
    indoor->Update(c.area);
    EXPECT_EQ(Sounds(outdoor), c.outdoor);
    EXPECT_EQ(Sounds(indoor), c.indoor);
    EXPECT_EQ(outdoor->GetLastArea(), c.area);
  }
  // A source that sounds already is not started again.
  size_t const calls = SampleOf(indoor).m_Calls.size();
  indoor->Update(12);
  EXPECT_EQ(SampleOf(indoor).m_Calls.size(), calls);
  EXPECT_EQ(SampleOf(outdoor).m_Loops, 0u);  // looped

  cl_SmartPointer<cl_OrvelCameraCtrl> camera = huddouble::AttachCamera(*m_spGame);
  ASSERT_TRUE(camera);
  camera->EnterTerrain();
  EXPECT_TRUE(Sounds(outdoor));
  EXPECT_FALSE(Sounds(indoor));
  huddouble::ArriveIn(*camera, 13, 12);  // a room of building 12
  EXPECT_FALSE(Sounds(outdoor));
  EXPECT_TRUE(Sounds(indoor));
  EXPECT_EQ(outdoor->GetLastArea(), 12);
  camera->EnterTerrain();
  EXPECT_TRUE(Sounds(outdoor));
  EXPECT_FALSE(Sounds(indoor));
  EXPECT_EQ(indoor->GetLastArea(), 0);
}

// Interval 30 from countdown 0: it plays at the first update, the next five stop it, the sixth
// plays it again, once per start. Above game speed 1.0 interval sources fall silent and the
// looped ones go on.
TEST_F(SoundSourceTest, AnIntervalSourcePlaysOnceEveryIntervalAndNotWhenTheGameRunsFast) {
  cl_SoundSource* bell = Ready(2);
  cl_SoundSource* lake = Ready(1);
  ASSERT_EQ(bell->GetCountdown(), 0);
  std::vector<bool> played;
  std::vector<int> countdowns;
  for (int update = 0; update < 12; ++update) {
    size_t const plays = SampleOf(bell).m_Calls.size();
    bell->Update(0);
    played.push_back(SampleOf(bell).m_Calls.size() > plays &&
                     SampleOf(bell).m_Calls.back() == "play restart");
    countdowns.push_back(bell->GetCountdown());
  }
  EXPECT_EQ(played, (std::vector<bool>{true, false, false, false, false, false, true, false, false,
                                       false, false, false}));
  EXPECT_EQ(countdowns, (std::vector<int>{30, 25, 20, 15, 10, 5, 30, 25, 20, 15, 10, 5}));
  EXPECT_EQ(SampleOf(bell).m_Loops, 1u);

  lake->Update(0);
  for (int update = 0; update < 5; ++update) bell->Update(0);  // the bell's turn again
  m_spGame->SetSimulationSpeed(2.0f);
  bell->Update(0);
  lake->Update(0);
  EXPECT_FALSE(Sounds(bell));
  EXPECT_EQ(bell->GetCountdown(), 5);  // the countdown waits
  EXPECT_TRUE(Sounds(lake));
  m_spGame->SetSimulationSpeed(1.0f);
  bell->Update(0);
  EXPECT_TRUE(Sounds(bell));
}

// Season dependence by the world's season (spring, summer, autumn, winter), and the time of day
// by the light manager's sun.
TEST_F(SoundSourceTest, SeasonAndTimeOfDayDecide) {
  struct st_Season {
    int row;
    char const* plays;  // spring, summer, autumn, winter
  } const seasons[] = {{10, "1111"}, {11, "1000"}, {12, "0001"},
                       {13, "0111"}, {14, "1110"}, {15, "1111"}};
  for (st_Season const& c : seasons) {
    cl_SoundSource* source = Ready(c.row);
    std::string plays;
    for (int season = 0; season < 4; ++season) {
      m_spWorld->SetTime(static_cast<en_Season>(season), 1400, 12, 0);
      source->Update(0);
      plays += Sounds(source) ? '1' : '0';
    }
    EXPECT_EQ(plays, c.plays) << c.row;
  }

  m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, 12, 0);
  m_pTerrain->GetLightManager()->SetHours(EN_SEASON_SUMMER, 6, 20);
  struct st_Daytime {
    int row;
    bool byDay, atNight;
  } const daytimes[] = {{20, true, true}, {21, true, false}, {22, false, true}, {23, true, true}};
  for (st_Daytime const& c : daytimes) {
    SCOPED_TRACE(c.row);
    cl_SoundSource* source = Ready(c.row);
    m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, 12, 0);
    ASSERT_FALSE(m_spWorld->IsNight());
    source->Update(0);
    EXPECT_EQ(Sounds(source), c.byDay);
    m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, 2, 0);
    ASSERT_TRUE(m_spWorld->IsNight());
    source->Update(0);
    EXPECT_EQ(Sounds(source), c.atNight);
  }
}

// A name without ".wav" or ".ogg" is a variation: no sample, one shot at "Pos" on every update
// that passes the tests. Its interval countdown starts at a draw of the presentation generator,
// never the world's.
TEST_F(SoundSourceTest,
       AVariationPlaysOneShotsAtItsPlaceAndItsCountdownComesFromTheLocalGenerator) {
  cl_SoundSource* birds = Source(3);
  ASSERT_TRUE(birds->InitSample());
  EXPECT_TRUE(birds->IsVariation());
  EXPECT_EQ(birds->GetSample(), nullptr);
  EXPECT_TRUE(m_spSounds->m_Asked.empty());
  birds->Update(0);
  birds->Update(0);
  birds->Update(7);  // elsewhere: silent
  ASSERT_EQ(m_spSounds->m_Shots.size(), 2u);
  for (sounddouble::st_Shot const& shot : m_spSounds->m_Shots) {
    EXPECT_EQ(shot.m_Name, "ambient/birds");
    EXPECT_EQ(shot.m_Volume, 1.0f);
    EXPECT_EQ(shot.m_Loops, 1u);
    EXPECT_EQ(shot.m_Position, services::cl_Vector3(10.0f, 0.0f, 20.0f));
    EXPECT_EQ(shot.m_Channel, "c4");
  }

  uint64_t const worldState = m_spWorld->GetRandom().GetState();
  for (uint32_t seed : {1u, 7u, 12345u}) {
    services::cl_LocalRand::SetSeedForTests(seed);
    int const expected = services::cl_LocalRand::Rand() % 30;
    services::cl_LocalRand::SetSeedForTests(seed);
    cl_SoundSource* timed = Source(4);
    ASSERT_TRUE(timed->InitByDB());
    EXPECT_EQ(timed->GetCountdown(), expected) << seed;
  }
  EXPECT_EQ(m_spWorld->GetRandom().GetState(), worldState);
}

// Attaching to a model: the errors and the warning with their texts; a sample that follows the
// model, the source the model's child; the clean-up hands the sample back.
TEST_F(SoundSourceTest, AttachingToAModelAndItsErrors) {
  StartRenderer();
  cl_SmartPointer<drawcore::i_Object3D> model = m_pRenderer->CreateCamera();  // any model serves
  ASSERT_NE(model, nullptr);
  struct st_Case {
    bool withModel;
    char const* sample;
    char const* channel;
    bool result;
    bool attached;  // a missing sample is only not heard: the source is attached all the same
    char const* logged;
  } const cases[] = {
      {true, "", "c2", false, false,
       "#E @cl_SoundSource : Empty sample name given. Sample initialization failed !"},
      {false, "ambient/mill.wav", "c2", false, false,
       "#E @cl_SoundSource : No object given where the sample ambient/mill.wav could be attached "
       "to"},
      {true, "missing.wav", "c2", false, true,
       "#E @cl_SoundSource : Could not initialize sample missing.wav"},
      {true, "../mill.wav", "c2", false, false, "the sample ../mill.wav leaves the sample folder"},
      {true, "ambient/mill.wav", "", true, true,
       "#E @cl_SoundSource : No channel name given for sample ambient/mill.wav. Using default "
       "channel."},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.sample);
    cl_SmartPointer<cl_SoundSource> source = new cl_SoundSource();
    services::cl_LogCapture log;
    EXPECT_EQ(source->Init(c.withModel ? model.Get() : nullptr, c.sample, c.channel, 15), c.result);
    EXPECT_TRUE(moduletest::Logged(log, c.logged));
    EXPECT_EQ(source->IsAttached(), c.attached);
    EXPECT_EQ(source->IsInitialised(), c.attached);
    if (!c.result) {
      if (c.attached) {
        EXPECT_EQ(source->GetParent(), model.Get());
        EXPECT_EQ(source->GetSample(), nullptr);
        source->CleanUp();
        model->RemoveChild(*source);
      }
      continue;
    }
    EXPECT_STREQ(source->GetChannelName().GetBuffer(), "c1");
    EXPECT_EQ(source->GetInterval(), 15);
    EXPECT_EQ(source->GetParent(), model.Get());
    cl_NotingSample& sample = SampleOf(source);
    EXPECT_EQ(sample.m_Calls, (std::vector<std::string>{"attach"}));
    EXPECT_EQ(sample.m_Min, 150.0f);
    // An attached interval source still updates on its pings; a looped one does not.
    source->Ping5Minutes();
    EXPECT_EQ(sample.m_Calls.back(), "play restart");
    ASSERT_TRUE(source->CleanUp());
    EXPECT_EQ(sample.m_Calls,
              (std::vector<std::string>{"attach", "play restart", "stop", "detach"}));
    EXPECT_EQ(m_spSounds->m_Freed, (std::vector<sounddouble::i_Sample*>{&sample}));
    EXPECT_EQ(source->GetSample(), nullptr);
    EXPECT_FALSE(source->IsInitialised());
    model->RemoveChild(*source);
  }
  // A looped attached source is left to its model: the pings do not touch it.
  cl_SmartPointer<cl_SoundSource> looped = new cl_SoundSource();
  ASSERT_TRUE(looped->Init(model, "ambient/mill.wav", "c2", 0));
  looped->Ping5Minutes();
  EXPECT_EQ(SampleOf(looped).m_Calls, (std::vector<std::string>{"attach"}));
  // After a load the attached source is set up again at its parent model.
  kernel::cl_SerializeStream stream;
  m_spSounds->m_Asked.clear();
  ASSERT_TRUE(looped->PostLoadObjects(stream));
  EXPECT_EQ(looped->GetParent(), model.Get());
  looped->CleanUp();
  model->RemoveChild(*looped);
}

// The five-minute ping sets a source up once and updates it in the last area; a source told
// not to consider updates is left alone.
TEST_F(SoundSourceTest, ThePingSetsUpOnceAndUpdatesInTheLastArea) {
  cl_SoundSource* lake = Source(1);
  cl_SoundSource* quiet = Source(2);
  quiet->SetConsiderUpdate(false);
  lake->Ping5Minutes();
  quiet->Ping5Minutes();
  EXPECT_TRUE(lake->IsInitialised());
  EXPECT_TRUE(Sounds(lake));  // last area -1: outdoors
  EXPECT_FALSE(quiet->IsInitialised());
  lake->Update(4);
  lake->Ping5Minutes();
  EXPECT_FALSE(Sounds(lake));
  EXPECT_EQ(m_spSounds->m_Asked.size(), 1u);
}

// The version-7 record round-trips and sets the sample up again after loading; a damaged record
// and a sample outside the sample folder fail.
TEST_F(SoundSourceTest, TheRecordRoundTripsAndDamagedOnesFail) {
  cl_SoundSource* source = Ready(2, 12);
  source->SetConsiderUpdate(false);
  source->Update(12);
  t_Bytes const bytes = recordtest::Savegame(*source);
  cl_SmartPointer<cl_SoundSource> loaded = recordtest::LoadedFrom<cl_SoundSource>(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(recordtest::Savegame(*loaded), bytes);
  EXPECT_STREQ(loaded->GetSampleName().GetBuffer(), "ambient/bell.wav");
  EXPECT_EQ(loaded->GetArea(), 12);
  EXPECT_EQ(loaded->GetLastArea(), 12);
  EXPECT_EQ(loaded->GetInterval(), 30);
  EXPECT_NE(loaded->GetSample(), nullptr);  // set up again by the load
  loaded->CleanUp();

  // Cut anywhere, the savegame loads no source or the whole one.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    cl_SmartPointer<cl_SoundSource> partial = recordtest::LoadedFrom<cl_SoundSource>(
        t_Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    if (!partial) continue;
    EXPECT_EQ(recordtest::Savegame(*partial), bytes) << cut;
    partial->CleanUp();
  }
  // A record naming a sample outside the sample folder loads no source.
  cl_SmartPointer<cl_OldSoundSource> writer = new cl_OldSoundSource();
  writer->m_Fields.sample = "../music/theme.ogg";
  services::cl_LogCapture log;
  EXPECT_EQ(recordtest::LoadedFrom<cl_SoundSource>(recordtest::Savegame(*writer)), nullptr);
  EXPECT_TRUE(moduletest::Logged(log, "the sample ../music/theme.ogg leaves the sample folder"));
}

// Older layouts: version 1 began with names and three floats of its own (the names and floats
// that follow win); the interval and set-up came with 3, the area with 4, the update switch with
// 6, the attachment, the row's mark and the last area with 7.
TEST_F(SoundSourceTest, OlderRecordsLoad) {
  struct st_Case {
    unsigned version;
    int interval, area;
    bool consider, fromDatabase;
    int lastArea;
  } const cases[] = {{1, 0, 0, true, false, -1},   {2, 0, 0, true, false, -1},
                     {3, 30, 0, true, false, -1},  {4, 30, 12, true, false, -1},
                     {5, 30, 12, true, false, -1}, {6, 30, 12, false, false, -1},
                     {7, 30, 12, false, true, 5}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.version);
    cl_SmartPointer<cl_OldSoundSource> old = new cl_OldSoundSource();
    old->m_Version = c.version;
    unsigned const current = cl_SoundSource::m_cs.m_ClassVersion;
    cl_SoundSource::m_cs.m_ClassVersion = c.version;
    t_Bytes const bytes = recordtest::Savegame(*old);
    cl_SoundSource::m_cs.m_ClassVersion = current;
    cl_SmartPointer<cl_SoundSource> loaded = recordtest::LoadedFrom<cl_SoundSource>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetSampleName().GetBuffer(), "ambient/lake.ogg");
    EXPECT_STREQ(loaded->GetChannelName().GetBuffer(), "c3");
    EXPECT_EQ(loaded->GetSeasonDependence(), 4);
    EXPECT_EQ(loaded->GetDaytimeDependence(), 2);
    EXPECT_EQ(loaded->GetRadius(), 200.0f);
    EXPECT_EQ(loaded->GetVolume(), 0.75f);
    EXPECT_EQ(loaded->GetInterval(), c.interval);
    EXPECT_EQ(loaded->GetArea(), c.area);
    EXPECT_FALSE(loaded->IsAttached());
    EXPECT_EQ(loaded->IsFromDatabase(), c.fromDatabase);
    EXPECT_EQ(loaded->GetLastArea(), c.lastArea);
    // Set up again after the load, whatever the record said.
    EXPECT_TRUE(loaded->IsInitialised());
    // Saved again, it is a version-7 record that loads to the same source.
    cl_SmartPointer<cl_SoundSource> again =
        recordtest::LoadedFrom<cl_SoundSource>(recordtest::Savegame(*loaded));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(recordtest::Savegame(*again), recordtest::Savegame(*loaded));
    again->CleanUp();
    loaded->CleanUp();
  }
}

// Two peers whose cameras stand in different areas save their sources alike once the view is
// masked; unmasked the saves differ, as they may.
TEST_F(SoundSourceTest, PeersSavesDifferOnlyInTheMaskedLastArea) {
  cl_SoundSource* source = Ready(2);
  source->Update(0);
  auto masked = [&] {
    return viewmask::WithViewMasked(*m_spWorld, [&] { return recordtest::Savegame(*source); });
  };
  t_Bytes const here = masked();
  t_Bytes const unmaskedHere = recordtest::Savegame(*source);
  source->Update(12);
  EXPECT_EQ(masked(), here);
  EXPECT_NE(recordtest::Savegame(*source), unmaskedHere);
  EXPECT_EQ(source->GetLastArea(), 12);  // the view is back
}

// A peer without a sound device sets its sources up as a peer with one does: the set-up mark and
// the area are taken either way, so both save the same bytes; only the sample (what is heard)
// is missing.
TEST_F(SoundSourceTest, APeerWithoutASoundDeviceSavesItsSourcesAlike) {
  struct st_Case {
    int row, area;
  } const cases[] = {
      {1, 0}, {2, 12}, {3, 0}, {10, 12}};  // looped, interval indoors, variation, indoors
  // The source of the case set up and updated outdoors on this peer; its record and whether it
  // got a sample.
  auto peer = [](st_Case const& c, bool& sampled) {
    cl_SmartPointer<cl_SoundSource> source = new cl_SoundSource();
    source->SetValueInt("dbid", c.row);
    if (c.area != 0) source->SetValueInt("AreaID", c.area);
    drawcore::cl_VectorProperty::SetValueVector(*source, "Pos",
                                                services::cl_Vector3(10.0f, 0.0f, 20.0f));
    sampled = source->InitSample();
    EXPECT_TRUE(source->IsInitialised());
    EXPECT_EQ(source->GetArea(), c.area);
    int area = 0;
    EXPECT_FALSE(source->GetValueInt("AreaID", area));
    source->Update(-1);
    t_Bytes const bytes = recordtest::Savegame(*source);
    source->CleanUp();
    return bytes;
  };
  std::vector<t_Bytes> withDevice;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.row);
    bool sampled = false;
    withDevice.push_back(peer(c, sampled));
    EXPECT_TRUE(sampled);
  }
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  core->UnregisterNode("\\SoundSystem");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].row);
    bool sampled = true;
    EXPECT_EQ(peer(cases[i], sampled), withDevice[i]);
    EXPECT_EQ(sampled, cases[i].row == 3) << "only a variation needs no sample";
  }
  ASSERT_TRUE(core->RegisterNode(*m_spSounds, "\\SoundSystem"));

  // A sound attached to a model: attached and set up on both peers.
  StartRenderer();
  cl_SmartPointer<drawcore::i_Object3D> model = m_pRenderer->CreateCamera();  // any model serves
  ASSERT_NE(model, nullptr);
  auto attach = [&](bool& sampled) {
    cl_SmartPointer<cl_SoundSource> source = new cl_SoundSource();
    sampled = source->Init(model, "ambient/mill.wav", "c2", 15);
    EXPECT_TRUE(source->IsAttached());
    EXPECT_EQ(source->GetParent(), model.Get());
    t_Bytes const bytes = recordtest::Savegame(*source);
    source->CleanUp();
    model->RemoveChild(*source);
    return bytes;
  };
  bool sampled = false;
  t_Bytes const heard = attach(sampled);
  EXPECT_TRUE(sampled);
  core->UnregisterNode("\\SoundSystem");
  EXPECT_EQ(attach(sampled), heard);
  EXPECT_FALSE(sampled);
  ASSERT_TRUE(core->RegisterNode(*m_spSounds, "\\SoundSystem"));
}

}  // namespace
}  // namespace worldtest

namespace sampledaysoundstest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using sounddouble::cl_SoundSystemDouble;

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s
constexpr int kHours = 24;

struct st_Run {
  int bellPlays = 0;  // starts of the sample world's church bell (every 30 minutes)
  int lakePlays = 0;  // starts of the looped lake
  bool lakeSounds = false;
  t_Bytes masked;
  t_Bytes unmasked;
};

// The sample world through a game day, headless, with a sound system that gives samples (or on a
// peer without a sound device); the player's camera stays outdoors, or goes into a building at
// noon.
class SampleDaySounds : public DataPackDayTest {
 protected:
  st_Run Run(bool indoorsAtNoon, bool device = true) {
    st_Run run;
    FreshGameScripts();
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    cl_SmartPointer<cl_SoundSystemDouble> sounds = new cl_SoundSystemDouble();
    if (device) {
      EXPECT_TRUE(core->RegisterNode(*sounds, "\\SoundSystem"));
    }
    cl_SmartPointer<cl_SimulationController> controller;
    cl_BareGame& game = MakeLocalGame(controller);
    cl_SmartPointer<cl_OrvelCameraCtrl> camera = huddouble::AttachCamera(game);
    cl_SmartPointer<yarvo::playcore::cl_SimObject> room = new yarvo::playcore::cl_SimObject();
    room->SetID(999999);

    cl_OrvelWorld* world = StartSampleCampaign({.m_Seed = 5});
    if (!world) return run;
    for (int turn = 0; turn < kHours * kTurnsPerHour; ++turn) {
      if (indoorsAtNoon && turn == 12 * kTurnsPerHour)
        huddouble::ArriveIn(*camera, room->GetID(), room->GetID());
      game.Turn(*controller, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
    for (auto const& sample : sounds->m_Samples) {
      int starts = 0;
      for (std::string const& call : sample->m_Calls) starts += call == "play restart";
      if (sample->m_Name == "ambient/Bell_Church.ogg") run.bellPlays += starts;
      if (sample->m_Name == "ambient/Lake_Waves.ogg") {
        run.lakePlays += starts;
        run.lakeSounds = run.lakeSounds || sample->m_Playing;
      }
    }
    run.masked = viewmask::WithViewMasked(*world, [&] { return Uncompressed(*world); });
    run.unmasked = Uncompressed(*world);
    controller->Exit();
    if (core->FindNode("\\World")) core->UnregisterNode("\\World");
    if (device) core->UnregisterNode("\\SoundSystem");
    return run;
  }
};

// Outdoors all day the bell rings every half hour and the lake loops; a player who went indoors
// at noon heard them stop. The two worlds differ only in the sources' last area, which the
// peers' comparison masks; a peer without a sound device differs in nothing.
TEST_F(SampleDaySounds, TheSourcesFollowTheCameraAndPeersSaveAlikeMasked) {
  st_Run const outdoors = Run(false);
  st_Run const indoors = Run(true);
  EXPECT_GE(outdoors.bellPlays, 46);
  EXPECT_LE(outdoors.bellPlays, 48);
  EXPECT_EQ(outdoors.lakePlays, 1);
  EXPECT_TRUE(outdoors.lakeSounds);
  EXPECT_LE(indoors.bellPlays, 25);
  EXPECT_FALSE(indoors.lakeSounds);
  ASSERT_FALSE(outdoors.masked.empty());
  EXPECT_TRUE(indoors.masked == outdoors.masked)
      << "differ first at " << FirstDifference(outdoors.masked, indoors.masked);
  EXPECT_FALSE(indoors.unmasked == outdoors.unmasked);

  // A peer without a sound device hears nothing and saves as the one with a device.
  st_Run const silent = Run(false, false);
  EXPECT_EQ(silent.bellPlays + silent.lakePlays, 0);
  EXPECT_TRUE(silent.masked == outdoors.masked)
      << "differ first at " << FirstDifference(outdoors.masked, silent.masked);
  EXPECT_TRUE(silent.unmasked == outdoors.unmasked);
}

}  // namespace
}  // namespace sampledaysoundstest
