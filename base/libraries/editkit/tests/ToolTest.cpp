// The tool's life in the editor: its children, the bound editor commands and the script
// binding after Init, the road of a script command into the undo history, and CleanUp.
#include <string>
#include <vector>

#include "ToolFixture.h"
#include "drawcore/Layer2D.h"
#include "drawcore/Renderer3D.h"
#include "editkit/UndoHistory.h"
#include "services/Log.h"

using namespace tooltest;
using yarvo::editkit::cl_UndoHistory;

// Follows the tool from Init through script commands to CleanUp. RunWithTool hands over a tool
// that is already initialised, so the test of a tool before Init starts the game itself through a
// hook. Script commands are observed in two places: EditorLog shows what the recording commands
// were told, and the counters of the undo history show what was kept. Init and CleanUp each
// succeed once, and a second call returns false.
TEST_F(ToolTest, InitBuildsTheChildrenBindsTheCommandsAndRunsOnce) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    std::vector<std::string> names;
    // An empty slot is listed as "-", so the comparison covers the position of each child and not
    // just its name.
    for (int i = 0; i < tool.GetChildCnt(); ++i)
      names.push_back(tool.GetChildAt(i) ? tool.GetChildAt(i)->GetName(true) : "-");
    EXPECT_EQ(names, (std::vector<std::string>{"Selection", "Options", "Plugins", "UndoHistory",
                                               "ToolUILayer", "TerrainTool", "ResourceMgr",
                                               "ObjectHelper"}));
    EXPECT_STREQ(tool.GetValueString("EditorMode"), "Idle");
    EXPECT_STREQ(tool.GetActiveUniqueModule(), "");
    EXPECT_TRUE(yarvo::DynamicCast<yarvo::drawcore::i_Layer2D>(tool.FindChild("ToolUILayer")));
    // The first and last of the 48 commands, and the binding's functions, are Lua globals.
    for (char const* name :
         {"Group", "CreateSoundSource", "GetSelection", "GetNodeID", "GetChildIDs",
          "DoScriptCommand", "SetActiveUniqueModule", "RegisterToolModule",
          "UpdateRegisteredModules", "SetEditorMode", "AddExcludedMulti", "AddIncludedUnique"})
      EXPECT_EQ(LuaText((std::string("LuaType(") + name + ")").c_str()), "function") << name;
    int const children = tool.GetChildCnt();
    // The refused second call must also leave the children alone, hence the count taken before it.
    EXPECT_FALSE(tool.Init());
    EXPECT_EQ(tool.GetChildCnt(), children);
  });
}

TEST_F(ToolTest, CleanUpDetachesTheModulesAndDropsTheLayer) {
  RunWithTool([](cl_TestGame& game, cl_Tool& tool) {
    // Gives CleanUp a module to detach. The next line makes sure it really is in the game, or its
    // absence later would prove nothing.
    tool.RegisterToolModule("cl_RecordingToolModule", "Mover", "", 1, nullptr, 0);
    ASSERT_TRUE(game.GetModuleByName("Mover"));
    // Holds the layer past CleanUp, which drops the tool's child; the renderer is asked about this
    // same layer afterwards.
    cl_SmartPointer<yarvo::drawcore::i_Layer2D> layer =
        yarvo::DynamicCast<yarvo::drawcore::i_Layer2D>(tool.FindChild("ToolUILayer"));
    ASSERT_TRUE(layer);
    yarvo::services::cl_LogCapture capture;
    // Attached around CleanUp alone, so that a warning found in the capture can come from nowhere
    // else.
    yarvo::services::cl_LogSystem::GetInstance()->Attach(&capture);
    EXPECT_TRUE(tool.CleanUp());
    yarvo::services::cl_LogSystem::GetInstance()->Detach(&capture);
    // The renderer had the layer (its removal went without a word) and has it no more.
    EXPECT_FALSE(capture.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "RemoveLayer2D"));
    // Called after the capture is detached, since this removal is expected to fail.
    EXPECT_FALSE(game.GetRenderer()->RemoveLayer2D(layer));
    EXPECT_FALSE(game.GetModuleByName("Mover"));
    EXPECT_EQ(tool.GetToolModuleCount(), 0);
    EXPECT_FALSE(tool.FindChild("ToolUILayer"));
    // CleanUp does not empty the tool: the undo history stays a child.
    EXPECT_TRUE(tool.FindChild("UndoHistory"));
    EXPECT_FALSE(tool.CleanUp());
  });
}

