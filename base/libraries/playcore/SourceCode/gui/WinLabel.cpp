// Labels: state, settings, the layout pipeline (character records, line feed, cuts, alignment),
// the colour pass and the text polygon.
#include "playcore/WinLabel.h"
#include "Saturate.h"

#include <algorithm>

#include "drawcore/VectorProperty.h"
#include "playcore/2DPoly.h"
#include "playcore/3DLib.h"
#include "playcore/TextModel.h"
#include "playcore/WinConstants.h"
#include "playcore/WinFont.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"

namespace yarvo::playcore {

// Turns a label's text into character records and those into the quads of a text polygon. A setter
// stores its value and marks the kind of change; the work waits for UpdatePoly, which runs
// CalcText when text, size or font changed, then AttachFontColor, then fills the polygon. Inside
// CalcText the order is fixed: CalcCharPositions builds the records, CalcLineFeed or
// CalcMaxCharClipping fits them to a width, CalcTextAreaClipping to a height, and the alignments
// shift what is left. These steps share m_Chars, and a cut also shortens m_Text.
YARVO_IMPLEMENT_CLASS(cl_WinLabel, cl_WinContainer, 3)

namespace {

constexpr char16_t kLineFeed = 10;
constexpr char16_t kReturn = 13;
constexpr char16_t kTab = 9;
// A place where a word may be broken. It has no width until CalcLineFeed breaks there, and then it
// shows as a hyphen.
constexpr char16_t kHyphenMark = '~';

// Each of the two codes advances a line by itself, so a CR LF pair gives two line steps.
bool IsLineEnd(int code) { return code == kLineFeed || code == kReturn; }

}  // namespace

cl_WinLabel::cl_WinLabel() { InitLabelMembers(); }

cl_WinLabel::cl_WinLabel(int x, int y, int width, int height)
    : cl_WinContainer(x, y, width, height) {
  InitLabelMembers();
}

cl_WinLabel::~cl_WinLabel() {
  SetDeleteSubobjectsState(true);
  m_Chars.clear();
  m_spTextPoly = nullptr;
  m_spCursor = nullptr;
  m_PositionColors.clear();
}

// Keeps a font that is already set. Without a window manager the label stays without one, which is
// why SetText and AttachText call this again.
void cl_WinLabel::TakeDefaultFont() {
  if (GetFont()) return;
  if (cl_WindowManager* manager = cl_WindowManager::PeekInstance())
    if (cl_WinFont* font = manager->GetDefaultFont()) SetFont(font);
}

// Summed in 64 bits and then clamped, because both spaces may be large or negative and an int sum
// could overflow.
int cl_WinLabel::CharStep() const {
  cl_WinFont const* font = GetFont();
  return ClampToInt(int64_t{font ? font->GetCharSpace() : 0} + m_CharSpace);
}

int cl_WinLabel::LineStep() const {
  cl_WinFont const* font = GetFont();
  return ClampToInt((font ? int64_t{font->GetCharacterHeight()} + font->GetLineSpace() : 0) +
                    m_LineSpace);
}

// ---- settings ----

bool cl_WinLabel::SetFont(kernel::cl_String const& name) {
  if (!cl_WinContainer::SetFont(name)) return false;
  SetPolyChange(EN_CHANGE_FONT);
  m_TextChanged = true;
  return true;
}

// m_TextChanged is set as well because CalcText returns early for an empty text that has not
// changed.
void cl_WinLabel::SetFont(cl_WinFont* font) {
  cl_WinContainer::SetFont(font);
  SetPolyChange(EN_CHANGE_FONT);
  m_TextChanged = true;
}

// An empty text has no records to shift, so only the cursor, if there is one, is placed anew;
// otherwise the next layout applies the alignment.
void cl_WinLabel::SetHorizontalAlignment(int alignment) {
  if (alignment == m_HAlign) return;
  m_HAlign = alignment;
  if (!m_Text.IsEmpty())
    SetPolyChange(EN_CHANGE_SIZE);
  else if (m_spCursor)
    CalcCursorPosition(false);
}

void cl_WinLabel::SetVerticalAlignment(int alignment) {
  if (alignment == m_VAlign) return;
  m_VAlign = alignment;
  if (!m_Text.IsEmpty())
    SetPolyChange(EN_CHANGE_SIZE);
  else if (m_spCursor)
    CalcCursorPosition(false);
}

void cl_WinLabel::SetAlignment(int horizontal, int vertical) {
  SetHorizontalAlignment(horizontal);
  SetVerticalAlignment(vertical);
}

void cl_WinLabel::SetLineSpace(int space) {
  m_LineSpace = space;
  SetPolyChange(EN_CHANGE_SIZE);
}

void cl_WinLabel::SetCharSpace(int space) {
  m_CharSpace = space;
  SetPolyChange(EN_CHANGE_SIZE);
}

void cl_WinLabel::SetResizeAtChange(bool on) {
  m_ResizeAtChange = on;
  SetPolyChange(EN_CHANGE_SIZE);
}

// Switching off forgets m_FixedWidth, so that switching on again takes the window's width of that
// time instead of an old one.
void cl_WinLabel::UseLineFeed(bool on) {
  m_LineFeed = on;
  if (!on) m_FixedWidth = 0;
  SetPolyChange(EN_CHANGE_SIZE);
}

// A value of -1 means no limit; CalcMaxCharClipping and CalcLineFeed both test for it.
void cl_WinLabel::SetMaxCharWidth(int width) {
  if (width == m_MaxCharWidth) return;
  m_MaxCharWidth = width;
  SetPolyChange(EN_CHANGE_SIZE);
}

// The member changes before the property is written, so a run of ChangeUseTextArea finds both
// equal and does not call back into here.
void cl_WinLabel::UseTextArea(bool on) {
  if (on == m_UseTextArea) return;
  m_UseTextArea = on;
  SetValueInt(ms_pUSETEXTAREA, on ? 1 : 0);
  SetPolyChange(EN_CHANGE_SIZE);
}

// Both members are set before either property. ChangeTextAreaWidth passes the current height back
// in, so an old height there would undo half of the change.
void cl_WinLabel::SetTextAreaDimension(int width, int height) {
  m_TextArea.SetWidth(width);
  m_TextArea.SetHeight(height);
  SetValueInt(ms_pTEXTAREAWIDTH, width);
  SetValueInt(ms_pTEXTAREAHEIGHT, height);
  if (m_UseTextArea) SetPolyChange(EN_CHANGE_SIZE);
}

// A move needs no layout: UpdatePoly adds the area's x and y to the record positions when it
// places the quads.
void cl_WinLabel::SetTextAreaPosition(int x, int y) {
  m_TextArea.SetX(x);
  m_TextArea.SetY(y);
  if (m_UseTextArea) SetPolyChange(EN_CHANGE_POSITION);
}

// Moves the text area by one character height, held within int at both ends. The records keep
// their places, so only the position is marked.
void cl_WinLabel::ScrollVertical(bool down) {
  cl_WinFont const* font = GetFont();
  if (!font || !m_UseTextArea) return;
  int const step = font->GetCharacterHeight();
  m_TextArea.SetY(down ? SaturatedAdd(m_TextArea.GetY(), step)
                       : SaturatedSub(m_TextArea.GetY(), step));
  SetPolyChange(EN_CHANGE_POSITION);
}

// Measures the box from the first record's corner to the furthest right and bottom edges. With the
// first record at (40, 10), a right edge of 160 and a bottom of 28, the client area becomes 120 by
// 18. It needs the records of an earlier layout and does nothing without them.
void cl_WinLabel::ResizeToMinSize() {
  if (m_Chars.empty()) return;
  cl_WinCoordinates const& first = m_Chars.front().m_Coordinates;
  int right = 0, bottom = 0;
  for (auto const& record : m_Chars) {
    cl_WinCoordinates const& at = record.m_Coordinates;
    right = std::max(right, SaturatedAdd(at.GetX(), at.GetWidth()));
    bottom = std::max(bottom, SaturatedAdd(at.GetY(), at.GetHeight()));
  }
  SetClientAreaSize(SaturatedSub(right, first.GetX()), SaturatedSub(bottom, first.GetY()));
}

// ---- colours ----

void cl_WinLabel::SetFontColor(int red, int green, int blue, int alpha) {
  cl_WinColor const colour(static_cast<short>(red), static_cast<short>(green),
                           static_cast<short>(blue), static_cast<short>(alpha));
  if (colour == m_FontColor) return;
  // Stored before the property is written, so that ChangeFontColor, if it runs, builds the same
  // colour and stops.
  m_FontColor = colour;
  drawcore::cl_VectorProperty::SetValueVector(
      *this, ms_pFONTCOLOR,
      services::cl_Vector3(static_cast<float>(red), static_cast<float>(green),
                           static_cast<float>(blue)));
  SetPolyChange(EN_CHANGE_COLOR);
}

void cl_WinLabel::SetFontColor(cl_WinColor const& colour) {
  SetFontColor(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
}

// The position is an index into the records, not into the text; the two differ after a tab, whose
// directive has no records. No change is marked here, so the colour shows with the next run of
// AttachFontColor.
void cl_WinLabel::SetFontColor(int position, cl_WinColor const& colour) {
  m_PositionColors.emplace(position, colour);
}

// The changes add up in the offset and leave m_FontColor as it is; AttachFontColor adds the offset
// to each record's alpha.
void cl_WinLabel::AddToAlpha(int change, bool all) {
  cl_WinContainer::AddToAlpha(change, all);
  if (all) m_ColorOffset[3] = SaturatedAdd(m_ColorOffset[3], change);
}

// Records by index: the colour of the last position at or before the index, the font colour
// before the first. Picture glyphs (codes 2000 to 2255) are drawn untinted.
void cl_WinLabel::AttachFontColor() {
  int index = 0;
  for (auto& record : m_Chars) {
    cl_WinColor colour = m_FontColor;
    bool fromLast = m_PositionColors.empty();
    // upper_bound finds the first position after the index, so the entry before it applies. With
    // colours at 0 and 5, records 0 to 4 take the first and records from 5 on the second.
    auto at = m_PositionColors.upper_bound(index);
    if (at != m_PositionColors.begin()) {
      --at;
      colour = at->second;
      fromLast = std::next(at) == m_PositionColors.end();
    }
    // White leaves the picture's own colours unchanged. The alpha is full when the last position
    // colour applies or there are none, and otherwise that of the colour found.
    if (record.m_Code >= cl_WinConstants::SYMBOL_RANGE_BEGIN &&
        record.m_Code <= cl_WinConstants::SYMBOL_RANGE_END)
      colour = cl_WinColor(255, 255, 255, static_cast<short>(fromLast ? 255 : colour.GetAlpha()));
    record.m_Color =
        cl_WinColor(static_cast<short>(SaturatedAdd(colour.GetRed(), m_ColorOffset[0])),
                    static_cast<short>(SaturatedAdd(colour.GetGreen(), m_ColorOffset[1])),
                    static_cast<short>(SaturatedAdd(colour.GetBlue(), m_ColorOffset[2])), 0);
    record.m_Color.SetAlpha(SaturatedAdd(colour.GetAlpha(), m_ColorOffset[3]));
    ++index;
  }
}

// ---- layout ----

bool cl_WinLabel::CalcText() {
  cl_WinFont const* font = GetFont();
  if (!font) return true;
  // An emptied text still passes once, since m_TextChanged is set then, so that the old records
  // are removed.
  if (m_Text.IsEmpty() && !m_TextChanged) return true;
  int top = 0, bottom = 0, left = 0, right = 0;
  GetMargin(top, bottom, left, right);
  // The width is taken once and kept. With resizing on, this layout changes the client area, and
  // reading the width anew each time would make the wrapping follow its own result.
  if (m_LineFeed && m_FixedWidth == 0 && GetPosition().GetWidth() != 0)
    m_FixedWidth = ClampToInt(int64_t{GetPosition().GetWidth()} - left - right);
  int startX = 0, startY = 0, endX = 0, endY = 0, textWidth = 0;
  m_Cut = false;
  CalcCharPositions(startX, startY, endX, endY, textWidth);
  // CalcLineFeed replaces endY with the bottom of the last line, while without it endY stays the
  // top of that line. The height below depends on this difference.
  if (m_LineFeed)
    CalcLineFeed(endY);
  else
    CalcMaxCharClipping(textWidth);
  if (m_UseTextArea) CalcTextAreaClipping();
  if (m_ResizeAtChange) {
    // textWidth was measured before wrapping. A left-aligned text of 120 in a fixed width of 200
    // shrinks the label to 120, and one of 300 gives 200; other alignments keep 200 to have room
    // to shift in.
    int width = textWidth;
    if (m_LineFeed)
      width = m_HAlign == EN_ALIGN_LEFT ? std::min(textWidth, m_FixedWidth) : m_FixedWidth;
    // Three unwrapped lines with a step of 20 and a character height of 18 end at endY 40, which
    // gives 58.
    int const height =
        ClampToInt(int64_t{endY} - startY + (m_LineFeed ? 0 : font->GetCharacterHeight()));
    SetClientAreaSize(width, height);
    CalcScreenCoordinates(false);
  }
  // The alignments come last because they measure against the client area, which the resize above
  // may just have changed.
  CalcHorizontalAlignment();
  CalcVerticalAlignment();
  CalcCursorPosition(true);
  return true;
}

// The code to look up in the font, or -1 for no glyph. The order matters: line ends, tabs and
// hyphen marks are settled before the password test, so they keep their layout role and are not
// shown as stars.
int cl_WinLabel::GlyphCode(char16_t character) const {
  if (IsLineEnd(character)) return kReturn;
  if (character == kTab) return -1;
  if (character == kHyphenMark) return m_PasswordMode ? -1 : '-';
  if (m_PasswordMode) return '*';
  if (character == u'\u2019') return 146;
  if (character == u'\u2013') return '-';
  return character;
}

namespace {

// The leading decimal digits of a directive piece; 0 without any.
int LeadingNumber(kernel::cl_UnicodeString const& text, int from, int to) {
  // The cap keeps a long run of digits from overflowing.
  int value = 0;
  for (int i = from; i < to && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(value * 10 + (text[i] - '0'), 1 << 20);
  return value;
}

}  // namespace

// Places the characters as if no width limit existed, with one record for each character except
// those of a tab's directive. x is the last record's x plus its width, the character space and
// adjust; lastX starts at minus the space, so the first character lands on 0.
void cl_WinLabel::CalcCharPositions(int& startX, int& startY, int& endX, int& endY,
                                    int& textWidth) {
  cl_WinFont* font = GetFont();
  int const cs = CharStep();
  int const step = LineStep();
  startX = startY = textWidth = 0;
  // Spaces and sizes from layouts may lie anywhere in int: every sum is held within it.
  int lineY = 0, lastX = SaturatedSub(0, cs), lastWidth = 0, adjust = 0;
  bool advanced = false;
  std::size_t count = 0;
  int const length = m_Text.GetLength();
  for (int i = 0; i < length; ++i) {
    char16_t const character = m_Text[i];
    int const position = i;
    int const code = GlyphCode(character);
    cl_WinTexture* glyph = code >= 0 && font ? font->GetCharacterTexture(code) : nullptr;
    int width = glyph ? glyph->GetCoordinates().GetWidth() : 0;
    int height = glyph ? glyph->GetCoordinates().GetHeight() : 0;
    int x = 0, y = lineY;
    if (IsLineEnd(character)) {
      width = height = 0;
      lineY = SaturatedAdd(lineY, step);
      y = lineY;
      // The negative adjust cancels the character space that the next record adds, so the new line
      // also starts at 0.
      lastX = 0, lastWidth = 0, adjust = SaturatedSub(0, cs);
    } else if (character == kTab) {
      // The directive "a,b;" after the tab: a stop a × b pixels from the line start.
      int j = i + 1;
      // Each number takes up to four characters, so the product is at most 9999 × 9999 and fits an
      // int.
      int const aFrom = j;
      while (j < length && j - aFrom < 4 && m_Text[j] != ',') ++j;
      int const aTo = j;
      if (j < length && m_Text[j] == ',') ++j;
      int const bFrom = j;
      while (j < length && j - bFrom < 4 && m_Text[j] != ';') ++j;
      int const bTo = j;
      if (j < length && m_Text[j] == ';') ++j;
      int const stop = LeadingNumber(m_Text, aFrom, aTo) * LeadingNumber(m_Text, bFrom, bTo);
      // Skips the directive; the loop's increment then goes to the character after it.
      i = j - 1;
      x = ClampToInt(int64_t{lastX} + lastWidth + cs + adjust);
      // For "10,20;" the stop is 200: a tab at x 40 gets width 160. A stop already passed gives
      // width 0, so a tab never moves backwards.
      width = x < stop ? SaturatedSub(stop, x) : 0;
      lastX = x, lastWidth = width, adjust = 0;
      advanced = true;
    } else if (glyph && character != kHyphenMark) {
      x = ClampToInt(int64_t{lastX} + lastWidth + cs + adjust);
      lastX = x, lastWidth = width, adjust = 0;
      advanced = true;
    } else {
      // A hyphen mark or a character without a glyph still gets a record, so that its text
      // position can be found later, but it takes no room.
      x = lastX;
      width = 0;
      adjust = 0;
    }
    // Records of the last layout are reused and overwritten, and the surplus is cut off after the
    // loop.
    if (count == m_Chars.size()) m_Chars.emplace_back();
    st_LabelChar& record = m_Chars[count++];
    record.m_Coordinates = cl_WinCoordinates(x, y, width, height);
    record.m_spGlyph = glyph;
    record.m_Code = character;
    record.m_Position = position;
    textWidth = std::max(textWidth, SaturatedAdd(x, width));
  }
  m_Chars.resize(count);
  endX = advanced ? lastX : 0;
  endY = lineY;
}

// The text position the record ends at: the ';' of a tab's directive, the character itself
// otherwise.
namespace {

// For a tab at position 3 followed by "10,20;" the next record is at 10, so the answer is 9.
int LastPositionOf(std::vector<st_LabelChar> const& chars, std::size_t record, int textLength) {
  if (chars[record].m_Code != kTab) return chars[record].m_Position;
  return record + 1 < chars.size() ? chars[record + 1].m_Position - 1 : textLength - 1;
}

}  // namespace

// Walks back through the text for a space, tab or hyphen mark and returns its text position. It
// answers -1 at the line's start, or when it meets the break used last: taking that one again
// would restart the same line without end.
int cl_WinLabel::FindBreak(std::size_t record, int lastBreak) const {
  for (int p = LastPositionOf(m_Chars, record, m_Text.GetLength()); p >= 0; --p) {
    char16_t const character = m_Text[p];
    if (IsLineEnd(character)) return -1;
    if (character == ' ' || character == kTab || character == kHyphenMark)
      return p == lastBreak ? -1 : p;
  }
  return -1;
}

// Lays the records out again within the wrap width, keeping the widths from CalcCharPositions.
// When a record does not fit, the loop goes back to the last break and places everything after it
// on the next line. With characters 10 wide, no space and a wrap width of 100, the j of "ab
// cdefghijkl" would end at 110, so c starts again at 0 below.
bool cl_WinLabel::CalcLineFeed(int& height) {
  if (m_Chars.empty()) return false;
  cl_WinFont* font = GetFont();
  int const cs = CharStep();
  int const step = LineStep();
  int top = 0, bottom = 0, left = 0, right = 0;
  GetMargin(top, bottom, left, right);
  int wrap = ClampToInt(int64_t{GetPosition().GetWidth()} - left - right);
  // The text area's width goes before all others and ignores m_MaxCharWidth; without it the
  // narrower of the limits counts.
  if (m_UseTextArea)
    wrap = m_TextArea.GetWidth();
  else if (m_ResizeAtChange)
    wrap = m_FixedWidth;
  if (!m_UseTextArea && m_MaxCharWidth != -1) wrap = std::min(wrap, m_MaxCharWidth);
  int lineY = 0, pen = 0, adjust = 0, lastBreak = -1;
  bool logged = false;
  for (std::size_t r = 0; r < m_Chars.size(); ++r) {
    st_LabelChar* record = &m_Chars[r];
    if (IsLineEnd(record->m_Code)) {
      lineY = SaturatedAdd(lineY, step);
      pen = 0;
      adjust = SaturatedSub(0, cs);
    }
    record->m_Coordinates.SetX(pen);
    // A record at the start of a line is accepted even when it is too wide, since a new line would
    // not give it more room.
    if (pen != 0 && SaturatedAdd(pen, record->m_Coordinates.GetWidth()) > wrap) {
      int const at = FindBreak(r, lastBreak);
      auto const breakRecord =
          at < 0 ? m_Chars.end()
                 : std::find_if(m_Chars.begin(), m_Chars.end(),
                                [at](st_LabelChar const& c) { return c.m_Position == at; });
      if (breakRecord == m_Chars.end()) {
        // No break is left, as in a word longer than the line, so the word is split before this
        // record.
        lineY = SaturatedAdd(lineY, step);
        record->m_Coordinates.SetX(0);
        if (!logged) {
          // A password never reaches the log.
          kernel::cl_String const text(m_PasswordMode ? kernel::cl_UnicodeString() : m_Text);
          services::cl_LogSystem::GetInstance()->LogError(
              "@HUD Could not calculate the line feed for: %s", text.GetBuffer());
          logged = true;
        }
      } else {
        // Going back means that the records after the break get their positions a second time.
        r = static_cast<std::size_t>(breakRecord - m_Chars.begin());
        record = &m_Chars[r];
        lineY = SaturatedAdd(lineY, step);
        lastBreak = at;
        adjust = SaturatedSub(0, cs);
        if (record->m_Code == kHyphenMark) {
          // The hyphen ends the previous line where it stands.
          if (cl_WinTexture* hyphen = font ? font->GetCharacterTexture('-') : nullptr)
            record->m_Coordinates.SetWidth(hyphen->GetCoordinates().GetWidth());
          // lineY has already moved on, so one step is taken off to keep the hyphen on the line it
          // ends. Its x was set when the loop reached it.
          record->m_Coordinates.SetY(SaturatedSub(lineY, step));
          pen = 0;
          adjust = 0;
          continue;
        }
        // The space or tab moves to the new line without width, and adjust cancels the character
        // space, so the next word starts at 0.
        record->m_Coordinates.SetX(0);
        record->m_Coordinates.SetWidth(0);
      }
    }
    // An unbroken hyphen mark leaves pen alone, so the letters around it stay together. It also
    // keeps its earlier y.
    if (record->m_Code != kHyphenMark) {
      pen = ClampToInt(int64_t{record->m_Coordinates.GetX()} + record->m_Coordinates.GetWidth() +
                       cs + adjust);
      record->m_Coordinates.SetY(lineY);
    }
    adjust = 0;
  }
  height = SaturatedAdd(m_Chars.back().m_Coordinates.GetY(), font ? font->GetCharacterHeight() : 0);
  return true;
}

// A cut shortens the text itself: what does not fit is gone, and GetText answers what is shown.
// The input position stays where it was, or at the new end when that lies before it.
void cl_WinLabel::CutAt(std::size_t record) {
  if (record >= m_Chars.size()) return;
  int const length = m_Text.GetLength();
  int const from = std::clamp(m_Chars[record].m_Position, 0, length);
  // The offset counts back from the end. With length 10 and offset -3 the input is at 7: a cut at
  // 8 makes the offset -1, and a cut at 6 makes it 0.
  int const input = std::min(length + m_CursorOffset, from);
  m_Text.Delete(from, length - from);
  m_CursorOffset = std::min(0, input - from);
  m_Chars.resize(record);
  m_Cut = true;
}

// Cuts at the first record that ends past the limit, which also removes any lines after it. With a
// limit set, the width becomes that limit even when nothing was cut.
void cl_WinLabel::CalcMaxCharClipping(int& width) {
  if (m_MaxCharWidth == -1) return;
  auto const past = std::find_if(m_Chars.begin(), m_Chars.end(), [this](st_LabelChar const& c) {
    return SaturatedAdd(c.m_Coordinates.GetX(), c.m_Coordinates.GetWidth()) > m_MaxCharWidth;
  });
  CutAt(static_cast<std::size_t>(past - m_Chars.begin()));
  width = m_MaxCharWidth;
}

// Cuts from the first record whose bottom lies below the area; the area's own position plays no
// part.
void cl_WinLabel::CalcTextAreaClipping() {
  if (!m_UseTextArea || m_Chars.empty()) return;
  auto const past = std::find_if(m_Chars.begin(), m_Chars.end(), [this](st_LabelChar const& c) {
    return SaturatedAdd(c.m_Coordinates.GetY(), c.m_Coordinates.GetHeight()) >
           m_TextArea.GetHeight();
  });
  CutAt(static_cast<std::size_t>(past - m_Chars.begin()));
}

void cl_WinLabel::CalcHorizontalAlignment() {
  if (m_Chars.empty()) return;
  int const area = m_UseTextArea ? m_TextArea.GetWidth() : GetClientAreaShape().GetWidth();
  // Copied before the loop, because shifting the first line changes the first record.
  int const x0 = m_Chars.front().m_Coordinates.GetX();
  std::size_t start = 0;
  while (start < m_Chars.size()) {
    int const lineY = m_Chars[start].m_Coordinates.GetY();
    // A line runs until a record lies lower. Equality would not do, since an unbroken hyphen mark
    // can keep a y above its wrapped line.
    std::size_t end = start;
    while (end + 1 < m_Chars.size() && m_Chars[end + 1].m_Coordinates.GetY() <= lineY) ++end;
    cl_WinCoordinates const& last = m_Chars[end].m_Coordinates;
    int64_t const width =
        int64_t{last.GetX()} + last.GetWidth() - m_Chars[start].m_Coordinates.GetX();
    int64_t shift = -int64_t{x0};
    // With an area of 200 and a line of 120, right shifts by 80 and centre by 40. A line that
    // fills the area or more stays at the left edge.
    if (area > width) {
      if (m_HAlign == EN_ALIGN_RIGHT) {
        shift += area - width;
        // Leaves room for the cursor after the last character.
        if (m_spCursor) shift -= m_spCursor->GetPosition().GetWidth();
      } else if (m_HAlign == EN_ALIGN_CENTER) {
        shift += (area - width) / 2;
      }
    }
    for (std::size_t i = start; i <= end; ++i)
      m_Chars[i].m_Coordinates.SetX(ClampToInt(m_Chars[i].m_Coordinates.GetX() + shift));
    start = end + 1;
  }
}

void cl_WinLabel::CalcVerticalAlignment() {
  if (m_Chars.empty()) return;
  cl_WinFont const* font = GetFont();
  int const area = m_UseTextArea ? m_TextArea.GetHeight() : GetClientAreaShape().GetHeight();
  int const firstY = m_Chars.front().m_Coordinates.GetY();
  int64_t const height = int64_t{m_Chars.back().m_Coordinates.GetY()} - firstY +
                         (font ? font->GetCharacterHeight() : 0);
  // A text at least as high as the area stays where the layout put it. Otherwise, with an area of
  // 100 and a height of 58, bottom shifts by 42 and centre by 21.
  if (height >= area) return;
  int64_t shift = -int64_t{firstY};
  if (m_VAlign == EN_ALIGN_BOTTOM)
    shift += area - height;
  else if (m_VAlign == EN_ALIGN_CENTER)
    shift += (area - height) / 2;
  for (auto& record : m_Chars)
    record.m_Coordinates.SetY(ClampToInt(record.m_Coordinates.GetY() + shift));
}

// ---- drawing ----

bool cl_WinLabel::CheckCharVisibility(cl_WinCoordinates const& rect, int height) const {
  // A character is drawn whole or not at all: one that crosses an edge of the window, or of the
  // text area when it is used, is dropped and not clipped.
  cl_WinCoordinates const& screen = GetRelativePosition();
  if (rect.GetX() < screen.GetX() || rect.GetY() < screen.GetY()) return false;
  int64_t const right = int64_t{rect.GetX()} + rect.GetWidth();
  if (right > int64_t{screen.GetX()} + screen.GetWidth()) return false;
  if (int64_t{rect.GetY()} + height > int64_t{screen.GetY()} + screen.GetHeight()) return false;
  if (m_UseTextArea) {
    if (right > int64_t{screen.GetX()} + m_TextArea.GetWidth()) return false;
    if (int64_t{rect.GetY()} + rect.GetHeight() > int64_t{screen.GetY()} + m_TextArea.GetHeight())
      return false;
  }
  return true;
}

void cl_WinLabel::UpdatePoly() {
  cl_WinFont* font = GetFont();
  if (!font) {
    cl_Window::UpdatePoly();
    return;
  }
  // Layout and colours come before cl_Window::UpdatePoly because CalcText may resize the window. A
  // layout always brings the colour pass, since new records have no colour yet.
  bool const layout = m_TextChanged || HasPolyChange(EN_CHANGE_ALL) ||
                      HasPolyChange(EN_CHANGE_SIZE) || HasPolyChange(EN_CHANGE_FONT);
  bool const colour = HasPolyChange(EN_CHANGE_VISIBILITY) || HasPolyChange(EN_CHANGE_COLOR) ||
                      HasPolyChange(EN_CHANGE_ALPHA);
  if (layout) CalcText();
  if (layout || colour) AttachFontColor();
  cl_Window::UpdatePoly();
  if (!CheckVisibility(true)) {
    // This return leaves m_TextChanged as it was, so a text changed while hidden is laid out when
    // the label shows again.
    m_spTextPoly = nullptr;
    return;
  }
  cl_WindowManager* manager = cl_WindowManager::PeekInstance();
  if (!m_spTextPoly) {
    i_3DLib* lib = manager ? manager->Get3DLib() : nullptr;
    if (lib) m_spTextPoly = lib->CreateTextPoly();
    if (!m_spTextPoly) return;
    m_spTextPoly->SetFiltermode(2);
    manager->SetOrderHasChanged();
  }
  cl_WinCoordinates const& client = GetClientAreaPosition();
  int const offsetX = SaturatedAdd(client.GetX(), m_UseTextArea ? m_TextArea.GetX() : 0);
  int const offsetY = SaturatedAdd(client.GetY(), m_UseTextArea ? m_TextArea.GetY() : 0);
  bool sheetSet = false;
  int quad = 0;
  for (auto const& record : m_Chars) {
    if (!record.m_spGlyph) continue;
    // Tried with each glyph until one call succeeds, before the visibility test, so a first
    // character outside the window does not stop it.
    if (!sheetSet) sheetSet = m_spTextPoly->SetQuadTexture(record.m_spGlyph);
    cl_WinCoordinates const& at = record.m_Coordinates;
    cl_WinCoordinates const rect(SaturatedAdd(offsetX, at.GetX()), SaturatedAdd(offsetY, at.GetY()),
                                 at.GetWidth(), at.GetHeight());
    if (!CheckCharVisibility(rect, font->GetCharacterHeight())) continue;
    float const rgba[4] = {record.m_Color.GetRed() / 255.0f, record.m_Color.GetGreen() / 255.0f,
                           record.m_Color.GetBlue() / 255.0f,
                           static_cast<float>(record.m_Color.GetAlpha()) / 255.0f};
    // quad counts only the characters drawn, so existing quads are filled from the front without
    // gaps.
    if (quad < m_spTextPoly->GetQuadCount() && m_spTextPoly->IsQuadValid(quad)) {
      m_spTextPoly->SetQuadPosition(rect, 0.0f, quad);
      m_spTextPoly->SetQuadTextureCoordinates(record.m_spGlyph, cl_WinCoordinates(), quad);
      m_spTextPoly->SetQuadColor(rgba, quad);
    } else {
      m_spTextPoly->AddQuad(&rect, record.m_spGlyph, rgba);
    }
    ++quad;
  }
  // Quads left over from a longer text would otherwise still show its characters.
  for (int i = quad, count = m_spTextPoly->GetQuadCount(); i < count; ++i)
    m_spTextPoly->ClearQuad(i);
  m_spTextPoly->Update();
  m_TextChanged = false;
}

// Dropping the polygon is enough to hide the text; UpdatePoly creates a new one when it finds
// none.
void cl_WinLabel::SetRender(bool on) {
  cl_WinContainer::SetRender(on);
  if (!on) m_spTextPoly = nullptr;
}

void cl_WinLabel::RecalcZOrder() {
  if (m_spTextPoly) m_spTextPoly->RecalcZOrder();
  if (m_spCursor) m_spCursor->RecalcZOrder();
  cl_WinContainer::RecalcZOrder();
}

}  // namespace yarvo::playcore
