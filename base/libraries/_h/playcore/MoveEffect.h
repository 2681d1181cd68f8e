// Effects that move an element: a straight move to a point at a steady pixel rate per axis, and
// the same move with an alpha fade beside it (the scroll container's slides). They read the
// kernel timer's real time, so they run on while the game is paused.
#pragma once

#include <memory>

#include "playcore/FadeAlphaEffect.h"
#include "playcore/WinCoordinates.h"
#include "playcore/WinEffect.h"

namespace yarvo::playcore {

class cl_MoveEffect : public i_WinEffect {
  YARVO_DECLARE_CLASS()

 public:
  cl_MoveEffect() = default;
  // Only the end's x and y are used: the element keeps its own size.
  cl_MoveEffect(cl_WinCoordinates const& end, float seconds);
  char const* NameOfClass() const override { return "cl_MoveEffect"; }
  char const* NameOfBaseClass() const override { return "i_WinEffect"; }

  void ExecuteEffect() override;
  bool Clone(i_WinEffect** out) override;

  // A new end and duration; the next execution starts from where the element then stands.
  void SetParams(cl_WinCoordinates const& end, float seconds);
  cl_WinCoordinates const& GetEndPoint() const { return m_End; }
  // Advance one axis of the rectangle; true when that axis is at its end.
  bool CalcX(cl_WinCoordinates& rect);
  bool CalcY(cl_WinCoordinates& rect);

 protected:
  // The move's part of a step: captures the start on the first, then moves, stopping at the end.
  void MoveStep();
  void CopyMoveInto(cl_MoveEffect& copy) const;

 private:
  // One axis: where it is, where it goes, and its time per pixel.
  static bool CalcAxis(int& value, int end, int direction, float interval, float& last);

  cl_WinCoordinates m_Start;
  cl_WinCoordinates m_End;
  bool m_Initialised = false;
  float m_Duration = 0.0f;
  int m_DirectionX = 1;
  int m_DirectionY = 1;
  float m_IntervalX = 0.0f;
  float m_IntervalY = 0.0f;
  float m_LastX = 0.0f;
  float m_LastY = 0.0f;
};

// A move with an alpha fade of the same duration beside it; the effect ends with the move.
class cl_MoveAndAlphaEffect : public cl_MoveEffect {
  YARVO_DECLARE_CLASS()

 public:
  // Without an inner fade: it only moves.
  cl_MoveAndAlphaEffect() = default;
  cl_MoveAndAlphaEffect(cl_WinCoordinates const& end, int alphaDelta, float seconds);
  char const* NameOfClass() const override { return "cl_MoveAndAlphaEffect"; }
  char const* NameOfBaseClass() const override { return "cl_MoveEffect"; }

  void ExecuteEffect() override;
  bool Clone(i_WinEffect** out) override;

 private:
  std::unique_ptr<cl_FadeAlphaEffect> m_pFade;
  bool m_FadeStarted = false;
};

}  // namespace yarvo::playcore
