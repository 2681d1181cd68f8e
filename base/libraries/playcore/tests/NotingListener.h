// A window's action listener for the GUI input tests: notes each press, double click, release
// and key it is given as "<name> <what>" in a log the test keeps, and says it handled it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "playcore/EventListener.h"

namespace guitest {

class cl_NotingListener : public yarvo::playcore::i_ActionEventListener {
 public:
  cl_NotingListener(std::string name, std::vector<std::string>& log)
      : m_Name(std::move(name)), m_Log(log) {}
  bool WM_ButtonPressed(int, int, int, int) override { return Note("pressed"); }
  bool WM_Doubleklick(int, int, int, int) override { return Note("double"); }
  bool WM_ButtonReleased(int, int, int, int) override { return Note("released"); }
  bool WM_KeyDown(int key) override { return Note("key " + std::to_string(key)); }

 private:
  bool Note(std::string const& what) {
    m_Log.push_back(m_Name + " " + what);
    return true;
  }
  std::string m_Name;
  std::vector<std::string>& m_Log;
};

}  // namespace guitest
