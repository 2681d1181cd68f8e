// Button captions: the text, the placement of caption and face for the face's state, fitting
// the button around them, and the caption colours per state.
#include "Saturate.h"
#include "playcore/ColorEffect.h"
#include "playcore/WinButton.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

// ---- text ----

bool cl_WinButton::SetCaption(kernel::cl_UnicodeString const& text, int position, int alignment) {
  // The label is created on the first call, even for an empty text, and reused by later ones. It
  // matters beyond this method: ChangePlacement and ChangeCaption return false as long as there is
  // no label.
  if (!m_spCaption) {
    cl_SmartPointer<cl_WinLabel> caption(new cl_WinLabel());
    caption->SetName("Caption");
    caption->Show();
    caption->SetMargin(0, 0, 0, 0);
    caption->SetAlpha(0, false);
    m_spCaption = caption;
    // The label is set up and held by the member before it becomes a child of the button.
    Register(*caption, -1, 0, false);
  }
  // A button without a font falls back to the window manager's default font and sets it on itself.
  // If there is no manager or no default font, the fonts stay as they are. A font the button
  // already has is passed to the caption on each call, even when the text is unchanged.
  if (!GetFont()) {
    if (cl_WindowManager* manager = cl_WindowManager::PeekInstance())
      if (cl_WinFont* font = manager->GetDefaultFont()) SetFont(font);
  } else {
    m_spCaption->SetFont(GetFont());
  }
  // An equal text skips the position and alignment too, so they have no effect here unless the
  // text changes. To move an unchanged caption, call SetCaptionPosition or one of the per-state
  // setters.
  if (text != m_spCaption->GetText()) {
    // CalcCaptionPosition turns this off when the caption covers the face, so it has to be turned
    // on again before a new text goes in.
    m_spCaption->SetResizeAtChange(true);
    m_spCaption->SetText(text, false);
    SetCaptionPosition(static_cast<EN_2DC_ALIGNMENT>(position),
                       static_cast<EN_2DC_ALIGNMENT>(alignment));
  }
  return true;
}

// A null text counts as an empty one.
bool cl_WinButton::SetCaption(char const* text, int position, int alignment) {
  return SetCaption(kernel::cl_UnicodeString(text ? text : ""), position, alignment);
}

// The pair passed on, entries 0 and 1, is the one for the released state.
bool cl_WinButton::SetCaption(char const* text) {
  return SetCaption(text, m_Placement[0], m_Placement[1]);
}

bool cl_WinButton::SetCaption(kernel::cl_UnicodeString const& text) {
  return SetCaption(text, m_Placement[0], m_Placement[1]);
}

// ---- placement ----

int cl_WinButton::PlacementIndex(EN_2DC_BUTTONSTATE state) {
  // m_Placement holds three pairs of position and alignment: released at 0 and 1, pressed at 2 and
  // 3, cursor over at 4 and 5. The result is the index of the pair's position, and the alignment
  // follows it, so the pressed alignment is at 2 + 1 = 3. Any other state shares the released
  // pair.
  if (state == EN_BUTTON_PRESSED) return 2;
  if (state == EN_BUTTON_CURSOROVER) return 4;
  return 0;
}

// The values are stored for the state the button is in now. Without a face nothing is stored and
// the caption is only laid out again.
void cl_WinButton::SetCaptionPosition(EN_2DC_ALIGNMENT position, EN_2DC_ALIGNMENT alignment) {
  if (m_spFace) {
    EN_2DC_BUTTONSTATE const state = GetButtonState();
    // PlacementIndex maps other states to 0, so without this test a call in such a state would
    // overwrite the released pair. The layout is skipped as well.
    if (state != EN_BUTTON_RELEASED && state != EN_BUTTON_PRESSED && state != EN_BUTTON_CURSOROVER)
      return;
    m_Placement[PlacementIndex(state)] = position;
    m_Placement[PlacementIndex(state) + 1] = alignment;
  }
  CalcCaptionPosition();
}

