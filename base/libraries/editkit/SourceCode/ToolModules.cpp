// The tool modules: game modules the editor registers with a type and an editor mode, attached,
// enabled, disabled and detached as the editor mode and the active unique module change.
#include <string>

#include "editkit/Tool.h"
#include "kernel/Core.h"
#include "playcore/Game.h"
#include "services/Log.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::editkit {

namespace {

// Keeps a list of module entries and brings the game's modules into line with it. Registering a
// module, changing the editor mode or the active unique module, and adding to an exclude or
// include list all end in UpdateRegisteredModules, which works out the whole state again from the
// entries and two string properties of the tool. Because nothing is adjusted piecemeal, leaving a
// unique module also undoes its effect on other registered modules. The game is looked up afresh
// when needed, and without one the update only logs a warning.
char const* ToolModulesText(kernel::cl_String const& text) {
  return text.GetBuffer() ? text.GetBuffer() : "";
}

// Names compare exactly; a missing name counts as empty.
bool SameName(kernel::cl_String const& a, char const* b) {
  return std::string_view(ToolModulesText(a)) == std::string_view(b ? b : "");
}

playcore::i_Game* Game() {
  return yarvo::DynamicCast<playcore::i_Game>(
      kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game"));
}

}  // namespace

// The entry still belongs to the list; the pointer dies when a module of the same name is
// registered again. An index out of range gives null.
st_ToolModuleEntry const* cl_Tool::GetToolModule(int index) const {
  if (index < 0 || index >= GetToolModuleCount()) return nullptr;
  return m_Modules[static_cast<size_t>(index)].get();
}

void cl_Tool::DropModule(st_ToolModuleEntry& entry) {
  if (playcore::i_Game* game = Game()) game->DetachModule(ToolModulesText(entry.m_ModuleName));
  entry.m_Attached = 0;
}

void cl_Tool::RegisterToolModule(char const* className, char const* moduleName,
                                 char const* editorMode, int type, char const* condition,
                                 int priority) {
  auto entry = std::make_unique<st_ToolModuleEntry>();
  entry->m_ClassName = className ? className : "";
  entry->m_ModuleName = moduleName ? moduleName : "";
  entry->m_EditorMode = editorMode ? editorMode : "";
  entry->m_Condition = condition ? condition : "";
  entry->m_Type = type;
  entry->m_Priority = priority;
  // A new registration replaces earlier entries of the same name. Their exclude and include lists
  // go with them and must be added again.
  for (auto it = m_Modules.begin(); it != m_Modules.end();) {
    if (SameName((*it)->m_ModuleName, moduleName)) {
      DropModule(**it);
      it = m_Modules.erase(it);
    } else {
      ++it;
    }
  }
  m_Modules.push_back(std::move(entry));
  UpdateRegisteredModules();
}

// Works in two passes. The first attaches or detaches by mode and sets each attached module on or
// off by its own condition; the second applies the active unique module, which must come last
// because it overrides what the first pass decided for others.
void cl_Tool::UpdateRegisteredModules() {
  playcore::i_Game* game = Game();
  if (!game) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "#w cl_Tool : UpdateRegisteredModules without a game at \\Application\\Game");
    return;
  }
  char const* mode = GetValueString("EditorMode");
  for (auto& entry : m_Modules) {
    char const* name = ToolModulesText(entry->m_ModuleName);
    bool const always = entry->m_Type == EN_TOOLMODULE_ALWAYS;
    if (!always && !SameName(entry->m_EditorMode, mode)) {
      game->DetachModule(name);
      entry->m_Attached = 0;
      continue;
    }
    game->AttachModule(name, ToolModulesText(entry->m_ClassName));
    entry->m_Attached = 1;
    // Unique modules fail this test and are switched off here, whatever their condition; the
    // second pass turns the active one back on.
    bool const conditional = always || entry->m_Type == EN_TOOLMODULE_MODE;
    if (conditional && ConditionFulfilled(*entry))
      game->EnableModule(name, entry->m_Priority);
    else
      game->DisableModule(name);
  }
  char const* active = GetValueString("ActiveUniqueModule");
  for (auto& entry : m_Modules) {
    if (!entry->m_Attached || entry->m_Type != EN_TOOLMODULE_UNIQUE ||
        !SameName(entry->m_ModuleName, active))
      continue;
    game->EnableModule(ToolModulesText(entry->m_ModuleName), entry->m_Priority);
    // Excluded modules are switched off before included ones are switched on, so a name in both
    // lists ends up enabled.
    DisableModules(entry->m_ExcludedModules);
    EnableModules(entry->m_IncludedModules);
  }
}

// An empty condition holds, while one that cannot be run for lack of a script manager does not.
// Otherwise the returned number decides: "return 0" gives 0.0 and fails, "return 1" gives 1.0 and
// holds.
bool cl_Tool::ConditionFulfilled(st_ToolModuleEntry const& entry) {
  if (entry.m_Condition.GetLength() == 0) return true;
  if (!m_spScriptMgr) return false;
  // The condition is the editor's own script text, run as the body of a function.
  std::string code = "function Condition() \r\n";
  code += ToolModulesText(entry.m_Condition);
  code += "\r\nend \r\n\r\n";
  cl_SmartPointer<shellkit::cl_LuaScript> script =
      m_spScriptMgr->StartStringScript(kernel::cl_String(code.c_str()), "Condition", this, nullptr);
  // Starts at 1, so a script that yields no value counts as fulfilled.
  float value = 1.0f;
  services::cl_Variant result;
  if (script && script->GetReturnValue(result)) result.GetFloat(value);
  return value > 0.0f;
}

void cl_Tool::DisableModules(std::vector<kernel::cl_String> const& modules) {
  playcore::i_Game* game = Game();
  if (!game) return;
  for (kernel::cl_String const& name : modules) game->DisableModule(ToolModulesText(name));
}

void cl_Tool::EnableModules(std::vector<kernel::cl_String> const& modules) {
  playcore::i_Game* game = Game();
  if (!game) return;
  // Included modules get priority 0, not the one they were registered with.
  for (kernel::cl_String const& name : modules) game->EnableModule(ToolModulesText(name), 0);
}

void cl_Tool::SetEditorMode(char const* mode) {
  SetValueString("EditorMode", mode ? mode : "");
  UpdateRegisteredModules();
}

void cl_Tool::SetActiveUniqueModule(char const* name) {
  SetValueString("ActiveUniqueModule", name ? name : "");
  UpdateRegisteredModules();
}

char const* cl_Tool::GetActiveUniqueModule() const {
  char const* name = GetValueString("ActiveUniqueModule");
  return name ? name : "";
}

void cl_Tool::AddExcludedMulti(char const* uniqueModule, char const* module) {
  // The unique module must already be registered: with no entry of that name the addition is lost,
  // though the update still runs. Repeated calls store the name again.
  for (auto& entry : m_Modules)
    if (SameName(entry->m_ModuleName, uniqueModule))
      entry->m_ExcludedModules.emplace_back(module ? module : "");
  UpdateRegisteredModules();
}

void cl_Tool::AddIncludedUnique(char const* uniqueModule, char const* module) {
  for (auto& entry : m_Modules)
    if (SameName(entry->m_ModuleName, uniqueModule))
      entry->m_IncludedModules.emplace_back(module ? module : "");
  UpdateRegisteredModules();
}

}  // namespace yarvo::editkit
