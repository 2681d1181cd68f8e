// Sliders: a knob on a track, a value in a numeric model, and the listeners between them.
#include "playcore/WinSlider.h"

#include <algorithm>
#include <cmath>

#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "playcore/WinButton.h"
#include "Saturate.h"
#include "services/Log.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

YARVO_IMPLEMENT_CLASS(cl_WinSlider, cl_WinContainer, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinSlider)

cl_PropertyID const* cl_WinSlider::ms_pSLIDER_MINRANGE = nullptr;
cl_PropertyID const* cl_WinSlider::ms_pSLIDER_MAXRANGE = nullptr;
cl_PropertyID const* cl_WinSlider::ms_pSLIDER_ALIGNMENT = nullptr;
cl_PropertyID const* cl_WinSlider::ms_pSLIDER_STEPWIDTH = nullptr;
cl_PropertyID const* cl_WinSlider::ms_pSLIDER_CURRENTVALUE = nullptr;
cl_PropertyID const* cl_WinSlider::ms_pSLIDER_USEFLOAT = nullptr;

namespace {

// Slider numbers come from layouts, styles and scripts. A NaN or infinite one would never compare
// equal to the number it was stored as, and setter and property callback would answer each other
// for ever: it is refused where it enters, with a log line naming the slider.
bool Finite(cl_WinSlider const& slider, char const* what, float value) {
  if (std::isfinite(value)) return true;
  services::cl_LogSystem::GetInstance()->LogWarning("@GUI #W Slider '%s' refuses the %s %f",
                                                    slider.GetName(true), what,
                                                    static_cast<double>(value));
  return false;
}

// Only these two alignments give the knob an axis to move along. SetAlignment refuses all others,
// and PostLoadObjects skips them.
bool IsTrackAlignment(int alignment) {
  return alignment == EN_ALIGN_HORIZONTAL || alignment == EN_ALIGN_VERTICAL;
}

// value / step rounded to the nearest multiple the way the slider has always done it: the
// integer part of value / step + 0.5.
float SnapToStep(float value, float step) { return step * std::trunc(value / step + 0.5f); }

}  // namespace

// Ties each property to the method that brings an outside change into the slider. The setters
// write the same properties, so most of these methods first compare the new number with the
// slider's own and stop when they agree. Without that, setter and callback would call each other
// in a loop.
void cl_WinSlider::CreateCallbacks(t_CallbackMap& map) {
  cl_WinContainer::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pSLIDER_MINRANGE, &cl_WinSlider::ChangeSliderMinrange);
  RegisterChangePropertyCallback(map, ms_pSLIDER_MAXRANGE, &cl_WinSlider::ChangeSliderMaxrange);
  RegisterChangePropertyCallback(map, ms_pSLIDER_ALIGNMENT, &cl_WinSlider::ChangeSliderAlignment);
  RegisterChangePropertyCallback(map, ms_pSLIDER_STEPWIDTH, &cl_WinSlider::ChangeSliderStepwidth);
  RegisterChangePropertyCallback(map, ms_pSLIDER_CURRENTVALUE,
                                 &cl_WinSlider::ChangeSliderCurrentvalue);
  RegisterChangePropertyCallback(map, ms_pSLIDER_USEFLOAT, &cl_WinSlider::ChangeSliderUsefloat);
}

// ---- the knob's window listener: the slider's numbers ----

cl_WinSlider::cl_SliderEventListener::cl_SliderEventListener(cl_WinSlider& slider)
    : m_Slider(slider) {}

// Windows that show the model (a scroll bar) let go of it before it goes.
cl_WinSlider::cl_SliderEventListener::~cl_SliderEventListener() {
  // Passing null deletes the user listener if it was handed over as owned, and merely forgets it
  // otherwise.
  SetUserListener(nullptr, false);
  m_pModel->Unregister();
}

void cl_WinSlider::cl_SliderEventListener::SetUserListener(i_WinEventListener* listener,
                                                           bool owns) {
  // An owned listener is deleted only when a different one replaces it. Setting the same pointer
  // again keeps the object and changes nothing but who owns it.
  if (m_bOwnsUser && m_pUser != listener) delete m_pUser;
  m_pUser = listener;
  m_bOwnsUser = listener && owns;
  // The user listener is told about the slider, not about the knob whose moves it receives.
  if (m_pUser) m_pUser->SetWindow(&m_Slider);
}

