// Towns in a saved world run on as in the world never saved: a loaded town takes the steps of
// the game object's own post-load work, is filed where the never-saved one is, and a world of
// towns saved midway and loaded runs the next hours exactly as the world that went straight on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "kernel/Core.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/SimObject.h"
#include "shellkit/LuaScriptMgr.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace objtest {

// A townsman who draws from the world's generator in every ping, so that the sync log shows who
// was pinged when and with which draw.
class cl_DrawingTownsman : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_DrawingTownsman"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  void PingMinute() override { (void)GetWorld()->WorldRand(1000, "townsman", 1); }
  void Ping5Minutes() override {
    cl_OrvelObject::Ping5Minutes();
    (void)GetWorld()->WorldRand(1000, "townsman", 2);
  }
  void PingHour() override { (void)GetWorld()->WorldRand(1000, "townsman", 3); }
};
YARVO_IMPLEMENT_CLASS(cl_DrawingTownsman, cl_OrvelObject, 0)

namespace {

using t_Bytes = std::vector<unsigned char>;

constexpr int kBread = 3;

class SettlementContinuityTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    // The states and the offices a town's tree is made of, from the data pack.
    Open(ReadData("db/State.sql") + ReadData("db/Offices.sql"));
    cl_OrvelWorld::FillProductInfo();
    m_spTerrain = AddTerrain();
  }
  void TearDown() override {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    yarvo::services::cl_SyncLogger::GetInstance()->SetActive(false);
    yarvo::services::cl_SyncLogger::GetInstance()->Reset();
    yarvo::services::cl_SyncLogger::SetGlobalActive(false);
    m_spTerrain = nullptr;
    ObjectWorldFixture::TearDown();
  }

  // The data pack's scripts, with the framework's script functions the town scripts call.
  void UseTownScripts() {
    UseDataPackScripts();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    auto* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
    core->RegisterNode(*scripts, "\\ScriptMgr");
  }

  cl_SmartPointer<yarvo::playcore::cl_SimObject> m_spTerrain;
};

// A town placed on the terrain after it was made is filed in the world's index as a loaded town
// is: the first save of a loaded world is the save it was loaded from.
TEST_F(SettlementContinuityTest, ATownPlacedOnTheTerrainIsFiledAsALoadedOne) {
  auto* town = Make<cl_Settlement>("cl_Settlement");
  ASSERT_NE(town, nullptr);
  town->SetMoveArea(m_spTerrain, true);
  EXPECT_NE(town->GetCellIndex(), -1);
  t_Bytes const original = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(original, &loaded);
  ASSERT_TRUE(loaded);
  auto* copy = yarvo::DynamicCast<cl_Settlement>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(town->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetCellIndex(), town->GetCellIndex());
  EXPECT_EQ(worldsave::SaveWorld(*again), original);
  again->Exit();

  // Taken off the terrain, it leaves the index.
  town->SetMoveArea(nullptr, false);
  EXPECT_EQ(town->GetCellIndex(), -1);
}

// A town's post-load work includes the game object's: a record from before version 16 kept the
// town's stock as the child "Stock", which becomes its standard inventory; the town's own steps
// (its name, the terrain as its move area) still come.
TEST_F(SettlementContinuityTest, ALoadedTownTakesTheGameObjectsPostLoadSteps) {
  auto* town = Make<cl_Settlement>("cl_Settlement");
  ASSERT_NE(town, nullptr);
  cl_SmartPointer<cl_Inventory> stock = new cl_Inventory();
  stock->SetName("Stock");
  town->AddChild(*stock);
  unsigned const kept = cl_OrvelObject::m_cs.m_ClassVersion;
  cl_OrvelObject::m_cs.m_ClassVersion = 15;
  bool const done = recordtest::ReadFrom({}, [&](auto& in) { return town->PostLoadObjects(in); });
  cl_OrvelObject::m_cs.m_ClassVersion = kept;
  EXPECT_TRUE(done);
  EXPECT_EQ(town->GetInventory(INVENTORY_STD), stock.Get());
  EXPECT_EQ(town->GetMoveAreaID(), m_spTerrain->GetID());
  EXPECT_TRUE(town->GetObjectName() == yarvo::kernel::cl_UnicodeString("City"));
}

// ---- a world saved midway runs on as the world never saved

