// The selector, devices and inputs, and the device manager's queue, over the device-layer library.
#include "InputFixture.h"
#include "shellkit/input/DInput81.h"
#include "shellkit/input/WinDebugInput.h"

namespace input_test {
namespace {

// Feeds made-up keys, mouse and gamepad input into the device layer and checks what the device
// manager makes of it: device states, queued records and notifications. Settings() has to run
// before the manager is first obtained, because the node decides which library is built; value 0
// gives cl_DInput81. Input then takes one of two ways: the keyboard's event thread picks it up, or
// the test polls the mouse or gamepad itself. With buffering on, records wait in the manager's
// queue until ForceEvents delivers them on the calling thread; with it off, the event thread
// notifies directly.
class InputLibraryTest : public InputFixture {};

TEST_F(InputLibraryTest, SelectorReadsUseDebugInput) {
  struct st_Case {
    bool m_Node, m_Value;
    int m_Setting;
    bool m_Debug;
  };
  // A missing node and a missing value both count like 1 and give the debug library. The last row
  // matters as much as the 0: -3 selects cl_DInput81, so a plain non-zero test would not do.
  st_Case const cases[] = {{false, false, 0, true},
                           {true, false, 0, true},
                           {true, true, 1, true},
                           {true, true, 0, false},
                           {true, true, -3, false}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.m_Node << c.m_Value << c.m_Setting);
    if (c.m_Node) Settings(c.m_Value, c.m_Setting);
    sk::cl_DeviceManager* manager = sk::cl_DeviceManager::GetInstance();
    ASSERT_NE(manager->GetInputLibrary(), nullptr);
    EXPECT_STREQ(manager->GetInputLibrary()->NameOfClass(),
                 c.m_Debug ? "cl_WinDebugInput" : "cl_DInput81");
    // The library is chosen when the manager is built, so each row needs a new manager. The checks
    // that follow show that the library goes away together with it.
    kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(manager);
    EXPECT_EQ(sk::cl_DInput81::PeekInstance(), nullptr);
    EXPECT_EQ(sk::cl_WinDebugInput::PeekInstance(), nullptr);
    // Without this a value written for one row would still be in the node for the next; the null
    // pointer makes Settings register a new node.
    if (m_pSettings) kernel::cl_Core::GetInstance()->UnregisterNode(*m_pSettings);
    m_pSettings = nullptr;
  }
}

TEST_F(InputLibraryTest, ManagerBuildsDevicesFromTheLayer) {
  Settings(true, 0);
  // Plugged in before the manager starts, so that the pad is the third device counted below, after
  // keyboard and mouse.
  uint32_t pad = layer::testing::AddGamepad(6, 4, 1, false);
  (void)pad;
  sk::cl_DeviceManager* manager = StartManager();
  Focus(true);
  ASSERT_EQ(manager->GetNumOfDevices(), 3);
  EXPECT_TRUE(manager->IsKeyboardAvailable() && manager->IsMouseAvailable() &&
              manager->IsGamepadAvailable());
  sk::cl_Device* keyboard = manager->GetKeyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->GetNumOfInputs(), 256);
  // IDs are the input's number as decimal text, so "255" is the last of the 256 keys.
  EXPECT_NE(keyboard->GetInputByID("255"), nullptr);
  sk::cl_Device* mouse = manager->GetMouse();
  ASSERT_NE(mouse, nullptr);
  // Mouse buttons count from 1 here and 0 finds nothing, while gamepad buttons count from 0. The
  // layer's own MouseButton call numbers the left button 0.
  EXPECT_EQ(mouse->GetButtonByNumber(1, 0)->GetInputClass(), C::DEVICEINPUT_LEFT_MOUSEBUTTON);
  EXPECT_EQ(mouse->GetButtonByNumber(0, 0), nullptr);
  sk::cl_Device* gamepad = manager->GetJoystickByNumber(0);
  ASSERT_NE(gamepad, nullptr);
  EXPECT_EQ(gamepad->GetButtonByNumber(0, 0)->GetButtonNr(), 0);
  EXPECT_NE(gamepad->GetAxisByClass(C::DEVICEINPUT_POV), nullptr);
  // Unknown classes, empty look-ups.
  EXPECT_EQ(manager->AddDevice(nullptr, 2300, kernel::cl_String("x")), nullptr);
  EXPECT_EQ(manager->GetNumOfDevices(), 3);
  std::vector<yarvo::cl_SmartPointer<sk::cl_Device>> found;
  // Finding nothing is still a success: a caller has to look at the list, not at the result.
  EXPECT_TRUE(manager->GetDevicesByClass(4711, found));
  EXPECT_TRUE(found.empty());
  // A second Init keeps the first settings.
  sk::cl_DeviceInitSettings other;
  other.m_DeadZone = 5;
  // True says that the manager is initialised, not that the settings passed in were taken.
  EXPECT_TRUE(manager->Init(other));
  EXPECT_EQ(manager->GetInitSettings().m_DeadZone, 200);
}

