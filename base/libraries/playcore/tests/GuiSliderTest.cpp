// Sliders: the value from knob drags, track clicks and code, snapped to steps and held in the
// range; and scroll bars, which lay a slider out between two arrow buttons and scroll an owner.
#include <cmath>
#include <limits>

#include "GuiFixture.h"
#include "kernel/PropertyMap.h"
#include "playcore/FloatModel.h"
#include "playcore/WinButton.h"
#include "playcore/WinScrollBar.h"
#include "playcore/WinSlider.h"

namespace guitest {
namespace {

// Holds the two helpers for the slider tests: one makes a slider whose pixel numbers are known,
// the other moves its knob. The scroll bars have a fixture of their own below.
class SliderTest : public GuiFixture {
 protected:
  // Range 0 to 100 on a track of 200 with the 20-pixel knob: pixel range 180.
  cl_SmartPointer<cl_WinSlider> MakeSlider(float minimum = 0.0f, float maximum = 100.0f) {
    cl_SmartPointer<cl_WinSlider> slider(new cl_WinSlider(0, 0, 200, 20));
    slider->Show();
    m_pManager->Register(*slider, -1, 0);
    // The layout is worked out before the range is set, so that the track has its size when the
    // knob is placed. The knob's left edge can travel 200 - 20 = 180 pixels, and the expected
    // positions below are fractions of that.
    slider->CalcScreenCoordinates(true);
    slider->SetRange(minimum, maximum);
    EXPECT_EQ(slider->GetPixelRange(), 180);
    return slider;
  }
  // The knob moved as a drag moves it (enabled, so that its listener hears of it).
  static void Drag(cl_WinSlider& slider, int x) {
    // Moves the button and leaves the slider to find the value from the new place, the opposite
    // way from SetCurrentValue, which starts with the value and moves the knob.
    slider.GetSliderButton()->SetPosition(x, 0, -1, -1);
  }
};

TEST_F(SliderTest, DraggingTheKnobSetsTheValueFromItsPlace) {
  auto slider = MakeSlider();
  // 90 of 180 pixels is half the range, so 50. The model stores 50.5, and GetCurrentValue cuts
  // that back to 50. Whoever reads the model directly sees the extra half.
  Drag(*slider, 90);
  EXPECT_FLOAT_EQ(slider->GetSliderModel()->GetData(), 50.5f) << "integer mode keeps half a unit";
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 50.0f);
  // With snapping on, the value is divided by the step, a half is added and the fraction is cut.
  // At pixel 95: 95 / 180 * 100 = 52.78, then 5.278 + 0.5 = 5.778, cut to 5, times 10 is 50.
  slider->SetStepwidth(10);
  slider->SetSliderProcessingMode(1);
  Drag(*slider, 95);  // 52.7..., snapped: the integer part of 5.78 is 5
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 50.0f);
  EXPECT_EQ(slider->GetValueFloat(cl_WinSlider::ms_pSLIDER_CURRENTVALUE), 50.0f);
}

TEST_F(SliderTest, SetValuesAreClampedSnappedAndMirrored) {
  auto slider = MakeSlider();
  // Integer mode cuts 7.9 to 7 and stores 7.5, but the knob is placed from the value as given: 7.9
  // / 100 * 180 = 14.2, so pixel 14 and not 12.
  slider->SetCurrentValue(7.9f, true);
  EXPECT_FLOAT_EQ(slider->GetSliderModel()->GetData(), 7.5f);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 7.0f);
  EXPECT_FLOAT_EQ(slider->GetValueFloat(cl_WinSlider::ms_pSLIDER_CURRENTVALUE), 7.0f);
  EXPECT_EQ(slider->GetSliderButton()->GetPosition().GetX(), 14) << "7.9 of 100 along 180 pixels";
  // The value is held at the maximum of 100, and the knob stops at the end of its way.
  slider->SetCurrentValue(150, true);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 100.0f);
  EXPECT_EQ(slider->GetSliderButton()->GetPosition().GetX(), 180);
  // Clamping comes before snapping: 150 becomes 100, then 100 / 30 + 0.5 = 3.83 is cut to 3, which
  // gives 90. With this step the top of the range cannot be reached by snapping.
  slider->SetStepwidth(30);
  slider->SetSliderProcessingMode(1);
  slider->SetCurrentValue(150, true);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 90.0f) << "3.83 cuts to 3";
  // 105 snaps to 120, beyond the range of 0 to 110: held at the maximum.
  slider->SetRange(0, 110);
  // 105 / 30 + 0.5 is exactly 4, so the snapped value is 120. Hence the range has to be applied a
  // second time, after the snap.
  slider->SetCurrentValue(105, true);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 110.0f) << "a snapped value stays in the range";
  // Float mode keeps the fraction, and mode 0 turns snapping off although the step is still 30. If
  // either were missing, 12.25 would not come back unchanged.
  slider->SetUseFloat(true);
  slider->SetSliderProcessingMode(0);
  slider->SetValueFloat(cl_WinSlider::ms_pSLIDER_CURRENTVALUE, 12.25f);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 12.25f) << "the property sets the value";
}

