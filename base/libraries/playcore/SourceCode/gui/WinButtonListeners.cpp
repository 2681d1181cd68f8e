// Button listeners: the face's cursor-over listener (state, caption colours, sounds, radio
// group, the program's own listener) and its focus listener.
#include "drawcore/SoundEngine.h"
#include "kernel/FileName.h"
#include "playcore/WinButton.h"
#include "playcore/WinConstants.h"
#include "playcore/WinRadioButton.h"
#include "services/Log.h"
#include "shellkit/input/Device.h"

namespace yarvo::playcore {

using shellkit::cl_DeviceConstants;

// Turns input and focus events on a button's face into caption colours, sounds, radio group
// updates and a new caption layout. The cursor-over listener does its own work first and then
// passes the event on. A press or release goes to the user listener if there is one and otherwise
// to the base class, while cursor moves go to both. Both listeners reach the button through
// m_pOwner, which may be null, and colour the caption through its ColourCaption method.
YARVO_IMPLEMENT_CLASS(cl_WinButton::cl_CursorOverListener, cl_ButtonListener, 0)
YARVO_IMPLEMENT_CLASS(cl_WinButton::cl_ButtonFocusListener, i_WinEventListener, 0)

// ---- cursor-over listener ----

cl_WinButton::cl_CursorOverListener::cl_CursorOverListener()
    : m_Device(cl_DeviceConstants::DEVICEMOUSE),
      m_Button(cl_DeviceConstants::DEVICEINPUT_LEFT_MOUSEBUTTON) {}

// The owner is cleared first, so nothing that runs while the user listener is being released can
// reach the button through this object. The second call deletes the user listener only if it is
// owned.
cl_WinButton::cl_CursorOverListener::~cl_CursorOverListener() {
  m_pOwner = nullptr;
  SetUserListener(nullptr, false);
}

void cl_WinButton::cl_CursorOverListener::SetUserListener(i_ActionEventListener* listener,
                                                          bool owns) {
  // The old listener is deleted only if it is owned and really replaced. Passing the same pointer
  // again just changes the ownership.
  if (m_pUser && m_bOwnsUser && m_pUser != listener) delete m_pUser;
  m_pUser = listener;
  m_bOwnsUser = owns;
}

// The pair -1, -1 matches whatever device and button are configured. A single -1 next to a real
// value does not.
bool cl_WinButton::cl_CursorOverListener::Matches(int device, int button) const {
  return (device == m_Device && button == m_Button) || (device == -1 && button == -1);
}

void cl_WinButton::cl_CursorOverListener::ColourCaption(en_CaptionState state) {
  // Both switches must be on: the listener's own reaction, set when a colour is assigned, and the
  // button's m_UpdateCaptionColor.
  if (!m_CaptionReaction || !m_pOwner || !m_pOwner->GetCaption() || !m_pOwner->m_UpdateCaptionColor)
    return;
  m_pOwner->ColourCaption(state, true);
}

// Sample names come from layouts: only names that stay inside the sound engine's sample folder
// are played.
void cl_WinButton::cl_CursorOverListener::Play(en_Sound kind, float volume) {
  kernel::cl_String const& sample = m_Sounds[kind];
  // An empty name means that the event has no sound, and it is sorted out before the path check,
  // so it causes no warning.
  if (sample.IsEmpty() || !m_pOwner || !m_pOwner->PlaySounds()) return;
  if (!kernel::IsConfinedPath(sample.GetBuffer())) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@GUI #W button sound '%s' leaves the sample folder", sample.GetBuffer());
    return;
  }
  drawcore::cl_SoundEngine::GetInstance()->DoSingleShotSample(sample.GetBuffer(), volume, 1,
                                                              cl_WinConstants::GUI_SAMPLE_CHANNEL);
}

bool cl_WinButton::cl_CursorOverListener::WM_ButtonPressed(int x, int y, int device, int input) {
  bool const matches = Matches(device, input);
  if (matches) {
    // Colour, group and sound react to the configured button only, but the user listener below
    // receives presses of other buttons too.
    ColourCaption(EN_CAPTION_PRESSED);
    if (m_pGroup && m_pOwner) m_pGroup->Update(EN_BUTTON_PRESSED, m_pOwner);
    Play(EN_SOUND_PRESSED, 0.4f);
  }
  bool result = false;
  // A user listener replaces the base class handling of the press, and its result is the one
  // returned.
  if (m_pUser)
    result = m_pUser->WM_ButtonPressed(x, y, device, input);
  else if (matches)
    result = cl_ButtonListener::WM_ButtonPressed(x, y, device, input);
  // Each state can have its own caption placement, so the layout is repeated after the handlers
  // above, which may have changed the state.
  if (m_pOwner) m_pOwner->CalcCaptionPosition();
  return result;
}

