// Data models: windows told of changes (only those that asked, only on a real change), integer
// arithmetic with floats rounded half up, number display, clones, and the timer model counting
// on the kernel's frame timer over the OS layer's test clock.
#include <gtest/gtest.h>

#include <string>

#include "kernel/ClassRegistrar.h"
#include "kernel/Timer.h"
#include "os/Testing.h"
#include "playcore/FloatModel.h"
#include "playcore/IntModel.h"
#include "playcore/TextModel.h"
#include "playcore/TimerModel.h"
#include "playcore/Window.h"

using namespace yarvo;
using namespace yarvo::playcore;
namespace os = yarvo::platform::os;

namespace {

// A window that counts the changes it is told of.
class cl_Watcher : public cl_Window {
 public:
  bool NotifyChange(i_Model* model) override {
    ++m_Changes;
    m_pLast = model;
    return true;
  }
  int m_Changes = 0;
  i_Model* m_pLast = nullptr;
};

// The temporary cl_String lives until the return expression ends, and by then std::string has
// copied its characters, so the result does not point into a freed buffer.
std::string Text(kernel::cl_UnicodeString const& text) {
  return kernel::cl_String(text).GetBuffer();
}

}  // namespace

TEST(Model, WindowsAreToldOnlyOfRealChangesAndOnlyWhenTheyAsked) {
  cl_IntModel model(5);
  EXPECT_FALSE(model.NotifyWindows()) << "no window registered";
  cl_Watcher told, quiet;
  model.RegisterWindow(told, true);
  model.RegisterWindow(quiet, false);

  model += 0;
  model -= 0.0f;
  model.SetData(5);
  EXPECT_EQ(told.m_Changes, 0);

  model += 1.5f;  // rounded half up: 2
  EXPECT_EQ(model.GetData(), 7);
  model.SetData(5);
  // The amount before rounding decides whether windows are told. A zero amount told nobody above,
  // while -1.2 tells them even though -1.2 + 0.5 = -0.7 truncates to 0.
  model += -1.2f;  // trunc(-0.7) is 0: nothing added, but the windows are told
  EXPECT_EQ(model.GetData(), 5);
  model -= 2;
  EXPECT_EQ(model.GetData(), 3);
  // The four calls are the step to 7, the return to 5, the -1.2 that adds nothing, and the
  // subtraction down to 3.
  EXPECT_EQ(told.m_Changes, 4);
  EXPECT_EQ(told.m_pLast, &model);
  EXPECT_EQ(quiet.m_Changes, 0);
  EXPECT_EQ(Text(model.GetString()), "3");

  cl_FloatModel real(2.0f);
  real.RegisterWindow(told, true);
  // told keeps one running total for both models, so these two calls take it from 4 to 6 although
  // 2.0 was already the value.
  real.SetData(2.0f);
  real.SetData(2.0f);
  EXPECT_EQ(told.m_Changes, 6) << "a float model tells every SetData";

  // model is declared before both windows and so outlives them; unregistering leaves it no entry
  // for a window that is gone. The second call for told returns false because its entry has
  // already been removed.
  EXPECT_TRUE(model.UnregisterWindow(told));
  EXPECT_FALSE(model.UnregisterWindow(told));
  EXPECT_TRUE(real.UnregisterWindow(told));
  EXPECT_TRUE(model.UnregisterWindow(quiet));
}

TEST(Model, OperatorsChangeTheModelAndGiveABareCopy) {
  cl_IntModel model(10);
  // operator+ writes 15 into model itself, just as += would, and what it returns is a plain
  // i_DataModel without the number's text.
  i_DataModel copy = model + 5;
  EXPECT_EQ(model.GetData(), 15);
  EXPECT_TRUE(copy.GetString().IsEmpty());
  EXPECT_EQ(copy.GetWindowCount(), 0);
  // Arithmetic wraps in 32 bits instead of overflowing.
  cl_IntModel large(2147483647);
  large += 1;
  // The lowest int is written as a subtraction because 2147483648 does not fit in an int, so
  // -2147483648 would not be an int literal.
  EXPECT_EQ(large.GetData(), -2147483647 - 1);
}

TEST(Model, NumericModelShowsItselfAsIntegerOrFloat) {
  cl_NumericModel numeric(7);
  EXPECT_TRUE(numeric.IsInt());
  // The fraction is cut here, not rounded: 7 and 2.75 give 9, where cl_IntModel would add 3 and
  // reach 10.
  numeric += 2.75f;
  EXPECT_EQ(Text(numeric.GetString()), "9");
  EXPECT_EQ(numeric.GetInt(), 9);
  // The argument's type selects the form: a float makes the model a float, and the int set further
  // down turns it back. GetInt cuts towards zero, so -2.5 gives -2 and not -3.
  numeric.SetData(-2.5f);
  EXPECT_FALSE(numeric.IsInt());
  EXPECT_EQ(numeric.GetInt(), -2);
  // The expected text comes from the string class's own float formatting, so the test does not fix
  // the number of decimals.
  kernel::cl_UnicodeString expected;
  expected += -2.5f;
  EXPECT_EQ(Text(numeric.GetString()), Text(expected));
  numeric.SetData(4);
  EXPECT_EQ(Text(numeric.GetString()), "4");
}