TEST_F(SliderTest, NumbersThatAreNotFiniteAreRefusedWhereverTheyComeFrom) {
  // Setter and property callback would answer each other for ever about a NaN; the slider keeps
  // its own numbers and its properties show them again.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float const inf = std::numeric_limits<float>::infinity();
  auto slider = MakeSlider(0, 60);
  // 42 is a multiple of 3 and lies inside 0 to 60, so no snap or clamp can alter it. Any change
  // seen below comes from a bad number.
  slider->SetStepwidth(3);
  slider->SetCurrentValue(42, true);
  kernel::cl_PropertyID const* const ids[] = {
      cl_WinSlider::ms_pSLIDER_MINRANGE, cl_WinSlider::ms_pSLIDER_MAXRANGE,
      cl_WinSlider::ms_pSLIDER_CURRENTVALUE, cl_WinSlider::ms_pSLIDER_STEPWIDTH,
      i_2DObject::ms_pROTATION};
  for (float const bad : {nan, inf, -inf}) {
    for (kernel::cl_PropertyID const* id : ids) slider->SetValueFloat(id, bad);
    // One bad end refuses the whole call: the good 10 beside it must not become the maximum, which
    // is still 60 below.
    slider->SetRange(bad, 10);
    slider->SetRange(0, bad);
    slider->SetCurrentValue(bad, true);
    slider->SetStepwidth(bad);
    slider->SetRotation(bad, true);
    // The start values are the wrong way round and match neither expected end, so a GetRange that
    // wrote nothing would fail.
    float minimum = 1, maximum = 0;
    slider->GetRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 60.0f);
    EXPECT_EQ(slider->GetCurrentValue(), 42.0f);
    EXPECT_EQ(slider->GetStepwidth(), 3.0f);
    EXPECT_EQ(slider->GetRotation(), 0.0f);
    // The properties were written directly with the bad numbers, so the slider has to write its
    // own back. Otherwise property and slider would disagree, and a saved layout could carry the
    // bad number.
    EXPECT_EQ(slider->GetValueFloat(cl_WinSlider::ms_pSLIDER_MINRANGE), 0.0f);
    EXPECT_EQ(slider->GetValueFloat(cl_WinSlider::ms_pSLIDER_MAXRANGE), 60.0f);
    EXPECT_EQ(slider->GetValueFloat(cl_WinSlider::ms_pSLIDER_CURRENTVALUE), 42.0f);
    EXPECT_EQ(slider->GetValueFloat(cl_WinSlider::ms_pSLIDER_STEPWIDTH), 3.0f);
    EXPECT_EQ(slider->GetValueFloat(i_2DObject::ms_pROTATION), 0.0f);
  }
  // A style brings its numbers through the same callbacks.
  cl_SmartPointer<kernel::cl_PropertyHolder> style(new kernel::cl_PropertyHolder());
  // Two bad numbers travel with a good one. Refusal works number by number: the minimum moves to
  // 10 while maximum and rotation keep what they had.
  style->SetValueFloat("ROTATION", nan);
  style->SetValueFloat("SLIDER_MAXRANGE", inf);
  style->SetValueFloat("SLIDER_MINRANGE", 10);
  slider->ChangePropertyMap(*style->GetPropertyMap());
  float minimum = 0, maximum = 0;
  slider->GetRange(minimum, maximum);
  EXPECT_EQ(minimum, 10.0f);
  EXPECT_EQ(maximum, 60.0f);
  EXPECT_EQ(slider->GetRotation(), 0.0f);
}