// A knob moved by a drag: its place along the track gives the value. A track no longer than the
// knob (pixel range 0) gives no value: the value stays.
void cl_WinSlider::cl_SliderEventListener::WM_Move(int x, int y) {
  if (m_PixelRange != 0) {
    float value = m_Minimum;
    float const span = m_Maximum - m_Minimum;
    // The pixel offset is scaled to the range. With a range of 0 to 100 and a pixel range of 200,
    // a knob at x = 50 gives 100 * 50 / 200 = 25.
    if (m_Alignment == EN_ALIGN_HORIZONTAL)
      value = m_Minimum + span * static_cast<float>(x) / static_cast<float>(m_PixelRange);
    else if (m_Alignment == EN_ALIGN_VERTICAL)
      value = m_Minimum + span / static_cast<float>(m_PixelRange) * static_cast<float>(y);
    // Without a step, or at the very start of the track, the value goes straight into the model.
    // SetCurrentValue is bypassed, so m_pObserver and the current value property catch up only
    // when the button is released and the slider is synchronized.
    if (m_StepWidth == 0.0f || value == m_Minimum) {
      m_Slider.StoreInModel(value);
    } else {
      if (m_Snap) {
        // A step wider than the maximum is cut to it, which leaves two resting places. With step
        // 20 and range 0 to 10 the step becomes 10: a value of 6 snaps to 10 and a value of 4 to
        // 0.
        float const step = m_StepWidth > m_Maximum ? m_Maximum : m_StepWidth;
        // The cut step is 0 when the maximum is 0, and SnapToStep divides by it.
        if (step != 0.0f) value = SnapToStep(value, step);
      } else if (value < m_StepWidth && m_StepWidth > m_Maximum && value > m_Maximum / 2.0f) {
        // The same idea without snapping: with step 20 and maximum 10, a value of 6 jumps to the
        // end because it lies past the middle, while 4 stays as it is.
        value = m_Maximum;
      }
      // During a drag the knob stays where the pointer put it and only the value is adjusted. The
      // knob is moved to the adjusted value on release. A move from any other source places it at
      // once.
      m_Slider.SetCurrentValue(value, !m_Slider.IsSliderButtonDragged());
    }
  }
  // The user listener comes last, so that it already finds the new value when it asks the slider.
  if (m_pUser) m_pUser->WM_Move(x, y);
}

// ---- the knob's action listener ----

cl_WinSlider::cl_SliderIsDraggedListener::~cl_SliderIsDraggedListener() {
  SetUserListener(nullptr, false);
}

// Same ownership rule as for the window listener: the old listener is deleted only if it was owned
// and a different one takes its place.
void cl_WinSlider::cl_SliderIsDraggedListener::SetUserListener(i_ActionEventListener* listener,
                                                               bool owns) {
  if (m_bOwnsUser && m_pUser != listener) delete m_pUser;
  m_pUser = listener;
  m_bOwnsUser = listener && owns;
}

bool cl_WinSlider::cl_SliderIsDraggedListener::WM_ButtonPressed(int x, int y, int device,
                                                                int input) {
  // Set before the user listener runs, and before the first move arrives, because WM_Move asks for
  // this mark to decide whether the knob may be repositioned.
  m_Slider.SetSliderButtonDragged(true);
  return m_pUser ? m_pUser->WM_ButtonPressed(x, y, device, input)
                 : cl_ButtonListener::WM_ButtonPressed(x, y, device, input);
}

bool cl_WinSlider::cl_SliderIsDraggedListener::WM_ButtonReleased(int x, int y, int device,
                                                                 int input) {
  // The mark is cleared first, then the knob is brought onto the stored value, which may have been
  // snapped or clamped during the drag. This also informs m_pObserver and the property before the
  // user listener hears of the release.
  m_Slider.SetSliderButtonDragged(false);
  m_Slider.SynchronizeSliderToValue();
  return m_pUser ? m_pUser->WM_ButtonReleased(x, y, device, input)
                 : cl_ButtonListener::WM_ButtonReleased(x, y, device, input);
}

bool cl_WinSlider::cl_SliderIsDraggedListener::WM_KeyDown(int key) {
  // Keys have no default handling here: without a user listener they count as not handled.
  return m_pUser && m_pUser->WM_KeyDown(key);
}

bool cl_WinSlider::cl_SliderIsDraggedListener::WM_KeyUp(int key) {
  return m_pUser && m_pUser->WM_KeyUp(key);
}

void cl_WinSlider::cl_SliderIsDraggedListener::WM_CursorMoveIn(int x, int y) {
  if (m_pUser)
    m_pUser->WM_CursorMoveIn(x, y);
  else
    cl_ButtonListener::WM_CursorMoveIn(x, y);
}

