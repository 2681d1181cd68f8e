/*
 * Tests how an illustrator numbers, places, fades, hides and deletes its markers, and what it does
 * when the scene changes, the switch is off or the world is out of reach. The fixture builds a
 * world with one scene and initialises the illustrator on it, and the tests then work through
 * marker numbers, where -1 means that none was made. Time moves only when a test calls RenderFrame
 * with a frame length. The on/off switch is static and therefore shared by the tests, so the
 * fixture turns it on both before and after each one.
 */
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "World3DFixture.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/WeakPointer.h"
#include "playcore/Illustrator.h"
#include "renderer/Renderer.h"

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::cl_WeakPointer;
using yarvo::drawcore::i_Object3D;
using yarvo::drawcore::i_Scene3D;
using yarvo::services::cl_RGBA;
using yarvo::services::cl_Vector3;

// The protected steps, reachable for the tests.
class cl_TestIllustrator : public cl_Illustrator {
 public:
  using cl_Illustrator::AddFadeCounter;
  using cl_Illustrator::CreateMarker;
};

// The stand-in renderer's world at \World3D with an empty scene \World3D\Terrain, the data pack
// (which holds "Spot" and "Arrow_Vector"), and an initialised illustrator.
class IllustratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cl_Illustrator::EnableIllustrator();
    m_spWorld3D = m_World.World();
    ASSERT_TRUE(m_spWorld3D);
    m_spScene = m_World.AddScene("Terrain");
    // Init is given no scene and must take up Terrain by itself, so the scene has to be added
    // before this call.
    ASSERT_TRUE(m_spIllustrator->Init(nullptr));
    ASSERT_EQ(m_spIllustrator->GetScene(), m_spScene.Get());
  }
  void TearDown() override {
    // The illustrator goes first, while its scene and world are still held; the world goes last.
    m_spIllustrator = nullptr;
    m_spScene = nullptr;
    m_spWorld3D = nullptr;
    cl_Illustrator::EnableIllustrator();
  }
  // Whether the scene shows the marker (named after its number for the look-up).
  bool Shown(int marker, i_Scene3D* scene = nullptr) {
    // Renames the marker as a side effect, which later look-ups by "marker1" or "marker2" rely on.
    // An unknown number counts as not shown.
    i_Object3D* object = m_spIllustrator->GetMarker(marker);
    if (!object) return false;
    std::string const name = "marker" + std::to_string(marker);
    object->SetName(name.c_str());
    // Compares the object itself, because numbers start again after an Init and a name alone would
    // not prove that it is this marker.
    return (scene ? scene : m_spScene.Get())->FindObject(name.c_str()) == object;
  }
  int Spot(float lifetime) {
    return m_spIllustrator->MarkSpot({1.0f, 2.0f, 3.0f}, cl_RGBA(1, 0, 0), lifetime);
  }

  simtest::cl_ScriptData m_Data;
  world3dtest::cl_World3D m_World;
  cl_SmartPointer<yarvo::drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<i_Scene3D> m_spScene;
  // Declared last, so it is destroyed before the world and the script data even if TearDown did
  // not clear it.
  cl_SmartPointer<cl_TestIllustrator> m_spIllustrator = new cl_TestIllustrator();
};

// Deleting 1 after 1 and 2 were given out makes the next marker 3. Init fails while the
// illustrator is already initialised and Exit fails the second time; only a full Exit and Init
// brings the count back to 1.
TEST_F(IllustratorTest, MarkersAreNumberedFromOneAfterEachInit) {
  int const spot = Spot(0.0f);
  int const arrow = m_spIllustrator->MarkVector({0, 0, 0}, {1, 0, 0}, cl_RGBA(0, 1, 0), 0.0f);
  EXPECT_EQ(spot, 1);
  EXPECT_EQ(arrow, 2);
  m_spIllustrator->DeleteMarker(spot);
  EXPECT_EQ(Spot(0.0f), 3);  // no gaps are filled
  EXPECT_FALSE(m_spIllustrator->Init(nullptr));
  ASSERT_TRUE(m_spIllustrator->Exit());
  EXPECT_FALSE(m_spIllustrator->Exit());
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 0);
  ASSERT_TRUE(m_spIllustrator->Init(nullptr));
  EXPECT_EQ(Spot(0.0f), 1);
}

