// Movement at scale with local avoidance on, on the data pack's sample world as a peer without a
// display sets it up: 300 sims, made as the game makes them, walk between Ashford and Brookby
// over the path map their ground makes and stroll in the towns for 6,000 frames, steering round
// each other. Every order reaches
// the walkers as a key command through the local relay and runs in the frame it was put in; the
// world's own frames move them through their tasks. Two worlds of one seed write the same sync
// log and save the same bytes, whatever the objects' addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "LockstepFixture.h"
#include "RecordStream.h"
#include "SamplePackFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/StrollTask.h"
#include "playcore/GameModule.h"
#include "playcore/Position.h"
#include "playcore/SimulationController.h"
#include "playcore/Task.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace samplewalktest {
namespace {

using namespace areatest;
using samplepack::kOutdoorMap;
using Cell = services::tc_Vector2<int>;

constexpr int kWalkers = 300;
constexpr int kFrames = 6000;
constexpr unsigned kSeed = 71;
constexpr float kFrame = 0.1f;
// The two towns' centres and how far from them their spots lie; open ground west of Ashford's
// houses, from which the walkable ground is found.
cl_Vector3 const kTowns[2] = {cl_Vector3(-2200, 0, 0), cl_Vector3(2200, 0, 0)};
cl_Vector3 const kOpenGround(-2480, 0, -560);
constexpr unsigned kTownReach = 700;

// What a key command orders: its first value. The second is the walker.
enum en_Order : int32_t {
  EN_ORDER_WALK = 1,    // values 3 and 4: the path map cell to walk to
  EN_ORDER_STROLL = 2,  // value 3: the stroll's length in tenths of a second
};

// The program's input controller as far as walking goes: the orders act on the world it serves.
// It counts what it ran per walker, so that the test sends a walker's next order only once the
// last one ran.
class cl_WalkInput : public playcore::cl_GameModule {
 public:
  cl_WalkInput(cl_OrvelWorld& world, playcore::cl_PathTerrainTypeMap& map)
      : m_World(world), m_Map(map) {}
  playcore::CommandReturnType ProcessCommand(playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key) return playcore::COMMAND_NOT_HANDLED;
    auto* walker = yarvo::DynamicCast<cl_MovingSimObject>(
        static_cast<cl_Root*>(m_World.GetObjectByID(key->m_aiKeyValues[1])));
    if (!walker) return playcore::COMMAND_CONSUMED;
    ++m_Ran[walker->GetID()];
    if (key->m_aiKeyValues[0] == EN_ORDER_WALK) {
      cl_SmartPointer<playcore::cl_Position> spot = new playcore::cl_Position();
      spot->SetPosition(m_Map.Convert2DTo3D(Cell{key->m_aiKeyValues[2], key->m_aiKeyValues[3]}));
      spot->SetMoveAreaID(kOutdoorMap);
      if (walker->MoveTo(nullptr, nullptr, spot, EN_SIMMOVESPEED_WALK, "Leg", false, 0.0f, nullptr,
                         false, false))
        ++m_Legs;
    } else if (key->m_aiKeyValues[0] == EN_ORDER_STROLL) {
      // A stroll task of its own, as a measure's script would start one.
      cl_SmartPointer<cl_StrollTask> stroll = new cl_StrollTask();
      if (stroll->Init(walker, nullptr, nullptr, "Stroll") &&
          walker->GetTaskManager()->AddTask(stroll) &&
          stroll->Start(60.0f, 0.1f * static_cast<float>(key->m_aiKeyValues[2])))
        ++m_Strolls;
    }
    return playcore::COMMAND_CONSUMED;
  }
  int Ran(int walker) const {
    auto const found = m_Ran.find(walker);
    return found == m_Ran.end() ? 0 : found->second;
  }

  int m_Legs = 0;
  int m_Strolls = 0;

 private:
  cl_OrvelWorld& m_World;
  playcore::cl_PathTerrainTypeMap& m_Map;
  std::map<int, int> m_Ran;
};

struct st_Walk {
  int legs = 0;
  int strolls = 0;
  int steeringDraws = 0;
  int arrived = 0;  // walks that reached their spot
  int crossed = 0;  // walkers standing in the other town at the end
  recordtest::t_Bytes log;
  recordtest::t_Bytes save;
};

class SampleWalk : public samplepack::SamplePackFixture {
 protected:
  void SetUp() override {
    SamplePackFixture::SetUp();
    DropDisplay();
  }

