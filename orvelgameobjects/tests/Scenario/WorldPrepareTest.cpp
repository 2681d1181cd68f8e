// World creation and campaign set-up: finding a campaign and its world, the maps table's marks,
// the campaign functions' results, and the first set-up of small worlds built here from the data
// pack's prototypes (towns, markets, trading posts, player, computer and shadow dynasties, the
// bard, workshops for shadow dynasties). Campaign scripts of the cases are written into the
// write root, where the script manager finds them before the data pack's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/WorldCreator.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/DualMap.h"
#include "playcore/GameState.h"
#include "services/Log.h"
#include "services/Random.h"

namespace worldpreparetest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
namespace fs = std::filesystem;
using yarvo::services::cl_LogCapture;
using yarvo::services::cl_Vector3;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_INFO;

// Prototypes of the data pack.
enum : int {
  kHut = 1,        // worker housing (class 1, type 1)
  kBakery = 9,     // a workshop (class 2, type 6)
  kMarket = 21,    // a market building (class 5)
  kTownhall = 22,  // class 3, type 23
  kWell = 23,      // class 3
};
constexpr int kBakeryType = 6;

constexpr char const* kStars = "*****************************************************";

class WorldPrepareTest : public DataPackDayTest {
 protected:
  void SetUp() override {
    DataPackDayTest::SetUp();
    cl_WorldPrepare::ms_PlayerDynastyID = 0;
    m_SavedMapType = yarvo::playcore::cl_DualMap::GetInstance()->GetMapType();
    m_SavedMark = yarvo::playcore::cl_DualMap::GetInstance()->IsSaveGame();
  }
  void TearDown() override {
    yarvo::playcore::cl_DualMap::GetInstance()->SetMapType(m_SavedMapType);
    yarvo::playcore::cl_DualMap::GetInstance()->SetSaveGame(m_SavedMark);
    DataPackDayTest::TearDown();
  }

  // A fresh script manager with the game's functions, as the program registers them.
  static void Scripts() { FreshGameScripts(); }
  // A script of the write root (under "scripts/").
  void WriteScript(std::string const& name, std::string const& source, bool append = false) {
    fs::path const path = m_User / "scripts" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, append ? std::ios::app : std::ios::trunc) << source;
  }

  // A game whose module "SimulationController" holds a fresh game world of the seed.
  cl_OrvelWorld& StartWorld(unsigned seed = 42) {
    m_pGame = &MakeGame();
    m_GameNode.Unregister();
    EXPECT_TRUE(m_GameNode.Register(*m_pGame));
    m_pGame->SetValueString("SessionType", "LOCALHOST");
    m_pGame->SetValueFloat("SimulationFrameLength", 0.1f);
    cl_SmartPointer<cl_SimulationController> controller = new cl_SimulationController();
    m_pGame->AttachModule("SimulationController", *controller);
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    world->SetRandomSeed(seed);
    controller->AttachWorld(*world);
    controller->Enable(0);
    m_Controllers.push_back(controller);
    m_pController = controller;
    return *world;
  }
  cl_OrvelWorld& World() { return WorldOf(*m_pController); }

  // A town at the place with buildings of the prototypes, in a row.
  cl_Settlement* Town(cl_OrvelWorld& world, cl_Vector3 const& place,
                      std::vector<int> const& protos) {
    if (!m_pTerrain) {
      yarvo::kernel::cl_PropertyHolder properties;
      properties.SetValueString("Name", "Terrain");
      m_pTerrain = Make<yarvo::playcore::cl_SimObject>(world, "cl_Terrain", &properties);
    }
    auto* town = Make<cl_Settlement>(world, "cl_Settlement");
    EXPECT_NE(town, nullptr);
    if (!town) return nullptr;
    town->SetPosition(place);
    if (m_pTerrain) town->SetMoveArea(m_pTerrain, true);
    float x = -800.0f;
    for (int proto : protos) {
      EXPECT_NE(cl_Building::Create(place + cl_Vector3(x, 0, 300), {0, 0, 0}, &world, town, proto),
                nullptr)
          << proto;
      x += 400.0f;
    }
    return town;
  }
  // The usual small world: a town with a market, two huts, a bakery and a town hall, and a
  // trading post with a market building and a well.
  void TwoTowns(cl_OrvelWorld& world) {
    m_pTown = Town(world, {0, 0, 0}, {kMarket, kHut, kHut, kBakery, kTownhall});
    m_pPost = Town(world, {6000, 0, 0}, {kMarket, kWell});
  }

  std::vector<cl_Dynasty*> Dynasties() {
    std::vector<cl_Dynasty*> out;
    if (auto* list = World().GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs))) {
      for (cl_OrvelObject* object : *list) out.push_back(yarvo::DynamicCast<cl_Dynasty>(object));
    }
    return out;
  }
  int CountDynasties(bool player, bool shadow) {
    int count = 0;
    for (cl_Dynasty* dynasty : Dynasties())
      count += dynasty->IsPlayer() == player && dynasty->IsShadowDynasty() == shadow;
    return count;
  }
  std::vector<cl_Sim*> Sims() {
    std::vector<cl_Sim*> out;
    if (auto* list = World().GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs))) {
      for (cl_OrvelObject* object : *list) out.push_back(yarvo::DynamicCast<cl_Sim>(object));
    }
    return out;
  }

  // A player description "PlayerDesc<i>" on the game node.
  cl_PlayerCharacterDesc* Describe(int index) {
    cl_SmartPointer<cl_PlayerCharacterDesc> desc = new cl_PlayerCharacterDesc();
    desc->SetName(("PlayerDesc" + std::to_string(index)).c_str());
    m_pGame->AddChild(*desc);
    return desc;
  }

  cl_BareGame* m_pGame = nullptr;
  cl_SmartPointer<cl_SimulationController> m_pController;
  yarvo::playcore::cl_SimObject* m_pTerrain = nullptr;
  cl_Settlement* m_pTown = nullptr;
  cl_Settlement* m_pPost = nullptr;
  int m_SavedMapType = 1;
  bool m_SavedMark = true;
};

