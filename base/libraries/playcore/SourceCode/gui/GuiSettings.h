// The GUI's settings where the game keeps them: the section "GUI" of the node "\Settings"
// (config.ini's [GUI], then the user's). Private to the GUI.
#pragma once

#include "kernel/Core.h"
#include "kernel/CoreNode.h"

namespace yarvo::playcore {

// False, `value` unchanged, when the game has no such setting.
inline bool GetGuiSetting(char const* key, int& value) {
  kernel::cl_CoreNode* settings = kernel::cl_Core::GetInstance()->FindNode("\\Settings", false);
  kernel::cl_CoreNode* gui = settings ? settings->FindChild("GUI") : nullptr;
  return gui && gui->GetValueInt(key, value);
}

}  // namespace yarvo::playcore
