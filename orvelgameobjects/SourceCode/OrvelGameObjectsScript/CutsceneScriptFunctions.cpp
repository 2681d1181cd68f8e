// The cutscene functions: quest, town and measure scripts make cutscenes, hand them objects and
// data, run their functions now, later or as threads, put their events on the world's and the
// towns' schedules, lock buildings for them, gather a witness's evidence for a court scene and
// end them. Everything here changes the world; the cutscene camera's functions are the camera
// binding's.
#include <algorithm>
#include <string>
#include <vector>

#include "CutsceneScriptSupport.h"
#include "ScriptTables.h"
#include "../Scenario/ScriptNames.h"
#include "kernel/String.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/TextSystem.h"
#include "shellkit/LuaScript.h"

namespace yarvo::orvelgameobjects::script {

st_AliasRole const kCutscene{"Cutscene", &NarrowTo<cl_Cutscene>};

namespace {

st_AliasRole const kValue{"Value", &NarrowTo<kernel::cl_Serializeable>};

// The combined evidence of the third slot when more than one deed is left for it.
constexpr int kCombinedEvidenceType = 17;
constexpr int kEvidenceSlots = 3;

cl_CutsceneMgr* Manager(cl_Call const& call) {
  cl_OrvelWorld* world = call.GetWorld();
  return world ? world->GetCutsceneMgr() : nullptr;
}

// CreateCutscene(string ScriptName, string ResultAlias)
void CreateCutscene(cl_Call& call) {
  char const* name = call.GetString(1);
  std::string plain;
  if (!MakePlainScriptName(name, plain)) {
    call.Report("wrong parameter 1 - the cutscene script '%s' leaves the scripts folder.", name);
    return call.PushBool(false);
  }
  cl_CutsceneMgr* manager = Manager(call);
  if (!manager || !call.GetDataHolder()) return call.PushBool(false);
  cl_Cutscene* cutscene = manager->CreateCutscene(name);
  if (!cutscene) return call.PushBool(false);
  call.HandBack(2, cutscene);
}

// DestroyCutscene([alias Cutscene]): the caller forgets the alias; the manager ends the cutscene.
void DestroyCutscene(cl_Call& call) {
  cl_SmartPointer<cl_Cutscene> cutscene = call.Get<cl_Cutscene>(1);
  if (!cutscene) return;
  if (playcore::cl_AliasDataHolder* holder = call.GetDataHolder()) {
    char const* name = call.GetString(1);
    if (*name) holder->RemoveAlias(name);
  }
  if (cl_CutsceneMgr* manager = Manager(call)) manager->DestroyCutscene(cutscene);
}

// EndCutscene(alias Cutscene): ends the cutscene; a scheduled script that calls it ends too. The
// script may be one the cutscene started, which the cutscene stops as it ends, and its context
// may be one the cutscene lent: both are held until the call has returned into Lua.
void EndCutscene(cl_Call& call) {
  cl_SmartPointer<cl_Cutscene> cutscene = call.Get<cl_Cutscene>(1);
  cl_SmartPointer<shellkit::cl_LuaScript> running = call.GetScript();
  cl_SmartPointer<cl_RootRef> context = call.GetContextObject();
  cl_SmartPointer<playcore::cl_AliasDataHolder> holder = call.GetDataHolder();
  if (cl_CutsceneMgr* manager = Manager(call)) manager->DestroyCutscene(cutscene);
  if (running && running->GetScheduleType() != shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED &&
      call.Yield(1, 1.0))
    running->Stop();
}

// ListAllCutscenes(string ListAlias)
void ListAllCutscenes(cl_Call& call) {
  kernel::cl_CoreNode* list = ObtainList(call, 1);
  if (!list) return;
  list->RemoveAllLinks();
  cl_CutsceneMgr* manager = Manager(call);
  for (int i = 0; manager && i < manager->GetChildCnt(); ++i) {
    if (auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(manager->GetChildAt(i)))
      AddToList(list, cutscene, false);
  }
}

// SimGetCutscene(alias Sim, string ResultAlias)
void SimGetCutscene(cl_Call& call) { call.HandBack(2, SimCutscene(AsSim(call.GetObject(1)))); }

// BuildingGetCutscene(alias Building, string ResultAlias)
void BuildingGetCutscene(cl_Call& call) {
  call.HandBack(2, call.Get<cl_Building>(1)->GetCutscene());
}

// CutsceneAddSim(alias Cutscene, alias Sim)
void CutsceneAddSim(cl_Call& call) {
  call.PushBool(call.Get<cl_Cutscene>(1)->AddSim(AsSim(call.GetObject(2))));
}

// CutsceneRemoveSim(alias Cutscene, alias Sim)
void CutsceneRemoveSim(cl_Call& call) {
  call.PushBool(call.Get<cl_Cutscene>(1)->RemoveSim(AsSim(call.GetObject(2))));
}

// CutsceneSetMeasureLockTime([alias Cutscene], [float Time = 0])
void CutsceneSetMeasureLockTime(cl_Call& call) {
  if (auto* cutscene = call.Get<cl_Cutscene>(1)) cutscene->SetMeasureLockTime(call.GetFloat(2));
}

// CutsceneGetMeasureLockTime([alias Cutscene])
void CutsceneGetMeasureLockTime(cl_Call& call) {
  auto* cutscene = call.Get<cl_Cutscene>(1);
  call.PushNumber(cutscene ? cutscene->GetMeasureLockTime() : 0.0);
}

// CutsceneSetTimeBar([alias Cutscene], [float Duration = 0]): the HUD's time bar starts now.
void CutsceneSetTimeBar(cl_Call& call) {
  auto* cutscene = call.Get<cl_Cutscene>(1);
  cl_OrvelWorld* world = call.GetWorld();
  if (!cutscene || !world) return;
  cutscene->SetValueFloat("CutsceneBarStartTime", world->GetGametime());
  cutscene->SetValueFloat("CutsceneBarDuration", call.GetFloat(2));
}

// CopyAliasToCutscene(alias Value, alias Cutscene, string Name)
void CopyAliasToCutscene(cl_Call& call) {
  char const* name = call.GetAliasName(3);
  if (!name) return call.PushBool(false);
  call.Get<cl_Cutscene>(2)->AddAlias(name, call.Get<kernel::cl_Serializeable>(1));
  call.PushBool(true);
}

// CopyAliasFromCutscene(string Name, alias Cutscene, string ResultAlias)
void CopyAliasFromCutscene(cl_Call& call) {
  call.HandBack(3, call.Get<cl_Cutscene>(2)->GetAlias(call.GetString(1)));
}

// Copies the data entry `key` from one holder to the other: false when the source lacks it.
bool CopyData(playcore::cl_AliasDataHolder* from, playcore::cl_AliasDataHolder* to,
              char const* key) {
  if (!from || !to || !from->HasData(key)) return false;
  to->RemoveData(key);
  if (from->IsDataFloat(key)) {
    to->SetDataFloat(key, from->GetDataFloat(key));
  } else {
    kernel::cl_String value;
    from->GetDataString(key, value);
    to->SetDataString(key, value.GetBuffer() ? value.GetBuffer() : "");
  }
  return true;
}

// CutsceneSetData(alias Cutscene, string Key)
void CutsceneSetData(cl_Call& call) {
  CopyData(call.GetDataHolder(), call.Get<cl_Cutscene>(1)->GetAliasDataHolder(), call.GetString(2));
}

// CutsceneGetData(alias Cutscene, string Key)
void CutsceneGetData(cl_Call& call) {
  call.PushBool(CopyData(call.Get<cl_Cutscene>(1)->GetAliasDataHolder(), call.GetDataHolder(),
                         call.GetString(2)));
}

// CutsceneCallScheduled(alias Cutscene, string Function)
void CutsceneCallScheduled(cl_Call& call) {
  call.Get<cl_Cutscene>(1)->CallScheduled(call.GetString(2));
}

// CutsceneCallUnscheduled(alias Cutscene, string Function)
void CutsceneCallUnscheduled(cl_Call& call) {
  call.Get<cl_Cutscene>(1)->CallUnscheduled(call.GetString(2));
}

// CutsceneCallThread(alias Cutscene, string Function, alias Object, args ...): the shared
// argument list takes the further arguments and goes with the thread.
void CutsceneCallThread(cl_Call& call) {
  std::vector<services::cl_Variant>& arguments = GetSharedArguments();
  ParseArgVector(call.GetState(), 4, arguments);
  call.Get<cl_Cutscene>(1)->CallThread(call.GetString(2), call.Get<cl_OrvelObject>(3), arguments);
}

// The world's time plus `minutes` game minutes.
cl_OrvelTime Later(cl_OrvelWorld const& world, int minutes) {
  cl_OrvelTime when = world.GetTime();
  when.AddMinutes(minutes);
  return when;
}

// CutsceneAddEvent(alias Cutscene, string Function, int Minutes)
void CutsceneAddEvent(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_SimSchedule* schedule = world ? world->GetSchedule() : nullptr;
  if (!schedule) return;
  schedule->AddEvent(call.GetString(2), call.Get<cl_Cutscene>(1), Later(*world, call.GetInt(3)),
                     EN_SCHEDULE_ONCE, -1, nullptr, nullptr);
}

// CutsceneAddTriggerEvent(alias Cutscene, string Function, string Trigger, int TriggerValue,
// int Minutes)
void CutsceneAddTriggerEvent(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_SimSchedule* schedule = world ? world->GetSchedule() : nullptr;
  if (!schedule) return;
  int const count = call.GetInt(4);
  schedule->AddEventWithTrigger(call.GetString(2), call.Get<cl_Cutscene>(1),
                                Later(*world, call.GetInt(5)), call.GetString(3),
                                count > 0 ? static_cast<unsigned>(count) : 0u);
}

// CutsceneSendEventTrigger(alias Cutscene, string Trigger)
void CutsceneSendEventTrigger(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  if (cl_SimSchedule* schedule = world ? world->GetSchedule() : nullptr)
    schedule->TriggerEvent(call.Get<cl_Cutscene>(1), call.GetString(2));
}

// CityScheduleCutsceneEvent(alias Settlement, string EventAlias, alias Cutscene, string
// CutsceneFunction, int Day, int Hour, string Label, args ...): a town event on the first free
// day at least Day days ahead, at Hour, that runs the cutscene's function when it comes.
void CityScheduleCutsceneEvent(cl_Call& call) {
  auto* town = call.Get<cl_Settlement>(1);
  auto* cutscene = call.Get<cl_Cutscene>(3);
  cl_SettlementSchedule* schedule = town->GetSchedule();
  cl_OrvelWorld* world = town->GetOrvelWorld();
  if (!schedule || !world || !world->GetCutsceneMgr() || !cutscene->GetAliasDataHolder() ||
      !call.GetAliasName(2))
    return call.PushBool(false);
  std::vector<services::cl_Variant> arguments;
  ParseArgVector(call.GetState(), 8, arguments);
  kernel::cl_UnicodeString text;
  if (playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance())
    texts->MakeText(text, call.GetString(7), nullptr, arguments);
  auto* event = yarvo::DynamicCast<cl_SettlementEvent>(
      static_cast<cl_Root*>(world->CreateNewObject("cl_SettlementEvent", nullptr)));
  if (!event) return call.PushBool(false);
  schedule->AddChild(*event);
  event->SetSchedule(schedule);
  event->SetText(text);
  event->SetCutscene(cutscene, call.GetString(4));
  cutscene->AddAlias(call.GetString(2), event);
  schedule->ScheduleEvent(event, call.GetInt(6), call.GetInt(5) * cl_OrvelTime::kHoursPerRound);
  call.PushBool(true);
}

// BuildingLockForCutscene(alias Building, [alias Cutscene]): without a cutscene it unlocks.
void BuildingLockForCutscene(cl_Call& call) {
  call.Get<cl_Building>(1)->LockForCutscene(call.Get<cl_Cutscene>(2));
  call.PushNumber(1);
}

struct st_Evidence {
  int m_Type = 0;
  float m_Value = 0.0f;
  int m_Quality = 0;
  int m_Victim = 0;
  int m_Time = 0;
};

int CollectEvidences(cl_Cutscene& cutscene, cl_OrvelObject& witness, cl_OrvelObject& suspect,
                     bool markUsed) {
  cl_SimMemory* memory = witness.GetMemory();
  if (!memory) return 0;
  std::vector<st_MemoryEntry*> entries;
  memory->GetMemoryEventsByActor(suspect.GetID(), entries, false);
  std::vector<st_MemoryEntry*> candidates;
  for (st_MemoryEntry* entry : entries)
    if (entry && entry->m_spEvent && entry->m_spEvent->m_Used == 0) candidates.push_back(entry);
  std::vector<st_Evidence> slots;
  while (static_cast<int>(slots.size()) < kEvidenceSlots && !candidates.empty()) {
    if (slots.size() == kEvidenceSlots - 1 && candidates.size() > 1) {
      // The rest weigh together, at most as much as the heaviest, at their mean quality; the
      // combined deed is as recent as the latest of them.
      st_Evidence combined;
      combined.m_Type = kCombinedEvidenceType;
      combined.m_Victim = -1;
      int quality = 0;
      for (st_MemoryEntry const* entry : candidates) {
        combined.m_Value += entry->m_spEvent->GetEvidenceValue();
        quality += entry->m_Quality;
        combined.m_Time = std::max(combined.m_Time, entry->m_spEvent->m_CreationMinute);
      }
      combined.m_Value = std::min(combined.m_Value, slots.front().m_Value);
      combined.m_Quality = quality / static_cast<int>(candidates.size());
      slots.push_back(combined);
      break;
    }
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
      if (candidates[i]->m_spEvent->GetEvidenceValue() >
          candidates[best]->m_spEvent->GetEvidenceValue())
        best = i;
    cl_SimMemoryEvent& event = *candidates[best]->m_spEvent;
    if (markUsed) event.m_Used = 1;
    slots.push_back({event.m_Type, event.GetEvidenceValue(), candidates[best]->m_Quality,
                     event.m_VictimID, event.m_CreationMinute});
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
  }
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    auto set = [&](char const* field, float value) {
      std::string const key = "evidence" + std::to_string(slot) + field;
      cutscene.SetData(key.c_str(), value);
    };
    set("type", static_cast<float>(slots[slot].m_Type));
    set("value", slots[slot].m_Value);
    set("quality", static_cast<float>(slots[slot].m_Quality));
    set("victim", static_cast<float>(slots[slot].m_Victim));
    set("time", static_cast<float>(slots[slot].m_Time));
  }
  return static_cast<int>(slots.size());
}

// CutsceneCollectEvidences(alias Cutscene, alias Sim Witness, alias Sim Suspect,
// [bool MarkUsed = false])
void CutsceneCollectEvidences(cl_Call& call) {
  call.PushNumber(CollectEvidences(*call.Get<cl_Cutscene>(1), *SimObject(AsSim(call.GetObject(2))),
                                   *SimObject(AsSim(call.GetObject(3))), call.GetBool(4)));
}

constexpr st_Function kCutsceneScriptFunctionsFunctions[] = {
    // life
    {"CreateCutscene", EN_RUN_WORLD, {kString, kString}, {kFalse}, CreateCutscene},
    {"DestroyCutscene", EN_RUN_WORLD, {OptAlias(kCutscene)}, {}, DestroyCutscene},
    {"EndCutscene", EN_RUN_WORLD, {Alias(kCutscene)}, {}, EndCutscene},
    {"ListAllCutscenes", EN_RUN_READER, {kString}, {}, ListAllCutscenes},
    {"SimGetCutscene", EN_RUN_READER, {Alias(kSim), kString}, {kFalse}, SimGetCutscene},
    {"BuildingGetCutscene",
     EN_RUN_READER,
     {Alias(kBuilding), kString},
     {kFalse},
     BuildingGetCutscene},
    // sims
    {"CutsceneAddSim", EN_RUN_WORLD, {Alias(kCutscene), Alias(kSim)}, {kFalse}, CutsceneAddSim},
    {"CutsceneRemoveSim",
     EN_RUN_WORLD,
     {Alias(kCutscene), Alias(kSim)},
     {kFalse},
     CutsceneRemoveSim},
    {"CutsceneSetMeasureLockTime",
     EN_RUN_WORLD,
     {OptAlias(kCutscene), kOptFloat},
     {},
     CutsceneSetMeasureLockTime},
    {"CutsceneGetMeasureLockTime",
     EN_RUN_READER,
     {OptAlias(kCutscene)},
     {Number(0)},
     CutsceneGetMeasureLockTime},
    {"CutsceneSetTimeBar", EN_RUN_WORLD, {OptAlias(kCutscene), kOptFloat}, {}, CutsceneSetTimeBar},
    // objects and data
    {"CopyAliasToCutscene",
     EN_RUN_WORLD,
     {Alias(kValue), Alias(kCutscene), kString},
     {kFalse},
     CopyAliasToCutscene},
    {"CopyAliasFromCutscene",
     EN_RUN_READER,
     {kString, Alias(kCutscene), kString},
     {kFalse},
     CopyAliasFromCutscene},
    {"CutsceneSetData", EN_RUN_WORLD, {Alias(kCutscene), kString}, {}, CutsceneSetData},
    {"CutsceneGetData", EN_RUN_WORLD, {Alias(kCutscene), kString}, {kFalse}, CutsceneGetData},
    // calls, threads and events
    {"CutsceneCallScheduled", EN_RUN_WORLD, {Alias(kCutscene), kString}, {}, CutsceneCallScheduled},
    {"CutsceneCallUnscheduled",
     EN_RUN_WORLD,
     {Alias(kCutscene), kString},
     {},
     CutsceneCallUnscheduled},
    {"CutsceneCallThread",
     EN_RUN_WORLD,
     {Alias(kCutscene), kString, Alias(kObject), kRest},
     {},
     CutsceneCallThread},
    {"CutsceneAddEvent", EN_RUN_WORLD, {Alias(kCutscene), kString, kInt}, {}, CutsceneAddEvent},
    {"CutsceneAddTriggerEvent",
     EN_RUN_WORLD,
     {Alias(kCutscene), kString, kString, kInt, kInt},
     {},
     CutsceneAddTriggerEvent},
    {"CutsceneSendEventTrigger",
     EN_RUN_WORLD,
     {Alias(kCutscene), kString},
     {},
     CutsceneSendEventTrigger},
    {"CityScheduleCutsceneEvent",
     EN_RUN_WORLD,
     {Alias(kSettlement), kString, Alias(kCutscene), kString, kInt, kInt, kString, kRest},
     {kFalse},
     CityScheduleCutsceneEvent},
    // buildings and evidence
    {"BuildingLockForCutscene",
     EN_RUN_WORLD,
     {Alias(kBuilding), OptAlias(kCutscene)},
     {Number(0)},
     BuildingLockForCutscene},
    {"CutsceneCollectEvidences",
     EN_RUN_WORLD,
     {Alias(kCutscene), Alias(kSim), Alias(kSim), kOptBool},
     {Number(0)},
     CutsceneCollectEvidences},
};

}  // namespace

std::span<st_Function const> GetCutsceneFunctions() { return kCutsceneScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script