// ---- finding a campaign

TEST_F(WorldPrepareTest, ACampaignThatCannotBeFoundOrNamesNoWorldGivesNoWorld) {
  struct st_Case {
    char const* name;          // the campaign's name
    char const* script;        // its script (null: none is written)
    char const* defaultExtra;  // appended to the default campaign
    char const* framed;        // the framed error
  };
  st_Case const cases[] = {
      {"", nullptr, nullptr, "       No Campaign specified - terminating game"},
      {"../Sample", nullptr, nullptr,
       "'../Sample' is no campaign name (letters, digits and '_' only)"},
      {"Absent", nullptr, nullptr, "'Absent' missing or no function GetWorld"},
      // GetWorld is looked up in the campaign's script only, never in the default script.
      {"OnlyDefault", "function Prepare() end\n", "function GetWorld() return 'Sample.wld' end\n",
       "'OnlyDefault' missing or no function GetWorld"},
      {"Number", "function GetWorld() return 5 end\n", nullptr,
       "Invalid worldname returned from the script Number"},
      {"Outside", "function GetWorld() return '../db/tables.dbt' end\n", nullptr,
       "Invalid worldname returned from the script Outside"},
      {"Broken", "function GetWorld() NoSuchWorld() end\n", nullptr,
       "Unable to get the name of the world from the script Broken"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.script) WriteScript(std::string("Campaign/") + c.name + "/" + c.name + ".lua", c.script);
    if (c.defaultExtra) WriteScript("Campaign/DefaultCampaign.lua", c.defaultExtra, true);
    Scripts();
    StartWorld();
    cl_LogCapture log;
    EXPECT_EQ(cl_WorldPrepare::InitCampaign(c.name), nullptr);
    // The message between two lines of stars, all errors.
    std::vector<std::string> framed;
    for (auto const& record : log.GetRecords()) {
      if (record.m_Level == EN_LOG_LEVEL_ERROR && record.m_Channel == "Campaign-Init")
        framed.push_back(record.m_Text);
    }
    EXPECT_EQ(framed, (std::vector<std::string>{kStars, c.framed, kStars}));
  }
}

