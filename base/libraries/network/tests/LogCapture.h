// Records the log lines written while it is alive.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "services/Log.h"

namespace yarvo::network::testing {

// Attaches itself to the log system on construction and detaches on destruction. In between, Write
// stores the text of the records it is handed, and Count and Lines read them back under the same
// mutex, so lines may arrive from another thread meanwhile.
class cl_LogCapture : public services::i_LogModule {
 public:
  cl_LogCapture() { services::cl_LogSystem::GetInstance()->Attach(this); }
  ~cl_LogCapture() override { services::cl_LogSystem::GetInstance()->Detach(this); }
  cl_LogCapture(cl_LogCapture const&) = delete;
  cl_LogCapture& operator=(cl_LogCapture const&) = delete;

  void Write(services::st_LogRecord const& record) override {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Lines.push_back(record.m_Text);
  }
  // Lines that contain `text`.
  int Count(std::string const& text) {
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(std::count_if(m_Lines.begin(), m_Lines.end(), [&](auto const& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  // Returns a copy taken under the lock, so a caller can walk it while lines arrive.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Lines;
  }

 private:
  std::mutex m_Lock;
  std::vector<std::string> m_Lines;
};

}  // namespace yarvo::network::testing
