/*
 * Drives the input layer through its headless hooks and checks what the devices answer. A hook
 * injects a key, mouse or gamepad change; the test then reads it back as a state snapshot, as
 * buffered records, as a notification or as a window-style message. A device has to be acquired
 * before it delivers, and one with foreground cooperation needs the window focus first, so most
 * tests call Focus before Acquire. The fixture opens a fresh layer for each test, with the mouse
 * and keyboard present and no gamepad.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "InputTestSupport.h"
#include "os/Testing.h"

namespace os = yarvo::platform::os;

namespace {

// The context pointer carries the counter into the plain callback. The count is a bare int read
// right after injecting keys, so the test relies on the callback having run by the time the hook
// returns.
struct st_Counter {
  int m_Count = 0;
  static void Notify(void* context) { ++static_cast<st_Counter*>(context)->m_Count; }
};

}  // namespace

TEST_F(InputTest, EnumerationListsDevicesAndTheirInputs) {
  uint32_t pad = input::testing::AddGamepad(4, 3, 1, true);
  std::vector<input::st_DeviceInfo> devices;
  ASSERT_TRUE(input::Enumerate(devices));
  // The mouse and keyboard come first, so one added pad makes three devices.
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].m_Kind, input::kKindMouse);
  EXPECT_EQ(devices[1].m_Kind, input::kKindKeyboard);
  EXPECT_EQ(devices[2].m_Id, pad);
  EXPECT_EQ(devices[2].m_Kind, input::kKindGamepad);
  EXPECT_EQ(devices[2].m_Caps, input::kCapsForcefeedback);
  std::vector<int> offsets;
  for (auto const& object : devices[2].m_Objects) offsets.push_back(object.m_Offset);
  // Offsets are fixed places in the joystick state, not packed per device: axes take 4 bytes each
  // from 0, hats 4 bytes each from 32, buttons one byte each from 48. With four axes the hat still
  // sits at 32, since room for eight axes is kept.
  EXPECT_EQ(offsets, (std::vector<int>{0, 4, 8, 12, 32, 48, 49, 50}));
  EXPECT_EQ(devices[0].m_Objects.size(), 8u);  // three axes, five buttons

  EXPECT_EQ(input::OpenDevice(999), nullptr);
  EXPECT_TRUE(Logged("no device 999"));
}

TEST_F(InputTest, KeyboardFollowsFocusAndLetsGoOfKeysWhenItGoes) {
  input::cl_Device* keyboard = input::OpenDevice(kKeyboard);
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->Acquire(), input::EN_NOT_ACQUIRED);  // foreground, no focus yet
  Focus(true);
  ASSERT_EQ(keyboard->Acquire(), input::EN_OK);
  st_Counter notified;
  keyboard->SetNotify(&st_Counter::Notify, &notified);
  st_Messages messages;
  ASSERT_TRUE(input::AddMessageListener(&st_Messages::Listener, &messages));

  input::testing::Key(42, true);
  input::testing::Key(42, true);  // no change, no notification
  input::testing::Key(30, true);
  EXPECT_EQ(notified.m_Count, 2);
  uint8_t keys[256] = {};
  // One byte short of the 256 key slots is refused.
  EXPECT_EQ(keyboard->GetState(keys, 255), input::EN_INVALID_PARAM);
  ASSERT_EQ(keyboard->GetState(keys, sizeof keys), input::EN_OK);
  EXPECT_EQ(keys[42], 0x80);
  EXPECT_EQ(keys[30], 0x80);
  EXPECT_EQ(keys[54], 0);
  EXPECT_TRUE(input::IsKeyDown(30));

  // Losing the focus releases the held keys and takes the device away: Poll answers "input lost",
  // and Acquire is refused until the focus is back.
  Focus(false);
  EXPECT_FALSE(input::IsKeyDown(30));
  EXPECT_FALSE(input::IsKeyDown(42));
  EXPECT_EQ(keyboard->Poll(), input::EN_INPUT_LOST);
  EXPECT_EQ(keyboard->Acquire(), input::EN_NOT_ACQUIRED);
  ASSERT_EQ(messages.m_Seen.size(), 4u);  // two downs, then the synthesised ups
  EXPECT_EQ(messages.m_Seen[2].m_Type, input::EN_INPUT_KEYUP);
  // Key 30 is released first although 42 was pressed first, so the synthesised releases do not
  // follow the order of pressing.
  EXPECT_EQ(messages.m_Seen[2].m_Code, 30);

  Focus(true);
  ASSERT_EQ(keyboard->Acquire(), input::EN_OK);
  ASSERT_EQ(keyboard->GetState(keys, sizeof keys), input::EN_OK);
  EXPECT_EQ(keys[30], 0);
  EXPECT_TRUE(input::RemoveMessageListener(&st_Messages::Listener, &messages));
  input::CloseDevice(keyboard);
}

TEST_F(InputTest, OpeningWhileTheWindowHasTheFocusAcquiresAtOnce) {
  // The fixture opened the layer without focus. It is reopened here after the focus arrived, so no
  // focus message follows Open and the layer has to find the focus by itself.
  input::Close();
  Focus(true);
  ASSERT_TRUE(input::Open());
  input::cl_Device* keyboard = input::OpenDevice(kKeyboard);
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->Acquire(), input::EN_OK);
  input::CloseDevice(keyboard);
}

TEST_F(InputTest, MouseRecordsCarryTimeAndSequenceAndOverflowDropsTheOldest) {
  // The clock is in nanoseconds and stands still between steps: 1000000000 gives records stamped
  // 1000 ms, and the step of 10000000 moves the later ones to 1010.
  os::testing::SetClock(1000000000);
  Focus(true);
  input::cl_Device* mouse = OpenAcquired(kMouse, 16);
  ASSERT_NE(mouse, nullptr);
  st_Messages messages;
  input::AddMessageListener(&st_Messages::Listener, &messages);

  input::testing::MouseMove(3, -2);
  os::testing::StepClock(10000000);
  input::testing::MouseButton(0, true);
  input::testing::Wheel(-1);
  input::st_Record records[16];
  int count = 16;
  ASSERT_EQ(mouse->GetRecords(records, count), input::EN_OK);
  // One movement makes a record per axis, X at offset 0 and Y at 4; the button at 12 and the wheel
  // at 8 follow. Data is unsigned, so negative values are compared as their uint32_t form, and one
  // wheel notch counts 120.
  ASSERT_EQ(count, 4);
  struct st_Expected {
    uint32_t m_Offset, m_Data, m_Time;
  } const expected[] = {
      {0, 3, 1000}, {4, uint32_t(-2), 1000}, {12, 0x80, 1010}, {8, uint32_t(-120), 1010}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i].m_Offset, expected[i].m_Offset) << i;
    EXPECT_EQ(records[i].m_Data, expected[i].m_Data) << i;
    EXPECT_EQ(records[i].m_TimeMs, expected[i].m_Time) << i;
    if (i) {
      EXPECT_GT(records[i].m_Sequence, records[i - 1].m_Sequence);
    }
  }
  input::st_MouseState state{};
  ASSERT_EQ(mouse->GetState(&state, sizeof state), input::EN_OK);
  EXPECT_EQ(state.m_X, 3);
  EXPECT_EQ(state.m_Y, -2);
  EXPECT_EQ(state.m_Z, -120);
  EXPECT_EQ(state.m_Buttons[0], 0x80);
  ASSERT_EQ(mouse->GetState(&state, sizeof state), input::EN_OK);
  EXPECT_EQ(state.m_X, 0);  // movement is counted from the last read

  // The window-message view reports the button and wheel at the pointer.
  ASSERT_EQ(messages.m_Seen.size(), 2u);
  // Three events were injected but two messages arrived, because movement makes none. It still
  // moves the pointer, so the button is reported at (3, -2).
  EXPECT_EQ(messages.m_Seen[0].m_Type, input::EN_INPUT_BUTTONDOWN);
  EXPECT_EQ(messages.m_Seen[0].m_X, 3);
  EXPECT_EQ(messages.m_Seen[0].m_Y, -2);
  EXPECT_EQ(messages.m_Seen[1].m_Data, -120);

  for (int i = 1; i <= 20; ++i) input::testing::MouseMove(i, 0);
  count = 16;
  // Twenty X records go into a buffer of 16, so the values 1 to 4 are dropped and 5 is the oldest
  // left. The overflow is reported together with the surviving records, and the next read is plain
  // EN_OK with none.
  EXPECT_EQ(mouse->GetRecords(records, count), input::EN_BUFFER_OVERFLOW);
  ASSERT_EQ(count, 16);
  EXPECT_EQ(records[0].m_Data, 5u);
  count = 16;
  EXPECT_EQ(mouse->GetRecords(records, count), input::EN_OK);
  EXPECT_EQ(count, 0);
  input::CloseDevice(mouse);
}

TEST_F(InputTest, GamepadAxesScaleToTheirRangeAndPovsAndButtonsFollow) {
  uint32_t id = input::testing::AddGamepad(6, 10, 1, false);
  input::cl_Device* pad = input::OpenDevice(id);
  ASSERT_NE(pad, nullptr);
  // Background exclusive access is accepted for a gamepad; the keyboard refuses the same
  // combination in a later test.
  input::st_Cooperation background;
  background.m_Foreground = false;
  background.m_Exclusive = true;
  ASSERT_EQ(pad->SetCooperation(background), input::EN_OK);
  ASSERT_EQ(pad->Acquire(), input::EN_OK);  // background: no focus needed
  int count = 16;
  input::st_Record records[16];
  // No buffer size was set, so there are no records to read, while GetState works all the same.
  EXPECT_EQ(pad->GetRecords(records, count), input::EN_NOT_BUFFERED);
  // Offset -1 sets all axes at once. Offset 24 below is the seventh axis (6 * 4), which a six-axis
  // pad lacks, and a range whose ends are equal is refused too.
  ASSERT_EQ(pad->SetAxisRange(-1, -1000, 1000), input::EN_OK);
  EXPECT_EQ(pad->SetAxisRange(24, -1, 1), input::EN_INVALID_PARAM);  // no slider on this pad
  EXPECT_EQ(pad->SetAxisRange(0, 5, 5), input::EN_INVALID_PARAM);

  struct st_Case {
    // Both raw ends and the centre must land exactly. 16000 of 32767 is 0.488 of the positive
    // half, hence 488, and -99999 is clamped to the lowest raw value.
    int m_Raw, m_Value;
  } const cases[] = {{-32768, -1000}, {0, 0}, {32767, 1000}, {16000, 488}, {-99999, -1000}};
  input::st_JoystickState state{};
  for (st_Case const& c : cases) {
    input::testing::SetAxis(id, 1, c.m_Raw);
    ASSERT_EQ(pad->GetState(&state, sizeof state), input::EN_OK);
    EXPECT_EQ(state.m_Axes[1], c.m_Value) << c.m_Raw;
  }
  input::testing::SetHat(id, 0, 9000);
  input::testing::SetButton(id, 9, true);
  ASSERT_EQ(pad->GetState(&state, sizeof state), input::EN_OK);
  EXPECT_EQ(state.m_Pov[0], 9000u);
  EXPECT_EQ(state.m_Pov[1], 0xFFFFFFFFu);
  EXPECT_EQ(state.m_Buttons[9], 0x80);
  // The hat is centred first, so that the state read after the ignored angle can show whether it
  // changed anything.
  input::testing::SetHat(id, 0, 0xFFFFFFFF);
  input::testing::SetHat(id, 0, 40000);  // no such angle: ignored
  ASSERT_EQ(pad->GetState(&state, sizeof state), input::EN_OK);
  EXPECT_EQ(state.m_Pov[0], 0xFFFFFFFFu);

  // An unplugged pad answers "input lost" and leaves the enumeration.
  ASSERT_TRUE(input::testing::RemoveDevice(id));
  // The device object outlives the unplugging: it stays callable until CloseDevice and answers
  // each of these calls with "input lost".
  EXPECT_EQ(pad->Poll(), input::EN_INPUT_LOST);
  EXPECT_EQ(pad->Acquire(), input::EN_INPUT_LOST);
  EXPECT_EQ(pad->GetState(&state, sizeof state), input::EN_INPUT_LOST);
  std::vector<input::st_DeviceInfo> devices;
  input::Enumerate(devices);
  EXPECT_EQ(devices.size(), 2u);
  input::CloseDevice(pad);
}

TEST_F(InputTest, BackgroundExclusiveKeyboardIsRefused) {
  input::cl_Device* keyboard = input::OpenDevice(kKeyboard);
  input::st_Cooperation cooperation;
  cooperation.m_Foreground = false;
  cooperation.m_Exclusive = true;
  EXPECT_EQ(keyboard->SetCooperation(cooperation), input::EN_INVALID_PARAM);
  EXPECT_TRUE(Logged("background exclusive access refused"));
  input::CloseDevice(keyboard);
}

// An event thread waits for the notification and reads the records while the main thread
// delivers input: every record arrives once and in order.
TEST_F(InputTest, ReaderThreadSeesEveryRecordInOrder) {
  Focus(true);
  // The ring of 1024 is smaller than the 2000 changes to come, so the sending loop has to hold
  // back once it is more than 900 ahead of the reader.
  input::cl_Device* keyboard = OpenAcquired(kKeyboard, 1024);
  ASSERT_NE(keyboard, nullptr);
  struct st_Signal {
    std::mutex m_Mutex;
    std::condition_variable m_Cv;
    // Remembers a notification that comes while the reader is not waiting; the condition variable
    // alone would lose it.
    bool m_Set = false;
    static void Notify(void* context) {
      auto* self = static_cast<st_Signal*>(context);
      std::lock_guard<std::mutex> lock(self->m_Mutex);
      self->m_Set = true;
      self->m_Cv.notify_one();
    }
  } signal;
  keyboard->SetNotify(&st_Signal::Notify, &signal);
  constexpr int kChanges = 2000;
  std::vector<input::st_Record> seen;
  std::atomic<int> seenCount{0};
  bool overflow = false;
  // Bounds both threads' loops, so that a lost record ends in a failed check instead of a hang.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::thread reader([&] {
    while (seenCount < kChanges && std::chrono::steady_clock::now() < deadline) {
      {
        std::unique_lock<std::mutex> lock(signal.m_Mutex);
        signal.m_Cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return signal.m_Set; });
        // Cleared before reading, not after: a notification that arrives during the reading sets
        // it again and the next wait returns at once.
        signal.m_Set = false;
      }
      input::st_Record records[16];
      // Reads until nothing is left, since one wake-up may stand for many records.
      for (;;) {
        int count = 16;
        input::en_Result result = keyboard->GetRecords(records, count);
        overflow |= result == input::EN_BUFFER_OVERFLOW;
        if (count == 0) break;
        seen.insert(seen.end(), records, records + count);
        // The main thread watches this atomic count. It leaves the vector itself alone until the
        // reader is joined.
        seenCount = static_cast<int>(seen.size());
      }
    }
  });
  for (int i = 0; i < kChanges; ++i) {
    // Each call is a real change and so makes one record: even steps press and odd ones release,
    // as in 16 down, 16 up, 17 down, 17 up, through ten keys.
    input::testing::Key(16 + (i / 2) % 10, i % 2 == 0);
    // Keep within the ring: wait for the reader now and then (bounded).
    while (i - seenCount > 900 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
  }
  reader.join();
  EXPECT_FALSE(overflow);
  ASSERT_EQ(seen.size(), size_t(kChanges));
  for (int i = 1; i < kChanges; ++i) ASSERT_GT(seen[i].m_Sequence, seen[i - 1].m_Sequence);
  // The second change is the release of key 16, and a release carries 0.
  EXPECT_EQ(seen[1].m_Data, 0u);
  input::CloseDevice(keyboard);
}

TEST_F(InputTest, PointerFollowsWarpsAndMovement) {
  input::WarpPointer(100, 50);
  input::testing::MouseMove(5, -5);
  int x = 0, y = 0;
  ASSERT_TRUE(input::GetPointerPosition(x, y));
  EXPECT_EQ(x, 105);
  EXPECT_EQ(y, 45);
  input::SetPointerRelative(true);
  window::PumpOnce();  // modes are applied by the pump, on the main thread
  input::testing::MouseMove(-10, 0);
  input::GetPointerPosition(x, y);
  // Relative mode does not stop the tracked position: 105 - 10 is 95.
  EXPECT_EQ(x, 95);
}