TEST_F(WorldPrepareTest, AnUnreadableWorldSendsTheGameBackToTheStartMenu) {
  WriteScript("Campaign/Lost/Lost.lua", "function GetWorld() return 'Nowhere.wld' end\n");
  Scripts();
  StartWorld();
  cl_LogCapture log;
  EXPECT_EQ(cl_WorldPrepare::InitCampaign("Lost"), nullptr);
  bool framed = false;
  for (auto const& record : log.GetRecords())
    framed = framed || record.m_Text.rfind("Unable to load world: ", 0) == 0;
  EXPECT_TRUE(framed);
  ASSERT_FALSE(m_pGame->m_Commands.empty());
  auto* change = yarvo::DynamicCast<yarvo::playcore::cl_ChangeGameStateCommand>(
      m_pGame->m_Commands.back().Get());
  ASSERT_NE(change, nullptr);
  EXPECT_STREQ(change->m_StateName.GetBuffer(), "StartMenu");
}

TEST_F(WorldPrepareTest, TheSampleCampaignLoadsItsWorldAndBindsItself) {
  Scripts();
  StartWorld();
  yarvo::playcore::cl_DualMap::GetInstance()->SetMapType(0);
  cl_OrvelWorld* world = cl_WorldPrepare::InitCampaign("Sample");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(m_pController->GetWorld(), world);
  EXPECT_STREQ(world->GetCampaignName().GetBuffer(), "Sample");
  EXPECT_STREQ(world->GetCampaignPath().GetBuffer(), "Campaign/Sample/");
  yarvo::kernel::cl_String location;
  EXPECT_TRUE(world->GetValueString("File Location", location));
  EXPECT_STREQ(location.GetBuffer(), "Worlds/Sample.wld");
  // "Sample" is a map of the table: type 1, no savegame.
  EXPECT_EQ(yarvo::playcore::cl_DualMap::GetInstance()->GetMapType(), 1);
  EXPECT_FALSE(yarvo::playcore::cl_DualMap::GetInstance()->IsSaveGame());
  cl_WorldPrepare preparer;
  preparer.Init(world);
  EXPECT_STREQ(preparer.GetCampaignScript().GetBuffer(), "Campaign/Sample/Sample.lua");
  EXPECT_STREQ(preparer.GetDefaultScript().GetBuffer(), "Campaign/DefaultCampaign.lua");
}

TEST_F(WorldPrepareTest, TheMapsTableMarksMapsAndSavegames) {
  struct st_Case {
    char const* path;
    int mapType;  // expected (0 before the call)
    bool mark;
  };
  // The table lists "Sample" and then "charactercreation": a match that is not the last row
  // compared still makes a map.
  st_Case const cases[] = {
      {"Worlds/Sample.wld", 1, false},
      {"Worlds/charactercreation.wld", 1, false},
      {"Savegames/Autosave.wld", 0, true},
      {"Worlds/sample.wld", 0, true},  // names compare with case
  };
  Scripts();
  StartWorld();
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.path);
    yarvo::playcore::cl_DualMap::GetInstance()->SetMapType(0);
    yarvo::playcore::cl_DualMap::GetInstance()->SetSaveGame(!c.mark);
    yarvo::kernel::cl_String error;
    cl_WorldPrepare::LoadWorld(c.path, error);
    EXPECT_EQ(yarvo::playcore::cl_DualMap::GetInstance()->GetMapType(), c.mapType);
    EXPECT_EQ(yarvo::playcore::cl_DualMap::GetInstance()->IsSaveGame(), c.mark);
  }
}

// ---- campaign functions

