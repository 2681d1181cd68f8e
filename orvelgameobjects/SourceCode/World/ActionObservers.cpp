// The bystanders of running actions: who notices a deed near its place, what they remember, and
// the behaviour each starts, as a script under "Measures/Behaviour/" chooses. Every peer finds
// the same observers in the same order and draws the same skill checks for them.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/FileName.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/ScriptRunContext.h"
#include "services/Database.h"
#include "services/Table.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

namespace {

// Professions of dynasty-less watchers who report what they see to the victim and the town.
constexpr int kReportingProfessions[] = {21, 25};
// The office in the witness's town that carries this privilege is the one whose holder is told of
// a reported deed.
constexpr char kMonitorPrivilege[] = "CommandMonitor";
// This value does double duty: it names the deed an observer is reacting to, and its mere presence
// in a measure's data marks that measure as an observer measure.
constexpr char kActionIDValue[] = "Action_ID";
constexpr char kActionNameValue[] = "Action_Name";
constexpr int kActionObserversNoSource = -1;
constexpr int kActionObserversFirstHand = 0;
// The interrupt value of a measure the table does not know.
constexpr int kUnknownInterruptValue = 1;

// Data holders keep the ID as a float, so it is cast back before the comparison. A null measure, a
// measure without data or one without the value gives false.
bool IsObserverMeasureOf(playcore::cl_Measure* measure, int32_t actionID) {
  playcore::cl_AliasDataHolder* data = measure ? measure->GetDataHolder() : nullptr;
  float id = 0.0f;
  return data && data->GetDataFloat(kActionIDValue, id) && static_cast<int32_t>(id) == actionID;
}

bool IsObserverMeasure(playcore::cl_Measure* measure) {
  playcore::cl_AliasDataHolder* data = measure ? measure->GetDataHolder() : nullptr;
  return data && data->HasData(kActionIDValue);
}

// An unknown name comes back from the lookup as -1. That case, a missing database or table and a
// missing row all end in kUnknownInterruptValue, so the caller always has a number to compare.
int InterruptValueOf(char const* measureName) {
  int const id = playcore::lookup::measure::Name2ID(measureName);
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = id == -1 || !database ? nullptr : database->GetTable("Measures");
  services::cl_Record* record = table ? table->GetRecord(id) : nullptr;
  return record ? record->GetInt("interruptvalue") : kUnknownInterruptValue;
}

// Null for either argument does nothing, which lets callers pass on whatever GetMemory returned
// without a test of their own.
void Remember(cl_SimMemory* memory, cl_SimMemoryEvent* event) {
  if (memory && event)
    memory->AddMemoryEvent(event, kActionObserversNoSource, kActionObserversFirstHand);
}

}  // namespace

// Collects candidates by distance, adds those near the surrounding building, then thins them by
// skill. Without a skill in the definition the actor and the victim can still be in the result;
// DoObserverStuff drops them by ID.
int cl_Action::FindObservers(std::vector<playcore::cl_SimObject*>& out, st_Action const& definition,
                             cl_OrvelObject* actor, kernel::cl_CoreNode* place, cl_Sim* victim) {
  out.clear();
  if (!m_pWorld || !place) return 0;
  float const range = static_cast<float>(definition.m_ObserverRange);
  int const viewer = actor ? actor->GetDynastyId() : -1;
  // An attack on a ship is noticed by ships; the other deeds look for moving objects instead.
  if (definition.m_Name == "attackship") {
    m_pWorld->FindNearShips(place, &out, range, viewer);
  } else {
    m_pWorld->FindNearMovingSimObjects(place, &out, range, viewer);
  }
  // Inside a building or one of its rooms those near the building notice too, at half the range.
  playcore::cl_SimObject* inside = actor ? actor->GetMoveArea() : nullptr;
  // A room is tried only when the actor's area is not itself a building. The second search is
  // centred on the building, not on the place of the deed: a range of 1000 there becomes 500
  // around the building.
  cl_Building* building = AsBuilding(inside);
  if (auto* room = building ? nullptr : yarvo::DynamicCast<cl_Room>(inside))
    building = room->FindBuilding();
  if (building) {
    std::vector<playcore::cl_SimObject*> near;
    m_pWorld->FindNearMovingSimObjects(BuildingObject(building), &near, range * 0.5f, viewer);
    out.insert(out.end(), near.begin(), near.end());
  }
  // A skill of 0 means that being in range is enough. Otherwise only Sims with a character system
  // can pass, so ships and other objects drop out here.
  if (definition.m_ObserverSkill != 0) {
    std::vector<playcore::cl_SimObject*> noticed;
    for (playcore::cl_SimObject* object : out) {
      cl_Sim* sim = AsSim(object);
      // These tests stand before CheckSkill so that no check is spent on the actor or the victim.
      // Peers stay in step only while each makes the same checks in the same order, so a condition
      // added here must give the same answer on all of them.
      if (!sim || sim == victim || SimObject(sim) == actor) continue;
      cl_CharacterSystem* character = SimCharacterSystem(sim);
      if (character &&
          character->CheckSkill(definition.m_ObserverSkill, definition.m_ObserverSkillMod))
        noticed.push_back(object);
    }
    out.swap(noticed);
  }
  return static_cast<int>(out.size());
}

