// The computer players' driver at work in a world that made it: which dynasties each of the 16
// slots plans, how the pause is set, the numbers of plan runs, when the execution record is kept
// and when renewed, and what the driver's record keeps across a savegame. The plan tree is the
// test's own, written beneath the test's data root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "NoWorldPreparer.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AITree.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimulationController.h"
#include "services/MemStream.h"

namespace dynastytest {
namespace {

// A savegame as the game writes it, uncompressed so that a difference shows where it lies.
constexpr unsigned kPlain =
    yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS;

// The game's plan for "Tally.lua": it notes whom it planned for, the run's number and the
// execution record it ran in, and succeeds or fails as the test says.
class cl_AIPlan_Tally : public playcore::cl_AIPlan {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_AIPlan_Tally"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }
  float GetWeight(playcore::cl_AIPlanExecute& /*record*/) override { return 1.0f; }
  // The dynasty and the run's number come from the data holder of the script context, the same
  // place where a plan script would find them. The record's address is noted so that tests can
  // tell whether two runs shared one.
  bool Execute(playcore::cl_AIPlanExecute& record) override {
    playcore::cl_AliasDataHolder* holder = record.GetScriptContext()->GetDataHolder();
    ms_Runs.push_back(
        {yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(holder->GetAlias("dynasty"))),
         holder->GetDataFloat("AIPlanUniqueNumber"), &record});
    return ms_Succeed;
  }
  struct st_Run {
    cl_Dynasty* m_pDynasty;
    float m_Number;
    // A plain pointer that doesn't keep the record alive; the tests compare it and don't read
    // through it.
    playcore::cl_AIPlanExecute* m_pRecord;
  };
  // Both are static because the driver makes the plan objects and the tests never hold one. They
  // outlive a test, so SetUp and TearDown reset the list.
  static inline std::vector<st_Run> ms_Runs;
  static inline bool ms_Succeed = true;
};
YARVO_IMPLEMENT_CLASS(cl_AIPlan_Tally, playcore::cl_AIPlan, 0)

// A driver whose record is as class version 1 wrote it: nothing at all.
class cl_OldDriver : public cl_AI {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldDriver"; }
  char const* NameOfBaseClass() const override { return "cl_AI"; }
  // Neither the driver's part nor that of its bases is written, yet the save counts as successful.
  bool Save(kernel::cl_SerializeStream& /*stream*/) override { return true; }
};
YARVO_IMPLEMENT_CLASS(cl_OldDriver, cl_AI, 0)

class AIDriverRun : public DynastyFixture {
 protected:
  std::string MoreSql() const override {
    return "CREATE TABLE AICharacterType (id INTEGER PRIMARY KEY, name TEXT, is_fixed_value "
           "INTEGER, "
           "fixed_value REAL);\n"
           "INSERT INTO AICharacterType VALUES (0, 'Steady', 1, 1.0);\n"
           "INSERT INTO AICharacterType VALUES (1, 'Trader', 0, 0.0);\n";
  }
  void SetUp() override {
    DynastyFixture::SetUp();
    // The plan file has to be there before StartGame, because the driver builds its trees from the
    // files when it is made.
    Write("scripts/ai/BaseTree/Tally.lua");
    cl_AIPlan_Tally::ms_Runs.clear();
    cl_AIPlan_Tally::ms_Succeed = true;
  }
  void TearDown() override {
    // The class version is shared by the whole process. Restoring it here covers a test that ended
    // between changing it and putting it back.
    cl_AI::m_cs.m_ClassVersion = m_DriverVersion;
    cl_AIPlan_Tally::ms_Runs.clear();
    DynastyFixture::TearDown();
  }
  void Write(std::string const& path) {
    std::filesystem::path const file = m_Root / "data" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "function Weight() return 1 end\nfunction Execute() return true end\n";
  }
  // The world's own driver, made by its game start as a new game makes it.
  cl_AI* StartGame() {
    {
      // The inner block limits this object to the game start, so it no longer acts on what the
      // test does afterwards.
      worldprepare_testing::cl_NoWorldPreparer const noSetUp;
      m_spWorld->GameStart();
    }
    auto* driver = DynamicCast<cl_AI>(static_cast<cl_Root*>(m_spWorld->GetAI()));
    EXPECT_NE(driver, nullptr);
    return driver;
  }
  std::vector<cl_Dynasty*> Computers(int count) {
    std::vector<cl_Dynasty*> made;
    for (int i = 0; i < count; ++i) made.push_back(NewDynasty(false));
    return made;
  }
  // Hands out the planned dynasties in order and empties the list, so the next call sees only
  // later runs. Anything else needed from the runs must be read first.
  static std::vector<cl_Dynasty*> Planned() {
    std::vector<cl_Dynasty*> planned;
    for (auto const& run : cl_AIPlan_Tally::ms_Runs) planned.push_back(run.m_pDynasty);
    cl_AIPlan_Tally::ms_Runs.clear();
    return planned;
  }
  void SetSession(char const* section, char const* key, int value) {
    // A session setting is a property of the world under a name built from section and key, unlike
    // the game's own settings, which belong to one peer.
    m_spWorld->SetValueInt(
        playcore::cl_SimulationController::SessionPropertyName(section, key).c_str(), value);
  }
  static cl_SmartPointer<cl_OrvelWorld> Load(std::vector<unsigned char> const& bytes) {
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    return cl_OrvelWorld::LoadSavegame(source);
  }