TEST_F(WorldPrepareTest, ACampaignFunctionSucceedsUnlessItFailsWithAText) {
  WriteScript("Campaign/Test/Test.lua",
              "function Nothing() end\n"
              "function Empty() return '' end\n"
              "function Text() return 'no towns' end\n"
              "function Number() return 3 end\n"
              "function Fails() NoSuchFunction() end\n"
              "function Both() ran = 'campaign' end\n");
  WriteScript("Campaign/DefaultCampaign.lua",
              "function Both() ran = 'default' end\n"
              "function OnlyDefault() return '' end\n",
              true);
  struct st_Case {
    char const* function;
    bool result;
    yarvo::services::en_LogLevel level;
    char const* line;  // null: no line of the result
    char const* file;  // where it ran (null: it did not)
  };
  st_Case const cases[] = {
      {"Nothing", true, EN_LOG_LEVEL_INFO, "Function finished succesfully",
       "Campaign/Test/Test.lua"},
      {"Empty", true, EN_LOG_LEVEL_INFO, "Function succsesfully finished",
       "Campaign/Test/Test.lua"},
      {"Text", false, EN_LOG_LEVEL_ERROR, "Function returns: no towns", "Campaign/Test/Test.lua"},
      {"Number", true, EN_LOG_LEVEL_INFO, "Function finished succesfully",
       "Campaign/Test/Test.lua"},
      {"Fails", false, EN_LOG_LEVEL_ERROR, "Error executing function", "Campaign/Test/Test.lua"},
      {"Both", true, EN_LOG_LEVEL_INFO, "Function finished succesfully", "Campaign/Test/Test.lua"},
      {"OnlyDefault", true, EN_LOG_LEVEL_INFO, "Function succsesfully finished",
       "Campaign/DefaultCampaign.lua"},
      {"Missing", true, EN_LOG_LEVEL_INFO, nullptr, nullptr},
  };
  Scripts();
  cl_OrvelWorld& world = StartWorld();
  world.SetCampaign("Test", "Campaign/Test/");
  cl_WorldPrepare preparer;
  preparer.Init(&world);
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.function);
    cl_LogCapture log;
    EXPECT_EQ(preparer.RunScript(c.function, {}, nullptr), c.result);
    bool found = false;
    for (auto const& record : log.GetRecords()) {
      found = found || (c.line && record.m_Text == c.line && record.m_Level == c.level &&
                        record.m_Channel == "Campaign-Init");
    }
    EXPECT_EQ(found, c.line != nullptr);
    std::string const calling =
        c.file ? std::string("Calling ") + c.function + " in scriptfile " + c.file : "";
    EXPECT_EQ(log.Contains(EN_LOG_LEVEL_INFO, "Calling "), c.file != nullptr);
    if (c.file) {
      EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_INFO, calling.c_str()));
    }
  }
  EXPECT_TRUE(preparer.RunScript(nullptr, {}, nullptr));
}

// The set-up makes the world, so its draws are the world's: a campaign function's math.random
// takes one draw of the world's seeded generator. The camera is each player's own: its placing
// leaves the world's generator alone.
TEST_F(WorldPrepareTest, SetUpFunctionsDrawFromTheWorldsGeneratorAndTheCameraDoesNot) {
  WriteScript("Campaign/Test/Test.lua",
              "function Draw() drawn = math.random(1000000) end\n"
              "function InitCameraPosition() placed = math.random(1000000) end\n");
  Scripts();
  cl_OrvelWorld& world = StartWorld(5);
  world.SetCampaign("Test", "Campaign/Test/");
  cl_WorldPrepare preparer;
  preparer.Init(&world);
  yarvo::services::cl_Random expected;
  expected.SetState(world.GetRandom().GetState());
  EXPECT_TRUE(preparer.RunScript("Draw", {}, nullptr));
  (void)expected.Rand(1000000);
  EXPECT_EQ(world.GetRandom().GetState(), expected.GetState()) << "the draw came from elsewhere";
  preparer.InitCameraPosition();
  EXPECT_EQ(world.GetRandom().GetState(), expected.GetState());
}

// ---- the first set-up

