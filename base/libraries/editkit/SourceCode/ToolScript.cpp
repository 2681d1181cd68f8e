// The tool's free functions and the binding "varnit" that gives them to the editor's scripts.
#include "editkit/ToolScript.h"

#include <string>

#include "editkit/Tool.h"
#include "kernel/Core.h"
#include "services/Log.h"
#include "shellkit/ScriptBinding.h"

extern "C" {
#include "tolua++.h"
}

namespace yarvo::editkit {

namespace {

using shellkit::cl_ScriptCall;
using shellkit::kScriptNumber;
using shellkit::kScriptString;
using shellkit::ScriptObject;
using shellkit::st_ScriptGlobal;

// The editor registers the tool before any of its scripts or functions run: a missing node ends
// the process; a node of another class there is refused by every function with a log line.
cl_Tool* Tool() {
  auto* tool =
      yarvo::DynamicCast<cl_Tool>(kernel::cl_Core::GetInstance()->FindNode("\\Tool", true));
  if (!tool) services::cl_LogSystem::GetInstance()->LogError("#E editkit : \\Tool is no cl_Tool");
  return tool;
}

// Runs `work` on the tool; false when there is none to run it on.
template <class Work>
bool WithTool(Work&& work) {
  cl_Tool* tool = Tool();
  if (tool) work(*tool);
  return tool != nullptr;
}

// The one text GetNodeID and GetChildIDs hand out.
std::string& IDText() {
  static std::string text;
  return text;
}

void AppendID(std::string& text, int id) {
  if (!text.empty()) text += ',';
  text += std::to_string(id);
}

}  // namespace

kernel::cl_CoreNode* GetSelection() {
  if (!Tool()) return nullptr;
  return kernel::cl_Core::GetInstance()->FindNode("\\Tool\\Selection");
}

char const* GetNodeID(kernel::cl_CoreNode* node) {
  std::string& text = IDText();
  text.clear();
  if (node) text = std::to_string(node->GetUniqueID());
  return text.c_str();
}

char const* GetChildIDs(kernel::cl_CoreNode* node) {
  std::string& text = IDText();
  text.clear();
  if (!node) return text.c_str();
  for (int i = 0; i < node->GetChildCnt(); ++i)
    if (kernel::cl_CoreNode* child = node->GetChildAt(i)) AppendID(text, child->GetUniqueID());
  for (int i = 0; i < node->GetLinkCnt(); ++i)
    if (auto* link = yarvo::DynamicCast<kernel::cl_CoreNode>(node->GetLinkAt(i)))
      AppendID(text, link->GetUniqueID());
  return text.c_str();
}

bool DoScriptCommand(char const* text) {
  cl_Tool* tool = Tool();
  return tool && tool->RunScriptText(text);
}

bool SetActiveUniqueModule(char const* name) {
  return WithTool([&](cl_Tool& tool) { tool.SetActiveUniqueModule(name); });
}

bool RegisterToolModule(char const* className, char const* moduleName, char const* editorMode,
                        int type, char const* condition, int priority) {
  return WithTool([&](cl_Tool& tool) {
    tool.RegisterToolModule(className, moduleName, editorMode, type, condition, priority);
  });
}

bool RegisterToolModule(char const* className, char const* moduleName, char const* editorMode,
                        int type, int priority) {
  return RegisterToolModule(className, moduleName, editorMode, type, nullptr, priority);
}

bool RegisterToolModule(char const* className, char const* moduleName, int priority) {
  return RegisterToolModule(className, moduleName, "", EN_TOOLMODULE_ALWAYS, nullptr, priority);
}

bool UpdateRegisteredModules() {
  return WithTool([&](cl_Tool& tool) { tool.UpdateRegisteredModules(); });
}

bool SetEditorMode(char const* mode) {
  return WithTool([&](cl_Tool& tool) { tool.SetEditorMode(mode); });
}

bool AddExcludedMulti(char const* uniqueModule, char const* module) {
  return WithTool([&](cl_Tool& tool) { tool.AddExcludedMulti(uniqueModule, module); });
}

bool AddIncludedUnique(char const* uniqueModule, char const* module) {
  return WithTool([&](cl_Tool& tool) { tool.AddIncludedUnique(uniqueModule, module); });
}

bool BeginUndoSet() {
  return WithTool([&](cl_Tool& tool) { tool.BeginUndoSet(); });
}

bool EndUndoSet() {
  return WithTool([&](cl_Tool& tool) { tool.EndUndoSet(); });
}

// ---- the binding

namespace {

kernel::cl_CoreNode* NodeArg(cl_ScriptCall& call, int index) {
  return yarvo::DynamicCast<kernel::cl_CoreNode>(call.GetObject(index));
}

void ScriptGetSelection(cl_ScriptCall& call) { call.PushObject(GetSelection(), "cl_CoreNode"); }
void ScriptGetNodeID(cl_ScriptCall& call) { call.PushString(GetNodeID(NodeArg(call, 1))); }
void ScriptGetChildIDs(cl_ScriptCall& call) { call.PushString(GetChildIDs(NodeArg(call, 1))); }
void ScriptDoScriptCommand(cl_ScriptCall& call) {
  call.PushBoolean(DoScriptCommand(call.GetString(1)));
}
void ScriptSetActiveUniqueModule(cl_ScriptCall& call) {
  call.PushBoolean(SetActiveUniqueModule(call.GetString(1)));
}
// (className, moduleName, editorMode, type, condition [, priority])
void ScriptRegisterWithCondition(cl_ScriptCall& call) {
  int const priority = lua_gettop(call.GetState()) >= 6 ? call.GetInt(6) : 0;
  call.PushBoolean(RegisterToolModule(call.GetString(1), call.GetString(2), call.GetString(3),
                                      call.GetInt(4), call.GetString(5), priority));
}
// (className, moduleName, editorMode, type [, priority])
void ScriptRegisterInMode(cl_ScriptCall& call) {
  int const priority = lua_gettop(call.GetState()) >= 5 ? call.GetInt(5) : 0;
  call.PushBoolean(RegisterToolModule(call.GetString(1), call.GetString(2), call.GetString(3),
                                      call.GetInt(4), priority));
}
// (className, moduleName [, priority])
void ScriptRegisterAlways(cl_ScriptCall& call) {
  int const priority = lua_gettop(call.GetState()) >= 3 ? call.GetInt(3) : 0;
  call.PushBoolean(RegisterToolModule(call.GetString(1), call.GetString(2), priority));
}
void ScriptUpdateRegisteredModules(cl_ScriptCall& call) {
  call.PushBoolean(UpdateRegisteredModules());
}
void ScriptSetEditorMode(cl_ScriptCall& call) {
  call.PushBoolean(SetEditorMode(call.GetString(1)));
}
void ScriptAddExcludedMulti(cl_ScriptCall& call) {
  call.PushBoolean(AddExcludedMulti(call.GetString(1), call.GetString(2)));
}
void ScriptAddIncludedUnique(cl_ScriptCall& call) {
  call.PushBoolean(AddIncludedUnique(call.GetString(1), call.GetString(2)));
}

constexpr auto kNode = ScriptObject("cl_CoreNode");
constexpr auto S = kScriptString;
constexpr auto N = kScriptNumber;

// "RegisterToolModule" tries its forms from the last entry up: two strings first, then three
// strings and a type, then the form with a condition, whose argument error is the one raised.
// Each optional priority is one entry without it and one with it.
constexpr st_ScriptGlobal kFunctions[] = {
    {"GetSelection", {}, ScriptGetSelection},
    {"GetNodeID", {kNode}, ScriptGetNodeID},
    {"GetChildIDs", {kNode}, ScriptGetChildIDs},
    {"DoScriptCommand", {S}, ScriptDoScriptCommand},
    {"SetActiveUniqueModule", {S}, ScriptSetActiveUniqueModule},
    {"RegisterToolModule", {S, S, S, N, S}, ScriptRegisterWithCondition},
    {"RegisterToolModule", {S, S, S, N, S, N}, ScriptRegisterWithCondition},
    {"RegisterToolModule", {S, S, S, N}, ScriptRegisterInMode},
    {"RegisterToolModule", {S, S, S, N, N}, ScriptRegisterInMode},
    {"RegisterToolModule", {S, S}, ScriptRegisterAlways},
    {"RegisterToolModule", {S, S, N}, ScriptRegisterAlways},
    {"UpdateRegisteredModules", {}, ScriptUpdateRegisteredModules},
    {"SetEditorMode", {S}, ScriptSetEditorMode},
    {"AddExcludedMulti", {S, S}, ScriptAddExcludedMulti},
    {"AddIncludedUnique", {S, S}, ScriptAddIncludedUnique},
};

}  // namespace

bool ToolScriptBinding(void* opaque) {
  auto* state = static_cast<lua_State*>(opaque);
  shellkit::OpenScriptBinding(state);
  tolua_usertype(state, "cl_CoreNode");
  shellkit::BindScriptGlobals(state, kFunctions);
  return true;
}

}  // namespace yarvo::editkit
