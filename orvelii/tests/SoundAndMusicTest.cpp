// The music choice: its rules as tables, and on the sample world of a running program with its
// game camera and a seeded generator, the update step's timing, the commands, the place, season
// and night choices, the share of the season, indoor music, a record without pieces and the log
// line of twenty empty draws. The start screen's picture is looked at in the same run.
#include <map>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelii/HelloController.h"
#include "orvelii/SoundAndMusicCtrl.h"
#include "playcore/CameraMode.h"
#include "playcore/Command.h"
#include "playcore/MusicGameModule.h"
#include "playcore/Sprite.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"
#include "services/Random.h"

namespace programtest {
namespace {

using yarvo::cl_SmartPointer;
using yarvo::orvelgameobjects::cl_Building;
using yarvo::orvelgameobjects::cl_OrvelWorld;
using yarvo::orvelii::cl_SoundAndMusicCtrl;
using yarvo::services::cl_Vector3;
using Music = cl_SoundAndMusicCtrl;

TEST(SoundAndMusicRules, TownLevelsSeasonsChurchesAndSkippedTypes) {
  std::map<int, int> const levels = {{0, 1}, {1, 1}, {2, 2}, {3, 3},
                                     {4, 4}, {5, 5}, {6, 5}, {7, 1}};
  for (auto const& [level, record] : levels)
    EXPECT_EQ(Music::TownLevelMusic(level), record) << level;
  std::map<int, int> const seasons = {{0, 7}, {1, 8}, {2, 9}, {3, 6}, {-1, 10}, {4, 10}};
  for (auto const& [season, record] : seasons)
    EXPECT_EQ(Music::SeasonMusic(season), record) << season;
  for (int draw = 0; draw < 10; ++draw) {
    EXPECT_EQ(Music::ChurchMusic(4, false, false, draw), 4);
    EXPECT_EQ(Music::ChurchMusic(4, true, false, draw), 36);
    EXPECT_EQ(Music::ChurchMusic(28, false, true, draw), 37);
    // Both: six draws in ten give the second church's music.
    EXPECT_EQ(Music::ChurchMusic(4, true, true, draw), draw <= 5 ? 37 : 36) << draw;
  }
  // The churches of the building types' table; the fishing hut and the pirates' nest are none.
  std::map<int, int> const churches = {{yarvo::orvelgameobjects::EN_BUILDINGTYPE_CHURCH_CATH, 36},
                                       {yarvo::orvelgameobjects::EN_BUILDINGTYPE_CHURCH_EV, 37},
                                       {yarvo::orvelgameobjects::EN_BUILDINGTYPE_FISHINGHUT, 0},
                                       {yarvo::orvelgameobjects::EN_BUILDINGTYPE_PIRATESNEST, 0},
                                       {yarvo::orvelgameobjects::EN_BUILDINGTYPE_WEDDINGCHAPEL, 0},
                                       {yarvo::orvelgameobjects::EN_BUILDINGTYPE_MONASTRY, 0},
                                       {0, 0}};
  for (auto const& [type, record] : churches) EXPECT_EQ(Music::ChurchMusicOf(type), record) << type;
  for (int type = 0; type < 40; ++type) {
    bool const skipped =
        type == 3 || type == 12 || type == 15 || type == 18 || type == 30 || type == 33;
    EXPECT_EQ(Music::IsSkippedType(type), skipped) << type;
  }
}

// The pieces of the music module's next choice, and the log lines of a check.
struct st_Checks {
  cl_OrvelIIGame* m_pGame = nullptr;
  cl_OrvelWorld* m_pWorld = nullptr;
  yarvo::orvelgameobjects::cl_OrvelCameraCtrl* m_pCamera = nullptr;
  yarvo::playcore::cl_MusicGameModule* m_pMusic = nullptr;

