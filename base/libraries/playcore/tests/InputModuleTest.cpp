// The input module: bindings, the key-map file (its bytes, its folder, what it may hold) and the
// delivery of queued device events as named game input events.
#include <cstring>
#include <fstream>

#include "HeadlessDevices.h"
#include "ModuleFixture.h"
#include "input/Testing.h"
#include "kernel/SingletonManager.h"
#include "kernel/SyncObjects.h"
#include "playcore/InputGameModule.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "shellkit/input/DeviceManager.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace moduletest {
namespace {

using C = shellkit::cl_DeviceConstants;
using services::cl_LogCapture;

// A key holds one identifier at a time: binding FIRE to the space key drops JUMP, which then has
// no binding left to report. One identifier may sit on several inputs, and the reverse lookup has
// to choose among them.
TEST(InputMappingTest, BindingsReplaceAndReportTheLowestKey) {
  cl_InputIdentifierMapping mapping;
  mapping.SetInputMapping("JUMP", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE);
  mapping.SetInputMapping("FIRE", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE);
  EXPECT_STREQ(mapping.GetInputIdentifier(C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE),
               "FIRE");
  int deviceClass = 0, input = 0;
  EXPECT_FALSE(mapping.GetIdentifierBinding("JUMP", deviceClass, input));

  // Mouse first, then the keyboard: the keyboard's key is lower.
  mapping.SetInputMapping("SELECT", C::DEVICEMOUSE, C::DEVICEINPUT_LEFT_MOUSEBUTTON);
  // SELECT now has two bindings, device class 2100 for the mouse and 2000 for the keyboard. The
  // lookup goes by the order of the keys and not by the order of the calls, so the keyboard's
  // answer comes back.
  mapping.SetInputMapping("SELECT", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_TAB);
  ASSERT_TRUE(mapping.GetIdentifierBinding("SELECT", deviceClass, input));
  EXPECT_EQ(deviceClass, C::DEVICEKEYBOARD);
  EXPECT_EQ(input, C::DEVICEINPUT_KEYBOARD_TAB);
  // Identifiers are compared with case, so "select" is not "SELECT".
  EXPECT_FALSE(mapping.GetIdentifierBinding("select", deviceClass, input));
  // An input nobody bound gives a null pointer, not an empty string; callers have to test for it.
  EXPECT_EQ(mapping.GetInputIdentifier(C::DEVICEMOUSE, C::DEVICEINPUT_RIGHT_MOUSEBUTTON), nullptr);
}

// The mapping's own bytes, after the part every core node writes.
std::vector<unsigned char> MappingBytes(cl_InputIdentifierMapping& mapping) {
  // Saves a node to a memory stream of its own and copies the bytes out before that stream goes
  // out of scope.
  auto bytesOf = [](kernel::cl_CoreNode& node) {
    services::cl_MemStream memory;
    kernel::cl_SerializeStream stream;
    stream.SetStream(&memory);
    node.Save(stream);
    return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
  };
  // A bare core node writes just the shared part, so its length is the offset at which the
  // mapping's own bytes begin. The comparison below makes sure that both really start with the
  // same bytes before the prefix is cut off.
  kernel::cl_CoreNode plain;
  std::vector<unsigned char> const node = bytesOf(plain);
  std::vector<unsigned char> const all = bytesOf(mapping);
  EXPECT_GE(all.size(), node.size());
  EXPECT_TRUE(std::equal(node.begin(), node.end(), all.begin()));
  return std::vector<unsigned char>(all.begin() + static_cast<long>(node.size()), all.end());
}

// Pins the stored format, since a change here would make key maps already saved unreadable.
// Numbers are four bytes with the lowest first, so 0xD0 0x07 is 0x07D0, or 2000. An identifier is
// its length followed by its characters without a terminator, and a marker byte before each
// binding says whether one follows.
TEST(InputMappingTest, GoldenBytes) {
  cl_InputIdentifierMapping mapping;
  EXPECT_EQ(MappingBytes(mapping), (std::vector<unsigned char>{0x00}));  // end marker only

  // FIRE is bound first but written second: the bytes follow the keys, and (2000, 57) sorts before
  // (2100, 2101). Equal mappings therefore give equal bytes however they were filled.
  mapping.SetInputMapping("FIRE", C::DEVICEMOUSE, C::DEVICEINPUT_LEFT_MOUSEBUTTON);
  mapping.SetInputMapping("GO", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE);
  std::vector<unsigned char> const expected = {
      0xFF,                              // a binding follows (lowest key first)
      0x02, 0x00, 0x00, 0x00, 'G', 'O',  // identifier
      0xD0, 0x07, 0x00, 0x00,            // device class 2000
      0x39, 0x00, 0x00, 0x00,            // input 57
      0xFF,                              // a binding follows
      0x04, 0x00, 0x00, 0x00, 'F', 'I', 'R', 'E', 0x34, 0x08, 0x00, 0x00,  // device class 2100
      0x35, 0x08, 0x00, 0x00,                                              // input 2101
      0x00,                                                                // end
  };
  EXPECT_EQ(MappingBytes(mapping), expected);
}

// Runs the input module inside the test game with headless devices behind it. Tests put events
// into the device manager's queue, call Idle on the module and read the input events that reach
// the game.
class InputModuleTest : public ModuleFixture {
 protected:
  // The manager is registered before the module is enabled, because the module finds its devices
  // through the \DeviceManager node and only logs an error line when there is none.
  void SetUp() override {
    ModuleFixture::SetUp();
    ASSERT_TRUE(m_Devices.Start("input", 800, 600));
    m_pManager = m_Devices.Get();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_pManager, "\\DeviceManager"));
    m_spModule = new cl_InputGameModule();
    m_spGame->AttachModule("InputCtrl", *m_spModule);
    m_spGame->EnableModule("InputCtrl", 3);
  }
  // Undoes SetUp backwards: the events go first, then the module, then the manager's registration,
  // and the devices stop last. Stopping them earlier would leave events and module holding devices
  // that no longer run.
  void TearDown() override {
    m_spGame->Deliver();  // queued events hold devices
    // Has to follow the delivery, so that the events just delivered are dropped too.
    m_spGame->m_Events.clear();
    m_spGame->DetachModule("InputCtrl");
    m_spModule = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_pManager);
    m_Devices.Stop();
    ModuleFixture::TearDown();
  }
  // Puts an event into the manager's queue as if the device had reported it. The scoped lock keeps
  // the input library's critical section until the function returns, so the queue is not changed
  // from another thread meanwhile.
  void Queue(shellkit::cl_Device* device, shellkit::cl_DeviceInput* input,
             shellkit::EN_DEVICE_EVENTTYPE type) {
    kernel::cl_SingleLock lock(m_pManager->GetInputLibrary()->GetCriticalSection(), true);
    m_pManager->AddEventToQueue(device, input, type, false, 0, 0);
  }
  // Writes a file below the data folder. The name may contain folders, which are made first
  // because an output stream does not create them. The stream is a temporary, so the file is
  // closed when the statement ends and can be read at once.
  void WriteDataFile(std::string const& name, std::string const& bytes) {
    std::filesystem::create_directories((m_Root / "data" / name).parent_path());
    std::ofstream(m_Root / "data" / name, std::ios::binary) << bytes;
  }

  gametest_support::cl_HeadlessDevices m_Devices;
  shellkit::cl_DeviceManager* m_pManager = nullptr;
  cl_SmartPointer<cl_InputGameModule> m_spModule;
};

