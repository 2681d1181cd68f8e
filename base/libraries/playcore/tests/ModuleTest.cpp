// Module operations of the game, the module base's routing, the savegame event's stream form,
// the interface registry and the gamepad dead zone the game sets.
#include "GameFixture.h"
#include "input/Testing.h"
#include "kernel/SerializeStream.h"
#include "playcore/EventDispatcher.h"
#include "services/MemStream.h"
#include "shellkit/input/DeviceManager.h"

namespace gametest {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_INFO;
namespace shell = yarvo::shellkit;

namespace {

// Records what reaches it and answers commands as told.
class cl_ModuleProbe : public cl_GameModule {
 public:
  bool Enable(int priority) override {
    // Counts the calls that reach the module, then lets the base do the real enabling. This shows
    // whether the game skips a module that is already enabled.
    ++m_Enables;
    return cl_GameModule::Enable(priority);
  }
  EventReturnType RenderFrame(float, float) override {
    m_Seen.push_back("RenderFrame");
    // The probe leaves events unhandled, so recording one does not claim it.
    return EVENT_NOT_HANDLED;
  }
  EventReturnType InputEvent(cl_InputEvent*) override {
    m_Seen.push_back("InputEvent");
    return EVENT_NOT_HANDLED;
  }
  CommandReturnType ProcessCommand(cl_Command&) override {
    m_Seen.push_back("Command");
    // The answer is read at each call, so a test can change it between two dispatches of the same
    // command.
    return static_cast<CommandReturnType>(m_CommandAnswer);
  }
  bool ProcessCustomMessage(char const* message) override {
    m_Seen.push_back(std::string("Message ") + message);
    return true;
  }
  int m_Enables = 0;
  int m_CommandAnswer = COMMAND_NOT_HANDLED;
  std::vector<std::string> m_Seen;
};

// A class derived from cl_InputEvent with its own class record. The base's routing must still take
// it for an input event and call InputEvent.
class cl_PadInputEvent : public cl_InputEvent {
  YARVO_DECLARE_CLASS()
};
YARVO_IMPLEMENT_CLASS(cl_PadInputEvent, cl_InputEvent, 0)

int Enabled(cl_GameModule& module) {
  // -1 stays if the property is missing, so a missing "Enabled" fails checks for 0 as well as for
  // 1.
  int value = -1;
  module.GetValueInt("Enabled", value);
  return value;
}

}  // namespace

TEST_F(GameTest, ModulesAttachEnableAndTakeCommandsByTheirRules) {
  cl_LogCapture log;
  // The hook runs inside Start at the end of the test, so log, captured by reference, is still
  // alive. An ASSERT in here leaves the lambda, not the test.
  g_Hooks.m_Started = [&](cl_TestGame& game) {
    // The game brings modules of its own, so later counts are compared with this one and not with
    // fixed numbers.
    int const count = game.GetModuleCount();
    cl_GameModule* input = game.GetModuleByName("InputCtrl");
    ASSERT_NE(input, nullptr);
    // By class name under a taken name: nothing, even for another class.
    game.AttachModule("InputCtrl", "cl_AIDModule");
    EXPECT_EQ(game.GetModuleCount(), count);
    // An object under a taken name: a second module of that name; look-ups find the first.
    cl_SmartPointer<cl_ModuleProbe> second = new cl_ModuleProbe();
    game.AttachModule("InputCtrl", *second);
    EXPECT_EQ(game.GetModuleCount(), count + 1);
    EXPECT_EQ(game.GetModuleByName("InputCtrl"), input);
    EXPECT_EQ(game.GetModuleByName("inputctrl"), nullptr);  // names are case-sensitive
    // Detaching takes the first module of that name, which uncovers the second. input is not used
    // after this point, since the game may have held the last reference.
    game.DetachModule("InputCtrl");
    EXPECT_EQ(game.GetModuleByName("InputCtrl"), second.Get());
    // Attaching alone does not enable a module.
    EXPECT_EQ(Enabled(*second), 0);

    // Enabling an enabled module does not register it again.
    EXPECT_TRUE(game.EnableModule("InputCtrl", 5));
    EXPECT_TRUE(game.EnableModule("InputCtrl", 9));
    // The second request, with priority 9, also succeeded but never reached Enable: the count
    // would be 2 otherwise.
    EXPECT_EQ(second->m_Enables, 1);
    EXPECT_EQ(Enabled(*second), 1);
    EXPECT_FALSE(game.EnableModule("NoSuch", 1));
    EXPECT_FALSE(game.DisableModule("NoSuch"));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_INFO, "Could not Find/Enable Module \"NoSuch\"!!"));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_INFO, "Could not Find/Disable Module \"NoSuch\"!!"));

    // Receivers by names; events reach the routing by kind.
    game.RegisterEventReceiver("InputCtrl", "render", 5);
    // Dispatching queues the event; the module sees it when DispatchEvents drains the queue on the
    // next line.
    game.DispatchEvent(*new cl_RenderFrameEvent(&game, 0.0f, 0.1f));
    game.GetEventDispatcher()->DispatchEvents();
    // Calls the module directly, past the dispatcher, because the probe is registered for render
    // events alone. The temporary smart pointer keeps the event alive until the statement ends.
    second->ProcessEvent(*cl_SmartPointer<cl_PadInputEvent>(new cl_PadInputEvent()));
    EXPECT_EQ(second->m_Seen, (std::vector<std::string>{"RenderFrame", "InputEvent"}));
    // Event names ignore case, unlike module names: the receiver was registered as "render" and is
    // removed as "RENDER".
    game.UnregisterAllReceivers("RENDER");
    second->m_Seen.clear();
    game.DispatchEvent(*new cl_RenderFrameEvent(&game, 0.0f, 0.1f));
    game.GetEventDispatcher()->DispatchEvents();
    EXPECT_TRUE(second->m_Seen.empty());

    // A module's error stops a command: the modules after it do not see it.
    cl_SmartPointer<cl_ModuleProbe> after = new cl_ModuleProbe();
    game.AttachModule("After", *after);
    second->m_CommandAnswer = COMMAND_ERROR;
    cl_SmartPointer<cl_Command> command = new cl_Command();
    EXPECT_FALSE(game.DispatchCommand(*command));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_INFO, "EventDispatcher: error processing command"));
    EXPECT_TRUE(after->m_Seen.empty());
    // A consumed command ends the walk just as an error does, but DispatchCommand reports success
    // for it.
    second->m_CommandAnswer = COMMAND_CONSUMED;
    EXPECT_TRUE(game.DispatchCommand(*command));
    EXPECT_TRUE(after->m_Seen.empty());

    // The message goes by module name and needs no enabling: after was attached and never enabled.
    // Its list holds this one entry, which also confirms that neither command got there.
    game.SendCustomMessage("After", "hello");
    EXPECT_EQ(after->m_Seen, (std::vector<std::string>{"Message hello"}));
    EXPECT_TRUE(game.DisableModule("InputCtrl"));
    EXPECT_EQ(Enabled(*second), 0);
  };
  // The checks are done once the start hook returns, so the first turn asks the game to quit and
  // lets Start return.
  g_Hooks.m_Turn = [](cl_TestGame& game, int) { game.SendCustomMessage("Game", "quit"); };
  EXPECT_EQ(Start(), 0);
}

