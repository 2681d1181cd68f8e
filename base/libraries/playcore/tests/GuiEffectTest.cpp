// Window effects run by the window manager's frame on the test clock: moves, alpha fades,
// rumbles and their chain, colour fades and pulses, size pulses and blinks.
#include <cstdint>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "TestClock.h"
#include "kernel/Timer.h"
#include "os/Testing.h"
#include "playcore/BlinkEffect.h"
#include "playcore/ColorEffect.h"
#include "playcore/FadeAlphaEffect.h"
#include "playcore/MoveEffect.h"
#include "playcore/PulseResizeEffect.h"
#include "playcore/SmoothRumble.h"
#include "playcore/WinLabel.h"

namespace guitest {
namespace {

namespace os = yarvo::platform::os;

// Records each stop and start it hears, with the element's x at that moment.
class cl_StopLog : public i_WinEffectCallback {
 public:
  // The vector is kept by reference and stays the test's own, so it must outlive every stop or
  // start that can still reach this callback.
  cl_StopLog(std::vector<std::string>& log, std::string name)
      : m_Log(log), m_Name(std::move(name)) {}
  void EffectStoped(i_2DObject& w) override {
    // The x is read while the stop is being told, so "m:stop@100" proves the element already stood
    // at its end by then.
    m_Log.push_back(m_Name + ":stop@" + std::to_string(w.GetPosition().GetX()));
  }
  void EffectStarted(i_2DObject&) override { m_Log.push_back(m_Name + ":start"); }

 private:
  std::vector<std::string>& m_Log;
  std::string m_Name;
};

// Tests build an effect with new, hand it to an element and drive both with Step. StartEffect only
// asks for the run; the next frame takes the start, which is why many tests call Step(0) before
// they measure time.
class GuiEffectTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    m_Clock.Start();
    // The timer is fetched after the clock has started, and lets a test pause game time while
    // frames go on.
    m_pTimer = m_Clock.GetTimer();
  }
  void TearDown() override {
    // The reverse of SetUp: the clock stops while the manager it has been stepping still exists.
    m_Clock.Stop();
    GuiFixture::TearDown();
  }

  // One frame of `ms` milliseconds: the clock moves, the timer takes it, the GUI draws.
  void Step(int ms) { m_Clock.Step(ms, *m_pManager); }

  // An element with an owned effect, started.
  cl_SmartPointer<cl_Sprite> WithEffect(i_WinEffect* effect, int x = 0, int y = 0, int w = 40,
                                        int h = 20) {
    cl_SmartPointer<cl_Sprite> sprite = TopSprite(x, y, w, h);
    // With true the element owns the effect, so the raw pointers kept by the tests are valid only
    // as long as the element holds that effect.
    sprite->SetEffect(*effect, true);
    sprite->StartEffect();
    return sprite;
  }

  cl_TestClock m_Clock;
  kernel::cl_Timer* m_pTimer = nullptr;
};

TEST_F(GuiEffectTest, MoveStepsWholePixelsAtItsRateLandsOnItsEndAndKeepsItsSize) {
  std::vector<std::string> log;
  // 100 pixels in 1 second is 5 pixels for each frame of 50 ms, so 20 frames arrive exactly. The 7
  // by 7 size in the target is there to show that a move ignores it.
  auto* move = new cl_MoveEffect(cl_WinCoordinates(100, 0, 7, 7), 1.0f);
  move->SetWinEffectCallback(new cl_StopLog(log, "m"), true);
  cl_SmartPointer<cl_Sprite> sprite = WithEffect(move);
  Step(0);  // the start is taken
  std::vector<int> xs;
  for (int frame = 0; frame < 20; ++frame) {
    Step(50);
    xs.push_back(sprite->GetPosition().GetX());
  }
  for (int frame = 0; frame < 20; ++frame) EXPECT_EQ(xs[frame], 5 * (frame + 1)) << frame;
  // Still 40 by 20: only x and y of the target were used.
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(100, 0, 40, 20));
  EXPECT_FALSE(move->IsRunning());
  EXPECT_EQ(log, (std::vector<std::string>{"m:start"}));  // the stop comes a frame later
  // The frame that reaches the end only marks the effect as finished. One more frame tells the
  // callback and takes the effect off the manager's list.
  Step(50);
  EXPECT_EQ(log, (std::vector<std::string>{"m:start", "m:stop@100"}));
  EXPECT_FALSE(move->IsInList());
}

