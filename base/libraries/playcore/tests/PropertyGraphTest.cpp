// Property graphs on the stand-in renderer: the chart's pixels read back from its texture, its
// table in the game database, and the manager's pacing by simulation time.
#include <set>
#include <tuple>

#include "ModuleFixture.h"
#include "drawcore/ScreenText.h"
#include "drawcore/Texture.h"
#include "playcore/PropertyGraph.h"
#include "services/Table.h"

namespace moduletest {
namespace {

using t_Colour = std::tuple<int, int, int>;

// Sets up what a chart needs before Init can succeed: a running renderer, the game database and an
// attached manager. The node named Market is the usual source of values, and its name becomes the
// name of the chart's table.
class PropertyGraphTest : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    StartRenderer();
    services::cl_Database::Create();
    m_spManager = new cl_PropertyGraphManager();
    m_spGame->AttachModule("TreeGraphCtrl", *m_spManager);
    m_spNode = new kernel::cl_CoreNode();
    m_spNode->SetName("Market");
  }
  // The fixture's own references go first, so that nothing here still holds the node or the
  // manager while the base class tears down.
  void TearDown() override {
    m_spNode = nullptr;
    m_spManager = nullptr;
    ModuleFixture::TearDown();
  }
  cl_SmartPointer<cl_PropertyGraph> MakeChart(int width, int height) {
    cl_SmartPointer<cl_PropertyGraph> chart = new cl_PropertyGraph();
    EXPECT_TRUE(chart->Init(265, 65, width, height));
    return chart;
  }
  // The colours of one pixel column of the plotted lines.
  static std::vector<t_Colour> Column(cl_PropertyGraph& chart, int x) {
    unsigned char* pixels = nullptr;
    int size = 0;
    std::vector<t_Colour> out;
    // A failed read gives an empty column, in which the callers find none of their colours, so
    // their checks fail.
    if (!chart.GetGraphCanvas().m_spTexture->CopyPixels(pixels, size)) return out;
    for (int y = 0; y < chart.GetHeight(); ++y) {
      // Pixels are three bytes each in rows without padding: in a chart 16 wide, column 1 of row 2
      // starts at byte 3 * (2 * 16 + 1) = 99.
      unsigned char const* p = pixels + 3 * (y * chart.GetWidth() + x);
      out.emplace_back(p[0], p[1], p[2]);
    }
    // CopyPixels allocates the buffer and leaves it to the caller to free.
    delete[] pixels;
    return out;
  }

  cl_SmartPointer<cl_PropertyGraphManager> m_spManager;
  cl_SmartPointer<kernel::cl_CoreNode> m_spNode;
};

TEST_F(PropertyGraphTest, SizesArePowersOfTwoAndInitRunsOnce) {
  // Each pair has one bad side at least: 300 and 48 are no powers of two, and zero and negative
  // sizes are refused as well.
  for (auto [width, height] :
       {std::pair{300, 256}, std::pair{512, 0}, std::pair{-4, 16}, std::pair{16, 48}}) {
    cl_SmartPointer<cl_PropertyGraph> chart = new cl_PropertyGraph();
    EXPECT_FALSE(chart->Init(0, 0, width, height)) << width << " x " << height;
  }
  cl_SmartPointer<cl_PropertyGraph> chart = MakeChart(512, 256);
  EXPECT_FALSE(chart->Init(0, 0, 512, 256));
  EXPECT_FALSE(chart->IsVisible());
  EXPECT_TRUE(chart->Exit());
  EXPECT_FALSE(chart->Exit());
}

TEST_F(PropertyGraphTest, EveryFloatPropertyInItsColourLoggedToTheNodesTable) {
  for (int i = 0; i < 14; ++i) {
    char name[16];  // room for any int, so the compiler sees no truncation
    // The digits carry the index, so the expected value can be worked out from the name alone: p07
    // holds 70.
    std::snprintf(name, sizeof name, "p%02d", i);
    m_spNode->SetValueFloat(name, static_cast<float>(i * 10));
  }
  m_spNode->SetValueString("label", "not a number");
  cl_SmartPointer<cl_PropertyGraph> chart = MakeChart(64, 256);
  ASSERT_TRUE(chart->BindToNode(m_spNode, ""));
  EXPECT_TRUE(chart->IsVisible());
  EXPECT_TRUE(chart->BindToNode(m_spNode, ""));  // the same binding: no change
  ASSERT_TRUE(chart->Update());

  services::cl_Table* table = services::cl_Database::GetInstance()->GetTable("Market");
  ASSERT_TRUE(table);
  // The text property gets no column: fifteen values were set and fourteen are logged.
  ASSERT_EQ(table->GetRecordDesc().GetNumberOfEntries(), 14);
  // The table has one record for each pixel column, so a width of 64 ends at record 63.
  EXPECT_EQ(table->GetMaxRecordID(), 63);
  for (int c = 0; c < 14; ++c) {
    std::string const name = table->GetRecordDesc().GetEntryName(c);
    // The value is checked through the entry's name, so the test does not depend on the order in
    // which the node lists its properties.
    EXPECT_FLOAT_EQ(table->GetRecord(0)->GetFloat(c), std::stof(name.substr(1)) * 10.0f) << name;
  }
  // The largest value is 13 * 10 = 130, and 15 percent of headroom puts the top of the scale at
  // 149.5.
  EXPECT_FLOAT_EQ(chart->GetMaxValue(), 130.0f * 1.15f);  // rescaled within the update

  // The same values again: each property is one pixel of its own colour in the next column.
  ASSERT_TRUE(chart->Update());
  std::vector<t_Colour> const column = Column(*chart, 1);
  std::set<t_Colour> const seen(column.begin(), column.end());
  // Stops at 13 because the fourteenth property is compared with a fixed grey below.
  for (int i = 0; i < 13; ++i) {
    int c0 = 0, c1 = 0, c2 = 0;
    cl_PropertyGraph::ColorOf(i, c0, c1, c2);
    EXPECT_TRUE(seen.count({c0, c1, c2})) << "property " << i;
  }
  EXPECT_TRUE(seen.count({128, 128, 128}));  // the 14th
  // The legend lists each property once, though the walk restarted on every rescale.
  std::string const legend = chart->GetLegend()->GetText();
  // Searching backwards from position 0 can match only at the start, so this tests that the legend
  // begins with the node's name.
  EXPECT_EQ(legend.rfind("Market\n", 0), 0u);
  // One line break for the heading and fourteen for the properties; an entry listed twice would
  // raise the count.
  EXPECT_EQ(std::count(legend.begin(), legend.end(), '\n'), 15);
}