  std::string Next() const {
    char const* next = m_pMusic->GetNextMusic().GetBuffer();
    return next ? next : "";
  }
  static int Command(Music& music, char const* type, int proto = -1) {
    cl_SmartPointer<yarvo::playcore::cl_Command> command = new yarvo::playcore::cl_Command();
    if (type) command->SetValueString("Type", type);
    if (proto >= 0) command->SetValueInt("Proto", proto);
    return music.ProcessCommand(*command);
  }
  void SetHour(int hour) {
    m_pWorld->SetTime(yarvo::orvelgameobjects::EN_SEASON_SUMMER, m_pWorld->GetExactYear(), hour, 0);
  }
  // A point of the map where the water stands above the ground.
  bool FindWater(cl_Vector3& point) const {
    yarvo::drawcore::i_Terrain3D* terrain = m_pWorld->GetTerrain3D();
    for (int x = -40000; terrain && x <= 40000; x += 250) {
      for (int z = -40000; z <= 40000; z += 250) {
        float const fx = static_cast<float>(x), fz = static_cast<float>(z);
        if (terrain->GetWaterHeight(fx, fz) > terrain->GetHeightAt(fx, fz)) {
          point = cl_Vector3(fx, 0.0f, fz);
          return true;
        }
      }
    }
    return false;
  }
  // A building of a town whose type says something about the town.
  cl_Building* TownBuilding() const {
    for (int t = 0; t < m_pWorld->GetSettlementCount(); ++t) {
      yarvo::kernel::cl_CoreNode* buildings = m_pWorld->GetSettlement(t)->GetBuildings();
      for (int i = 0; buildings && i < buildings->GetChildCnt(); ++i) {
        auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
        if (building && !Music::IsSkippedType(building->GetType())) return building;
      }
    }
    return nullptr;
  }

  // A building of the first prototype of that type, outside the world: only its type counts.
  static cl_SmartPointer<cl_Building> BuildingOfType(int type) {
    int const proto =
        cl_OrvelWorld::FindBuildingProto(yarvo::orvelgameobjects::EN_BUILDINGCLASS_ANY,
                                         yarvo::orvelgameobjects::en_BuildingType(type), -1, -1);
    if (proto < 0) return nullptr;
    cl_SmartPointer<cl_Building> building = new cl_Building();
    building->InitProto(proto);
    return building;
  }

