// The area: markers made for a loaded area, moved markers followed, the side visualisation's
// blocks, editing the points, and its record with the old layout.
#include <gtest/gtest.h>

#include <functional>

#include "AreaFixture.h"
#include "RecordStream.h"
#include "kernel/SerializeStream.h"

namespace areatest {

// An area record as version 0 wrote it: a discarded link before each point.
class cl_OldAreaRecord : public cl_Area {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldAreaRecord"; }
  char const* NameOfBaseClass() const override { return "cl_Area"; }
  // Goes straight to cl_SimObject::Save, past cl_Area::Save, so that only the old layout follows
  // the base record: the closed flag, three colour floats, the point count, then a null link and
  // three floats for each point. The order and widths must stay as they are, since the load reads
  // them back by position.
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!playcore::cl_SimObject::Save(stream)) return false;
    stream << false << 0.5f << 0.25f << 0.125f << static_cast<int32_t>(m_Old.size());
    for (cl_Vector3 const& point : m_Old) {
      stream.WriteLinkID(nullptr);
      stream << point.x << point.y << point.z;
    }
    return true;
  }
  // Kept apart from the area's own points, so a test can compare what was written here with what
  // the load produced.
  std::vector<cl_Vector3> m_Old;
};
YARVO_IMPLEMENT_CLASS(cl_OldAreaRecord, cl_Area, 0)

// An area that counts its adjustments, made by its own class name when loaded.
class cl_CountingArea : public cl_AreaProbe {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CountingArea"; }
  // Names cl_Area although the C++ base is cl_AreaProbe; the registration below gives the same
  // base, and the two have to agree.
  char const* NameOfBaseClass() const override { return "cl_Area"; }
};
YARVO_IMPLEMENT_CLASS(cl_CountingArea, cl_Area, 0)

namespace {

using recordtest::t_Bytes;

class Area : public AreaFixture {
 protected:
  // A marker as the editor makes one, standing at `position`.
  cl_SmartPointer<drawcore::i_Object3D> Marker(cl_Vector3 position) {
    cl_SmartPointer<drawcore::i_Object3D> marker =
        m_World3D->World()->LoadModel("Editor/edgemarker.nif");
    EXPECT_TRUE(marker);
    if (marker) marker->SetPosition(position);
    return marker;
  }
  static cl_Vector3 PositionOf(drawcore::i_Object3D* object) {
    cl_Vector3 position;
    object->GetPosition(position);
    return position;
  }
  static int IntOf(drawcore::i_Object3D* object, char const* name) {
    // Starts at -1, which no test expects, so a property that was never set cannot pass for a 0 or
    // a 1.
    int value = -1;
    object->GetValueInt(name, value);
    return value;
  }
};

TEST_F(Area, LoadedAreaMakesItsMarkersAndRunsThePendingAdjustmentAtItsFirstUpdate) {
  std::vector<cl_Vector3> const points = {{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}};
  cl_SmartPointer<cl_CountingArea> saved = new cl_CountingArea();
  // Writes the points directly instead of inserting edges, so the saved area has points but no
  // markers and the loaded one must make its own.
  saved->Points() = points;
  cl_SmartPointer<cl_CountingArea> loaded =
      recordtest::LoadedFrom<cl_CountingArea>(recordtest::Savegame(*saved));
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->IsVisible());
  EXPECT_TRUE(loaded->GetEdges().empty());
  loaded->SetWorld(m_spWorld);

  // The return value reports moved markers, not work done: it is false here even though the
  // adjustment count goes to 1.
  EXPECT_FALSE(loaded->Update());  // no marker moved, yet the adjustment ran
  EXPECT_EQ(loaded->m_Adjusted, 1);
  EXPECT_EQ(loaded->m_Readjusted, 0);
  ASSERT_EQ(loaded->GetEdges().size(), 3u);
  for (size_t k = 0; k < points.size(); ++k) {
    drawcore::i_Object3D* marker = loaded->GetEdges()[k];
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(PositionOf(marker), points[k]);
    EXPECT_STREQ(marker->GetModelName(), "Editor/edgemarker.nif");
    EXPECT_EQ(IntOf(marker, "AreaEdgeType"), 0);
    EXPECT_EQ(IntOf(marker, "Hidden"), 1);  // a loaded area is hidden
    EXPECT_EQ(marker->GetScene(), m_spScene.Get());
  }
  EXPECT_TRUE(loaded->GetSideVisualisation().empty());  // hidden: no side visualisation
  EXPECT_FALSE(loaded->Update());
  EXPECT_EQ(loaded->m_Adjusted, 1);  // the pending adjustment runs once
}

