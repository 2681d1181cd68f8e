// What every part of the world console shares: the output channel and its colours, lines written
// as plain text, names of nodes, and the guard of the commands that change the world.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/CoreNode.h"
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

}  // namespace yarvo::orvelgameobjects::console
