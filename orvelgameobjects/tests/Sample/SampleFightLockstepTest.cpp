// Fights at scale on the data pack's sample world, in a local game on a peer without a display:
// twenty duels of people made as the game makes them and ten throwers who take a torch to the
// towns' buildings while the buildings defend themselves, every attack ordered by a key command
// through the local relay and fought with the pack's fight scripts and animation lengths. Two
// worlds of one seed, one of them never showing its models, write the same sync log and save the
// same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "RecordStream.h"
#include "SamplePackFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/GameModule.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/SimulationController.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

namespace samplefightlockstep {
namespace {

using namespace areatest;

constexpr int kDuels = 20;
constexpr int kThrowers = 10;
constexpr int kFrames = 1500;  // two and a half minutes of 0.1 s frames
constexpr unsigned kSeed = 94;
constexpr float kFrame = 0.1f;
// Open ground on the road east of Ashford, where the duels are fought.
cl_Vector3 const kRoad(-500, 0, -450);

// What a key command orders: its first value; the second and third are the objects.
enum en_Order : int32_t {
  EN_ORDER_DUEL = 1,   // the two fight each other
  EN_ORDER_THROW = 2,  // the person and the building attack each other
};

// The program's input controller as far as the fights go: the orders act on the world it serves.
class cl_FightInput : public playcore::cl_GameModule {
 public:
  explicit cl_FightInput(cl_OrvelWorld& world) : m_World(world) {}
  playcore::CommandReturnType ProcessCommand(playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key) return playcore::COMMAND_NOT_HANDLED;
    cl_OrvelObject* actor = m_World.GetOrvelObjectByID(key->m_aiKeyValues[1]);
    cl_OrvelObject* other = m_World.GetOrvelObjectByID(key->m_aiKeyValues[2]);
    if (!actor || !other) return playcore::COMMAND_CONSUMED;
    if (key->m_aiKeyValues[0] == EN_ORDER_DUEL) {
      m_Started += actor->Fight(nullptr, other, "fight", "Fight", nullptr) ? 1 : 0;
      m_Started += other->Fight(nullptr, actor, "fight", "Fight", nullptr) ? 1 : 0;
    } else if (key->m_aiKeyValues[0] == EN_ORDER_THROW) {
      // The building defends itself: without a fight of its own it would count as beaten at once.
      m_Started += actor->Fight(nullptr, other, "fight", "Fight", nullptr) ? 1 : 0;
      m_Defended += other->Fight(nullptr, actor, "fight", "Defence", nullptr) ? 1 : 0;
    }
    return playcore::COMMAND_CONSUMED;
  }
  int m_Started = 0;
  int m_Defended = 0;