void cl_WinSlider::cl_SliderIsDraggedListener::WM_CursorMoveOut(int x, int y) {
  if (m_pUser)
    m_pUser->WM_CursorMoveOut(x, y);
  else
    cl_ButtonListener::WM_CursorMoveOut(x, y);
}

// ---- the slider's own action listener ----

bool cl_WinSlider::cl_SnapSliderListener::WM_ButtonPressed(int x, int y, int device, int input) {
  // A press on the track beside the knob moves the value one step towards the pressed point. With
  // step 5 and value 12, a press beyond the knob leads to 15 and a press before it to 10.
  if (cl_WinButton* knob = m_Slider.GetSliderButton()) {
    // A press on the knob itself must not step the value, since that is the start of a drag.
    if (!knob->GetByPoint(x, y, false, false, true)) {
      cl_WinCoordinates const& at = knob->GetRelativePosition();
      // Only the coordinate along the track counts. A point before the knob's origin means down,
      // anything else means up.
      bool const downwards =
          m_Slider.GetAlignment() == EN_ALIGN_HORIZONTAL ? x < at.GetX() : y < at.GetY();
      m_Slider.SetCurrentValue(m_Slider.GetCurrentValue() + m_Slider.GetNextStepWidth(downwards),
                               true);
    }
  }
  if (i_ActionEventListener* user = GetUserListener())
    return user->WM_ButtonPressed(x, y, device, input);
  return cl_WinContainerListener::WM_ButtonPressed(x, y, device, input);
}

bool cl_WinSlider::cl_SnapSliderListener::WM_Doubleklick(int x, int y, int device, int input) {
  // The second of two quick clicks arrives as a double click. Treating it as a press lets rapid
  // clicking step once per click.
  return WM_ButtonPressed(x, y, device, input);
}

bool cl_WinSlider::cl_SnapSliderListener::WM_ButtonReleased(int x, int y, int device, int input) {
  i_ActionEventListener* user = GetUserListener();
  return user && user->WM_ButtonReleased(x, y, device, input);
}

bool cl_WinSlider::cl_SnapSliderListener::WM_KeyDown(int key) {
  i_ActionEventListener* user = GetUserListener();
  return user && user->WM_KeyDown(key);
}

bool cl_WinSlider::cl_SnapSliderListener::WM_KeyUp(int key) {
  i_ActionEventListener* user = GetUserListener();
  return user && user->WM_KeyUp(key);
}

void cl_WinSlider::cl_SnapSliderListener::WM_CursorMoveIn(int x, int y) {
  if (i_ActionEventListener* user = GetUserListener()) user->WM_CursorMoveIn(x, y);
}

void cl_WinSlider::cl_SnapSliderListener::WM_CursorMoveOut(int x, int y) {
  if (i_ActionEventListener* user = GetUserListener()) user->WM_CursorMoveOut(x, y);
}

// ---- construction ----

cl_WinSlider::cl_WinSlider() { InitMembers(); }

cl_WinSlider::cl_WinSlider(int x, int y, int width, int height)
    : cl_WinContainer(x, y, width, height) {
  InitMembers();
}

void cl_WinSlider::InitMembers() {
  // The IDs are looked up once, by the first slider made. They are set together, so testing one of
  // them is enough.
  if (!ms_pSLIDER_MINRANGE) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    ms_pSLIDER_MINRANGE = ids->GetPropertyID("SLIDER_MINRANGE");
    ms_pSLIDER_MAXRANGE = ids->GetPropertyID("SLIDER_MAXRANGE");
    ms_pSLIDER_ALIGNMENT = ids->GetPropertyID("SLIDER_ALIGNMENT");
    ms_pSLIDER_STEPWIDTH = ids->GetPropertyID("SLIDER_STEPWIDTH");
    ms_pSLIDER_CURRENTVALUE = ids->GetPropertyID("SLIDER_CURRENTVALUE");
    ms_pSLIDER_USEFLOAT = ids->GetPropertyID("SLIDER_USEFLOAT");
  }
  SetResizeSubwindows(true);
  m_KnobDragged = false;
  m_pSnap = new cl_SnapSliderListener(*this);
  // The base class method is named on purpose. The slider's own SetActionEventListener would
  // install m_pSnap as its own user listener, and a press would then forward to itself without
  // end.
  cl_Window::SetActionEventListener(m_pSnap, true);
  SetCanGetFocus(true);
  m_Alignment = EN_ALIGN_HORIZONTAL;
  // The state has to exist before the knob is registered, because Register hands it to the knob as
  // its window listener.
  m_pState = std::make_unique<cl_SliderEventListener>(*this);
  // The default knob is a black 20 by 20 button in each of its three looks, until textures or
  // another button replace it.
  cl_SmartPointer<cl_WinButton> knob(new cl_WinButton(0, 0, 20, 20));
  knob->UseClipping(false);
  cl_WinColor const black(0, 0, 0, 255);
  knob->SetReleasedColor(black);
  knob->SetPressedColor(black);
  knob->SetCursorOverColor(black);
  knob->SetName("SliderButton");
  m_pObserver = nullptr;
  // Goes through the slider's own Register, which recognises the button, makes it the knob and
  // attaches both listeners.
  Register(*knob, -1, 1, true);
  SetValueFloat(ms_pSLIDER_MINRANGE, 0.0f);
  SetValueFloat(ms_pSLIDER_MAXRANGE, 0.0f);
  SetValueInt(ms_pSLIDER_ALIGNMENT, EN_ALIGN_HORIZONTAL);
  SetValueFloat(ms_pSLIDER_STEPWIDTH, 0.0f);
  SetValueFloat(ms_pSLIDER_CURRENTVALUE, 0.0f);
  SetValueInt(ms_pSLIDER_USEFLOAT, 0);
  InitCallbacks();
}

