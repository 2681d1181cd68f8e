// The lines the developer console's channel "Console" received, for the console tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/Log.h"

namespace consoletest {

using namespace yarvo;

// One record of the channel "Console".
struct st_Line {
  std::string m_Text;
  uint32_t m_Colour;
  services::en_LogLevel m_Level;
};

// The texts of the console's records since `capture` was last cleared.
inline std::vector<st_Line> ConsoleLines(services::cl_LogCapture const& capture) {
  std::vector<st_Line> out;
  for (services::st_LogRecord const& record : capture.GetRecords()) {
    if (record.m_Channel == "Console")
      out.push_back({record.m_Text, record.m_Colour, record.m_Level});
  }
  return out;
}
inline std::vector<std::string> Texts(std::vector<st_Line> const& lines) {
  std::vector<std::string> out;
  for (st_Line const& line : lines) out.push_back(line.m_Text);
  return out;
}
// The index of the first text that starts with `prefix`; -1 when none does.
inline int IndexOf(std::vector<std::string> const& texts, std::string const& prefix) {
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace consoletest