// The pair is stored whatever the state, but the layout runs at once only if the button is
// released. Otherwise the values wait for a later layout in that state. The two setters below do
// the same for their own states.
void cl_WinButton::SetReleasedCaptionAlignment(EN_2DC_ALIGNMENT position,
                                               EN_2DC_ALIGNMENT alignment) {
  m_Placement[0] = position, m_Placement[1] = alignment;
  if (GetButtonState() == EN_BUTTON_RELEASED) CalcCaptionPosition();
}

void cl_WinButton::SetPressedCaptionAlignment(EN_2DC_ALIGNMENT position,
                                              EN_2DC_ALIGNMENT alignment) {
  m_Placement[2] = position, m_Placement[3] = alignment;
  if (GetButtonState() == EN_BUTTON_PRESSED) CalcCaptionPosition();
}

void cl_WinButton::SetCursorOverCaptionAlignment(EN_2DC_ALIGNMENT position,
                                                 EN_2DC_ALIGNMENT alignment) {
  m_Placement[4] = position, m_Placement[5] = alignment;
  if (GetButtonState() == EN_BUTTON_CURSOROVER) CalcCaptionPosition();
}

// Beside, above or below the face the caption takes its minimal size along the face; over the
// face (4) it covers it; any other position centres it at its own size, halved by an arithmetic
// shift (rounding towards minus infinity).
void cl_WinButton::CalcCaptionPosition() {
  // With no caption text this also skips the call to Resize below, so an empty caption does not
  // make the button fit its face from here.
  if (!m_spCaption || m_spCaption->GetText().IsEmpty()) return;
  cl_WinLabel& caption = *m_spCaption;
  cl_WinCoordinates label = caption.GetPosition();
  // Default coordinates stand in for a missing face, so the cases below need no null checks.
  cl_WinCoordinates face = m_spFace ? m_spFace->GetPosition() : cl_WinCoordinates();
  int labelX = 0, labelY = 0, faceX = 0, faceY = 0;
  int const faceW = face.GetWidth(), faceH = face.GetHeight();
  int const position = GetCurCaptionPosition(), alignment = GetCurCaptionAlignment();
  bool resized = false;
  // The text is calculated before the label shrinks to its minimal size. The four cases that put
  // the caption next to the face start with this.
  auto minimal = [&]() {
    caption.CalcText();
    caption.ResizeToMinSize();
  };
  switch (position) {
    // The caption stays at x 0 and pushes the face to the right: a caption 40 wide with a spacing
    // of 5 puts the face at x 45. The caption's height follows the face, and the alignment then
    // works vertically.
    case EN_ALIGN_LEFT:
      minimal();
      caption.SetSize(-1, faceH);
      caption.SetVerticalAlignment(alignment);
      // The coordinates are recalculated so that the width read on the next line is the one after
      // resizing.
      caption.CalcScreenCoordinates(true);
      faceX = SaturatedAdd(caption.GetPosition().GetWidth(), m_Spacing);
      break;
    case EN_ALIGN_RIGHT:
      minimal();
      caption.SetSize(-1, faceH);
      caption.SetVerticalAlignment(alignment);
      // The offset depends on the face alone, so the caption's own size need not be read back: a
      // face 100 wide with a spacing of 5 puts the caption at x 105.
      labelX = SaturatedAdd(faceW, m_Spacing);
      break;
    case EN_ALIGN_TOP:
      minimal();
      caption.SetSize(faceW, -1);
      caption.SetHorizontalAlignment(alignment);
      // As on the left, the caption's new size has to be current before the face is moved by it,
      // here downwards.
      caption.CalcScreenCoordinates(true);
      faceY = SaturatedAdd(caption.GetPosition().GetHeight(), m_Spacing);
      break;
    case EN_ALIGN_BOTTOM:
      minimal();
      caption.SetSize(faceW, -1);
      caption.SetHorizontalAlignment(alignment);
      labelY = SaturatedAdd(faceH, m_Spacing);
      break;
    case EN_ALIGN_CENTER: {
      // Over the face the stored alignment is used horizontally, and the caption is centred
      // vertically.
      caption.SetAlignment(alignment, EN_ALIGN_CENTER);
      // Resize, which runs further down for this case when fitting is on, turns the resizing of
      // subwindows back on.
      if (m_ResizeToFit) {
        caption.UseClipping(false);
        SetResizeSubwindows(false);
      }
      caption.CalcText();
      caption.CalcScreenCoordinates(true);
      if (m_ResizeToFit) caption.UseClipping(false);
      // From here the label keeps the size given to it instead of following its text.
      caption.SetResizeAtChange(false);
      cl_WinCoordinates const& now = caption.GetPosition();
      // Each dimension takes the larger of the two: a caption of 120 x 18 over a face of 100 x 30
      // becomes 120 x 30.
      caption.SetSize(std::max(now.GetWidth(), faceW), std::max(now.GetHeight(), faceH));
      // The position is read again after the size change, so that the common SetPosition call
      // below leaves the label where it is.
      label = caption.GetPosition();
      labelX = label.GetX(), labelY = label.GetY();
      break;
    }
    default:
      if (m_ResizeToFit) {
        Resize();
        // This keeps the common code below from running Resize a second time.
        resized = true;
      }
      // The caption is laid out lazily: its own size is brought up to date first.
      caption.CalcText();
      label = caption.GetPosition();
      // The difference is taken in 64 bits so that extreme sizes cannot overflow. With a face 100
      // wide, a caption 41 wide gives 59 >> 1 = 29, and one 103 wide gives -3 >> 1 = -2, so it
      // sticks out on both sides.
      labelX = ClampToInt((int64_t{faceW} - label.GetWidth()) >> 1);
      labelY = ClampToInt((int64_t{faceH} - label.GetHeight()) >> 1);
      break;
  }
  // Caption and face are placed before Resize is called, because Resize reads both positions back
  // and works from them.
  caption.SetPosition(labelX, labelY, -1, -1);
  if (m_spFace) m_spFace->SetPosition(faceX, faceY, faceW, faceH);
  if (m_ResizeToFit && !resized) Resize();
  // The centred case switches clipping off while it measures, so it is switched on again for all
  // cases here.
  caption.UseClipping(true);
}