// The knob's listeners point at the slider: they leave the knob before the slider goes.
cl_WinSlider::~cl_WinSlider() {
  if (m_spKnob) {
    m_spKnob->SetWinEventListener(nullptr, false);
    m_spKnob->SetActionEventListener(nullptr, false);
    m_pDragged = nullptr;
    // The local pointer keeps the button alive while it is being unregistered, as the member has
    // to be cleared before that.
    cl_SmartPointer<cl_WinButton> knob = m_spKnob;
    m_spKnob = nullptr;
    cl_WinContainer::Unregister(*knob);
  }
  // The knob held a plain pointer to this state, so the state is destroyed only after the knob has
  // been detached from it.
  m_pState.reset();
}

// ---- children ----

bool cl_WinSlider::Register(cl_Window& window, int tabPosition, int where, bool addChildNode) {
  // Any cl_WinButton registered here becomes the knob, taking the place of the current one.
  // Windows of other classes are ordinary children.
  auto* knob = ::yarvo::DynamicCast<cl_WinButton>(&window);
  if (!knob) return cl_WinContainer::Register(window, tabPosition, where, addChildNode);
  if (m_spKnob && m_spKnob != knob) {
    // Keeps the replaced button alive until the container has let go of it.
    cl_SmartPointer<cl_WinButton> old = m_spKnob;
    old->SetWinEventListener(nullptr, false);
    old->SetActionEventListener(nullptr, false);
    m_spKnob = nullptr;
    cl_WinContainer::Unregister(*old);
  }
  m_spKnob = knob;
  knob->Show();
  knob->Enable();
  knob->SetProperty(0, true);
  // The slider owns this listener, so the knob gets it without ownership. A user listener set on
  // it therefore survives a change of knob.
  knob->SetWinEventListener(m_pState.get(), false);
  // The knob owns the drag listener, and m_pDragged is only a plain pointer to it. Each
  // registration makes a new one, so a user action listener has to be set again after the knob is
  // changed.
  m_pDragged = new cl_SliderIsDraggedListener(*this);
  knob->SetActionEventListener(m_pDragged, true);
  // The caller's tab position is not used for a knob: it takes position 0.
  return cl_WinContainer::Register(window, 0, where, addChildNode);
}

bool cl_WinSlider::Unregister(cl_Window& window) {
  if (&window == m_spKnob.Get()) {
    // The window passed in is this very button, so the local pointer must hold it until the
    // container is done. Afterwards the slider has no knob, and MoveKnobTo, CalcRanges and the
    // texture setters do nothing until another button is registered.
    cl_SmartPointer<cl_WinButton> knob = m_spKnob;
    knob->SetWinEventListener(nullptr, false);
    m_spKnob = nullptr;
    m_pDragged = nullptr;
    return cl_WinContainer::Unregister(window);
  }
  return cl_WinContainer::Unregister(window);
}

void cl_WinSlider::SetCanGetFocus(bool on) {
  cl_WinContainer::SetCanGetFocus(on);
  // The knob follows the slider, so both take focus or neither does. A slider without a knob
  // changes only itself.
  if (m_spKnob) m_spKnob->SetCanGetFocus(on);
}

void cl_WinSlider::SetActionEventListener(i_ActionEventListener* listener, bool owns) {
  // The window's own action listener must remain m_pSnap, or presses on the track would no longer
  // step the value. The caller's listener is placed behind it and receives the events from there.
  if (m_pSnap) m_pSnap->SetUserListener(listener, owns);
}

