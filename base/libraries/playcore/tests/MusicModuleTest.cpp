// The music module on the sound engine's null output: streams end at their length on the OS
// layer's test clock, and randomness is the presentation generator with fixed seeds.
#include <set>

#include "AudioFixtures.h"
#include "ModuleFixture.h"
#include "drawcore/FModSoundEngine.h"
#include "drawcore/SoundEngine.h"
#include "os/Testing.h"
#include "playcore/MusicGameModule.h"
#include "services/Random.h"

namespace moduletest {
namespace {

namespace fx = platform::audio::fixtures;
namespace os = platform::os;
using services::cl_LocalRand;

constexpr int64_t kMs = 1000000;

class MusicModuleTest : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    os::testing::SetClock(int64_t{1000} * 1000 * kMs);
    std::filesystem::create_directories(m_Root / "data" / "msx");
    for (char const* name : {"a.ogg", "b.ogg", "c.ogg"}) WritePiece(name, 1);
    WritePiece("long.ogg", 40);
    m_pEngine = drawcore::cl_SoundEngine::GetInstance();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_pEngine, "\\SoundSystem"));
    drawcore::cl_FModSoundEngine::GetInstance()->SetOutput("null");
    ASSERT_TRUE(m_pEngine->Init("0", "/sfx", "/msx", 44100, 32, 100.0f));
    m_pEngine->CreateSoundChannelCS("c1");
  }
  void TearDown() override {
    if (m_spMusic) m_spGame->DetachModule("MusicCtrl");
    m_spMusic = nullptr;
    m_pEngine->Close();
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_pEngine);
    os::testing::UseRealClock();
    cl_LocalRand::SetSeedForTests(1);
    ModuleFixture::TearDown();
  }
  void WritePiece(char const* name, double seconds) {
    ASSERT_TRUE(fx::WriteFile((m_Root / "data" / "msx" / name).string(),
                              fx::EncodeOgg(1, 8000, fx::Sine(1, 8000, seconds, 440.0, 0.3))));
  }
  void Start() {
    m_spMusic = new cl_MusicGameModule();
    m_spGame->AttachModule("MusicCtrl", *m_spMusic);
    ASSERT_TRUE(m_spGame->EnableModule("MusicCtrl", 0));
  }
  // One render frame `ms` milliseconds after the previous one.
  void Frame(int64_t ms) {
    os::testing::StepClock(ms * kMs);
    m_Time += static_cast<float>(ms) * 0.001f;
    m_spMusic->RenderFrame(m_Time, static_cast<float>(ms) * 0.001f);
  }
  std::string Playing() const {
    kernel::cl_String name;
    if (m_spMusic->GetStream()) m_spMusic->GetStream()->GetFileName(name);
    std::string text = name.GetBuffer() ? name.GetBuffer() : "";
    return text.substr(text.find_last_of('/') + 1);
  }
  // A seed whose first draw modulo `count` is `want`.
  static uint32_t SeedFor(int count, int want) {
    for (uint32_t seed = 1;; ++seed) {
      cl_LocalRand::SetSeedForTests(seed);
      if (cl_LocalRand::Rand() % count == want) {
        cl_LocalRand::SetSeedForTests(seed);
        return seed;
      }
    }
  }

  drawcore::cl_SoundEngine* m_pEngine = nullptr;
  cl_SmartPointer<cl_MusicGameModule> m_spMusic;
  float m_Time = 10.0f;
};

TEST_F(MusicModuleTest, ThePauseFollowsTheMusicProbability) {
  struct st_Case {
    float m_Probability;
    int m_Pause;
  } const cases[] = {{1.0f, 0}, {0.25f, 75}, {0.0f, 100}};
  for (st_Case const& c : cases) {
    m_spGame->SetSettingFloat("SFX", "music_prob", c.m_Probability);
    cl_SmartPointer<cl_MusicGameModule> music = new cl_MusicGameModule();
    ASSERT_TRUE(music->Init(m_spGame));
    EXPECT_FALSE(music->Init(m_spGame));
    EXPECT_EQ(music->GetPauseMin(), c.m_Pause);
    EXPECT_EQ(music->GetPauseMax(), c.m_Pause);
  }
}