TEST_F(GuiEffectTest, MoveAxesEndIndependentlyAndWithoutTimeOrDistanceJumpToTheEnd) {
  struct st_Case {
    char const* name;
    cl_WinCoordinates end;
    float seconds;
    int framesToEnd;  // frames of 50 ms after the first
  };
  // "dy only" covers 50 pixels in 0.5 seconds, so 5 pixels a frame and 10 frames, while x has no
  // way to go and must not drift. The other two have no distance or no duration, so the frame that
  // takes the start also ends them.
  for (st_Case const& c : {st_Case{"dy only", cl_WinCoordinates(10, 60, 0, 0), 0.5f, 10},
                           st_Case{"already there", cl_WinCoordinates(10, 10, 0, 0), 1.0f, 0},
                           st_Case{"no time", cl_WinCoordinates(90, -30, 0, 0), 0.0f, 0}}) {
    auto* move = new cl_MoveEffect(c.end, c.seconds);
    cl_SmartPointer<cl_Sprite> sprite = WithEffect(move, 10, 10);
    // For the cases with 0 frames this is the only step before the checks, so they must reach the
    // end in a frame of no length.
    Step(0);
    for (int frame = 0; frame < c.framesToEnd; ++frame) {
      EXPECT_TRUE(move->IsRunning()) << c.name << " " << frame;
      EXPECT_EQ(sprite->GetPosition().GetX(), 10) << c.name;
      Step(50);
    }
    EXPECT_FALSE(move->IsRunning()) << c.name;
    EXPECT_EQ(sprite->GetPosition().GetX(), c.end.GetX()) << c.name;
    EXPECT_EQ(sprite->GetPosition().GetY(), c.end.GetY()) << c.name;
    // The element leaves the manager and one empty frame runs before the next case adds its own.
    m_pManager->Unregister(*sprite, true);
    Step(0);
  }
}

TEST_F(GuiEffectTest, AMoveAxisWithNoDistanceThatIsPushedAwayGoesBackAtOnce) {
  auto* move = new cl_MoveEffect(cl_WinCoordinates(0, 100, 0, 0), 1.0f);
  cl_SmartPointer<cl_Sprite> sprite = WithEffect(move);
  Step(0);
  // The push comes from outside while the move is running; -1 leaves width and height as they are.
  sprite->SetPosition(25, sprite->GetPosition().GetY(), -1, -1);  // x had no distance to go
  Step(50);
  // x returns to its end value 0 in one frame, without a speed of its own, while y goes on at 100
  // pixels a second: 5 after 50 ms.
  EXPECT_EQ(sprite->GetPosition().GetX(), 0);
  EXPECT_EQ(sprite->GetPosition().GetY(), 5);
}

TEST_F(GuiEffectTest, AlphaFadeEndsExactlyOnItsTargetThenHidesOrRestores) {
  struct st_Case {
    bool hide, restore;
    int alpha;
    bool visible;
  };
  // The three cases share one fade and differ in what follows it: left at 0 and still visible,
  // hidden at 0, or put back to the 255 it began with and visible.
  for (st_Case const c : {st_Case{false, false, 0, true}, st_Case{true, false, 0, false},
                          st_Case{false, true, 255, true}}) {
    auto* fade = new cl_FadeAlphaEffect(-255, 0.5f, c.hide, c.restore);
    cl_SmartPointer<cl_Sprite> sprite = WithEffect(fade);
    sprite->SetAlpha(255, false);
    Step(0);
    Step(100);
    // -255 in 0.5 seconds is -510 a second, so 100 ms take away 51.
    EXPECT_EQ(sprite->GetAlpha(), 255 - 51);
    // With the first 100 ms this makes 600 ms, past the end at 500, so an overshoot below 0 would
    // be seen here.
    for (int frame = 0; frame < 5; ++frame) Step(100);
    EXPECT_FALSE(fade->IsRunning());
    EXPECT_EQ(sprite->GetAlpha(), c.alpha) << c.hide << c.restore;
    EXPECT_EQ(sprite->IsOwnVisible(), c.visible) << c.hide << c.restore;
    m_pManager->Unregister(*sprite, true);
    Step(0);
  }
}

