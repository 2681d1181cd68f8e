// Paths on the data pack's sample world: its terrain is the outdoor path map (object and map 4),
// a search from one town to the other ends with a path over ground the people's pattern allows,
// and a walker sent there arrives. A peer without a display makes the same ground and so walks
// the same grid as one that shows the world.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SamplePackFixture.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/PathSession.h"

namespace samplepathtest {
namespace {

using namespace areatest;
using samplepack::kOutdoorMap;
using Cell = services::tc_Vector2<int>;
using Status = cl_MovementCtrl::en_MovementStatus;

// Open town ground west of Ashford's houses and east of Brookby's, 5,120 units apart.
cl_Vector3 const kAshford(-2480, 0, -560);
cl_Vector3 const kBrookby(2640, 0, -560);

// What a search delivered: its end state and its cells, in walking order.
struct st_Path {
  int state = 0;
  std::vector<Cell> cells;
};

class SamplePaths : public samplepack::SamplePackFixture {
 protected:
  // A search as the movement controller runs one, each frame the finder's update and then the
  // cells handed out, until the path is used up or fails.
  st_Path Search(cl_Vector3 const& from, cl_Vector3 const& to) {
    st_Path path;
    cl_SmartPointer<playcore::cl_PathSession> session = m_pFinder->CreatePath(
        1, from, kOutdoorMap, to, kOutdoorMap, GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR));
    EXPECT_TRUE(session);
    if (!session) return path;
    session->StartProcessing(3000);
    playcore::en_PathProcessingState state = playcore::EN_PATHSTATE_PROCESSING;
    for (int frame = 0; frame < 500 && state == playcore::EN_PATHSTATE_PROCESSING; ++frame) {
      m_pFinder->Update();
      do {
        int map = kOutdoorMap;
        cl_Vector3 point;
        session->GetNextPathElement(state, map, point, false);
        if (state == playcore::EN_PATHSTATE_NEXT_ELEMENT)
          path.cells.push_back(m_pMap->Convert3DTo2D(point));
      } while (state == playcore::EN_PATHSTATE_NEXT_ELEMENT);
    }
    path.state = state;
    session->Finalize();
    return path;
  }

  // The terrain type of every cell of the outdoor map, row by row.
  std::vector<unsigned char> Types() const {
    std::vector<unsigned char> types;
    for (int y = 0; y < m_pMap->GetHeight(); ++y)
      for (int x = 0; x < m_pMap->GetWidth(); ++x) types.push_back(m_pMap->GetTerrainType(x, y));
    return types;
  }
};

TEST_F(SamplePaths, ASearchFromTownToTownEndsWithAPathOverOpenGround) {
  LoadSample();
  EXPECT_EQ(m_spWorld->GetTerrainID(), kOutdoorMap);
  st_Path const path = Search(kAshford, kBrookby);
  ASSERT_EQ(path.state, playcore::EN_PATHSTATE_FINISHED);
  // 160 cells of 32 units apart: the path takes at least as many steps and ends beside the goal.
  ASSERT_GE(path.cells.size(), 100u);
  Cell const goal = m_pMap->Convert3DTo2D(kBrookby);
  EXPECT_LE(std::abs(path.cells.back().x - goal.x) + std::abs(path.cells.back().y - goal.y), 4);
  playcore::cl_PathTerrainTypeInfo* info = m_pFinder->GetTerrainTypeInfo(kOutdoorMap);
  int const pattern = GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR);
  for (Cell const& cell : path.cells) {
    EXPECT_TRUE(info->IsPositionValid(m_pMap->Convert2DTo3D(cell), pattern))
        << cell.x << "/" << cell.y;
  }
}

TEST_F(SamplePaths, AWalkerSentToTheOtherTownArrives) {
  LoadSample();
  auto* walker = yarvo::DynamicCast<cl_MovingSimObject>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_MovingSimObject", nullptr)));
  ASSERT_NE(walker, nullptr);
  walker->SetTypeFlags(1);
  walker->SetMoveArea(m_spWorld->GetTerrain(), true);
  walker->SetPosition(kAshford);
  cl_MovementCtrl* ctrl = walker->GetMoveCtrl();
  ASSERT_TRUE(
      ctrl->Init(cl_SmartPointer<i_MovementBehavior>(new cl_SimMoveBehavior()), walker, nullptr));
  EXPECT_EQ(ctrl->SetTarget(kOutdoorMap, kBrookby, 0.0f, 0.0f, nullptr, nullptr, false),
            Status::EN_MOVESTATUS_SEARCHING);
  Status status = Status::EN_MOVESTATUS_SEARCHING;
  // Walking pace over 5,120 units: about a minute of game time, well within ten.
  for (int frame = 0; frame < 6000 && (status == Status::EN_MOVESTATUS_SEARCHING ||
                                       status == Status::EN_MOVESTATUS_MOVING);
       ++frame) {
    m_spWorld->GetPathFinder()->Update();
    cl_Vector3 position = walker->GetPosition(), rotation = walker->GetRotation();
    status = ctrl->ProcessUpdate(0.1f, position, rotation);
    walker->SetPosition(position);
    walker->SetRotation(rotation);
  }
  EXPECT_EQ(status, Status::EN_MOVESTATUS_REACHED);
  cl_Vector3 const left = walker->GetPosition() - kBrookby;
  EXPECT_LT(std::hypot(left.x, left.z), 50.0f);
}

// A peer without a display has no "\World3D": its terrain still makes the ground, from the same
// images, and so has the same path map, heights and paths as a peer that shows the world; but
// it shows nothing, so the terrain holds no scene and the world none.
TEST_F(SamplePaths, APeerWithoutADisplayWalksTheSameGrid) {
  LoadSample();
  std::vector<unsigned char> const shownTypes = Types();
  float const shownHeight = m_pMap->GetTerrainHeight(kAshford, false, false);
  st_Path const shown = Search(kAshford, kBrookby);

  DropDisplay();
  ASSERT_EQ(kernel::cl_Core::GetInstance()->FindNode("\\World3D", false), nullptr);
  LoadSample();
  EXPECT_EQ(m_pTerrain->GetScene(), nullptr);
  EXPECT_EQ(m_spWorld->GetScene3D(), nullptr);
  EXPECT_GT(shownHeight, 100.0f);
  EXPECT_EQ(m_pMap->GetTerrainHeight(kAshford, false, false), shownHeight);
  EXPECT_TRUE(Types() == shownTypes);
  st_Path const headless = Search(kAshford, kBrookby);
  EXPECT_EQ(headless.state, playcore::EN_PATHSTATE_FINISHED);
  EXPECT_TRUE(headless.cells == shown.cells);
}

}  // namespace
}  // namespace samplepathtest
