// The game's script API: the global functions and constants through which the game's scripts
// (campaigns, measures, towns, weathers) reach the game objects. The program registers the
// binding with the script manager as "orvelgameobjects", after the framework's "playcore", so a
// name both define is this library's. The functions are tables of the script frame
// (orvelgameobjects/ScriptFrame.h), one per sub-binding, registered in a fixed order.
#pragma once

#include <span>

#include "orvelgameobjects/ScriptFrame.h"

namespace yarvo::orvelgameobjects {

// Registers on the Lua state `L`, in this order: the package (user types "cl_MeasureSimObject"
// and "cl_Building", the constants, the embedded wrapper functions), then the sub-bindings of
// GetScriptBindings(). True.
bool OrvelGameObjects_ScriptBinding(void* L);

namespace script {

// A sub-binding: its name and its function table.
struct st_SubBinding {
  char const* m_Name;
  std::span<st_Function const> m_Functions;
};

// The sub-bindings in the order they are registered: "building", "weather", "camera",
// "office", "main"; a later one's name replaces an earlier one's.
std::span<st_SubBinding const> GetScriptBindings();

struct st_Constant {
  char const* m_Name;
  int m_Value;
};

// The package's global number constants, in the order they are set.
std::span<st_Constant const> GetScriptConstants();

// Empties the shared argument list (at library exit).
void ClearSharedArguments();

}  // namespace script

}  // namespace yarvo::orvelgameobjects