TEST_F(WorldPrepareTest, TownsGetMarketsCourtsAndTaxesAndATownOfPublicBuildingsStaysATradingPost) {
  Scripts();
  cl_OrvelWorld& world = StartWorld();
  TwoTowns(world);
  m_pPost->SetValueInt("TurnoverTax", 7);  // a value of the map stays
  cl_WorldPrepare preparer;
  ASSERT_TRUE(preparer.Prepare(&world));

  EXPECT_FALSE(m_pTown->IsKontor());
  EXPECT_TRUE(m_pPost->IsKontor());
  for (cl_Settlement* town : {m_pTown, m_pPost}) {
    ASSERT_NE(town->GetLocalMarket(), nullptr);
    EXPECT_EQ(town->GetLocalMarket()->GetSettlement(), town);
    ASSERT_NE(town->GetCourt(), nullptr);
    EXPECT_EQ(town->GetCourt()->GetSettlement(), town);
    EXPECT_EQ(town->GetValueInt("ChurchTithe"), 4);
    EXPECT_EQ(town->GetValueInt("SeverityOfLaw"), 1);
  }
  EXPECT_EQ(m_pTown->GetValueInt("TurnoverTax"), 10);
  EXPECT_EQ(m_pPost->GetValueInt("TurnoverTax"), 7);
  // The trading post gets no offices and no shadow dynasties for them.
  EXPECT_EQ(m_pPost->GetOfficeTree(), nullptr);
  ASSERT_NE(m_pTown->GetOfficeTree(), nullptr);
  int offices = 0;
  cl_OfficeTree* tree = m_pTown->GetOfficeTree();
  for (unsigned level = 0; level <= tree->GetMaxOfficeLevel(); ++level) {
    if (cl_OfficeLevel* row = tree->GetOfficeLevel(level))
      offices += static_cast<int>(row->GetOfficeCnt());
  }
  EXPECT_EQ(CountDynasties(false, true), offices);
  // One player (no "PlayerCnt": 1) and three computer dynasties (PlayerCount 4 by default).
  EXPECT_EQ(CountDynasties(true, false), 1);
  EXPECT_EQ(CountDynasties(false, false), 3);
}

TEST_F(WorldPrepareTest, ComputerDynastiesFillThePlayerCount) {
  struct st_Case {
    int playerCount;  // "OPTIONS"/"PlayerCount", -1: not set (4)
    int humans;       // "PlayerCnt", -1: not set (1)
    int computers;
  };
  st_Case const cases[] = {{4, 2, 2}, {4, 5, 0}, {-1, -1, 3}, {2, 1, 1}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.playerCount) + " " + std::to_string(c.humans));
    Scripts();
    cl_OrvelWorld& world = StartWorld();
    if (c.playerCount >= 0) m_pGame->m_Settings["OPTIONS/PlayerCount"] = c.playerCount;
    if (c.humans >= 0) world.SetValueInt("PlayerCnt", c.humans);
    m_pTerrain = nullptr;
    TwoTowns(world);
    cl_WorldPrepare preparer;
    ASSERT_TRUE(preparer.Prepare(&world));
    EXPECT_EQ(CountDynasties(true, false), c.humans >= 0 ? c.humans : 1);
    EXPECT_EQ(CountDynasties(false, false), c.computers);
  }
}