TEST_F(MusicModuleTest, APlaylistPlaysOnFromTheTrackAfterItsRandomStart) {
  Start();
  ASSERT_TRUE(m_spMusic->AddPlaylist("MainMenu", {"a.ogg", "b.ogg", "c.ogg"}));
  EXPECT_FALSE(m_spMusic->AddPlaylist("MainMenu", {}));
  SeedFor(3, 2);
  ASSERT_TRUE(m_spMusic->StartPlaylistPlayBack("MainMenu", false));
  EXPECT_FALSE(m_spMusic->StartPlaylistPlayBack("MainMenu", false));  // not restarted
  std::vector<std::string> played = {Playing()};
  for (int frame = 0; frame < 200 && played.size() < 4; ++frame) {
    Frame(100);
    if (!Playing().empty() && Playing() != played.back()) played.push_back(Playing());
  }
  EXPECT_EQ(played, (std::vector<std::string>{"a.ogg", "b.ogg", "c.ogg", "a.ogg"}));
  // Each piece ended, the module asked for more at once.
  EXPECT_FALSE(m_spGame->m_Commands.empty());
  std::string type;
  kernel::cl_String value;
  ASSERT_TRUE(m_spGame->m_Commands[0]->GetValueString("Type", value));
  EXPECT_STREQ(value.GetBuffer(), "RequestNewMusic");
  EXPECT_FALSE(m_spMusic->StartPlaylistPlayBack("Credits", false));  // never added
}

// A game with no playlist and no piece asked for plays nothing and says nothing, frame after
// frame; a piece that is named and missing is still reported.
TEST_F(MusicModuleTest, NothingToPlayIsNoMissingPiece) {
  Start();
  services::cl_LogCapture log;
  for (int frame = 0; frame < 50; ++frame) Frame(100);
  EXPECT_EQ(m_spMusic->GetStream(), nullptr);
  EXPECT_FALSE(Logged(log, "not found"));
  kernel::cl_String const missing("gone.ogg");
  m_spMusic->ChangeMusic(&missing, false);
  for (int frame = 0; frame < 50; ++frame) Frame(100);
  EXPECT_TRUE(Logged(log, "Sound stream gone.ogg not found"));
}

TEST_F(MusicModuleTest, InstantPiecesBlockOtherRequestsUntilTheyEnd) {
  Start();
  m_spMusic->MenuMode(false);
  kernel::cl_String const battle("a.ogg"), calm("long.ogg");
  m_spMusic->ChangeMusic(&battle, true);
  EXPECT_EQ(Playing(), "a.ogg");
  EXPECT_TRUE(m_spMusic->IsSpecialMusic());
  m_spMusic->ChangeMusic(&calm, false);
  EXPECT_STREQ(m_spMusic->GetNextMusic().GetBuffer(), "a.ogg");
  Frame(1200);  // the piece is over
  EXPECT_FALSE(m_spMusic->IsSpecialMusic());
  m_spMusic->ChangeMusic(&calm, false);
  EXPECT_STREQ(m_spMusic->GetNextMusic().GetBuffer(), "long.ogg");
  EXPECT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_CHANGE);
}

// A seed whose first draw lies in [low, high).
uint32_t SeedDrawing(int low, int high) {
  for (uint32_t seed = 1;; ++seed) {
    cl_LocalRand::SetSeedForTests(seed);
    int const draw = cl_LocalRand::Rand();
    if (draw >= low && draw < high) {
      cl_LocalRand::SetSeedForTests(seed);
      return seed;
    }
  }
}

