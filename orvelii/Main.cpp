// The program OrvelII: its parameters ("name=value", separated by spaces) become the command line
// the application frame parses; the entry's result is the process's exit code.
#include <string>

#include "orvelii/ProgramEntry.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return yarvo::orvelii::ProgramEntry(line.c_str());
}