bool cl_WinSlider::SetSliderButtonWinEventListener(i_WinEventListener* listener, bool owns) {
  // If another window listener has been put on the knob, the state gets no moves and could not
  // forward any. On false the listener is not taken over, so it still belongs to the caller even
  // when owns is true.
  if (!m_spKnob || !m_pState || m_spKnob->GetWinEventListener() != m_pState.get()) return false;
  m_pState->SetUserListener(listener, owns);
  return true;
}

bool cl_WinSlider::SetSliderButtonActionEventListener(i_ActionEventListener* listener, bool owns) {
  // As above, false means that the listener was not taken over.
  if (!m_spKnob || !m_pDragged) return false;
  m_pDragged->SetUserListener(listener, owns);
  return true;
}

// ---- the numbers ----

cl_NumericModel* cl_WinSlider::GetSliderModel() const {
  return m_pState ? m_pState->m_pModel.get() : nullptr;
}

int cl_WinSlider::GetPixelRange() const { return m_pState ? m_pState->m_PixelRange : 0; }

void cl_WinSlider::StoreInModel(float value) {
  if (!m_pState) return;
  cl_NumericModel& model = *m_pState->m_pModel;
  if (m_pState->m_UseFloat) {
    model.SetData(value);
  } else {
    // Half a unit off the integer (away from zero), so that float error cannot move the
    // truncating read to the neighbour; a negative value keeps its integer as well.
    float const whole = std::trunc(value);
    // For example, 7.9 is stored as 7.5 and -3 as -3.5, and the truncating read returns 7 and -3.
    model.SetData(whole + (whole < 0.0f ? -0.5f : 0.5f));
  }
}

void cl_WinSlider::GetRange(float& minimum, float& maximum) const {
  minimum = m_pState ? m_pState->m_Minimum : 0.0f;
  maximum = m_pState ? m_pState->m_Maximum : 0.0f;
}

float cl_WinSlider::GetStepwidth() const { return m_pState ? m_pState->m_StepWidth : 0.0f; }

bool cl_WinSlider::UseFloat() const { return m_pState && m_pState->m_UseFloat; }

void cl_WinSlider::SetSliderProcessingMode(int mode) {
  // Mode 1 turns snapping on and every other mode turns it off. The present value is not touched:
  // it is snapped the next time it passes through SetCurrentValue.
  if (m_pState) m_pState->m_Snap = mode == 1;
}

void cl_WinSlider::MoveKnobTo(int offset) {
  if (!m_spKnob) return;
  m_spKnob->Disable();
  // The knob always sits at 0 across the track. Every alignment but the vertical one is treated as
  // horizontal.
  if (m_Alignment == EN_ALIGN_VERTICAL)
    m_spKnob->SetPosition(0, offset, -1, -1);
  else
    m_spKnob->SetPosition(offset, 0, -1, -1);
  m_spKnob->Enable();
}

// A snapped value is held inside the range as well. The knob follows whenever asked: at the
// start of the track for a range without width.
void cl_WinSlider::SetCurrentValue(float value, bool moveKnob) {
  // A refused value changes nothing: knob, model, observer and property all keep what they had.
  if (!m_pState || !Finite(*this, "value", value)) return;
  cl_SliderEventListener& state = *m_pState;
  auto clamp = [&](float v) {
    return v < state.m_Minimum ? state.m_Minimum : (v > state.m_Maximum ? state.m_Maximum : v);
  };
  value = clamp(value);
  // Rounding can leave the range, hence the second clamp. With range 0 to 5 and step 3, a value of
  // 5 rounds to 6 and is brought back to 5.
  if (state.m_Snap && state.m_StepWidth != 0.0f)
    value = clamp(SnapToStep(value, state.m_StepWidth));
  if (moveKnob) {
    float const span = state.m_Maximum - state.m_Minimum;
    int offset = 0;
    // The inverse of WM_Move: with range 0 to 100 and pixel range 200, a value of 25 puts the knob
    // at 25 * 200 / 100 = 50. A span of 0 would divide by zero.
    if (span != 0.0f)
      offset =
          TruncateToInt((value - state.m_Minimum) * static_cast<float>(state.m_PixelRange) / span);
    MoveKnobTo(offset);
  }
  StoreInModel(value);
  // Comes after the model is written, so the observer reads the new value. It is told even if the
  // value is the same as before, since SynchronizeSliderToValue also passes through here.
  if (m_pObserver) m_pObserver->NotifyChange(state.m_pModel.get());
  // Writes the value as read back from the model, not the argument. In integer mode 7.9 thus
  // becomes 7 in the property, and the callback finds no difference and stops.
  SetValueFloat(ms_pSLIDER_CURRENTVALUE, GetCurrentValue());
}

