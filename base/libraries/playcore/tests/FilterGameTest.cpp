// The game's filter manager: made at start-up at "\FilterManager" with the data pack's named
// filters, traced only when Game/LogFilterMessages asks for it, and gone after the game.
#include "GameFixture.h"
#include "kernel/Core.h"
#include "playcore/FilterManager.h"
#include "playcore/SimWorld.h"
#include "services/IniFile.h"

namespace gametest {
namespace {

using yarvo::kernel::cl_Core;
using yarvo::kernel::cl_CoreNode;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_INFO;

// Builds the per-user settings file name from the reduced user name, so that the setting written
// by the test lands where the game looks for it.
std::string UserConfigName() {
  yarvo::kernel::cl_String user = yarvo::shellkit::i_Application::GetInstance()->GetNameOfUser();
  return "config" + yarvo::services::cl_IniFile::ReduceUserName(user.GetBuffer()) + ".ini";
}

class FilterGameTest : public GameTest {
 protected:
  // Runs one whole game with the given setting. The file and both hooks must be in place before
  // Start, which returns only after the game has quit.
  void RunWithLogging(int logging) {
    WriteUserFile(UserConfigName(),
                  "[Game]\nLogFilterMessages = " + std::to_string(logging) + "\n");
    cl_LogCapture log;
    // Stays -1 if the start hook never runs or its ASSERT fails, as that ASSERT leaves only the
    // lambda; the check after Start then catches it.
    int found = -1;
    g_Hooks.m_Started = [&](cl_TestGame&) {
      auto* filters =
          yarvo::DynamicCast<cl_FilterManager>(cl_Core::GetInstance()->FindNode("\\FilterManager"));
      ASSERT_NE(filters, nullptr);
      cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
      cl_SmartPointer<cl_CoreNode> source = new cl_CoreNode(), result = new cl_CoreNode();
      cl_SmartPointer<cl_CoreNode> alive = new cl_CoreNode("alive"), dead = new cl_CoreNode("dead");
      alive->SetValueInt("Health", 10);
      dead->SetValueInt("Health", 0);
      // One node with Health 10 and one with 0, so a count of 1 shows that the filter told them
      // apart.
      source->AddLink(*dead);
      source->AddLink(*alive);
      found = filters->FindByName(world, source, "IsAlive", result, nullptr, -1);
    };
    // Quits from the turn hook, otherwise Start would not return.
    g_Hooks.m_Turn = [](cl_TestGame& game, int) { game.SendCustomMessage("Game", "quit"); };
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(found, 1);
    // Checks both directions: the trace must appear with 1 and be absent with 0.
    EXPECT_EQ(log.Contains(EN_LOG_LEVEL_INFO, "@Filter Begin"), logging == 1) << logging;
    EXPECT_EQ(cl_Core::GetInstance()->FindNode("\\FilterManager"), nullptr);
  }
};

TEST_F(FilterGameTest, ServesNamedFiltersWithoutTrace) { RunWithLogging(0); }
TEST_F(FilterGameTest, TracesWhenTheSettingAsks) { RunWithLogging(1); }

}  // namespace
}  // namespace gametest
