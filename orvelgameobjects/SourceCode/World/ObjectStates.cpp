// The states of game objects: the table "State", the named masks, setting and clearing a state
// with its script calls, script task and state impacts.
#include "orvelgameobjects/ObjectStates.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "kernel/Ascii.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/ScriptTask.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Database.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr uint64_t kNoState = ~uint64_t{0};
constexpr int kStateCount = 64;
}  // namespace

uint64_t STATE_IDLE = kNoState;
uint64_t STATE_BUILDING = kNoState;
uint64_t STATE_REPAIRING = kNoState;
uint64_t STATE_LEVELINGUP = kNoState;
uint64_t STATE_DEAD = kNoState;
uint64_t STATE_DYING = kNoState;
uint64_t STATE_UNCONSCIOUS = kNoState;
uint64_t STATE_FIGHTING = kNoState;
uint64_t STATE_CUTSCENE = kNoState;
uint64_t STATE_MONITORDAMAGE = kNoState;
uint64_t STATE_PREGNANT = kNoState;
uint64_t STATE_WORKING = kNoState;
uint64_t STATE_HIJACKED = kNoState;
uint64_t STATE_CAPTURED = kNoState;
uint64_t STATE_IMPRISONED = kNoState;
uint64_t STATE_CHILD = kNoState;
uint64_t STATE_ROBBERGUARD = kNoState;
uint64_t STATE_DRIVERATTACKED = kNoState;
uint64_t STATE_HIDDEN = kNoState;
uint64_t STATE_NPCFIGHTER = kNoState;
uint64_t STATE_EXPEL = kNoState;
uint64_t STATE_BURNING = kNoState;
uint64_t STATE_ACTIVE_ESCORT = kNoState;
uint64_t STATE_SCANNING = kNoState;
uint64_t STATE_TOWNNPC = kNoState;
uint64_t STATE_SICK = kNoState;
uint64_t STATE_LOCKEDALT = kNoState;

namespace {

struct st_NamedState {
  uint64_t* m_pMask;
  char const* m_Name;
};

constexpr st_NamedState kNamedStates[] = {
    {&STATE_IDLE, "idle"},
    {&STATE_BUILDING, "building"},
    {&STATE_REPAIRING, "repairing"},
    {&STATE_LEVELINGUP, "levelingup"},
    {&STATE_DEAD, "dead"},
    {&STATE_DYING, "dying"},
    {&STATE_UNCONSCIOUS, "unconscious"},
    {&STATE_FIGHTING, "fighting"},
    {&STATE_CUTSCENE, "cutscene"},
    {&STATE_MONITORDAMAGE, "monitordamage"},
    {&STATE_PREGNANT, "pregnant"},
    {&STATE_WORKING, "working"},
    {&STATE_HIJACKED, "hijacked"},
    {&STATE_CAPTURED, "captured"},
    {&STATE_IMPRISONED, "imprisoned"},
    {&STATE_CHILD, "child"},
    {&STATE_ROBBERGUARD, "robberguard"},
    {&STATE_DRIVERATTACKED, "driverattacked"},
    {&STATE_HIDDEN, "hidden"},
    {&STATE_NPCFIGHTER, "npcfighter"},
    {&STATE_EXPEL, "expel"},
    {&STATE_BURNING, "burning"},
    {&STATE_ACTIVE_ESCORT, "active_escort"},
    {&STATE_SCANNING, "scanning"},
    {&STATE_TOWNNPC, "townnpc"},
    {&STATE_SICK, "sick"},
    {&STATE_LOCKEDALT, "lockedalt"},
};

// The state ID a task's script reads from its data.
constexpr char kStateData[] = "__STATE";

}  // namespace

std::map<uint64_t, t_StateInfo> cl_OrvelObject::m_StateMap;

// ---- the table ----

void cl_OrvelObject::InitState() {
  m_StateMap.clear();
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("State") : nullptr;
  if (!table) return;
  for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
    services::cl_Record const* record = table->GetRecord(row);
    if (!record) continue;
    int const id = record->GetInt("id");
    if (id < 0 || id >= kStateCount) {
      services::cl_LogSystem::GetInstance()->LogError(
          "#E State : (database->gl_state) state id must be between 0 and 63");
      continue;
    }
    uint64_t const mask = uint64_t{1} << id;
    t_StateInfo& info = m_StateMap[mask];
    char const* name = record->GetString("name");
    char const* script = record->GetString("script");
    info.name = name ? name : "";
    info.script = script ? script : "";
    info.id = id;
    info.mask = mask;
    // Scripts address states by ID; the script functions turn the ID into its bit.
    std::string const constant = "STATE_" + kernel::UpperAscii(name ? name : "");
    shellkit::cl_LuaScriptMgr::GetInstance()->AddConstant(constant.c_str(), static_cast<float>(id));
  }
  // A named state the table lacks is no state at all: with every bit it would read as set on any
  // object that has a state, and setting it would set them all.
  for (st_NamedState const& state : kNamedStates) *state.m_pMask = LookUpState(state.m_Name);
}

uint64_t cl_OrvelObject::LookUpState(char const* name) {
  if (!name) return 0;
  for (auto const& [mask, info] : m_StateMap) {
    if (info.name == name) return mask;
  }
  return 0;
}

uint64_t cl_OrvelObject::FindState(char const* name) {
  uint64_t const mask = LookUpState(name);
  if (mask == 0) {
    services::cl_LogSystem::GetInstance()->LogError("#E State : no state is named \"%s\"",
                                                    name ? name : "(null)");
  }
  return mask;
}

