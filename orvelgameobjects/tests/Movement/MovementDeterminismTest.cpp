// Two worlds of one seed, 200 movers each sent to random targets for 3,000 frames on a map with
// walls: the movement controllers write the same sync log and end in the same records, whether
// or not the world shows its models, and whatever the objects' addresses.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MoveCtrlFixture.h"
#include "RecordStream.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace movetest {
namespace {

constexpr int kMovers = 200;
constexpr int kFrames = 3000;
constexpr int kMovementDeterminismMap = 9001;
constexpr unsigned kSeed = 4711;

struct st_Run {
  recordtest::t_Bytes log;
  recordtest::t_Bytes records;
  int reached = 0;
};

class MovementDeterminismTest : public MoveCtrlFixture {
 protected:
  // A fresh world of the seed, its map, the movers; the frames run; the log and records kept.
  st_Run RunWorld(bool showModels, std::vector<std::unique_ptr<int[]>>& ballast) {
    m_Movers.clear();
    m_Kept.clear();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spWorld = new cl_OrvelWorld();
    // A world that shows nothing must move its objects as one that shows them.
    m_spWorld->SetRenderable(showModels);
    EXPECT_TRUE(m_spWorld->Init());
    m_spWorld->SetRandomSeed(kSeed);
    m_pFinder = DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
    m_pFinder->InformAboutTerrain(m_Terrain.m_spScene, m_spWorld);
    SetUpPattern();
    std::vector<std::string> rows = Open(240, 240);
    for (int x = 30; x < 240; x += 40)
      for (int y = 0; y < 240; ++y)
        if (y % 60 >= 6) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    AddMap(kMovementDeterminismMap, rows);
    for (int i = 0; i < kMovers; ++i) {
      int x = 5 + (i * 37) % 230;
      if (x % 40 == 30) ++x;  // not on a wall
      AddMover(kMovementDeterminismMap, x, 5 + (i * 53) % 230, 1000 + i);
      // Other allocations between the movers, so that the two worlds' objects lie elsewhere.
      ballast.emplace_back(new int[static_cast<size_t>(1 + (i * 7919) % 613)]);
    }
    services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
    log->Reset();
    services::cl_SyncLogger::SetGlobalActive(true);
    log->SetActive(true);
    st_Run run;
    for (int frame = 0; frame < kFrames; ++frame) {
      m_pFinder->Update();
      for (st_Mover& mover : m_Movers) {
        Status const status = Step(mover, 0.1f);
        if (status == Status::EN_MOVESTATUS_REACHED) ++run.reached;
        if (status == Status::EN_MOVESTATUS_REACHED || status == Status::EN_MOVESTATUS_NONE ||
            status >= Status::EN_MOVESTATUS_PATHERROR_OTHER)
          mover.ctrl->SetRandomTarget(120.0f);
      }
    }
    log->SetActive(false);
    services::cl_MemStream bytes;
    log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    run.log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    for (st_Mover& mover : m_Movers) {
      recordtest::t_Bytes const record =
          recordtest::Written([&](auto& stream) { mover.ctrl->Save(stream); });
      run.records.insert(run.records.end(), record.begin(), record.end());
    }
    log->Reset();
    return run;
  }
};

TEST_F(MovementDeterminismTest, TwoWorldsOfOneSeedMoveAlike) {
  bool const active = services::cl_SyncLogger::IsGlobalActive();
  std::vector<std::unique_ptr<int[]>> ballast;
  st_Run const shown = RunWorld(true, ballast);
  st_Run const hidden = RunWorld(false, ballast);
  services::cl_SyncLogger::SetGlobalActive(active);
  // Every mover logs each update, and the walks end and start again many times.
  EXPECT_GT(shown.log.size(), static_cast<size_t>(kMovers) * kFrames * 16);
  EXPECT_GT(shown.reached, kMovers);
  EXPECT_EQ(shown.reached, hidden.reached);
  EXPECT_TRUE(shown.log == hidden.log);
  EXPECT_TRUE(shown.records == hidden.records);
}

}  // namespace
}  // namespace movetest