// Keys reach the keyboard's event thread; its records are queued there and delivered here in
// the order of the input.
TEST_F(InputLibraryTest, KeyboardThreadFillsQueueEmptiedOnMainThread) {
  Settings(true, 0);
  sk::cl_DeviceManager* manager = StartManager();
  Focus(true);
  sk::cl_Device* keyboard = manager->GetKeyboard();
  cl_Recorder recorder;
  ASSERT_TRUE(keyboard->SetGlobalEvent(&recorder));
  EXPECT_TRUE(keyboard->EventThreadRunning());

  // The two keys interleave on purpose: delivery grouped by key would give S, S, A, A instead of
  // S, A, S, A.
  int const presses[][2] = {{C::DEVICEINPUT_KEYBOARD_S, 1},
                            {C::DEVICEINPUT_KEYBOARD_A, 1},
                            {C::DEVICEINPUT_KEYBOARD_S, 0},
                            {C::DEVICEINPUT_KEYBOARD_A, 0}};
  int queued = 0;
  for (auto const& press : presses) {
    layer::testing::Key(press[0], press[1] != 0);
    // Waiting after each key makes sure its record is queued before the next key is sent, so all
    // four are there when ForceEvents runs.
    ASSERT_TRUE(WaitForQueue(manager, ++queued));
  }
  EXPECT_TRUE(recorder.m_Reports.empty());  // buffered: nothing before the queue is emptied
  recorder.m_pProbe = manager->GetInputLibrary()->GetCriticalSection();
  EXPECT_TRUE(manager->ForceEvents(sk::EN_DEVICE_ALLEVENTS));
  // A probe thread that met the held lock can end only after ForceEvents has released it, so
  // joining has to wait until here.
  recorder.m_Probe.Join();
  ASSERT_EQ(recorder.m_Reports.size(), 4u);
  char const expected[] = {'p', 'p', 'r', 'r'};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(recorder.m_Reports[i].m_What, expected[i]);
    EXPECT_EQ(recorder.m_Reports[i].m_InputClass, presses[i][0]);
    EXPECT_TRUE(recorder.m_ProbeHeld[i]);  // delivered under the library's lock
  }
  EXPECT_EQ(manager->GetNumOfQueuedEvents(), 0);
}

// Event threads notify under the device's lock, then the library's.
class cl_OrderLock : public kernel::i_SimpleSyncObject {
 public:
  explicit cl_OrderLock(kernel::i_SimpleSyncObject* library) : m_pLibrary(library) {}
  // The argument is ignored: this overload waits without limit, like the one below.
  bool Lock(unsigned int) override { return Lock(); }
  // Each call first lets a second thread try the library's lock. If that lock stays held, the
  // probe gives up after 3000 sleeps of 1 ms and one inversion is counted; the device's lock is
  // then taken all the same, so the test fails by the count and does not hang here. Repeated
  // locking by a thread that already has the device is probed too.
  bool Lock() override {
    // Taking the device's lock while holding the library's would invert the order.
    if (!m_Probe.IsFree(m_pLibrary)) m_Inversions.fetch_add(1);
    m_Mutex.lock();
    return true;
  }
  bool Unlock() override {
    m_Mutex.unlock();
    return true;
  }
  // Recursive, so that a thread already holding the device may lock it again.
  std::recursive_mutex m_Mutex;
  kernel::i_SimpleSyncObject* m_pLibrary;
  // Atomic because event threads raise it while the test's thread reads it.
  std::atomic<int> m_Inversions{0};
  cl_LockProbe m_Probe;
};