t_StateInfo const* cl_OrvelObject::GetStateInfo(uint64_t mask) {
  auto const found = m_StateMap.find(mask);
  return found == m_StateMap.end() ? nullptr : &found->second;
}

char const* cl_OrvelObject::en_State2String(uint64_t mask) {
  t_StateInfo const* info = GetStateInfo(mask);
  return info ? info->name.GetBuffer() : "(?]";
}

// ---- one object's states ----

bool cl_OrvelObject::GetState(uint64_t mask) const {
  if (mask == 0) return false;
  if (mask == STATE_DEAD && !GetWorld()) return true;
  return (m_StateFlags & mask) != 0;
}

void cl_OrvelObject::SetState(uint64_t mask, bool set) {
  if (mask == 0 || GetState(mask) == set) return;
  // The dead stay dead.
  if (!set && mask == STATE_DEAD) return;
  // Script calls see the object as it was before the change. A call may add or remove calls,
  // so the ones due are taken first.
  std::vector<cl_SmartPointer<cl_ScriptCallEvent>> due;
  for (cl_SmartPointer<cl_ScriptCallEvent> const& call : m_ScriptCallbacks) {
    // A savegame may hold empty slots.
    if (!call) continue;
    int const state = call->GetIntParam();
    if (call->GetKind() == cl_ScriptCallEvent::EN_KIND_STATE_CHANGE && state >= 0 &&
        state < kStateCount && (uint64_t{1} << state) == mask)
      due.push_back(call);
  }
  for (cl_SmartPointer<cl_ScriptCallEvent> const& call : due) call->Execute(m_pWorld);
  // The fighting state is looked at by every frame.
  if (set) WakePhysics();
  m_StateFlags = set ? (m_StateFlags | mask) : (m_StateFlags & ~mask);
  if (mask == STATE_IDLE) return;
  t_StateInfo const* info = GetStateInfo(mask);
  if (!info) return;
  if (!set) {
    // A look at the tasks: an object that has no task manager yet is not given one here, since
    // from then on its frames would step its tasks (and a mover's controller).
    if (playcore::i_Task* manager = m_spTaskManager.Get()) {
      if (playcore::i_Task* task = manager->GetTask(info->name)) task->Finalize(false);
    }
    ClearStateImpact(mask);
    return;
  }
  if (mask == STATE_DEAD || mask == STATE_DYING) {
    StopAllMeasures();
    if (GetWorld() && GetWorld()->GetSpacialObjIndex())
      GetWorld()->GetSpacialObjIndex()->UpdatePos(this);
  }
  if (info->script.GetLength() > 1) {
    cl_SmartPointer<cl_ScriptTask> task = new cl_ScriptTask();
    task->Init(this, nullptr, nullptr, nullptr);
    task->SetValueFloat(kStateData, static_cast<float>(info->id));
    // Copies: the task may clear this state again while it starts.
    kernel::cl_String const name = info->name;
    kernel::cl_String const script = info->script;
    if (task->Start(name.GetBuffer(), script, mask, -1.0f)) {
      if (playcore::i_Task* manager = GetTaskManager()) manager->AddTask(task);
    }
  }
}

void cl_OrvelObject::ClearStates() {
  for (int bit = 0; bit < kStateCount; ++bit) {
    uint64_t const mask = uint64_t{1} << bit;
    if (m_StateFlags & mask) SetState(mask, false);
  }
}

// ---- state impacts ----

bool cl_OrvelObject::SetStateImpact(uint64_t mask, char const* name) {
  if (mask == 0 || !name) return false;
  m_StateImpacts[kernel::LowerAscii(name).c_str()] |= mask;
  // These compare the name as the script wrote it.
  std::string_view const exact(name);
  if (exact == "no_idle") {
    if (GetState(STATE_IDLE)) StopAllMeasures();
  } else if (exact == "no_control" || exact == "no_measure_start") {
    ClearMeasureCache();
  }
  return true;
}

bool cl_OrvelObject::ClearStateImpact(uint64_t mask, char const* name) {
  if (mask == 0) return false;
  if (!name) return true;
  auto const found = m_StateImpacts.find(name);
  if (found != m_StateImpacts.end() && (found->second & mask) != 0) {
    found->second &= ~mask;
    if (found->second == 0) m_StateImpacts.erase(found);
  }
  return true;
}

bool cl_OrvelObject::ClearStateImpact(uint64_t mask) {
  if (mask == 0) return false;
  for (auto it = m_StateImpacts.begin(); it != m_StateImpacts.end();) {
    if ((it->second & mask) != 0) it->second &= ~mask;
    it = it->second == 0 ? m_StateImpacts.erase(it) : std::next(it);
  }
  return true;
}

uint64_t cl_OrvelObject::GetStateImpact(char const* name) const {
  // Asked of every sim at each minute and each measure start, and most hold one impact or none:
  // with none the name is not even measured, and else it is folded while it is compared with
  // the lower-case keys, never copied to be folded.
  if (!name || m_StateImpacts.empty()) return 0;
  std::string_view const wanted(name);
  for (auto const& [key, mask] : m_StateImpacts) {
    std::string_view const held(key.GetBuffer() ? key.GetBuffer() : "",
                                static_cast<std::size_t>(key.GetLength()));
    if (std::equal(held.begin(), held.end(), wanted.begin(), wanted.end(),
                   [](char k, char w) { return k == kernel::AsciiLower(w); }))
      return mask;
  }
  return 0;
}

}  // namespace yarvo::orvelgameobjects