TEST_F(IllustratorTest, AMarkerIsPlacedColouredScaledAndShown) {
  int const spot =
      m_spIllustrator->MarkSpot({1.0f, 2.0f, 3.0f}, cl_RGBA(0.25f, 0.5f, 0.75f, 0.1f), 0.0f);
  i_Object3D* object = m_spIllustrator->GetMarker(spot);
  ASSERT_TRUE(object);
  EXPECT_STREQ(object->GetModelName(), "Spot.nif");
  EXPECT_TRUE(object->IsActive());
  cl_Vector3 position, diffuse;
  object->GetPosition(position);
  EXPECT_EQ(position, cl_Vector3(1.0f, 2.0f, 3.0f));
  ASSERT_TRUE(yarvo::drawcore::cl_VectorProperty::GetValueVector(*object, "Diffuse", diffuse));
  // Only red, green and blue arrive here; the alpha of 0.1 is not part of the diffuse value.
  EXPECT_EQ(diffuse, cl_Vector3(0.25f, 0.5f, 0.75f));
  EXPECT_FLOAT_EQ(object->GetScale(), 100.0f);
  EXPECT_TRUE(Shown(spot));

  int const arrow = m_spIllustrator->MarkVector({0, 0, 0}, {1, 0, 0}, cl_RGBA(0, 1, 0), 0.0f);
  cl_Vector3 angles;
  m_spIllustrator->GetMarker(arrow)->GetRotation(angles);
  // Angles are in degrees, and the tolerance leaves room for rounding in the computed heading.
  EXPECT_NEAR(angles.y, 90.0f, 1e-3f);  // heading along +x
  // Start and spot are one operation under two names.
  m_spIllustrator->ChangeVectorStart(arrow, {4, 5, 6});
  m_spIllustrator->ChangeSpot(spot, {4, 5, 6});
  cl_Vector3 a, b;
  m_spIllustrator->GetMarker(arrow)->GetPosition(a);
  object->GetPosition(b);
  EXPECT_EQ(a, cl_Vector3(4, 5, 6));
  EXPECT_EQ(b, a);
  m_spIllustrator->Hide(spot);
  // Hiding sets a flag on the object; the marker keeps its number and can be shown again.
  EXPECT_EQ(object->GetValueInt("Hidden"), 1);
  m_spIllustrator->Show(spot);
  EXPECT_EQ(object->GetValueInt("Hidden"), 0);
  // Numbers without a marker change nothing.
  for (int none : {-1, 0, 99}) {
    // -1 is what a failed mark returns, 0 lies below the first number, and 99 lies above the two
    // given out here.
    m_spIllustrator->ChangeScale(none, 3.0f);
    m_spIllustrator->DeleteMarker(none);
  }
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 2);
}

// Each frame takes 0.2 off a positive lifetime: 0.5 goes to 0.3, 0.1 and then below 0, so the
// marker is gone on frame 3, while 0.4 reaches 0 on frame 2. Among the negative values only -2
// ends the marker; -1 and -5 leave it standing.
TEST_F(IllustratorTest, LifetimesCountDownOnRenderedFrames) {
  struct st_Case {
    float lifetime;
    float frame;
    int gone;  // the frame on which the marker is gone, 0 for never
  } const cases[] = {
      {0.0f, 0.2f, 0},                     // permanent
      {-1.0f, 0.2f, 0},                    // a caller's -1 makes no fade entry
      {-5.0f, 0.2f, 0}, {-2.0f, 0.2f, 2},  // one frame, then a kill
      {0.5f, 0.2f, 3},  {0.4f, 0.2f, 2},   // reaching 0 exactly
  };
  for (st_Case const& c : cases) {
    int const marker = Spot(c.lifetime);
    for (int frame = 1; frame <= 5; ++frame) {
      // The result is the same on frames that delete a marker and on frames that do not.
      EXPECT_EQ(m_spIllustrator->RenderFrame(0.0f, c.frame), EVENT_NOT_HANDLED);
      bool const expectGone = c.gone && frame >= c.gone;
      EXPECT_EQ(m_spIllustrator->GetMarker(marker) == nullptr, expectGone)
          << "lifetime " << c.lifetime << " frame " << frame;
    }
    // Clears the permanent markers before the next case; for one that has already faded this does
    // nothing.
    m_spIllustrator->DeleteMarker(marker);
  }
}

