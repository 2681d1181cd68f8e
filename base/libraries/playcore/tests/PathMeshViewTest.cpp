// The navigation mesh's debug view: portal borders, a spot above every node and a line along
// every link, drawn on the stand-in renderer's terrain scene and taken down again.
#include <algorithm>

#include "PathFinderFixture.h"
#include "StandInGameNode.h"
#include "drawcore/Object3D.h"
#include "drawcore/VectorProperty.h"
#include "playcore/Illustrator.h"
#include "playcore/PathNavMeshSegment.h"
#include "playcore/PathSegmentCaretaker.h"
#include "renderer/Testing.h"
#include "services/Log.h"

namespace pathtest {
namespace {

using yarvo::drawcore::i_Object3D;
using yarvo::kernel::cl_CoreNode;
using yarvo::platform::renderer::testing::DebugLines;
using yarvo::platform::renderer::testing::st_DebugLine;
using yarvo::services::cl_RGBA;

cl_RGBA const kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1), kCyan(0, 1, 1), kMagenta(1, 0, 1),
    kBlack(0, 0, 0), kWhite(1, 1, 1);

// A 32 × 16 map of two segments; column 8 walls the left one into two regions. Its world is
// "\World3D" (which makes the spots from "Spot.nif") and the illustrator sits at
// "\Application\Game\Illustrator".
class MeshView : public FinderWorld {
 protected:
  void SetUp() override {
    FinderWorld::SetUp();
    cl_Illustrator::EnableIllustrator();  // a world loaded before may have switched markers off
    WriteText(m_Root / "Spot.model.json",
              R"({"bounds": {"min": [-0.5, 0, -0.5], "max": [0.5, 1, 0.5]}})");
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    ASSERT_TRUE(core->RegisterNode(*m_Terrain.m_spWorld3D, "\\World3D"));
    ASSERT_TRUE(m_GameNode.Register(*m_spGame));
    ASSERT_TRUE(core->RegisterNode(*m_spIllustrator, "\\Application\\Game\\Illustrator"));
    ASSERT_TRUE(m_spIllustrator->Init(nullptr));
    auto rows = OpenRows(32, 16);
    for (auto& row : rows) row[8] = '#';
    AddMap(1, rows, true);
    m_pMesh = m_pFinder->GetCaretaker("BITMAPm1.bmp", 0, false);
    ASSERT_NE(m_pMesh, nullptr);
  }
  void TearDown() override {
    m_spIllustrator->Exit();
    cl_Illustrator::EnableIllustrator();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    core->UnregisterNode(*m_spIllustrator);
    m_GameNode.Unregister();
    core->UnregisterNode(*m_Terrain.m_spWorld3D);
    FinderWorld::TearDown();
  }
  // A cell's world position as the view lifts it.
  cl_Vector3 Above(Cell const& cell) { return At(1, cell) + cl_Vector3(0, 500, 0); }
  std::vector<st_DebugLine> Lines() { return DebugLines(m_spScene); }
  // The lines from `from` to `to`, both cells of map 1.
  std::vector<st_DebugLine> LinesBetween(Cell const& from, Cell const& to) {
    std::vector<st_DebugLine> found;
    for (st_DebugLine const& line : Lines())
      if (line.m_Start == Above(from) && line.m_End == Above(to)) found.push_back(line);
    return found;
  }