TEST(Model, TextModelSetsAddsAndRemoves) {
  cl_TextModel text(kernel::cl_UnicodeString("ab"));
  cl_Watcher window;
  text.RegisterWindow(window, true);
  text.SetString(kernel::cl_UnicodeString("ab"));
  EXPECT_EQ(window.m_Changes, 0);
  text.AddChar('c');
  text.RemoveLast();
  text.RemoveLast();
  EXPECT_EQ(Text(text.GetString()), "a");
  // Three changes count: "ab" to "abc", back to "ab", then to "a". Setting the equal string at the
  // start was none.
  EXPECT_EQ(window.m_Changes, 3);
  text.RemoveLast();
  text.RemoveLast();  // nothing left to remove: nobody is told
  EXPECT_EQ(window.m_Changes, 4);
  text.UnregisterWindow(window);
}

TEST(Model, ClonesCopyTheValueIntoTheirOwnClassOnly) {
  cl_TextModel text(kernel::cl_UnicodeString("title"));
  i_Model* made = nullptr;
  // A null pointer asks Clone to create the object. The caller then owns it, hence the delete
  // further down.
  ASSERT_TRUE(text.Clone(made));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->NameOfClass(), "cl_TextModel");
  EXPECT_EQ(Text(static_cast<cl_TextModel*>(made)->GetString()), "title");

  cl_IntModel number(3);
  // Clone takes the pointer by reference, so a second pointer is passed and made still names the
  // object to delete, whatever the refused call does.
  i_Model* other = made;
  EXPECT_FALSE(number.Clone(other)) << "a text model is no integer model";
  delete made;

  cl_NumericModel numeric(1.5f);
  cl_NumericModel target;
  // A non-null pointer is filled in place. target starts as a default model and takes over both
  // the value and the float form.
  i_Model* into = &target;
  ASSERT_TRUE(numeric.Clone(into));
  EXPECT_FALSE(target.IsInt());
  EXPECT_EQ(target.GetData(), 1.5f);
}

TEST(Model, UnregisterLetsEveryWindowDropTheModel) {
  cl_Watcher a, b;
  auto* model = new cl_IntModel(1);
  a.SetModel(*model, true, false);
  b.SetModel(*model, true, true);  // b owns it and deletes it as it lets go
  EXPECT_EQ(a.GetModel(), model);
  // b deletes the model during this call, so model must come from new and is dangling afterwards.
  // That is why the checks that follow ask the windows and not the model.
  model->Unregister();
  EXPECT_EQ(a.GetModel(), nullptr);
  EXPECT_EQ(b.GetModel(), nullptr);

  // A window registered by hand holds no model: the entry is dropped all the same.
  cl_IntModel loose;
  cl_Watcher c;
  loose.RegisterWindow(c, true);
  loose.Unregister();
  EXPECT_EQ(loose.GetWindowCount(), 0);
}

class TimerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock counts nanoseconds, so this is 1000 seconds. int64_t is needed because 10^12 does
    // not fit in 32 bits.
    os::testing::SetClock(int64_t{1000} * 1000000000);
    m_pTimer = kernel::cl_Timer::GetInstance();
    // The kernel timer is one instance shared by the tests, so values an earlier test may have
    // left are overwritten here.
    m_pTimer->ForceTimeDifference(0.0f);
    m_pTimer->SetMultiplier(1.0f);
    m_pTimer->Init();
  }
  void TearDown() override {
    // The test body's models are already destroyed at this point. This last Update still runs on
    // the test clock, before real time comes back.
    m_pTimer->Update();
    os::testing::UseRealClock();
  }
  // One second of the main loop.
  void Tick(int count = 1) {
    // Each second gets its own Update, so Tick(59) is 59 frames of one second and not one frame of
    // 59 seconds.
    for (int i = 0; i < count; ++i) {
      os::testing::StepClock(int64_t{1000} * 1000000);
      m_pTimer->Update();
    }
  }

  kernel::cl_Timer* m_pTimer = nullptr;
};

TEST_F(TimerModel, CountsDownToZeroAndFinishes) {
  cl_TimerModel timer;
  // Without this call the model counts up, as the next test relies on.
  timer.SetIncrementState(false);
  timer.SetStartTime(0, 1, 0);
  EXPECT_EQ(Text(timer.GetString()), "00:01:00");
  timer.Start();
  Tick();
  EXPECT_EQ(Text(timer.GetString()), "00:00:59");
  Tick(59);
  EXPECT_EQ(Text(timer.GetString()), "00:00:00");
  // After 60 ticks the display reads zero but the timer still runs. It takes the 61st tick, which
  // finds nothing left to count, to finish and stop it.
  EXPECT_FALSE(timer.IsFinished());
  EXPECT_TRUE(timer.IsRunning());
  Tick();
  EXPECT_EQ(Text(timer.GetString()), "00:00:00");
  EXPECT_TRUE(timer.IsFinished());
  EXPECT_FALSE(timer.IsRunning());
  Tick(3);
  EXPECT_EQ(timer.GetTimeInSeconds(), 0);
}

