// Labels: construction, properties and their callbacks, the text operations around the input
// position, text labels through the text system, resolution scaling and the layout record.
#include <algorithm>

#include "Saturate.h"
#include "drawcore/VectorProperty.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "playcore/TextModel.h"
#include "playcore/TextSystem.h"
#include "playcore/WinConstants.h"
#include "playcore/WinLabel.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

// Connects a label's named properties with its fields, edits its text around the input position,
// and saves and loads it. InitLabelMembers looks up the property IDs once for all labels and
// stores the defaults; from then on a changed property reaches a Change method, which calls the
// matching setter. The text operations share m_Text and m_CursorOffset, an offset of zero or less
// counted from the end of the text, and mark the layout that follows later. Load restores the
// fields directly, and PostLoadObjects then resolves the text and applies the width limits.
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinLabel)

cl_PropertyID const* cl_WinLabel::ms_pTEXT = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pRESIZE = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pLINEFEED = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pLINESPACE = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pCHARSPACE = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pHALIGN = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pVALIGN = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pFONTCOLOR = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pFONTCOLOR_A = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pTEXTAREAWIDTH = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pTEXTAREAHEIGHT = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pTEXTAREAX = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pTEXTAREAY = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pUSETEXTAREA = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pTYPE = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pPASSWORDMODE = nullptr;
// This property and MAXCHARWIDTH have no callback; PostLoadObjects reads them.
cl_PropertyID const* cl_WinLabel::ms_pSINGLELINE = nullptr;
cl_PropertyID const* cl_WinLabel::ms_pMAXCHARWIDTH = nullptr;

// Registration uses the values of the ID pointers, so they must be filled first, as
// InitLabelMembers does before it calls InitCallbacks.
void cl_WinLabel::CreateCallbacks(t_CallbackMap& map) {
  cl_WinContainer::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pTEXT, &cl_WinLabel::ChangeText);
  RegisterChangePropertyCallback(map, ms_pRESIZE, &cl_WinLabel::ChangeResize);
  RegisterChangePropertyCallback(map, ms_pLINEFEED, &cl_WinLabel::ChangeLinefeed);
  RegisterChangePropertyCallback(map, ms_pLINESPACE, &cl_WinLabel::ChangeLinespace);
  RegisterChangePropertyCallback(map, ms_pCHARSPACE, &cl_WinLabel::ChangeCharspace);
  RegisterChangePropertyCallback(map, ms_pHALIGN, &cl_WinLabel::ChangeHAlign);
  RegisterChangePropertyCallback(map, ms_pVALIGN, &cl_WinLabel::ChangeVAlign);
  RegisterChangePropertyCallback(map, ms_pFONTCOLOR, &cl_WinLabel::ChangeFontColor);
  RegisterChangePropertyCallback(map, ms_pFONTCOLOR_A, &cl_WinLabel::ChangeFontColorA);
  RegisterChangePropertyCallback(map, ms_pTEXTAREAWIDTH, &cl_WinLabel::ChangeTextAreaWidth);
  RegisterChangePropertyCallback(map, ms_pTEXTAREAHEIGHT, &cl_WinLabel::ChangeTextAreaHeight);
  RegisterChangePropertyCallback(map, ms_pTEXTAREAX, &cl_WinLabel::ChangeTextAreaX);
  RegisterChangePropertyCallback(map, ms_pTEXTAREAY, &cl_WinLabel::ChangeTextAreaY);
  RegisterChangePropertyCallback(map, ms_pUSETEXTAREA, &cl_WinLabel::ChangeUseTextArea);
  RegisterChangePropertyCallback(map, ms_pTYPE, &cl_WinLabel::ChangeType);
  RegisterChangePropertyCallback(map, ms_pPASSWORDMODE, &cl_WinLabel::ChangePasswordMode);
}

