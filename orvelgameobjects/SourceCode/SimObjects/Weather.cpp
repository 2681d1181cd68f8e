/*
 * Holds a weather's start values and checks weather names.
 */
#include "orvelgameobjects/Weather.h"

#include "kernel/FileName.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_Weather, kernel::cl_CoreNode, 0)

float cl_Weather::ms_fSoundVolumeFactor = 1.0f;

// The caller's array must hold at least EN_VALUE_COUNT values, as all of them are copied.
void cl_Weather::SetStartValues(float const values[EN_VALUE_COUNT]) {
  for (int i = 0; i < EN_VALUE_COUNT; ++i) m_StartValues[i] = values[i];
}

// An index out of range gives 0 instead of reading outside the array.
float cl_Weather::GetStartValue(int index) const {
  return index >= 0 && index < EN_VALUE_COUNT ? m_StartValues[index] : 0.0f;
}

bool cl_Weather::IsValidName(char const* name) { return name && kernel::IsPlainFileName(name); }

}  // namespace yarvo::orvelgameobjects