  // Taken when the fixture is constructed, before a test can change the version.
  unsigned const m_DriverVersion = cl_AI::m_cs.m_ClassVersion;
};

TEST_F(AIDriverRun, EachSlotPlansTheDynastiesAtItsListPositions) {
  cl_AI* driver = StartGame();
  // With 21 dynasties the positions run from 0 to 20, enough for some slots to get two of them and
  // others one.
  std::vector<cl_Dynasty*> const dynasties = Computers(21);
  auto* list = m_spWorld->GetOrvelObjectsExact(cl_Dynasty::m_cs);
  ASSERT_TRUE(list && list->size() == 21u);
  auto at = [list](int k) {
    return yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>((*list)[k]));
  };

  // Position k belongs to slot (k + 1) % 16: positions 0 and 16 give 1, 15 gives 0, and 4 and 20
  // give 5. Slot 6 has only position 5, because its next would be 21.
  struct st_Slot {
    int slot;
    std::vector<int> positions;
  } const slots[] = {{1, {0, 16}}, {0, {15}}, {5, {4, 20}}, {6, {5}}, {15, {14}}};
  for (st_Slot const& s : slots) {
    ASSERT_TRUE(driver->Run(s.slot));
    std::vector<cl_Dynasty*> wanted;
    for (int k : s.positions) wanted.push_back(at(k));
    EXPECT_EQ(Planned(), wanted) << "slot " << s.slot;
  }

  // A dead dynasty and a player's are passed over.
  at(0)->SetDead();
  at(16)->SetPlayer(true);
  // The step still succeeds although both dynasties of this slot are skipped and nothing is
  // planned.
  ASSERT_TRUE(driver->Run(1));
  EXPECT_TRUE(Planned().empty());
}