// Three towns of a world whose generator is seeded, each with a townsman who draws in his
// pings; the repository's town scripts answer the towns' level from their property
// "TargetLevel". (Buildings are left out: the least building keeps no prototype in its record
// yet.)
void MakeTowns(cl_OrvelWorld& world, yarvo::playcore::cl_SimObject& terrain) {
  world.SetRandomSeed(2026);
  for (int t = 0; t < 3; ++t) {
    auto* town = yarvo::DynamicCast<cl_Settlement>(
        static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_Settlement", nullptr)));
    ASSERT_NE(town, nullptr);
    town->SetMoveArea(&terrain, true);
    town->SetPosition(yarvo::services::cl_Vector3(100.0f * static_cast<float>(t), 0.0f, 50.0f));
    town->CalcNewCityLevel(true);
    auto* townsman = yarvo::DynamicCast<cl_OrvelObject>(
        static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_DrawingTownsman", nullptr)));
    ASSERT_NE(townsman, nullptr);
    townsman->SetMoveArea(&terrain, true);
    townsman->SetPosition(yarvo::services::cl_Vector3(100.0f * static_cast<float>(t), 0.0f, 60.0f));
    townsman->SetSettlement(town);
  }
}

// Towns of the world in the order the world made them.
std::vector<cl_Settlement*> TownsOf(yarvo::playcore::cl_SimWorld& world) {
  std::vector<cl_Settlement*> towns;
  for (auto const& [id, object] : world.GetObjects()) {
    if (auto* town = yarvo::DynamicCast<cl_Settlement>(object.Get())) towns.push_back(town);
  }
  return towns;
}

// Runs the world's frames from game hour `from` up to `to`: each hour scripts fix prices, set a
// town's target level, and the calendars take events; each hour the towns' state enters the
// sync log beside the townsmen's draws.
void RunHours(cl_OrvelWorld& world, int from, int to) {
  yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
  std::vector<cl_Settlement*> const towns = TownsOf(world);
  int const framesPerHour = 60 * cl_OrvelWorld::kTicksPerMinute;
  for (int hour = from; hour < to; ++hour) {
    for (size_t t = 0; t < towns.size(); ++t) {
      cl_Settlement& town = *towns[t];
      int const k = static_cast<int>(t);
      if (hour % 3 == k)
        town.SetItemPrice(kBread + hour % 2, 4.0f + static_cast<float>(hour), 9.0f,
                          35 * (hour % 4));
      if (hour % 4 == k) town.SetValueInt("TargetLevel", 2 + (hour / 2) % 3);
      if (hour % 5 == k) {
        auto* event = yarvo::DynamicCast<cl_SettlementEvent>(
            static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_SettlementEvent", nullptr)));
        if (event) {
          town.GetSchedule()->AddChild(*event);
          event->SetSchedule(town.GetSchedule());
          town.GetSchedule()->ScheduleEvent(event, 9 + k, 4);
        }
      }
    }
    for (int frame = 0; frame < framesPerHour; ++frame) {
      world.ProcessUpdate(0.0f, cl_OrvelWorld::kTickLength);
    }
    for (size_t t = 0; t < towns.size(); ++t) {
      cl_Settlement& town = *towns[t];
      int const k = static_cast<int>(t);
      sync->AddLog(100, town.GetCityLevel(), "towns", k);
      sync->AddLog(101, static_cast<int>(town.GetFixedPrices().size()), "towns", k);
      sync->AddLog(103, town.GetSchedule()->GetNumEvents(), "towns", k);
      sync->AddLog(104, town.GetSchedule()->GetNextDate().GetTotal(), "towns", k);
      sync->AddLog(106, world.GetTime().GetTotal(), "towns", k);
    }
  }
}

// The sync log since it was started, and the log emptied and started again.
t_Bytes TakeSyncLog() {
  yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
  yarvo::services::cl_MemStream bytes;
  sync->WriteLog(bytes, sync->GetFirstHeldID(), sync->GetLastID() - sync->GetFirstHeldID() + 1);
  sync->Reset();
  sync->SetActive(true);
  return {bytes.GetData(), bytes.GetData() + bytes.GetSize()};
}

// World A runs three hours, is saved, and runs three more; world B is loaded from A's save in
// a fresh world and runs the same three hours. Both write the same sync log over those hours
// and end with the same save.
TEST_F(SettlementContinuityTest, AWorldLoadedMidwayRunsOnAsTheWorldNeverSaved) {
  UseTownScripts();
  MakeTowns(*m_spWorld, *m_spTerrain);
  yarvo::services::cl_SyncLogger::SetGlobalActive(true);
  yarvo::services::cl_SyncLogger::GetInstance()->Reset();
  yarvo::services::cl_SyncLogger::GetInstance()->SetActive(true);
  RunHours(*m_spWorld, 0, 3);
  t_Bytes const midway = worldsave::SaveWorld(*m_spWorld);

  (void)TakeSyncLog();
  RunHours(*m_spWorld, 3, 6);
  t_Bytes const straightLog = TakeSyncLog();
  t_Bytes const straight = worldsave::SaveWorld(*m_spWorld);

  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> loadedWorld = worldsave::LoadWorld(midway, &loaded);
  ASSERT_TRUE(loaded);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(loadedWorld.Get());
  ASSERT_NE(world, nullptr);
  RunHours(*world, 3, 6);
  t_Bytes const reloadedLog = TakeSyncLog();
  t_Bytes const reloaded = worldsave::SaveWorld(*world);
  world->Exit();

  // Three hours of three towns' state in the log, and the towns changed level on the way.
  EXPECT_GT(straightLog.size(), static_cast<size_t>(3 * 3 * 5 * 16));
  std::vector<int> levels;
  for (cl_Settlement* town : TownsOf(*m_spWorld))
    levels.push_back(static_cast<int>(town->GetCityLevel()));
  EXPECT_NE(levels, std::vector<int>(levels.size(), static_cast<int>(EN_CITYLEVEL_VILLAGE)));
  EXPECT_EQ(reloadedLog, straightLog);
  EXPECT_EQ(reloaded, straight);
}

}  // namespace
}  // namespace objtest
