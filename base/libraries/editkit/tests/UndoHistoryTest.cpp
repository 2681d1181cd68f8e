// The undo history's ring: sets undone and redone together, nested brackets, the undo limit,
// the wrap from the last slot to the first, the redo chain dropped by a new command, clearing,
// and an unmatched end of a set.
#include <string>
#include <vector>

#include "ToolFixture.h"
#include "editkit/UndoHistory.h"

using namespace tooltest;
using yarvo::editkit::cl_UndoHistory;

namespace {

class UndoHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EditorLog().clear();
    m_History = new cl_UndoHistory();
  }
  void Process(std::string const& label) {
    cl_SmartPointer<cl_RecordingCommand> command = new cl_RecordingCommand(label);
    m_History->Process(*command);
  }
  // The log since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> log;
    log.swap(EditorLog());
    return log;
  }
  int Counter(char const* name) const { return m_History->GetValueInt(name); }

  cl_SmartPointer<cl_UndoHistory> m_History;
};

using Lines = std::vector<std::string>;

TEST_F(UndoHistoryTest, ASetIsUndoneLastFirstAndRedoneFirstFirst) {
  Process("before");
  m_History->BeginUndoSet();
  Process("a");
  Process("b");
  Process("c");
  m_History->EndUndoSet();
  Take();
  m_History->Undo();
  EXPECT_EQ(Take(), (Lines{"Undo c", "Undo b", "Undo a"}));
  EXPECT_EQ(Counter("UndoCommands"), 1);
  EXPECT_EQ(Counter("RedoCommands"), 3);
  m_History->Redo();
  EXPECT_EQ(Take(), (Lines{"Do a", "Do b", "Do c"}));
  EXPECT_EQ(Counter("ActiveCommand"), 4);
  // Nothing left to redo: a redo changes nothing.
  m_History->Redo();
  EXPECT_TRUE(Take().empty());
}

TEST_F(UndoHistoryTest, NestedBracketsGiveOneSet) {
  m_History->BeginUndoSet();
  Process("a");
  m_History->BeginUndoSet();
  Process("b");
  m_History->EndUndoSet();
  Process("c");
  m_History->EndUndoSet();
  Process("alone");
  // The first command takes the slot after "ActiveCommand" 0.
  ASSERT_EQ(m_History->GetChildCnt(), 5);
  int const set = m_History->GetChildAt(1)->GetValueInt("UndoSetID");
  EXPECT_EQ(m_History->GetChildAt(2)->GetValueInt("UndoSetID"), set);
  EXPECT_EQ(m_History->GetChildAt(3)->GetValueInt("UndoSetID"), set);
  EXPECT_NE(m_History->GetChildAt(4)->GetValueInt("UndoSetID"), set);
}

TEST_F(UndoHistoryTest, AtMost254CommandsCanBeUndone) {
  for (int i = 0; i < 300; ++i) Process(std::to_string(i));
  EXPECT_EQ(Counter("UndoCommands"), 254);
  Take();
  for (int i = 0; i < 254; ++i) m_History->Undo();
  Lines const undone = Take();
  ASSERT_EQ(undone.size(), 254u);
  EXPECT_EQ(undone.front(), "Undo 299");
  EXPECT_EQ(undone.back(), "Undo 46");
  m_History->Undo();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Counter("UndoCommands"), 0);
  EXPECT_EQ(Counter("RedoCommands"), 254);
}

TEST_F(UndoHistoryTest, TheRingWrapsFromTheLastSlotToTheFirstAndBack) {
  // Slot 0 stays empty at first: the first command goes after "ActiveCommand" 0.
  for (int i = 1; i <= 256; ++i) Process("filler");
  ASSERT_EQ(Counter("ActiveCommand"), 256);
  m_History->BeginUndoSet();
  m_History->GetChildAt(256)->SetValueInt("UndoSetID", m_History->GetUndoSetID());
  Process("wrapped");
  m_History->EndUndoSet();
  EXPECT_EQ(Counter("ActiveCommand"), 0);
  Take();
  // One set across the wrap: undone from slot 0 on to slot 256.
  m_History->Undo();
  EXPECT_EQ(Take(), (Lines{"Undo wrapped", "Undo filler"}));
  EXPECT_EQ(Counter("ActiveCommand"), 255);
}

TEST_F(UndoHistoryTest, ANewCommandAfterUndoingDropsTheRedoChain) {
  Process("a");
  Process("b");
  m_History->Undo();
  EXPECT_EQ(Counter("RedoCommands"), 1);
  Process("c");
  EXPECT_EQ(Counter("RedoCommands"), 0);
  Take();
  m_History->Redo();
  EXPECT_TRUE(Take().empty());
  m_History->Undo();
  EXPECT_EQ(Take(), (Lines{"Undo c"}));
}

TEST_F(UndoHistoryTest, ClearingKeepsTheCountersButFindsNothing) {
  Process("a");
  Process("b");
  m_History->ClearHistory();
  EXPECT_EQ(Counter("UndoCommands"), 2);
  EXPECT_EQ(Counter("ActiveCommand"), 2);
  Take();
  m_History->Undo();
  m_History->Redo();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Counter("UndoCommands"), 2);
}

TEST_F(UndoHistoryTest, AnUnmatchedEndLeavesTheDepthNegative) {
  m_History->EndUndoSet();
  EXPECT_EQ(m_History->GetUndoSetDepth(), -1);
  EXPECT_FALSE(m_History->IsInUndoSet());
  m_History->BeginUndoSet();
  EXPECT_TRUE(m_History->IsInUndoSet());
  Process("a");
  Process("b");
  m_History->EndUndoSet();
  EXPECT_EQ(m_History->GetChildAt(1)->GetValueInt("UndoSetID"),
            m_History->GetChildAt(2)->GetValueInt("UndoSetID"));
}

}  // namespace
