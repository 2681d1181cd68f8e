// The world root's life: sub-objects made by class name, the game start of loaded, editor and
// new worlds, the exit, the session values and the user's configuration file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "SimFixture.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/PresetManager.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/Command.h"
#include "playcore/GameModule.h"
#include "playcore/SimObject.h"
#include "services/SyncLogger.h"

namespace worldtest {
namespace {

std::vector<std::string>& Steps() {
  static std::vector<std::string> steps;
  return steps;
}

// A game object that notes its game start.
class cl_StartingObject : public cl_OrvelObject {
 public:
  void GameStart() override { Steps().push_back("object " + std::to_string(GetID())); }
};

// The world preparer of a later part of the game, as a double: notes each call and prepares as
// told.
bool g_PrepareResult = true;
class cl_PrepareDouble : public cl_WorldPrepare {
 public:
  bool Init(cl_OrvelWorld*) override {
    Steps().push_back("init");
    return true;
  }
  bool Prepare(cl_OrvelWorld*) override {
    Steps().push_back("prepare");
    return g_PrepareResult;
  }
  bool RunScript(char const* function, std::vector<services::cl_Variant> const&,
                 char const*) override {
    Steps().push_back(std::string("script ") + function);
    return true;
  }
};
cl_Root* MakePrepareDouble() { return new cl_PrepareDouble(); }

class OrvelWorldTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    Steps().clear();
    g_PrepareResult = true;
    m_SavedCreate = cl_WorldPrepare::m_cs.m_CreateFunc;
    cl_WorldPrepare::m_cs.m_CreateFunc = &MakePrepareDouble;
  }
  void TearDown() override {
    cl_WorldPrepare::m_cs.m_CreateFunc = m_SavedCreate;
    playcore::cl_SimWorld::SetEditor(false);
    services::cl_SyncLogger::GetInstance()->SetActive(false);
    services::cl_SyncLogger::SetGlobalActive(false);
    OrvelWorldFixture::TearDown();
  }
  fn_CreateInstance m_SavedCreate = nullptr;
};

// The sync log entries of one type, as "value@line".
std::vector<std::string> SyncEntries(int wanted) {
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  std::vector<std::string> out;
  for (int id = sync->GetFirstHeldID(); id <= sync->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    if (sync->GetLog(id, type, value, file, line) && type == wanted)
      out.push_back(std::to_string(value) + "@" + std::to_string(line));
  }
  return out;
}

TEST_F(OrvelWorldTest, GameStartOfLoadedEditorAndNewWorlds) {
  struct st_Case {
    char const* m_Name;
    bool m_Prepared;
    bool m_Editor;
    bool m_PrepareResult;
    bool m_Result;
    int m_Difficulty;
    std::vector<std::string> m_Sync;
    std::vector<std::string> m_Steps;
    int m_EditorObjects;
  };
  std::vector<st_Case> const cases = {
      // A saved game: difficulty and its sync entry only.
      {"loaded", true, false, true, true, 3, {"3@252"}, {}, 0},
      // The editor makes its node and touches no difficulty.
      {"editor", false, true, true, true, 2, {}, {}, 1},
      // A new game: prepared, then every object's start, then the campaign's "GameStart".
      {"new",
       false,
       false,
       true,
       true,
       3,
       {"3@252"},
       {"init", "prepare", "object 7", "object 8", "script GameStart"},
       0},
      {"prepare fails", false, false, false, false, 3, {"3@252"}, {"init", "prepare"}, 0},
  };
  m_spGame->SetSettingInt("OPTIONS", "OpponentDifficulty", 3);
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());
    cl_SmartPointer<cl_StartingObject> first = new cl_StartingObject();
    cl_SmartPointer<cl_StartingObject> second = new cl_StartingObject();
    first->SetID(7);
    second->SetID(8);
    world->Attach(first);
    world->Attach(second);
    world->SetWorldPrepared(c.m_Prepared);
    playcore::cl_SimWorld::SetEditor(c.m_Editor);
    g_PrepareResult = c.m_PrepareResult;
    Steps().clear();
    services::cl_SyncLogger::SetGlobalActive(true);
    services::cl_SyncLogger::GetInstance()->SetActive(true);
    services::cl_SyncLogger::GetInstance()->Reset();

    EXPECT_EQ(world->GameStart(), c.m_Result);
    EXPECT_TRUE(world->GameStart());  // a second start finds the world prepared (or in the editor)
    EXPECT_EQ(world->GetDifficulty(), c.m_Difficulty);
    std::vector<std::string> sync = c.m_Sync;
    if (!c.m_Sync.empty()) sync.push_back(c.m_Sync.front());  // the second start logs again
    EXPECT_EQ(SyncEntries(13), sync);
    EXPECT_EQ(Steps(), c.m_Steps);
    EXPECT_TRUE(world->IsWorldPrepared() || c.m_Editor);
    int editorObjects = 0;
    for (int i = 0; i < world->GetChildCnt(); ++i) {
      kernel::cl_CoreNode* child = world->GetChildAt(i);
      editorObjects +=
          child && child->GetName() && std::string(child->GetName()) == "EditorObjects";
    }
    EXPECT_EQ(editorObjects, c.m_EditorObjects);
    world->Detach(first);
    world->Detach(second);
    world->Exit();
  }
}