TEST_F(AIDriverRun, EveryPlanRunGetsTheNextNumberAndSkippedDynastiesTakeNone) {
  cl_AI* driver = StartGame();
  std::vector<cl_Dynasty*> const dynasties = Computers(3);
  dynasties[1]->SetPlayer(true);
  ASSERT_EQ(driver->GetPlanCounter(), 0u);
  // Going once through the 16 slots visits each dynasty once. Of the three here the middle one is
  // a player's, so a round makes two runs, numbered 0 and 1, and the second round makes 2 and 3.
  for (int slot = 0; slot < 16; ++slot) driver->Run(slot);
  for (int slot = 0; slot < 16; ++slot) driver->Run(slot);
  std::vector<float> numbers;
  // The numbers are collected before Planned is called below, since that call empties the list.
  for (auto const& run : cl_AIPlan_Tally::ms_Runs) numbers.push_back(run.m_Number);
  EXPECT_EQ(numbers, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(Planned(),
            (std::vector<cl_Dynasty*>{dynasties[0], dynasties[2], dynasties[0], dynasties[2]}));
  EXPECT_EQ(driver->GetPlanCounter(), 4u);
}

TEST_F(AIDriverRun, AFailedChainKeepsItsRecordForTheNextAndASuccessfulOneLeavesItBehind) {
  cl_AI* driver = StartGame();
  std::vector<cl_Dynasty*> const dynasties = Computers(2);

  cl_AIPlan_Tally::ms_Succeed = false;
  // Slots 1 and 2 plan the dynasties at positions 0 and 1, so two different dynasties share the
  // record here.
  driver->Run(1);
  driver->Run(2);
  ASSERT_EQ(cl_AIPlan_Tally::ms_Runs.size(), 2u);
  playcore::cl_AIPlanExecute* const kept = cl_AIPlan_Tally::ms_Runs[0].m_pRecord;
  EXPECT_EQ(cl_AIPlan_Tally::ms_Runs[1].m_pRecord, kept) << "reset and used again";
  EXPECT_EQ(driver->GetKeptExecution(), kept);

  // A chain that runs to its leaf keeps the record with what it started.
  cl_AIPlan_Tally::ms_Succeed = true;
  // Holding the record keeps its memory in use. Otherwise a new record could get the same address,
  // and the comparison below would fail although it is a fresh one.
  cl_SmartPointer<playcore::cl_AIPlanExecute> const started = driver->GetKeptExecution();
  driver->Run(1);
  // The successful run still used the kept record; the driver lets go of it only afterwards.
  EXPECT_EQ(cl_AIPlan_Tally::ms_Runs.back().m_pRecord, kept);
  EXPECT_EQ(driver->GetKeptExecution(), nullptr);
  driver->Run(2);
  EXPECT_NE(cl_AIPlan_Tally::ms_Runs.back().m_pRecord, started.Get())
      << "the next dynasty gets a fresh one";
  EXPECT_NE(cl_AIPlan_Tally::ms_Runs.back().m_pRecord, nullptr);

  cl_AIPlan_Tally::ms_Succeed = false;
  // A failed run is needed first so that there is a kept record for the reload to drop.
  driver->Run(1);
  ASSERT_NE(driver->GetKeptExecution(), nullptr);
  driver->ReloadPlanningTree();
  EXPECT_EQ(driver->GetKeptExecution(), nullptr);
  EXPECT_NE(driver->GetPlanningTree(kernel::cl_String("BaseTree")), nullptr) << "the trees stay";
}

TEST_F(AIDriverRun, ThePauseIsTheSessionsAndTheToggleNotTheProperty) {
  // The two sources contradict each other on purpose, and both are set before the driver is made.
  SetSession("DEBUG", "AIPause", 1);
  m_spGame->SetSettingInt("DEBUG", "AIPause", 0);
  cl_AI* driver = StartGame();
  std::vector<cl_Dynasty*> const dynasties = Computers(1);
  ASSERT_TRUE(driver->IsPaused()) << "the session decides, not this peer's settings";
  EXPECT_TRUE(driver->Run(1)) << "a paused step still succeeds";
  EXPECT_TRUE(Planned().empty());

  // The toggle works on the value taken from the session, so the first press ends the pause.
  driver->TogglePause();
  EXPECT_FALSE(driver->IsPaused());
  driver->Run(1);
  EXPECT_EQ(Planned(), std::vector<cl_Dynasty*>{dynasties[0]});

  // The base's property "Pause" and its button flip the base's flag only.
  driver->SetValueInt("Pause", 1);
  // The qualified call reads the base's flag, which is separate from the one the driver goes by.
  // With the base's flag set, the run below still plans one dynasty.
  EXPECT_TRUE(driver->cl_AIBase::IsPaused());
  EXPECT_FALSE(driver->IsPaused());
  driver->Run(1);
  EXPECT_EQ(Planned().size(), 1u);
  // Two presses bring the base's flag back to where it was, and neither reaches the driver's own.
  driver->cl_AIBase::TogglePause();
  driver->cl_AIBase::TogglePause();
  EXPECT_FALSE(driver->IsPaused());

  driver->TogglePause();
  driver->Run(1);
  EXPECT_TRUE(Planned().empty());
}

TEST_F(AIDriverRun, APausedDriversHourDoesNotReachTheLabourPlanner) {
  cl_AI* driver = StartGame();
  ASSERT_NE(driver->GetAILabor(), nullptr);
  EXPECT_EQ(driver->GetAILabor(), m_spWorld->GetAILabor());
  EXPECT_EQ(driver->GetOrvelWorld(), m_spWorld.Get());
  // A player's workshop run by the planner pays its administration each hour the planner runs.
  cl_Dynasty* player = NewDynasty(true);
  cl_Building* bakery = NewBuilding(kBakery, player);
  bakery->SetReady();
  cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
  order->SetTarget(bakery->GetID());
  order->m_Code = static_cast<char>(cl_BuildingCommand::EN_CODE_AI_SETTING);
  // The parameter packs two numbers: the setting's index above the lowest byte and the value 1 in
  // it. The assertion below shows that the building unpacked them that way.
  order->m_Param = static_cast<uint32_t>(cl_AILabor::AIS_ENABLE << 8 | 1);
  bakery->ProcessCommand(*order);
  ASSERT_EQ(bakery->GetAISettings()[cl_AILabor::AIS_ENABLE], 1);
  // The change is the gap to 1000, so the starting amount doesn't matter: a player with 250 is
  // given 750.
  player->ChangeMoney(1000.0f - player->GetMoney(), "Test", true);

  driver->TogglePause();
  // In a paused hour the money stays at exactly 1000; once the pause is lifted, the same call has
  // to lower it.
  driver->PingHour();
  EXPECT_FLOAT_EQ(player->GetMoney(), 1000.0f);
  driver->TogglePause();
  driver->PingHour();
  EXPECT_LT(player->GetMoney(), 1000.0f);
}

// ---- the record

TEST_F(AIDriverRun, AWorldWithItsDriverSavesTheSameBytesAfterALoad) {
  cl_AI* driver = StartGame();
  Computers(3);
  // One round over three dynasties makes three runs, so the counter to be saved is 3 and not its
  // starting value.
  for (int slot = 0; slot < 16; ++slot) driver->Run(slot);
  // The pause is switched on so that the loaded driver shows a state a fresh one wouldn't have.
  driver->TogglePause();
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld, kPlain);

  cl_SmartPointer<cl_OrvelWorld> loaded = Load(first);
  ASSERT_TRUE(loaded);
  auto* copy = DynamicCast<cl_AI>(static_cast<cl_Root*>(loaded->GetAI()));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsPaused());
  EXPECT_EQ(copy->GetPlanCounter(), 3u);
  EXPECT_EQ(copy->GetOrvelWorld(), loaded.Get());
  EXPECT_EQ(copy->GetAILabor(), loaded->GetAILabor());
  // The name is asked for in lower case here and as "BaseTree" elsewhere, so the lookup doesn't
  // depend on case.
  EXPECT_NE(copy->GetPlanningTree(kernel::cl_String("basetree")), nullptr)
      << "the trees are built anew";
  EXPECT_EQ(copy->GetKeptExecution(), nullptr);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both savegames byte by byte.
  EXPECT_TRUE(worldsave::SaveWorld(*loaded, kPlain) == first);
  // The loaded world isn't the fixture's own, so the test ends it itself.
  loaded->Exit();
}

