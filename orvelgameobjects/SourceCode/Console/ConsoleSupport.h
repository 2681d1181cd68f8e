// What every part of the world console shares: the output channel and its colours, lines written
// as plain text, names of nodes, and the guard of the commands that change the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/CoreNode.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "playcore/SimObject.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects::console {

inline constexpr char const* kChannel = "Console";
inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kOrange = 0xFFA500;

inline services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// A line composed from names and world texts: written as it stands, never as a format.
inline void Text(std::string const& text, uint32_t colour = 0) {
  Log().LogText(kChannel, colour, text.c_str());
}

inline char const* NameOf(kernel::cl_CoreNode const* node) {
  char const* name = node ? node->GetName() : nullptr;
  return name ? name : "(null)";
}

inline void ErrorLine(char const* text) {
  Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "%s", text);
}

using t_Targets = std::vector<playcore::cl_SimObject*>;

// The objects a command acts on (the ID argument's or the selection); none: the command's own
// error line and false.
inline bool TargetsOrError(cl_OrvelConsole& console, kernel::cl_CoreNode const& args,
                           char const* idArg, char const* emptyLine, t_Targets& out) {
  console.GetTargetObjects(args, idArg, out);
  if (!out.empty()) return true;
  ErrorLine(emptyLine);
  return false;
}

// The targets that are of the class, in order.
template <class T>
std::vector<T*> OfClass(t_Targets const& targets) {
  std::vector<T*> out;
  for (playcore::cl_SimObject* target : targets) {
    if (auto* typed = yarvo::DynamicCast<T>(target)) out.push_back(typed);
  }
  return out;
}

}  // namespace yarvo::orvelgameobjects::console
