// Force-feedback effects: the effect description, its files, the device's operations through
// the layer (whose headless gamepad records the calls), and the two-motor calculation.
#include <cstdio>
#include <filesystem>

#include "InputFixture.h"
#include "os/ByteOrder.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "shellkit/input/FFEffect.h"

namespace input_test {
namespace {

namespace fs = std::filesystem;
namespace services = yarvo::services;

// Gives each test an empty directory for effect files on top of the input fixture, with helpers
// that start a gamepad, build a valid effect and read back the calls the layer recorded.
class FFEffectTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    // The process id keeps test processes that run at the same time out of each other's files.
    m_Dir = fs::temp_directory_path() / ("orvelii-ffeffect-" + std::to_string(::getpid()));
    fs::create_directories(m_Dir);
    services::cl_FileSystem::DestroyInstance();
    // All three paths are the same directory, so files saved through the file system and files
    // written directly by WriteFile are found in one place.
    ASSERT_TRUE(
        services::cl_FileSystem::GetInstance()->Init(m_Dir.c_str(), m_Dir.c_str(), m_Dir.c_str()));
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the file system goes before the directory it works on, and the
    // input fixture goes last.
    services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Dir);
    InputFixture::TearDown();
  }
  // A gamepad with force feedback under the device-layer library.
  sk::cl_Device* StartPad() {
    Settings(true, 0);
    // The gamepad is added before the manager starts, so that it is there when joystick 0 is asked
    // for.
    layer::testing::AddGamepad(2, 4, 0, true);
    sk::cl_DeviceManager* manager = StartManager();
    Focus(true);
    return manager->GetJoystickByNumber(0);
  }
  // An endless constant force on the pad's own X axis. It is returned by value, so a test can
  // spoil or shorten its copy before handing it to a device.
  static sk::cl_FFEffect Constant(sk::cl_Device* pad) {
    sk::cl_FFEffect effect;
    effect.SetType(C::FF_CONSTANT);
    effect.SetMagnitude(5000);
    effect.SetDuration(static_cast<float>(C::FF_INFINITE));
    effect.AddAxis(pad->GetAxisByClass(C::DEVICEINPUT_XAXIS), 9000);
    return effect;
  }
  // Keeps just the operation names, in call order. A test that needs the arguments of a call reads
  // the recorded effects itself.
  static std::vector<std::string> Operations() {
    std::vector<std::string> operations;
    for (auto const& call : layer::testing::GetRecordedEffects())
      operations.push_back(call.m_Operation);
    return operations;
  }
  // Writes past the file system with plain stdio, so damaged content lands on disk unchanged. An
  // empty vector leaves a file of length zero.
  void WriteFile(char const* name, std::vector<unsigned char> const& bytes) {
    std::FILE* file = std::fopen((m_Dir / name).c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  fs::path m_Dir;
};

TEST_F(FFEffectTest, DescriptionRules) {
  sk::cl_DeviceInput axis, button;
  sk::st_InputClass axisClass{C::DEVICEINPUT_XAXIS, C::DEVICEINPUT_AXIS};
  sk::st_InputClass buttonClass{C::DEVICEINPUT_BUTTON, C::DEVICEINPUT_BUTTON};
  // The inputs live on the stack but are reference counted. A reference of their own keeps the
  // count above zero when the effects let go of them.
  axis.AddRef();
  button.AddRef();
  axis.Init(kernel::cl_String("0"), axisClass, kernel::cl_String("X"));
  button.Init(kernel::cl_String("48"), buttonClass, kernel::cl_String("B"));
  sk::cl_FFEffect effect;
  EXPECT_TRUE(effect.SetTriggerButton(&button));
  EXPECT_FALSE(effect.SetTriggerButton(&axis));
  // The refused axis has not displaced the button set before.
  EXPECT_EQ(effect.GetTriggerButton(), &button);
  EXPECT_FALSE(effect.AddAxis(&button, 0));
  EXPECT_TRUE(effect.AddAxis(&axis, 4500));
  EXPECT_EQ(effect.GetDirection(0), 4500);
  // One axis makes 0 the only valid index; -1 is the answer for an index on either side of it.
  EXPECT_EQ(effect.GetDirection(-1), -1);
  EXPECT_EQ(effect.GetDirection(1), -1);
  sk::cl_FFEffect copy(effect);
  EXPECT_EQ(copy.GetNumOfAxes(), 1);
  EXPECT_TRUE(effect.ReleaseAxis(&axis));
  EXPECT_FALSE(effect.ReleaseAxis(&axis));
  // The copy was made before the release and still has the axis: each effect keeps its own list,
  // while the axis object itself is shared.
  EXPECT_EQ(copy.GetAxis(0), &axis);
  sk::cl_FFEffect sub;
  effect.AddEffect(&sub);
  effect.SetIterations(3);
  // The sub-effect is held by pointer, not copied, and the iteration count set on the parent is
  // passed down to it.
  EXPECT_EQ(sub.GetIterations(), 3);
  // Setting a single envelope value is enough to switch the envelope on.
  effect.SetEnvelopeFadeTime(0.5f);
  EXPECT_TRUE(effect.HasEnvelope());
}

TEST_F(FFEffectTest, FileRoundTripKeepsValuesAndSubEffects) {
  sk::cl_DeviceInput axis;
  axis.AddRef();
  sk::st_InputClass axisClass{C::DEVICEINPUT_YAXIS, C::DEVICEINPUT_AXIS};
  axis.Init(kernel::cl_String("4"), axisClass, kernel::cl_String("Y"));
  sk::cl_FFEffect effect, sub;
  effect.SetType(C::FF_PERIODIC_SINE);
  // The values set here all differ, so two fields swapped between Save and Load would show. The
  // negative ones check that the sign survives.
  effect.SetMagnitude(-3000);
  effect.SetPeriod(20000.0f);
  effect.SetPhase(9000);
  effect.SetGain(7000);
  effect.SetDuration(1500000.0f);
  effect.SetEnvelopeAttackLevel(100);
  effect.SetDeadBand(12);
  effect.AddAxis(&axis, 18000);
  sub.SetType(C::FF_RAMPFORCE);
  sub.SetRampStart(-100);
  sub.SetRampEnd(200);
  effect.AddEffect(&sub);
  ASSERT_TRUE(effect.Save(kernel::cl_String("bump.ffe")));

  sk::cl_FFEffect loaded;
  ASSERT_TRUE(loaded.Load(kernel::cl_String("bump.ffe")));
  EXPECT_EQ(loaded.GetType(), C::FF_PERIODIC_SINE);
  EXPECT_EQ(loaded.GetMagnitude(), -3000);
  EXPECT_EQ(loaded.GetPeriod(), 20000.0f);
  EXPECT_EQ(loaded.GetPhase(), 9000);
  EXPECT_EQ(loaded.GetGain(), 7000);
  EXPECT_EQ(loaded.GetDuration(), 1500000.0f);
  EXPECT_TRUE(loaded.HasEnvelope());
  EXPECT_EQ(loaded.GetDeadBand(), 12);
  ASSERT_EQ(loaded.GetNumOfAxes(), 1);
  // Compared by class and not by address, since the loaded effect has an axis object of its own.
  EXPECT_EQ(loaded.GetAxis(0)->GetInputClass(), C::DEVICEINPUT_YAXIS);
  EXPECT_EQ(loaded.GetDirection(0), 18000);
  ASSERT_EQ(loaded.GetNumOfEffects(), 1);
  EXPECT_EQ(loaded.GetEffect(0)->GetRampEnd(), 200);
  // Loading from a named file does not make that name the effect's name.
  EXPECT_TRUE(loaded.GetName().GetLength() == 0);
}

// Files that are cut or lie about their counts are refused, and the effect stays as it was.
TEST_F(FFEffectTest, BadFilesAreRefused) {
  sk::cl_FFEffect good;
  good.SetType(C::FF_CONSTANT);
  good.SetMagnitude(42);
  ASSERT_TRUE(good.Save(kernel::cl_String("good.ffe")));
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(services::cl_FileSystem::GetInstance()->ReadFile("good.ffe", bytes));
  // The fields take 21 * 4 + 1 = 85 bytes, so the axis count lies at offset 85 and the sub-effect
  // count at 89, which ends the file at 93. The offsets used below depend on this layout and must
  // move with it.
  ASSERT_EQ(bytes.size(), 93u);  // 22 fields (21 of 4 bytes, the flag 1), 0 axes, 0 sub-effects

  // Overwrites one little-endian integer in a copy of the good file, so the changed count is the
  // only thing wrong with it.
  auto withInt = [&](size_t at, int value) {
    std::vector<unsigned char> changed = bytes;
    yarvo::platform::os::PutLE32(&changed[at], static_cast<uint32_t>(value));
    return changed;
  };
  struct st_Case {
    char const* m_Name;
    std::vector<unsigned char> m_Bytes;
  };
  // A cut at 40 ends inside the fields, and a cut at 89 lacks only the sub-effect count, which
  // must not be taken as zero. The large counts promise far more data than the file has left.
  st_Case const cases[] = {
      {"empty.ffe", {}},
      {"cut.ffe", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 40)},
      {"axes.ffe", withInt(85, 1000000)},
      {"negative.ffe", withInt(85, -1)},
      {"subs.ffe", withInt(89, 70000)},
      {"nosubs.ffe", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 89)},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    WriteFile(c.m_Name, c.m_Bytes);
    sk::cl_FFEffect effect;
    // Differs from the 42 in the file, so a load that fails halfway but has already stored values
    // is noticed.
    effect.SetMagnitude(7);
    EXPECT_FALSE(effect.Load(kernel::cl_String(c.m_Name)));
    EXPECT_EQ(effect.GetMagnitude(), 7);
  }
  sk::cl_FFEffect effect;
  EXPECT_FALSE(effect.Load(kernel::cl_String("missing.ffe")));
  // The cast selects the overload that takes a stream.
  EXPECT_FALSE(effect.Load(static_cast<services::cl_ByteStream*>(nullptr)));
}

