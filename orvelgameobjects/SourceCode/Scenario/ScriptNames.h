// Quest, mission and cutscene names come from scripts and savegames: they stay plain under
// their folders.
#pragma once

#include <string>

#include "kernel/FileName.h"
#include "kernel/String.h"

namespace yarvo::orvelgameobjects {

// `name` with "\" made "/"; false (out untouched) for a name that could leave its folder
// (absolute, a drive, a ".." part) or an empty one.
inline bool MakePlainScriptName(char const* name, std::string& out) {
  if (!name) return false;
  std::string plain(name);
  for (char& c : plain) {
    if (c == '\\') c = '/';
  }
  if (!kernel::IsConfinedPath(plain)) return false;
  out = std::move(plain);
  return true;
}

}  // namespace yarvo::orvelgameobjects
