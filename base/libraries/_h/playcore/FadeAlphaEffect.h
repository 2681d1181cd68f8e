// Fades an element's alpha (and its children's) by a delta over a time, in whole alpha steps
// at a steady rate; at the end it may hide the element or put the alpha back. Real time: it
// runs on while the game is paused. The window manager's screen fade is one.
#pragma once

#include "playcore/WinEffect.h"

namespace yarvo::playcore {

class cl_FadeAlphaEffect : public i_WinEffect {
  YARVO_DECLARE_CLASS()

 public:
  cl_FadeAlphaEffect() = default;
  cl_FadeAlphaEffect(int delta, float seconds, bool hideAtEnd, bool restoreAtEnd);
  char const* NameOfClass() const override { return "cl_FadeAlphaEffect"; }
  char const* NameOfBaseClass() const override { return "i_WinEffect"; }

  void ExecuteEffect() override;
  bool Clone(i_WinEffect** out) override;

  // A new delta and time; the next execution starts afresh from the element's alpha then.
  void ResetParams(int delta, float seconds);

 private:
  // Direction and time per alpha unit; a delta of 0 has nothing to do and stops.
  void WorkOutValues();

  float m_Time = 0.0f;
  float m_Interval = 0.0f;
  float m_LastTime = 0.0f;
  // The fade has taken its start alpha (a fade may begin at real time 0).
  bool m_Begun = false;
  int m_Direction = 1;
  short m_StartAlpha = 0;
  bool m_HideAtEnd = false;
  bool m_RestoreAtEnd = false;
  int m_Delta = 0;
};

}  // namespace yarvo::playcore