  cl_SmartPointer<cl_CoreNode> m_spGame = new cl_CoreNode("Game");
  gametest_support::cl_StandInGameNode m_GameNode;
  cl_SmartPointer<cl_Illustrator> m_spIllustrator = new cl_Illustrator();
  cl_PathSegmentCaretaker* m_pMesh = nullptr;
};

TEST_F(MeshView, ShownAndTakenDown) {
  EXPECT_FALSE(m_pMesh->ToggleDrawNavMesh(false));  // nothing shown yet
  EXPECT_TRUE(Lines().empty());

  EXPECT_FALSE(m_pMesh->ToggleDrawNavMesh(true));  // showing answers false
  EXPECT_TRUE(m_pMesh->IsDrawing());
  // The left segment: two regions, so six portals; the right one is open: four.
  cl_PathNavMeshSegment* left = m_pMesh->GetSegment(0, 0);
  cl_PathNavMeshSegment* right = m_pMesh->GetSegment(16, 0);
  ASSERT_EQ(left->GetLinkCnt(), 6);
  ASSERT_EQ(right->GetLinkCnt(), 4);

  // Borders: first cell to last, coloured by region (1 green, 2 blue).
  struct st_Border {
    Cell start, end;
    cl_RGBA colour;
  } const borders[] = {
      {{0, 0}, {7, 0}, kGreen},    {{9, 0}, {15, 0}, kBlue},    {{15, 0}, {15, 15}, kBlue},
      {{15, 15}, {9, 15}, kBlue},  {{7, 15}, {0, 15}, kGreen},  {{0, 15}, {0, 0}, kGreen},
      {{16, 0}, {31, 0}, kGreen},  {{31, 0}, {31, 15}, kGreen}, {{31, 15}, {16, 15}, kGreen},
      {{16, 15}, {16, 0}, kGreen},
  };
  for (st_Border const& border : borders) {
    auto const lines = LinesBetween(border.start, border.end);
    ASSERT_EQ(lines.size(), 1u) << border.start.x << "," << border.start.y;
    EXPECT_EQ(lines[0].m_Colour, border.colour) << border.start.x << "," << border.start.y;
  }

  // A spot above each node's midpoint, green and drawn large, and a line along each link from
  // both of its ends: three per left region, six in the right segment, the link across twice.
  int spots = 0;
  for (cl_PathNavMeshSegment* segment : {left, right}) {
    for (int n = 0; n < segment->GetLinkCnt(); ++n, ++spots) {
      cl_PathNavmeshNode* node = segment->GetLink(n);
      i_Object3D* spot = m_spIllustrator->GetMarker(m_pMesh->GetFirstMarker() + spots);
      ASSERT_NE(spot, nullptr);
      cl_Vector3 position, diffuse;
      spot->GetPosition(position);
      EXPECT_EQ(position, Above(node->GetXYPos()));
      EXPECT_EQ(spot->GetScale(), 500.0f);
      ASSERT_TRUE(yarvo::drawcore::cl_VectorProperty::GetValueVector(*spot, "Diffuse", diffuse));
      EXPECT_EQ(diffuse, cl_Vector3(0, 1, 0));
      EXPECT_EQ(spot->GetScene(), m_spScene.Get());
      for (int i = 0; i < node->GetLinkCount(); ++i) {
        EXPECT_EQ(LinesBetween(node->GetXYPos(), node->GetLink(i)->m_pNode->GetXYPos()).size(), 1u);
      }
    }
  }
  EXPECT_EQ(m_pMesh->GetMarkerCount(), 10);
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 10);
  EXPECT_EQ(Lines().size(), 10u + 6u + 6u + 12u + 2u);

  // Asking again changes nothing.
  EXPECT_FALSE(m_pMesh->ToggleDrawNavMesh(true));
  EXPECT_EQ(Lines().size(), 36u);
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 10);

  // Hiding takes every line and spot down.
  EXPECT_TRUE(m_pMesh->ToggleDrawNavMesh(false));
  EXPECT_FALSE(m_pMesh->IsDrawing());
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 0);
  EXPECT_FALSE(m_pMesh->ToggleDrawNavMesh(false));
}

// A mesh that goes while its view is shown takes the view's lines and spots with it: when the
// finder drops its caretakers, and when a caretaker is set up afresh.
TEST_F(MeshView, TheViewGoesWithItsMesh) {
  ASSERT_FALSE(m_pMesh->ToggleDrawNavMesh(true));
  ASSERT_EQ(Lines().size(), 36u);
  ASSERT_TRUE(m_pMesh->Init(m_pFinder, "BITMAPm1.bmp", 0));
  EXPECT_FALSE(m_pMesh->IsDrawing());
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 0);

  ASSERT_FALSE(m_pMesh->ToggleDrawNavMesh(true));
  ASSERT_FALSE(Lines().empty());
  m_pFinder->CleanUpCaretakers();
  m_pMesh = nullptr;
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 0);
}

