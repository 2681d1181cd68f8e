// The binding "varnit" as the editor's scripts use it, and the free functions behind it.
#include <string>

#include "ToolFixture.h"
#include "editkit/ToolScript.h"

using namespace tooltest;

namespace {

// Calls the script binding from Lua and checks what arrives in the tool, with direct calls to the
// free functions where nodes are built by hand. RunLua gives back the error text, empty on
// success, and LuaText the value of an expression. Module flattens one registered entry into a
// line so that a whole registration can be compared at once; it gives "none" when the index has no
// entry.
std::string Module(cl_Tool& tool, int index) {
  st_ToolModuleEntry const* entry = tool.GetToolModule(index);
  if (!entry) return "none";
  // GetBuffer may give null, which a std::string must not be built from; such a text prints as
  // nothing, as in "cond=".
  auto text = [](yarvo::kernel::cl_String const& s) {
    return std::string(s.GetBuffer() ? s.GetBuffer() : "");
  };
  return text(entry->m_ModuleName) + " mode=" + text(entry->m_EditorMode) +
         " type=" + std::to_string(entry->m_Type) + " prio=" + std::to_string(entry->m_Priority) +
         " cond=" + text(entry->m_Condition);
}

}  // namespace

TEST_F(ToolTest, RegisterToolModuleFromLuaPicksItsForm) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    // The form follows from the number and kind of the arguments. A third argument that is a
    // number is the priority, cut from 4.7 to 4, while a text is the editor mode. A fifth that is
    // a number is again the priority, while a text is the condition, with the priority sixth. What
    // is left out becomes type 1, priority 0 or an empty text.
    struct {
      char const* m_Call;
      char const* m_Entry;
    } const cases[] = {
        {"RegisterToolModule('cl_RecordingToolModule', 'A')", "A mode= type=1 prio=0 cond="},
        {"RegisterToolModule('cl_RecordingToolModule', 'B', 4.7)", "B mode= type=1 prio=4 cond="},
        {"RegisterToolModule('cl_RecordingToolModule', 'C', 'Paint', 2, 5)",
         "C mode=Paint type=2 prio=5 cond="},
        {"RegisterToolModule('cl_RecordingToolModule', 'D', 'Paint', 3)",
         "D mode=Paint type=3 prio=0 cond="},
        {"RegisterToolModule('cl_RecordingToolModule', 'E', 'Paint', 2, 'return 1')",
         "E mode=Paint type=2 prio=0 cond=return 1"},
        {"RegisterToolModule('cl_RecordingToolModule', 'F', 'Paint', 2, 'return 1', 9)",
         "F mode=Paint type=2 prio=9 cond=return 1"},
    };
    // Entries are read by position, so each call must add exactly one; a failed call would shift
    // all later comparisons.
    int index = 0;
    for (auto const& c : cases) {
      EXPECT_EQ(RunLua(tool, c.m_Call), "") << c.m_Call;
      EXPECT_EQ(Module(tool, index++), c.m_Entry) << c.m_Call;
    }
  });
}

TEST_F(ToolTest, MisfitCallsRaiseTheFunctionsError) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    // Kinds of misfit: too few arguments, a text where the type number belongs, one argument more
    // than the longest form of six, a number in place of a node, and an argument to a function
    // that takes none.
    struct {
      char const* m_Call;
      char const* m_Error;
    } const cases[] = {
        {"RegisterToolModule('cl_RecordingToolModule')", "error in function 'RegisterToolModule'."},
        {"RegisterToolModule('a', 'b', 'c', 'd')", "error in function 'RegisterToolModule'."},
        {"RegisterToolModule('a', 'b', 'c', 2, 'x', 1, 2)",
         "error in function 'RegisterToolModule'."},
        {"SetEditorMode()", "error in function 'SetEditorMode'."},
        {"GetNodeID(5)", "error in function 'GetNodeID'."},
        {"UpdateRegisteredModules(1)", "error in function 'UpdateRegisteredModules'."},
        {"AddExcludedMulti('a')", "error in function 'AddExcludedMulti'."},
    };
    // tolua reads the "#f" of the raised text as the mark of an argument error: the script sees
    // "error in function '...'." and the argument that did not fit.
    for (auto const& c : cases) {
      std::string const errors = RunLua(tool, c.m_Call);
      // Searched as a part of the text, because the message goes on with the details of the
      // argument.
      EXPECT_NE(errors.find(c.m_Error), std::string::npos) << c.m_Call << ": " << errors;
    }
    // No misfit call may leave an entry behind.
    EXPECT_EQ(tool.GetToolModuleCount(), 0);
  });
}