TEST_F(GuiEffectTest, AlphaFadeRestartsFromThePresentAlphaAndHandlesNoTimeAndNoDelta) {
  auto* fade = new cl_FadeAlphaEffect(100, 1.0f, false, false);
  cl_SmartPointer<cl_Sprite> sprite = WithEffect(fade);
  // The alpha is set after StartEffect but before the first frame, and the fade works from it: 0
  // plus half of 100 gives 50.
  sprite->SetAlpha(0, false);
  Step(0);
  Step(500);
  EXPECT_EQ(sprite->GetAlpha(), 50);
  // The new delta counts from the alpha reached so far: 50 - 20 = 30. Counting from the first
  // start at 0 would give another result.
  fade->ResetParams(-20, 0.0f);  // no time: at the target at once, from 50
  Step(10);
  EXPECT_EQ(sprite->GetAlpha(), 30);
  EXPECT_FALSE(fade->IsRunning());
  // Gives the finished run the frame in which its stop is told, before the same effect is set up
  // again.
  Step(10);

  fade->ResetParams(0, 1.0f);  // nothing to do: ends untouched
  // Set before the restart, so a fade that wrote back an alpha from its earlier runs would lose
  // the 77.
  sprite->SetAlpha(77, false);
  sprite->StartEffect();
  Step(10);
  EXPECT_FALSE(fade->IsRunning());
  EXPECT_EQ(sprite->GetAlpha(), 77);
}

TEST_F(GuiEffectTest, RumbleShrinksAlongItsAmplitudeAndEndsOnItsOrigin) {
  // Two swings in 1 second make one full sine turn every 500 ms, while the amplitude shrinks in a
  // straight line to nothing at 1 second.
  auto* rumble = new cl_SmoothRumble(cl_WinCoordinates(10, 20, 0, 0), 1.0f, 2);
  cl_SmartPointer<cl_Sprite> sprite = WithEffect(rumble, 50, 60);
  Step(0);
  Step(125);  // a quarter swing: sin = 1, 7/8 of the amplitude left
  // 10 * 0.875 = 8.75 and 20 * 0.875 = 17.5 are cut to 8 and 17, which gives 58 and 77. The size
  // takes no part.
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(58, 77, 40, 20));
  Step(125);  // half a swing: sin(pi) truncates to nothing
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(50, 60, 40, 20));
  // Brings the total to exactly 1000 ms; the element must be back on its origin, without a
  // leftover offset.
  Step(750);
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(50, 60, 40, 20));
  EXPECT_FALSE(rumble->IsRunning());

  // No swings: ends at once where it stands.
  auto* none = new cl_SmoothRumble(cl_WinCoordinates(10, 20, 0, 0), 1.0f, 0);
  // The new effect takes the place of the finished rumble on the same element, so rumble must not
  // be used from here on.
  sprite->SetEffect(*none, true);
  sprite->StartEffect();
  Step(50);
  EXPECT_FALSE(none->IsRunning());
  EXPECT_EQ(sprite->GetPosition().GetX(), 50);
}

TEST_F(GuiEffectTest, MoveAlphaAndRumbleRumblesAlongTheMoveAfterItEnds) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 40, 20);
  // A move of no length has no direction to rumble along, so the amplitude must come out as 0 and
  // not from a division by the length 0.
  cl_MoveAlphaAndRumble still(*sprite, cl_WinCoordinates(0, 0, 0, 0), 0, 1.0f, 1.0f, 10.0f, 2);
  EXPECT_EQ(still.GetEffect()->GetAmplitude(), cl_WinCoordinates(0, 0, 0, 0));

  cl_MoveAlphaAndRumble chain(*sprite, cl_WinCoordinates(30, 40, 0, 0), -50, 0.5f, 1.0f, 10.0f, 2);
  cl_SmoothRumble* rumble = chain.GetEffect();
  // The strength 10 is laid along the direction of the move: (30, 40) is 50 long, so 10 * 30 / 50
  // = 6 and 10 * 40 / 50 = 8.
  EXPECT_EQ(rumble->GetAmplitude(), cl_WinCoordinates(6, 8, 0, 0));
  sprite->SetAlpha(200, false);
  chain.ExecuteEffect();
  // The pointer is taken now because the element's effect is replaced by the rumble later on.
  i_WinEffect* first = sprite->GetEffect();
  EXPECT_TRUE(first->IsRunning());
  Step(0);
  // Ten frames of 50 ms are the 0.5 seconds of the first stage.
  for (int frame = 0; frame < 10; ++frame) Step(50);
  EXPECT_EQ(sprite->GetPosition().GetX(), 30);
  EXPECT_EQ(sprite->GetPosition().GetY(), 40);
  EXPECT_FALSE(first->IsRunning());
  Step(0);  // the first stage's stop sets and starts the rumble, and the manager drops the first
  EXPECT_EQ(sprite->GetEffect(), rumble);
  EXPECT_TRUE(rumble->IsRunning());
  // The rumble was started by the callback in the frame before; this frame takes that start, so
  // the 125 ms below count from its beginning.
  Step(0);
  Step(125);
  // 125 ms are a quarter of a swing, where the sine is 1 and 7/8 of the amplitude is left. 5.25 is
  // cut to 5, and the offset is added to the end of the move, not to where the move began.
  EXPECT_EQ(sprite->GetPosition().GetX(), 30 + 5);  // 6 * 0.875
  EXPECT_EQ(sprite->GetPosition().GetY(), 40 + 7);  // 8 * 0.875
  // 125 ms plus ten frames of 100 ms go past the rumble's 1 second, so it has come to rest on the
  // end of the move.
  for (int frame = 0; frame < 10; ++frame) Step(100);
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(30, 40, 40, 20));
  EXPECT_FALSE(rumble->IsRunning());
  EXPECT_LT(sprite->GetAlpha(), 200);
}