// The button grows to hold face and caption for the present position, never below its present
// client area.
void cl_WinButton::Resize() {
  // Both positions are copied up front, so the calls that change the button below cannot alter the
  // values worked with.
  cl_WinCoordinates const face = m_spFace ? m_spFace->GetPosition() : cl_WinCoordinates();
  cl_WinCoordinates const label = m_spCaption && !m_spCaption->GetText().IsEmpty()
                                      ? m_spCaption->GetPosition()
                                      : cl_WinCoordinates();
  int faceX = face.GetX(), faceY = face.GetY(), labelX = label.GetX(), labelY = label.GetY();
  int width = 0, height = 0;
  switch (GetCurCaptionPosition()) {
    case EN_ALIGN_TOP:
    case EN_ALIGN_BOTTOM:
      // The heights and the spacing are added in 64 bits and clamped once: a caption 20 high, a
      // face 30 high and a spacing of 5 give 55.
      height = ClampToInt(int64_t{m_Spacing} + label.GetHeight() + face.GetHeight());
      if (label.GetWidth() > face.GetWidth()) {
        width = label.GetWidth();
        // A caption reaching past the left edge is moved to x 0, and the face moves by the same
        // amount, so their offset stays the same. With the caption at -10 and the face at 0, the
        // caption goes to 0 and the face to 10.
        if (labelX < 0) {
          faceX = SaturatedSub(faceX, labelX);
          labelX = 0;
        }
      } else {
        width = face.GetWidth();
      }
      break;
    case EN_ALIGN_LEFT:
    case EN_ALIGN_RIGHT:
      width = ClampToInt(int64_t{m_Spacing} + face.GetWidth() + label.GetWidth());
      height = std::max(face.GetHeight(), label.GetHeight());
      break;
    case EN_ALIGN_CENTER:
      width = std::max(face.GetWidth(), label.GetWidth());
      height = std::max(face.GetHeight(), label.GetHeight());
      break;
    default:
      width = GetPosition().GetWidth();
      height = GetPosition().GetHeight();
      break;
  }
  int top = 0, bottom = 0, left = 0, right = 0;
  GetMargin(top, bottom, left, right);
  // The present client area is the button's size less its margins, and it is the lower limit. A
  // button 200 wide with margins of 8 on each side keeps 184 even if face and caption need just
  // 150.
  width = std::max(width, SaturatedSub(SaturatedSub(GetPosition().GetWidth(), left), right));
  height = std::max(height, SaturatedSub(SaturatedSub(GetPosition().GetHeight(), top), bottom));
  SetClientAreaSize(width, height);
  // ResizeSubwindows calls Resize when fitting is on, so the flag is off while the coordinates are
  // recalculated, to keep the two from calling each other.
  SetResizeSubwindows(false);
  CalcScreenCoordinates(true);
  SetResizeSubwindows(true);
  if (m_spFace) m_spFace->SetPosition(faceX, faceY, width, height);
  if (m_spCaption) m_spCaption->SetPosition(labelX, labelY, -1, -1);
}