float cl_WinSlider::GetCurrentValue() const {
  if (!m_pState) return 0.0f;
  cl_NumericModel const& model = *m_pState->m_pModel;
  // Reads in the form StoreInModel wrote: the plain number in float mode, the integer part
  // otherwise.
  return m_pState->m_UseFloat ? model.GetData() : static_cast<float>(model.GetInt());
}

void cl_WinSlider::AddValue(float change) { SetCurrentValue(GetCurrentValue() + change, true); }

// Storing the value again looks redundant, but it applies the present range and step and puts the
// knob in its place. It is needed after any change of range, size or alignment.
void cl_WinSlider::SynchronizeSliderToValue() { SetCurrentValue(GetCurrentValue(), true); }

// Without a step width both directions lead to 0, which the range then clamps. The multiples are
// counted from below (floor), so that a negative value steps in the asked direction too.
float cl_WinSlider::GetNextStepWidth(bool downwards) const {
  float const step = GetStepwidth();
  float const value = GetCurrentValue();
  if (step == 0.0f) return -value;
  // With step 5 and value -7, n is floor(-1.4) = -2. Upwards the change is 2 and leads to -5,
  // downwards it is -3 and leads to -10. Truncating would give -1 and send both directions wrong.
  float const n = std::floor(value / step);
  if (!downwards) return (n + 1.0f) * step - value;
  // A value already on a multiple must go one further down, or the change would be 0: from 10 with
  // step 5 the change is -5.
  return n * step != value ? n * step - value : (n - 1.0f) * step - value;
}

void cl_WinSlider::SetRange(float minimum, float maximum) {
  // Both limits are checked before anything changes, so one bad number refuses the whole range.
  if (!m_pState || !Finite(*this, "minimum", minimum) || !Finite(*this, "maximum", maximum)) return;
  cl_SliderEventListener& state = *m_pState;
  if (state.m_Minimum == minimum && state.m_Maximum == maximum) return;
  float const current = GetCurrentValue();
  if (current < minimum) SetCurrentValue(0.0f, false);
  if (current > maximum) SetCurrentValue(maximum, false);
  // The state is set before the properties are written. Their callbacks compare with it, and would
  // call SetRange again if it still held the old limits.
  state.m_Minimum = minimum, state.m_Maximum = maximum;
  SetValueFloat(ms_pSLIDER_MINRANGE, minimum);
  SetValueFloat(ms_pSLIDER_MAXRANGE, maximum);
  SetResizeSubwindows(false);
  CalcScreenCoordinates(true);
  // Must precede the synchronization, which places the knob by the pixel range.
  CalcRanges();
  SetResizeSubwindows(true);
  // Only now is the value clamped to the new limits and the knob moved to match.
  SynchronizeSliderToValue();
}

void cl_WinSlider::SetStepwidth(float step) {
  if (!Finite(*this, "step width", step)) return;
  // The current value is not snapped to the new step here; that happens with the next
  // SetCurrentValue.
  if (m_pState) m_pState->m_StepWidth = step;
  SetValueFloat(ms_pSLIDER_STEPWIDTH, step);
}

void cl_WinSlider::SetUseFloat(bool on) {
  // Ends the echo from the property written below, whose callback calls this method.
  if (!m_pState || m_pState->m_UseFloat == on) return;
  m_pState->m_UseFloat = on;
  SetValueInt(ms_pSLIDER_USEFLOAT, on ? 1 : 0);
  SynchronizeSliderToValue();
}

void cl_WinSlider::CalcRanges() {
  if (!m_spKnob || !m_pState) return;
  // The state keeps its own copy of the alignment, so WM_Move reads the drag along the same axis
  // that was measured here.
  m_pState->m_Alignment = m_Alignment;
  cl_WinCoordinates const& area = GetClientAreaPosition();
  cl_WinCoordinates const& knob = m_spKnob->GetPosition();
  // The pixel range is the distance the knob can travel: a track 220 wide with a knob 20 wide
  // leaves 200.
  if (m_Alignment == EN_ALIGN_HORIZONTAL)
    m_pState->m_PixelRange = SaturatedSub(area.GetWidth(), knob.GetWidth());
  else if (m_Alignment == EN_ALIGN_VERTICAL)
    m_pState->m_PixelRange = SaturatedSub(area.GetHeight(), knob.GetHeight());
}