TEST_F(PropertyGraphTest, ColumnZeroJoinsTheLastAndOutliersRescaleAtOnce) {
  m_spNode->SetValueFloat("load", 0.0f);
  cl_SmartPointer<cl_PropertyGraph> chart = MakeChart(16, 16);
  ASSERT_TRUE(chart->BindToNode(m_spNode, "LOAD"));  // names match without case
  // Fifteen updates put zeros into columns 0 to 14, so the value 10 lands in column 15, the last
  // one.
  for (int i = 0; i < 15; ++i) chart->Update();
  m_spNode->SetValueFloat("load", 10.0f);
  chart->Update();
  EXPECT_FLOAT_EQ(chart->GetMaxValue(), 11.5f);
  // Sixteen updates on a chart 16 wide bring the column back to 0.
  EXPECT_EQ(chart->GetCurrentColumn(), 0);
  m_spNode->SetValueFloat("load", 0.0f);
  chart->Update();
  // The segment of column 0 runs from column 15's sample down to its own: a full red run.
  int red = 0;
  for (t_Colour const& colour : Column(*chart, 0)) red += colour == t_Colour{255, 0, 0};
  // On a scale of 11.5 the sample 10 stands about 13.9 of the 16 rows high, so the drop to 0 must
  // colour at least 13 pixels.
  EXPECT_GE(red, 13);
}

TEST_F(PropertyGraphTest, RebindingReplacesTheTableAndUnplottableNodesFail) {
  m_spNode->SetValueFloat("a", 1.0f);
  cl_SmartPointer<kernel::cl_CoreNode> other = new kernel::cl_CoreNode();
  other->SetName("Church");
  other->SetValueFloat("b", 2.0f);
  cl_SmartPointer<kernel::cl_CoreNode> texts = new kernel::cl_CoreNode();
  texts->SetName("Texts");
  texts->SetValueString("t", "x");
  cl_SmartPointer<cl_PropertyGraph> chart = MakeChart(16, 16);
  ASSERT_TRUE(chart->BindToNode(m_spNode, ""));
  ASSERT_TRUE(chart->BindToNode(other, ""));
  services::cl_Database* database = services::cl_Database::GetInstance();
  EXPECT_EQ(database->GetTable("Market"), nullptr);
  EXPECT_NE(database->GetTable("Church"), nullptr);
  // A node with only text has nothing to plot, and neither has a filter that matches no property.
  EXPECT_FALSE(chart->BindToNode(texts, ""));
  EXPECT_FALSE(chart->BindToNode(m_spNode, "missing"));
  EXPECT_TRUE(chart->Exit());
}

TEST_F(PropertyGraphTest, TheManagerAdvancesChartsAfterMoreThan15Ms) {
  m_spNode->SetValueFloat("a", 1.0f);
  cl_SmartPointer<cl_PropertyGraph> chart = MakeChart(16, 16);
  ASSERT_TRUE(chart->BindToNode(m_spNode, ""));
  EXPECT_TRUE(m_spManager->RegisterPropertyGraph(chart));
  EXPECT_FALSE(m_spManager->RegisterPropertyGraph(chart));
  // Steps of 10 ms: the first stays under the limit and the second brings the sum to 20 ms, so
  // steps 2, 4 and 6 advance the chart.
  for (int step = 0; step < 6; ++step) m_spManager->PhysicsFrame(0.0f, 0.01f);
  EXPECT_EQ(chart->GetCurrentColumn(), 3);  // every second step
  EXPECT_TRUE(m_spManager->FreePropertyGraph(chart));
  // Freeing a chart that is no longer registered still succeeds, unlike registering one twice.
  EXPECT_TRUE(m_spManager->FreePropertyGraph(chart));
  // 20 ms would be enough for an advance, so an unchanged column shows that the manager has let go
  // of the chart.
  m_spManager->PhysicsFrame(0.0f, 0.02f);
  EXPECT_EQ(chart->GetCurrentColumn(), 3);
}

// Built on the plain module fixture, which attaches no graph manager, so that the two requirements
// can be missed one after the other.
TEST_F(ModuleFixture, ChartsNeedTheirManagerAndCamera) {
  cl_SmartPointer<cl_PropertyGraph> chart = new cl_PropertyGraph();
  EXPECT_FALSE(chart->Init(0, 0, 16, 16));  // no camera
  StartRenderer();
  EXPECT_FALSE(chart->Init(0, 0, 16, 16));  // no manager
  EXPECT_FALSE(chart->Update());
}

}  // namespace
}  // namespace moduletest
