// Where the maths types report misuse: a warning on the log's channel "maths".
#pragma once

#include "services/Log.h"

namespace yarvo::services::maths_detail {

inline void Warn(char const* text) {
  cl_LogSystem::GetInstance()->LogText("maths", EN_LOG_MESSAGE_WARNING, text);
}

}  // namespace yarvo::services::maths_detail