TEST_F(WorldPrepareTest, TheSetUpStopsWhereTheWorldOrTheCampaignFails) {
  struct st_Case {
    char const* what;
    char const* campaign;        // the campaign's script
    std::vector<int> firstTown;  // null world: no town at all
    bool dynasties;              // dynasties were made before the stop
  };
  st_Case const cases[] = {
      {"no town", "", {}, false},
      {"no market in the first town", "", {kHut, kBakery}, false},
      {"Prepare fails", "function Prepare() return 'not today' end\n", {kMarket, kHut}, false},
      {"a player's dynasty fails",
       "function CreatePlayerDynasty() return 'no' end\n",
       {kMarket, kHut},
       false},
      {"Start fails", "function Start() return 'later' end\n", {kMarket, kHut}, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    WriteScript("Campaign/Stop/Stop.lua", c.campaign);
    Scripts();
    cl_OrvelWorld& world = StartWorld();
    world.SetCampaign("Stop", "Campaign/Stop/");
    m_pTerrain = nullptr;
    if (!c.firstTown.empty()) Town(world, {0, 0, 0}, c.firstTown);
    cl_WorldPrepare preparer;
    EXPECT_FALSE(preparer.Prepare(&world));
    EXPECT_EQ(!Dynasties().empty(), c.dynasties);
  }
}

TEST_F(WorldPrepareTest, AStaticWorldKeepsItsTownsAndPlayerDescriptionsAsTheyAre) {
  Scripts();
  cl_OrvelWorld& world = StartWorld();
  TwoTowns(world);
  world.SetStaticWorld(true);
  Describe(0);
  m_pGame->m_Settings["GAME/CreateBard"] = 1;
  size_t const sims = Sims().size();
  cl_WorldPrepare preparer;
  ASSERT_TRUE(preparer.Prepare(&world));
  EXPECT_EQ(m_pTown->GetCourt(), nullptr);
  EXPECT_EQ(m_pTown->GetLocalMarket(), nullptr);
  EXPECT_TRUE(Dynasties().empty());
  EXPECT_EQ(Sims().size(), sims);
  EXPECT_NE(m_pGame->FindChild("PlayerDesc0"), nullptr);
}

TEST_F(WorldPrepareTest, ThePlayersCharacterComesFromItsDescriptionAndItsPeerPlaysItsDynasty) {
  Scripts();
  cl_OrvelWorld& world = StartWorld();
  world.SetValueInt("PlayerCnt", 1);
  world.SetValueString("PlayerName0", "Ada");
  TwoTowns(world);
  cl_PlayerCharacterDesc* desc = Describe(0);
  desc->m_Desc.m_Class = 3;
  desc->m_Desc.m_Male = false;
  desc->m_FirstName = "Ada";
  desc->m_LastName = "Lindqvist";
  desc->SetValueInt("Color", 99);   // out of range: the player's index stays its colour
  desc->SetValueInt("PeerID", -7);  // out of range: no peer
  desc->SetValueInt("Team", 2);
  Describe(5);  // every description goes once the set-up is done
  cl_WorldPrepare preparer;
  ASSERT_TRUE(preparer.Prepare(&world));
  EXPECT_EQ(m_pGame->FindChild("PlayerDesc0"), nullptr);
  EXPECT_EQ(m_pGame->FindChild("PlayerDesc5"), nullptr);

  cl_Dynasty* local = world.GetLocalPlayerDynasty();
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->IsPlayer());
  EXPECT_EQ(local->GetNetworkPeerID(), 0xFFFFFFFFu);
  ASSERT_GE(local->GetMemberCount(), 1);
  cl_Sim* head = local->GetMember(0);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->GetFirstName(), yarvo::kernel::cl_UnicodeString("Ada"));
  EXPECT_EQ(head->GetLastName(), yarvo::kernel::cl_UnicodeString("Lindqvist"));
  EXPECT_FALSE(head->IsMale());
  EXPECT_EQ(head->GetClass(), 3);
  // The model wears the description's look; no render model has taken it yet.
  cl_CharacterModel* model = head->GetCharacterModel();
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->GetDesc().m_Male);
  EXPECT_EQ(model->GetDesc().m_Class, 3);
  EXPECT_TRUE(model->GetDesc().m_Changed);
}

TEST_F(WorldPrepareTest, WithoutADescriptionTheCharacterIsOfClassTwoFromTheUserSettings) {
  Scripts();
  cl_OrvelWorld& world = StartWorld();
  cl_Sim* sim = cl_WorldPrepare::CreatePlayerCharacter(&world, nullptr);
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(sim->GetClass(), 2);
}

// The look a player kept in the user settings ("UserConfig") comes back on the character made
// without a description; the codes of the colours decode on the hair ranges.
TEST_F(WorldPrepareTest, WithoutADescriptionTheCharacterWearsTheLookOfTheUserSettings) {
  Scripts();
  cl_OrvelWorld& world = StartWorld();
  m_pGame->m_FloatSettings["UserConfig/m_Thickness"] = 0.25f;
  for (auto const& [key, value] : std::vector<std::pair<char const*, int>>{{"m_HairID", 3},
                                                                           {"m_HatID", 1},
                                                                           {"m_BeardID", 2},
                                                                           {"m_VoiceID", 3},
                                                                           {"m_HairColor", 150},
                                                                           {"m_BeardColor", 305}})
    m_pGame->m_Settings[std::string("UserConfig/") + key] = value;

  cl_Sim* sim = cl_WorldPrepare::CreatePlayerCharacter(&world, nullptr);
  ASSERT_NE(sim, nullptr);
  ASSERT_NE(sim->GetCharModel(), nullptr);
  cl_CharacterDesc const& look = sim->GetCharModel()->GetDesc();
  EXPECT_EQ(look.m_Thickness, 0.25f);
  EXPECT_EQ(look.m_HairID, 3);
  EXPECT_EQ(look.m_HatID, 1);
  EXPECT_EQ(look.m_BeardID, 2);
  EXPECT_EQ(look.m_VoiceID, 3);
  EXPECT_EQ(cl_CharacterDesc::TranslateHairColor(look.m_HairColor), 150);
  EXPECT_EQ(cl_CharacterDesc::TranslateHairColor(look.m_BeardColor), 305);
  EXPECT_TRUE(look.m_Changed);
}