TEST_F(InputModuleTest, QueuedDeviceEventsArriveInOneBatchOnceTheTimerRunsOut) {
  // The headless mouse takes the receiver (the keyboard's event thread needs a focused window).
  shellkit::cl_Device* mouse = m_pManager->GetMouse();
  ASSERT_TRUE(mouse);
  shellkit::cl_DeviceInput* button = mouse->GetButtonByClass(C::DEVICEINPUT_LEFT_MOUSEBUTTON);
  shellkit::cl_DeviceInput* axis = mouse->GetAxisByClass(C::DEVICEINPUT_XAXIS);
  ASSERT_TRUE(button && axis);
  ASSERT_TRUE(m_spModule->SetInputMapping("JUMP", C::DEVICEMOUSE, C::DEVICEINPUT_LEFT_MOUSEBUTTON));
  // A movement event carries the axis data as its value, so it is set before the event is queued
  // and comes back as -7 below. Buttons carry 1 when pressed and 0 when released.
  axis->SetAxisData(-7);

  Queue(mouse, button, shellkit::EN_DEVICE_BUTTONPRESSED);
  Queue(mouse, button, shellkit::EN_DEVICE_BUTTONRELEASED);
  Queue(mouse, axis, shellkit::EN_DEVICE_MOVEMENT);
  // Delivery alone brings no input event: the three still wait in the device manager's queue until
  // an Idle with a run-out timer fetches them.
  m_spGame->Deliver();
  m_spModule->Idle(0.0f);  // the timer stands at 0, not below
  EXPECT_TRUE(EventsOf<cl_InputEvent>().empty());
  // Takes the timer from 0 to below 0, which releases the whole queue in one go and in the order
  // it was filled.
  m_spModule->Idle(0.01f);
  auto events = EventsOf<cl_InputEvent>();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]->m_EventType, shellkit::EN_DEVICE_BUTTONPRESSED);
  EXPECT_STREQ(events[0]->m_Identifier.GetBuffer(), "JUMP");
  EXPECT_EQ(events[0]->m_Value1, 1.0f);
  EXPECT_EQ(events[1]->m_EventType, shellkit::EN_DEVICE_BUTTONRELEASED);
  EXPECT_EQ(events[1]->m_Value1, 0.0f);
  EXPECT_EQ(events[2]->m_EventType, shellkit::EN_DEVICE_MOVEMENT);
  EXPECT_TRUE(events[2]->m_Identifier.IsEmpty());  // unbound, still dispatched
  EXPECT_EQ(events[2]->m_Value1, -7.0f);

  // The next batch waits for the 0.05 s interval.
  Queue(mouse, button, shellkit::EN_DEVICE_BUTTONPRESSED);
  // After 0.03 s the interval of 0.05 s is not over; the second call makes it 0.06 s and lets the
  // event out. The counts include the three events from before.
  m_spModule->Idle(0.03f);
  EXPECT_EQ(EventsOf<cl_InputEvent>().size(), 3u);
  m_spModule->Idle(0.03f);
  EXPECT_EQ(EventsOf<cl_InputEvent>().size(), 4u);
}

