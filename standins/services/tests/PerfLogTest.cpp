// The performance logger builds a tree of named scopes on the main thread only.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "services/PerfLog.h"

using namespace yarvo::services;

namespace {

// Runs a small nested call pattern through the scope logger and reads the resulting tree back by
// name. Frame opens the scopes, the test switches recording on and off around it, and PerfLogChild
// steps from the root, node 0, to the nodes whose counts are checked. The tree is static and
// shared, so node totals are compared with one taken beforehand.
int PerfLogChild(int parent, char const* name) {
  TREELOGNODE const* node = PERFORMACELOGGER::ms_LogTree.GetNode(parent);
  for (int i = 0; node && i < node->childCount; ++i) {
    int child = node->children[i];
    if (std::strcmp(PERFORMACELOGGER::ms_LogTree.GetNode(child)->name, name) == 0) return child;
  }
  return -1;
}

void Frame() {
  PERFORMACELOGGER("Frame");
  for (int i = 0; i < 3; ++i) {
    PERFORMACELOGGER("Draw");
  }
  PERFORMACELOGGER("Think");
}

TEST(PerfLog, NestedScopesFormATreeOfCalls) {
  int before = PERFORMACELOGGER::ms_LogTree.GetNodeCount();
  Frame();  // disabled: nothing is recorded
  EXPECT_EQ(PERFORMACELOGGER::ms_LogTree.GetNodeCount(), before);

  cl_PerfLog::SetMainThread(std::this_thread::get_id());
  cl_PerfLog::SetEnabled(true);
  Frame();
  Frame();
  std::thread([] { Frame(); }).join();  // another thread: nothing
  cl_PerfLog::SetEnabled(false);

  int frame = PerfLogChild(0, "Frame");
  ASSERT_GE(frame, 0);
  EXPECT_EQ(PERFORMACELOGGER::ms_LogTree.GetNode(frame)->calls, 2);
  int draw = PerfLogChild(frame, "Draw");
  int think = PerfLogChild(frame, "Think");
  ASSERT_GE(draw, 0);
  ASSERT_GE(think, 0);
  // Two recorded frames of three passes give 6 calls on one node, since repeated scopes under the
  // same parent share it.
  EXPECT_EQ(PERFORMACELOGGER::ms_LogTree.GetNode(draw)->calls, 6);
  EXPECT_EQ(PERFORMACELOGGER::ms_LogTree.GetNode(draw)->parent, frame);
  EXPECT_EQ(PERFORMACELOGGER::ms_LogTree.GetNodeCount(), before + 3);

  PERFORMACELOGGER::ms_LogTree.ResetRunning();
  EXPECT_EQ(PERFORMACELOGGER::ms_LogTree.GetNode(draw)->calls, 0);
  EXPECT_EQ(PERFORMACELOGGER::ms_LogTree.GetNodeCount(), before + 3);
}

}  // namespace
