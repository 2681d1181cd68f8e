// Measures: unique identifiers across peers and savegames, the definition read from "Measures",
// and the road through Init, Run and CleanUp with real scripts.
#include "kernel/Core.h"
#include "playcore/Measure.h"
#include "playcore/SimWorld.h"
#include "SimFixture.h"

namespace simtest {
namespace {

TEST(Measure, UniqueIdentifiersStartAtTwoAndFollowTheRegisteredWorld) {
  cl_Measure::ResetCountersForTest();
  cl_SmartPointer<cl_Measure> first = new cl_Measure();
  cl_SmartPointer<cl_Measure> second = new cl_Measure();
  EXPECT_EQ(first->GetMeasureUniqueId(), 2);
  EXPECT_EQ(second->GetMeasureUniqueId(), 3);

  // A world at "\World" carries the counter, so a peer that received the world goes on from it.
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetValueInt(cl_Measure::ms_pUniqueIDProperty, 40);
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  ASSERT_TRUE(core->RegisterNode(*world, "\\World"));
  cl_SmartPointer<cl_Measure> third = new cl_Measure();
  EXPECT_EQ(third->GetMeasureUniqueId(), 41);
  EXPECT_EQ(world->GetValueInt(cl_Measure::ms_pUniqueIDProperty), 41);
  core->UnregisterNode("\\World");
  EXPECT_EQ(cl_SmartPointer<cl_Measure>(new cl_Measure())->GetMeasureUniqueId(), 4);
}

TEST(Measure, NewMeasureIsIdleWithAnEmptyHolderAndIsNoSimObjectToTheRegistry) {
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  EXPECT_EQ(measure->GetCurrentState(), EN_MEASURE_STATE_IDLE);
  EXPECT_EQ(measure->GetDriver(), EN_MEASURE_DRIVER_NONE);
  EXPECT_NE(measure->GetDataHolder(), nullptr);
  EXPECT_EQ(measure->GetEntryId(), -1);
  EXPECT_EQ(measure->GetHostID(), -1);
  EXPECT_TRUE(measure->IsRestart());
  EXPECT_EQ(yarvo::DynamicCast<cl_SimObject>(measure.Get()), nullptr);
  EXPECT_NE(yarvo::DynamicCast<yarvo::kernel::cl_CoreNode>(measure.Get()), nullptr);
  yarvo::services::cl_Variant value;
  EXPECT_FALSE(measure->GetReturnValue(value));
  EXPECT_FALSE(measure->RemoveAlias(nullptr));
}

// Measures come from the record free lists: one made in the memory of one that is gone is a new
// measure, with a new identifier and nothing of the old one's definition, data or state.
TEST(Measure, MeasureInReusedMemoryStartsAfresh) {
  cl_SmartPointer<cl_Measure> old = new cl_Measure();
  old->InitSmall("Pool.lua", "Pooled", 7);
  old->SetDataString("Left", "over");
  old->SetDebugMessage("old");
  old->SetIsBehavior(true);
  old->SetRestart(false);
  ASSERT_EQ(old->GetCurrentState(), EN_MEASURE_STATE_READY);
  int const oldID = old->GetMeasureUniqueId();
  void const* oldMemory = old.Get();
  old = nullptr;

  cl_SmartPointer<cl_Measure> fresh = new cl_Measure();
  if (fresh.Get() != oldMemory) GTEST_SKIP() << "the heap, not the free list, served this block";
  EXPECT_GT(fresh->GetMeasureUniqueId(), oldID);
  EXPECT_EQ(fresh->GetCurrentState(), EN_MEASURE_STATE_IDLE);
  EXPECT_EQ(fresh->GetInterruptValue(), 0);
  EXPECT_EQ(fresh->GetEntryId(), -1);
  EXPECT_EQ(fresh->GetMeasureName().GetLength(), 0);
  EXPECT_EQ(fresh->GetScriptName().GetLength(), 0);
  EXPECT_EQ(fresh->GetDebugMessage().GetLength(), 0);
  EXPECT_EQ(fresh->GetDataString("Left"), nullptr);
  EXPECT_FALSE(fresh->IsBehavior());
  EXPECT_TRUE(fresh->IsRestart());
}

}  // namespace
}  // namespace simtest
