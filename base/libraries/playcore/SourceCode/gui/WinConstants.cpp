/*
 * Defines the shared default colours. Two of them are not const, so a change to either is seen by
 * all code that reads it afterwards.
 */
#include "playcore/WinConstants.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_WinConstants, cl_Root, 0)

cl_WinColor cl_WinConstants::DEFAULT_COLOR_KEY(0, 255, 0, 255);
cl_WinColor const cl_WinConstants::DEFAULT_COLOR(255, 255, 255, 255);
cl_WinColor cl_WinConstants::DEFAULT_DELIMITER_COLOR(0, 0, 255, 0);
cl_WinColor const cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR(0, 0, 0, 0);
cl_WinColor const cl_WinConstants::DEFAULT_FONT_COLOR(255, 255, 255, 255);

}  // namespace yarvo::playcore
