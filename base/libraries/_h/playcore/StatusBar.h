// A progress bar: a container whose bar sprite is sized by a value between 0 and a maximum,
// across (EN_ALIGN_HORIZONTAL) or upward in height (EN_ALIGN_VERTICAL).
#pragma once

#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_Sprite;

class cl_StatusBar : public cl_WinContainer {
  YARVO_DECLARE_CLASS()

 public:
  cl_StatusBar() = default;
  cl_StatusBar(int x, int y, int width, int height) : cl_WinContainer(x, y, width, height) {}
  ~cl_StatusBar() override;

  char const* NameOfClass() const override { return "cl_StatusBar"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  // Places the bar at (0, 0) inside, registers it and shows `current`; true.
  virtual bool Init(cl_Sprite& bar, float maximum, float current, EN_2DC_ALIGNMENT alignment);
  void SetBarSprite(cl_Sprite& bar);
  cl_Sprite* GetBarSprite() const { return m_spBar; }
  // False, with nothing changed, for a value above the maximum (or NaN) or without a bar.
  bool SetCurrentValue(float value);
  // False, keeping the old maximum, when the current value no longer fits.
  bool SetMaxValue(float maximum);
  // The value is clamped to the maximum.
  bool SetValues(float maximum, float value);
  float GetCurrentValue() const { return m_Current; }
  float GetMaxValue() const { return m_Maximum; }

 private:
  cl_SmartPointer<cl_Sprite> m_spBar;
  float m_Maximum = 0.0f;
  float m_Current = 0.0f;
  EN_2DC_ALIGNMENT m_Alignment = EN_ALIGN_LEFT;
};

}  // namespace yarvo::playcore