  void Run() {
    Music music;
    ASSERT_TRUE(music.Init(m_pGame));
    EXPECT_FALSE(music.Init(m_pGame));
    yarvo::services::cl_LocalRand::SetSeedForTests(119);
    SetHour(12);

    // The step waits for more than a second; "StartOutdoorMusic" starts 15 s of countdown.
    music.RenderFrame(0.0f, 0.5f);
    music.RenderFrame(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(music.GetUpdateTime(), 1.0f);
    EXPECT_EQ(Command(music, "StartOutdoorMusic"), 1);
    EXPECT_EQ(music.GetCountdown(), -1.0f);
    music.RenderFrame(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(music.GetUpdateTime(), 0.0f);
    EXPECT_FLOAT_EQ(music.GetCountdown(), 13.75f);
    for (int i = 0; i < 12; ++i) music.RenderFrame(0.0f, 1.125f);
    EXPECT_FLOAT_EQ(music.GetCountdown(), 0.25f);
    EXPECT_EQ(music.GetPlayTime(), -1.0f) << "nothing chosen yet";
    music.RenderFrame(0.0f, 1.125f);
    EXPECT_EQ(music.GetCountdown(), -1.0f);
    EXPECT_EQ(music.GetPlayTime(), 0.0f);
    EXPECT_EQ(Next().rfind("music/", 0), 0u) << Next();

    // Unknown commands pass; "StartIndoorMusic" without "Proto" is consumed and changes nothing.
    EXPECT_EQ(Command(music, nullptr), 2);
    EXPECT_EQ(Command(music, "Other"), 2);
    EXPECT_EQ(Command(music, "StartIndoorMusic"), 1);
    EXPECT_FALSE(music.IsChangeRequested());
    EXPECT_EQ(music.GetIndoorType(), -1);

    // "RequestNewMusic" chooses at once and ends a running countdown.
    Command(music, "StartOutdoorMusic");
    music.RenderFrame(0.0f, 1.5f);
    ASSERT_GT(music.GetCountdown(), 0.0f);
    m_pMusic->FadeOutAll();
    EXPECT_EQ(Command(music, "RequestNewMusic"), 1);
    EXPECT_EQ(music.GetCountdown(), -1.0f);
    EXPECT_FALSE(Next().empty());

    // The place by the town level under the eye.
    cl_Building* building = TownBuilding();
    ASSERT_NE(building, nullptr);
    cl_Vector3 const town = building->GetPosition();
    for (auto const& [level, record] :
         std::map<int, int>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 5}}) {
      for (int t = 0; t < m_pWorld->GetSettlementCount(); ++t)
        m_pWorld->GetSettlement(t)->SetCityLevel(yarvo::orvelgameobjects::en_CityLevel(level));
      EXPECT_EQ(music.GetOutdoorMusicId(town), record) << level;
    }
    cl_Vector3 water;
    ASSERT_TRUE(FindWater(water));
    EXPECT_EQ(music.GetOutdoorMusicId(water), Music::EN_MUSIC_WATER);
    // The seasons by day.
    std::map<yarvo::orvelgameobjects::en_Season, int> const seasons = {
        {yarvo::orvelgameobjects::EN_SEASON_SPRING, 7},
        {yarvo::orvelgameobjects::EN_SEASON_SUMMER, 8},
        {yarvo::orvelgameobjects::EN_SEASON_AUTUMN, 9},
        {yarvo::orvelgameobjects::EN_SEASON_WINTER, 6}};
    for (auto const& [season, record] : seasons) {
      m_pWorld->SetTime(season, m_pWorld->GetExactYear(), 12, 0);
      EXPECT_EQ(music.GetSeasonMusicId(), record) << season;
    }

    // The local player's churches change the place; buildings of other types do not.
    {
      yarvo::kernel::cl_CoreNode* owned = m_pWorld->GetLocalPlayerDynasty()
                                              ? m_pWorld->GetLocalPlayerDynasty()->GetBuildingNode()
                                              : nullptr;
      ASSERT_NE(owned, nullptr);
      ASSERT_EQ(music.ApplyChurches(4), 4) << "the player starts without a church";
      using namespace yarvo::orvelgameobjects;
      struct st_Case {
        std::vector<int> m_Types;
        int m_Record;
      } const cases[] = {{{EN_BUILDINGTYPE_CHURCH_CATH}, 36},
                         {{EN_BUILDINGTYPE_CHURCH_EV}, 37},
                         {{EN_BUILDINGTYPE_FISHINGHUT}, 4},
                         {{EN_BUILDINGTYPE_FISHINGHUT, EN_BUILDINGTYPE_CHURCH_CATH}, 36}};
      for (st_Case const& c : cases) {
        std::vector<cl_SmartPointer<cl_Building>> linked;
        for (int type : c.m_Types) {
          linked.push_back(BuildingOfType(type));
          ASSERT_NE(linked.back(), nullptr) << type;
          ASSERT_EQ(linked.back()->GetType(), type);
          owned->AddLink(*linked.back());
        }
        EXPECT_EQ(music.ApplyChurches(4), c.m_Record) << c.m_Types.back();
        for (auto const& building : linked) owned->RemoveLink(*building);
      }
    }

    // Indoors: the building type's music; the same type again keeps it, unless a command asks.
    m_pCamera->SetValueInt("RoomID", 987654);
    ASSERT_FALSE(m_pCamera->IsTerrain());
    EXPECT_EQ(Command(music, "StartIndoorMusic", 7), 1);
    music.SelectMusic();
    EXPECT_EQ(Next(), "music/tavern.ogg");
    m_pMusic->FadeOutAll();
    music.SelectMusic();
    EXPECT_EQ(Next(), "");
    Command(music, "StartIndoorMusic", 7);
    music.SelectMusic();
    EXPECT_EQ(Next(), "music/tavern.ogg");
    // A type without music: the music plays on.
    Command(music, "StartIndoorMusic", 9);
    music.SelectMusic();
    EXPECT_EQ(Next(), "music/tavern.ogg");
    m_pCamera->SetValueInt("RoomID", 0);

    // A record without pieces fades the music out.
    std::string name;
    yarvo::kernel::cl_String const calm = "music/town.ogg";
    m_pMusic->ChangeMusic(&calm, false);
    EXPECT_FALSE(music.PickEventSong(0, name));
    EXPECT_EQ(Next(), "");

    // Four choices in ten take the season's record (summer, 8) in place of the place's.
    SetHour(12);
    std::map<int, int> chosen;
    yarvo::services::cl_LogCapture log;
    for (int i = 0; i < 1000; ++i) {
      music.SelectMusic();
      ++chosen[music.GetCurrentMusic()];
    }
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_NEAR(chosen[8], 400, 60);
    // One filled column of six: now and then twenty draws miss; the choice stands all the same.
    EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_INFO, "@BUG6174 Seems fixed !"));

