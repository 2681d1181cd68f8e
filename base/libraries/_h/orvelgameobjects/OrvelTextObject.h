// The text object the game's text parser makes of every resolved text: beside the text system's
// own fields it records what the text's commands ask for. So far that is the text's own fade-out
// time, which the world's dialog timing reads; the formatting and the emotions complete it.
#pragma once

#include <vector>

#include "kernel/UnicodeString.h"
#include "playcore/TextSystem.h"

namespace yarvo::orvelgameobjects {

// One emote of a spoken text: its start in seconds from the text's beginning and its name.
struct st_Emotions {
  float m_Time = 0.0f;
  kernel::cl_UnicodeString m_Name;
};

class cl_OrvelTextObject : public playcore::i_TextObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_OrvelTextObject() = default;
  ~cl_OrvelTextObject() override = default;
  char const* NameOfClass() const override { return "cl_OrvelTextObject"; }
  char const* NameOfBaseClass() const override { return "i_TextObject"; }

  // No formatting is recorded yet: the label stays as it is.
  bool FormatTextLabel(playcore::cl_WinLabel&) override { return true; }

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
  // The text's emotes in order of time.
  std::vector<st_Emotions> const* GetEmotions() const { return &m_Emotions; }
  // Appends one emote; the parser adds them in text order.
  void AddEmotion(float time, kernel::cl_UnicodeString const& name) { m_Emotions.push_back({time, name}); }

 private:
  cl_OrvelTextObject(cl_OrvelTextObject const&) = delete;
  cl_OrvelTextObject& operator=(cl_OrvelTextObject const&) = delete;

  float m_fDirectTextFadeoutTime = 0.0f;
  bool m_bFadeoutTimeGiven = false;
  std::vector<st_Emotions> m_Emotions;
};

}  // namespace yarvo::orvelgameobjects