TEST_F(Area, MovedMarkerBecomesThePointThenIsSnappedAndTheAreaAdjusted) {
  cl_AreaProbe* area = MakeArea<cl_AreaProbe>({});
  cl_SmartPointer<drawcore::i_Object3D> a = Marker({0, 0, 0}), b = Marker({1000, 0, 0}),
                                        c = Marker({0, 0, 1000});
  area->InsertEdge(a, nullptr);
  area->InsertEdge(b, a);
  area->InsertEdge(c, b);
  ASSERT_EQ(area->GetPoints().size(), 3u);
  EXPECT_EQ(area->GetPoints()[2], cl_Vector3(0, 0, 1000));
  // The three insertions may have been recorded too; clearing both records leaves only the effect
  // of the drag below.
  area->m_Moved.clear();
  area->m_Adjusted = 0;

  // Only the marker is moved. Update has to notice that it differs from point 1, copy (1200, 0,
  // 50) into the point, report index 1 as moved and adjust the area once.
  b->SetPosition({1200, 0, 50});
  EXPECT_TRUE(area->Update());
  EXPECT_EQ(area->GetPoints()[1], cl_Vector3(1200, 0, 50));
  EXPECT_EQ(area->m_Moved, std::vector<int>{1});
  EXPECT_EQ(area->m_Adjusted, 1);
  EXPECT_FALSE(area->Update());  // a marker on its point has not moved
  EXPECT_EQ(area->m_Adjusted, 1);
}

// The result and the block count are separate answers. A side of 100 is refused; one of 300 is
// accepted yet gets no block, as 200 would lie only 100 from its end; one of 1000 gets 200 to 800,
// with nothing on either end point.
TEST_F(Area, SideVisualisationPutsBlocksEvery200UnitsBetweenTheEnds) {
  struct st_Case {
    float m_Length;
    bool m_Result;
    std::vector<float> m_Blocks;  // x of each block
  } const cases[] = {
      {100.0f, false, {}},
      {300.0f, true, {}},
      {1000.0f, true, {200, 400, 600, 800}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Length);
    cl_AreaProbe* area = MakeArea<cl_AreaProbe>({});
    EXPECT_EQ(area->CreateSideVisualisation({0, 0, 0}, {c.m_Length, 0, 0}), c.m_Result);
    ASSERT_EQ(area->GetSideVisualisation().size(), c.m_Blocks.size());
    for (size_t j = 0; j < c.m_Blocks.size(); ++j) {
      drawcore::i_Object3D* block = area->GetSideVisualisation()[j];
      EXPECT_EQ(PositionOf(block), cl_Vector3(c.m_Blocks[j], 0, 0));
      EXPECT_STREQ(block->GetModelName(), "particles/Sideblocks.nif");
      EXPECT_EQ(block->GetScale(), 50.0f);
      cl_Vector3 colour;
      // No colour was set on this area, so red is what a new area gives its blocks.
      EXPECT_TRUE(drawcore::cl_VectorProperty::GetValueVector(*block, "Emissive", colour));
      EXPECT_EQ(colour, cl_Vector3(1, 0, 0));
    }
  }
}

TEST_F(Area, EditingInsertsAfterItsEdgeRemovesAndWrapsToTheLastPoint) {
  cl_AreaProbe* area = MakeArea<cl_AreaProbe>({});
  area->SetClosed(false);
  cl_SmartPointer<drawcore::i_Object3D> a = Marker({0, 0, 0}), b = Marker({1000, 0, 0}),
                                        c = Marker({500, 0, 800});
  cl_SmartPointer<drawcore::i_Object3D> stranger = Marker({9, 9, 9});
  area->InsertEdge(a, nullptr);
  area->InsertEdge(b, stranger);  // an unknown edge: appended
  // The edges were a, b before this call and are a, c, b after it; the points must keep the same
  // order, because an index stands for both.
  area->InsertEdge(c, a);         // after a: between a and b
  ASSERT_EQ(area->GetEdges().size(), 3u);
  EXPECT_EQ(area->GetEdges()[1].Get(), c.Get());
  EXPECT_EQ(area->GetPoints()[1], cl_Vector3(500, 0, 800));

  EXPECT_EQ(area->GetPreviousEdge(a), b.Get());  // the first wraps to the last, open or not
  EXPECT_EQ(area->GetPreviousEdge(b), c.Get());
  EXPECT_EQ(area->GetPreviousEdge(stranger), nullptr);

  // Removing the first invalidates the last point, which is read again from its marker.
  area->m_Moved.clear();
  // The return value is the edge before the removed one, here b by wrapping round. What is left is
  // c, b, so b is now index 1, the one index reported as moved.
  EXPECT_EQ(area->RemoveEdge(a), b.Get());
  EXPECT_EQ(area->GetPoints().size(), 2u);
  EXPECT_EQ(area->GetPoints()[1], cl_Vector3(1000, 0, 0));
  EXPECT_EQ(area->m_Moved, std::vector<int>{1});
  EXPECT_EQ(a->GetScene(), nullptr);

  EXPECT_NE(area->RemoveEdge(b), nullptr);
  // Removing b had c to read again, which may have been recorded; without this the empty check
  // below would not speak for the last removal alone.
  area->m_Moved.clear();
  EXPECT_EQ(area->RemoveEdge(c), nullptr);  // the last one: nothing to read again
  EXPECT_TRUE(area->m_Moved.empty());
  EXPECT_EQ(area->GetPreviousEdge(c), nullptr);
}