TEST_F(ToolTest, CleanUpBeforeInitIsRefused) {
  // The hook must be set before Start. The tool is made inside it, when the game is already
  // running, and is deliberately not initialised.
  g_Hooks.m_Started = [](cl_TestGame& game) {
    cl_SmartPointer<cl_Tool> tool = new cl_Tool();
    EXPECT_FALSE(tool->CleanUp());
    EXPECT_FALSE(tool->IsInitialised());
    // Asks the game to quit, so that Start can return.
    game.SendCustomMessage("Game", "quit");
  };
  Start();
}

TEST_F(ToolTest, ScriptCommandReachesTheUndoHistoryWithItsArguments) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    EXPECT_EQ(RunLua(tool, "Move(1, 2.5, \"x\")"), "");
    // Arguments are set before the command is done. Each is logged with its index and a letter for
    // its kind: i for the integer 1, f for 2.5 with six decimals, s for the text x.
    EXPECT_EQ(EditorLog(), (std::vector<std::string>{"Set cl_ToolMoveCommand 0=i1 1=f2.500000 2=sx",
                                                     "Do cl_ToolMoveCommand"}));
    cl_UndoHistory* history = tool.GetUndoHistory();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->GetValueInt("UndoCommands"), 1);
    // "ActiveCommand" is the child slot of the command done last.
    EXPECT_TRUE(yarvo::DynamicCast<i_AbstractCommand>(
        history->GetChildAt(history->GetValueInt("ActiveCommand"))));

    // DoScriptCommand formats the text; a long one is not cut.
    std::string padding(5000, ' ');
    EXPECT_TRUE(tool.DoScriptCommand("%sSelect(%d)", padding.c_str(), 7));
    EXPECT_EQ(EditorLog().back(), "Do cl_ToolSelectCommand");
    // One from Move and one from Select: both roads end in the same history.
    EXPECT_EQ(history->GetValueInt("UndoCommands"), 2);
  });
}

TEST_F(ToolTest, ScriptCommandsThatMakeNoCommandDoNothing) {
  RunWithTool([](cl_TestGame&, cl_Tool& tool) {
    cl_UndoHistory* history = tool.GetUndoHistory();
    struct {
      char const* context;
      char const* why;
    } const cases[] = {
        {nullptr, "no Context"},
        {"cl_NoSuchCommand", "an unknown class"},
        {"cl_ToolDeleteCommand", "an object that is no core node"},
        {"cl_ToolRotationCommand", "a core node that is no command"},
    };
    for (auto const& c : cases) {
      // A fresh holder for each case, so that no "Context" is carried over; in the first case it
      // stays unset.
      cl_SmartPointer<cl_PropertyHolder> arguments = new cl_PropertyHolder();
      if (c.context) arguments->SetValueString("Context", c.context);
      // Sent straight to the tool, past Lua, so that the class name can be one that no bound
      // command would use.
      EXPECT_EQ(tool.ProcessCustomCommand(cl_Tool::kScriptCommandID, arguments.Get()), 0);
      EXPECT_EQ(history->GetValueInt("UndoCommands"), 0) << c.why;
    }
    // Counts living objects: the one made for the class that is no core node must have been
    // released again.
    EXPECT_EQ(cl_NotANode::ms_Alive, 0);
    EXPECT_TRUE(EditorLog().empty());
  });
}