// GetNextStepWidth gives the distance to go, not the new value; its argument is true for down.
// From 25 with step 10 it is 5 up to 30 or -5 down to 20. From 30, already a multiple, it is a
// whole step either way.
TEST_F(SliderTest, StepsGoToTheNextMultipleInTheAskedDirection) {
  auto slider = MakeSlider(-100, 100);
  slider->SetStepwidth(10);
  struct st_Case {
    float value, up, down;
  };
  for (st_Case const c : {st_Case{25, 5, -5}, st_Case{30, 10, -10}, st_Case{-25, 5, -5},
                          st_Case{-30, 10, -10}, st_Case{0, 10, -10}}) {
    // Float mode makes the slider hold exactly the value in the table, without the half that
    // integer mode adds.
    slider->SetUseFloat(true);
    slider->SetCurrentValue(c.value, true);
    EXPECT_FLOAT_EQ(slider->GetNextStepWidth(false), c.up) << c.value;
    EXPECT_FLOAT_EQ(slider->GetNextStepWidth(true), c.down) << c.value;
  }
  // Without a step there is no multiple to aim for, and the distance is minus the value, whichever
  // direction is asked: 40 - 40 = 0. The track click test below depends on this.
  slider->SetStepwidth(0);
  slider->SetCurrentValue(40, true);
  EXPECT_FLOAT_EQ(slider->GetNextStepWidth(false), -40.0f) << "no step: back to 0";
  EXPECT_FLOAT_EQ(slider->GetNextStepWidth(true), -40.0f);
}

TEST_F(SliderTest, ANewRangeCarriesTheValueIntoIt) {
  auto slider = MakeSlider();
  // 5 lies below the new range and is lifted to 10; further down, 80 lies above it and is lowered
  // to 50. Widening the range again in between does not bring the old value back.
  slider->SetCurrentValue(5, true);
  slider->SetRange(10, 50);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 10.0f);
  slider->SetRange(0, 100);
  slider->SetCurrentValue(80, true);
  slider->SetRange(10, 50);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 50.0f);
  float minimum = 0, maximum = 0;
  slider->GetRange(minimum, maximum);
  EXPECT_FLOAT_EQ(minimum, 10.0f);
  EXPECT_FLOAT_EQ(maximum, 50.0f);
  EXPECT_FLOAT_EQ(slider->GetValueFloat(cl_WinSlider::ms_pSLIDER_MAXRANGE), 50.0f);
  // The way also runs from property to slider: writing the minimum alone has the same effect as a
  // new range.
  slider->SetValueFloat(cl_WinSlider::ms_pSLIDER_MINRANGE, 20.0f);
  slider->GetRange(minimum, maximum);
  EXPECT_FLOAT_EQ(minimum, 20.0f) << "the property changes the range";
}

// The knob follows whenever the range has width (a maximum of 0 included) and sits at the start
// for a range without width; a track as long as the knob keeps the value.
TEST_F(SliderTest, TheKnobFollowsAnyRangeWithWidth) {
  // The range is 10 wide and -5 is its middle, so the knob stands at half of 180, which is 90. A
  // test for a maximum above 0 would wrongly leave the knob where it was.
  auto slider = MakeSlider(-10, 0);
  slider->SetCurrentValue(-5, true);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), -5.0f) << "a negative integer reads back as itself";
  EXPECT_EQ(slider->GetSliderButton()->GetPosition().GetX(), 90);
  // Both ends are equal, so a place on the track cannot be worked out by dividing by the width.
  // The value itself is still taken.
  slider->SetRange(20, 20);
  slider->SetCurrentValue(20, true);
  EXPECT_EQ(slider->GetSliderButton()->GetPosition().GetX(), 0);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 20.0f);

  // Track and knob are both 20 long, which leaves a pixel range of 0. Turning a knob place into a
  // value divides by that number, so the drag must be ignored.
  cl_SmartPointer<cl_WinSlider> full(new cl_WinSlider(0, 0, 20, 20));
  full->CalcScreenCoordinates(true);
  full->SetRange(0, 100);
  full->SetCurrentValue(30, true);
  ASSERT_EQ(full->GetPixelRange(), 0);
  Drag(*full, 7);
  EXPECT_FLOAT_EQ(full->GetCurrentValue(), 30.0f) << "no pixels to divide by: the value stays";
}

