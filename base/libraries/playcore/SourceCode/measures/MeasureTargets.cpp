// cl_Measure: selections, user input, targets and commands to other objects.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "playcore/Measure.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/Position.h"
#include "playcore/SimWorld.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

namespace {

constexpr char kSelectionAlias[] = "_SELECTION_";
constexpr char kNotAllowed[] = "@L_FILTER_NO_ALLOWED_+0@TKeine Zeit";

// An alias without a buffer is compared as the empty string, so an unset m_SelectionAlias is a
// legal input here.
bool SameAlias(kernel::cl_String const& alias, char const* name) {
  return cl_AliasDataHolder::AliasStringCompare(alias.GetBuffer() ? alias.GetBuffer() : "", name) ==
         0;
}

// Whether the text holds "__F" in any case: then it is a filter expression, else a filter ID.
bool IsFilterText(char const* text) {
  // Three characters have to fit from each start position, so a text shorter than that is an ID:
  // "12" gives false, while "a__f" matches at index 1.
  std::string_view const view(text);
  for (size_t at = 0; at + 3 <= view.size(); ++at) {
    if (view[at] == '_' && view[at + 1] == '_' && kernel::AsciiLower(view[at + 2]) == 'f')
      return true;
  }
  return false;
}

cl_FilterManager* Filters() {
  return yarvo::DynamicCast<cl_FilterManager>(
      kernel::cl_Core::GetInstance()->FindNode("\\FilterManager"));
}

}  // namespace

// A null filter or alias leaves the stored one as it was, which the overload with an ID relies on.
// Without a running script there is nobody to suspend, so 0 is returned and the waiting flag stays
// unset.
int cl_Measure::WaitForSelection(char const* alias, char const* filter) {
  if (filter) m_SelectionFilter = filter;
  if (alias) m_SelectionAlias = alias;
  shellkit::cl_LuaScript* script = shellkit::cl_LuaScriptMgr::GetInstance()->GetRunningScript();
  if (!script) return 0;
  // The script has to be in this list, because SetUserInput treats an empty list as nobody waiting
  // and drops the answer.
  m_WaitingScripts.emplace_back(script);
  m_bWaitingForSelection = true;
  return script->WaitForMessage(m_WaitMessage.GetBuffer());
}

int cl_Measure::WaitForSelection(char const* alias, int filterID) {
  // The text filter wins over the ID in CheckTargetRequirements, so it is emptied here. The null
  // filter passed on below then keeps both settings.
  m_SelectionFilter = "";
  m_SelectionFilterID = filterID;
  return WaitForSelection(alias, static_cast<char const*>(nullptr));
}

bool cl_Measure::NotifyUserInput(char const* alias, char const* filter) {
  // One selection at a time: a second request is turned down until SetUserInput has accepted an
  // answer to the first.
  if (m_bWaitingForSelection) return false;
  // "25" becomes filter ID 25, and text without leading digits becomes 0, which counts as no
  // filter because IDs are used from 1 up. Null and empty filters take the other branch, where
  // null keeps the stored filter and an empty one clears it.
  if (filter && *filter && !IsFilterText(filter)) {
    WaitForSelection(alias, static_cast<int>(std::strtol(filter, nullptr, 10)));
  } else {
    WaitForSelection(alias, filter);
  }
  return true;
}

bool cl_Measure::SetUserInput(cl_SimUserInputCommand& command) {
  // An answer that arrives when no script is listed is ignored and still reported as handled.
  if (m_WaitingScripts.empty()) return true;
  cl_MessageAliasDataHolder* input = command.GetDataHolder();
  if (!input) return false;
  bool ok = true;
  // Whether the input is target-checked is this peer's decision, not the sender's: an answer to
  // a selection with a filter is always checked, whatever the command says.
  bool const filtered = !m_SelectionFilter.IsEmpty() || m_SelectionFilterID >= 1;
  if (command.GetCheck() || filtered) {
    // Refused names are gathered first and removed afterwards, because removing them inside the
    // loop would change the map being walked.
    std::vector<kernel::cl_String> refused;
    for (auto const& [name, object] : input->GetAliasMap()) {
      auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(object.Get());
      if (!node || !CheckTargetRequirements(*node)) refused.push_back(name);
    }
    for (kernel::cl_String const& name : refused) input->RemoveAlias(name.GetBuffer());
    // One remaining alias is enough: of two sent names with one refused, the answer still counts.
    // If none is left, it fails.
    ok = !input->GetAliasMap().empty();
  }
  // The chosen object arrives under a fixed name and is stored under the alias the script asked
  // for. The fixed name is then removed, so it is gone before the input is handed to Clone.
  if (kernel::cl_Serializeable* selected = input->GetAlias(kSelectionAlias)) {
    if (m_spDataHolder)
      m_spDataHolder->AddAlias(m_SelectionAlias.GetBuffer() ? m_SelectionAlias.GetBuffer() : "",
                               selected, false);
    input->RemoveAlias(kSelectionAlias);
  }
  if (m_spDataHolder) m_spDataHolder->Clone(input);
  // A refused answer leaves the filter, the alias and the waiting flag in place, so the selection
  // stays open for another try.
  if (!ok) return false;
  m_SelectionFilter = "";
  m_SelectionAlias = "";
  m_SelectionFilterID = -1;
  m_bWaitingForSelection = false;
  // One answer wakes at most one script, the first that reacts. The loop is left right after the
  // erase, since the iterator is no longer valid then.
  for (auto it = m_WaitingScripts.begin(); it != m_WaitingScripts.end(); ++it) {
    shellkit::cl_LuaScript* script = *it;
    if (!script) continue;
    bool woken = script->SignalMessage(m_WaitMessage.GetBuffer());
    // A script that did not take the message but is in a timed sleep has its sleep cut to zero and
    // counts as woken.
    if (!woken && script->GetSleep() > 0.0f &&
        script->GetState() == shellkit::i_Script::EN_SCRIPT_SLEEPING) {
      script->Sleep(0.0f);
      woken = true;
    }
    if (woken) {
      m_WaitingScripts.erase(it);
      break;
    }
  }
  return true;
}