// A double click on a toggle is swallowed; elsewhere it releases the face.
bool cl_WinButton::cl_CursorOverListener::WM_Doubleklick(int x, int y, int device, int input) {
  // The early return comes before the user listener, which therefore does not see a double click
  // on a toggle.
  if (auto* face = ::yarvo::DynamicCast<cl_WinSimpleButton>(m_pWindow))
    if (face->GetRemainPressed()) return true;
  bool const matches = Matches(device, input);
  bool result = false;
  if (m_pUser)
    result = m_pUser->WM_Doubleklick(x, y, device, input);
  else if (matches)
    result = cl_ButtonListener::WM_ButtonReleased(x, y, device, input);
  if (matches && m_pGroup && m_pOwner) m_pGroup->Update(EN_BUTTON_PRESSED, m_pOwner);
  return result;
}

bool cl_WinButton::cl_CursorOverListener::WM_ButtonReleased(int x, int y, int device, int input) {
  bool const matches = Matches(device, input);
  if (matches) {
    bool const focus = m_pWindow && m_pWindow->HasFocus();
    // The cursor counts before the focus: released over the button, the caption takes the
    // cursor-over colour even if the face has the focus.
    ColourCaption(m_Inside ? EN_CAPTION_CURSOROVER
                  : focus  ? EN_CAPTION_FOCUS
                           : EN_CAPTION_RELEASED);
    Play(EN_SOUND_RELEASED, 1.0f);
  }
  bool result = false;
  if (m_pUser)
    result = m_pUser->WM_ButtonReleased(x, y, device, input);
  else if (matches)
    result = cl_ButtonListener::WM_ButtonReleased(x, y, device, input);
  if (m_pOwner) m_pOwner->CalcCaptionPosition();
  return result;
}

void cl_WinButton::cl_CursorOverListener::WM_CursorMoveIn(int x, int y) {
  // The flag is kept because WM_ButtonReleased uses it to choose the caption colour.
  m_Inside = true;
  ColourCaption(EN_CAPTION_CURSOROVER);
  Play(EN_SOUND_MOVEIN, 1.0f);
  if (m_pUser) m_pUser->WM_CursorMoveIn(x, y);
  // Unlike a press, a cursor move reaches the base class even when there is a user listener.
  cl_ButtonListener::WM_CursorMoveIn(x, y);
}

void cl_WinButton::cl_CursorOverListener::WM_CursorMoveOut(int x, int y) {
  m_Inside = false;
  // When the cursor leaves a focused face, the caption goes back to the focus colour, not to the
  // released one.
  bool const focus = m_pWindow && m_pWindow->HasFocus();
  ColourCaption(focus ? EN_CAPTION_FOCUS : EN_CAPTION_RELEASED);
  Play(EN_SOUND_MOVEOUT, 1.0f);
  if (m_pUser) m_pUser->WM_CursorMoveOut(x, y);
  cl_ButtonListener::WM_CursorMoveOut(x, y);
}

// Keys mean nothing to the button itself: without a user listener they are reported as not
// handled.
bool cl_WinButton::cl_CursorOverListener::WM_KeyDown(int key) {
  return m_pUser && m_pUser->WM_KeyDown(key);
}

bool cl_WinButton::cl_CursorOverListener::WM_KeyUp(int key) {
  return m_pUser && m_pUser->WM_KeyUp(key);
}

// ---- focus listener ----

void cl_WinButton::cl_ButtonFocusListener::WM_GotFocus() {
  if (!m_pOwner) return;
  if (cl_WinLabel* caption = m_pOwner->GetCaption()) {
    // The caption comes to the front even when its colour does not react to the focus.
    caption->ChangeThisZOrder(EN_ZORDER_FRONT, 0);
    if (m_CaptionReaction && m_pOwner->m_UpdateCaptionColor)
      m_pOwner->ColourCaption(m_pOwner->GetButtonState() == EN_BUTTON_CURSOROVER
                                  ? EN_CAPTION_CURSOROVER
                                  : EN_CAPTION_FOCUS,
                              false);
  }
  m_pOwner->CalcCaptionPosition();
}

void cl_WinButton::cl_ButtonFocusListener::WM_LostFocus() {
  if (!m_pOwner) return;
  if (m_pOwner->GetCaption() && m_CaptionReaction && m_pOwner->m_UpdateCaptionColor) {
    // The cursor-over colour is kept only on a visible button. A hidden one gets the released
    // colour, even if its state still says cursor over.
    bool const over = m_pOwner->GetButtonState() == EN_BUTTON_CURSOROVER && m_pOwner->IsVisible();
    m_pOwner->ColourCaption(over ? EN_CAPTION_CURSOROVER : EN_CAPTION_RELEASED, false);
  }
  m_pOwner->CalcCaptionPosition();
}

}  // namespace yarvo::playcore
