// Game speed, pause and slow motion as the input controller's state table has them, the speed
// message's variants, a client's refused request, the checks an arriving speed passes, and the
// speed event's record.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "InputFixture.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/HUDEvents.h"
#include "services/MemStream.h"

namespace inputtest {
namespace {

using orvelgameobjects::cl_HUDGameEvent;
using orvelii::cl_GameInputEvent;

// Puts a HUD double into the game that keeps the events it receives, so the tests can count the
// speed messages a player would see.
class GameSpeed : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    // The double has to be attached before the module named "Hud" is enabled, and both need the
    // game that the base SetUp makes.
    m_spHud = huddouble::cl_HudDouble::Attach(*m_spGame);
    m_spGame->EnableModule("Hud", 6);
  }
  void TearDown() override {
    // Lets go of the double before the base class takes the game down.
    m_spHud = nullptr;
    InputFixture::TearDown();
  }
  // Counts over the whole test and is never reset, so tests with several presses compare the count
  // before and after.
  int Messages() const {
    int count = 0;
    for (auto const& event : m_spHud->m_Events)
      count += event->m_Type == cl_HUDGameEvent::EN_TYPE_SYSTEMMESSAGE ? 1 : 0;
    return count;
  }
  float Speed() const { return m_spGame->GetSimulationSpeed(); }
  // The fallback of -9 lies outside the steps -2 to 3, so a missing setting cannot pass for a real
  // step.
  int Step() const {
    return static_cast<int>(std::floor(m_spGame->GetSettingFloat("OPTIONS", "GameSpeed", -9.0f)));
  }

  cl_SmartPointer<huddouble::cl_HudDouble> m_spHud;
};

// A key, the speed and step after it, whether slow motion and the pause hold, and how many speed
// messages it showed.
struct st_Press {
  char const* m_Key;
  // Without slow motion or a pause this is 2 to the power of the step: -2 gives 0.25, 0 gives 1
  // and 3 gives 8. Slow motion makes it 0.05 and a pause 0, and both leave the step alone.
  float m_Speed;
  int m_Step;
  bool m_Pseudo;
  bool m_Paused;
  int m_Messages;
};

TEST_F(GameSpeed, StartsAtStepZeroAndNormalSpeedWithoutAMessage) {
  // Stored before the controller comes in, to show that its start replaces an older step instead
  // of taking it up.
  m_spGame->SetSettingFloat("OPTIONS", "GameSpeed", 2.0f);
  Input();
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(Speed(), 1.0f);
  EXPECT_EQ(Messages(), 0);
}