    // At night the place is 12, over water too; a change of day and night after more than 15 s
    // of play chooses 0.1 s later.
    // (The indoor commands asked for a choice: it comes 15 s on, then plays for 21 s.)
    for (int i = 0; i < 24; ++i) music.RenderFrame(0.0f, 1.5f);
    EXPECT_EQ(music.GetCountdown(), -1.0f);
    ASSERT_GT(music.GetPlayTime(), 15.0f);
    SetHour(1);
    ASSERT_TRUE(m_pWorld->IsNight());
    music.RenderFrame(0.0f, 1.5f);
    EXPECT_EQ(music.GetCountdown(), -1.0f);
    EXPECT_NE(chosen.count(music.GetCurrentMusic()), 1u) << "a night's record";
    EXPECT_EQ(music.GetOutdoorMusicId(water), Music::EN_MUSIC_NIGHT_PLACE);
    EXPECT_EQ(music.GetOutdoorMusicId(town), Music::EN_MUSIC_NIGHT_PLACE);
    EXPECT_EQ(music.GetSeasonMusicId(), Music::EN_MUSIC_NIGHT_SEASON);
    // A young choice plays on for 15 s.
    SetHour(12);
    music.RenderFrame(0.0f, 1.5f);
    EXPECT_FLOAT_EQ(music.GetCountdown(), 13.5f);
    EXPECT_TRUE(music.Exit());
    EXPECT_FALSE(music.Exit());
  }
};

TEST_F(ProgramTest, MusicIsChosenForTheSampleWorldAndTheStartScreenShowsItsPicture) {
  bool checked = false;
  int startScreen = -1;
  Run("", [&](cl_OrvelIIGame& game, int) {
    if (checked) return;
    st_Checks checks;
    checks.m_pGame = &game;
    checks.m_pWorld = World();
    checks.m_pCamera = yarvo::DynamicCast<yarvo::orvelgameobjects::cl_OrvelCameraCtrl>(
        game.GetModuleByName("CameraCtrl"));
    checks.m_pMusic =
        yarvo::DynamicCast<yarvo::playcore::cl_MusicGameModule>(game.GetModuleByName("MusicCtrl"));
    if (!checks.m_pWorld || !checks.m_pCamera) return;
    checked = true;
    game.GetValueInt(cl_OrvelIIGame::kStartScreenProperty, startScreen);
    EXPECT_NE(game.GetModuleByName(cl_SoundAndMusicCtrl::kModuleName), nullptr);
    EXPECT_NE(game.GetModuleByName("SpeechCtrl"), nullptr);
    ASSERT_NE(checks.m_pMusic, nullptr);
    checks.Run();

    // The start picture in the middle of the screen, gone after more than 7 s; no state changes.
    cl_SmartPointer<yarvo::orvelii::cl_HelloController> hello =
        new yarvo::orvelii::cl_HelloController();
    ASSERT_TRUE(hello->Init(&game));
    ASSERT_TRUE(hello->Enable(0));
    // Held here so that it can still be asked after the controller lets it go.
    cl_SmartPointer<yarvo::playcore::cl_Sprite> sprite = hello->GetSprite();
    ASSERT_NE(sprite, nullptr);
    yarvo::playcore::cl_WindowManager* windows = yarvo::playcore::cl_WindowManager::GetInstance();
    EXPECT_EQ(sprite->GetPosition().GetX(),
              yarvo::orvelii::cl_HelloController::CentredAt(windows->GetScreenWidth(), 1024));
    EXPECT_EQ(sprite->GetPosition().GetY(),
              yarvo::orvelii::cl_HelloController::CentredAt(windows->GetScreenHeight(), 768));
    EXPECT_TRUE(sprite->IsRegistered());
    int const states = game.GetGameStateCount();
    hello->Idle(7.0f);
    EXPECT_TRUE(hello->IsEnabled());
    hello->Idle(0.01f);
    EXPECT_FALSE(hello->IsEnabled());
    EXPECT_EQ(hello->GetSprite(), nullptr);
    EXPECT_FALSE(sprite->IsRegistered());
    EXPECT_EQ(game.GetGameStateCount(), states);
    EXPECT_STREQ(game.GetGameState(), "Game");
    hello->Exit();
    game.SendCustomMessage("Game", "quit");
  });
  EXPECT_TRUE(checked);
  EXPECT_EQ(startScreen, 0) << "no start screen without a display";
}

}  // namespace
}  // namespace programtest