  // The cells a person can walk to from the open ground by Ashford: the towns' streets and the
  // land between them, not the closed yards of the buildings.
  void FindOpenGround() {
    int const width = m_pMap->GetWidth(), height = m_pMap->GetHeight();
    int const pattern = GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR);
    playcore::cl_PathTerrainTypeInfo* info = m_pFinder->GetTerrainTypeInfo(kOutdoorMap);
    m_Open.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    auto open = [&](Cell c) -> unsigned char& {
      return m_Open[static_cast<size_t>(c.y) * width + c.x];
    };
    std::vector<Cell> pending{m_pMap->Convert3DTo2D(kOpenGround)};
    open(pending[0]) = 1;
    while (!pending.empty()) {
      Cell const here = pending.back();
      pending.pop_back();
      for (Cell const step : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
        Cell const next{here.x + step.x, here.y + step.y};
        if (next.x < 0 || next.y < 0 || next.x >= width || next.y >= height || open(next)) continue;
        if (!info->IsPositionValid(m_pMap->Convert2DTo3D(next), pattern)) continue;
        open(next) = 1;
        pending.push_back(next);
      }
    }
  }
  // An open cell of the town, the same for a walker and leg on every run.
  Cell TownCell(int town, int walker, int leg) const {
    for (unsigned k = 0; k < 4096; ++k) {
      unsigned const mix = static_cast<unsigned>(walker) * 2654435761u +
                           (static_cast<unsigned>(leg) * 16u + k) * 40503u;
      cl_Vector3 const spot =
          kTowns[town] +
          cl_Vector3(static_cast<float>(mix % (2 * kTownReach)) - kTownReach, 0.0f,
                     static_cast<float>((mix / 1400u) % (2 * kTownReach)) - kTownReach);
      Cell const cell = m_pMap->Convert3DTo2D(spot);
      if (m_Open[static_cast<size_t>(cell.y) * m_pMap->GetWidth() + cell.x]) return cell;
    }
    ADD_FAILURE() << "no open spot in town " << town;
    return m_pMap->Convert3DTo2D(kOpenGround);
  }

  static bool Busy(cl_MovingSimObject& walker) {
    playcore::i_Task* tasks = walker.GetTaskManager();
    for (char const* name : {"Move", "Stroll"}) {
      playcore::i_Task* task = tasks ? tasks->GetTask(name) : nullptr;
      if (task && !task->IsFinalized()) return true;
    }
    return false;
  }

  st_Walk RunWorld(std::vector<std::unique_ptr<int[]>>& ballast) {
    st_Walk walk;
    LoadSample();
    if (HasFatalFailure()) return walk;
    m_spWorld->SetRandomSeed(kSeed);
    EXPECT_TRUE(cl_OrvelWorld::s_bCollisionAvoidance);
    FindOpenGround();
    playcore::cl_SimObject* terrain = m_spWorld->GetTerrain();
    std::vector<cl_MovingSimObject*> walkers;
    for (int i = 0; i < kWalkers; ++i) {
      cl_Sim* walker = cl_Sim::Create(m_spWorld, nullptr, -1, -1, 0, 0);
      EXPECT_NE(walker, nullptr);
      if (!walker) return walk;
      walker->SetMoveArea(terrain, true);
      walker->SetAssignedArea(terrain);
      walker->SetPosition(m_pMap->Convert2DTo3D(TownCell(i % 2, i, 0)));
      // It walks with the behaviour it made for itself.
      EXPECT_NE(walker->GetMoveCtrl()->GetMovementBehavior(), nullptr);
      walkers.push_back(walker);
      // Other allocations between the walkers, so that the two worlds' objects lie elsewhere.
      ballast.emplace_back(new int[static_cast<size_t>(1 + (i * 7919) % 613)]);
    }

    // A local game on the world: what it is handed goes through the local relay, and its key
    // commands reach the input controller of the fixture's game at "\Application\Game".
    cl_SmartPointer<lockstep::cl_BareGame> game = new lockstep::cl_BareGame();
    game->SetValueString("SessionType", "LOCALHOST");
    game->SetValueFloat("SimulationFrameLength", kFrame);
    cl_SmartPointer<playcore::cl_SimulationController> controller =
        new playcore::cl_SimulationController();
    controller->SetName("SimulationController");
    EXPECT_TRUE(controller->Init(game));
    EXPECT_TRUE(controller->AttachWorld(*m_spWorld));
    controller->Enable(0);
    cl_SmartPointer<cl_WalkInput> input = new cl_WalkInput(*m_spWorld, *m_pMap);
    m_spGame->AttachModule("GeneralInputCtrl", *input);

    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    log->Reset();
    services::cl_SyncLogger::SetGlobalActive(true);
    log->SetActive(true);
    // Per walker: its town, its orders sent. A walker that has run all its orders and has no task
    // left gets the next: a stroll in its town, then a walk to a spot of the other town, and so on.
    std::vector<int> town(kWalkers), sent(kWalkers);
    for (int i = 0; i < kWalkers; ++i) town[static_cast<size_t>(i)] = i % 2;
    for (int frame = 0; frame < kFrames; ++frame) {
      for (int i = 0; i < kWalkers; ++i) {
        cl_MovingSimObject& walker = *walkers[static_cast<size_t>(i)];
        int& n = sent[static_cast<size_t>(i)];
        if (input->Ran(walker.GetID()) < n || (n > 0 && Busy(walker))) continue;
        // The walk just ended: its state is stored under the task's name.
        if (n > 0 && n % 2 == 0 && walker.GetValueFloat("Leg") == 3.0f) ++walk.arrived;
        cl_SmartPointer<cl_RemoteKeyCommand> key = new cl_RemoteKeyCommand();
        key->m_aiKeyValues[1] = walker.GetID();
        if (n % 2 == 0) {
          key->m_aiKeyValues[0] = EN_ORDER_STROLL;
          key->m_aiKeyValues[2] = 20 + 10 * (i % 5);
          key->m_aiKeyValues[3] = 0;
        } else {
          int& t = town[static_cast<size_t>(i)];
          t = 1 - t;
          Cell const cell = TownCell(t, i, n);
          key->m_aiKeyValues[0] = EN_ORDER_WALK;
          key->m_aiKeyValues[2] = cell.x;
          key->m_aiKeyValues[3] = cell.y;
        }
        EXPECT_EQ(controller->ProcessCommand(static_cast<playcore::cl_Command&>(*key)),
                  playcore::COMMAND_CONSUMED);
        ++n;
      }
      game->Turn(*controller, kFrame);
    }
    walk.legs = input->m_Legs;
    walk.strolls = input->m_Strolls;
    for (int i = 0; i < kWalkers; ++i) {
      bool const east = walkers[static_cast<size_t>(i)]->GetPosition().x > 0.0f;
      walk.crossed += east != (i % 2 == 1) ? 1 : 0;
    }
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (log->GetLog(id, type, value, file, line) && line == 595 && file &&
          std::strstr(file, "AvoidanceCtrl"))
        ++walk.steeringDraws;
    }
    log->SetActive(false);
    services::cl_MemStream logBytes;
    log->WriteLog(logBytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    walk.log.assign(logBytes.GetData(), logBytes.GetData() + logBytes.GetSize());
    log->Reset();
    walk.save = worldsave::SaveWorld(*m_spWorld);
    m_spGame->DetachModule("GeneralInputCtrl");
    controller->Disable();
    controller->Exit();
    return walk;
  }

  std::vector<unsigned char> m_Open;
};

TEST_F(SampleWalk, ThreeHundredWalkersOrderedThroughTheRelaySteerAlikeInTwoWorlds) {
  bool const active = services::cl_SyncLogger::IsGlobalActive();
  std::vector<std::unique_ptr<int[]>> ballast;
  st_Walk const first = RunWorld(ballast);
  st_Walk const second = RunWorld(ballast);
  services::cl_SyncLogger::SetGlobalActive(active);
  EXPECT_GT(first.legs, kWalkers);
  EXPECT_GT(first.strolls, kWalkers);
  EXPECT_GT(first.arrived, kWalkers) << "the walks did not get there";
  EXPECT_GT(first.steeringDraws, 0) << "nobody steered round anybody";
  EXPECT_GT(first.crossed, 0) << "nobody crossed to the other town";
  ASSERT_FALSE(first.save.empty());
  EXPECT_EQ(second.legs, first.legs);
  EXPECT_EQ(second.strolls, first.strolls);
  EXPECT_EQ(second.arrived, first.arrived);
  EXPECT_EQ(second.steeringDraws, first.steeringDraws);
  EXPECT_TRUE(second.log == first.log);
  EXPECT_TRUE(second.save == first.save);
}

}  // namespace
}  // namespace samplewalktest