TEST_F(InputLibraryTest, ImmediateDeliveryHoldsDeviceThenLibraryLock) {
  Settings(true, 0);
  sk::cl_DeviceManager* manager = StartManager();
  Focus(true);
  sk::cl_Device* keyboard = manager->GetKeyboard();
  auto* order = new cl_OrderLock(manager->GetInputLibrary()->GetCriticalSection());
  // The lock and the delivery mode are changed before SetEvent, so no report to the recorder can
  // run under the old lock or go through the queue.
  keyboard->SetCriticalSection(order);
  keyboard->SetBufferEventsState(false);
  cl_Recorder recorder;
  recorder.m_pProbe = manager->GetInputLibrary()->GetCriticalSection();
  sk::cl_DeviceInput* key = keyboard->GetKeyByClass(C::DEVICEINPUT_KEYBOARD_Q);
  ASSERT_TRUE(keyboard->SetEvent(key, &recorder));
  layer::testing::Key(C::DEVICEINPUT_KEYBOARD_Q, true);
  // The event thread may be adding a report at this moment, hence the locked count instead of a
  // look at the list.
  for (int i = 0; i < 2000 && recorder.CountReports() == 0; ++i) yarvo::platform::os::SleepMs(1);
  // The list is read below without the recorder's mutex, so event handling has to be suspended
  // first.
  manager->SuspendEventHandling();
  recorder.m_Probe.Join();
  ASSERT_EQ(recorder.m_Reports.size(), 1u);
  EXPECT_EQ(recorder.m_Reports[0].m_What, 'p');
  EXPECT_TRUE(recorder.m_ProbeHeld[0]);
  EXPECT_EQ(order->m_Inversions.load(), 0);
}

TEST_F(InputLibraryTest, ForceEventsFiltersByTypeAndSkipsEmptyQueue) {
  Settings(true, 0);
  sk::cl_DeviceManager* manager = StartManager();
  Focus(true);
  EXPECT_TRUE(manager->ForceEvents(sk::EN_DEVICE_ALLEVENTS));
  sk::cl_Device* mouse = manager->GetMouse();
  cl_Recorder recorder;
  ASSERT_TRUE(mouse->SetGlobalEvent(&recorder));
  layer::testing::MouseButton(0, true);
  layer::testing::MouseMove(5, 0);
  mouse->PollAndNotifyDevice();
  layer::testing::MouseButton(0, false);
  mouse->PollAndNotifyDevice();
  // Press, movement and release make at least three records; the test leaves open whether a move
  // adds more.
  EXPECT_GE(manager->GetNumOfQueuedEvents(), 3);
  // The filter discards what it does not deliver: the movement and the release are gone
  // afterwards, not kept for a later call.
  EXPECT_TRUE(manager->ForceEvents(sk::EN_DEVICE_BUTTONPRESSED));
  ASSERT_EQ(recorder.m_Reports.size(), 1u);
  EXPECT_EQ(recorder.m_Reports[0].m_What, 'p');
  EXPECT_EQ(recorder.m_Reports[0].m_InputClass, C::DEVICEINPUT_LEFT_MOUSEBUTTON);
  EXPECT_EQ(manager->GetNumOfQueuedEvents(), 0);
  // An unknown record type makes the result false; the record still goes.
  manager->AddEventToQueue(mouse, mouse->GetInput(0), static_cast<sk::EN_DEVICE_EVENTTYPE>(7),
                           false, 0, 0);
  EXPECT_FALSE(manager->ForceEvents(sk::EN_DEVICE_ALLEVENTS));
  EXPECT_EQ(manager->GetNumOfQueuedEvents(), 0);
}

// A gamepad with the game's dead zone of 200 on an axis range of +-1000; points of view in degrees.
TEST_F(InputLibraryTest, GamepadDeadZoneRangeAndPointOfView) {
  Settings(true, 0);
  uint32_t id = layer::testing::AddGamepad(6, 4, 1, false);
  sk::cl_DeviceManager* manager = StartManager();
  Focus(true);
  sk::cl_Device* pad = manager->GetJoystickByNumber(0);
  ASSERT_NE(pad, nullptr);
  struct st_Case {
    int m_Raw;
    int m_Expected;
  };
  // The raw range maps to +-1000 and the dead zone cuts without rescaling: 6000 gives about 183,
  // below 200, so 0; 7000 gives 213.6, rounded to 214. Stretching the rest of the range from the
  // edge of the zone would give about 17 instead.
  st_Case const cases[] = {{32767, 1000}, {-32768, -1000}, {6000, 0},
                           {7000, 214},   {-7000, -214},   {0, 0}};
  sk::cl_DeviceInput* x = pad->GetAxisByClass(C::DEVICEINPUT_XAXIS);
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Raw);
    layer::testing::SetAxis(id, 0, c.m_Raw);
    ASSERT_TRUE(pad->PollDevice());
    EXPECT_EQ(x->GetAxisData(), c.m_Expected);
  }
  sk::cl_DeviceInput* pov = pad->GetAxisByClass(C::DEVICEINPUT_POV);
  // The layer gives hundredths of a degree, so 9000 becomes 90.
  layer::testing::SetHat(id, 0, 9000);
  pad->PollDevice();
  EXPECT_EQ(pov->GetAxisData(), 90);
  // This value must be caught before the division by 100, which would turn it into 42949672; -1
  // lies outside the degrees.
  layer::testing::SetHat(id, 0, 0xFFFFFFFFu);
  pad->PollDevice();
  EXPECT_EQ(pov->GetAxisData(), -1);
  layer::testing::SetButton(id, 2, true);
  pad->PollDevice();
  EXPECT_TRUE(pad->GetButtonByNumber(2, 0)->GetButtonState());
}

