/*
 * Life cycle of a window effect and its reports to a callback. Start and Stop switch the running
 * flag, BeginStep tells whether a step may go on, and otherwise ends the effect through
 * ExecuteEffect, which marks it finished and reports the stop. Reports need both a callback and a
 * window.
 */
#include "playcore/WinEffect.h"

#include "playcore/2DObject.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(i_WinEffectCallback, cl_Root, 0)
YARVO_IMPLEMENT_INTERFACE(i_WinEffect, cl_Root, 0)
YARVO_IMPLEMENT_CLASS(cl_RemoveEffectCallback, i_WinEffectCallback, 0)

i_WinEffect::~i_WinEffect() {
  if (m_OwnsCallback) delete m_pCallback;
}

void i_WinEffect::Start() {
  m_Running = true;
  if (m_pCallback && m_pWindow) m_pCallback->EffectStarted(*m_pWindow);
}

void i_WinEffect::Stop() {
  m_Running = false;
  // A listed effect does not report here; the next BeginStep finds it no longer running and
  // reports then.
  if (m_InList) return;
  if (m_pCallback && m_pWindow) m_pCallback->EffectStoped(*m_pWindow);
}

void i_WinEffect::SetWinEffectCallback(i_WinEffectCallback* callback, bool owns) {
  // Setting the same callback again must not delete it, since it stays in use.
  if (m_OwnsCallback && m_pCallback != callback) delete m_pCallback;
  m_pCallback = callback;
  m_OwnsCallback = callback && owns;
}

void i_WinEffect::ExecuteEffect() {
  m_Finished = true;
  if (m_pCallback && m_pWindow) m_pCallback->EffectStoped(*m_pWindow);
}

bool i_WinEffect::BeginStep() {
  if (m_Running && m_pWindow) return true;
  // The qualified call bypasses virtual dispatch, so an override in a derived class is not run.
  i_WinEffect::ExecuteEffect();
  return false;
}

void cl_RemoveEffectCallback::EffectStoped(i_2DObject& window) { window.RemoveEffect(false); }

}  // namespace yarvo::playcore