TEST_F(GuiEffectTest, EffectsEndingTogetherLeaveNextFrameEachAfterItsOwnStop) {
  std::vector<std::string> log;
  cl_SmartPointer<cl_Sprite> a = TopSprite(1, 0, 10, 10);
  cl_SmartPointer<cl_Sprite> b = TopSprite(2, 0, 10, 10);
  // Both targets equal the present places, so both effects finish within the first frame and their
  // stops fall due together.
  auto* ea = new cl_MoveEffect(cl_WinCoordinates(1, 0, 0, 0), 1.0f);
  auto* eb = new cl_MoveEffect(cl_WinCoordinates(2, 0, 0, 0), 1.0f);
  ea->SetWinEffectCallback(new cl_StopLog(log, "a"), true);
  eb->SetWinEffectCallback(new cl_StopLog(log, "b"), true);
  a->SetEffect(*ea, true);
  b->SetEffect(*eb, true);
  a->StartEffect();
  b->StartEffect();
  Step(10);
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:start"}));
  // Finished effects stay listed until their stops are told, so the manager has two entries to
  // remove in one pass.
  EXPECT_TRUE(ea->IsInList() && eb->IsInList());
  Step(10);
  // The order is that of the starts, and each stop carries its own element's x, 1 and 2. Removing
  // the first entry must not skip or repeat the second.
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:start", "a:stop@1", "b:stop@2"}));
  EXPECT_FALSE(ea->IsInList() || eb->IsInList());
  // Both stay attached and can run again.
  a->StartEffect();
  EXPECT_TRUE(ea->IsRunning());
}

// Attaches a fresh owned move from the stop of the last one, a number of times.
class cl_Chainer : public i_WinEffectCallback {
 public:
  // The counter belongs to the test and is shared by every callback in the chain, since each link
  // makes a new one.
  explicit cl_Chainer(int& left) : m_Left(left) {}
  void EffectStoped(i_2DObject& w) override {
    // The test goes before the decrement: from 3 the chain attaches three more moves, and the
    // fourth stop finds 0, leaves -1 and ends it.
    if (m_Left-- <= 0) return;
    auto* next = new cl_MoveEffect(cl_WinCoordinates(w.GetPosition().GetX() + 1, 0, 0, 0), 0.0f);
    // The next move needs a callback of its own, because this one goes away together with the
    // finished effect that owns it.
    next->SetWinEffectCallback(new cl_Chainer(m_Left), true);
    w.SetEffect(*next,
                true);  // deletes this callback with the finished effect, after the frame's step
    w.StartEffect();
  }

 private:
  int& m_Left;
};

TEST_F(GuiEffectTest, AStopCallbackMayAttachTheNextEffectOrRemoveTheFinishedOne) {
  int left = 3;
  auto* first = new cl_MoveEffect(cl_WinCoordinates(1, 0, 0, 0), 0.0f);
  first->SetWinEffectCallback(new cl_Chainer(left), true);
  cl_SmartPointer<cl_Sprite> sprite = WithEffect(first);
  // More frames than four moves need, since each takes one frame to run and end and another to
  // tell its stop.
  for (int frame = 0; frame < 12; ++frame) Step(10);
  // The first move lands on 1 and each of the three chained ones adds 1.
  EXPECT_EQ(sprite->GetPosition().GetX(), 4);
  EXPECT_EQ(left, -1);

  auto* removed = new cl_MoveEffect(cl_WinCoordinates(5, 0, 0, 0), 0.0f);
  removed->SetWinEffectCallback(new cl_RemoveEffectCallback(), true);
  sprite->SetEffect(*removed, true);
  sprite->StartEffect();
  // One frame runs and ends the move, the next tells its stop, and there the callback takes the
  // effect off the element.
  Step(10);
  Step(10);
  EXPECT_EQ(sprite->GetEffect(), nullptr);

  // Stopped outside the frame (not listed): the callback runs at once and may delete it there.
  auto* idle = new cl_MoveEffect(cl_WinCoordinates(9, 0, 0, 0), 1.0f);
  idle->SetWinEffectCallback(new cl_RemoveEffectCallback(), true);
  sprite->SetEffect(*idle, true);
  // Start is called on the effect itself, not through the element, so it runs without being on the
  // manager's list.
  idle->Start();
  sprite->StopEffect(false);
  // Only the element is asked, because idle may already be deleted at this point.
  EXPECT_EQ(sprite->GetEffect(), nullptr);
}

