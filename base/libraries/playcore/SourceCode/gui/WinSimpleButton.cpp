// Button faces: the state machine, the look of each state and the face's layout record.
#include "playcore/WinSimpleButton.h"

#include "ColorRecord.h"
#include "kernel/SerializeStream.h"
#include "playcore/EventListener.h"
#include "playcore/ScriptListener.h"
#include "playcore/WinButton.h"
#include "playcore/WinConstants.h"

namespace yarvo::playcore {

// Draws a button face whose texture and colour follow a state kept in a small model. Input reaches
// the model through Update or SetButtonState; the model works out the new state and notifies its
// windows, and NotifyChange then applies that state's look. The setters store a value and call
// NotifyChange themselves, so a change to the state on show is seen at once. PressButton takes
// another way and plays a click to the listeners. Load only fills the fields, and PostLoadObjects
// applies the look afterwards.
YARVO_IMPLEMENT_CLASS(cl_WinSimpleButton, cl_WinContainer, 0)

// ---- the state machine ----

void cl_WinSimpleButton::cl_ButtonStateModel::SetState(EN_2DC_BUTTONSTATE request, bool inside) {
  // True for a toggle that is latched down; only another press or an unknown request frees it.
  bool const heldDown = m_RemainPressed && m_State == EN_BUTTON_PRESSED;
  switch (request) {
    case EN_BUTTON_RELEASED:
      // A release over the face leaves the cursor on it, so the state becomes cursor-over rather
      // than released.
      if (!heldDown) m_State = inside ? EN_BUTTON_CURSOROVER : EN_BUTTON_RELEASED;
      break;
    case EN_BUTTON_PRESSED:
      // A toggle goes press, pressed; release, still pressed; press, released; release inside,
      // cursor-over. Without the toggle setting each press gives pressed.
      m_State = heldDown ? EN_BUTTON_RELEASED : EN_BUTTON_PRESSED;
      break;
    case EN_BUTTON_CURSOROVER:
    case EN_BUTTON_MOVEIN:
      if (!heldDown) m_State = EN_BUTTON_CURSOROVER;
      break;
    case EN_BUTTON_MOVEOUT:
      if (!heldDown) m_State = EN_BUTTON_RELEASED;
      break;
    default:
      // An unknown request resets the state, even for a toggle that is held down.
      m_State = EN_BUTTON_RELEASED;
      break;
  }
  // The windows are told even when the state has not changed, so the look is applied again.
  NotifyWindows();
}

// ---- construction ----

cl_WinSimpleButton::cl_WinSimpleButton() { InitMembers(); }

cl_WinSimpleButton::cl_WinSimpleButton(int x, int y, int width, int height)
    : cl_WinContainer(x, y, width, height) {
  InitMembers();
}

void cl_WinSimpleButton::InitMembers() {
  SetMargin(0, 0, 0, 0);
  SetResizeSubwindows(true);
  SetCanGetFocus(true);
  m_UpdateColor = true;
  // The model must exist before the face registers with it, and NotifyChange does nothing without
  // one.
  m_pModel = std::make_unique<cl_ButtonStateModel>();
  m_pModel->RegisterWindow(*this, true);
  SetActionEventListener(new cl_ButtonListener(), true);
}

cl_WinSimpleButton::~cl_WinSimpleButton() {
  // The face leaves the model before the model is deleted.
  if (m_pModel) m_pModel->UnregisterWindow(*this);
  m_pModel.reset();
}

// ---- settings ----

bool cl_WinSimpleButton::SetReleasedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                            cl_WinColor, int, int, int, int, int, cl_WinColor,
                                            int) {
  // Only the name and the mode are kept; the other arguments are ignored, and ShowTexture passes
  // fixed values in their place.
  m_ReleasedName = kernel::cl_UnicodeString(name);
  m_ReleasedMode = mode;
  return NotifyChange(nullptr);
}

bool cl_WinSimpleButton::SetPressedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                           cl_WinColor, int, int, int, int, int, cl_WinColor, int) {
  m_PressedName = kernel::cl_UnicodeString(name);
  m_PressedMode = mode;
  // The result speaks for the state on show: while the face is released, a pressed texture that
  // cannot be shown is not noticed here.
  return NotifyChange(nullptr);
}

