/*
 * Checks which force-feedback calls reach a gamepad and which effect descriptions are refused
 * before they do. Sine gives a description that a two-axis pad accepts, the tests change single
 * properties of it, and Operations lists the names of the calls the testing layer recorded.
 */
#include "InputTestSupport.h"

namespace {

// The lists of axes and directions must be equally long; offsets 0 and 4 are the pad's first two
// axes. The refusal cases depend on all of this being valid, so that the one property they spoil
// is the cause.
input::st_Effect Sine() {
  input::st_Effect effect;
  effect.m_Type = input::EN_EFFECT_SINE;
  effect.m_DurationUs = input::kEffectInfinite;
  effect.m_Gain = 5000;
  effect.m_AxisOffsets = {0, 4};
  effect.m_Directions = {9000, 0};
  effect.m_Magnitude = 8000;
  effect.m_PeriodUs = 100000;
  return effect;
}

std::vector<std::string> Operations() {
  std::vector<std::string> operations;
  for (auto const& call : input::testing::GetRecordedEffects())
    operations.push_back(call.m_Operation);
  return operations;
}

}  // namespace

TEST_F(InputTest, EffectCallsReachTheDevice) {
  uint32_t id = input::testing::AddGamepad(2, 4, 0, true);
  input::cl_Device* pad = input::OpenDevice(id);
  input::cl_Effect* effect = pad->CreateEffect(Sine());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Start(3, true), input::EN_OK);
  // Zero iterations are refused before the device is reached, which is why the list below holds a
  // single "start".
  EXPECT_EQ(effect->Start(0, false), input::EN_INVALID_PARAM);
  input::st_Effect changed = Sine();
  changed.m_Magnitude = 2000;
  EXPECT_EQ(effect->Update(changed, true), input::EN_OK);
  EXPECT_EQ(effect->Stop(), input::EN_OK);
  EXPECT_EQ(effect->Unload(), input::EN_OK);
  EXPECT_EQ(effect->Download(), input::EN_OK);
  effect->Destroy();
  EXPECT_EQ(Operations(), (std::vector<std::string>{"create", "start", "update", "stop", "unload",
                                                    "download", "destroy"}));
  auto calls = input::testing::GetRecordedEffects();
  // Indexes follow that list: 1 is the start, 2 the update.
  EXPECT_EQ(calls[1].m_Iterations, 3u);
  EXPECT_TRUE(calls[1].m_Flag);
  EXPECT_EQ(calls[2].m_Effect.m_Magnitude, 2000);

  // A pad that is unplugged takes its effects with it.
  input::cl_Effect* orphan = pad->CreateEffect(Sine());
  ASSERT_NE(orphan, nullptr);
  input::testing::RemoveDevice(id);
  // The effect object survives its device: calls answer "input lost", and it still has to be
  // destroyed.
  EXPECT_EQ(orphan->Start(1, false), input::EN_INPUT_LOST);
  orphan->Destroy();
  input::CloseDevice(pad);
}

TEST_F(InputTest, EffectsOutOfRangeAreRefusedWithALogLine) {
  uint32_t id = input::testing::AddGamepad(2, 4, 0, true);
  input::cl_Device* pad = input::OpenDevice(id);
  struct st_Case {
    char const* m_Why;
    // The lambdas capture nothing, so they convert to plain function pointers. m_Why is both the
    // text expected in the log and the label of a failure.
    void (*m_Spoil)(input::st_Effect&);
  } const cases[] = {
      {"more axes than the device has",
       [](input::st_Effect& e) {
         e.m_AxisOffsets = {0, 4, 8};
         // Three directions go with the three axes; otherwise the differing lengths would be a
         // second fault in the same case.
         e.m_Directions = {0, 0, 0};
       }},
      {"axes and directions differ", [](input::st_Effect& e) { e.m_Directions = {0}; }},
      {"an axis the device does not have",
       [](input::st_Effect& e) {
         // 48 is the offset of the first button, not of an axis.
         e.m_AxisOffsets = {0, 48};
       }},
      {"direction out of range",
       [](input::st_Effect& e) {
         // A full circle is already out of range; it has to be given as 0.
         e.m_Directions = {36000, 0};
       }},
      {"gain out of range", [](input::st_Effect& e) { e.m_Gain = 10001; }},
      {"periodic values out of range", [](input::st_Effect& e) { e.m_PeriodUs = 70000000; }},
      {"duration out of range", [](input::st_Effect& e) { e.m_DurationUs = -2; }},
      {"envelope out of range",
       [](input::st_Effect& e) {
         // The envelope is switched on so that its negative fade level counts.
         e.m_HasEnvelope = true;
         e.m_FadeLevel = -1;
       }},
      {"trigger button out of range", [](input::st_Effect& e) { e.m_TriggerButton = 32; }},
      {"unknown effect type",
       [](input::st_Effect& e) { e.m_Type = static_cast<input::en_EffectType>(99); }},
  };
  for (st_Case const& c : cases) {
    input::st_Effect effect = Sine();
    c.m_Spoil(effect);
    EXPECT_EQ(pad->CreateEffect(effect), nullptr) << c.m_Why;
    EXPECT_TRUE(Logged(c.m_Why)) << c.m_Why;
  }
  // Not even a "create" was recorded for the refused effects.
  EXPECT_TRUE(Operations().empty());

  input::cl_Effect* effect = pad->CreateEffect(Sine());
  input::st_Effect other = Sine();
  other.m_Type = input::EN_EFFECT_CONSTANT;
  // An update may change an effect's values but not its type.
  EXPECT_EQ(effect->Update(other, false), input::EN_INVALID_PARAM);
  effect->Destroy();

  input::cl_Device* keyboard = input::OpenDevice(kKeyboard);
  EXPECT_EQ(keyboard->CreateEffect(Sine()), nullptr);
  EXPECT_TRUE(Logged("no force feedback"));
  input::CloseDevice(keyboard);
  input::CloseDevice(pad);
}
