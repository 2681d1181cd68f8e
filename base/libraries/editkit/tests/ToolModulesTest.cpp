// Tool modules on the test game: which recording modules are attached, enabled, disabled and
// detached, in which order, as the editor mode, the active unique module and the registrations
// change.
#include <string>
#include <vector>

#include "ToolFixture.h"

using namespace tooltest;

namespace {

using Lines = std::vector<std::string>;

constexpr char kModule[] = "cl_RecordingToolModule";

// "name:on" or "name:off" for each attached module of the game in attach order, tool modules
// only.
std::string States(cl_TestGame& game) {
  std::string out;
  for (int i = 0; i < game.GetModuleCount(); ++i) {
    auto* module = yarvo::DynamicCast<cl_RecordingToolModule>(game.GetModuleAt(i));
    if (!module) continue;
    out += std::string(module->GetName()) + (module->IsEnabled() ? ":on " : ":off ");
  }
  return out;
}

}  // namespace

TEST_F(ToolTest, ModulesFollowTheirTypeModeAndCondition) {
  RunWithTool([](cl_TestGame& game, cl_Tool& tool) {
    tool.RegisterToolModule(kModule, "Always", "", 1, nullptr, 3);
    tool.RegisterToolModule(kModule, "AlwaysOff", "", 1, "return 0", 0);
    tool.RegisterToolModule(kModule, "InMode", "Terrain", 2, "", 4);
    tool.RegisterToolModule(kModule, "Zero", "Terrain", 2, "return 0", 0);
    tool.RegisterToolModule(kModule, "NoReturn", "Terrain", 2, "local x = 1", 0);
    tool.RegisterToolModule(kModule, "Other", "Terrain", 7, nullptr, 0);
    // The editor starts "Idle": only the type 1 modules are there.
    EXPECT_EQ(TakeEditorLog(), (Lines{"Always attach", "Always enable 3", "AlwaysOff attach"}));

    tool.SetEditorMode("Terrain");
    EXPECT_EQ(TakeEditorLog(), (Lines{"InMode attach", "InMode enable 4", "Zero attach",
                                      "NoReturn attach", "NoReturn enable 0", "Other attach"}));
    std::string const states = States(game);
    EXPECT_EQ(states, "Always:on AlwaysOff:off InMode:on Zero:off NoReturn:on Other:off ");
    tool.UpdateRegisteredModules();
    EXPECT_TRUE(TakeEditorLog().empty());
    EXPECT_EQ(States(game), states);

    tool.SetEditorMode("Idle");
    EXPECT_EQ(TakeEditorLog(), (Lines{"InMode disable", "InMode detach", "Zero detach",
                                      "NoReturn disable", "NoReturn detach", "Other detach"}));

    // A condition is asked again on every update.
    RunLua(tool, "gate = 1");
    tool.RegisterToolModule(kModule, "Gated", "", 1, "return gate", 0);
    RunLua(tool, "gate = 0");
    tool.UpdateRegisteredModules();
    EXPECT_EQ(TakeEditorLog(), (Lines{"Gated attach", "Gated enable 0", "Gated disable"}));
  });
}

TEST_F(ToolTest, TheActiveUniqueModuleSwitchesItsListedModules) {
  RunWithTool([](cl_TestGame& game, cl_Tool& tool) {
    // Modules of the editor that are no tool modules: one on, one off.
    game.AttachModule("Sidebar", kModule);
    game.EnableModule("Sidebar", 1);
    game.AttachModule("Palette", kModule);
    tool.SetEditorMode("Paint");
    tool.RegisterToolModule(kModule, "Brush", "Paint", 3, nullptr, 6);
    tool.AddExcludedMulti("Brush", "Sidebar");
    tool.AddIncludedUnique("Brush", "Palette");
    EXPECT_EQ(tool.GetToolModule(0)->m_ExcludedModules.size(), 1u);
    TakeEditorLog();

    tool.SetActiveUniqueModule("Brush");
    EXPECT_EQ(TakeEditorLog(), (Lines{"Brush enable 6", "Sidebar disable", "Palette enable 0"}));
    EXPECT_STREQ(tool.GetActiveUniqueModule(), "Brush");
    std::string const states = States(game);
    EXPECT_EQ(states, "Sidebar:off Palette:on Brush:on ");
    // The update passes through a disabled unique module before it enables it again.
    tool.UpdateRegisteredModules();
    EXPECT_EQ(States(game), states);
    TakeEditorLog();

    tool.SetActiveUniqueModule("");
    EXPECT_EQ(TakeEditorLog(), (Lines{"Brush disable"}));
    EXPECT_EQ(States(game), "Sidebar:off Palette:on Brush:off ");
  });
}

TEST_F(ToolTest, RegisteringANameAgainReplacesTheFirstEntry) {
  RunWithTool([](cl_TestGame& game, cl_Tool& tool) {
    tool.RegisterToolModule(kModule, "Mover", "", 1, nullptr, 0);
    tool.RegisterToolModule(kModule, "Rotator", "", 1, nullptr, 0);
    TakeEditorLog();
    tool.RegisterToolModule(kModule, "Mover", "", 1, nullptr, 2);
    EXPECT_EQ(TakeEditorLog(),
              (Lines{"Mover disable", "Mover detach", "Mover attach", "Mover enable 2"}));
    ASSERT_EQ(tool.GetToolModuleCount(), 2);
    EXPECT_STREQ(tool.GetToolModule(1)->m_ModuleName.GetBuffer(), "Mover");
    EXPECT_EQ(tool.GetToolModule(1)->m_Priority, 2);
    EXPECT_EQ(States(game), "Rotator:on Mover:on ");
  });
}