TEST_F(OrvelWorldTest, NewGameWithoutAPreparerOfThisBuildStillStarts) {
  cl_WorldPrepare::m_cs.m_CreateFunc = nullptr;
  services::cl_LogCapture log;
  EXPECT_TRUE(m_spWorld->GameStart());
  EXPECT_TRUE(m_spWorld->IsWorldPrepared());
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_INFO, "no cl_WorldPrepare in this build"));
}

TEST_F(OrvelWorldTest, PresetManagerIsMadeOnceThenReused) {
  ASSERT_TRUE(m_spWorld->InitPhysicsData());
  kernel::cl_CoreNode* made = m_spWorld->FindChild("PresetManager");
  ASSERT_NE(made, nullptr);
  auto* manager = yarvo::DynamicCast<cl_PresetManager>(made);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->IsInitialised());
  EXPECT_EQ(m_spWorld->GetPresetManager(), made);
  m_spWorld->InitPhysicsData();
  EXPECT_EQ(m_spWorld->FindChild("PresetManager"), made);
  EXPECT_EQ(m_spWorld->GetPresetManager(), made);
  int presets = 0;
  for (int i = 0; i < m_spWorld->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = m_spWorld->GetChildAt(i);
    presets += child && child->GetName() && std::string(child->GetName()) == "PresetManager";
  }
  EXPECT_EQ(presets, 1);
}

TEST_F(OrvelWorldTest, FollowMeAsksForObjectOneUntilItIsMissing) {
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  EXPECT_EQ(world->GetFollowMe(), nullptr);  // no object 1: the camera follows nobody from now on
  cl_SmartPointer<playcore::cl_SimObject> one = new playcore::cl_SimObject();
  one->SetID(1);
  world->AttachObject(*one);
  EXPECT_EQ(world->GetFollowMe(), nullptr);

  // The initialised world's first object is its "Players" node, object 1.
  playcore::cl_SimObject* followed = m_spWorld->GetFollowMe();
  ASSERT_NE(followed, nullptr);
  EXPECT_EQ(followed->GetID(), 1);
  EXPECT_STREQ(followed->GetName(), "Players");
}

TEST_F(OrvelWorldTest, ExitDetachesStatisticsAndTellsTheHudBeforeTheObjectsGo) {
  // What the game and the world hold when the notice reaches the HUD.
  std::vector<std::string> seen;
  cl_SmartPointer<huddouble::cl_HudDouble> hud = huddouble::cl_HudDouble::Attach(*m_spGame);
  hud->m_OnCommand = [&](playcore::cl_Command& command) {
    std::ostringstream line;
    line << "Type " << command.GetValueInt("Type") << " statistics "
         << (m_spGame->GetModuleByName("StatisticsCtrl") ? "attached" : "detached") << " dead men "
         << m_spWorld->GetDeadMen().size() << " objects " << m_spWorld->GetObjectCount();
    seen.push_back(line.str());
  };
  ASSERT_NE(m_spGame->GetModuleByName("StatisticsCtrl"), nullptr);
  ASSERT_EQ(cl_OrvelWorld::GetHud(), hud.Get());
  cl_SmartPointer<playcore::cl_SimObject> dead = new playcore::cl_SimObject();
  dead->SetID(40);
  m_spWorld->GetDeadMen()[40] = dead;

  EXPECT_TRUE(m_spWorld->Exit());
  // The world's own children ("Players" and "Scenario") are still there.
  EXPECT_EQ(seen, (std::vector<std::string>{"Type 42 statistics detached dead men 0 objects 2"}));
  EXPECT_EQ(m_spGame->GetModuleByName("StatisticsCtrl"), nullptr);
  EXPECT_EQ(m_spWorld->GetObjectByID(40), nullptr);
  EXPECT_EQ(m_spWorld->GetObjectCount(), 0);
}

TEST_F(OrvelWorldTest, ExitWithoutHudOrStatistics) {
  EXPECT_EQ(cl_OrvelWorld::GetHud(), nullptr);
  m_spGame->DetachModule("StatisticsCtrl");
  EXPECT_TRUE(m_spWorld->Exit());
}