// Key maps are saved below the user folder and looked up there first, then in the data pack. A
// name must be a bare file name, for saving as for loading.
TEST_F(InputModuleTest, KeyMapsRoundTripInTheirFolderOnly) {
  m_spModule->SetInputMapping("JUMP", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE);
  m_spModule->SetInputMapping("SELECT", C::DEVICEMOUSE, C::DEVICEINPUT_LEFT_MOUSEBUTTON);
  ASSERT_TRUE(m_spModule->SaveInputMapping("player.map"));
  EXPECT_TRUE(std::filesystem::exists(m_Root / "user" / "keymaps" / "player.map"));

  // Changes the mapping in memory after saving. Without this it would already equal the file, and
  // the checks after the load would prove nothing.
  m_spModule->SetInputMapping("OTHER", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE);
  ASSERT_TRUE(m_spModule->LoadInputMapping("player.map"));
  EXPECT_EQ(m_spModule->GetMapping()->GetBindingCount(), 2);
  EXPECT_STREQ(m_spModule->GetMapping()->GetInputIdentifier(C::DEVICEKEYBOARD,
                                                            C::DEVICEINPUT_KEYBOARD_SPACE),
               "JUMP");
  EXPECT_STREQ(
      m_spModule->GetMapping()->GetInputIdentifier(C::DEVICEMOUSE, C::DEVICEINPUT_LEFT_MOUSEBUTTON),
      "SELECT");

  // The data pack's key map serves when the user has none.
  std::ifstream saved(m_Root / "user" / "keymaps" / "player.map", std::ios::binary);
  // The copy gets a name that the user folder does not have, so the load can succeed only through
  // the data folder.
  WriteDataFile("keymaps/default.map", std::string(std::istreambuf_iterator<char>(saved), {}));
  EXPECT_TRUE(m_spModule->LoadInputMapping("default.map"));

  cl_LogCapture log;
  // Parent folders, subfolders, absolute paths, drive prefixes and empty names are all refused.
  // Even "keymaps/player.map" fails, although it points at the right folder, because the folder is
  // the module's to add.
  for (char const* name :
       {"../player.map", "keymaps/player.map", "/tmp/player.map", "..", "", "c:player.map"}) {
    EXPECT_FALSE(m_spModule->SaveInputMapping(name)) << name;
    EXPECT_FALSE(m_spModule->LoadInputMapping(name)) << name;
  }
  EXPECT_FALSE(m_spModule->LoadInputMapping(nullptr));
  // This name is well formed but exists in neither folder, so the failure is a missing file and is
  // logged as one.
  EXPECT_FALSE(m_spModule->LoadInputMapping("missing.map"));
  EXPECT_TRUE(Logged(log, "File not found : missing.map"));
  // This is where "../player.map" would have landed if it had been taken relative to the user
  // folder.
  EXPECT_FALSE(std::filesystem::exists(m_Root / "player.map"));
}