TEST_F(SliderTest, AClickOnTheTrackStepsTowardsIt) {
  auto slider = MakeSlider(10, 50);
  // With step 0 the distance is minus the value: 30 - 30 = 0, which lies below the range and is
  // lifted to 10. The click on the right therefore lowers the value here.
  slider->SetStepwidth(0);
  slider->SetCurrentValue(30, true);
  // A frame is drawn after the value has changed, so that the click is compared with the knob
  // where it now stands. The two last clicks share one frame, since the first of them changes
  // nothing.
  Frame();
  i_ActionEventListener* track = slider->GetActionEventListener();
  ASSERT_TRUE(track);
  track->WM_ButtonPressed(190, 10, 0, 0);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 10.0f) << "no step: 0, brought into the range";
  slider->SetStepwidth(5);
  Frame();
  track->WM_ButtonPressed(190, 10, 0, 0);  // right of the knob at 0
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 15.0f);
  Frame();
  // At 15 the knob starts at (15 - 10) / 40 * 180 = 22.5, so pixel 22, and covers 20 pixels. A
  // click at 30 hits it and counts as no step; one at 1 lies before it.
  track->WM_ButtonPressed(30, 10, 0, 0);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 15.0f) << "a click on the knob itself";
  track->WM_ButtonPressed(1, 10, 0, 0);
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 10.0f) << "left of the knob: one step down";
}

TEST_F(SliderTest, TurningTheSliderTurnsTheKnob) {
  cl_SmartPointer<cl_WinSlider> slider(new cl_WinSlider(0, 0, 40, 200));
  cl_SmartPointer<cl_WinButton> knob(new cl_WinButton(0, 0, 40, 20));
  // A slider comes with a knob from its constructor. Registering another button puts that one in
  // its place, and the count of 1 shows that the old one has left.
  slider->Register(*knob, -1, 1, true);
  ASSERT_EQ(slider->GetSliderButton(), knob.Get());
  EXPECT_EQ(slider->GetNumOfSubwindows(), 1) << "the new knob replaces the made one";
  slider->CalcScreenCoordinates(true);
  slider->SetAlignment(EN_ALIGN_VERTICAL);
  EXPECT_EQ(knob->GetPosition().GetWidth(), 40);
  EXPECT_EQ(knob->GetPosition().GetHeight(), 40);
  EXPECT_EQ(slider->GetValueInt(cl_WinSlider::ms_pSLIDER_ALIGNMENT), 6);
  // The cast forces a number past the enum type, as a layout property could. The setter ignores it
  // and the slider stays vertical.
  slider->SetAlignment(static_cast<EN_2DC_ALIGNMENT>(7));
  EXPECT_EQ(slider->GetAlignment(), EN_ALIGN_VERTICAL) << "only 5 and 6 are alignments of a track";
}