// Works in two passes: the first picks who will react, the second stores memories and starts
// behaviours. No script runs before the picking is finished, so one observer's reaction cannot
// change who else is picked. Finding nobody still counts as success.
bool cl_Action::DoObserverStuff(cl_ActionData& action) {
  st_Action const* definition = FindAction(action.m_Name);
  cl_OrvelObject* actor = m_pWorld ? m_pWorld->GetOrvelObjectByID(action.m_ActorID) : nullptr;
  kernel::cl_CoreNode* place = action.m_wpPlace.Get();
  // Without a world the actor is null, so this return also guards the uses of m_pWorld below.
  if (!definition || !actor || !place) return false;
  cl_Sim* victim = AsSim(m_pWorld->GetOrvelObjectByID(action.m_VictimID));
  cl_SimMemoryEvent* event = nullptr;
  // A memory event ID of -1 means the deed has no event. Nothing is remembered or reported then,
  // but the behaviours still start.
  if (cl_SimMemory* memory = m_pWorld->GetMemory(); memory && action.m_MemoryEventID != -1) {
    st_MemoryEntry* entry = memory->GetEventById(action.m_MemoryEventID, 0);
    event = entry ? entry->m_spEvent.Get() : nullptr;
  }

  // Objects leave the world only at the end of a frame: the found ones outlive the scripts below.
  std::vector<playcore::cl_SimObject*> found;
  FindObservers(found, *definition, actor, place, victim);
  std::vector<cl_MovingSimObject*> taken;
  for (playcore::cl_SimObject* object : found) {
    int const id = object->GetID();
    // Whoever reacted to a one-time deed, or asked not to be asked again, is left alone.
    if (id == action.m_ActorID || id == action.m_VictimObjectID || action.m_Observers.count(id))
      continue;
    auto* runner = yarvo::DynamicCast<cl_MovingSimObject>(object);
    if (!runner) continue;
    // A one-time deed marks the observer at once, whatever the script answers later. A lasting
    // deed marks nobody here; it only passes over those whose current measure already belongs to
    // it, and the rest are asked again on the next call.
    if (definition->m_OneTimeEvent) {
      action.m_Observers.insert(id);
    } else if (IsObserverMeasureOf(runner->GetCurrentMeasure(), action.m_ID)) {
      continue;
    }
    taken.push_back(runner);
  }
  if (taken.empty() || !definition->ReachesObservers()) return true;

  for (cl_MovingSimObject* observer : taken) {
    if (cl_Sim* sim = AsSim(observer)) {
      cl_SimMemory* memory = observer->GetMemory();
      if (event && memory) {
        // What is done to one's own dynasty is known there already; a dynasty-less witness of a
        // deed against a dynasty-less victim shares no dynasty with it and remembers it.
        int const dynasty = observer->GetDynastyId();
        // A witness of dynasty 3 remembers a deed against dynasty 7, and a witness of dynasty 7
        // does not. With -1 on both sides the first test decides, since the second alone would
        // take them for one dynasty.
        if (dynasty == -1 || dynasty != event->m_VictimDynastyID) Remember(memory, event);
        int const profession = SimProfession(sim);
        bool reports = false;
        for (int kind : kReportingProfessions) reports = reports || profession == kind;
        if (!observer->GetDynasty() && reports) {
          if (victim) Remember(SimObject(victim)->GetMemory(), event);
          cl_Settlement* town = observer->GetSettlement();
          cl_OfficeTree* tree = town ? town->GetOfficeTree() : nullptr;
          cl_Office* office = tree ? tree->GetOfficeByPrivilege(kMonitorPrivilege) : nullptr;
          // A holder ID of 0 stands for a vacant office. Any gap between town, office tree, office
          // and holder just ends the report.
          cl_Sim* holder = office && office->GetHolderID() != 0
                               ? AsSim(m_pWorld->GetOrvelObjectByID(office->GetHolderID()))
                               : nullptr;
          if (holder) Remember(SimObject(holder)->GetMemory(), event);
        }
      }
      StartObserverMeasure(observer, actor, *definition, action);
    } else if (yarvo::DynamicCast<cl_Ship>(observer)) {
      StartObserverMeasure(observer, actor, *definition, action);
    }
  }
  return true;
}