 private:
  cl_OrvelWorld& m_World;
};

// Where two byte strings part.
size_t FirstDifference(recordtest::t_Bytes const& a, recordtest::t_Bytes const& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return at;
}

struct st_FightRun {
  int started = 0;
  int won = 0;         // fights that ended with their fighter's win
  int melee = 0;       // frames a duelist spent striking
  int thrown = 0;      // frames a thrower spent throwing
  float burnt = 0.0f;  // hit points the buildings lost
  recordtest::t_Bytes log;
  recordtest::t_Bytes save;
};

class SampleFightLockstep : public samplepack::SamplePackFixture {
 protected:
  void SetUp() override {
    SamplePackFixture::SetUp();
    // The repository's scripts (the fight scripts, the walk and run measures) and the pack's
    // character animations, found first in the write root.
    for (char const* folder : {"scripts", "characters"}) {
      std::filesystem::copy(
          std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / folder, m_Root / "user" / folder,
          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    }
  }
  void TearDown() override {
    DropScripts();
    SamplePackFixture::TearDown();
    // The sample's impacts and measures, looked up by name, are not the next test's.
    playcore::lookup::ClearGameLookups();
  }
  // A script manager of its own for each world, as each peer's process has.
  static void FreshScripts() {
    DropScripts();
    shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
    scripts->RegisterBinding("orvelgameobjects", &OrvelGameObjects_ScriptBinding);
    kernel::cl_Core::GetInstance()->RegisterNode(*scripts, "\\ScriptMgr");
  }
  static void DropScripts() {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
  }

  cl_Sim* Person(cl_Vector3 const& at, cl_Dynasty* house) {
    cl_Sim* sim = cl_Sim::Create(m_spWorld, nullptr, -1, -1, 0, 0);
    EXPECT_NE(sim, nullptr);
    if (!sim) return nullptr;
    playcore::cl_SimObject* terrain = m_spWorld->GetTerrain();
    sim->SetMoveArea(terrain, true);
    sim->SetAssignedArea(terrain);
    sim->SetPosition(at);
    sim->SetDynasty(house);
    return sim;
  }
  // The towns' own buildings in the order of their IDs (not those out in the open).
  std::vector<cl_Building*> TownBuildings() {
    std::vector<cl_Building*> out;
    auto* list = m_spWorld->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs));
    for (size_t i = 0; list && i < list->size(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>((*list)[i]);
      cl_Vector3 const at = building->GetPosition();
      if (std::fabs(at.z) > 500.0f || std::fabs(std::fabs(at.x) - 2200.0f) > 500.0f) continue;
      out.push_back(building);
    }
    std::sort(out.begin(), out.end(),
              [](cl_Building* a, cl_Building* b) { return a->GetID() < b->GetID(); });
    return out;
  }
  static void Order(playcore::cl_SimulationController& controller, int32_t order, int actor,
                    int other) {
    cl_SmartPointer<cl_RemoteKeyCommand> key = new cl_RemoteKeyCommand();
    key->m_aiKeyValues[0] = order;
    key->m_aiKeyValues[1] = actor;
    key->m_aiKeyValues[2] = other;
    key->m_aiKeyValues[3] = 0;
    EXPECT_EQ(controller.ProcessCommand(static_cast<playcore::cl_Command&>(*key)),
              playcore::COMMAND_CONSUMED);
  }