bool cl_WinSimpleButton::SetCursorOverTexture(kernel::cl_String const& name,
                                              EN_2DC_TEXTUREMODE mode, cl_WinColor, int, int, int,
                                              int, int, cl_WinColor, int) {
  m_CursorOverName = kernel::cl_UnicodeString(name);
  m_CursorOverMode = mode;
  return NotifyChange(nullptr);
}

void cl_WinSimpleButton::SetReleasedColor(cl_WinColor colour) {
  // The colour reaches the face only while m_UpdateColor is set and the face is in the matching
  // state.
  m_ReleasedColor = colour;
  NotifyChange(nullptr);
}

void cl_WinSimpleButton::SetPressedColor(cl_WinColor colour) {
  m_PressedColor = colour;
  NotifyChange(nullptr);
}

void cl_WinSimpleButton::SetCursorOverColor(cl_WinColor colour) {
  m_CursorOverColor = colour;
  NotifyChange(nullptr);
}

void cl_WinSimpleButton::SetReleasedTextureMode(EN_2DC_TEXTUREMODE mode) {
  m_ReleasedMode = mode;
  NotifyChange(nullptr);
}

void cl_WinSimpleButton::SetPressedTextureMode(EN_2DC_TEXTUREMODE mode) {
  m_PressedMode = mode;
  NotifyChange(nullptr);
}

void cl_WinSimpleButton::SetCursorOverTextureMode(EN_2DC_TEXTUREMODE mode) {
  m_CursorOverMode = mode;
  NotifyChange(nullptr);
}

void cl_WinSimpleButton::SetRemainPressed(bool on) {
  if (m_pModel) m_pModel->SetRemainPressed(on);
}

bool cl_WinSimpleButton::GetRemainPressed() const {
  return m_pModel && m_pModel->GetRemainPressed();
}

EN_2DC_BUTTONSTATE cl_WinSimpleButton::GetButtonState() const {
  // Without a model the answer is EN_BUTTON_NOSTATE, which none of the model's own transitions
  // produce.
  return m_pModel ? m_pModel->GetState() : EN_BUTTON_NOSTATE;
}

// ---- input ----

void cl_WinSimpleButton::SetButtonState(EN_2DC_BUTTONSTATE request) {
  // No position is known here, so the cursor counts as outside and a release request ends in
  // released, not cursor-over.
  if (m_pModel) m_pModel->SetState(request, false);
}

void cl_WinSimpleButton::Update(EN_2DC_BUTTONSTATE request, int x, int y) {
  if (!m_pModel) return;
  // The hit test decides whether a release ends in cursor-over or in released.
  bool const inside = GetByPoint(x, y, false, false, false) != nullptr;
  m_pModel->SetState(request, inside);
}

void cl_WinSimpleButton::PressButton(int device, int button) {
  // A disabled face ignores clicks made by the program, for the listener and the script alike.
  if (!IsEnabled()) return;
  if (i_ActionEventListener* listener = GetActionEventListener()) {
    // A click made by the program does not colour the caption on its way through.
    auto* cursorOver = ::yarvo::DynamicCast<cl_WinButton::cl_CursorOverListener>(listener);
    if (cursorOver) cursorOver->SetCaptionReaction(false);
    // Press and release follow each other with the same device and button, so the listener sees a
    // whole click. The -1 coordinates stand for no point on the face.
    listener->WM_ButtonPressed(-1, -1, device, button);
    listener->WM_ButtonReleased(-1, -1, device, button);
    // The reaction is switched back on only after the release, so both halves of the click leave
    // the caption alone.
    if (cursorOver) cursorOver->SetCaptionReaction(true);
  }
  // The script listener gets its own press and release, after the action listener and whether or
  // not there is one.
  if (cl_ActionScriptListener* script = GetActionScriptListener()) {
    script->WM_ButtonPressed(-1, -1, device, button);
    script->WM_ButtonReleased(-1, -1, device, button);
  }
}

// ---- the look ----

bool cl_WinSimpleButton::ShowTexture(kernel::cl_UnicodeString const& name,
                                     EN_2DC_TEXTUREMODE mode) {
  return SetBackgroundTexture(kernel::cl_String(name), mode, cl_WinConstants::DEFAULT_COLOR_KEY,
                              cl_WinConstants::NEIGHBOUR_ALPHA,
                              cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0, false);
}

