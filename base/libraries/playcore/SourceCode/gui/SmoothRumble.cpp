#include "playcore/SmoothRumble.h"
#include "Saturate.h"

#include <cmath>

#include "EffectClock.h"
#include "playcore/2DObject.h"
#include "playcore/MoveEffect.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SmoothRumble, i_WinEffect, 0)
YARVO_IMPLEMENT_CLASS(cl_MoveAlphaAndRumbleCallback, i_WinEffectCallback, 0)
YARVO_IMPLEMENT_CLASS(cl_MoveAlphaAndRumble, cl_Root, 0)

namespace {
constexpr float kTwoPi = 6.2831855f;
}

cl_SmoothRumble::cl_SmoothRumble(cl_WinCoordinates const& amplitude, float seconds, short count)
    : m_Time(seconds), m_Amplitude(amplitude), m_Count(count) {}

void cl_SmoothRumble::ExecuteEffect() {
  if (!BeginStep()) return;
  // No swings: there is no period to divide by, and nothing to do.
  if (m_Count == 0) {
    Stop();
    return;
  }
  i_2DObject& window = *GetWindow();
  float const now = effectclock::RealTime();
  if (!m_Initialised) {
    m_Period = m_Time / static_cast<float>(m_Count);
    m_AngularSpeed = m_Period != 0.0f ? kTwoPi / m_Period : 0.0f;
    m_StartTime = now;
    m_Origin = window.GetPosition();
    m_Initialised = true;
  }
  // Also the end of a rumble of no time, before anything divides by it.
  if (now >= m_StartTime + m_Time) {
    window.SetPosition(m_Origin);
    Stop();
    return;
  }
  float const t = now - m_StartTime;
  float const f = (m_Time - t) / m_Time * std::sin(t * m_AngularSpeed);
  int const ox = TruncateToInt(static_cast<float>(m_Amplitude.GetX()) * f);
  int const oy = TruncateToInt(static_cast<float>(m_Amplitude.GetY()) * f);
  window.SetPosition(cl_WinCoordinates(SaturatedAdd(m_Origin.GetX(), ox),
                                       SaturatedAdd(m_Origin.GetY(), oy), m_Origin.GetWidth(),
                                       m_Origin.GetHeight()));
}

bool cl_SmoothRumble::Clone(i_WinEffect** out) {
  cl_SmoothRumble* copy = CloneTarget<cl_SmoothRumble>(out);
  if (!copy) return false;
  copy->m_Time = m_Time;
  copy->m_StartTime = m_StartTime;
  copy->m_Period = m_Period;
  copy->m_AngularSpeed = m_AngularSpeed;
  copy->m_Amplitude = m_Amplitude;
  copy->m_Origin = m_Origin;
  copy->m_Count = m_Count;
  copy->m_Initialised = m_Initialised;
  copy->m_Running = m_Running;
  return true;
}

// ---- the two-stage chain ----

void cl_MoveAlphaAndRumbleCallback::EffectStoped(i_2DObject& window) {
  if (!m_pRumble) return;
  // Setting the rumble removes the first stage, which may delete this callback with it: the
  // rumble leaves first and nothing of this object is touched afterwards.
  cl_SmoothRumble* rumble = m_pRumble.release();
  window.SetEffect(*rumble, true);
  window.StartEffect();
}

cl_MoveAlphaAndRumble::cl_MoveAlphaAndRumble(i_2DObject& window, cl_WinCoordinates const& end,
                                             short alphaDelta, float moveSeconds,
                                             float rumbleSeconds, float amplitude, short count)
    : m_End(end),
      m_AlphaDelta(alphaDelta),
      m_Count(count),
      m_MoveTime(moveSeconds),
      m_RumbleTime(rumbleSeconds),
      m_Amplitude(amplitude),
      m_pWindow(&window) {}

cl_MoveAlphaAndRumble::~cl_MoveAlphaAndRumble() {
  if (m_HandedOver) return;
  delete m_pFirstStage;
  delete m_pRumble;
}

void cl_MoveAlphaAndRumble::SetUp() {
  if (m_Initialised || !m_pWindow) return;
  m_pFirstStage = new cl_MoveAndAlphaEffect(m_End, m_AlphaDelta, m_MoveTime);
  cl_WinCoordinates const& from = m_pWindow->GetPosition();
  int64_t const dx = int64_t{m_End.GetX()} - from.GetX();
  int64_t const dy = int64_t{m_End.GetY()} - from.GetY();
  // In double: the squares of distances across all of int do not fit 64 bits.
  float const distance =
      static_cast<float>(std::sqrt(static_cast<double>(dx) * static_cast<double>(dx) +
                                   static_cast<double>(dy) * static_cast<double>(dy)));
  // A move of no distance has no direction to rumble along: the amplitude is zero.
  float const k = distance > 0.0f ? m_Amplitude / distance : 0.0f;
  int const ax = dx == 0 ? 0 : TruncateToInt(static_cast<float>(dx) * k);
  int const ay = dy == 0 ? 0 : TruncateToInt(static_cast<float>(dy) * k);
  m_pRumble = new cl_SmoothRumble(cl_WinCoordinates(ax, ay, 0, 0), m_RumbleTime, m_Count);
  m_Initialised = true;
}

cl_SmoothRumble* cl_MoveAlphaAndRumble::GetEffect() {
  SetUp();
  return m_pRumble;
}

void cl_MoveAlphaAndRumble::ExecuteEffect() {
  SetUp();
  if (!m_Initialised || m_HandedOver) return;
  m_HandedOver = true;
  m_pWindow->SetEffect(*m_pFirstStage, true);
  m_pFirstStage->SetWinEffectCallback(new cl_MoveAlphaAndRumbleCallback(m_pRumble), true);
  m_pWindow->StartEffect();
}

}  // namespace yarvo::playcore