TEST_F(TimerModel, CountsUpAcrossMinutesAndHoursAndStopsAtItsStart) {
  cl_TimerModel timer;
  timer.SetStartTime(0, 59, 58);
  timer.Start();
  Tick(3);
  EXPECT_EQ(Text(timer.GetString()), "01:00:01");
  timer.Pause();
  Tick(2);
  // 3601 is 1 hour and 1 second: 00:59:58 plus three ticks. The two ticks after Pause add nothing.
  EXPECT_EQ(timer.GetTimeInSeconds(), 3601);
  timer.Stop();
  EXPECT_EQ(Text(timer.GetString()), "00:59:58");

  // Hours and minutes only: each keeps its colon.
  timer.SetFormat(true, true, false);
  timer.SetStartTime(1, 5, 0);
  EXPECT_EQ(Text(timer.GetString()), "01:05:");
}

TEST_F(TimerModel, ARunningTimersCloneRunsToo) {
  cl_TimerModel timer;
  timer.SetStartTime(0, 0, 10);
  timer.Start();
  i_Model* made = nullptr;
  ASSERT_TRUE(timer.Clone(made));
  auto* clone = static_cast<cl_TimerModel*>(made);
  EXPECT_TRUE(clone->IsRunning());
  // Both timers stand at 10 and each receives the two ticks once, so the clone has its own record
  // with the frame timer and does not depend on the original.
  Tick(2);
  EXPECT_EQ(clone->GetTimeInSeconds(), 12);
  EXPECT_EQ(timer.GetTimeInSeconds(), 12);
  delete made;
  Tick();  // the deleted clone's record is gone before it could be called
  EXPECT_EQ(timer.GetTimeInSeconds(), 13);
}

namespace {

// Says when it is deleted.
class cl_CountedModel : public cl_IntModel {
 public:
  explicit cl_CountedModel(bool& deleted) : m_Deleted(deleted) {}
  ~cl_CountedModel() override { m_Deleted = true; }
  // A reference to the test's own flag, which can still be read once the model is gone.
  bool& m_Deleted;
};

}  // namespace

TEST(Model, WindowShowsItsModelAndDeletesItOnlyWhenOwned) {
  bool deleted = false;
  auto* model = new cl_CountedModel(deleted);
  {
    cl_Watcher window;
    window.SetModel(*model, true, true);
    EXPECT_EQ(window.m_Changes, 1) << "shown at once";
    // The same model again keeps it alive and registered once.
    window.SetModel(*model, true, true);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(model->GetWindowCount(), 1);
    model->SetData(9);
    // Two SetModel calls and one SetData make 3. Had the window been registered twice, SetData
    // alone would have added 2.
    EXPECT_EQ(window.m_Changes, 3);
  }
  EXPECT_TRUE(deleted) << "the owning window deletes its model as it goes";

  cl_IntModel shared;
  cl_Watcher a;
  // shared is a local variable, so the window must not own it: the last argument is false.
  a.SetModel(shared, false, false);
  shared.SetData(1);
  EXPECT_EQ(a.m_Changes, 1) << "registered without notification: only SetModel's own call";
  ASSERT_TRUE(shared.UnregisterWindow(a));
  EXPECT_FALSE(a.RemoveModel()) << "the model no longer knows the window";
  EXPECT_EQ(a.GetModel(), &shared);
  // RemoveModel succeeds only after the model knows the window again; the refused call before it
  // left the window's pointer in place.
  shared.RegisterWindow(a, false);
  EXPECT_TRUE(a.RemoveModel());
  EXPECT_TRUE(a.RemoveModel()) << "nothing left to remove";
}

TEST(Model, ClassesRegisteredOnTheirBases) {
  struct {
    char const* name;
    char const* base;
    // False marks a class that is registered but cannot be created by name. CreateObject then
    // gives null, and deleting null does nothing.
    bool made;
  } const classes[] = {
      {"i_Model", "cl_Root", false},          {"i_DataModel", "i_Model", true},
      {"cl_TextModel", "i_DataModel", true},  {"cl_IntModel", "i_DataModel", true},
      {"cl_FloatModel", "i_DataModel", true}, {"cl_NumericModel", "i_DataModel", true},
      {"cl_TimerModel", "cl_TextModel", true}};
  for (auto const& c : classes) {
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(c.name);
    ASSERT_NE(cs, nullptr) << c.name;
    ASSERT_NE(cs->m_pBaseCS, nullptr) << c.name;
    EXPECT_STREQ(cs->m_pBaseCS->m_ClassName, c.base) << c.name;
    cl_Root* made = cl_ClassRegistrar::CreateObject(c.name);
    EXPECT_EQ(made != nullptr, c.made) << c.name;
    delete made;
  }
}
