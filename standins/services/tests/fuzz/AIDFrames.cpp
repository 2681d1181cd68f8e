// Bytes from a debugging tool: the debug network's frame reader, frame after frame, and the
// channels that parse a frame's body: "Tree" (a node path), "Console" (a command line) and
// "Log" (a channel filter).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "services/AIDConsole.h"
#include "services/AIDNetwork.h"
#include "services/AIDTreeController.h"
#include "services/Log2Net.h"

using namespace yarvo;
using namespace yarvo::services;

namespace {

// A small tree for the paths to find: \Game\World with a property.
bool MakeTree() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  auto* game = new kernel::cl_CoreNode("Game");
  auto* world = new kernel::cl_CoreNode("World");
  world->SetValueInt("Year", 1400);
  game->AddChild(*world);
  return core->RegisterNode(*game, "\\Game");
}

void Body(st_AIDFrame const& frame) {
  if (frame.channel == "Tree") {
    std::string answer;
    cl_AIDTreeController::BuildAnswer(frame.body, frame.size, answer);
  } else if (frame.channel == "Console") {
    std::string const line(reinterpret_cast<char const*>(frame.body), frame.size);
    std::string name;
    std::vector<st_ConsoleToken> args;
    size_t extra = 0;
    cl_AIDConsole::SplitLine(line.c_str(), name, args, extra);
  } else if (frame.channel == "Log") {
    std::vector<std::string> names;
    cl_Log2Net::ParseFilter(frame.body, frame.size, names);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static bool const made = MakeTree();
  (void)made;
  size_t offset = 0;
  while (offset < size) {
    st_AIDFrame frame;
    long const used = ReadAIDFrame(data + offset, size - offset, frame);
    if (used <= 0) break;
    if (frame.size > 0) {
      volatile uint8_t last = frame.body[frame.size - 1];  // the body lies within the input
      (void)last;
    }
    Body(frame);
    offset += static_cast<size_t>(used);
  }
  return 0;
}