TEST_F(GuiEffectTest, AnElementGoneWhileItsEffectIsListedIsNotReachedAgain) {
  std::vector<std::string> log;
  cl_SmartPointer<cl_Sprite> stays =
      TopSprite(0, 0, 5, 5);  // the manager draws while something is shown
  auto* loose =
      new cl_MoveEffect(cl_WinCoordinates(50, 0, 0, 0), 1.0f);  // not owned by the element
  loose->SetWinEffectCallback(new cl_StopLog(log, "l"), true);
  {
    // The block bounds the test's own references: the elements are unregistered first, then the
    // smart pointers let go, both while the moves are only 10 ms into their 1 second.
    cl_SmartPointer<cl_Sprite> sprite =
        WithEffect(new cl_MoveEffect(cl_WinCoordinates(50, 0, 0, 0), 1.0f));
    cl_SmartPointer<cl_Sprite> other = TopSprite(0, 0, 5, 5);
    // With false the test keeps ownership, so loose outlives its element and can still be asked
    // whether it is listed.
    other->SetEffect(*loose, false);
    other->StartEffect();
    Step(10);
    m_pManager->Unregister(*sprite, true);
    m_pManager->Unregister(*other, true);
  }
  Step(10);
  Step(10);
  // No stop is logged: there is no element left to hand to the callback, so the effect is dropped
  // silently.
  EXPECT_EQ(log, (std::vector<std::string>{"l:start"}));
  EXPECT_FALSE(loose->IsInList());
  // Deleted only after the check that the manager no longer lists it; a listed effect would leave
  // a dangling entry.
  delete loose;
}

TEST_F(GuiEffectTest, StoppingTheEffectOfAHiddenElementKeepsItFromStartingOnShow) {
  auto* move = new cl_MoveEffect(cl_WinCoordinates(100, 0, 0, 0), 1.0f);
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
  sprite->Hide();
  sprite->SetEffect(*move, true);
  sprite->StartEffect();
  // Starting on a hidden element does not list the effect; the wish to start has to wait for Show.
  EXPECT_FALSE(move->IsInList());
  // Takes back the waiting start. If it were left in place, Show could begin the move after all.
  sprite->StopEffect(false);
  EXPECT_FALSE(move->IsRunning());
  sprite->Show();
  Step(0);
  // At 100 pixels a second a running move would stand at 50 by now.
  Step(500);
  EXPECT_EQ(sprite->GetPosition().GetX(), 0);
}

TEST_F(GuiEffectTest, ClonesCopyProgressIntoTheirOwnClassOnly) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
  cl_MoveAndAlphaEffect slide(cl_WinCoordinates(100, 0, 0, 0), -100, 1.0f);
  // Clone needs a place for its result. If that place already holds an effect it must be of the
  // same class; a null there asks for a new one.
  EXPECT_FALSE(slide.Clone(nullptr));
  cl_BlinkEffect blink(0.5f, 0, 99);
  i_WinEffect* wrong = &blink;
  EXPECT_FALSE(slide.Clone(&wrong));
  // A refused clone must leave the caller's pointer as it was.
  EXPECT_EQ(wrong, &blink);

  i_WinEffect* copy = nullptr;
  ASSERT_TRUE(slide.Clone(&copy));
  ASSERT_NE(DynamicCast<cl_MoveAndAlphaEffect>(copy), nullptr);
  // The copy's inner fade works on the copy's element.
  sprite->SetAlpha(200, false);
  sprite->SetEffect(*copy, true);
  sprite->StartEffect();
  Step(0);
  // Half of the 1 second: x goes from 0 to 50 and the alpha from 200 to 150, which shows that both
  // parts of the copy work on this element.
  Step(500);
  EXPECT_EQ(sprite->GetPosition().GetX(), 50);
  EXPECT_EQ(sprite->GetAlpha(), 150);

  i_WinEffect* blinkCopy = nullptr;
  blink.Init(*sprite);
  blink.Start();
  ASSERT_TRUE(blink.Clone(&blinkCopy));
  // The source is running when it is cloned, yet the copy waits for a start of its own.
  EXPECT_FALSE(blinkCopy->IsRunning());
  cl_SmartPointer<cl_Sprite> other = TopSprite(0, 0, 10, 10);
  other->SetEffect(*blinkCopy, true);
  other->StartEffect();
  Step(10);
  EXPECT_EQ(other->GetAlpha(), 99);  // rate 99 / 0.25 reaches the peak at once

  cl_FadeColorEffect colour(*sprite, cl_WinColor(1, 2, 3, 4), 1.0f);
  i_WinEffect* none = nullptr;
  // This effect refuses to be cloned even into an empty place, and leaves that place null.
  EXPECT_FALSE(colour.Clone(&none));
  EXPECT_EQ(none, nullptr);
}