// Runs from cheap tests to the costly one: the alias, then the rules of the target itself, and the
// filter last. The message is cleared first so that a refusal of an earlier candidate does not
// remain set.
bool cl_Measure::CheckTargetRequirements(kernel::cl_CoreNode& node) {
  cl_FilterManager::ClearErrorMessage();
  cl_MeasureSimObject* owner = GetOwner();
  if (SameAlias(m_SelectionAlias, "InitData")) return false;
  // A destination may not be the owner itself and needs a matching entry in the target table.
  if (SameAlias(m_SelectionAlias, "Destination") && (&node == owner || !CheckTargetID(&node)))
    return false;
  if (auto* runner = yarvo::DynamicCast<cl_MeasureSimObject>(&node)) {
    if (!runner->CanBeTargeted()) return false;
    // With m_bNoTargetAttach set the target is not going to be attached, so neither of these two
    // tests applies.
    if (!m_bNoTargetAttach && (!runner->MeasureIsAllowed(m_EntryID, EN_MEASURE_DISABLE_TARGET) ||
                               !runner->CanAttachMeasure(m_EntryID, owner))) {
      cl_FilterManager::SetErrorMessage(kNotAllowed);
      return false;
    }
  }
  if (m_SelectionFilter.IsEmpty() && m_SelectionFilterID < 1) return true;
  cl_FilterManager* filters = Filters();
  if (!filters) return false;
  // The filter manager searches a node's links, so the single candidate is wrapped in a temporary
  // list node.
  cl_SmartPointer<kernel::cl_CoreNode> candidates = new kernel::cl_CoreNode();
  candidates->AddLink(node);
  cl_SmartPointer<kernel::cl_CoreNode> result = new kernel::cl_CoreNode();
  // The filter gets a copy of the measure's data, because the candidate and "MeasureID" are added
  // to it below and must not stay in the measure if the candidate is refused.
  cl_SmartPointer<cl_AliasDataHolder> holder =
      m_spDataHolder ? m_spDataHolder->Clone()
                     : cl_SmartPointer<cl_AliasDataHolder>(new cl_AliasDataHolder());
  holder->AddAlias(m_SelectionAlias.GetBuffer() ? m_SelectionAlias.GetBuffer() : "", &node, false);
  holder->SetDataFloat("MeasureID", static_cast<float>(m_EntryID));
  cl_SimWorld* world = owner ? owner->GetWorld() : nullptr;
  int const found =
      m_SelectionFilter.IsEmpty()
          ? filters->FindByID(world, candidates, m_SelectionFilterID, result, holder, -1)
          : filters->Find(world, candidates, m_SelectionFilter, result, holder, -1);
  return found > 0;
}

// Compares the pair of owner kind and target kind with the entries for this measure's m_EntryID.
// An object that is neither a measure object nor a position is looked up as kind 0, and so is a
// missing owner.
bool cl_Measure::CheckTargetID(cl_RootRef* object) {
  if (!object) return false;
  int target = 0;
  if (auto* runner = yarvo::DynamicCast<cl_MeasureSimObject>(object)) {
    target = runner->GetMeasureObjectDBID();
  } else if (yarvo::DynamicCast<cl_Position>(object)) {
    target = cl_MeasureSimObject::kOtherTargetKey;
  }
  cl_MeasureSimObject* owner = GetOwner();
  int const ownerKind = owner ? owner->GetMeasureObjectDBID() : 0;
  auto const range = m_MeasureTargets.equal_range(m_EntryID);
  return std::any_of(range.first, range.second, [&](auto const& entry) {
    return entry.second.m_OwnerKind == ownerKind && entry.second.m_TargetKind == target;
  });
}