// A face and caption whose released position is over the face are stretched to the new size, but
// only while the button is shown whole. Fitting comes last, so that it starts from the stretched
// children.
void cl_WinButton::ResizeSubwindows(int width, int height) {
  cl_WinCoordinates const& clipped = GetRelativePosition();
  cl_WinCoordinates const& whole = GetShape();
  // Equal sizes of the clipped and the full rectangle mean that nothing of the button is cut off.
  // While part of it is, the children are not stretched to the size passed in.
  bool const wholeShown =
      clipped.GetWidth() == whole.GetWidth() && clipped.GetHeight() == whole.GetHeight();
  if (m_Placement[0] == EN_ALIGN_CENTER && wholeShown) {
    if (m_spFace) m_spFace->SetPosition(0, 0, width, height);
    if (m_spCaption) m_spCaption->SetPosition(0, 0, width, height);
  }
  if (m_ResizeToFit) Resize();
}

// ---- colours ----

void cl_WinButton::SetCaptionColorOf(en_CaptionState state, cl_WinColor const& colour, float fade) {
  // The released setter also recolours the label at once, while the other three store the values
  // and switch on the reaction of a listener. A state outside the four changes nothing.
  switch (state) {
    case EN_CAPTION_RELEASED:
      SetCaptionColor(colour, fade);
      break;
    case EN_CAPTION_PRESSED:
      SetCaptionPressedColor(colour, fade);
      break;
    case EN_CAPTION_CURSOROVER:
      SetCaptionCursorOverColor(colour, fade);
      break;
    case EN_CAPTION_FOCUS:
      SetCaptionHasFocusColor(colour, fade);
      break;
  }
}

void cl_WinButton::SetCaptionColor(cl_WinColor colour, float fade) {
  m_CaptionColor[EN_CAPTION_RELEASED] = colour;
  m_CaptionFade[EN_CAPTION_RELEASED] = fade;
  // The label takes this colour whatever state the button is in. ChangeCaptionRgb and
  // ChangeCaptionAlpha therefore call UpdateCaptionColor afterwards, to bring back the colour of
  // the present state.
  if (m_spCaption) m_spCaption->SetFontColor(colour);
}

void cl_WinButton::SetCaptionColor(short red, short green, short blue, short alpha, float fade) {
  SetCaptionColor(cl_WinColor(red, green, blue, alpha), fade);
}

