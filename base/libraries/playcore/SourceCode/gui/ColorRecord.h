// A colour as layout records of buttons hold it: red, green and blue as shorts, alpha as an int.
#pragma once

#include "kernel/SerializeStream.h"
#include "playcore/WinColor.h"

namespace yarvo::playcore {

inline void WriteColorRecord(kernel::cl_SerializeStream& stream, cl_WinColor const& colour) {
  stream << colour.GetRed() << colour.GetGreen() << colour.GetBlue() << colour.GetAlpha();
}

inline cl_WinColor ReadColorRecord(kernel::cl_SerializeStream& stream) {
  short red = 0, green = 0, blue = 0;
  int alpha = 0;
  stream >> red >> green >> blue >> alpha;
  cl_WinColor colour(red, green, blue, 0);
  colour.SetAlpha(alpha);
  return colour;
}

}  // namespace yarvo::playcore