TEST_F(GuiEffectTest, ColourFadeArrivesOnEveryChannelTogetherInGameTime) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
  sprite->SetColor(0, 0, 0, 255);
  auto* fade = new cl_FadeColorEffect(*sprite, cl_WinColor(255, 128, 0, 255), 1.0f);
  sprite->SetEffect(*fade, true);
  sprite->StartEffect();
  Step(0);
  m_pTimer->Pause(true);
  // 500 ms of frames pass with the timer paused. A fade on real time would be half done by the
  // check below.
  for (int frame = 0; frame < 5; ++frame) Step(100);
  EXPECT_EQ(sprite->GetColor(), cl_WinColor(0, 0, 0, 255));  // a paused game holds it
  m_pTimer->Pause(false);
  Step(0);
  Step(500);
  // Half of 255 is 127.5, so rounding either way is accepted; the green half of 128 is 64.
  EXPECT_NEAR(sprite->GetColor().GetRed(), 127, 1);
  EXPECT_NEAR(sprite->GetColor().GetGreen(), 64, 1);
  // Leaves the loop as soon as the fade ends; the limit of 12 frames keeps one that does not end
  // from hanging the test.
  for (int frame = 0; frame < 12 && fade->IsRunning(); ++frame) Step(50);
  EXPECT_EQ(sprite->GetColor(), cl_WinColor(255, 128, 0, 255));
  EXPECT_FALSE(fade->IsRunning());

  // An alpha with nothing to do is left to whoever sets it.
  fade->SetParams(cl_WinColor(0, 0, 0, 255), 1.0f);
  sprite->StartEffect();
  Step(0);
  // Set after the fade has begun. A fade that rewrote every channel each frame would bring back
  // 255.
  sprite->SetAlpha(40, false);
  Step(500);
  EXPECT_EQ(sprite->GetAlpha(), 40);
  // No time: the target at once.
  fade->SetParams(cl_WinColor(9, 8, 7, 40), 0.0f);
  sprite->StartEffect();
  Step(1);
  EXPECT_EQ(sprite->GetColor(), cl_WinColor(9, 8, 7, 40));
}

TEST_F(GuiEffectTest, PulseRunsItsLegsEachInItsOwnTime) {
  struct st_Case {
    int legs;
    cl_WinColor end;
    int frames;  // of 100 ms; each leg after the first takes its step times a frame late
  };
  // Each leg lasts 0.5 seconds, or 5 frames, and each one after the first needs 1 more: 5, 5 + 6 =
  // 11, 11 + 6 = 17. Odd counts end on the first colour, even ones on the second, and 0 legs run
  // like 1.
  for (st_Case const& c :
       {st_Case{1, cl_WinColor(200, 0, 0, 255), 5}, st_Case{0, cl_WinColor(200, 0, 0, 255), 5},
        st_Case{2, cl_WinColor(0, 0, 0, 255), 11}, st_Case{3, cl_WinColor(200, 0, 0, 255), 17}}) {
    cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
    sprite->SetColor(0, 0, 0, 255);
    auto* pulse = new cl_PulseColorEffect(*sprite, cl_WinColor(200, 0, 0, 255),
                                          cl_WinColor(0, 0, 0, 255), 0.5f, c.legs);
    sprite->SetEffect(*pulse, true);
    sprite->StartEffect();
    // Takes the start and is not counted among the frames.
    Step(0);
    int frames = 0;
    while (pulse->IsRunning() && frames < 40) {
      Step(100);
      ++frames;
      // Two steps into the second leg the colour is 2/5 of the way back, not at the end at once.
      if (c.legs >= 2 && frames == 8) {
        // The first leg ends in frame 5 and frame 6 sets up the way back; frames 7 and 8 take 40
        // each, so 200 - 80 = 120.
        EXPECT_EQ(sprite->GetColor().GetRed(), 120);
      }
    }
    EXPECT_EQ(frames, c.frames) << c.legs;
    EXPECT_EQ(sprite->GetColor(), c.end) << c.legs;
    m_pManager->Unregister(*sprite, true);
  }
}