// Slow motion and the pause are separate flags that can hold together. SPEED_NORMAL ends either
// one alone and keeps the step; only a further press returns to step 0. With both set it does
// nothing, and TOGGLE_PAUSE has to end the pause first. Reaching speed 1 by SPEED_NORMAL shows no
// message, while leaving slow motion for speed 1 by its toggle shows one.
TEST_F(GameSpeed, KeysMoveThroughTheStatesOfGameTime) {
  struct st_Run {
    char const* m_Name;
    std::vector<st_Press> m_Presses;
  } const runs[] = {
      {"up to the fastest step, which repeats its speed with its message",
       {{"SPEED_UP", 2, 1, false, false, 1},
        {"SPEED_UP2", 4, 2, false, false, 1},
        {"SPEED_UP", 8, 3, false, false, 1},
        {"SPEED_UP", 8, 3, false, false, 1},
        {"SPEED_UP", 8, 3, false, false, 1}}},
      {"down to the slowest step, then slow motion that keeps the step",
       {{"SPEED_DOWN", 0.5f, -1, false, false, 1},
        {"SPEED_DOWN2", 0.25f, -2, false, false, 1},
        {"SPEED_DOWN", 0.05f, -2, true, false, 1},
        {"SPEED_DOWN", 0.05f, -2, true, false, 0},  // nothing while slowed
        {"SPEED_UP", 0.25f, -2, false, false, 1},   // ends slow motion, no step
        {"SPEED_NORMAL", 1, 0, false, false, 0}}},
      {"pause over a running game and back",
       {{"SPEED_UP", 2, 1, false, false, 1},
        {"TOGGLE_PAUSE", 0, 1, false, true, 0},  // speed 0 shows no message
        {"TOGGLE_PSEUDOPAUSE", 0, 1, false, true, 0},
        {"SPEED_UP", 0, 1, false, true, 0},
        {"SPEED_DOWN", 0, 1, false, true, 0},
        {"TOGGLE_PAUSE", 2, 1, false, false, 1}}},
      {"pause over slow motion returns to it",
       {{"TOGGLE_PSEUDOPAUSE", 0.05f, 0, true, false, 1},
        {"TOGGLE_PAUSE", 0, 0, true, true, 0},
        {"SPEED_NORMAL", 0, 0, true, true, 0},
        {"TOGGLE_PSEUDOPAUSE", 0, 0, true, true, 0},
        {"TOGGLE_PAUSE", 0.05f, 0, true, false, 1},
        {"TOGGLE_PSEUDOPAUSE", 1, 0, false, false, 1}}},
      {"normal speed ends slow motion or the pause first",
       {{"SPEED_UP", 2, 1, false, false, 1},
        {"TOGGLE_PSEUDOPAUSE", 0.05f, 1, true, false, 1},
        {"SPEED_NORMAL", 2, 1, false, false, 1},
        {"TOGGLE_PAUSE", 0, 1, false, true, 0},
        {"SPEED_NORMAL", 2, 1, false, false, 1},
        {"SPEED_NORMAL", 1, 0, false, false, 0}}},
  };
  for (st_Run const& run : runs) {
    SCOPED_TRACE(run.m_Name);
    // Each run needs a new controller at step 0. The first run ends at step 3, so without this the
    // second run's SPEED_DOWN would give 2 instead of -1. The fixture's own reference is dropped
    // along with the module.
    m_spInput = nullptr;
    m_spGame->DetachModule(cl_GeneralInputCtrl::kModuleName);
    for (size_t i = 0; i < run.m_Presses.size(); ++i) {
      st_Press const& p = run.m_Presses[i];
      SCOPED_TRACE("press " + std::to_string(i) + ": " + p.m_Key);
      // Earlier runs have already left messages, five from the first alone, so only the difference
      // belongs to this press.
      int const before = Messages();
      Press(p.m_Key);
      EXPECT_EQ(Speed(), p.m_Speed);
      EXPECT_EQ(Step(), p.m_Step);
      EXPECT_EQ(Input().IsPseudoPaused(), p.m_Pseudo);
      EXPECT_EQ(Input().IsPaused(), p.m_Paused);
      EXPECT_EQ(Messages() - before, p.m_Messages);
    }
  }
}

TEST_F(GameSpeed, ThePausePanelFollowsThePauseAndGoesWhenAPauseEndsOverSlowMotion) {
  Press("TOGGLE_PAUSE");
  EXPECT_TRUE(Input().IsPausePanelShown());
  Press("TOGGLE_PAUSE");
  EXPECT_FALSE(Input().IsPausePanelShown());
  // Pausing over slow motion: the panel belongs to the pause alone, so it must go at the next
  // toggle although slow motion still holds.
  Press("TOGGLE_PSEUDOPAUSE");
  Press("TOGGLE_PAUSE");
  EXPECT_TRUE(Input().IsPausePanelShown());
  Press("TOGGLE_PAUSE");
  EXPECT_TRUE(Input().IsPseudoPaused());
  EXPECT_FALSE(Input().IsPausePanelShown());
}

TEST_F(GameSpeed, SlowMotionBelongsToTheSinglePlayerGame) {
  m_spGame->SetValueInt("_Multiplayer", 1);
  m_spGame->SetValueString("SessionType", "HOST");
  // Two presses reach the slowest step, -2. In a single player game the next one would start slow
  // motion; here it must change nothing and show nothing, and so must the toggle.
  Press("SPEED_DOWN");
  Press("SPEED_DOWN");
  EXPECT_EQ(Step(), -2);
  EXPECT_EQ(Speed(), 0.25f);
  int const before = Messages();
  Press("SPEED_DOWN");
  Press("TOGGLE_PSEUDOPAUSE");
  EXPECT_FALSE(Input().IsPseudoPaused());
  EXPECT_EQ(Speed(), 0.25f);
  EXPECT_EQ(Messages(), before);
}

TEST_F(GameSpeed, AClientsRequestOnlyShowsThatTheHostKeepsTheTime) {
  // Brings the controller in before the session becomes a client's, so its start at speed 1 is
  // already done when the request comes.
  Input();
  m_spGame->SetValueInt("_Multiplayer", 1);
  m_spGame->SetValueString("SessionType", "CLIENT");
  Press("SPEED_UP");
  EXPECT_EQ(Speed(), 1.0f);
  EXPECT_EQ(Messages(), 1);
  Input().SetGameSpeed(4.0f, false);  // unseen without the message
  // Delivers what is waiting, so a speed sent by mistake would take effect before the check.
  m_spGame->Deliver();
  EXPECT_EQ(Speed(), 1.0f);
  EXPECT_EQ(Messages(), 1);
}

