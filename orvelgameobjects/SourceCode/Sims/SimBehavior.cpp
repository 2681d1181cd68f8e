// The sim's behaviour: the measure it runs whenever it has nothing else to do, its name, the
// standard one it falls back to and the named values every behaviour measure is handed.
#include <string_view>

#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Measure.h"

namespace yarvo::orvelgameobjects {

namespace {
// While the behaviour name is this marker, the old behaviour is being stopped and no new name
// is taken.
constexpr char const* kReplacing = "__r";
constexpr char const* kStandardMark = "__IsStandardBehavior";
// The measure type of behaviours.
constexpr int kBehaviorMeasureType = 13;

bool Carries(playcore::cl_Measure* measure, char const* name) {
  float value = 0.0f;
  return measure && measure->GetDataFloat(name, value);
}

bool SameName(kernel::cl_String const& a, char const* b) {
  return std::string_view(a.GetBuffer() ? a.GetBuffer() : "") == std::string_view(b ? b : "");
}

// The value or alias of that name (values and aliases are kept apart), appended when missing.
t_BehaviorData& FindOrAddBehaviorData(std::vector<t_BehaviorData>& all, char const* name,
                                      bool isObject) {
  for (t_BehaviorData& data : all) {
    if (data.m_IsObject == isObject && SameName(data.m_Name, name)) return data;
  }
  all.push_back(t_BehaviorData());
  all.back().m_Name = name;
  all.back().m_IsObject = isObject;
  return all.back();
}

}  // namespace

void cl_Sim::SetBehavior(char const* name) {
  if (!name) name = "";
  if (!m_Initialised) {
    m_Behavior = name;
    return;
  }
  if (SameName(m_Behavior, kReplacing)) return;
  if (!SameName(m_Behavior, name)) {
    if (GetState(STATE_IDLE)) {
      // Stopping the behaviour may end in calls that set a behaviour again: the marker keeps
      // them from taking effect.
      m_Behavior = kReplacing;
      StopAllMeasures();
    }
    m_Behavior = name;
    playcore::cl_AliasDataHolder* cached = m_MeasureCache.m_spDataHolder;
    float mark = 0.0f;
    if (cached && cached->GetDataFloat(kStandardMark, mark)) ClearMeasureCache();
  }
  m_BehaviorData.clear();
}

void cl_Sim::SetStandardBehavior(char const* name) {
  if (!name) name = "";
  if (SameName(m_StandardBehavior, name)) return;
  m_StandardBehavior = name;
  SetBehavior(name);
}

char const* cl_Sim::GetStandardBehavior() const {
  if (m_bPartyMember) return "DoNothing";
  if (IsInVehicle()) return "";
  return m_StandardBehavior.GetBuffer() ? m_StandardBehavior.GetBuffer() : "";
}

void cl_Sim::ResetBehavior() {
  // The name is copied: SetBehavior may replace the string the standard name lives in.
  kernel::cl_String const name = GetStandardBehavior();
  SetBehavior(name.GetBuffer());
}

bool cl_Sim::IsStandardBehavior(bool cached) {
  if (!cached) return Carries(GetCurrentMeasure(), kStandardMark);
  float mark = 0.0f;
  return m_MeasureCache.m_bValid && m_MeasureCache.m_spDataHolder &&
         m_MeasureCache.m_spDataHolder->GetDataFloat(kStandardMark, mark);
}

void cl_Sim::SetBehaviorData(char const* name, float value) {
  if (!name) return;
  FindOrAddBehaviorData(m_BehaviorData, name, false).m_Value = value;
  playcore::cl_Measure* running = GetCurrentMeasure();
  if (Carries(running, kStandardMark)) running->SetDataFloat(name, value);
}

void cl_Sim::SetBehaviorData(char const* name, kernel::cl_CoreNode* object) {
  if (!name || !object) return;
  FindOrAddBehaviorData(m_BehaviorData, name, true).m_Object = object;
  playcore::cl_Measure* running = GetCurrentMeasure();
  if (Carries(running, kStandardMark)) running->AddAlias(name, object);
}

void cl_Sim::_SetBehaviorData(playcore::cl_Measure* measure, t_BehaviorData const& data) {
  if (!measure) return;
  if (data.m_IsObject) {
    // A value whose object has gone is handed over as nothing.
    if (kernel::cl_CoreNode* object = data.m_Object.Get())
      measure->AddAlias(data.m_Name.GetBuffer(), object);
    return;
  }
  measure->SetDataFloat(data.m_Name.GetBuffer(), data.m_Value);
}

void cl_Sim::NewMeasureStarted(playcore::cl_Measure* measure) {
  bool const behaviour = measure && measure->Type() == kBehaviorMeasureType;
  SetState(STATE_IDLE, behaviour);
  if (!behaviour) return;
  for (t_BehaviorData const& data : m_BehaviorData) _SetBehaviorData(measure, data);
}

void cl_Sim::MeasureCleanUp(playcore::cl_Measure* measure) {
  if (m_CharModel) {
    cl_CharacterDesc& desc = m_CharModel->GetDesc();
    desc.m_HandModel[0] = "";
    desc.m_HandModel[1] = "";
    desc.m_Changed = true;
  }
  cl_OrvelWorld::RemoveDialogBoxBySpeaker(this);
  cl_MovingSimObject::MeasureCleanUp(measure);
}

}  // namespace yarvo::orvelgameobjects