TEST_F(FFEffectTest, DevicePlaysEffectsThroughTheLayer) {
  sk::cl_Device* pad = StartPad();
  ASSERT_NE(pad, nullptr);
  ASSERT_TRUE(pad->IsFFAble());
  // The argument is a temporary, so from here on the effect is reached through the returned
  // pointer, until ReleaseFFEffect ends it.
  sk::cl_FFEffect* effect = pad->AddFFEffect(Constant(pad), true);
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(pad->AddFFEffect(effect, false));  // already has its backend effect
  EXPECT_TRUE(pad->StartFFEffect(effect, 2, true));
  EXPECT_TRUE(effect->IsRunning());
  EXPECT_TRUE(pad->PauseFFEffects(true));
  // A paused effect still counts as running; only the stop below clears that state.
  EXPECT_TRUE(effect->IsRunning());
  EXPECT_TRUE(pad->PauseFFEffects(false));
  effect->SetMagnitude(-2000);
  EXPECT_TRUE(pad->ChangeFFEffect(effect, false));
  EXPECT_TRUE(pad->StopFFEffect(effect));
  EXPECT_FALSE(effect->IsRunning());
  std::vector<std::string> operations = Operations();
  ASSERT_FALSE(operations.empty());
  EXPECT_EQ(operations.front(), "create");
  // Start and update are searched for anywhere, since pausing and resuming may record calls of
  // their own in between. Only the first and the last operation have a fixed place.
  EXPECT_NE(std::find(operations.begin(), operations.end(), "start"), operations.end());
  EXPECT_NE(std::find(operations.begin(), operations.end(), "update"), operations.end());
  EXPECT_EQ(operations.back(), "unload");
  auto calls = layer::testing::GetRecordedEffects();
  // The iteration count and the flag must arrive together in one start call, not spread over two.
  bool soloTwice = std::any_of(calls.begin(), calls.end(), [](auto const& call) {
    return call.m_Operation == "start" && call.m_Iterations == 2 && call.m_Flag;
  });
  EXPECT_TRUE(soloTwice);
  EXPECT_TRUE(pad->ReleaseFFEffect(effect));
  EXPECT_EQ(pad->GetNumOfFFEffects(), 0);
  EXPECT_EQ(Operations().back(), "destroy");
}