void cl_WinSlider::SetAlignment(EN_2DC_ALIGNMENT alignment) {
  if (alignment == m_Alignment || !IsTrackAlignment(alignment)) return;
  m_Alignment = alignment;
  SetValueInt(ms_pSLIDER_ALIGNMENT, alignment);
  if (m_spKnob) {
    cl_WinCoordinates const& knob = m_spKnob->GetPosition();
    // The knob keeps its length along the track when the axis turns. A horizontal knob 20 wide and
    // 40 high first becomes 20 by 20, and ResizeSubwindows then stretches its width across the
    // vertical track.
    if (alignment == EN_ALIGN_VERTICAL)
      m_spKnob->SetSize(knob.GetWidth(), knob.GetWidth());
    else
      m_spKnob->SetSize(knob.GetHeight(), knob.GetHeight());
  }
  ResizeSubwindows(-1, -1);
}

void cl_WinSlider::ResizeSubwindows(int, int) {
  // The sizes passed in are ignored: the client area is measured instead. The knob fills the track
  // crosswise and keeps its length along it.
  if (m_spKnob && IsTrackAlignment(m_Alignment)) {
    cl_WinCoordinates const& area = GetClientAreaPosition();
    cl_WinCoordinates const knob = m_spKnob->GetPosition();
    if (m_Alignment == EN_ALIGN_HORIZONTAL)
      m_spKnob->SetPosition(knob.GetX(), knob.GetY(), knob.GetWidth(), area.GetHeight());
    else
      m_spKnob->SetPosition(knob.GetX(), knob.GetY(), area.GetWidth(), knob.GetHeight());
  }
  CalcRanges();
  // During a drag the knob belongs to the pointer; synchronizing would pull it away. The release
  // does it later.
  if (!m_KnobDragged) SynchronizeSliderToValue();
}

// ---- textures of the knob ----

bool cl_WinSlider::FitKnobAfterTexture(bool accepted, EN_2DC_TEXTUREMODE mode) {
  // A texture the knob refused leaves the layout as it was.
  if (!accepted || !m_spKnob) return accepted;
  SetResizeSubwindows(false);
  CalcScreenCoordinates(true);
  cl_WinCoordinates const& area = GetClientAreaPosition();
  // Mode 1 only stretches the knob across the track.
  if (mode == 1) {
    cl_WinCoordinates const& knob = m_spKnob->GetPosition();
    if (m_Alignment == EN_ALIGN_VERTICAL)
      m_spKnob->SetSize(area.GetWidth(), knob.GetHeight());
    else if (m_Alignment == EN_ALIGN_HORIZONTAL)
      m_spKnob->SetSize(knob.GetWidth(), area.GetHeight());
  } else {
    // The other modes run the full layout, so the pixel range and the knob's place follow its size
    // too.
    ResizeSubwindows(area.GetWidth(), area.GetHeight());
  }
  return true;
}

bool cl_WinSlider::SetSliderPressedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                           cl_WinColor colourKey, int neighbourAlpha,
                                           cl_WinColor delimiter, int number, int x, int y,
                                           int width, int height) {
  if (!m_spKnob) return false;
  // The button takes its arguments in another order: colour key and neighbour alpha come last.
  bool const accepted = m_spKnob->SetPressedTexture(name, mode, delimiter, number, x, y, width,
                                                    height, colourKey, neighbourAlpha);
  return FitKnobAfterTexture(accepted, mode);
}

bool cl_WinSlider::SetSliderReleasedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                            cl_WinColor colourKey, int neighbourAlpha,
                                            cl_WinColor delimiter, int number, int x, int y,
                                            int width, int height) {
  if (!m_spKnob) return false;
  bool const accepted = m_spKnob->SetReleasedTexture(name, mode, delimiter, number, x, y, width,
                                                     height, colourKey, neighbourAlpha);
  return FitKnobAfterTexture(accepted, mode);
}

bool cl_WinSlider::SetSliderCursorOverTexture(kernel::cl_String const& name,
                                              EN_2DC_TEXTUREMODE mode, cl_WinColor colourKey,
                                              int neighbourAlpha, cl_WinColor delimiter, int number,
                                              int x, int y, int width, int height) {
  if (!m_spKnob) return false;
  bool const accepted = m_spKnob->SetCursorOverTexture(name, mode, delimiter, number, x, y, width,
                                                       height, colourKey, neighbourAlpha);
  return FitKnobAfterTexture(accepted, mode);
}

// ---- property callbacks ----

// A refused number does not stay in its property: the slider's own goes back.
bool cl_WinSlider::ChangeSliderMinrange(cl_Property const& property) {
  float value = 0.0f;
  // SetRange writes this property itself, and the equal value ends that echo here.
  if (!m_pState || !property.GetValueFloat(value) || value == m_pState->m_Minimum) return true;
  SetRange(value, m_pState->m_Maximum);
  // SetRange has refused the number and left the state alone. The write brings this callback back
  // with the slider's own minimum, which stops at the comparison above.
  if (!std::isfinite(value)) SetValueFloat(ms_pSLIDER_MINRANGE, m_pState->m_Minimum);
  return true;
}

