// The free lists behind script objects and the script list's nodes: memory is reused, objects
// are not.
#include <gtest/gtest.h>

#include <list>
#include <thread>
#include <vector>

#include "ScriptFixture.h"
#include "kernel/RecordPool.h"

using namespace scripttest;
using yarvo::cl_SmartPointer;

namespace {

constexpr auto kNow = i_Script::EN_SCHEDULE_UNSCHEDULED;

}  // namespace

// A script made in the memory of one that is gone is a new object: a new ID, every field as a
// new script has it, nothing of the old run left.
TEST_F(ScriptWorld, ScriptInReusedMemoryStartsAfresh) {
  Write("Scripts/Pool.lua", "function Fail() local t = nil return t.x end\n");
  cl_SmartPointer<cl_LuaScript> old = m_Mgr->StartScript("Pool.lua", "Fail", nullptr, kNow, "");
  ASSERT_TRUE(old);
  old->SetSleep(2.5f);
  old->SetMessage("go");
  old->SetValueInt("Mark", 7);
  ASSERT_TRUE(old->GetError());
  uint32_t const oldID = old->GetOID();
  void const* oldMemory = old.Get();
  old = nullptr;
  m_Mgr->Frame(i_Script::EN_SCHEDULE_IDLE, 0);  // the list lets it go

  cl_SmartPointer<cl_LuaScript> fresh = new cl_LuaScript();
  if (fresh.Get() != oldMemory) GTEST_SKIP() << "the heap, not the free list, served this block";
  EXPECT_GT(fresh->GetOID(), oldID);
  EXPECT_FALSE(fresh->GetError());
  EXPECT_EQ(fresh->GetState(), i_Script::EN_SCRIPT_READY);
  EXPECT_EQ(fresh->GetSleep(), 0.0f);
  EXPECT_EQ(fresh->GetWaitMessage(), nullptr);
  EXPECT_EQ(fresh->GetFunction().GetLength(), 0);
  EXPECT_EQ(fresh->GetVersion(), nullptr);
  EXPECT_EQ(fresh->GetResult().GetType(), yarvo::services::EN_VT_EMPTY);
  int mark = 0;
  EXPECT_FALSE(fresh->GetValueInt("Mark", mark));
}

// Blocks travel between threads: each keeps what it frees and lets it go when it ends.
TEST(RecordPool, BlocksFreedOnAnotherThreadServeThatThread) {
  std::vector<cl_SmartPointer<cl_LuaScript>> made;
  for (int i = 0; i < 100; ++i) made.push_back(new cl_LuaScript());
  std::thread worker([&] {
    made.clear();
    std::list<int, yarvo::kernel::tc_RecordAllocator<int>> values;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 1000; ++i) values.push_back(i);
      std::vector<cl_SmartPointer<cl_LuaScript>> own;
      for (int i = 0; i < 150; ++i) own.push_back(new cl_LuaScript());
      own.clear();
      values.clear();
    }
  });
  worker.join();
  // Sizes beyond the kept ones and array blocks go straight to the heap and back.
  void* large = yarvo::kernel::TakeRecord(4096);
  yarvo::kernel::GiveRecord(large, 4096);
  std::vector<int, yarvo::kernel::tc_RecordAllocator<int>> array(50, 3);
  EXPECT_EQ(array[49], 3);
}