TEST_F(Area, RecordRoundTripsAndTheOldLayoutLoads) {
  cl_AreaProbe* area = MakeArea<cl_AreaProbe>({{1, 2, 3}, {400, 0, 5}, {-7.5f, 1, 800}});
  area->SetSideVisualisationColor({0, 1, 0});
  t_Bytes const first = recordtest::Savegame(*area);
  cl_SmartPointer<cl_Area> loaded = recordtest::LoadedFrom<cl_Area>(first);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetPoints(), area->GetPoints());
  EXPECT_EQ(loaded->GetSideVisualisationColor(), cl_Vector3(0, 1, 0));
  // Saving the loaded area again and comparing bytes also covers fields that the getters above do
  // not reach.
  EXPECT_EQ(recordtest::Savegame(*loaded), first);

  cl_SmartPointer<cl_OldAreaRecord> old = new cl_OldAreaRecord();
  old->m_Old = {{10, 0, 20}, {300, 0, 40}};
  // The class version is static and shared by all areas, so it is 0 only while the old record is
  // written. It must be back before the load, which then meets a version 0 record as current code
  // would, and before other tests save areas.
  unsigned const current = cl_Area::m_cs.m_ClassVersion;
  cl_Area::m_cs.m_ClassVersion = 0;
  t_Bytes const version0 = recordtest::Savegame(*old);
  cl_Area::m_cs.m_ClassVersion = current;
  cl_SmartPointer<cl_Area> fromOld = recordtest::LoadedFrom<cl_Area>(version0);
  ASSERT_TRUE(fromOld);
  EXPECT_EQ(fromOld->GetPoints(), old->m_Old);
  EXPECT_FALSE(fromOld->IsClosed());
  EXPECT_EQ(fromOld->GetSideVisualisationColor(), cl_Vector3(0.5f, 0.25f, 0.125f));
  fromOld->SetWorld(m_spWorld);
  fromOld->Update();
  EXPECT_EQ(fromOld->GetEdges().size(), 2u);  // the markers are made anew
}

TEST_F(Area, DamagedRecordFailsWhole) {
  cl_AreaProbe* area = MakeArea<cl_AreaProbe>({{1, 2, 3}, {400, 0, 5}});
  // Calls Save directly, so the bytes end with the area's own data and the count can be found by
  // its distance from the end.
  t_Bytes record = recordtest::Written([&](kernel::cl_SerializeStream& s) { area->Save(s); });
  for (t_Bytes damaged : {t_Bytes(record.begin(), record.end() - 1), record}) {
    // Length tells the two cases apart: the first copy lacks its last byte, and only the full one
    // is altered here. Two points of 12 bytes follow the four-byte count, so the count begins 28
    // bytes before the end, and 0x7F there makes it at least 127 with data for two.
    if (damaged.size() == record.size())
      damaged[damaged.size() - 2 * 12 - 4] = 0x7F;  // a huge count
    cl_SmartPointer<cl_AreaProbe> loaded = new cl_AreaProbe();
    EXPECT_FALSE(recordtest::ReadFrom(
        damaged, [&](kernel::cl_SerializeStream& s) { return loaded->Load(s); }));
    // In the shortened record the first point is still whole, so this also checks that a failed
    // load leaves no partly read points behind.
    EXPECT_TRUE(loaded->GetPoints().empty());
  }
}

}  // namespace
}  // namespace areatest
