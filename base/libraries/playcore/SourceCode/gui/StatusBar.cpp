// Status bars: a bar sprite sized by a value between 0 and a maximum.
#include "playcore/StatusBar.h"
#include "Saturate.h"

#include <algorithm>

#include "playcore/Sprite.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_StatusBar, cl_WinContainer, 0)

cl_StatusBar::~cl_StatusBar() { m_spBar = nullptr; }

bool cl_StatusBar::Init(cl_Sprite& bar, float maximum, float current, EN_2DC_ALIGNMENT alignment) {
  bar.SetPosition(0, 0, -1, -1);
  m_spBar = &bar;
  Register(bar, 1, true);
  m_Maximum = maximum;
  m_Alignment = alignment;
  CalcScreenCoordinates(true);
  SetCurrentValue(current);
  return true;
}

void cl_StatusBar::SetBarSprite(cl_Sprite& bar) {
  if (m_spBar == &bar) return;
  if (m_spBar) Unregister(*m_spBar);
  m_spBar = &bar;
  Register(bar, 1, true);
  SetCurrentValue(m_Current);
  bar.SetPosition(0, 0, -1, -1);
}

// A maximum of 0 (or below) leaves no room for a bar: it is shown empty rather than sized by a
// division by zero. A value below 0 shows an empty bar too.
bool cl_StatusBar::SetCurrentValue(float value) {
  if (!m_spBar || !(value <= m_Maximum)) return false;
  CalcScreenCoordinates(true);
  m_Current = value;
  float const ratio = m_Maximum > 0.0f ? std::clamp(value / m_Maximum, 0.0f, 1.0f) : 0.0f;
  cl_WinCoordinates const& area = GetClientAreaPosition();
  if (m_Alignment == EN_ALIGN_HORIZONTAL) {
    m_spBar->SetSize(TruncateToInt(static_cast<float>(area.GetWidth()) * ratio), area.GetHeight());
  } else if (m_Alignment == EN_ALIGN_VERTICAL) {
    m_spBar->SetSize(area.GetWidth(), TruncateToInt(static_cast<float>(area.GetHeight()) * ratio));
  }
  return true;
}

bool cl_StatusBar::SetMaxValue(float maximum) {
  float const previous = m_Maximum;
  m_Maximum = maximum;
  if (SetCurrentValue(m_Current)) return true;
  m_Maximum = previous;
  return false;
}

bool cl_StatusBar::SetValues(float maximum, float value) {
  m_Maximum = maximum;
  return SetCurrentValue(std::min(maximum, value));
}

}  // namespace yarvo::playcore
