// Script listeners: a window's events become calls of its script's handler functions, named by
// the handler and the window's event name.
#include <fstream>

#include "GuiFixture.h"
#include "kernel/Core.h"
#include "playcore/ScriptListener.h"
#include "shellkit/LuaScriptMgr.h"

namespace guitest {
namespace {

using yarvo::shellkit::cl_LuaScriptMgr;

class GuiListenerTest : public GuiFixture {
 protected:
  // Order matters: the folder must exist before the stream can create the file in it, and the
  // script must be on disk before a listener looks for its handlers.
  void SetUp() override {
    GuiFixture::SetUp();
    std::filesystem::create_directories(m_Root / "scripts/gui");
    // The handler packs its arguments into one number, one decimal digit each: 1, 2, 3, 4 give 1 +
    // 20 + 300 + 4000 = 4321. Swapped arguments would change the number. The stream is a
    // temporary, so the file is closed when the statement ends.
    std::ofstream(m_Root / "scripts/gui/hud.lua") << R"lua(
function OnButtonReleased_Ok(x, y, device, button, extra)
  released = x + 10 * y + 100 * device + 1000 * button
  if extra ~= nil then released = released + 10000 end
end
function OnClose_Ok() closed = 1 end
)lua";
    m_pScripts = cl_LuaScriptMgr::GetInstance();
    kernel::cl_Core::GetInstance()->RegisterNode(*m_pScripts, "\\ScriptMgr", true);
  }
  void TearDown() override {
    auto* core = kernel::cl_Core::GetInstance();
    // Asked first, because one test takes the script manager out itself.
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    GuiFixture::TearDown();
  }
  // Turns a condition into a small Lua chunk. If it does not hold, the chunk calls
  // condition_failed, which the test script does not define, and running it ends in an error.
  bool Holds(std::string const& condition) {
    kernel::cl_String error;
    std::string const source = "if not (" + condition + ") then condition_failed() end";
    return m_pScripts->SyntaxCheck("check", source.c_str(), error);
  }

  cl_LuaScriptMgr* m_pScripts = nullptr;
};

TEST_F(GuiListenerTest, AReleaseCallsTheHandlerWithFourNumbersAndTheParameter) {
  cl_SmartPointer<cl_Window> window(new cl_Window(0, 0, 10, 10));
  // The two values together name the handlers: the event name gives the suffix _Ok, the script
  // path the file where they are looked up.
  window->SetValueString("EVENTNAME", "Ok");
  window->SetValueString("EVENTSCRIPT", "gui/hud.lua");
  cl_ActionScriptListener* script = window->GetActionScriptListener();
  ASSERT_TRUE(script);
  EXPECT_TRUE(script->HasHandler(cl_ActionScriptListener::EN_RELEASED));
  EXPECT_FALSE(script->WM_ButtonPressed(1, 2, 3, 4));  // no OnButtonPressed_Ok
  EXPECT_TRUE(script->WM_ButtonReleased(1, 2, 3, 4));
  EXPECT_TRUE(Holds("released == 4321"));
  cl_SmartPointer<kernel::cl_CoreNode> param(new kernel::cl_CoreNode("Param"));
  script->SetScriptParam(param);
  EXPECT_TRUE(script->WM_ButtonReleased(1, 2, 3, 4));
  // The parameter arrives as a fifth argument that is not nil, which adds 10000 to the 4321 from
  // before.
  EXPECT_TRUE(Holds("released == 14321"));
  script->SetScriptParam(nullptr);

  // Closing goes through the window's second listener, which draws on the same name and script and
  // finds OnClose_Ok.
  window->GetWinScriptListener()->WM_Close();
  EXPECT_TRUE(Holds("closed == 1"));

  // The same name in other letters changes nothing; another script looks every handler up again.
  script->SetScript("GUI/HUD.lua");
  EXPECT_STREQ(script->GetScript().GetBuffer(), "gui/hud.lua");
  script->SetScript("gui/none.lua");
  // A result remembered from hud.lua would still say yes here, so changing the script must discard
  // it.
  EXPECT_FALSE(script->HasHandler(cl_ActionScriptListener::EN_RELEASED));
  EXPECT_FALSE(script->WM_ButtonReleased(1, 2, 3, 4));
}

TEST_F(GuiListenerTest, WithoutAScriptManagerAListenerStaysSilent) {
  kernel::cl_Core::GetInstance()->UnregisterNode("\\ScriptMgr");
  cl_ActionScriptListener script("gui/hud.lua", "Ok");
  EXPECT_FALSE(script.HasHandler(cl_ActionScriptListener::EN_RELEASED));
  EXPECT_FALSE(script.WM_ButtonReleased(1, 2, 3, 4));
  cl_WinScriptListener plain("gui/hud.lua", "");
  EXPECT_STREQ(plain.GetEventName().GetBuffer(), "");
}

}  // namespace
}  // namespace guitest