// An unplugged device is tried a bounded number of times and logged once per activation.
TEST_F(InputLibraryTest, LostDeviceIsNotRetriedForEver) {
  Settings(true, 0);
  uint32_t id = layer::testing::AddGamepad(2, 2, 0, false);
  sk::cl_DeviceManager* manager = StartManager();
  Focus(true);
  sk::cl_Device* pad = manager->GetJoystickByNumber(0);
  // Removed only after the manager has built its device, so the object is still there and its
  // Activate has to fail.
  ASSERT_TRUE(layer::testing::RemoveDevice(id));
  EXPECT_FALSE(pad->Activate());
  // Count looks for a part of the line, so the spelling must match the library's message exactly.
  EXPECT_EQ(m_Log.Count("Couldn`t aquire the device"), 1);
  EXPECT_FALSE(pad->PollDevice());
  // Without the focus the keyboard cannot be read; polling it logs nothing.
  Focus(false);
  // Taken after the focus change, so that only lines logged by the polling count.
  size_t before = m_Log.m_Lines.size();
  for (int i = 0; i < 10; ++i) manager->GetKeyboard()->PollDevice();
  EXPECT_EQ(m_Log.m_Lines.size(), before);
}

TEST_F(InputLibraryTest, FocusSuspendsAndResumesEventThreads) {
  Settings(true, 0);
  sk::cl_DeviceManager* manager = StartManager();
  Focus(true);
  sk::cl_Device* keyboard = manager->GetKeyboard();
  cl_Recorder recorder;
  ASSERT_TRUE(keyboard->SetGlobalEvent(&recorder));
  // The game sets a global event on every device: the mouse is then polled on the timer.
  ASSERT_TRUE(manager->GetMouse()->SetGlobalEvent(&recorder));
  Focus(false);
  // Focus pumps the message before it returns, so the thread has to be stopped by now, without a
  // wait.
  EXPECT_FALSE(keyboard->EventThreadRunning());
  Focus(true);
  EXPECT_TRUE(keyboard->EventThreadRunning());
  layer::testing::Key(C::DEVICEINPUT_KEYBOARD_W, true);
  // Shows that the resumed thread really reads keys, not just that it reports itself as running.
  EXPECT_TRUE(WaitForQueue(manager, 1));
}

TEST_F(InputLibraryTest, KeyTablesAndCharacters) {
  Settings(true, 0);
  sk::cl_InputLibrary* library = StartManager()->GetInputLibrary();
  Focus(true);
  // The table is no fixed shift: 71 moves by 8, 80 by 2. Numbers outside it, on either side, give
  // -1.
  EXPECT_EQ(library->GetKeyOffset(71), 79);
  EXPECT_EQ(library->GetKeyOffset(80), 82);
  EXPECT_EQ(library->GetKeyOffset(300), -1);
  EXPECT_EQ(library->GetKeyOffset(-1), -1);
  EXPECT_EQ(library->GetUniCode(false, false, false, 83), ',');
  EXPECT_EQ(library->GetUniCode(false, false, false, C::DEVICEINPUT_KEYBOARD_A), 'a');
  EXPECT_EQ(library->GetUniCode(true, false, false, C::DEVICEINPUT_KEYBOARD_A), 'A');
  // A key without a character gives -1, so test the result before using it as a character.
  EXPECT_EQ(library->GetUniCode(false, false, false, C::DEVICEINPUT_KEYBOARD_F1), -1);
  kernel::cl_UnicodeString name;
  EXPECT_TRUE(library->GetKeyName(C::DEVICEINPUT_KEYBOARD_ESCAPE, name));
  EXPECT_FALSE(library->GetKeyName(300, name));
}

// Releasing the library removes its hooks on the window layer.
TEST_F(InputLibraryTest, LibraryRemovesItsWindowHooks) {
  Settings(true, 0);
  StartManager();
  Focus(true);
  // Done here and not left to TearDown, because window messages must still be pumped once the
  // library is gone. TearDown then finds no manager and skips its own shutdown.
  kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(
      sk::cl_DeviceManager::PeekInstance());
  // A focus message after the library went must reach nobody that is gone.
  Focus(false);
  Focus(true);
  EXPECT_EQ(sk::cl_DInput81::PeekInstance(), nullptr);
}

}  // namespace
}  // namespace input_test
