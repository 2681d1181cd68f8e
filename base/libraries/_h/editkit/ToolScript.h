// The tool's functions for the editor's code and, through the binding "varnit", for its Lua
// scripts. Each works on the tool registered at "\Tool", which must exist before any is called.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::editkit {

// "\Tool\Selection", or null.
kernel::cl_CoreNode* GetSelection();
// The node's identifier as decimal text; "" for null. The text stays valid until the next call
// of GetNodeID or GetChildIDs.
char const* GetNodeID(kernel::cl_CoreNode* node);
// The identifiers of the node's children, then of its linked core nodes, joined by ","; ""
// for null. Valid as GetNodeID's text.
char const* GetChildIDs(kernel::cl_CoreNode* node);
// Runs the text as it stands (no format expansion) with the tool as this-object. True.
bool DoScriptCommand(char const* text);
bool SetActiveUniqueModule(char const* name);
bool RegisterToolModule(char const* className, char const* moduleName, char const* editorMode,
                        int type, char const* condition, int priority);
bool RegisterToolModule(char const* className, char const* moduleName, char const* editorMode,
                        int type, int priority);
bool RegisterToolModule(char const* className, char const* moduleName, int priority);
bool UpdateRegisteredModules();
bool SetEditorMode(char const* mode);
bool AddExcludedMulti(char const* uniqueModule, char const* module);
bool AddIncludedUnique(char const* uniqueModule, char const* module);
bool BeginUndoSet();
bool EndUndoSet();

// The binding "varnit": the functions above as Lua globals (what RegisterBinding takes).
bool ToolScriptBinding(void* state);

}  // namespace yarvo::editkit
