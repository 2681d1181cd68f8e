// A colour with alpha, passed by value through the GUI toolkit. It never clamps: keeping the
// channels within 0..255 is the business of whoever sets them.
#pragma once

#include <cstdint>

#include "kernel/Root.h"

namespace yarvo::playcore {

class cl_WinColor : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  // Opaque white.
  cl_WinColor() = default;
  // The alpha is kept in 32 bits, widened with its sign.
  cl_WinColor(short red, short green, short blue, short alpha)
      : m_Red(red), m_Green(green), m_Blue(blue), m_Alpha(alpha) {}
  // Red, green, blue, alpha from the four bytes, each widened with its sign.
  explicit cl_WinColor(signed char const* bytes);
  // Red in the most significant byte, alpha in the least.
  explicit cl_WinColor(unsigned int packed);
  cl_WinColor(cl_WinColor const& other) = default;
  cl_WinColor& operator=(cl_WinColor const& other) = default;
  ~cl_WinColor() override = default;

  char const* NameOfClass() const override { return "cl_WinColor"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  void Set(short red, short green, short blue, short alpha);
  // The four bytes, each taken as 0..255.
  void Set(unsigned char const* bytes);

  short GetRed() const { return m_Red; }
  short GetGreen() const { return m_Green; }
  short GetBlue() const { return m_Blue; }
  int GetAlpha() const { return m_Alpha; }
  void SetRed(short red) { m_Red = red; }
  void SetGreen(short green) { m_Green = green; }
  void SetBlue(short blue) { m_Blue = blue; }
  void SetAlpha(int alpha) { m_Alpha = alpha; }

  bool Compare(cl_WinColor const& other) const;
  bool operator==(cl_WinColor const& other) const { return Compare(other); }
  bool operator!=(cl_WinColor const& other) const { return !Compare(other); }
  using cl_Root::operator==;
  using cl_Root::operator!=;

 private:
  int16_t m_Red = 255;
  int16_t m_Green = 255;
  int16_t m_Blue = 255;
  int32_t m_Alpha = 255;
};

}  // namespace yarvo::playcore
