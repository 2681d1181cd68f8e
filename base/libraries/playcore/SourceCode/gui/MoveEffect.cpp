/*
 * Moves an element to a target position in whole pixels over a given time, alone or together with
 * an alpha fade. The first step measures the distance and works out a time per pixel for each
 * axis; later steps turn the time passed into pixels, and the effect stops once both axes have
 * arrived. The combined effect owns an inner fade and steps it before the shared move. Clones take
 * over the progress as well as the settings, so they continue in the middle of a move.
 */
#include "playcore/MoveEffect.h"
#include "Saturate.h"

#include <cstdlib>

#include "EffectClock.h"
#include "playcore/2DObject.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_MoveEffect, i_WinEffect, 0)
YARVO_IMPLEMENT_CLASS(cl_MoveAndAlphaEffect, cl_MoveEffect, 0)

cl_MoveEffect::cl_MoveEffect(cl_WinCoordinates const& end, float seconds)
    : m_End(end), m_Duration(seconds) {}

// Clearing m_Initialised makes the next step measure again from wherever the element is by then.
// The running state is left alone, so a move under way turns toward the new end.
void cl_MoveEffect::SetParams(cl_WinCoordinates const& end, float seconds) {
  m_End = end;
  m_Duration = seconds;
  m_Initialised = false;
  m_DirectionX = m_DirectionY = 1;
}

void cl_MoveEffect::ExecuteEffect() {
  if (!BeginStep()) return;
  MoveStep();
}

// Needs a BeginStep that returned true in the same call, since the window is used without a check.
// Keeping BeginStep outside lets the combined effect call it once for both the fade and the move.
void cl_MoveEffect::MoveStep() {
  i_2DObject& window = *GetWindow();
  if (!m_Initialised) {
    m_Start = window.GetPosition();
    // Distances in 64 bits: both ends may lie anywhere in int.
    int64_t const dx = int64_t{m_End.GetX()} - m_Start.GetX();
    int64_t const dy = int64_t{m_End.GetY()} - m_Start.GetY();
    m_DirectionX = dx < 0 ? -1 : 1;
    m_DirectionY = dy < 0 ? -1 : 1;
    // Both axes share the duration: 100 pixels across and 50 down in 2 seconds give 0.02 and 0.04
    // seconds per pixel, so they arrive at about the same time.
    m_IntervalX = dx != 0 ? m_Duration / static_cast<float>(std::abs(dx)) : 0.0f;
    m_IntervalY = dy != 0 ? m_Duration / static_cast<float>(std::abs(dy)) : 0.0f;
    m_LastX = m_LastY = effectclock::RealTime();
    m_Initialised = true;
  }
  // Starts from the current rectangle, so the element keeps its size; the width and height of
  // m_End play no part.
  cl_WinCoordinates rect = window.GetPosition();
  bool const xDone = CalcX(rect);
  bool const yDone = CalcY(rect);
  window.SetPosition(rect);
  // Stop comes last, with the final position already set, and nothing of the effect is used after
  // it.
  if (xDone && yDone) Stop();
}

bool cl_MoveEffect::CalcX(cl_WinCoordinates& rect) {
  int x = rect.GetX();
  bool const done = CalcAxis(x, m_End.GetX(), m_DirectionX, m_IntervalX, m_LastX);
  rect.SetX(x);
  return done;
}

bool cl_MoveEffect::CalcY(cl_WinCoordinates& rect) {
  int y = rect.GetY();
  bool const done = CalcAxis(y, m_End.GetY(), m_DirectionY, m_IntervalY, m_LastY);
  rect.SetY(y);
  return done;
}

bool cl_MoveEffect::CalcAxis(int& value, int end, int direction, float interval, float& last) {
  if (value == end) return true;
  // No time per pixel (a duration of 0, or an axis with no distance at the start that another
  // party moved since): there is nothing to divide by, so the axis goes to its end at once.
  if (interval <= 0.0f) {
    value = end;
    return true;
  }
  float const now = effectclock::RealTime();
  // The time left over below a whole pixel is dropped: last becomes now.
  int const n = effectclock::WholeSteps(now - last, interval);
  // last stays as it is, so frames shorter than one pixel's time add up until a whole pixel is
  // due.
  if (n < 1) return false;
  value = SaturatedAdd(value, n * direction);
  // A long frame can step past the end; the position is then set to the end itself.
  if ((direction > 0 && value >= end) || (direction < 0 && value <= end)) {
    value = end;
    return true;
  }
  last = now;
  return false;
}

void cl_MoveEffect::CopyMoveInto(cl_MoveEffect& copy) const {
  copy.m_Start = m_Start;
  copy.m_End = m_End;
  copy.m_Duration = m_Duration;
  copy.m_Initialised = m_Initialised;
  copy.m_DirectionX = m_DirectionX;
  copy.m_DirectionY = m_DirectionY;
  copy.m_IntervalX = m_IntervalX;
  copy.m_IntervalY = m_IntervalY;
  copy.m_LastX = m_LastX;
  copy.m_LastY = m_LastY;
  copy.m_Running = m_Running;
}

bool cl_MoveEffect::Clone(i_WinEffect** out) {
  cl_MoveEffect* copy = CloneTarget<cl_MoveEffect>(out);
  if (!copy) return false;
  CopyMoveInto(*copy);
  return true;
}

// ---- move and alpha ----

cl_MoveAndAlphaEffect::cl_MoveAndAlphaEffect(cl_WinCoordinates const& end, int alphaDelta,
                                             float seconds)
    : cl_MoveEffect(end, seconds),
      m_pFade(new (std::nothrow) cl_FadeAlphaEffect(alphaDelta, seconds, false, false)) {}

void cl_MoveAndAlphaEffect::ExecuteEffect() {
  if (!BeginStep()) return;
  if (m_pFade) {
    if (!m_FadeStarted) {
      m_pFade->Init(*GetWindow());
      m_pFade->Start();
      m_FadeStarted = true;
    } else if (m_pFade->GetWindow() != GetWindow()) {
      // A clone's inner fade goes on with the clone's element.
      m_pFade->Init(*GetWindow());
    }
    // The fade steps before the move because MoveStep may stop the whole effect; the last frame
    // thus still gets its fade step.
    m_pFade->ExecuteEffect();
  }
  MoveStep();
}

bool cl_MoveAndAlphaEffect::Clone(i_WinEffect** out) {
  cl_MoveAndAlphaEffect* copy = CloneTarget<cl_MoveAndAlphaEffect>(out);
  if (!copy) return false;
  CopyMoveInto(*copy);
  // The target may already hold a fade of its own. If cloning the fade fails, the copy has none
  // and just moves, and the clone still counts as a success.
  copy->m_pFade.reset();
  if (m_pFade) {
    i_WinEffect* fade = nullptr;
    if (m_pFade->Clone(&fade)) copy->m_pFade.reset(static_cast<cl_FadeAlphaEffect*>(fade));
  }
  copy->m_FadeStarted = m_FadeStarted;
  return true;
}

}  // namespace yarvo::playcore
