// The SDL road: events pushed into SDL's queue and SDL's virtual joystick, pumped by the window
// layer, end in the same device state as the headless hooks.
#include <SDL.h>

#include "InputTestSupport.h"
#include "window/Native.h"

TEST_F(InputTest, SdlKeysAndMouseReachTheDevices) {
  // Without native events the pushes below would never reach the input layer.
  ASSERT_TRUE(window::HasNativeEvents());
  Focus(true);
  // A buffer size of 0 will do for the keyboard, whose state alone is looked at; the mouse needs
  // records.
  input::cl_Device* keyboard = OpenAcquired(kKeyboard, 0);
  input::cl_Device* mouse = OpenAcquired(kMouse, 16);
  st_Messages messages;
  input::AddMessageListener(&st_Messages::Listener, &messages);

  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_RSHIFT;
  SDL_PushEvent(&event);
  // The struct can be reused at once, because SDL_PushEvent copies the event into its queue.
  event.key.keysym.scancode = SDL_SCANCODE_F24;  // no key of ours: dropped
  SDL_PushEvent(&event);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1.0f;
  wheel.wheel.y = 1;
  // A flipped wheel reports the opposite sign, so this notch of +1 has to arrive as -120.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_PushEvent(&wheel);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  SDL_PushEvent(&button);
  // The pushed events wait in SDL's queue until this call delivers them.
  window::PumpOnce();

  EXPECT_TRUE(input::IsKeyDown(54));
  EXPECT_FALSE(input::IsKeyDown(42));
  input::st_Record records[16];
  int count = 16;
  ASSERT_EQ(mouse->GetRecords(records, count), input::EN_OK);
  // The wheel and the button, in the order they were pushed.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(records[0].m_Offset, 8u);
  EXPECT_EQ(records[0].m_Data, uint32_t(-120));
  EXPECT_EQ(records[1].m_Offset, 13u);  // the right button is button 1
  // Key, wheel and button; the dropped F24 leaves no message either.
  ASSERT_EQ(messages.m_Seen.size(), 3u);
  EXPECT_EQ(messages.m_Seen[0].m_Code, 54);
  input::CloseDevice(keyboard);
  input::CloseDevice(mouse);
}

TEST_F(InputTest, SdlControllerAxesPovAndUnplugging) {
  // The virtual controller has no hats (the last argument), so its POV has to be made from the
  // D-pad buttons.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  window::PumpOnce();  // the attach arrives as an event
  std::vector<input::st_DeviceInfo> devices;
  input::Enumerate(devices);
  ASSERT_EQ(devices.size(), 3u);
  ASSERT_EQ(devices[2].m_Kind, input::kKindGamepad);
  input::cl_Device* pad = input::OpenDevice(devices[2].m_Id);
  input::st_Cooperation background;
  // Background access lets the pad be acquired although this test never gives the window the
  // focus.
  background.m_Foreground = false;
  pad->SetCooperation(background);
  pad->SetBufferSize(16);
  pad->SetAxisRange(-1, -1000, 1000);
  ASSERT_EQ(pad->Acquire(), input::EN_OK);

  // A handle of the test's own, needed to set the virtual inputs.
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  // SDL turns the values set above into events here; the pump then passes them on to the device.
  SDL_JoystickUpdate();
  window::PumpOnce();

  input::st_JoystickState state{};
  ASSERT_EQ(pad->GetState(&state, sizeof state), input::EN_OK);
  EXPECT_EQ(state.m_Axes[0], 1000);
  EXPECT_LT(state.m_Axes[2], -990);  // the right trigger pulls Z down
  EXPECT_EQ(state.m_Pov[0], 9000u);
  EXPECT_EQ(state.m_Buttons[7], 0x80);  // Start

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
  SDL_JoystickUpdate();
  window::PumpOnce();
  ASSERT_EQ(pad->GetState(&state, sizeof state), input::EN_OK);
  // With the D-pad button released the POV is centred again.
  EXPECT_EQ(state.m_Pov[0], 0xFFFFFFFFu);
  input::st_Record records[16];
  int count = 16;
  ASSERT_EQ(pad->GetRecords(records, count), input::EN_OK);
  // No records were read before, so those of both pumps are here: the stick, the trigger, the POV
  // and Start give at least four.
  EXPECT_GE(count, 4);

  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
  // The detaching also arrives as an event, so the pad is not lost before this pump.
  window::PumpOnce();
  EXPECT_EQ(pad->Poll(), input::EN_INPUT_LOST);
  input::CloseDevice(pad);
}