TEST_F(MeshView, LinksColouredByCostPerLength) {
  // The right segment's twelve link records, each given its own weight.
  struct st_Case {
    float length, cost;
    cl_RGBA colour;
  } const cases[] = {
      {0.0f, 5.0f, kGreen},  // no length: the cost itself
      {10.0f, 79.0f, kGreen},  {10.0f, 80.0f, kCyan},     {10.0f, 119.0f, kCyan},
      {10.0f, 120.0f, kBlue},  {10.0f, 200.0f, kMagenta}, {10.0f, 300.0f, kRed},
      {10.0f, 500.0f, kBlack}, {10.0f, 999.0f, kBlack},   {10.0f, 1000.0f, kWhite},
      {1.0f, 1e6f, kWhite},    {1e-8f, 7.0f, kGreen},
  };
  cl_PathNavMeshSegment* right = m_pMesh->GetSegment(16, 0);
  std::vector<std::pair<cl_PathNavmeshNode*, int>> records;
  for (int n = 0; n < right->GetLinkCnt(); ++n) {
    cl_PathNavmeshNode* node = right->GetLink(n);
    for (int i = 0; i < node->GetLinkCount(); ++i)
      if (node->GetLink(i)->m_pNode != m_pMesh->GetSegment(0, 0)->GetLink(2))
        records.push_back({node, i});
  }
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t k = 0; k < records.size(); ++k) {
    records[k].first->GetLink(records[k].second)->m_fLength = cases[k].length;
    records[k].first->GetLink(records[k].second)->m_fCost = cases[k].cost;
  }
  yarvo::services::cl_LogCapture log;
  ASSERT_FALSE(m_pMesh->ToggleDrawNavMesh(true));
  for (size_t k = 0; k < records.size(); ++k) {
    auto [node, i] = records[k];
    auto const lines = LinesBetween(node->GetXYPos(), node->GetLink(i)->m_pNode->GetXYPos());
    ASSERT_EQ(lines.size(), 1u) << k;
    EXPECT_EQ(lines[0].m_Colour, cases[k].colour) << k;
  }
  // The left segment's links are new (weight 0); the dearest is 1e6 per cell.
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_INFO,
                           "@MOVEMENT MinWeightVal: 0.00, MaxWeightVal: 1000000.00"));
}

TEST_F(MeshView, NeedsSceneIllustratorAndLeavesOtherMarkers) {
  // Without the illustrator, and without a terrain scene, nothing is drawn.
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  core->UnregisterNode(*m_spIllustrator);
  EXPECT_FALSE(m_pMesh->ToggleDrawNavMesh(true));
  EXPECT_FALSE(m_pMesh->IsDrawing());
  ASSERT_TRUE(core->RegisterNode(*m_spIllustrator, "\\Application\\Game\\Illustrator"));
  m_pFinder->InformAboutTerrain(nullptr, m_spWorld);
  EXPECT_FALSE(m_pMesh->ToggleDrawNavMesh(true));
  EXPECT_EQ(m_pMesh->GetSegment(0, 0)->DrawSegmentBorders(), 0);
  EXPECT_FALSE(m_pMesh->IsDrawing());
  m_pFinder->InformAboutTerrain(m_spScene, m_spWorld);
  EXPECT_TRUE(Lines().empty());

  // With the illustrator switched off the view shows its lines without spots, and hiding it
  // deletes no marker it did not make.
  m_spIllustrator->SetScene(m_spScene);
  int const other = m_spIllustrator->MarkSpot({1, 2, 3}, cl_RGBA(1, 0, 0), 0.0f);
  ASSERT_GE(other, 0);
  cl_Illustrator::DisableIllustrator();
  EXPECT_FALSE(m_pMesh->ToggleDrawNavMesh(true));
  EXPECT_EQ(m_pMesh->GetMarkerCount(), 0);
  EXPECT_EQ(Lines().size(), 36u);
  EXPECT_TRUE(m_pMesh->ToggleDrawNavMesh(false));
  EXPECT_TRUE(Lines().empty());
  EXPECT_NE(m_spIllustrator->GetMarker(other), nullptr);
}

}  // namespace
}  // namespace pathtest