TEST_F(SliderTest, TheNumbersTravelWithTheLayout) {
  auto slider = MakeSlider(0, 60);
  // All four numbers differ from one another, so two that were swapped on the way through the file
  // would be noticed.
  slider->SetName("Slider");
  slider->SetStepwidth(3);
  slider->SetCurrentValue(42, true);
  ASSERT_TRUE(m_pManager->SaveWindows("gui/slider.gui"));
  cl_SmartPointer<i_2DObject> loaded = m_pManager->LoadControl("gui/slider.gui");
  auto* copy = ::yarvo::DynamicCast<cl_WinSlider>(loaded.Get());
  ASSERT_TRUE(copy);
  float minimum = 1, maximum = 0;
  copy->GetRange(minimum, maximum);
  EXPECT_FLOAT_EQ(minimum, 0.0f);
  EXPECT_FLOAT_EQ(maximum, 60.0f);
  EXPECT_FLOAT_EQ(copy->GetStepwidth(), 3.0f);
  EXPECT_FLOAT_EQ(copy->GetCurrentValue(), 42.0f);
  ASSERT_TRUE(copy->GetSliderButton());
  // The knob is saved as a child window of its own. On loading it has to take over from the knob
  // the constructor has already made, or the slider would end up with two.
  EXPECT_STREQ(copy->GetSliderButton()->GetName(false), "SliderButton");
  EXPECT_EQ(copy->GetNumOfSubwindows(), 1)
      << "the loaded knob replaces the one the constructor made";
}

class ScrollBarTest : public GuiFixture {
 protected:
  // Makes a registered horizontal bar, 200 x 20, and works out its layout at once, so that buttons
  // and slider have their places before a test reads them.
  cl_SmartPointer<cl_WinScrollBar> MakeBar() {
    cl_SmartPointer<cl_WinScrollBar> bar(new cl_WinScrollBar(0, 0, 200, 20, EN_ALIGN_HORIZONTAL));
    bar->Show();
    m_pManager->Register(*bar, -1, 0);
    bar->CalcScreenCoordinates(true);
    return bar;
  }
};

TEST_F(ScrollBarTest, ArrowsAtTheEndsAndTheSliderBetween) {
  auto bar = MakeBar();
  // The arrows are squares as thick as the bar: 20 at each end. The slider gets the rest, 200 - 2
  // * 20 = 160, and its knob can travel 160 - 20 = 140.
  EXPECT_EQ(bar->GetDecrementButton()->GetPosition(), cl_WinCoordinates(0, 0, 20, 20));
  EXPECT_EQ(bar->GetIncrementButton()->GetPosition(), cl_WinCoordinates(180, 0, 20, 20));
  EXPECT_EQ(bar->GetSlider()->GetPosition(), cl_WinCoordinates(20, 0, 160, 20));
  EXPECT_EQ(bar->GetSlider()->GetPixelRange(), 140);
  // Turning swaps the bar's width and height. The layout is worked out again before the parts are
  // read; the increment button then starts at 200 - 20 = 180 from the top.
  bar->SetAlignment(EN_ALIGN_VERTICAL);
  bar->CalcScreenCoordinates(true);
  EXPECT_EQ(bar->GetPosition().GetWidth(), 20);
  EXPECT_EQ(bar->GetPosition().GetHeight(), 200);
  EXPECT_EQ(bar->GetDecrementButton()->GetPosition().GetY(), 0);
  EXPECT_EQ(bar->GetIncrementButton()->GetPosition().GetY(), 180);
  EXPECT_EQ(bar->GetSlider()->GetAlignment(), EN_ALIGN_VERTICAL);
}