TEST_F(ToolTest, NodeIdentifiersAsText) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    // Nil is a null node.
    EXPECT_EQ(LuaText("GetNodeID(nil) .. '|' .. GetChildIDs(nil)"), "|");

    cl_SmartPointer<cl_CoreNode> parent = new cl_CoreNode("Parent");
    cl_SmartPointer<cl_CoreNode> five = new cl_CoreNode();
    cl_SmartPointer<cl_CoreNode> seven = new cl_CoreNode();
    cl_SmartPointer<cl_CoreNode> nine = new cl_CoreNode();
    // A property holder that is no core node. It is linked below and must not show up in the list.
    cl_SmartPointer<cl_PropertyHolder> noNode = new cl_PropertyHolder();
    parent->SetChildAt(five, 0);
    parent->SetChildAt(seven, 2);  // an empty slot between them
    parent->AddLink(*noNode);
    parent->AddLink(*nine);
    // Children come first in slot order, then links. The empty slot 1 and the linked holder leave
    // no gap and no extra comma.
    std::string const expected = std::to_string(five->GetUniqueID()) + "," +
                                 std::to_string(seven->GetUniqueID()) + "," +
                                 std::to_string(nine->GetUniqueID());
    EXPECT_STREQ(yarvo::editkit::GetChildIDs(parent), expected.c_str());
    EXPECT_STREQ(yarvo::editkit::GetNodeID(nine), std::to_string(nine->GetUniqueID()).c_str());
    // A node without children or links gives an empty text, not null, which EXPECT_STREQ would
    // tell apart.
    EXPECT_STREQ(yarvo::editkit::GetChildIDs(nine), "");

    // From Lua: the selection is the tool's child, as a core node.
    auto* selection = tool.FindChild("Selection");
    EXPECT_EQ(LuaText("GetNodeID(GetSelection())"), std::to_string(selection->GetUniqueID()));
  });
}

TEST_F(ToolTest, ScriptFunctionsReachTheTool) {
  RunWithTool([](cl_TestGame& game, cl_Tool& tool) {
    // The pieces join into one Lua chunk, and the spaces at their ends keep the calls apart. The
    // order matters: the module is registered under mode Paint before that mode is set, and it
    // exists before the later calls name it.
    EXPECT_EQ(RunLua(tool,
                     "RegisterToolModule('cl_RecordingToolModule', 'Brush', 'Paint', 3, 2) "
                     "SetEditorMode('Paint') "
                     "AddExcludedMulti('Brush', 'Sidebar') "
                     "AddIncludedUnique('Brush', 'Palette') "
                     "SetActiveUniqueModule('Brush') "
                     "DoScriptCommand('Select(3)')"),
              "");
    EXPECT_STREQ(tool.GetValueString("EditorMode"), "Paint");
    EXPECT_STREQ(tool.GetActiveUniqueModule(), "Brush");
    // Asserted because the next line dereferences the module.
    ASSERT_TRUE(game.GetModuleByName("Brush"));
    EXPECT_TRUE(game.GetModuleByName("Brush")->IsEnabled());
    EXPECT_EQ(tool.GetToolModule(0)->m_IncludedModules.size(), 1u);
    // Looks at the last line, as a command logs more than one when it is given arguments.
    EXPECT_EQ(EditorLog().back(), "Do cl_ToolSelectCommand");
  });
}