// Character creation packs the character into a description; another peer reads the look's
// record and the character data's bytes into its own description, and the set-up there makes
// the same character: look, names and skills.
TEST_F(WorldPrepareTest, ADescriptionHandedOverByItsRecordMakesTheSameCharacter) {
  Scripts();
  cl_OrvelWorld& world = StartWorld();
  cl_Sim* made = cl_Sim::Create(&world, nullptr, -1, 0, 0, 3);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetCharModel(), nullptr);
  made->GetCharacterSystem()->SetSkillValue(1, 7);
  cl_PlayerCharacterDesc packed;
  packed.m_spCharacterData = new yarvo::services::cl_MemStream();
  ASSERT_TRUE(made->GetCharacterSystem()->SaveMem(packed.m_spCharacterData));
  packed.m_Desc = made->GetCharModel()->GetDesc();
  packed.m_Desc.m_HandModel[1] = "objects/Torch.nif";
  packed.m_FirstName = "Ada";
  packed.m_LastName = "Lindqvist";

  yarvo::services::cl_MemStream wire;
  packed.m_Desc.Save(wire);
  wire.SetMode(yarvo::kernel::EN_STREAM_READ);
  wire.Seek(0);
  cl_PlayerCharacterDesc* received = Describe(0);
  ASSERT_TRUE(received->m_Desc.Load(wire));
  received->m_spCharacterData = new yarvo::services::cl_MemStream(
      packed.m_spCharacterData->GetData(), packed.m_spCharacterData->GetSize());
  received->m_FirstName = packed.m_FirstName;
  received->m_LastName = packed.m_LastName;

  cl_Sim* sim = cl_WorldPrepare::CreatePlayerCharacter(&world, nullptr);
  ASSERT_NE(sim, nullptr);
  EXPECT_FALSE(sim->IsMale());
  EXPECT_EQ(sim->GetClass(), 3);
  EXPECT_EQ(sim->GetFirstName(), yarvo::kernel::cl_UnicodeString("Ada"));
  EXPECT_EQ(sim->GetCharacterSystem()->GetUnmodifiedSkillValue(1), 7);
  cl_CharacterDesc const& look = sim->GetCharModel()->GetDesc();
  EXPECT_EQ(look.Compare(packed.m_Desc), EN_COMPARE_EQUAL);
  EXPECT_EQ(look.m_ModelID, packed.m_Desc.m_ModelID);
  EXPECT_EQ(look.m_VoiceID, packed.m_Desc.m_VoiceID);
  EXPECT_EQ(look.m_HandModel[1], "objects/Torch.nif");
}