TEST_F(GameSpeed, TheMessageVariantFollowsTheSpeed) {
  struct st_Case {
    float m_Speed;
    bool m_Pseudo;
    int m_Variant;
  } const cases[] = {{0.25f, false, 1}, {0.5f, false, 2}, {1.0f, false, 3},
                     {2.0f, false, 4},  {4.0f, false, 5}, {8.0f, false, 6},
                     {0.05f, false, 0}, {3.0f, false, 0}, {1.0f, true, 0}};
  // Only the exact speeds of the six steps have a variant, so 3 gives 0. Slow motion outranks the
  // speed: 1 gives variant 3, but 0 when slowed.
  for (st_Case const& c : cases) {
    EXPECT_EQ(cl_GeneralInputCtrl::SpeedMessageVariant(c.m_Speed, c.m_Pseudo), c.m_Variant)
        << c.m_Speed << (c.m_Pseudo ? " slowed" : "");
  }
}

TEST_F(GameSpeed, AnArrivingSpeedIsAppliedOnlyOfTheGameSpeedTypeAndWithinTheSpeeds) {
  Input();
  struct st_Case {
    int32_t m_Type;
    float m_Value;
    float m_Speed;  // after it
  } const cases[] = {
      {1, 4.0f, 4.0f},
      {2, 2.0f, 4.0f},
      {1, std::numeric_limits<float>::quiet_NaN(), 4.0f},
      {1, std::numeric_limits<float>::infinity(), 4.0f},
      {1, 8.5f, 4.0f},
      {1, -1.0f, 4.0f},
      {1, 0.0f, 0.0f},
      {1, 8.0f, 8.0f},
  };
  // The rows share one game, and each starts from the speed the last one left. The first sets 4,
  // and the refused rows must leave that 4 standing: 8.5 is dropped, not cut to 8. The last two
  // show that the limits 0 and 8 themselves are accepted.
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_GameInputEvent> event = new cl_GameInputEvent(c.m_Type, c.m_Value);
    m_spGame->DispatchEvent(*event);
    // Dispatching alone is not enough here; the speed is read after the game has delivered what
    // the event set off.
    m_spGame->Deliver();
    EXPECT_EQ(Speed(), c.m_Speed) << c.m_Type << " " << c.m_Value;
  }
}

TEST_F(GameSpeed, TheSpeedEventSavesItsPropertiesTypeAndValue) {
  cl_SmartPointer<cl_GameInputEvent> event =
      new cl_GameInputEvent(cl_GameInputEvent::EN_TYPE_GAMESPEED, 0.25f);
  // A property beside the event's own type and value, to show that the record carries the property
  // map too.
  event->SetValueInt("Show", 1);
  kernel::cl_SerializeStream out;
  out.AddSerializeable(*event);
  services::cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  // A copy of the saved bytes, so loading works from the record alone and not from the stream that
  // wrote it.
  std::vector<unsigned char> const bytes(memory.GetData(), memory.GetData() + memory.GetSize());

  services::cl_MemStream back(bytes.data(), static_cast<int>(bytes.size()));
  kernel::cl_SerializeStream in;
  // What a net event's stream may hold: the event and its properties.
  in.LimitClasses({{&cl_GameInputEvent::m_cs, false},
                   {&kernel::cl_PropertyMap::m_cs, false},
                   {&kernel::cl_PropertyID::m_cs, false},
                   {&kernel::cl_Property::m_cs, true}});
  ASSERT_TRUE(in.Load(back));
  // The event was the first object added, so it is found at index 0. The cast gives null for
  // another class, and the assertion below stops the test before it is used.
  auto* loaded = yarvo::DynamicCast<cl_GameInputEvent>(in.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_Type, cl_GameInputEvent::EN_TYPE_GAMESPEED);
  EXPECT_EQ(loaded->m_Value, 0.25f);
  // Starts at 0, so the 1 can only come from the loaded property.
  int show = 0;
  EXPECT_TRUE(loaded->GetValueInt("Show", show));
  EXPECT_EQ(show, 1);
}

}  // namespace
}  // namespace inputtest