TEST_F(FFEffectTest, EffectsByNameAndRefusals) {
  sk::cl_Device* pad = StartPad();
  sk::cl_FFEffect finite = Constant(pad);
  finite.SetDuration(250000.0f);
  ASSERT_TRUE(finite.Save(kernel::cl_String("short.ffe")));
  EXPECT_TRUE(pad->StartFFEffectByName(kernel::cl_String("short.ffe"), 1, 50, false));
  ASSERT_EQ(pad->GetNumOfFFEffects(), 1);
  sk::cl_FFEffect* loaded = pad->AddFFEffect(kernel::cl_String("short.ffe"), false);
  ASSERT_NE(loaded, nullptr);
  // The 50 passed at the start has become a gain of 5000, which shows that the same name gives
  // back the effect already loaded.
  EXPECT_EQ(loaded->GetGain(), 5000);
  EXPECT_FALSE(loaded->IsRunning());  // a finite effect is never marked running
  EXPECT_TRUE(pad->StopFFEffectByName(kernel::cl_String("short.ffe")));
  EXPECT_EQ(pad->AddFFEffect(kernel::cl_String("absent.ffe"), false), nullptr);
  EXPECT_FALSE(pad->StopFFEffectByName(kernel::cl_String("absent.ffe")));
  // An unknown type and an axis the device lacks are refused with a log line.
  sk::cl_FFEffect unknown = Constant(pad);
  unknown.SetType(4711);
  EXPECT_EQ(pad->AddFFEffect(unknown, false), nullptr);
  EXPECT_EQ(m_Log.Count("invalid effect type"), 1);
  sk::cl_FFEffect foreign;
  // An effect never added to this device can be neither started nor released through it.
  EXPECT_FALSE(pad->StartFFEffect(&foreign, 1, false));
  EXPECT_FALSE(pad->ReleaseFFEffect(&foreign));
  EXPECT_FALSE(pad->AddFFEffect(nullptr, false));
  // The keyboard has no force feedback.
  sk::cl_Device* keyboard = sk::cl_DeviceManager::GetInstance()->GetKeyboard();
  EXPECT_EQ(keyboard->AddFFEffect(Constant(pad), false), nullptr);
  // With no effects to pause, the call still reports success.
  EXPECT_TRUE(keyboard->PauseFFEffects(true));
}