TEST_F(WorldPrepareTest, TheBardComesOnlyWhenTheSettingAsksForHim) {
  for (int const bard : {0, 1}) {
    SCOPED_TRACE(bard);
    Scripts();
    cl_OrvelWorld& world = StartWorld();
    m_pTerrain = nullptr;
    TwoTowns(world);
    // The bard's settlement is the world generator's draw, made after the campaign's scripts have
    // drawn theirs: a hut at the trading post too, so that either settlement has a home for him.
    ASSERT_NE(cl_Building::Create({6000, 0, 900}, {0, 0, 0}, &world, m_pPost, kHut), nullptr);
    m_pGame->m_Settings["GAME/CreateBard"] = bard;
    cl_WorldPrepare preparer;
    ASSERT_TRUE(preparer.Prepare(&world));
    cl_Sim* found = nullptr;
    for (cl_Sim* sim : Sims()) {
      if (sim->GetFirstName() == yarvo::kernel::cl_UnicodeString("Jorvan")) found = sim;
    }
    EXPECT_EQ(found != nullptr, bard == 1);
    if (!found) continue;
    // Beamed into a hut, which has no rooms: he stands at its door, nearer to it than to any
    // other building.
    cl_Building* nearest = nullptr;
    float best = 0.0f;
    if (auto* list = world.GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs))) {
      for (cl_OrvelObject* object : *list) {
        auto* building = yarvo::DynamicCast<cl_Building>(object);
        float const distance =
            building ? (building->GetPosition() - found->GetPosition()).Scalar() : 0.0f;
        if (building && (!nearest || distance < best)) {
          nearest = building;
          best = distance;
        }
      }
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->GetProto(), kHut);
    EXPECT_EQ(found->GetLastName(), yarvo::kernel::cl_UnicodeString("van der Durazud"));
    EXPECT_FALSE(found->CanBeHired(static_cast<cl_Dynasty*>(nullptr)));
    EXPECT_EQ(found->GetDynasty(), nullptr);
  }
}

TEST_F(WorldPrepareTest, AWorkingPlaceCheckCountsOwnedWorkshopsAndMakesNothingItCannotPlace) {
  struct st_Case {
    char const* what;
    int type;
    int wanted;
    bool owned;  // the bakery belongs to a dynasty
    bool result;
  };
  st_Case const cases[] = {
      {"none wanted", kBakeryType, 0, false, true},
      {"an owned bakery is enough", kBakeryType, 1, true, true},
      {"two wanted, one owned and nowhere to build", kBakeryType, 2, true, false},
      {"no such workshop and no prototype", 99, 1, false, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Scripts();
    cl_OrvelWorld& world = StartWorld();
    m_pTerrain = nullptr;
    cl_Settlement* town = Town(world, {0, 0, 0}, {kMarket, kBakery});
    ASSERT_NE(town, nullptr);
    if (c.owned) {
      cl_Dynasty* owner = cl_Dynasty::Create(&world, -1, false, false);
      cl_Sim* head = cl_Sim::Create(&world, nullptr, -1, -1, 0, 0);
      ASSERT_TRUE(owner && head && owner->AddMember(*head));
      std::vector<cl_Building*> bakeries;
      town->GetBuildings(2, kBakeryType, -1, -1, FILTER_IGNORE, bakeries);
      ASSERT_EQ(bakeries.size(), 1u);
      ASSERT_TRUE(bakeries[0]->Buy(head, BM_STARTUP));
    }
    size_t const dynasties = Dynasties().size();
    size_t const buildings =
        static_cast<size_t>(town->GetBuildingsCount(0, 0, -1, -1, FILTER_IGNORE, false));
    cl_WorldPrepare preparer;
    preparer.Init(&world);
    EXPECT_EQ(preparer.AICheckWorkingPlace(town, c.type, c.wanted), c.result);
    EXPECT_EQ(Dynasties().size(), dynasties);
    EXPECT_EQ(static_cast<size_t>(town->GetBuildingsCount(0, 0, -1, -1, FILTER_IGNORE, false)),
              buildings);
  }
  EXPECT_FALSE(cl_WorldPrepare().AICheckWorkingPlace(nullptr, kBakeryType, 1));
}

// ---- the world creator

TEST_F(WorldPrepareTest, TheWorldCreatorMakesAWorldHeadless) {
  StartWorld();
  cl_SmartPointer<cl_WorldCreator> creator = new cl_WorldCreator();
  EXPECT_FALSE(creator->Exit());
  // Headless, without a renderer, the terrain makes its ground in a world nobody draws, and the
  // world is played on it.
  EXPECT_TRUE(creator->Init(m_pGame));
  EXPECT_TRUE(creator->IsInitialised());
  EXPECT_TRUE(creator->Exit());
}

}  // namespace
}  // namespace worldpreparetest