TEST_F(GameTest, InterfacesAreFoundByKeyAndSubKey) {
  g_Hooks.m_Started = [](cl_TestGame& game) {
    cl_SmartPointer<cl_ModuleProbe> a = new cl_ModuleProbe();
    cl_SmartPointer<cl_ModuleProbe> b = new cl_ModuleProbe();
    // The class's create struct converts to an int, which is the key RegisterInterface uses when
    // none is given. Both probes share it, being of one class.
    int const key = *a->GetCreateStruct();
    EXPECT_TRUE(game.RegisterInterface(*a, 1));
    EXPECT_TRUE(game.RegisterInterface(*b, 1));
    EXPECT_TRUE(game.RegisterInterface(*b, 2));
    EXPECT_EQ(game.QueryInterface(key, 1), a.Get());  // the first of equal sub-keys
    EXPECT_EQ(game.QueryInterface(key, 2), b.Get());
    EXPECT_EQ(game.QueryInterface(key, 3), nullptr);
    EXPECT_TRUE(game.UnregisterInterface(*a));
    // With a gone, the lookup reaches b, which had been registered under the same sub-key behind
    // it.
    EXPECT_EQ(game.QueryInterface(key, 1), b.Get());
    // Under a key that is not its class, an object is not found to unregister.
    cl_SmartPointer<cl_ModuleProbe> c = new cl_ModuleProbe();
    EXPECT_TRUE(game.RegisterInterface(*c, 77, 1));
    EXPECT_EQ(game.QueryInterface(77, 1), c.Get());
    // Unregistering without a key searches under the class key, while c was filed under 77.
    EXPECT_FALSE(game.UnregisterInterface(*c));
  };
  g_Hooks.m_Turn = [](cl_TestGame& game, int) { game.SendCustomMessage("Game", "quit"); };
  EXPECT_EQ(Start(), 0);
}