// Version 1 kept nothing of the driver, not even its node's name: the loaded driver is a fresh,
// nameless one that the world drops, and the game's start makes the world a new driver.
TEST_F(AIDriverRun, ARecordOfVersion1LeavesTheGameAFreshDriver) {
  cl_AI* driver = StartGame();
  auto* older = DynamicCast<cl_OldDriver>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OldDriver", nullptr)));
  ASSERT_NE(older, nullptr);
  // The real driver and its planner leave the world before the old one takes the place, so the
  // savegame holds just the one driver. RemoveObjects has to run before the save for the detached
  // objects to be gone.
  m_spWorld->DetachObject(*driver);
  m_spWorld->DetachObject(*driver->GetAILabor());
  m_spWorld->RemoveChild(*driver);
  m_spWorld->RemoveObjects();
  m_spWorld->AddChild(*older);
  // The old driver is paused although its record can't say so. The driver found after the game
  // start must not be paused, which shows that nothing of this one came through.
  older->TogglePause();
  // The lowered version applies to the save alone. It is raised again before loading, so the
  // current class meets an older record as it would in a real savegame.
  cl_AI::m_cs.m_ClassVersion = 1;
  std::vector<unsigned char> const old = worldsave::SaveWorld(*m_spWorld, kPlain);
  cl_AI::m_cs.m_ClassVersion = m_DriverVersion;

  cl_SmartPointer<cl_OrvelWorld> loaded = Load(old);
  ASSERT_TRUE(loaded);
  // The nameless driver is dropped in this step, and the checks below hold only after it.
  loaded->RemoveObjects();
  EXPECT_EQ(loaded->GetAI(), nullptr);
  EXPECT_EQ(loaded->FindChild("AIDelete"), nullptr);
  // The object's id must find nothing either, so the driver has left the world's objects as well
  // as its children.
  EXPECT_EQ(loaded->GetObjectByID(older->GetID()), nullptr);
  {
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    loaded->GameStart();
  }
  auto* fresh = DynamicCast<cl_AI>(static_cast<cl_Root*>(loaded->GetAI()));
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->IsPaused());
  EXPECT_EQ(fresh->GetPlanCounter(), 0u);
  EXPECT_NE(fresh->GetPlanningTree(kernel::cl_String("BaseTree")), nullptr);
  loaded->Exit();
}

