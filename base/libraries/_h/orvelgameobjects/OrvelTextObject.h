// The text object the game's text parser makes of every resolved text: beside the text system's
// own fields it records what the text's commands ask for (font, alignment, margins, coloured
// stretches, a label background, the emotes a speaking sim plays and an own fade-out time) and
// applies the formatting to GUI labels. Text objects travel in savegames (a sim's spoken line).
#pragma once

#include <vector>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "playcore/TextSystem.h"
#include "playcore/WinColor.h"

namespace yarvo::orvelgameobjects {

// One emote of a spoken text: its start in seconds from the text's beginning and its name.
struct st_Emotions {
  float m_Time = 0.0f;
  kernel::cl_UnicodeString m_Name;
};

// One coloured stretch: from this position of the finished text on, the text has this colour.
struct st_TextColor {
  int m_Position = 0;
  playcore::cl_WinColor m_Color;
};

class cl_OrvelTextObject : public playcore::i_TextObject {
  YARVO_DECLARE_CLASS()

 public:
  // "Keep the label's own value" for the alignment and the margins.
  static constexpr int kKeepAlignment = 8;
  static constexpr int kKeepMargin = -1;

  cl_OrvelTextObject() = default;
  ~cl_OrvelTextObject() override = default;
  char const* NameOfClass() const override { return "cl_OrvelTextObject"; }
  char const* NameOfBaseClass() const override { return "i_TextObject"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged record (a count beyond the bytes left) fails whole.
  bool Load(kernel::cl_SerializeStream& stream) override;

  // Applies font, alignment, margins, colours and background to the label; always true.
  bool FormatTextLabel(playcore::cl_WinLabel& label) override;

  // False when the text gives no fade-out time of its own; otherwise `seconds` gets it.
  bool GetDirectTextFadeoutTime(float& seconds) const {
    if (!m_bFadeoutTimeGiven) return false;
    seconds = m_fDirectTextFadeoutTime;
    return true;
  }
  void SetDirectTextFadeoutTime(float seconds) {
    m_fDirectTextFadeoutTime = seconds;
    m_bFadeoutTimeGiven = true;
  }

  // ---- emotes (the speaking sim plays them) ----
  // The text's emotes in text order.
  std::vector<st_Emotions> const* GetEmotions() const { return &m_Emotions; }
  void AddEmotion(float time, kernel::cl_UnicodeString const& name) {
    m_Emotions.push_back({time, name});
  }

  // ---- formatting the parser records ----
  kernel::cl_String const& GetFont() const { return m_Font; }
  void SetFont(kernel::cl_String const& font) { m_Font = font; }
  int GetAlignment() const { return m_iAlignment; }
  void SetAlignment(int alignment) { m_iAlignment = alignment; }
  int GetLeftMargin() const { return m_iLeftMargin; }
  void SetLeftMargin(int pixels) { m_iLeftMargin = pixels; }
  int GetRightMargin() const { return m_iRightMargin; }
  void SetRightMargin(int pixels) { m_iRightMargin = pixels; }
  std::vector<st_TextColor> const& GetColors() const { return m_Colors; }
  void AddColor(int position, playcore::cl_WinColor const& color) {
    m_Colors.push_back({position, color});
  }
  int GetBackgroundNumber() const { return m_iBackgroundNumber; }
  kernel::cl_String const& GetBackground() const { return m_Background; }
  bool IsBackgroundScaled() const { return m_bBackgroundScaled; }
  void SetBackground(int number, kernel::cl_String const& texture, bool scaled) {
    m_iBackgroundNumber = number;
    m_Background = texture;
    m_bBackgroundScaled = scaled;
  }

 private:
  cl_OrvelTextObject(cl_OrvelTextObject const&) = delete;
  cl_OrvelTextObject& operator=(cl_OrvelTextObject const&) = delete;

  kernel::cl_String m_Font;
  std::vector<st_TextColor> m_Colors;
  int m_iAlignment = kKeepAlignment;
  int m_iLeftMargin = kKeepMargin;
  int m_iRightMargin = kKeepMargin;
  int m_iBackgroundNumber = 0;
  kernel::cl_String m_Background;
  bool m_bBackgroundScaled = false;
  std::vector<st_Emotions> m_Emotions;
  float m_fDirectTextFadeoutTime = 0.0f;
  bool m_bFadeoutTimeGiven = false;
};

}  // namespace yarvo::orvelgameobjects
