// cl_Measure: selections, user input, targets and commands to other objects.
#include "playcore/Measure.h"

#include <algorithm>

#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

int cl_Measure::WaitForSelection(char const* alias, char const* filter) {
  if (filter) m_SelectionFilter = filter;
  if (alias) m_SelectionAlias = alias;
  shellkit::cl_LuaScript* script = shellkit::cl_LuaScriptMgr::GetInstance()->GetRunningScript();
  if (!script) return 0;
  m_WaitingScripts.emplace_back(script);
  m_bWaitingForSelection = true;
  return script->WaitForMessage(m_WaitMessage.GetBuffer());
}

int cl_Measure::WaitForSelection(char const* alias, int filterID) {
  m_SelectionFilter = "";
  m_SelectionFilterID = filterID;
  return WaitForSelection(alias, static_cast<char const*>(nullptr));
}

bool cl_Measure::NotifyUserInput(char const*, char const*) { return false; }
bool cl_Measure::SetUserInput(cl_SimUserInputCommand&) { return false; }
bool cl_Measure::CheckTargetRequirements(kernel::cl_CoreNode&) { return false; }
bool cl_Measure::CheckTargetID(cl_RootRef*) { return false; }

bool cl_Measure::TargetLookupExists(int ownerKind) {
  auto const range = m_MeasureTargets.equal_range(m_EntryID);
  return std::any_of(range.first, range.second, [ownerKind](auto const& entry) {
    return entry.second.m_OwnerKind == ownerKind;
  });
}

void cl_Measure::AddAvailableTargetID(int ownerKind, int targetKind) {
  m_MeasureTargets.emplace(m_EntryID, st_MeasureTargetEntry{ownerKind, targetKind});
}

bool cl_Measure::SendCommand(cl_RootRef*, char const*) { return false; }
bool cl_Measure::SendCommand(cl_RootRef*, char const*, char const*) { return false; }
bool cl_Measure::SendCommand(cl_RootRef*, char const*, int) { return false; }
bool cl_Measure::BlockChar(cl_RootRef*) { return true; }
void cl_Measure::AddToMeasureCleanUp(cl_MeasureSimObject*) {}
bool cl_Measure::RemoveCommandObject(cl_MeasureSimObject*) { return false; }

}  // namespace yarvo::playcore
