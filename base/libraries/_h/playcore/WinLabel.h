// A window that shows a text: one record per character, placed with the glyph sizes of the
// window's font, wrapped, cut at a width limit or a text area, aligned in the client area,
// coloured, and handed as quads to one text polygon of the GUI's 2D layer. Layout is lazy: the
// setters store and mark, and the window manager's update pass lays out, colours and draws.
// Buttons caption with it; the text field builds on it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/UnicodeString.h"
#include "playcore/WinColor.h"
#include "playcore/WinContainer.h"
#include "playcore/WinCoordinates.h"
#include "playcore/WinTexture.h"
#include "services/Variant.h"

namespace yarvo {

// The kinds of input of a text field; each installs its own key listener.
enum en_TextFieldType : int {
  EN_TEXTFIELD_TEXT = 0,
  EN_TEXTFIELD_INT = 1,
  EN_TEXTFIELD_FLOAT = 2,
};

}  // namespace yarvo

namespace yarvo::playcore {

class i_2DTextPoly;
class cl_WinFont;

// One character of a label's text as laid out.
struct st_LabelChar {
  cl_WinCoordinates m_Coordinates;           // relative to the client area's top-left corner
  cl_SmartPointer<cl_WinTexture> m_spGlyph;  // null where nothing is drawn
  cl_WinColor m_Color;                       // set by the colour pass
  uint16_t m_Code = 0;                       // the character as written in the text
  int m_Position = 0;                        // its index in the text
};

class cl_WinLabel : public cl_WinContainer {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_WinLabel();
  cl_WinLabel(int x, int y, int width, int height);
  // Copies go through Clone (the layout record); a label is not copied member by member.
  cl_WinLabel(cl_WinLabel const&) = delete;
  cl_WinLabel& operator=(cl_WinLabel const&) = delete;
  ~cl_WinLabel() override;