void cl_WinLabel::InitLabelMembers() {
  // ms_pTEXT stands for the whole set: the first label fills all the IDs together, and later ones
  // skip the lookup.
  if (!ms_pTEXT) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    ms_pTEXT = ids->GetPropertyID("TEXT");
    ms_pRESIZE = ids->GetPropertyID("RESIZE");
    ms_pLINEFEED = ids->GetPropertyID("LINEFEED");
    ms_pLINESPACE = ids->GetPropertyID("LINESPACE");
    ms_pCHARSPACE = ids->GetPropertyID("CHARSPACE");
    ms_pHALIGN = ids->GetPropertyID("HALIGN");
    ms_pVALIGN = ids->GetPropertyID("VALIGN");
    ms_pFONTCOLOR = ids->GetPropertyID("FONTCOLOR");
    ms_pFONTCOLOR_A = ids->GetPropertyID("FONTCOLOR_A");
    ms_pTEXTAREAWIDTH = ids->GetPropertyID("TEXTAREAWIDTH");
    ms_pTEXTAREAHEIGHT = ids->GetPropertyID("TEXTAREAHEIGHT");
    ms_pTEXTAREAX = ids->GetPropertyID("TEXTAREAX");
    ms_pTEXTAREAY = ids->GetPropertyID("TEXTAREAY");
    ms_pUSETEXTAREA = ids->GetPropertyID("USETEXTAREA");
    ms_pTYPE = ids->GetPropertyID("TYPE");
    ms_pPASSWORDMODE = ids->GetPropertyID("PASSWORDMODE");
    ms_pSINGLELINE = ids->GetPropertyID("SINGLELINE");
    ms_pMAXCHARWIDTH = ids->GetPropertyID("MAXCHARWIDTH");
  }
  m_FontColor = cl_WinConstants::DEFAULT_FONT_COLOR;
  TakeDefaultFont();
  SetModel(*new cl_TextModel(), true, true);
  SetValueString(ms_pTEXT, "");
  SetValueInt(ms_pRESIZE, 0);
  SetValueInt(ms_pLINEFEED, 0);
  SetValueInt(ms_pLINESPACE, 0);
  SetValueInt(ms_pCHARSPACE, 0);
  SetValueInt(ms_pHALIGN, EN_ALIGN_LEFT);
  SetValueInt(ms_pVALIGN, EN_ALIGN_TOP);
  drawcore::cl_VectorProperty::SetValueVector(*this, ms_pFONTCOLOR,
                                              services::cl_Vector3(255, 255, 255));
  SetValueInt(ms_pFONTCOLOR_A, m_FontColor.GetAlpha());
  SetValueInt(ms_pTEXTAREAWIDTH, 0);
  SetValueInt(ms_pTEXTAREAHEIGHT, 0);
  SetValueInt(ms_pTEXTAREAX, 0);
  SetValueInt(ms_pTEXTAREAY, 0);
  SetValueInt(ms_pUSETEXTAREA, 0);
  SetValueInt(ms_pTYPE, 0);
  SetValueInt(ms_pPASSWORDMODE, 0);
  // -1 stands for no limit, the same value that the clipping tests for.
  SetValueInt(ms_pMAXCHARWIDTH, -1);
  InitCallbacks();
  // The first change of the text lays it out even when it stays empty.
  m_TextChanged = false;
}

// ---- property callbacks ----

bool cl_WinLabel::ChangeText(cl_Property const& property) {
  char const* value = property.GetValueString();
  kernel::cl_UnicodeString result;
  std::vector<services::cl_Variant> params(5);
  cl_TextSystem::GetInstance()->MakeText(result, value ? value : "", this, params);
  if (result != m_Text) SetText(result, false);
  return true;
}

// Values of 1 and above switch on, all others off. An unreadable value changes nothing, and the
// answer is still true, as in the other callbacks.
bool cl_WinLabel::ChangeResize(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && (value >= 1) != m_ResizeAtChange)
    SetResizeAtChange(value >= 1);
  return true;
}

bool cl_WinLabel::ChangeLinefeed(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && (value > 0) != m_LineFeed) UseLineFeed(value > 0);
  return true;
}

bool cl_WinLabel::ChangeLinespace(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_LineSpace) SetLineSpace(value);
  return true;
}

bool cl_WinLabel::ChangeCharspace(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_CharSpace) SetCharSpace(value);
  return true;
}

// No comparison is needed here, since the setter itself ignores an unchanged alignment.
bool cl_WinLabel::ChangeHAlign(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value)) SetHorizontalAlignment(value);
  return true;
}

bool cl_WinLabel::ChangeVAlign(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value)) SetVerticalAlignment(value);
  return true;
}

bool cl_WinLabel::ChangeFontColor(cl_Property const& property) {
  services::cl_Vector3 rgb;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, rgb)) return true;
  // The property holds only red, green and blue, so the alpha in use is carried over.
  cl_WinColor const colour(ChannelOf(rgb.x), ChannelOf(rgb.y), ChannelOf(rgb.z),
                           static_cast<short>(m_FontColor.GetAlpha()));
  if (colour != m_FontColor) SetFontColor(colour);
  return true;
}

// The counterpart of ChangeFontColor: the three colours stay and only the alpha changes.
bool cl_WinLabel::ChangeFontColorA(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_FontColor.GetAlpha())
    SetFontColor(m_FontColor.GetRed(), m_FontColor.GetGreen(), m_FontColor.GetBlue(), value);
  return true;
}