// Opens SetValues to the test. Calculate computes nothing, so the motor values come from Force
// alone.
class cl_Motors : public sk::i_FFEffectCalculation {
 public:
  using i_FFEffectCalculation::i_FFEffectCalculation;
  bool Calculate(float) override { return true; }
  void Force(int value) { SetValues(value); }
};

TEST_F(FFEffectTest, TwoMotorSplitByAngle) {
  sk::cl_FFEffect effect;
  cl_Motors motors(&effect);
  motors.Init(0.0f);
  EXPECT_EQ(motors.GetMotorMode(), 2);
  struct st_Case {
    int m_Mode, m_Angle, m_Value, m_Left, m_Right;
  };
  // Mode 2 gives the right motor value * angle / 90 and the left one the remaining share: 900 at
  // 30 degrees is 300 right and 600 left. Each side is cut toward zero by itself, so -901 gives
  // -600 and -300, whose sum is -900. Modes 0 and 1 ignore the angle and send the whole value left
  // or right.
  st_Case const cases[] = {{2, 45, 1000, 500, 500},   {2, 0, 1000, 1000, 0},
                           {2, 90, 1000, 0, 1000},    {2, 30, 900, 600, 300},
                           {2, 30, -901, -600, -300}, {0, 45, 700, 700, 0},
                           {1, 45, 700, 0, 700}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.m_Mode << " " << c.m_Angle << " " << c.m_Value);
    // A new object for each case, because the change flags depend on what was set before.
    cl_Motors fresh(&effect);
    fresh.SetMotorMode(c.m_Mode);
    fresh.SetAngle(c.m_Angle);
    fresh.Force(c.m_Value);
    EXPECT_EQ(fresh.GetLeftAxisValue(), c.m_Left);
    EXPECT_EQ(fresh.GetRightAxisValue(), c.m_Right);
    bool left = false, right = false;
    fresh.ValuesChanged(left, right);
    // The flags follow the mode, not the amount: at angle 0 in mode 2 the right motor gets 0 and
    // is still reported as changed.
    EXPECT_EQ(left, c.m_Mode != 1);
    EXPECT_EQ(right, c.m_Mode != 0);
    // The first call has used up the change, so the second must overwrite both outputs with false.
    fresh.ValuesChanged(left, right);
    EXPECT_FALSE(left || right);
  }
}

}  // namespace
}  // namespace input_test