TEST_F(ScrollBarTest, ArrowsStepTheValueAndTheValueScrollsTheOwner) {
  auto bar = MakeBar();
  cl_WinSlider* slider = bar->GetSlider();
  slider->SetRange(0, 100);
  slider->SetStepwidth(10);
  cl_SmartPointer<cl_WinContainer> owner(new cl_WinContainer(0, 50, 300, 100));
  cl_SmartPointer<cl_Window> child(new cl_Window(100, 10, 20, 20));
  owner->Register(*child, -1, 1, true);
  // The owner is set while the value is 0, so later scrolling counts from there, with the child at
  // x 100.
  bar->SetOwnerWindow(owner);

  // A growing value moves the content the other way: from 0 to 25 the child goes from 100 to 75.
  slider->SetCurrentValue(25, true);
  EXPECT_EQ(child->GetPosition().GetX(), 75);
  // Presses a button through the handler the bar has put on it, as the scroll container test does.
  // The assertion leaves the lambda, not the test.
  auto press = [](cl_WinButton* button) {
    i_ActionEventListener* listener = button->GetCursorOverListener()->GetUserListener();
    ASSERT_TRUE(listener);
    listener->WM_ButtonPressed(0, 0, 0, 0);
  };
  // From 25 the first press goes to the next multiple of 10, a distance of 5, and not to 35.
  press(bar->GetIncrementButton());
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 30.0f);
  press(bar->GetIncrementButton());
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 40.0f) << "from a multiple, a whole step";
  slider->SetCurrentValue(30, true);
  press(bar->GetDecrementButton());
  EXPECT_FLOAT_EQ(slider->GetCurrentValue(), 20.0f);
  // Back to 0 first, which returns the child to 100, so that the next move starts from a known
  // place.
  slider->SetCurrentValue(0, true);
  slider->SetCurrentValue(30, true);
  EXPECT_EQ(child->GetPosition().GetX(), 70) << "0 to 30 scrolls by -30";
  slider->SetCurrentValue(0, true);
  EXPECT_EQ(child->GetPosition().GetX(), 100);

  slider->SetUseFloat(true);
  // The owner moves by whole pixels. A change of 0.6 is cut to 0, yet 0.6 becomes the value the
  // next change is measured from: 1.7 - 0.6 = 1.1, cut to 1, and the child goes to 99.
  slider->SetCurrentValue(0.6f, true);
  EXPECT_EQ(child->GetPosition().GetX(), 100) << "less than a pixel scrolls nothing";
  slider->SetCurrentValue(1.7f, true);
  EXPECT_EQ(child->GetPosition().GetX(), 99) << "counted from 0.6";
}

TEST_F(ScrollBarTest, ButtonsAreRecognisedByTheirMarks) {
  auto bar = MakeBar();
  cl_SmartPointer<cl_WinButton> marked(new cl_WinButton(0, 0, 20, 20));
  // The bar tells its buttons apart by these two values, not by order or place. Both must be set
  // before Register, which reads them to decide whose place the button takes.
  marked->SetValueInt("IsDecrement", 0);
  marked->SetValueInt("IsIncrement", 1);
  ASSERT_TRUE(bar->Register(*marked, 0, 1, true));
  EXPECT_EQ(bar->GetIncrementButton(), marked.Get());
  bar->GetSlider()->SetRange(0, 100);
  bar->GetSlider()->SetStepwidth(10);
  // Being returned by the getter is not enough: the new button must also have been given the bar's
  // handler, and a press moving the value from 0 to 10 proves it.
  marked->GetCursorOverListener()->GetUserListener()->WM_ButtonPressed(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(bar->GetSlider()->GetCurrentValue(), 10.0f);
}

TEST_F(ScrollBarTest, ALoadedBarScrollsItsOwner) {
  auto bar = MakeBar();
  bar->SetName("Bar");
  bar->GetSlider()->SetRange(0, 100);
  ASSERT_TRUE(m_pManager->SaveWindows("gui/bar.gui"));
  cl_SmartPointer<i_2DObject> loaded = m_pManager->LoadControl("gui/bar.gui");
  auto* copy = ::yarvo::DynamicCast<cl_WinScrollBar>(loaded.Get());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->GetSlider());
  ASSERT_TRUE(copy->GetIncrementButton());
  ASSERT_TRUE(copy->GetDecrementButton());
  // Two arrows and one slider. More would mean that the parts made by the constructor had stayed
  // beside the loaded ones.
  EXPECT_EQ(copy->GetNumOfSubwindows(), 3);
  cl_SmartPointer<cl_WinContainer> owner(new cl_WinContainer(0, 50, 300, 100));
  cl_SmartPointer<cl_Window> child(new cl_Window(100, 10, 20, 20));
  owner->Register(*child, -1, 1, true);
  // The owner is set on the loaded bar itself. The scroll then shows that the loaded slider is
  // tied to this bar: from 0 to 40 the child moves from 100 to 60.
  copy->SetOwnerWindow(owner);
  copy->GetSlider()->SetCurrentValue(40, true);
  EXPECT_EQ(child->GetPosition().GetX(), 60);
}

}  // namespace
}  // namespace guitest