TEST_F(IllustratorTest, TheFirstFadeEntryToRunOutTakesTheMarkerAndTheWalkGoesOn) {
  int const first = Spot(0.1f);
  int const second = Spot(0.5f);
  int const third = Spot(-2.0f);
  // A second entry for the first marker, after the others: it goes with the first one.
  m_spIllustrator->AddFadeCounter(first, 3.0f);
  // The first marker's 0.1 runs out in this frame, and its second entry, with 2.8 still to go,
  // does not keep it alive.
  m_spIllustrator->RenderFrame(0.0f, 0.2f);
  EXPECT_EQ(m_spIllustrator->GetMarker(first), nullptr);
  EXPECT_NE(m_spIllustrator->GetMarker(second), nullptr);
  // The third marker's entry, after the deleted one, was treated in the same frame.
  m_spIllustrator->RenderFrame(0.0f, 0.0f);
  // No time passed in the second frame, so the third marker went because its single frame was used
  // up, while the second still has 0.3 left.
  EXPECT_EQ(m_spIllustrator->GetMarker(third), nullptr);
  EXPECT_NE(m_spIllustrator->GetMarker(second), nullptr);
}

TEST_F(IllustratorTest, DeletedMarkersLeaveTheSceneAndAreReleased) {
  int const one = Spot(0.0f);
  int const two = Spot(0.0f);
  ASSERT_TRUE(Shown(one));
  ASSERT_TRUE(Shown(two));
  // Weak pointers do not keep the objects alive, so they turn null only when the illustrator and
  // the scene have both let go.
  cl_WeakPointer<i_Object3D> first = m_spIllustrator->GetMarker(one);
  cl_WeakPointer<i_Object3D> second = m_spIllustrator->GetMarker(two);
  m_spIllustrator->DeleteMarker(one);
  EXPECT_FALSE(first);
  EXPECT_EQ(m_spScene->FindObject("marker1"), nullptr);
  m_spIllustrator->DeleteAll();
  EXPECT_FALSE(second);  // the scene let go of it too
  EXPECT_EQ(m_spScene->FindObject("marker2"), nullptr);
}

TEST_F(IllustratorTest, AnotherSceneForgetsTheMarkersTheSameSceneKeepsThem) {
  int const marker = Spot(0.0f);
  m_spIllustrator->SetScene(m_spScene);
  EXPECT_NE(m_spIllustrator->GetMarker(marker), nullptr);
  cl_SmartPointer<i_Scene3D> other = m_World.AddScene(nullptr);
  m_spIllustrator->SetScene(other);
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 0);
  // This marker never went through Shown, so it is not looked up as "marker1".
  EXPECT_EQ(m_spScene->FindObject("Spot.nif"), nullptr);
  int const next = Spot(0.0f);
  EXPECT_TRUE(Shown(next, other));
  // The scene is not the illustrator's: when it goes, markers are kept but no longer shown.
  m_spIllustrator->DeleteAll();
  // The world and the test both give up the scene; GetScene then returning null shows that the
  // illustrator held no reference that kept it alive.
  m_spWorld3D->RemoveScene(other);
  other = nullptr;
  EXPECT_EQ(m_spIllustrator->GetScene(), nullptr);
  int const unseen = Spot(0.0f);
  EXPECT_NE(m_spIllustrator->GetMarker(unseen), nullptr);
  m_spIllustrator->DeleteAll();
}

// The switch stops new markers only; changing and deleting existing ones still works. Refused
// marks use up no number, so after marker 1 and two refusals the next is 2.
TEST_F(IllustratorTest, SwitchedOffNothingIsMadeAndEarlierMarkersStayUsable) {
  int const before = Spot(0.0f);
  cl_Illustrator::DisableIllustrator();
  EXPECT_EQ(Spot(0.0f), -1);
  EXPECT_EQ(m_spIllustrator->MarkVector({}, {0, 0, 1}, cl_RGBA(), 1.0f), -1);
  m_spIllustrator->ChangeScale(before, 2.0f);
  EXPECT_FLOAT_EQ(m_spIllustrator->GetMarker(before)->GetScale(), 2.0f);
  m_spIllustrator->DeleteMarker(before);
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 0);
  cl_Illustrator::EnableIllustrator();
  EXPECT_EQ(Spot(0.0f), 2);
}

TEST_F(IllustratorTest, WithoutAWorldOrAModelNoMarkerIsMade) {
  EXPECT_EQ(m_spIllustrator->CreateMarker("NoSuchModel.nif"), -1);
  // Takes the world out of the node tree while m_spWorld3D keeps the object alive, so that the
  // same world can be put back below.
  yarvo::kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
  EXPECT_EQ(Spot(0.0f), -1);
  EXPECT_EQ(m_spIllustrator->GetMarkerCount(), 0);
  yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D");
  // Neither failed attempt used up a number, and no new Init is needed once the world is back at
  // its path.
  EXPECT_EQ(Spot(0.0f), 1);
}

}  // namespace
