// The script clock "ScriptCtrl" and the modules written as "GameModule/<node>.lua", in a headless
// game: frames by schedule type, input, custom messages, and enabling and disabling.
#include <xmmintrin.h>

#include "ScriptBindingFixture.h"
#include "kernel/Core.h"
#include "kernel/SyncObjects.h"
#include "playcore/InputGameModule.h"
#include "shellkit/input/DeviceManager.h"

namespace bindingtest {

namespace {

using C = yarvo::shellkit::cl_DeviceConstants;

// The turns of the three frame scripts, "physics render idle".
std::string Turns() {
  return LuaText("(physicsTurns or 0) .. ' ' .. (renderTurns or 0) .. ' ' .. (idleTurns or 0)");
}

}  // namespace

TEST_F(ScriptBindingTest, ScriptCtrlResumesEachScheduleInItsFrame) {
  RunInGame([](cl_TestGame& game) {
    cl_GameModule* clock = game.GetModuleByName("ScriptCtrl");
    ASSERT_TRUE(clock);
    EXPECT_STREQ(clock->GetCreateStruct()->m_ClassName, "cl_ScriptGameModule");
    game.AttachModule("TestModule", "cl_ScriptedGameModule");
    ASSERT_TRUE(game.EnableModule("TestModule", 5));
    EXPECT_EQ(LuaText("moduleTrace"), "TestModule.Enable;");
    // Each frame script sleeps a second after each turn: a frame of a second is one turn.
    EXPECT_EQ(Turns(), "0 0 0");
    EXPECT_EQ(clock->RenderFrame(0.0f, 1.0f), EVENT_NOT_HANDLED);
    EXPECT_EQ(Turns(), "0 1 0");
    // Physics scripts run in the simulation's float mode: flush to zero, denormals are zero.
    unsigned const saved = _mm_getcsr();
    _mm_setcsr(saved & ~0x8040u);
    EXPECT_EQ(clock->PhysicsFrame(0.0f, 1.0f), EVENT_NOT_HANDLED);
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
    _mm_setcsr(saved);
    EXPECT_EQ(Turns(), "1 1 0");
    EXPECT_EQ(clock->Idle(1.0f), EVENT_NOT_HANDLED);
    EXPECT_EQ(Turns(), "1 1 1");

    // A second Enable stops the frame scripts it replaces; Disable stops the new ones.
    cl_GameModule* module = game.GetModuleByName("TestModule");
    ASSERT_TRUE(module);
    EXPECT_TRUE(module->Enable(5));
    EXPECT_EQ(LuaText("moduleTrace"), "TestModule.Enable;TestModule.Enable;");
    clock->PhysicsFrame(0.0f, 1.0f);
    EXPECT_EQ(Turns(), "2 1 1");
    EXPECT_TRUE(module->Disable());
    clock->RenderFrame(0.0f, 1.0f);
    clock->PhysicsFrame(0.0f, 1.0f);
    clock->Idle(1.0f);
    EXPECT_EQ(Turns(), "2 1 1");
    EXPECT_EQ(LuaText("moduleTrace"), "TestModule.Enable;TestModule.Enable;TestModule.Disable;");

    // The same class under another node name runs another file.
    game.AttachModule("OtherModule", "cl_ScriptedGameModule");
    ASSERT_TRUE(game.EnableModule("OtherModule", 5));
    EXPECT_EQ(LuaText("moduleTrace"),
              "TestModule.Enable;TestModule.Enable;TestModule.Disable;OtherModule.Enable;");
    game.DetachModule("OtherModule");
    game.DetachModule("TestModule");
  });
}

// A key bound to an identifier reaches "On_<identifier>_PRESSED" and "_RELEASED" with its value;
// an unbound one "On__PRESSED"; a custom message "On_<message>".
TEST_F(ScriptBindingTest, ScriptedModuleTakesInputAndMessages) {
  g_Hooks.m_Started = [](cl_TestGame& game) {
    game.AttachModule("TestModule", "cl_ScriptedGameModule");
    ASSERT_TRUE(game.EnableModule("TestModule", 5));
    auto* input = yarvo::DynamicCast<cl_InputGameModule>(game.GetModuleByName("InputCtrl"));
    auto* devices = yarvo::DynamicCast<yarvo::shellkit::cl_DeviceManager>(
        yarvo::kernel::cl_Core::GetInstance()->FindNode("\\DeviceManager"));
    ASSERT_TRUE(input && devices);
    yarvo::shellkit::cl_Device* mouse = devices->GetMouse();
    ASSERT_TRUE(mouse);
    auto* left = mouse->GetButtonByClass(C::DEVICEINPUT_LEFT_MOUSEBUTTON);
    auto* right = mouse->GetButtonByClass(C::DEVICEINPUT_RIGHT_MOUSEBUTTON);
    ASSERT_TRUE(left && right);
    ASSERT_TRUE(input->SetInputMapping("JUMP", C::DEVICEMOUSE, C::DEVICEINPUT_LEFT_MOUSEBUTTON));
    yarvo::kernel::cl_SingleLock lock(devices->GetInputLibrary()->GetCriticalSection(), true);
    devices->AddEventToQueue(mouse, left, yarvo::shellkit::EN_DEVICE_BUTTONPRESSED, false, 0, 0);
    devices->AddEventToQueue(mouse, left, yarvo::shellkit::EN_DEVICE_BUTTONRELEASED, false, 0, 0);
    devices->AddEventToQueue(mouse, right, yarvo::shellkit::EN_DEVICE_BUTTONPRESSED, false, 0, 0);
  };
  // The input module hands queued events on every 0.05 s of game time, which the first turns
  // may not reach: the message follows once the three inputs have arrived (or a bound of turns).
  g_Hooks.m_MaxTurns = 400000;
  std::string trace;
  int helloTurn = -1;
  g_Hooks.m_Turn = [&trace, &helloTurn](cl_TestGame& game, int turn) {
    if (helloTurn < 0 &&
        (LuaText("moduleTrace").find("unbound PRESSED 1;") != std::string::npos || turn > 200000)) {
      game.SendCustomMessage("TestModule", "Hello");
      helloTurn = turn;
    } else if (helloTurn >= 0 && turn > helloTurn) {
      trace = LuaText("moduleTrace");
      game.SendCustomMessage("Game", "quit");
    }
  };
  Start();
  EXPECT_EQ(trace, "TestModule.Enable;JUMP_PRESSED 1;JUMP_RELEASED 0;unbound PRESSED 1;Hello;");
}

}  // namespace bindingtest