// Asks the definition's script what the observer does and starts the measure it names. Each early
// return means that this observer does not react now.
void cl_Action::StartObserverMeasure(cl_MovingSimObject* observer, cl_OrvelObject* actor,
                                     st_Action const& definition, cl_ActionData& action) {
  if (!observer || observer->GetStateImpact("no_action") != 0) return;
  cl_SmartPointer<playcore::cl_AliasDataHolder> aliases = new playcore::cl_AliasDataHolder();
  if (actor) aliases->AddAlias("Actor", actor, true);
  if (cl_OrvelObject* victim = m_pWorld ? m_pWorld->GetOrvelObjectByID(action.m_VictimID) : nullptr)
    aliases->AddAlias("Victim", victim, true);
  if (cl_OrvelObject* object =
          m_pWorld ? m_pWorld->GetOrvelObjectByID(action.m_VictimObjectID) : nullptr)
    aliases->AddAlias("VictimObject", object, true);
  aliases->AddAlias("Owner", observer, true);
  aliases->AddAlias("Action", &action, true);
  aliases->SetDataString(kActionNameValue, definition.m_Name.GetBuffer());
  // Cloned into the measure further down, this is what IsObserverMeasureOf finds on the next call;
  // without it an observer busy with a lasting deed would be asked again each time.
  aliases->SetDataFloat(kActionIDValue, static_cast<float>(action.m_ID));

  // The script comes from a data table: it must stay inside its folder.
  char const* script =
      definition.m_ObserverScript.GetBuffer() ? definition.m_ObserverScript.GetBuffer() : "";
  if (!kernel::IsConfinedPath(script)) return;
  std::string const file = std::string(kObserverScriptFolder) + script;
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
  if (!scripts || !scripts->FunctionExists(file.c_str(), "Run")) return;
  cl_SmartPointer<playcore::cl_ScriptRunContext> context =
      new playcore::cl_ScriptRunContext(observer, aliases, nullptr);
  static std::vector<services::cl_Variant> const kNone;
  cl_SmartPointer<shellkit::cl_LuaScript> run = scripts->StartScript(
      file.c_str(), "Run", context, shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, kNone);
  services::cl_Variant result;
  kernel::cl_String answer;
  // The answer is read straight after the start, so Run has to return it without waiting. An
  // error, no value, a value that is no string and an empty string all mean no reaction.
  if (!run || run->GetError() || !run->GetReturnValue(result) || !result.GetString(answer) ||
      answer.IsEmpty())
    return;

  // "[-]Measure[:limit]": a leading minus means the observer is not asked again for this deed.
  std::string name(answer.GetBuffer());
  int limit = -1;
  // "-Flee:3" is cut at the colon first, giving limit 3 and "-Flee"; the minus then marks the
  // observer and leaves "Flee". Without a colon the limit stays -1, and atoi turns text that is no
  // number into 0; neither limits anything.
  if (std::size_t const colon = name.find(':'); colon != std::string::npos) {
    limit = std::atoi(name.c_str() + colon + 1);
    name.erase(colon);
  }
  if (!name.empty() && name.front() == '-') {
    name.erase(0, 1);
    action.m_Observers.insert(observer->GetID());
  }
  // A lone "-" ends here: the observer is marked and no measure starts.
  if (name.empty()) return;
  // The count is kept under the measure's name on this cl_Action, not on the action passed in.
  // With limit 3 the counts 0, 1 and 2 go through and 3 is turned away.
  int started = 0;
  GetValueInt(name.c_str(), started);
  if (limit > 0 && started >= limit) return;
  SetValueInt(name.c_str(), started + 1);

  if (m_bShowActions) {
    cl_OrvelWorld::RemoveOverheadSymbolsByObject(observer);
    std::string const label = name + " " + definition.m_Name.GetBuffer();
    cl_OrvelWorld::t_Arguments none;
    cl_OrvelWorld::ShowOverheadSymbol(nullptr, observer, 0, label.c_str(), false, false, true,
                                      none);
  }
  int const interrupt = InterruptValueOf(name.c_str());
  playcore::cl_Measure* current = observer->GetCurrentMeasure();
  // Only a running observer measure is weighed against the new one; at equal values it stays. A
  // current value of 5 holds off a 5 but gives way to a 6.
  if (IsObserverMeasure(current) && current->GetInterruptValue() >= interrupt) return;
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  if (!measure->Init(name.c_str())) return;
  // The clone hands the measure the same aliases and values the script had, and must be in place
  // before StartBehavior sets it going.
  measure->GetDataHolder()->Clone(aliases.Get());
  observer->StartBehavior(*measure, observer->GetDynastyId(), playcore::EN_MEASURE_DRIVER_STATE,
                          nullptr, false);
}

}  // namespace yarvo::orvelgameobjects
