/*
 * Fills and compares colours made of red, green, blue and alpha, taken from four numbers, from
 * four bytes in that order, or from one packed integer.
 */
#include "playcore/WinColor.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_WinColor, cl_Root, 0)

cl_WinColor::cl_WinColor(signed char const* bytes)
    : m_Red(bytes[0]), m_Green(bytes[1]), m_Blue(bytes[2]), m_Alpha(bytes[3]) {}

// Red sits in the top byte and alpha in the lowest: 0xFF800040 gives red 255, green 128, blue 0
// and alpha 64.
cl_WinColor::cl_WinColor(unsigned int packed)
    : m_Red(static_cast<int16_t>((packed >> 24) & 0xFF)),
      m_Green(static_cast<int16_t>((packed >> 16) & 0xFF)),
      m_Blue(static_cast<int16_t>((packed >> 8) & 0xFF)),
      m_Alpha(static_cast<int32_t>(packed & 0xFF)) {}

void cl_WinColor::Set(short red, short green, short blue, short alpha) {
  m_Red = red;
  m_Green = green;
  m_Blue = blue;
  m_Alpha = alpha;
}

void cl_WinColor::Set(unsigned char const* bytes) {
  m_Red = bytes[0];
  m_Green = bytes[1];
  m_Blue = bytes[2];
  m_Alpha = bytes[3];
}

bool cl_WinColor::Compare(cl_WinColor const& other) const {
  return m_Red == other.m_Red && m_Green == other.m_Green && m_Blue == other.m_Blue &&
         m_Alpha == other.m_Alpha;
}

}  // namespace yarvo::playcore