// A pressed face falls back to the released texture, then to none; a cursor-over texture that
// fails is final. A toggle held down does not change its look for the cursor.
bool cl_WinSimpleButton::NotifyChange(i_Model*) {
  if (!m_pModel) return false;
  bool result = true;
  switch (m_pModel->GetState()) {
    case EN_BUTTON_RELEASED:
      if (!m_ReleasedName.IsEmpty()) {
        result = ShowTexture(m_ReleasedName, m_ReleasedMode);
      } else {
        // With no name set, a texture left from another state has to be taken away.
        RemoveBackgroundTexture();
      }
      // With m_UpdateColor off, the face keeps its present colour in every state.
      if (m_UpdateColor) SetColor(m_ReleasedColor);
      break;
    case EN_BUTTON_PRESSED: {
      bool shown = false;
      // The flag `shown` is kept apart from `result` so that a failed pressed texture can still be
      // followed by the released one.
      if (!m_PressedName.IsEmpty()) shown = result = ShowTexture(m_PressedName, m_PressedMode);
      if (!shown && !m_ReleasedName.IsEmpty())
        shown = result = ShowTexture(m_ReleasedName, m_ReleasedMode);
      if (!shown) {
        RemoveBackgroundTexture();
        // Having no texture counts as a valid look for a pressed face, so this reports success
        // even after a texture failed.
        result = true;
      }
      if (m_UpdateColor) SetColor(m_PressedColor);
      break;
    }
    case EN_BUTTON_CURSOROVER:
      // This holds for every face with the toggle setting: the state does become cursor-over, but
      // texture and colour stay as the state before left them.
      if (m_pModel->GetRemainPressed()) break;
      if (!m_CursorOverName.IsEmpty()) {
        result = ShowTexture(m_CursorOverName, m_CursorOverMode);
      } else if (!m_ReleasedName.IsEmpty()) {
        result = ShowTexture(m_ReleasedName, m_ReleasedMode);
      } else {
        RemoveBackgroundTexture();
      }
      if (m_UpdateColor) SetColor(m_CursorOverColor);
      break;
    default:
      break;
  }
  return result;
}

// ---- the layout record ----

// The colours go pressed first, released second, unlike the names and modes.
bool cl_WinSimpleButton::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Save(stream)) return false;
  // Load reads the fields in exactly this order, so a change here needs the same change there.
  stream << m_ReleasedName << m_PressedName << m_CursorOverName;
  stream << static_cast<int>(m_ReleasedMode) << static_cast<int>(m_PressedMode)
         << static_cast<int>(m_CursorOverMode);
  WriteColorRecord(stream, m_PressedColor);
  WriteColorRecord(stream, m_ReleasedColor);
  WriteColorRecord(stream, m_CursorOverColor);
  stream << m_UpdateColor;
  return true;
}

bool cl_WinSimpleButton::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Load(stream)) return false;
  stream >> m_ReleasedName >> m_PressedName >> m_CursorOverName;
  // The modes are written as int, so they are read into int variables and then cast.
  int released = 0, pressed = 0, cursorOver = 0;
  stream >> released >> pressed >> cursorOver;
  m_ReleasedMode = static_cast<EN_2DC_TEXTUREMODE>(released);
  m_PressedMode = static_cast<EN_2DC_TEXTUREMODE>(pressed);
  m_CursorOverMode = static_cast<EN_2DC_TEXTUREMODE>(cursorOver);
  // Pressed comes before released here too, to match Save; in the other order the two colours
  // would change places.
  m_PressedColor = ReadColorRecord(stream);
  m_ReleasedColor = ReadColorRecord(stream);
  m_CursorOverColor = ReadColorRecord(stream);
  stream >> m_UpdateColor;
  return true;
}

bool cl_WinSimpleButton::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::PostLoadObjects(stream)) return false;
  // Load stores names, modes and colours without showing them, so the look is applied here, once
  // the base class has finished its own post-load step.
  NotifyChange(nullptr);
  return true;
}

}  // namespace yarvo::playcore