TEST_F(GuiEffectTest, SizePulseSwingsByThePercentOfTheWidthEachOnItsOwnClock) {
  // The flag chooses the first direction: true grows, false shrinks. 20 percent of the width 100
  // is a swing of 20 pixels.
  cl_SmartPointer<cl_Sprite> a =
      WithEffect(new cl_PulseResizeEffect(1.0f, 20, true), 0, 0, 100, 40);
  cl_SmartPointer<cl_Sprite> b =
      WithEffect(new cl_PulseResizeEffect(1.0f, 20, false), 0, 0, 100, 40);
  // A period shorter than one millisecond; the element simply keeps its size.
  cl_SmartPointer<cl_Sprite> flat =
      WithEffect(new cl_PulseResizeEffect(0.0005f, 20, true), 0, 0, 100, 40);
  Step(0);
  int widest = 0;
  for (int frame = 0; frame < 10; ++frame) {
    Step(50);
    widest = std::max(widest, a->GetPosition().GetWidth());
    // Height changes by as many pixels as width, not by the same percentage, so 40 goes up to 60
    // and down to 20.
    EXPECT_EQ(a->GetPosition().GetHeight() - 40, a->GetPosition().GetWidth() - 100);
  }
  EXPECT_EQ(widest, 120);
  EXPECT_EQ(a->GetPosition().GetWidth(), 120);  // half a period: the top of the swing
  EXPECT_EQ(b->GetPosition().GetWidth(), 80);
  EXPECT_EQ(b->GetPosition().GetHeight(), 20);
  EXPECT_EQ(flat->GetPosition().GetWidth(), 100);
  for (int frame = 0; frame < 10; ++frame) Step(50);
  EXPECT_EQ(a->GetPosition().GetWidth(), 100);  // one period: back
}