void cl_WinButton::SetCaptionCursorOverColor(cl_WinColor colour, float fade) {
  m_CaptionColor[EN_CAPTION_CURSOROVER] = colour;
  m_CaptionFade[EN_CAPTION_CURSOROVER] = fade;
  // The colour is not shown here. The cursor-over listener applies it when the cursor moves in,
  // and ignores caption colours until this reaction is on.
  if (m_pCursorOver) m_pCursorOver->SetCaptionReaction(true);
}

void cl_WinButton::SetCaptionCursorOverColor(short red, short green, short blue, short alpha,
                                             float fade) {
  SetCaptionCursorOverColor(cl_WinColor(red, green, blue, alpha), fade);
}

void cl_WinButton::SetCaptionPressedColor(cl_WinColor colour, float fade) {
  m_CaptionColor[EN_CAPTION_PRESSED] = colour;
  m_CaptionFade[EN_CAPTION_PRESSED] = fade;
  // Presses are reported to the same listener as cursor moves, so both colours share one reaction
  // flag.
  if (m_pCursorOver) m_pCursorOver->SetCaptionReaction(true);
}

void cl_WinButton::SetCaptionPressedColor(short red, short green, short blue, short alpha,
                                          float fade) {
  SetCaptionPressedColor(cl_WinColor(red, green, blue, alpha), fade);
}

void cl_WinButton::SetCaptionHasFocusColor(cl_WinColor colour, float fade) {
  m_CaptionColor[EN_CAPTION_FOCUS] = colour;
  m_CaptionFade[EN_CAPTION_FOCUS] = fade;
  // The focus listener has a reaction flag of its own, separate from the one for cursor and
  // presses.
  if (m_pFocus) m_pFocus->SetCaptionReaction(true);
}

void cl_WinButton::SetCaptionHasFocusColor(short red, short green, short blue, short alpha,
                                           float fade) {
  SetCaptionHasFocusColor(cl_WinColor(red, green, blue, alpha), fade);
}

// Sets the stored colour of the present state directly, without the fade that ColourCaption would
// use.
void cl_WinButton::UpdateCaptionColor() {
  if (!m_spCaption) return;
  switch (GetButtonState()) {
    case EN_BUTTON_RELEASED:
      m_spCaption->SetFontColor(m_CaptionColor[EN_CAPTION_RELEASED]);
      break;
    case EN_BUTTON_PRESSED:
      m_spCaption->SetFontColor(m_CaptionColor[EN_CAPTION_PRESSED]);
      break;
    case EN_BUTTON_CURSOROVER:
      m_spCaption->SetFontColor(m_CaptionColor[EN_CAPTION_CURSOROVER]);
      break;
    // In any other state the focus colour is used if the face has the focus. Otherwise the label
    // keeps its colour.
    default: {
      cl_WindowManager const* manager = cl_WindowManager::PeekInstance();
      if (m_spFace && manager && manager->GetFocusWindow() == m_spFace.Get())
        m_spCaption->SetFontColor(m_CaptionColor[EN_CAPTION_FOCUS]);
      break;
    }
  }
}

// Shows a state's colour, by an effect when the state has a fade and at once when it has none. The
// cursor-over listener passes true for dropEffect, the focus listener false.
void cl_WinButton::ColourCaption(en_CaptionState state, bool dropEffect) {
  if (!m_spCaption) return;
  cl_WinColor const colour = m_CaptionColor[state];
  float const fade = m_CaptionFade[state];
  // Zero, negative and not-a-number fades all fail this test and lead to the immediate change
  // below.
  if (fade > 0.0f) {
    m_spCaption->StopEffect(false);
    m_spCaption->SetEffect(*new cl_FadeFontColorEffect(*m_spCaption, colour, fade), true);
    m_spCaption->StartEffect();
    return;
  }
  // A running effect is removed before the colour is set, so that it cannot go on to change the
  // colour afterwards.
  if (dropEffect) m_spCaption->RemoveEffect(false);
  m_spCaption->SetFontColor(colour);
}

}  // namespace yarvo::playcore
