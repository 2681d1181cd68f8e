// Movement at scale with local avoidance on: 300 sims walk between two towns joined by a road and
// stroll in them for 6,000 frames, steering round each other; two worlds of one seed write the
// same sync log and save the same bytes, whatever the objects' addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "MoveCtrlFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace movetest {
namespace {

constexpr int kWalkers = 300;
constexpr int kFrames = 6000;
constexpr int kMap = 9001;
constexpr unsigned kSeed = 71;
// Two towns of 160 × 160 cells, 400 cells apart, and a road of 20 between them.
constexpr int kTownX[2] = {40, 600};
constexpr int kTownSize = 160;

struct st_Walk {
  int legs = 0;
  int strolls = 0;
  int steeringDraws = 0;
  int crossed = 0;  // walkers standing in the other town at the end
  recordtest::t_Bytes log;
  recordtest::t_Bytes save;
};

std::vector<std::string> TwoTowns() {
  std::vector<std::string> rows(240, std::string(800, '#'));
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 800; ++x) {
      bool const town = y >= 40 && y < 40 + kTownSize &&
                        ((x >= kTownX[0] && x < kTownX[0] + kTownSize) ||
                         (x >= kTownX[1] && x < kTownX[1] + kTownSize));
      bool const road = y >= 110 && y < 130 && x >= kTownX[0] && x < kTownX[1] + kTownSize;
      if (town || road) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
    }
  return rows;
}

// A cell of the town, the same for a walker and leg on every run.
services::tc_Vector2<int> TownCell(int town, int walker, int leg) {
  unsigned const mix =
      static_cast<unsigned>(walker) * 2654435761u + static_cast<unsigned>(leg) * 40503u;
  return {kTownX[town] + 10 + static_cast<int>(mix % 140u),
          50 + static_cast<int>((mix / 140u) % 140u)};
}

class SampleWalk : public MoveCtrlFixture {
 protected:
  st_Walk RunWorld(std::vector<std::unique_ptr<int[]>>& ballast) {
    m_Movers.clear();
    m_Kept.clear();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spWorld = new cl_OrvelWorld();
    m_spWorld->SetRenderable(false);
    EXPECT_TRUE(m_spWorld->Init());
    m_spWorld->SetRandomSeed(kSeed);
    EXPECT_TRUE(cl_OrvelWorld::s_bCollisionAvoidance);
    m_pFinder = DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    m_pFinder->InformAboutTerrain(m_Terrain.m_spScene, m_spWorld);
    SetUpPattern();
    // The map is the world's terrain, so the walkers on it are filed in the spatial index.
    std::vector<std::string> const rows = TwoTowns();
    std::vector<unsigned char> types;
    for (std::string const& row : rows)
      for (char c : row) types.push_back(c == '#' ? 12 : 1);
    std::vector<unsigned char> const bytes =
        playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(800, 240, types);
    std::ofstream(m_Root / "data" / "towns.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    playcore::cl_PathTerrainTypeInfo* info =
        m_pFinder->CreateTerrainTypeInfo("BITMAPtowns.bmp", kMap);
    EXPECT_NE(info, nullptr);
    if (!info) return {};
    cl_SmartPointer<playcore::cl_SimObject> terrain = DynamicCast<playcore::cl_SimObject>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Terrain")));
    terrain->SetName("Terrain");
    terrain->SetID(kMap);
    m_spWorld->AttachObject(*terrain);
    m_spWorld->AddChild(*terrain);

    std::vector<cl_MovingSimObject*> walkers;
    std::vector<int> town, leg;
    for (int i = 0; i < kWalkers; ++i) {
      auto* walker = DynamicCast<cl_MovingSimObject>(
          static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_MovingSimObject", nullptr)));
      EXPECT_NE(walker, nullptr);
      if (!walker) return {};
      walker->SetTypeFlags(1);  // a sim to the index
      walker->SetMoveArea(terrain, true);
      int const home = i % 2;
      walker->SetPosition(At(kMap, TownCell(home, i, 0).x, TownCell(home, i, 0).y));
      EXPECT_TRUE(walker->GetMoveCtrl()->Init(
          cl_SmartPointer<i_MovementBehavior>(new cl_PlainMoveBehavior()), walker, nullptr));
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
    st_Walk walk;
    for (int frame = 0; frame < kFrames; ++frame) {
      m_pFinder->Update();
      for (int i = 0; i < kWalkers; ++i) {
        cl_MovingSimObject* walker = walkers[static_cast<size_t>(i)];
        cl_MovementCtrl* ctrl = walker->GetMoveCtrl();
        cl_Vector3 position = walker->GetPosition(), rotation = walker->GetRotation();
        Status const status = ctrl->ProcessUpdate(0.1f, position, rotation);
        walker->SetPosition(position);
        walker->SetRotation(rotation);
        if (status == Status::EN_MOVESTATUS_MOVING || status == Status::EN_MOVESTATUS_SEARCHING)
          continue;
        // Next: a stroll in the town, then a walk to a spot of the other town, and so on.
        int& n = leg[static_cast<size_t>(i)];
        if (n % 2 == 0) {
          ctrl->SetRandomTarget(60.0f);
          ++walk.strolls;
        } else {
          int& t = town[static_cast<size_t>(i)];
          t = 1 - t;
          services::tc_Vector2<int> const cell = TownCell(t, i, n);
          ctrl->SetTarget(kMap, At(kMap, cell.x, cell.y), 0.0f, 0.0f, nullptr, nullptr, false);
          ++walk.legs;
        }
        ++n;
      }
    }
    for (int i = 0; i < kWalkers; ++i) {
      bool const east = walkers[static_cast<size_t>(i)]->GetPosition().x > At(kMap, 400, 0).x;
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
    return walk;
  }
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
}  // namespace movetest