TEST_F(MusicModuleTest, AChangeFadesInFromARandomPlaceThenFadesOutToTheNext) {
  m_spGame->SetSettingFloat("SFX", "master_volume", 0.8f);
  Start();
  kernel::cl_String const calm("long.ogg"), battle("a.ogg");
  m_spMusic->ChangeMusic(&calm, false);
  EXPECT_TRUE(m_spMusic->IsAtmosphereMode());
  EXPECT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_CHANGE);
  // A start at about half of the 40 s piece leaves more than 15 s: seek there and fade in.
  SeedDrawing(16000, 16400);
  Frame(10);
  ASSERT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_FADING_IN);
  EXPECT_EQ(Playing(), "long.ogg");
  EXPECT_GE(m_spMusic->GetStream()->GetTime(), 19000);
  for (int i = 0; i < 30 && m_spMusic->GetState() == cl_MusicGameModule::EN_MUSIC_FADING_IN; ++i)
    Frame(100);
  ASSERT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_PLAYING);
  EXPECT_NEAR(m_spMusic->GetStream()->GetVolume(), 0.8f, 1e-4f);

  m_spMusic->ChangeMusic(&battle, false);
  Frame(10);
  ASSERT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_FADING_OUT);
  for (int i = 0; i < 30 && m_spMusic->GetState() == cl_MusicGameModule::EN_MUSIC_FADING_OUT; ++i)
    Frame(100);
  EXPECT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_START_NEXT);
  EXPECT_NEAR(m_spMusic->GetStream()->GetVolume(), 0.0f, 1e-4f);
  // A piece too short for a random start plays from its beginning at once.
  Frame(10);
  EXPECT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_PLAYING);
  EXPECT_EQ(Playing(), "a.ogg");
  EXPECT_LT(m_spMusic->GetStream()->GetTime(), 100);
}

TEST_F(MusicModuleTest, ALateRandomStartPlaysThePieceFromItsBeginning) {
  Start();
  kernel::cl_String const calm("long.ogg");
  m_spMusic->ChangeMusic(&calm, false);
  SeedDrawing(30000, 32768);  // about 37 s into 40 s: less than 15 s would remain
  Frame(10);
  EXPECT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_PLAYING);
  EXPECT_LT(m_spMusic->GetStream()->GetTime(), 100);
  // At the end of an atmosphere piece with no pause, new music is asked for in the next step.
  Frame(41000);
  EXPECT_EQ(m_spMusic->GetState(), cl_MusicGameModule::EN_MUSIC_START_NEXT);
  ASSERT_EQ(m_spGame->m_Commands.size(), 1u);
}

TEST_F(MusicModuleTest, SpecialEventsPickAmongAllFilledPieces) {
  MakeDatabase(
      "CREATE TABLE songspecialevents (id INTEGER PRIMARY KEY, var1 TEXT, var2 TEXT, var3 TEXT, "
      "var4 TEXT,"
      " var5 TEXT, var6 TEXT);"
      "INSERT INTO songspecialevents VALUES (4, 'a.ogg', 'b.ogg', 'c.ogg', 'none', 'none', 'none'),"
      " (5, 'none', 'none', 'none', 'none', 'none', 'none');");
  Start();
  std::set<std::string> picked;
  for (uint32_t seed = 1; seed < 40; ++seed) {
    cl_LocalRand::SetSeedForTests(seed);
    m_spMusic->ChangeMusic(4, false);
    picked.insert(m_spMusic->GetNextMusic().GetBuffer());
  }
  EXPECT_EQ(picked, (std::set<std::string>{"a.ogg", "b.ogg", "c.ogg"}));
  m_spMusic->ChangeMusic(5, false);  // nothing filled: no change
  m_spMusic->ChangeMusic(99, false);
  EXPECT_EQ(picked.count(m_spMusic->GetNextMusic().GetBuffer()), 1u);
}

TEST_F(MusicModuleTest, SwapMuteTwiceRestoresFullVolume) {
  Start();
  m_pEngine->SetMasterVolume(0.6f);
  m_spMusic->SwapMute();
  EXPECT_FLOAT_EQ(m_pEngine->GetMasterVolume(), 0.0f);
  m_spMusic->SwapMute();
  EXPECT_FLOAT_EQ(m_pEngine->GetMasterVolume(), 1.0f);
}

}  // namespace
}  // namespace moduletest
