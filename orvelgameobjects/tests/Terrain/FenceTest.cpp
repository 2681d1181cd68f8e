// Fences: how a fence lays its elements between its ends (count, centres, heights, the numbered
// models in turn), where its models come from, its handles, snapping to another fence's end, an
// element removed from outside, and its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlacementFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Fence.h"

namespace placementtest {
namespace {

class FenceTest : public PlacementFixture {
 protected:
  void SetUp() override {
    PlacementFixture::SetUp();
    auto* core = kernel::cl_Core::GetInstance();
    ASSERT_EQ(core->FindNode("\\Resources"), nullptr);
    m_spResources = new kernel::cl_CoreNode("Resources");
    ASSERT_TRUE(core->RegisterNode(*m_spResources, "\\Resources"));
    cl_SmartPointer<kernel::cl_CoreNode> objects = new kernel::cl_CoreNode("Objects");
    m_spResources->AddChild(*objects);
    m_spOutdoor = new kernel::cl_CoreNode("Outdoor");
    objects->AddChild(*m_spOutdoor);
    m_spEditorObjects = new kernel::cl_CoreNode("EditorObjects");
    m_spWorld->AddChild(*m_spEditorObjects);
  }
  void TearDown() override {
    m_Fences.clear();
    kernel::cl_Core::GetInstance()->UnregisterNode("\\Resources");
    m_spOutdoor = nullptr;
    m_spResources = nullptr;
    m_spEditorObjects = nullptr;
    PlacementFixture::TearDown();
  }
  // An element model: "Proto" is the model its elements get.
  kernel::cl_CoreNode* Model(char const* name, int proto) {
    cl_SmartPointer<kernel::cl_CoreNode> model = new kernel::cl_CoreNode(name);
    model->SetValueInt("Proto", proto);
    m_spOutdoor->AddChild(*model);
    return model;
  }
  // A fence of the world, or of the editor's objects (whose ends snap to one another).
  cl_Fence* NewFence(kernel::cl_CoreNode* model, cl_Vector3 const& start, cl_Vector3 const& end,
                     bool editor = false) {
    cl_SmartPointer<cl_Fence> fence = new cl_Fence(model, start, end, m_spWorld);
    (editor ? *m_spEditorObjects : static_cast<kernel::cl_CoreNode&>(*m_spWorld)).AddChild(*fence);
    m_Fences.push_back(fence);
    return fence;
  }
  static std::vector<float> Xs(cl_Fence const& fence) {
    std::vector<float> xs;
    for (int i = 0; i < fence.GetElementCount(); ++i)
      if (auto* element = yarvo::DynamicCast<cl_SimDecorator>(fence.GetElement(i)))
        xs.push_back(element->GetPosition().x);
    return xs;
  }
  static std::vector<int> Models(cl_Fence const& fence) {
    std::vector<int> models;
    for (int i = 0; i < fence.GetElementCount(); ++i)
      if (kernel::cl_CoreNode* element = fence.GetElement(i))
        models.push_back(element->GetValueInt("Model"));
    return models;
  }