  char const* NameOfClass() const override { return "cl_WinLabel"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  void SetRender(bool on) override;
  void RecalcZOrder() override;
  void UpdatePoly() override;
  void AddToAlpha(int change, bool all) override;
  void ProcessResolution(EN_2DC_ALIGNMENT size, EN_2DC_ALIGNMENT position, bool all) override;
  bool NotifyChange(i_Model*) override { return true; }
  bool SetFont(kernel::cl_String const& name) override;
  void SetFont(cl_WinFont* font) override;

  // ---- layout steps, in the order the layout runs them ----
  virtual void CalcHorizontalAlignment();
  virtual void CalcVerticalAlignment();
  // Builds the records with every line left-aligned at x = 0.
  virtual void CalcCharPositions(int& startX, int& startY, int& endX, int& endY, int& textWidth);
  // Wraps the lines; false without records.
  virtual bool CalcLineFeed(int& height);
  virtual void CalcMaxCharClipping(int& width);
  virtual void CalcTextAreaClipping();
  virtual bool CalcText();
  // Places the input cursor; nothing in a plain label.
  virtual void CalcCursorPosition(bool) {}
  // Nothing in a plain label; the text field installs its key listener.
  virtual void SetType(en_TextFieldType) {}

  // ---- layout settings ----
  void SetHorizontalAlignment(int alignment);
  void SetVerticalAlignment(int alignment);
  void SetAlignment(int horizontal, int vertical);
  int GetHorizontalAlignment() const { return m_HAlign; }
  int GetVerticalAlignment() const { return m_VAlign; }
  void SetLineSpace(int space);
  void SetCharSpace(int space);
  void SetResizeAtChange(bool on);
  void UseLineFeed(bool on);
  bool UsesLineFeed() const { return m_LineFeed; }
  void SetFixedWidth(int width) { m_FixedWidth = width; }
  int GetFixedWidth() const { return m_FixedWidth; }
  // A pixel width the text may not pass without line feed; -1 for none.
  void SetMaxCharWidth(int width);
  int GetMaxCharWidth() const { return m_MaxCharWidth; }
  void UseTextArea(bool on);
  void SetTextAreaDimension(int width, int height);
  void SetTextAreaPosition(int x, int y);
  cl_WinCoordinates const& GetTextArea() const { return m_TextArea; }
  void ScrollVertical(bool down);
  void ResizeToMinSize();

  // ---- colours ----
  void SetFontColor(int red, int green, int blue, int alpha);
  void SetFontColor(cl_WinColor const& colour);
  cl_WinColor GetFontColor() const { return m_FontColor; }
  // The colour that starts at a record index; a position already set keeps its colour.
  void SetFontColor(int position, cl_WinColor const& colour);
  void ClearFontColors() { m_PositionColors.clear(); }

  // ---- text ----
  // With `format` the text system's format pass runs over the text first.
  void SetText(kernel::cl_UnicodeString const& text, bool format);
  // At the input position with `atCursor`, else at the end.
  void AttachText(kernel::cl_UnicodeString const& text, bool, bool atCursor);
  // `count` characters before the input position (`atCursor`) or at the end; the count is
  // held to what is there.
  void RemoveLast(int count, bool atCursor);
  // `count` characters after the input position, held to what is there.
  void RemoveNext(int count);
  // Between minus the number of records and 0.
  void SetCursorOffset(int offset);
  int GetCursorOffset() const { return m_CursorOffset; }
  kernel::cl_UnicodeString const& GetText() const { return m_Text; }
  bool SetTextLabel(char const* label, std::vector<services::cl_Variant>& params);
  bool SetTextLabel(char const* label, services::cl_Variant const& p1 = services::cl_Variant(),
                    services::cl_Variant const& p2 = services::cl_Variant(),
                    services::cl_Variant const& p3 = services::cl_Variant(),
                    services::cl_Variant const& p4 = services::cl_Variant(),
                    services::cl_Variant const& p5 = services::cl_Variant());
  // Every visible character is drawn as '*'; the text is kept out of layouts and savegames.
  void SetPasswordMode(bool on);
  bool GetPasswordMode() const { return m_PasswordMode; }
  void SetSingleLine(bool on);
  en_TextFieldType GetType() const { return m_Type; }

  // ---- what the layout made ----
  std::vector<st_LabelChar> const& GetChars() const { return m_Chars; }
  i_2DTextPoly* GetTextPoly() const { return m_spTextPoly; }
  bool IsTextChanged() const { return m_TextChanged; }

  static kernel::cl_PropertyID const* ms_pTEXT;
  static kernel::cl_PropertyID const* ms_pRESIZE;
  static kernel::cl_PropertyID const* ms_pLINEFEED;
  static kernel::cl_PropertyID const* ms_pLINESPACE;
  static kernel::cl_PropertyID const* ms_pCHARSPACE;
  static kernel::cl_PropertyID const* ms_pHALIGN;
  static kernel::cl_PropertyID const* ms_pVALIGN;
  static kernel::cl_PropertyID const* ms_pFONTCOLOR;
  static kernel::cl_PropertyID const* ms_pFONTCOLOR_A;
  static kernel::cl_PropertyID const* ms_pTEXTAREAWIDTH;
  static kernel::cl_PropertyID const* ms_pTEXTAREAHEIGHT;
  static kernel::cl_PropertyID const* ms_pTEXTAREAX;
  static kernel::cl_PropertyID const* ms_pTEXTAREAY;
  static kernel::cl_PropertyID const* ms_pUSETEXTAREA;
  static kernel::cl_PropertyID const* ms_pTYPE;
  static kernel::cl_PropertyID const* ms_pPASSWORDMODE;
  static kernel::cl_PropertyID const* ms_pSINGLELINE;
  static kernel::cl_PropertyID const* ms_pMAXCHARWIDTH;

 protected:
  void NotifyRecalcText() { SetPolyChange(EN_CHANGE_SIZE); }
  // Gives every record its colour (position colours, symbol codes in white, the offset).
  void AttachFontColor();
  bool CheckCharVisibility(cl_WinCoordinates const& rect, int height) const;
  void SetCursorObject(i_2DObject* cursor) { m_spCursor = cursor; }
  i_2DObject* GetCursorObject() const { return m_spCursor; }
  void StoreType(en_TextFieldType type) { m_Type = type; }
  // Whether the last layout cut records away (a width limit or the text area's bottom).
  bool WasCut() const { return m_Cut; }
  // Puts back a text and input position kept before an edit.
  void RestoreText(kernel::cl_UnicodeString const& text, int cursorOffset);

  bool ChangeText(kernel::cl_Property const& property);
  bool ChangeResize(kernel::cl_Property const& property);
  bool ChangeLinefeed(kernel::cl_Property const& property);
  bool ChangeLinespace(kernel::cl_Property const& property);
  bool ChangeCharspace(kernel::cl_Property const& property);
  bool ChangeHAlign(kernel::cl_Property const& property);
  bool ChangeVAlign(kernel::cl_Property const& property);
  bool ChangeFontColor(kernel::cl_Property const& property);
  bool ChangeFontColorA(kernel::cl_Property const& property);
  bool ChangeTextAreaWidth(kernel::cl_Property const& property);
  bool ChangeTextAreaHeight(kernel::cl_Property const& property);
  bool ChangeTextAreaX(kernel::cl_Property const& property);
  bool ChangeTextAreaY(kernel::cl_Property const& property);
  bool ChangeUseTextArea(kernel::cl_Property const& property);
  bool ChangeType(kernel::cl_Property const& property);
  bool ChangePasswordMode(kernel::cl_Property const& property);

 private:
  void InitLabelMembers();
  void TakeDefaultFont();
  // Removes the text from the record's position on, and the records from that one on.
  void CutAt(std::size_t record);
  // The glyph code a character is drawn with, -1 for none.
  int GlyphCode(char16_t character) const;
  int CharStep() const;
  int LineStep() const;
  // Finds the break for a record that does not fit; -1 when there is none.
  int FindBreak(std::size_t record, int lastBreak) const;

  std::vector<st_LabelChar> m_Chars;
  cl_SmartPointer<i_2DTextPoly> m_spTextPoly;
  std::map<int, cl_WinColor> m_PositionColors;
  cl_WinColor m_FontColor;
  kernel::cl_UnicodeString m_Text;
  bool m_ResizeAtChange = false;
  bool m_LineFeed = false;
  cl_SmartPointer<i_2DObject> m_spCursor;
  int m_CursorOffset = 0;
  int m_LineSpace = 0;
  int m_CharSpace = 0;
  bool m_TextChanged = false;
  int m_HAlign = EN_ALIGN_LEFT;
  int m_VAlign = EN_ALIGN_TOP;
  cl_WinCoordinates m_TextArea;
  bool m_UseTextArea = false;
  bool m_PasswordMode = false;
  int m_ColorOffset[4] = {0, 0, 0, 0};  // added to red, green, blue and alpha
  en_TextFieldType m_Type = EN_TEXTFIELD_TEXT;
  int m_FixedWidth = 0;
  int m_MaxCharWidth = -1;
  bool m_Cut = false;
};

}  // namespace yarvo::playcore
