// The game class's start-up and shut-down: the settings files it reads and writes back, the
// command line's "MPTest", the identifier, the script bindings' order, the graphics statics and
// the first state. Each start names a campaign that does not exist, so the game ends after its
// first turn without loading a world.
#include <chrono>
#include <climits>
#include <thread>

#include "ProgramFixture.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "network/DPlayNetwork.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelii/HelloController.h"
#include "playcore/GameEvent.h"
#include "playcore/Sprite.h"
#include "services/IniFile.h"
#include "shellkit/input/Device.h"

namespace programtest {
namespace {

using yarvo::orvelgameobjects::cl_Building;
using yarvo::orvelgameobjects::cl_GroundAnimalFlock;

constexpr char const* kNoWorld = "Campaign=NoSuchCampaign";

TEST_F(ProgramTest, StartsAndEndsInTheProgramsOrder) {
  yarvo::orvelii::testing::EnableTrace(true);
  std::string state;
  std::string guid;
  int outdoorLights = -1;
  unsigned skipLOD = 9;
  bool animals = false;
  bool dplayNetwork = false;
  EXPECT_NE(Run(kNoWorld,
                [&](cl_OrvelIIGame& game, int turn) {
                  if (turn != 0) return;
                  state = game.GetGameState() ? game.GetGameState() : "";
                  yarvo::kernel::cl_String text;
                  if (game.GetValueString("AppGUID", text)) guid = text.GetBuffer();
                  outdoorLights = cl_Building::ms_OutdoorLightProb;
                  skipLOD = cl_Building::ms_SkipBuildingLOD;
                  animals = cl_GroundAnimalFlock::ms_ShowAnimals;
                  dplayNetwork =
                      yarvo::DynamicCast<yarvo::network::cl_DPlayNetwork>(
                          yarvo::kernel::cl_Core::GetInstance()->FindNode("\\Network")) != nullptr;
                }),
            0);  // no world: the run did not finish
  // "CompanyLogo" went on to "Game" at the first idle; only that state's script does.
  EXPECT_EQ(state, "Game");
  EXPECT_EQ(guid, cl_OrvelIIGame::AppGUIDText());
  EXPECT_EQ(guid.size(), 32u);
  EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(outdoorLights, 50);
  EXPECT_EQ(skipLOD, 0u);
  EXPECT_TRUE(animals);
  EXPECT_TRUE(dplayNetwork);
  std::vector<std::string> const expected = {
      "InitLib orvelgameobjects", "InitLib network", "Trees textures/CompositeMap.dds",
      "Binding orvelgameobjects", "Binding OrvelII", "Stdafx Library/stdafx.lua",
      "SaveUserConfig",           "ExitLib network", "ExitLib orvelgameobjects"};
  EXPECT_EQ(yarvo::orvelii::testing::Trace(), expected);
}

// Which file the graphics settings come from: the measuring file only when the framework's own
// settings ask for it.
TEST_F(ProgramTest, MeasureRenderingInTheFrameworksFileChoosesTheMeasuringFile) {
  struct st_Case {
    char const* m_Config;
    char const* m_UserConfig;
    int m_Lights;
  } const cases[] = {
      {"[GAME]\nMeasureRendering = 1\n", "[GFX]\nOutdoorLights = 9\n", 7},
      // Only in the user's file: chosen before that file is read, so it does not switch.
      {"", "[GAME]\nMeasureRendering = 1\n[GFX]\nOutdoorLights = 9\n", 9},
  };
  for (st_Case const& c : cases) {
    WriteUserFile("config.ini", c.m_Config);
    WriteUserFile("UserConfig.ini", c.m_UserConfig);
    WriteUserFile("perfconfig.ini",
                  "[GFX]\nOutdoorLights = 7\nShowAnimals = 0\nSkipBuildingLOD = 2\n");
    int lights = -1;
    Run(kNoWorld, [&](cl_OrvelIIGame&, int turn) {
      if (turn == 0) lights = cl_Building::ms_OutdoorLightProb;
    });
    EXPECT_EQ(lights, c.m_Lights) << c.m_Config;
    TearDown();
    SetUp();
  }
}

TEST_F(ProgramTest, MPTestSetsTheNetworkSettingsOnlyWhenSpelledExactly) {
  struct st_Case {
    char const* m_Switch;
    int m_MPTest;  // -1: not set
    int m_ForceRendering;
  } const cases[] = {
      {"MPTest=HOST", 1, 1},
      {"MPTest=host", 2, 1},
      {"MPTest=", 2, 1},
      {"mptest=HOST", -1, -1},
  };
  for (st_Case const& c : cases) {
    int mptest = -7;
    int force = -7;
    Run(std::string(kNoWorld) + " " + c.m_Switch, [&](cl_OrvelIIGame& game, int turn) {
      if (turn != 0) return;
      mptest = game.GetSettingInt("NETWORK", "MPTest", -1);
      force = game.GetSettingInt("NETWORK", "ForceRendering", -1);
    });
    EXPECT_EQ(mptest, c.m_MPTest) << c.m_Switch;
    EXPECT_EQ(force, c.m_ForceRendering) << c.m_Switch;
    TearDown();
    SetUp();
  }
}

TEST_F(ProgramTest, ExitWritesBackOnlyTheUsersSections) {
  WriteUserFile("UserConfig.ini",
                "[GFX]\nOutdoorLights = 33\n[OPTIONS]\nAutoSave = 1\n[SFX]\nNoSound = 1\n"
                "[UserConfig]\nName = Tester\n[DEBUG]\nCheatsEnabled = 1\n");
  // The run sets GAME and NETWORK values of its own.
  Run(std::string(kNoWorld) + " MPTest=HOST", nullptr);
  yarvo::services::cl_IniFile written;
  std::string const text = ReadUserFile("UserConfig.ini");
  ASSERT_TRUE(written.LoadFromMemory(reinterpret_cast<unsigned char const*>(text.data()),
                                     static_cast<int>(text.size()), "UserConfig.ini"));
  int value = 0;
  EXPECT_TRUE(written.GetValue("GFX", "OutdoorLights", value));
  EXPECT_EQ(value, 33);
  EXPECT_TRUE(written.GetValue("OPTIONS", "AutoSave", value));
  EXPECT_TRUE(written.GetValue("SFX", "NoSound", value));
  yarvo::kernel::cl_String name;
  EXPECT_TRUE(written.GetValue("UserConfig", "Name", name));
  for (char const* section : {"GAME", "NETWORK", "DEBUG"})
    EXPECT_EQ(text.find(std::string("[") + section + "]"), std::string::npos) << section << "\n"
                                                                              << text;
}

// The first state shows the start screen when the game says so (a windowed run that counts no
// days; a headless run is told here): its picture stays until its seven seconds are over or a key
// ends it, and the game goes on to "Game" either way.
TEST_F(ProgramTest, TheStartScreenShownWhenAskedEndsByItsTimeOrAKeyAndTheGameGoesOn) {
  using yarvo::orvelii::cl_HelloController;
  for (bool const byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "a key" : "its time");
    auto shownAt = std::chrono::steady_clock::now();
    yarvo::orvelii::testing::SetStartHook([&shownAt](cl_OrvelIIGame& game) {
      game.SetValueInt(cl_OrvelIIGame::kStartScreenProperty, 1);
      // A slow start-up: its second is not the picture's.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      shownAt = std::chrono::steady_clock::now();
    });
    std::chrono::duration<double> shownFor{0.0};
    bool shown = false, pictured = false, keySent = false, inGame = false;
    float elapsedInGame = -1.0f;
    auto const start = std::chrono::steady_clock::now();
    Run(
        kNoWorld,
        [&](cl_OrvelIIGame& game, int turn) {
          // A screen that never ends fails here instead of hanging.
          if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            game.SendCustomMessage("Game", "quit");
          std::string const state = game.GetGameState() ? game.GetGameState() : "";
          auto* hello = yarvo::DynamicCast<cl_HelloController>(game.GetModuleByName("HelloCtrl"));
          if (state == "CompanyLogo" && hello && hello->IsEnabled()) {
            shown = true;
            pictured = pictured || (hello->GetSprite() && hello->GetSprite()->IsRegistered());
            if (byKey && !keySent && turn >= 3) {
              yarvo::cl_SmartPointer<yarvo::playcore::cl_InputEvent> key =
                  new yarvo::playcore::cl_InputEvent();
              key->m_spDevice = new yarvo::shellkit::cl_Device();
              key->m_spDevice->SetDeviceClass(yarvo::shellkit::cl_DeviceConstants::DEVICEKEYBOARD);
              key->m_EventType = yarvo::shellkit::EN_DEVICE_BUTTONPRESSED;
              game.DispatchEvent(*key);
              keySent = true;
            }
          }
          if (state == "Game" && !inGame) {
            inGame = true;
            shownFor = std::chrono::steady_clock::now() - shownAt;
            elapsedInGame = hello ? hello->GetElapsed() : -1.0f;
            EXPECT_FALSE(hello && hello->IsEnabled());
          }
        },
        INT_MAX);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pictured);
    EXPECT_TRUE(inGame) << "the game went on";
    if (byKey) {
      EXPECT_LT(elapsedInGame, cl_HelloController::kShowSeconds);
    } else {
      EXPECT_GT(elapsedInGame, cl_HelloController::kShowSeconds);
      EXPECT_GE(shownFor.count(), cl_HelloController::kShowSeconds);
    }
    std::string const log = ReadUserFile("logfile.log");
    EXPECT_NE(log.find("CompanyLogo: the start screen is shown"), std::string::npos);
    EXPECT_NE(log.find("CompanyLogo: the start screen has ended"), std::string::npos);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace programtest