  cl_SmartPointer<kernel::cl_CoreNode> m_spResources;
  cl_SmartPointer<kernel::cl_CoreNode> m_spOutdoor;
  cl_SmartPointer<kernel::cl_CoreNode> m_spEditorObjects;
  std::vector<cl_SmartPointer<cl_Fence>> m_Fences;
};

TEST_F(FenceTest, TheNearestWholeNumberOfElementsIsLaidCentredOnTheirShares) {
  kernel::cl_CoreNode* model = Model("Rail00", 500);
  struct st_Case {
    float endX;
    std::vector<float> xs;
  } const cases[] = {
      {1000.0f, {125.0f, 375.0f, 625.0f, 875.0f}},  // 3.64 + 0.5: 4 of 250
      {100.0f, {}},                                 // less than half an element
      {137.5f, {68.75f}},                           // exactly half an element: one
      {1100.0f, {137.5f, 412.5f, 687.5f, 962.5f}},
  };
  for (st_Case const& c : cases) {
    cl_Fence* fence = NewFence(model, {0, 0, 0}, {c.endX, 0, 0});
    ASSERT_EQ(Xs(*fence).size(), c.xs.size()) << c.endX;
    for (size_t i = 0; i < c.xs.size(); ++i)
      EXPECT_NEAR(Xs(*fence)[i], c.xs[i], 0.01f) << c.endX << " #" << i;
    for (int i = 0; i < fence->GetElementCount(); ++i) {
      kernel::cl_CoreNode* element = fence->GetElement(i);
      EXPECT_STREQ(element->GetName(), "FenceElement");
      EXPECT_EQ(element->GetParent(), fence);
    }
    EXPECT_TRUE(fence->ElementsExist());
  }

  // Longer elements: the same line rebuilt with two; on ground rising 0.1 along x each element
  // stands on it and is tilted by the slope.
  cl_Fence* fence = NewFence(model, {0, 0, 0}, {1000, 0, 0});
  fence->SetValueFloat("FenceLength", 500.0f);
  EXPECT_EQ(Xs(*fence), (std::vector<float>{250.0f, 750.0f}));
  Tilt(0.1f);
  fence->Rebuild();
  ASSERT_EQ(fence->GetElementCount(), 2);
  auto* second = yarvo::DynamicCast<cl_SimDecorator>(fence->GetElement(1));
  EXPECT_NEAR(second->GetPosition().y, 75.0f, 0.01f);
  float const tilt = std::asin(0.1f / std::sqrt(1.01f)) * 57.29578f;
  EXPECT_NEAR(second->GetRotation().z, tilt, 0.01f);
  EXPECT_EQ(second->GetRotation().y, fence->GetYRotation(cl_Vector3(1, 0, 0)));
}

TEST_F(FenceTest, ElementModelsFollowOneAnotherByNumberThenStartAgainAt00) {
  for (auto [name, proto] : std::vector<std::pair<char const*, int>>{{"Plank00", 600},
                                                                     {"Plank01", 601},
                                                                     {"Plank07", 607},
                                                                     {"Plank08", 608},
                                                                     {"Plank09", 609},
                                                                     {"Plank10", 610}}) {
    Model(name, proto);
  }
  cl_Fence* fence = NewFence(m_spOutdoor->FindChild("Plank07"), {0, 0, 0}, {275.0f * 7, 0, 0});
  EXPECT_EQ(Models(*fence), (std::vector<int>{607, 608, 609, 610, 600, 601, 600}));

  // A row whose numbers break (neither the next nor 00) ends early.
  kernel::cl_CoreNode* lonely = Model("Post05", 705);
  cl_Fence* broken = NewFence(lonely, {0, 0, 0}, {1000, 0, 0});
  EXPECT_EQ(Models(*broken), (std::vector<int>{705}));
}

TEST_F(FenceTest, ElementModelsAreNamedChildrenOfTheOutdoorFolderOnly) {
  Model("Rail00", 500);
  // A model that is not a child of the folder, and a name that is a path into it.
  cl_SmartPointer<kernel::cl_CoreNode> stray = new kernel::cl_CoreNode("Stray00");
  stray->SetValueInt("Proto", 1);
  cl_Fence* missing = NewFence(stray, {0, 0, 0}, {1000, 0, 0});
  EXPECT_EQ(missing->GetElementCount(), 0);
  cl_SmartPointer<kernel::cl_CoreNode> path = new kernel::cl_CoreNode("..\\Outdoor\\Rail00");
  cl_Fence* escaping = NewFence(path, {0, 0, 0}, {1000, 0, 0});
  EXPECT_EQ(escaping->GetElementCount(), 0);
  EXPECT_EQ(escaping->GetCurrentElementModel(), nullptr);
  // The folder's child by its name works.
  escaping->SetInitialResource(m_spOutdoor->FindChild("Rail00"));
  EXPECT_EQ(escaping->GetElementCount(), 4);
}

TEST_F(FenceTest, HandlesMarkTheEndsAndMovingThemLaysTheFenceAgain) {
  cl_Fence* fence = NewFence(Model("Rail00", 500), {0, 0, 0}, {1000, 0, 0});
  cl_FenceHandle* start = fence->GetStartHandle();
  cl_FenceHandle* end = fence->GetEndHandle();
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_STREQ(start->GetName(), "FenceStartHandle");
  EXPECT_STREQ(end->GetName(), "FenceEndHandle");
  EXPECT_STREQ(end->GetRole().GetBuffer(), "End");
  EXPECT_EQ(start->GetFence(), fence);
  EXPECT_EQ(end->GetParent(), fence);
  EXPECT_EQ(end->GetValueInt("Model"), cl_FenceHandle::kModel);
  EXPECT_EQ(end->GetPosition(), cl_Vector3(1000, 0, 0));
  EXPECT_EQ(m_spWorld->GetObjectByID(end->GetID()), end);

  // The end handle dragged from outside: the fence follows.
  end->SetPos({550, 0, 0}, false);
  EXPECT_EQ(fence->GetEnd(), cl_Vector3(550, 0, 0));
  EXPECT_EQ(end->GetPosition(), cl_Vector3(550, 0, 0));
  EXPECT_EQ(Xs(*fence), (std::vector<float>{137.5f, 412.5f}));
  // So does the start.
  start->SetPos({-550, 0, 0}, false);
  EXPECT_EQ(fence->GetStart(), cl_Vector3(-550, 0, 0));
  EXPECT_EQ(fence->GetElementCount(), 4);
  // A point given through the property lands on the ground.
  Tilt(0.1f);
  drawcore::cl_VectorProperty::SetValueVector(*fence, "End", cl_Vector3(1000, 500, 0));
  EXPECT_NEAR(fence->GetEnd().y, 100.0f, 0.01f);
  EXPECT_NEAR(end->GetPosition().y, 100.0f, 0.01f);

  // Hidden: no elements, the handles out of the world; shown: both back.
  fence->Hide();
  EXPECT_EQ(fence->GetElementCount(), 0);
  m_spWorld->RemoveObjects();
  EXPECT_EQ(m_spWorld->GetObjectByID(end->GetID()), nullptr);
  fence->Show();
  EXPECT_EQ(m_spWorld->GetObjectByID(end->GetID()), end);
  EXPECT_EQ(fence->GetElementCount(), 6);
}

TEST_F(FenceTest, ADraggedEndSnapsToAnotherFencesEndCloserThanTheThreshold) {
  kernel::cl_CoreNode* model = Model("Rail00", 500);
  NewFence(model, {2000, 0, 0}, {3000, 0, 0}, true);
  struct st_Case {
    float x;
    float expected;
  } const cases[] = {
      {1851.0f, 2000.0f},  // 149 from the other's start: snapped
      {1850.0f, 1850.0f},  // 150: stays
      {3100.0f, 3000.0f},  // near the other's end
  };
  for (st_Case const& c : cases) {
    cl_Fence* fence = NewFence(model, {0, 0, 0}, {1000, 0, 0}, true);
    drawcore::cl_VectorProperty::SetValueVector(*fence, "End", cl_Vector3(c.x, 0, 0));
    EXPECT_EQ(fence->GetEnd().x, c.expected) << c.x;
    cl_Vector3 property;
    ASSERT_TRUE(drawcore::cl_VectorProperty::GetValueVector(*fence, "End", property));
    EXPECT_EQ(property.x, c.expected) << c.x;
    // The property can be set again at once: its guard is down.
    drawcore::cl_VectorProperty::SetValueVector(*fence, "End", cl_Vector3(1000, 0, 0));
    EXPECT_EQ(fence->GetEnd().x, 1000.0f) << c.x;
  }
}

TEST_F(FenceTest, TheRecordRoundTripsAndAnElementRemovedFromOutsideIsANullLink) {
  cl_Fence* fence = NewFence(Model("Rail00", 500), {0, 0, 0}, {1000, 0, 0}, true);
  fence->SetValueFloat("SnapThreshold", 90.0f);
  unsigned constexpr plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  std::vector<unsigned char> const resaved = worldsave::SaveWorld(*again, plain);
  EXPECT_EQ(resaved, first);
  auto* copy = yarvo::DynamicCast<cl_Fence>(again->FindChild("EditorObjects")->GetChildAt(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetStart(), fence->GetStart());
  EXPECT_EQ(copy->GetEnd(), fence->GetEnd());
  EXPECT_STREQ(copy->GetElementModelName().GetBuffer(), "Rail00");
  EXPECT_EQ(copy->GetElementLength(), 275.0f);
  EXPECT_EQ(copy->GetSnapThreshold(), 90.0f);
  EXPECT_EQ(Xs(*copy), Xs(*fence));
  ASSERT_NE(copy->GetStartHandle(), nullptr);
  EXPECT_EQ(copy->GetStartHandle()->GetFence(), copy);
  EXPECT_STREQ(copy->GetEndHandle()->GetRole().GetBuffer(), "End");
  EXPECT_TRUE(copy->HandlesExist());
  if (again->IsInitialized()) again->Exit();

  // The second element goes from outside: the fence skips it when it removes its elements and
  // saves it as a null link, so the loaded fence knows the other three.
  cl_SmartPointer<kernel::cl_CoreNode> gone = fence->GetElement(1);
  auto* element = yarvo::DynamicCast<cl_SimDecorator>(gone.Get());
  m_spWorld->DetachObject(*element);
  element->cl_CoreNode::Remove();
  m_spWorld->RemoveObjects();
  gone = nullptr;
  EXPECT_EQ(fence->GetElement(1), nullptr);
  bool reloaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> later =
      worldsave::LoadWorld(worldsave::SaveWorld(*m_spWorld), &reloaded);
  ASSERT_TRUE(reloaded);
  auto* shorter = yarvo::DynamicCast<cl_Fence>(later->FindChild("EditorObjects")->GetChildAt(0));
  ASSERT_NE(shorter, nullptr);
  EXPECT_EQ(Xs(*shorter), (std::vector<float>{125.0f, 625.0f, 875.0f}));
  if (later->IsInitialized()) later->Exit();
  fence->DeleteDecorators();
  EXPECT_EQ(fence->GetElementCount(), 0);
}

}  // namespace
}  // namespace placementtest