  st_FightRun RunWorld(bool showModels, std::vector<std::unique_ptr<int[]>>& ballast) {
    st_FightRun run;
    DropDisplay();
    FreshScripts();
    LoadSample();
    if (HasFatalFailure()) return run;
    m_spWorld->SetRenderable(showModels);
    m_spWorld->SetRandomSeed(kSeed);
    cl_Dynasty* houses[2] = {cl_Dynasty::Create(m_spWorld, -1, false, false),
                             cl_Dynasty::Create(m_spWorld, -1, false, false)};
    EXPECT_TRUE(houses[0] && houses[1]);
    std::vector<cl_Building*> const buildings = TownBuildings();
    EXPECT_GE(buildings.size(), 5u);
    if (buildings.empty()) return run;

    std::vector<cl_Sim*> duelists, throwers;
    for (int i = 0; i < kDuels; ++i) {
      cl_Vector3 const at = kRoad + cl_Vector3(static_cast<float>(i % 2) * 400.0f, 0.0f,
                                               45.0f * static_cast<float>(i));
      duelists.push_back(Person(at, houses[0]));
      duelists.push_back(Person(at + cl_Vector3(150.0f, 0.0f, 0.0f), houses[1]));
      ballast.emplace_back(new int[static_cast<size_t>(1 + (i * 7919) % 613)]);
    }
    std::vector<float> health;
    for (int i = 0; i < kThrowers; ++i) {
      cl_Building* building = buildings[static_cast<size_t>(i) % buildings.size()];
      // Out on the street before the door, beyond a torch's throw: it comes closer and faces
      // the building to throw.
      cl_Vector3 const door = building->GetMoveToVector(nullptr, -1.0f, -1.0f);
      float const out = door.z > building->GetPosition().z ? 1000.0f : -1000.0f;
      throwers.push_back(
          Person(door + cl_Vector3(static_cast<float>(i / 5) * 40.0f, 0.0f, out), houses[0]));
      ballast.emplace_back(new int[static_cast<size_t>(1 + (i * 104729) % 577)]);
    }
    for (cl_Building* building : buildings) health.push_back(building->GetHP());
    for (cl_Sim* sim : duelists) EXPECT_NE(sim, nullptr);
    for (cl_Sim* sim : throwers) EXPECT_NE(sim, nullptr);

    // A local game on the world: the orders go through the local relay to the input controller
    // of the fixture's game.
    cl_SmartPointer<lockstep::cl_BareGame> game = new lockstep::cl_BareGame();
    game->SetValueString("SessionType", "LOCALHOST");
    game->SetValueFloat("SimulationFrameLength", kFrame);
    cl_SmartPointer<playcore::cl_SimulationController> controller =
        new playcore::cl_SimulationController();
    controller->SetName("SimulationController");
    EXPECT_TRUE(controller->Init(game));
    EXPECT_TRUE(controller->AttachWorld(*m_spWorld));
    controller->Enable(0);
    cl_SmartPointer<cl_FightInput> input = new cl_FightInput(*m_spWorld);
    m_spGame->AttachModule("GeneralInputCtrl", *input);

    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    log->Reset();
    services::cl_SyncLogger::SetGlobalActive(true);
    log->SetActive(true);
    for (int frame = 0; frame < kFrames; ++frame) {
      // The duels start one by one, the throwers after them.
      if (frame < kDuels)
        Order(*controller, EN_ORDER_DUEL, duelists[2 * frame]->GetID(),
              duelists[2 * frame + 1]->GetID());
      if (frame >= kDuels && frame < kDuels + kThrowers) {
        int const i = frame - kDuels;
        Order(*controller, EN_ORDER_THROW, throwers[static_cast<size_t>(i)]->GetID(),
              buildings[static_cast<size_t>(i) % buildings.size()]->GetID());
      }
      game->Turn(*controller, kFrame);
      shellkit::cl_LuaScriptMgr::GetInstance()->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                                      kFrame);
      for (cl_Sim* sim : duelists) {
        cl_FightCtrl* control = sim->GetFightCtrl();
        run.melee += control && control->GetState() == cl_FightCtrl::kStateMelee ? 1 : 0;
      }
      for (cl_Sim* sim : throwers) {
        cl_FightCtrl* control = sim->GetFightCtrl();
        run.thrown += control && control->GetState() == cl_FightCtrl::kStateRanged ? 1 : 0;
      }
    }
    run.started = input->m_Started;
    for (cl_Sim* sim : duelists) run.won += sim->GetValueFloat("Fight") == 5.0f ? 1 : 0;
    for (cl_Sim* sim : throwers) run.won += sim->GetValueFloat("Fight") == 5.0f ? 1 : 0;
    for (size_t i = 0; i < buildings.size(); ++i) run.burnt += health[i] - buildings[i]->GetHP();
    log->SetActive(false);
    services::cl_MemStream logBytes;
    log->WriteLog(logBytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    run.log.assign(logBytes.GetData(), logBytes.GetData() + logBytes.GetSize());
    log->Reset();
    run.save = worldsave::SaveWorld(*m_spWorld,
                                    kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
    m_spGame->DetachModule("GeneralInputCtrl");
    controller->Disable();
    controller->Exit();
    return run;
  }
};

TEST_F(SampleFightLockstep, TwentyDuelsAndTenThrowersFightAlikeInTwoWorlds) {
  bool const active = services::cl_SyncLogger::IsGlobalActive();
  std::vector<std::unique_ptr<int[]>> ballast;
  st_FightRun const shown = RunWorld(true, ballast);
  st_FightRun const hidden = RunWorld(false, ballast);
  services::cl_SyncLogger::SetGlobalActive(active);
  ASSERT_FALSE(shown.save.empty());
  // Every order started its fights; the duelists struck again and again and the duels were won,
  // the throwers threw and the buildings burnt.
  EXPECT_EQ(shown.started, 2 * kDuels + kThrowers);
  EXPECT_GT(shown.melee, 10 * kDuels);
  EXPECT_GE(shown.won, kDuels);
  EXPECT_GT(shown.thrown, 10 * kThrowers);
  EXPECT_GT(shown.burnt, 0.0f);
  EXPECT_EQ(hidden.started, shown.started);
  EXPECT_EQ(hidden.melee, shown.melee);
  EXPECT_EQ(hidden.thrown, shown.thrown);
  EXPECT_EQ(hidden.won, shown.won);
  EXPECT_FLOAT_EQ(hidden.burnt, shown.burnt);
  EXPECT_TRUE(hidden.log == shown.log);
  EXPECT_TRUE(hidden.save == shown.save)
      << "differ first at " << FirstDifference(shown.save, hidden.save);
}

}  // namespace
}  // namespace samplefightlockstep