// Hands the current height on unchanged. The comparison also ends the circle that starts when
// SetTextAreaDimension writes this property.
bool cl_WinLabel::ChangeTextAreaWidth(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_TextArea.GetWidth())
    SetTextAreaDimension(value, m_TextArea.GetHeight());
  return true;
}

bool cl_WinLabel::ChangeTextAreaHeight(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_TextArea.GetHeight())
    SetTextAreaDimension(m_TextArea.GetWidth(), value);
  return true;
}

bool cl_WinLabel::ChangeTextAreaX(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_TextArea.GetX()) {
    // Set directly to leave y alone; the layout stays valid and only the quads move.
    m_TextArea.SetX(value);
    if (m_UseTextArea) SetPolyChange(EN_CHANGE_POSITION);
  }
  return true;
}

bool cl_WinLabel::ChangeTextAreaY(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_TextArea.GetY()) {
    m_TextArea.SetY(value);
    if (m_UseTextArea) SetPolyChange(EN_CHANGE_POSITION);
  }
  return true;
}

bool cl_WinLabel::ChangeUseTextArea(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && (value > 0) != m_UseTextArea) UseTextArea(value > 0);
  return true;
}

bool cl_WinLabel::ChangeType(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Type) SetType(static_cast<en_TextFieldType>(value));
  return true;
}

bool cl_WinLabel::ChangePasswordMode(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && (value > 0) != m_PasswordMode) SetPasswordMode(value > 0);
  return true;
}

// ---- text ----

void cl_WinLabel::SetText(kernel::cl_UnicodeString const& text, bool format) {
  // Formatting works on a copy, so the comparison is between the finished text and the one shown,
  // and an equal text causes no new layout.
  kernel::cl_UnicodeString shown = text;
  if (format) cl_TextSystem::GetInstance()->ProcessFormat(shown, this);
  if (shown == m_Text) return;
  TakeDefaultFont();
  m_Text = shown;
  // An empty text has only one input position, which is offset 0.
  if (m_Text.IsEmpty()) m_CursorOffset = 0;
  cl_WindowManager const* manager = cl_WindowManager::PeekInstance();
  if (manager && manager->IsEditor() && m_Text.GetLength() >= 2 && m_Text[0] == '@' &&
      m_Text[1] == 'L')
    m_Text.Delete(0, 2);
  SetPolyChange(EN_CHANGE_SIZE);
  m_TextChanged = true;
}

// Because the offset counts from the end, the input position ends up behind the inserted text by
// itself: "abcd" with offset -1 and "X" becomes "abcXd", with the position between X and d. The
// unnamed argument has no effect.
void cl_WinLabel::AttachText(kernel::cl_UnicodeString const& text, bool, bool atCursor) {
  TakeDefaultFont();
  if (atCursor)
    m_Text.Insert(m_Text.GetLength() + m_CursorOffset, text);
  else
    m_Text += text;
  SetPolyChange(EN_CHANGE_SIZE);
  m_TextChanged = true;
}

// The counts are held to what lies before (or after) the input position, so that a caller's
// count never reaches past the text.
void cl_WinLabel::RemoveLast(int count, bool atCursor) {
  // With "abcd", offset -1 and a count of 5, the position is 3, so three characters go and "d"
  // stays. The offset needs no change, since nothing after the position was removed.
  int const length = m_Text.GetLength();
  int const position = atCursor ? length + m_CursorOffset : length;
  count = std::clamp(count, 0, position);
  if (count > 0) m_Text.Delete(position - count, count);
  SetPolyChange(EN_CHANGE_SIZE);
  m_TextChanged = true;
}

// Here the offset must change, because characters after the position disappear. With "abcd" and
// offset -2, removing one takes the c and makes the offset -1, so the position stays at 2.
void cl_WinLabel::RemoveNext(int count) {
  if (m_CursorOffset == 0) return;
  count = std::clamp(count, 0, -m_CursorOffset);
  m_Text.Delete(m_Text.GetLength() + m_CursorOffset, count);
  m_CursorOffset += count;
  SetPolyChange(EN_CHANGE_SIZE);
  m_TextChanged = true;
}

// Takes both values as they are. The offset must lie between minus the text's length and 0, since
// AttachText and RemoveLast add it to the length to get an index.
void cl_WinLabel::RestoreText(kernel::cl_UnicodeString const& text, int cursorOffset) {
  m_Text = text;
  m_CursorOffset = cursorOffset;
  SetPolyChange(EN_CHANGE_SIZE);
  m_TextChanged = true;
}