TEST_F(GameTest, GamepadAxesInsideTheDeadZoneReadZero) {
  // The pad is added before Start, so it is there when the game sets up its devices.
  uint32_t pad = yarvo::platform::input::testing::AddGamepad(2, 0, 0, false);
  std::vector<int> read;
  g_Hooks.m_Turn = [&](cl_TestGame& game, int turn) {
    // The devices are read while the window has the focus.
    if (turn == 0)
      yarvo::shellkit::testing::PushWindowMessage(yarvo::shellkit::testing::EN_TESTMSG_SETFOCUS);
    // The focus message is pushed on turn 0, and the readings wait until turn 2 so that it has
    // been handled by then.
    if (turn < 2) return;
    // Quit is sent before the ASSERTs: a failing one leaves just this lambda, and the game would
    // otherwise run on.
    game.SendCustomMessage("Game", "quit");
    shell::cl_Device* device = shell::cl_DeviceManager::GetInstance()->GetJoystickByNumber(0);
    ASSERT_NE(device, nullptr);
    shell::cl_DeviceInput* x = device->GetAxisByClass(shell::cl_DeviceConstants::DEVICEINPUT_XAXIS);
    ASSERT_NE(x, nullptr);
    // Raw values that the axis range of +-1000 turns into 199 and 200.
    for (int raw : {6521, 6554, -6521, -6554}) {
      yarvo::platform::input::testing::SetAxis(pad, 0, raw);
      // A new raw value shows in GetAxisData after the device has been polled.
      device->PollDevice();
      read.push_back(x->GetAxisData());
    }
  };
  EXPECT_EQ(Start(), 0);
  // Input test state outlives the game, so the pad is removed here for the tests that follow.
  yarvo::platform::input::testing::Reset();
  // 6521 * 1000 / 32767 is about 199 and falls inside the zone; 6554 gives about 200 and passes.
  // Values outside are not rescaled: 200 stays 200 and does not restart from 0.
  EXPECT_EQ(read, (std::vector<int>{0, 200, 0, -200}));
}

TEST(SaveGameEvent, StreamsFileNameAndHeaderAndClearsTheError) {
  cl_SmartPointer<cl_SaveGameEvent> event = new cl_SaveGameEvent();
  event->m_FileName = "Savegames/Slot1.sav";
  // Set so that the check after loading means something: an error text carried through the stream
  // would show up there.
  event->m_Error = "earlier failure";
  event->m_spHeader = new yarvo::kernel::cl_PropertyHolder();
  event->m_spHeader->SetValueString("SessionType", "HOST");
  // This property sits on the event itself, separate from those of the header, and both sets must
  // come back.
  event->SetValueInt("Slot", 1);
  std::vector<unsigned char> bytes;
  {
    yarvo::kernel::cl_SerializeStream out;
    out.AddSerializeable(*event);
    yarvo::services::cl_MemStream memory;
    ASSERT_TRUE(out.Save(memory));
    // The bytes are copied out because memory ends with this block. The vector outside it also
    // outlives the stream that reads from it below.
    bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());
  }
  yarvo::services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(memory));
  // Index 0 is the one object that was added. The cast gives null if the stream brought back
  // another class.
  auto* loaded = yarvo::DynamicCast<cl_SaveGameEvent>(in.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::string(loaded->m_FileName), "Savegames/Slot1.sav");
  EXPECT_TRUE(loaded->m_Error.IsEmpty());
  EXPECT_EQ(loaded->GetValueInt("Slot"), 1);
  ASSERT_TRUE(loaded->m_spHeader);
  EXPECT_STREQ(loaded->m_spHeader->GetValueString("SessionType"), "HOST");
}

}  // namespace gametest