// Settings that change the simulation are the session's: fixed from the host's settings when
// its world is made, carried with the world, and read from there by every peer that loads it.
TEST_F(OrvelWorldTest, SessionValuesComeWithTheWorldNotFromThePeersSettings) {
  m_spGame->SetSettingInt("GAME", "CollisionAvoidance", 0);
  m_spGame->SetSettingInt("GAME", "VehiclesNeedDriver", 0);
  m_spGame->SetSettingInt("GAME", "UseCollisionBuildings", 1);
  m_spGame->SetSettingFloat("GAME", "ObjectsHaveXHitpoints", 250.0f);
  m_spGame->SetSettingInt("OPTIONS", "OpponentDifficulty", 4);
  m_spGame->SetSettingInt("GAME", "PlayerHasTotalControl", 1);
  cl_SmartPointer<cl_OrvelWorld> host = new cl_OrvelWorld();
  host->SetRenderable(false);
  ASSERT_TRUE(host->Init());
  EXPECT_FALSE(cl_OrvelWorld::s_bCollisionAvoidance);
  EXPECT_FALSE(cl_OrvelWorld::s_bVehiclesNeedDriver);
  EXPECT_TRUE(cl_OrvelWorld::s_bUseCollisionBuildings);
  EXPECT_EQ(cl_OrvelWorld::s_fObjectsHaveXHitpoints, 250.0f);
  host->SetWorldPrepared(true);
  host->GameStart();
  EXPECT_EQ(host->GetDifficulty(), 4);

  // Another peer, with settings of its own, loads the host's world.
  m_spGame->SetSettingInt("GAME", "CollisionAvoidance", 1);
  m_spGame->SetSettingInt("GAME", "VehiclesNeedDriver", 1);
  m_spGame->SetSettingInt("GAME", "UseCollisionBuildings", 0);
  m_spGame->SetSettingFloat("GAME", "ObjectsHaveXHitpoints", 10.0f);
  m_spGame->SetSettingInt("OPTIONS", "OpponentDifficulty", 0);
  cl_OrvelWorld::s_bCollisionAvoidance = true;
  cl_OrvelWorld::s_bVehiclesNeedDriver = true;
  cl_OrvelWorld::s_fObjectsHaveXHitpoints = -1.0f;
  cl_SmartPointer<cl_OrvelWorld> joined = simtest::RoundTrip<cl_OrvelWorld>(*host);
  ASSERT_TRUE(joined);
  joined->ReadSessionSettings();
  EXPECT_FALSE(cl_OrvelWorld::s_bCollisionAvoidance);
  EXPECT_FALSE(cl_OrvelWorld::s_bVehiclesNeedDriver);
  EXPECT_TRUE(cl_OrvelWorld::s_bUseCollisionBuildings);
  EXPECT_EQ(cl_OrvelWorld::s_fObjectsHaveXHitpoints, 250.0f);
  joined->SetWorldPrepared(true);
  joined->GameStart();
  EXPECT_EQ(joined->GetDifficulty(), 4);
  // No peer's settings hand it control over every object.
  EXPECT_FALSE(cl_OrvelWorld::s_bPlayerHasTotalControl);
  joined->Exit();
  host->Exit();

  // A later session without the override gives the objects their own hit points again.
  m_spGame->SetSettingFloat("GAME", "ObjectsHaveXHitpoints", -1.0f);
  cl_SmartPointer<cl_OrvelWorld> next = new cl_OrvelWorld();
  next->ReadSessionSettings();
  EXPECT_EQ(cl_OrvelWorld::s_fObjectsHaveXHitpoints, -1.0f);
  cl_OrvelWorld::s_bCollisionAvoidance = true;
  cl_OrvelWorld::s_bVehiclesNeedDriver = true;
  cl_OrvelWorld::s_bUseCollisionBuildings = false;
}

TEST_F(OrvelWorldTest, UserConfigGoesToTheWriteRoot) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  cl_SmartPointer<kernel::cl_CoreNode> gfx = new kernel::cl_CoreNode();
  gfx->SetValueInt("ShowAnimals", 128);
  ASSERT_TRUE(core->RegisterNode(*gfx, "\\Settings\\GFX"));
  bool const saved = cl_OrvelWorld::SaveUserConfig();
  core->UnregisterNode(*gfx);
  if (core->FindNode("\\Settings")) core->UnregisterNode("\\Settings");
  ASSERT_TRUE(saved);
  std::filesystem::path const file = m_Root / "user" / "UserConfig.ini";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(m_Root / "data" / "UserConfig.ini"));
  std::ifstream in(file);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[GFX]"), std::string::npos);
  EXPECT_NE(text.find("ShowAnimals"), std::string::npos);
}

}  // namespace
}  // namespace worldtest