// The limit is the number of records from the last layout, not the text's length; a tab's
// directive has no records, and a newly set text counts only after CalcText.
void cl_WinLabel::SetCursorOffset(int offset) {
  int const records = static_cast<int>(m_Chars.size());
  m_CursorOffset = std::clamp(offset, -records, 0);
  CalcCursorPosition(true);
}

// A null label answers false. The local result is dropped, so any effect on this label must come
// from MakeText through the pointer it is given.
bool cl_WinLabel::SetTextLabel(char const* label, std::vector<services::cl_Variant>& params) {
  if (!label) return false;
  kernel::cl_UnicodeString result;
  return cl_TextSystem::GetInstance()->MakeText(result, label, this, params);
}

// Packs the values in order, so p1 becomes the first parameter.
bool cl_WinLabel::SetTextLabel(char const* label, services::cl_Variant const& p1,
                               services::cl_Variant const& p2, services::cl_Variant const& p3,
                               services::cl_Variant const& p4, services::cl_Variant const& p5) {
  std::vector<services::cl_Variant> params{p1, p2, p3, p4, p5};
  return SetTextLabel(label, params);
}

// Marked for layout too: the characters must be drawn anew at once, not at some later change.
void cl_WinLabel::SetPasswordMode(bool on) {
  if (on == m_PasswordMode) return;
  // Changed before the property is written, so that ChangePasswordMode finds nothing left to do.
  m_PasswordMode = on;
  SetValueInt(ms_pPASSWORDMODE, on ? 1 : 0);
  m_TextChanged = true;
  SetPolyChange(EN_CHANGE_SIZE);
}

// Only stores the property. The layout is affected when PostLoadObjects turns it into a width
// limit.
void cl_WinLabel::SetSingleLine(bool on) { SetValueInt(ms_pSINGLELINE, on ? 1 : 0); }

// ---- resolution and the layout record ----

void cl_WinLabel::ProcessResolution(EN_2DC_ALIGNMENT size, EN_2DC_ALIGNMENT position, bool all) {
  // Leaves before any scaling when the resolution is already processed, because a second pass
  // would scale the text area twice.
  if (IsResolutionProcessed()) return;
  if (cl_WindowManager const* manager = cl_WindowManager::PeekInstance()) {
    // The size argument picks the axes: vertical scales the height, horizontal the width, and both
    // scales the two. The area's position is not scaled here.
    if (size == EN_ALIGN_VERTICAL || size == EN_ALIGN_BOTH)
      m_TextArea.SetHeight(manager->ScaleY(m_TextArea.GetHeight()));
    if (size == EN_ALIGN_HORIZONTAL || size == EN_ALIGN_BOTH)
      m_TextArea.SetWidth(manager->ScaleX(m_TextArea.GetWidth()));
  }
  cl_WinContainer::ProcessResolution(size, position, all);
}

// A label in password mode keeps its text out of layouts and savegames: "TEXT" is emptied before
// the properties are collected, and the record holds an empty text.
bool cl_WinLabel::CollectObjects(kernel::cl_SerializeStream& stream) {
  kernel::cl_String textProperty;
  if (m_PasswordMode && GetValueString(ms_pTEXT, textProperty) && !textProperty.IsEmpty()) {
    bool const callbacks = m_bUseCallbacks;
    // With callbacks on, emptying the property would run ChangeText and blank the label on the
    // screen too. The former state is put back, which need not have been on.
    m_bUseCallbacks = false;
    SetValueString(ms_pTEXT, "");
    m_bUseCallbacks = callbacks;
  }
  return cl_WinContainer::CollectObjects(stream);
}

bool cl_WinLabel::Save(kernel::cl_SerializeStream& stream) {
  bool const ok = cl_WinContainer::Save(stream);
  if (!ok) return false;
  // Load reads these fields in exactly this order and with these types, so a change here needs the
  // same change there. The text area is written height first, and its position is not part of the
  // record.
  stream << m_ResizeAtChange << m_LineFeed << m_LineSpace << m_CharSpace << m_HAlign << m_VAlign;
  stream << (m_PasswordMode ? kernel::cl_UnicodeString() : m_Text);
  stream << m_FontColor.GetRed() << m_FontColor.GetGreen() << m_FontColor.GetBlue()
         << m_FontColor.GetAlpha();
  stream << m_TextArea.GetHeight() << m_TextArea.GetWidth() << m_UseTextArea;
  // The fields of later versions, as far as the class's version has them.
  unsigned const version = m_cs.m_ClassVersion;
  // New fields are only ever appended, so an older record is the beginning of a newer one and Load
  // can stop at the version it finds.
  if (version >= 1) stream << static_cast<int>(m_Type);
  if (version >= 2) stream << m_FixedWidth;
  if (version >= 3) stream << m_PasswordMode;
  return true;
}