TEST_F(AIDriverRun, ANamelessDriverIsDroppedAfterLoading) {
  cl_AI* driver = StartGame();
  auto* stray =
      DynamicCast<cl_AI>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_AI", nullptr)));
  ASSERT_NE(stray, nullptr);
  // An empty name is what marks this driver as not the world's own after loading.
  stray->SetName("");
  m_spWorld->AddChild(*stray);
  int const strayID = stray->GetID();
  // Only the world's driver is paused, which lets the last check tell which of the two was kept.
  driver->TogglePause();

  cl_SmartPointer<cl_OrvelWorld> loaded = Load(worldsave::SaveWorld(*m_spWorld, kPlain));
  ASSERT_TRUE(loaded);
  loaded->RemoveObjects();
  int drivers = 0;
  for (int i = 0; i < loaded->GetChildCnt(); ++i) {
    // The comparison adds 1 for each child that is a driver and 0 for any other.
    drivers += DynamicCast<cl_AI>(loaded->GetChildAt(i)) != nullptr;
  }
  EXPECT_EQ(drivers, 1);
  EXPECT_EQ(loaded->FindChild("AIDelete"), nullptr);
  EXPECT_EQ(loaded->GetObjectByID(strayID), nullptr) << "nor is it saved again";
  auto* kept = DynamicCast<cl_AI>(static_cast<cl_Root*>(loaded->GetAI()));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->IsPaused()) << "the world keeps its own driver";
  loaded->Exit();
}

}  // namespace
}  // namespace dynastytest