// A load that fails must leave the old mapping in place, so that a damaged file does not cost the
// player the working keys.
TEST_F(InputModuleTest, AFileWithoutAMappingKeepsTheCurrentOne) {
  m_spModule->SetInputMapping("JUMP", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE);
  // Another class in a key-map file is refused, not made.
  services::cl_FileSerializeStream stream;
  // The file is a proper stream written by the usual class, and only the class of the node in it
  // is wrong. The garbage file covers the other case, bytes that are no stream.
  cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode();
  stream.AddSerializeable(*node);
  std::filesystem::create_directories(m_Root / "user" / "keymaps");
  ASSERT_TRUE(stream.Save("keymaps/node.map"));
  WriteDataFile("keymaps/garbage.map", "not a stream at all");

  cl_LogCapture log;
  for (char const* name : {"node.map", "garbage.map"}) {
    EXPECT_FALSE(m_spModule->LoadInputMapping(name)) << name;
    ASSERT_TRUE(m_spModule->GetMapping());
    EXPECT_STREQ(m_spModule->GetMapping()->GetInputIdentifier(C::DEVICEKEYBOARD,
                                                              C::DEVICEINPUT_KEYBOARD_SPACE),
                 "JUMP");
  }
  EXPECT_TRUE(Logged(log, "No mapping found in file : node.map"));
}

// A key map whose node record links the mapping to itself, or gives it a child that links back,
// loads its bindings; once the module lets go, every node the load made is gone.
TEST_F(InputModuleTest, AKeyMapThatLinksInALoopLeavesNothingOnceReleased) {
  std::filesystem::create_directories(m_Root / "user" / "keymaps");
  for (bool const throughChild : {false, true}) {
    SCOPED_TRACE(throughChild ? "a child links back" : "the mapping links itself");
    {
      // The inner block ends the life of the written nodes before the IDs are noted, so that only
      // nodes made by the load are counted later.
      cl_SmartPointer<cl_InputIdentifierMapping> written = new cl_InputIdentifierMapping();
      cl_SmartPointer<cl_InputIdentifierMapping> child = new cl_InputIdentifierMapping();
      written->SetInputMapping("JUMP", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE);
      if (throughChild) {
        written->AddChild(*child);
        child->AddLink(*written);
      } else {
        written->AddLink(*written);
      }
      services::cl_FileSerializeStream stream;
      stream.AddSerializeable(*written);
      ASSERT_TRUE(stream.Save("keymaps/loop.map"));
      // The loop is opened by hand once the file is written, so that the written nodes do not hold
      // each other when the block's pointers let go.
      written->RemoveAllLinks();
      written->RemoveAllChilds();
      child->RemoveAllLinks();
    }
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    // Nodes made from here on get IDs from this number upwards. With 50 here and 53 after the
    // load, the nodes 50, 51 and 52 are looked up at the end.
    int const firstID = core->GetNextUniqueID();
    {
      // A module of its own, not the fixture's, so that the end of the block releases it together
      // with the mapping it loaded.
      cl_SmartPointer<cl_InputGameModule> module = new cl_InputGameModule();
      module->Init(nullptr);
      ASSERT_TRUE(module->LoadInputMapping("loop.map"));
      cl_InputIdentifierMapping* loaded = module->GetMapping();
      EXPECT_STREQ(loaded->GetInputIdentifier(C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE),
                   "JUMP");
      // The bindings come in, but the links and children from the file do not stay on the loaded
      // mapping; they are what could keep it alive.
      EXPECT_EQ(loaded->GetLinkCnt(), 0);
      EXPECT_EQ(loaded->GetChildCnt(), 0);
    }
    int const endID = core->GetNextUniqueID();
    for (int id = firstID; id < endID; ++id)
      EXPECT_EQ(core->GetNodeByID(id), nullptr) << "node " << id << " stayed";
  }
}

// Uses the plain module fixture, so no device manager is registered. The module can still be
// enabled, idled, bound and disabled, and reports the lack in the log.
TEST_F(ModuleFixture, InputModuleWithoutDevicesIdles) {
  cl_LogCapture log;
  cl_SmartPointer<cl_InputGameModule> module = new cl_InputGameModule();
  m_spGame->AttachModule("InputCtrl", *module);
  EXPECT_TRUE(m_spGame->EnableModule("InputCtrl", 3));
  // One second is well past the 0.05 s interval, so the timer cannot be the reason that nothing
  // happens.
  EXPECT_EQ(module->Idle(1.0f), EVENT_NOT_HANDLED);
  EXPECT_TRUE(module->SetInputMapping("JUMP", C::DEVICEKEYBOARD, C::DEVICEINPUT_KEYBOARD_SPACE));
  EXPECT_TRUE(Logged(log, "no \\DeviceManager"));
  EXPECT_TRUE(module->Disable());
}

}  // namespace
}  // namespace moduletest
