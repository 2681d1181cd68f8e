// The library's one road to the log: lines carry the channel and level tags the log system reads.
#pragma once

namespace yarvo::shellkit {

enum en_FrameLogLevel { EN_FRAMELOG_INFO, EN_FRAMELOG_WARNING, EN_FRAMELOG_ERROR };

// printf-style; the text is one line with its tags ("@subsystem #E cl_WinApplication ...").
void FrameLog(en_FrameLogLevel level, char const* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace yarvo::shellkit