bool cl_WinSlider::ChangeSliderMaxrange(cl_Property const& property) {
  float value = 0.0f;
  if (!m_pState || !property.GetValueFloat(value) || value == m_pState->m_Maximum) return true;
  // The limits arrive one at a time, so each is paired with the other one the slider holds at that
  // moment.
  SetRange(m_pState->m_Minimum, value);
  if (!std::isfinite(value)) SetValueFloat(ms_pSLIDER_MAXRANGE, m_pState->m_Maximum);
  return true;
}

bool cl_WinSlider::ChangeSliderAlignment(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Alignment)
    SetAlignment(static_cast<EN_2DC_ALIGNMENT>(value));
  return true;
}

bool cl_WinSlider::ChangeSliderStepwidth(cl_Property const& property) {
  float value = 0.0f;
  if (!m_pState || !property.GetValueFloat(value)) return true;
  // Goes straight into the state, because the property already holds the number and SetStepwidth
  // would write it again.
  if (Finite(*this, "step width", value))
    m_pState->m_StepWidth = value;
  else
    SetValueFloat(ms_pSLIDER_STEPWIDTH, m_pState->m_StepWidth);
  return true;
}

bool cl_WinSlider::ChangeSliderCurrentvalue(cl_Property const& property) {
  float value = 0.0f;
  if (!m_pState || !property.GetValueFloat(value)) return true;
  if (!Finite(*this, "value", value)) {
    SetValueFloat(ms_pSLIDER_CURRENTVALUE, GetCurrentValue());
    return true;
  }
  // In integer mode only the whole part is compared, so a property of 7.9 over a current value of
  // 7 changes nothing.
  bool const differs =
      m_pState->m_UseFloat ? value != GetCurrentValue() : std::trunc(value) != GetCurrentValue();
  if (differs) SetCurrentValue(value, true);
  return true;
}

bool cl_WinSlider::ChangeSliderUsefloat(cl_Property const& property) {
  int value = 0;
  // Any positive number means on, zero and negative numbers mean off.
  if (m_pState && property.GetValueInt(value) && (value > 0) != m_pState->m_UseFloat)
    SetUseFloat(value > 0);
  return true;
}

// ---- layout record ----

bool cl_WinSlider::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Save(stream)) return false;
  float minimum = 0.0f, maximum = 0.0f;
  GetRange(minimum, maximum);
  // The leading 1 tells Load that numbers follow. Their order and types must match the reads
  // there.
  stream << 1 << minimum << maximum << m_Alignment << GetStepwidth() << UseFloat()
         << GetCurrentValue();
  return true;
}

bool cl_WinSlider::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Load(stream)) return false;
  int present = 0;
  stream >> present;
  // A record marked 0 holds no slider numbers, and the defaults stay.
  if (present == 0 || !m_pState) return true;
  float minimum = 0.0f, maximum = 0.0f, step = 0.0f, current = 0.0f;
  int alignment = EN_ALIGN_HORIZONTAL;
  bool useFloat = false;
  // Everything is read into locals first, so a damaged record does not leave the slider with half
  // of its numbers.
  stream >> minimum >> maximum >> alignment >> step >> useFloat >> current;
  // A record of numbers no slider can hold is damaged: the load fails.
  for (float const value : {minimum, maximum, step, current})
    if (!Finite(*this, "recorded number", value)) return false;
  m_pState->m_Minimum = minimum, m_pState->m_Maximum = maximum;
  m_Alignment = alignment, m_pState->m_Alignment = alignment;
  m_pState->m_StepWidth = step;
  // Must be set before StoreInModel, which chooses the stored form by it.
  m_pState->m_UseFloat = useFloat;
  StoreInModel(current);
  return true;
}

// The loaded alignment is applied to the knob: it starts from the made one again.
bool cl_WinSlider::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::PostLoadObjects(stream)) return false;
  // SetAlignment returns at once for an alignment that is already set, so a loaded vertical one
  // would never reach the knob without this reset. An alignment that is no track axis ends up
  // horizontal.
  int const loaded = m_Alignment;
  m_Alignment = EN_ALIGN_HORIZONTAL;
  if (IsTrackAlignment(loaded)) SetAlignment(static_cast<EN_2DC_ALIGNMENT>(loaded));
  return true;
}

}  // namespace yarvo::playcore