// Asks whether this owner kind has a target entry at all, whatever the target kind.
bool cl_Measure::TargetLookupExists(int ownerKind) {
  auto const range = m_MeasureTargets.equal_range(m_EntryID);
  return std::any_of(range.first, range.second, [ownerKind](auto const& entry) {
    return entry.second.m_OwnerKind == ownerKind;
  });
}

// Both lookups merely ask whether a match exists, so entering a pair twice changes no answer.
void cl_Measure::AddAvailableTargetID(int ownerKind, int targetKind) {
  m_MeasureTargets.emplace(m_EntryID, st_MeasureTargetEntry{ownerKind, targetKind});
}

bool cl_Measure::SendCommand(cl_RootRef* target, char const* function) {
  auto* runner = yarvo::DynamicCast<cl_MeasureSimObject>(target);
  if (!runner || !function) return false;
  // The owner already belongs to the measure; another object has to accept the attachment before a
  // script may start on it.
  if (runner != GetOwner() && !runner->AttachMeasure(*this, GetHostID())) return false;
  // Fetched before StartScript, so that it is the script issuing the command and not the one being
  // started.
  shellkit::cl_LuaScript* caller = shellkit::cl_LuaScriptMgr::GetInstance()->GetRunningScript();
  shellkit::cl_LuaScript* script = StartScript(function, *runner, true, nullptr);
  if (!script) return false;
  // The caller waits for the command's end; NotifyScriptFinished wakes it with "WaitForCommand".
  // The command names it by its order ID, the same on every peer and after a load.
  if (caller) {
    script->SetValueInt(ms_pNotifyAfterCommand, static_cast<int>(caller->GetScriptOrderID()));
    m_WaitingScripts.emplace_back(caller);
  }
  return true;
}

bool cl_Measure::SendCommand(cl_RootRef* target, char const* function, char const* filter) {
  if (!target) return false;
  // The filter is asked before the target is attached, so a target that fails it is left alone. A
  // null or empty filter sends the command unchecked.
  if (filter && *filter && !FilterFinds(target, filter, 0)) return false;
  return SendCommand(target, function);
}

bool cl_Measure::SendCommand(cl_RootRef* target, char const* function, int filterID) {
  if (!target) return false;
  // IDs of 0 and below mean no filter, as in the selection code.
  if (filterID > 0 && !FilterFinds(target, nullptr, filterID)) return false;
  return SendCommand(target, function);
}

// A null filter text selects the search by ID. The measure's own data holder is passed without a
// copy because nothing is added to it here.
bool cl_Measure::FilterFinds(cl_RootRef* target, char const* filter, int filterID) {
  auto* node = yarvo::DynamicCast<kernel::cl_CoreNode>(target);
  cl_FilterManager* filters = Filters();
  if (!node || !filters) return false;
  cl_SmartPointer<kernel::cl_CoreNode> candidates = new kernel::cl_CoreNode();
  candidates->AddLink(*node);
  cl_SmartPointer<kernel::cl_CoreNode> result = new kernel::cl_CoreNode();
  cl_MeasureSimObject* owner = GetOwner();
  cl_SimWorld* world = owner ? owner->GetWorld() : nullptr;
  int const found =
      filter ? filters->Find(world, candidates, filter, result, m_spDataHolder, -1)
             : filters->FindByID(world, candidates, filterID, result, m_spDataHolder, -1);
  return found != 0;
}

bool cl_Measure::BlockChar(cl_RootRef* object) {
  auto* runner = yarvo::DynamicCast<cl_MeasureSimObject>(object);
  // Nothing needs blocking for other kinds of objects or for the owner, so both count as success.
  if (!runner || runner == GetOwner()) return true;
  return runner->AttachMeasure(*this, GetHostID());
}

void cl_Measure::AddToMeasureCleanUp(cl_MeasureSimObject* object) {
  if (!object) return;
  // Keeps the list free of duplicates, so an object reported repeatedly is entered once.
  bool const listed = std::any_of(m_CleanUpObjects.begin(), m_CleanUpObjects.end(),
                                  [object](auto const& kept) { return kept.Get() == object; });
  if (!listed) m_CleanUpObjects.emplace_back(object);
}

bool cl_Measure::RemoveCommandObject(cl_MeasureSimObject* object) {
  if (!object) return false;
  // Holds a reference for the length of the call, since ending the measure for this object may
  // release the last other one while members are still in use.
  cl_SmartPointer<cl_Measure> self = this;
  // The object's aliases go from both holders before it is told of the end, so the measure's data
  // no longer names it by then.
  if (m_spDataHolder) m_spDataHolder->RemoveAlias(static_cast<kernel::cl_Serializeable*>(object));
  if (m_spInitDataHolder)
    m_spInitDataHolder->RemoveAlias(static_cast<kernel::cl_Serializeable*>(object));
  object->NotifyMeasureEnd(*this, true);
  // Reported as done: the object has left the measure.
  return true;
}

}  // namespace yarvo::playcore