TEST_F(GuiEffectTest, BlinkRisesToItsPeakFallsAsItRoseAndEndsAfterOneCycle) {
  struct st_Case {
    float seconds;
    int peak;
    std::vector<int> alphas;
  };
  // The rise takes half of the time and the step is the peak divided by that half: 100 / 2 = 50 a
  // frame gives 50, 100, 50, 0. 128 / 0.125 = 1024 is held at the peak, and no time at all also
  // rises in one frame.
  for (st_Case const& c : {st_Case{0.25f, 128, {128, 0}}, st_Case{4.0f, 100, {50, 100, 50, 0}},
                           st_Case{0.0f, 60, {60, 0}}}) {
    auto* blink = new cl_BlinkEffect(c.seconds, 0, c.peak);
    cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
    sprite->Hide();
    sprite->SetEffect(*blink, true);
    // Attaching the blink makes the hidden element visible, before it is started.
    EXPECT_TRUE(sprite->IsOwnVisible());
    sprite->StartEffect();
    std::vector<int> alphas;
    for (int frame = 0; frame < 8 && blink->IsRunning(); ++frame) {
      Step(1000);  // the rate is per frame, whatever the frame's length
      alphas.push_back(sprite->GetAlpha());
    }
    EXPECT_EQ(alphas, c.alphas) << c.seconds;
    EXPECT_FALSE(blink->IsRunning());
    m_pManager->Unregister(*sprite, true);
  }
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

TEST_F(GuiEffectTest, FadeScreenBlackensTheFrameInItsTimeBehindTheCursor) {
  cl_SmartPointer<cl_Sprite> red = TopSprite(0, 0, 100, 100);
  red->SetColor(255, 0, 0, 255);
  m_pManager->ShowInputCursor();
  m_pManager->SetCursorPosition(50, 50);
  std::vector<std::string> log;
  m_pManager->SetFadeScreenCallback(new cl_StopLog(log, "fade"));
  // Black at an alpha growing by 255 in 1 second.
  m_pManager->FadeScreen(0, 255, 1.0f, false);
  cl_Sprite* fade = m_pManager->GetFadeSprite();
  ASSERT_NE(fade, nullptr);
  // The fade sprite stands at the front of the top level list, so it covers the other elements.
  EXPECT_EQ(m_pManager->GetTopLevelList().front().Get(), fade);
  // Takes the start with an alpha of 0; the red below is still untouched.
  Frame();
  EXPECT_EQ(Pixel(20, 20), (std::array<int, 3>{255, 0, 0}));
  // Frames of 200 ms hold 51 whole alpha steps each, so nothing is dropped.
  for (int frame = 0; frame < 3; ++frame) {
    // The step is given in nanoseconds, so this is 200 ms.
    os::testing::StepClock(int64_t{200} * 1000000);
    Frame();
  }
  // Three steps of 51 make an alpha of 153, and 255 - 153 = 102 of the red shows through.
  EXPECT_EQ(Pixel(20, 20), (std::array<int, 3>{102, 0, 0}));
  for (int frame = 0; frame < 2; ++frame) {
    os::testing::StepClock(int64_t{200} * 1000000);
    Frame();
  }
  EXPECT_EQ(Pixel(20, 20), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Pixel(52, 52), (std::array<int, 3>{200, 100, 50})) << "the cursor stays in front";
  // One more frame for the stop, which is told after the frame that reached the end.
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"fade:start", "fade:stop@0"}));

  // Back again from black, keeping the alpha it has; then a plain colour over everything.
  m_pManager->RemoveFadeScreenCallback();
  m_pManager->FadeScreen(0, -255, 0.5f, true);
  Frame();
  os::testing::StepClock(int64_t{500} * 1000000);
  Frame();
  EXPECT_EQ(Pixel(20, 20), (std::array<int, 3>{255, 0, 0}));
  m_pManager->ClearScreen(cl_WinColor(0, 0, 255, 255));
  Frame();
  // The second point lies outside the 100 by 100 red sprite and shows that the colour fills the
  // whole screen.
  EXPECT_EQ(Pixel(20, 20), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Pixel(200, 200), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(GuiEffectTest, ScrollMovesEveryChildAndASecondScrollGoesOnFromTheFirstsEnd) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 200, 200));
  box->Show();
  m_pManager->Register(*box, -1, 1);
  cl_SmartPointer<cl_Window> a(new cl_Window(10, 100, 20, 20));
  cl_SmartPointer<cl_Window> hidden(new cl_Window(50, 100, 20, 20));
  a->Show();
  box->Register(*a, -1, 0, true);
  box->Register(*hidden, -1, 1, true);
  EXPECT_FALSE(box->InScroll());
  box->ScrollXY(0, -20, 0.5f);
  Step(10);
  // The first scroll has run for only 10 ms. The second adds to its end at 80, giving 60; adding
  // to the present place would end close to 80.
  box->ScrollXY(0, -20, 0.5f);
  EXPECT_TRUE(box->InScroll());
  EXPECT_EQ(hidden->GetPosition().GetY(), 60) << "a hidden child is placed at once";
  // 600 ms, enough for the 0.5 seconds of the second scroll.
  for (int frame = 0; frame < 12; ++frame) Step(50);
  EXPECT_EQ(a->GetPosition().GetX(), 10);
  EXPECT_EQ(a->GetPosition().GetY(), 60);
  EXPECT_FALSE(box->InScroll());
  // Without a duration the children are placed inside the call, so no frame is needed before the
  // check.
  box->ScrollXY(5, 0, 0.0f);
  EXPECT_EQ(a->GetPosition().GetX(), 15);
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

TEST_F(GuiEffectTest, FontColourFadeChangesTheLabelsFontColourOnly) {
  cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(0, 0, 50, 20));
  label->Show();
  m_pManager->Register(*label, -1, 1);
  label->SetColor(1, 2, 3, 255);
  label->SetFontColor(cl_WinColor(0, 0, 0, 255));
  // No duration, so the single frame below both starts and ends the fade.
  auto* fade = new cl_FadeFontColorEffect(*label, cl_WinColor(100, 50, 0, 255), 0.0f);
  label->SetEffect(*fade, true);
  label->StartEffect();
  Step(10);
  EXPECT_EQ(label->GetFontColor(), cl_WinColor(100, 50, 0, 255));
  // The label's own colour is a separate value and must not follow the font's.
  EXPECT_EQ(label->GetColor(), cl_WinColor(1, 2, 3, 255));
  EXPECT_FALSE(fade->IsRunning());
}

}  // namespace
}  // namespace guitest
