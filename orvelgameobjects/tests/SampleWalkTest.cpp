// Movement at scale with local avoidance on, on the data pack's sample world as a peer without a
// display sets it up: 300 people walk between Ashford and Brookby over the path map their ground
// makes and stroll in the towns for 6,000 frames, steering round each other; two worlds of one
// seed write the same sync log and save the same bytes, whatever the objects' addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "RecordStream.h"
#include "SamplePackFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace samplewalktest {
namespace {

using namespace areatest;
using samplepack::kOutdoorMap;
using Cell = services::tc_Vector2<int>;
using Status = cl_MovementCtrl::en_MovementStatus;

constexpr int kWalkers = 300;
constexpr int kFrames = 6000;
constexpr unsigned kSeed = 71;
// The two towns' centres and how far from them their spots lie; open ground west of Ashford's
// houses, from which the walkable ground is found.
cl_Vector3 const kTowns[2] = {cl_Vector3(-2200, 0, 0), cl_Vector3(2200, 0, 0)};
cl_Vector3 const kOpenGround(-2480, 0, -560);
constexpr unsigned kTownReach = 700;

struct st_Walk {
  int legs = 0;
  int strolls = 0;
  int steeringDraws = 0;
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
    auto open = [&](Cell c) -> unsigned char& { return m_Open[static_cast<size_t>(c.y) * width + c.x]; };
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
  // An open spot of the town, the same for a walker and leg on every run.
  cl_Vector3 TownSpot(int town, int walker, int leg) const {
    for (unsigned k = 0; k < 4096; ++k) {
      unsigned const mix = static_cast<unsigned>(walker) * 2654435761u + (static_cast<unsigned>(leg) * 16u + k) * 40503u;
      cl_Vector3 const spot = kTowns[town] + cl_Vector3(static_cast<float>(mix % (2 * kTownReach)) - kTownReach, 0.0f,
                                                        static_cast<float>((mix / 1400u) % (2 * kTownReach)) - kTownReach);
      Cell const cell = m_pMap->Convert3DTo2D(spot);
      if (m_Open[static_cast<size_t>(cell.y) * m_pMap->GetWidth() + cell.x]) return m_pMap->Convert2DTo3D(cell);
    }
    ADD_FAILURE() << "no open spot in town " << town;
    return kOpenGround;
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
    std::vector<int> town, leg;
    for (int i = 0; i < kWalkers; ++i) {
      auto* walker = yarvo::DynamicCast<cl_MovingSimObject>(
          static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_MovingSimObject", nullptr)));
      EXPECT_NE(walker, nullptr);
      if (!walker) return walk;
      walker->SetTypeFlags(1);  // a sim to the index
      walker->SetMoveArea(terrain, true);
      int const home = i % 2;
      walker->SetPosition(TownSpot(home, i, 0));
      EXPECT_TRUE(walker->GetMoveCtrl()->Init(cl_SmartPointer<i_MovementBehavior>(new cl_SimMoveBehavior()), walker,
                                              nullptr));
      walkers.push_back(walker);
      town.push_back(home);
      leg.push_back(0);
      // Other allocations between the walkers, so that the two worlds' objects lie elsewhere.
      ballast.emplace_back(new int[static_cast<size_t>(1 + (i * 7919) % 613)]);
    }
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    log->Reset();
    services::cl_SyncLogger::SetGlobalActive(true);
    log->SetActive(true);
    for (int frame = 0; frame < kFrames; ++frame) {
      m_pFinder->Update();
      for (int i = 0; i < kWalkers; ++i) {
        cl_MovingSimObject* walker = walkers[static_cast<size_t>(i)];
        cl_MovementCtrl* ctrl = walker->GetMoveCtrl();
        cl_Vector3 position = walker->GetPosition(), rotation = walker->GetRotation();
        Status const status = ctrl->ProcessUpdate(0.1f, position, rotation);
        walker->SetPosition(position);
        walker->SetRotation(rotation);
        if (status == Status::EN_MOVESTATUS_MOVING || status == Status::EN_MOVESTATUS_SEARCHING) continue;
        // Next: a stroll in the town, then a walk to a spot of the other town, and so on.
        int& n = leg[static_cast<size_t>(i)];
        if (n % 2 == 0) {
          ctrl->SetRandomTarget(60.0f);
          ++walk.strolls;
        } else {
          int& t = town[static_cast<size_t>(i)];
          t = 1 - t;
          ctrl->SetTarget(kOutdoorMap, TownSpot(t, i, n), 0.0f, 0.0f, nullptr, nullptr, false);
          ++walk.legs;
        }
        ++n;
      }
    }
    for (int i = 0; i < kWalkers; ++i) {
      bool const east = walkers[static_cast<size_t>(i)]->GetPosition().x > 0.0f;
      walk.crossed += east != (i % 2 == 1) ? 1 : 0;
    }
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (log->GetLog(id, type, value, file, line) && line == 595 && file && std::strstr(file, "AvoidanceCtrl"))
        ++walk.steeringDraws;
    }
    log->SetActive(false);
    services::cl_MemStream logBytes;
    log->WriteLog(logBytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    walk.log.assign(logBytes.GetData(), logBytes.GetData() + logBytes.GetSize());
    log->Reset();
    walk.save = worldsave::SaveWorld(*m_spWorld);
    return walk;
  }

  std::vector<unsigned char> m_Open;
};

TEST_F(SampleWalk, ThreeHundredWalkersSteerAlikeInTwoWorlds) {
  bool const active = services::cl_SyncLogger::IsGlobalActive();
  std::vector<std::unique_ptr<int[]>> ballast;
  st_Walk const first = RunWorld(ballast);
  st_Walk const second = RunWorld(ballast);
  services::cl_SyncLogger::SetGlobalActive(active);
  EXPECT_GT(first.legs, kWalkers);
  EXPECT_GT(first.strolls, kWalkers);
  EXPECT_GT(first.steeringDraws, 0) << "nobody steered round anybody";
  EXPECT_GT(first.crossed, 0) << "nobody crossed to the other town";
  ASSERT_FALSE(first.save.empty());
  EXPECT_EQ(second.legs, first.legs);
  EXPECT_EQ(second.steeringDraws, first.steeringDraws);
  EXPECT_TRUE(second.log == first.log);
  EXPECT_TRUE(second.save == first.save);
}

}  // namespace
}  // namespace samplewalktest