// Version 0 records end after the text area; version 1 added the type, 2 the fixed width and
// 3 the password mode.
bool cl_WinLabel::Load(kernel::cl_SerializeStream& stream) {
  // The registrations and the cursor go before the base class loads; with no cursor left, the
  // alignment setters below do not try to place one.
  UnregisterAll();
  m_spCursor = nullptr;
  if (!cl_WinContainer::Load(stream)) return false;
  bool resize = false, lineFeed = false, useTextArea = false;
  int lineSpace = 0, charSpace = 0, hAlign = EN_ALIGN_LEFT, vAlign = EN_ALIGN_TOP;
  kernel::cl_UnicodeString text;
  short red = 255, green = 255, blue = 255;
  int alpha = 255, areaHeight = 0, areaWidth = 0;
  // Everything is read into locals first, so the setters called below run when this part of the
  // stream has been consumed.
  stream >> resize >> lineFeed >> lineSpace >> charSpace >> hAlign >> vAlign >> text;
  stream >> red >> green >> blue >> alpha >> areaHeight >> areaWidth >> useTextArea;
  m_ResizeAtChange = resize;
  m_LineFeed = lineFeed;
  // A stored width from version 2 on replaces this further down. Without one, a wrapping label
  // whose width is 0 takes it from the window at the next layout.
  if (!lineFeed) m_FixedWidth = 0;
  m_LineSpace = lineSpace;
  m_CharSpace = charSpace;
  SetPolyChange(EN_CHANGE_SIZE);
  SetHorizontalAlignment(hAlign);
  SetVerticalAlignment(vAlign);
  // Assigned directly instead of through SetText, because it is still the stored source;
  // PostLoadObjects resolves it.
  m_Text = text;
  SetFontColor(cl_WinColor(red, green, blue, static_cast<short>(alpha)));
  m_TextArea.SetHeight(areaHeight);
  m_TextArea.SetWidth(areaWidth);
  UseTextArea(useTextArea);
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version >= 1) {
    int type = 0;
    stream >> type;
    SetType(static_cast<en_TextFieldType>(type));
  }
  if (version >= 2) stream >> m_FixedWidth;
  if (version >= 3) stream >> m_PasswordMode;
  return true;
}

bool cl_WinLabel::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::PostLoadObjects(stream)) return false;
  // A button resolves its caption itself.
  st_ObjectCreateStruct const* button = cl_ClassRegistrar::FindCreateStruct("cl_WinButton");
  cl_WinContainer const* parent = GetParentWindow();
  bool const inButton = button && parent && cl_Root::IsKindOf(parent->GetCreateStruct(), button);
  if (!inButton) {
    cl_WindowManager const* manager = cl_WindowManager::PeekInstance();
    if (manager && manager->IsEditor()) {
      // The editor shows the source text itself, only without its prefix, and does not resolve it.
      if (m_Text.GetLength() >= 2 && m_Text[0] == '@' && m_Text[1] == 'L') m_Text.Delete(0, 2);
    } else {
      kernel::cl_String source(m_Text);
      // A source without "_+" gets "_+0" at its end, so "@LName" is passed on as "@LName_+0"; one
      // that has it stays unchanged.
      if (source.Find("_+") < 0) source += "_+0";
      kernel::cl_UnicodeString result;
      std::vector<services::cl_Variant> params(5);
      cl_TextSystem::GetInstance()->MakeText(result, source.GetBuffer(), this, params);
    }
  }
  // Runs before the client area's width is read below, so that the width limit is taken from
  // current coordinates.
  CalcScreenCoordinates(true);
  CalcCursorPosition(false);
  int maxWidth = -1;
  bool const hasMax = GetValueInt(ms_pMAXCHARWIDTH, maxWidth);
  if (hasMax && maxWidth != m_MaxCharWidth) SetMaxCharWidth(maxWidth);
  int singleLine = 0;
  // A single-line label takes the client width as its limit when no limit is stored or the stored
  // one is 0: with 0 and a client width of 240 the limit becomes 240. Any other stored value
  // stays, including -1, which means no limit.
  if (GetValueInt(ms_pSINGLELINE, singleLine) && singleLine != 0 && (!hasMax || maxWidth == 0))
    SetMaxCharWidth(GetClientAreaPosition().GetWidth());
  return true;
}

}  // namespace yarvo::playcore
