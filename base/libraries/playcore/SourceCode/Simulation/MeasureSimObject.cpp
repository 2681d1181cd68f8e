// The measure-running object: its lookup of offers, the permission list, the priority rule and
// the filter requirements. Running measures is in MeasureSimObjectRun.cpp.
#include "playcore/MeasureSimObject.h"

#include <algorithm>

#include "kernel/Core.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "playcore/Measure.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "playcore/Task.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "shellkit/LuaScript.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_MeasureSimObject, cl_ScriptSimObject, 8)

kernel::cl_PropertyID const* cl_MeasureSimObject::ms_pActive =
    kernel::cl_PropertyIDFactory::Intern("Active");
char const* const cl_MeasureSimObject::m_sPAUSESCRIPTMSG = "PauseScript";
char const* const cl_MeasureSimObject::m_sWAITFORTASKMSG = "WaitForTask";
char const* const cl_MeasureSimObject::m_sWAITFORSELECTMSG = "WaitForSelect";

// One map for each object type, indexed by m_iMeasureObjectDBID, and in it one list of offers for
// each target key. All objects share it, and FindValidMeasures hands out raw pointers to its
// entries, so these pointers end when the lookup is cleared or its lists grow or are sorted.
std::vector<cl_MeasureSimObject::t_LookupMap> cl_MeasureSimObject::m_MeasureLookup;
int32_t cl_MeasureSimObject::m_MeasureLookupSize = 0;
bool cl_MeasureSimObject::m_bLookupBuilt = false;
// Goes up with each build and is not reset by ClearMeasureLookup.
int cl_MeasureSimObject::m_LookupBuildCount = 0;
std::map<int32_t, kernel::cl_String> cl_MeasureSimObject::m_MeasureTypes;
// A second way into the same entries, by object type and measure. It points into m_MeasureLookup,
// so it may be read only while m_bOffersIndexed is true; code that changes the lookup must set
// that flag to false.
std::map<int64_t, std::vector<cl_MeasureSimObject::st_MeasureOffer>>
    cl_MeasureSimObject::m_OffersByMeasure;
bool cl_MeasureSimObject::m_bOffersIndexed = false;

namespace {

constexpr int kItemMeasureType = 12;
constexpr char kNotValid[] = "@subsystem #E MeasureSimObject: Not a valid MeasureObject";

services::cl_LogSystem& MeasureSimObjectLog() { return *services::cl_LogSystem::GetInstance(); }

}  // namespace

cl_MeasureSimObject::cl_MeasureSimObject() = default;
cl_MeasureSimObject::~cl_MeasureSimObject() {
  // Let go in a fixed order, the init script first and the task manager last (the end of one can
  // end objects that the others' ends look at): the declaration order serves the frame's reads.
  m_spInitScript = nullptr;
  m_spInitMeasure = nullptr;
  m_spCurrentScript = nullptr;
  m_spCurrentMeasure = nullptr;
  m_spTaskManager = nullptr;
}

// ---- the lookup ----

kernel::cl_String cl_MeasureSimObject::LabelKey(char const* name, int type) {
  // A null name counts as an empty one. For the item type "It_Sword" becomes "Sword"; for other
  // types the name is the key as it stands.
  std::string_view const whole(name ? name : "");
  if (type != kItemMeasureType) return kernel::cl_String(std::string(whole).c_str());
  // Item names carry a three-character prefix ("It_"); a shorter name has no key left, where
  // reading past its end would take whatever follows in memory.
  if (whole.size() < 3) return kernel::cl_String("");
  return kernel::cl_String(std::string(whole.substr(3)).c_str());
}

void cl_MeasureSimObject::CreateMeasureLookup() {
  if (m_bLookupBuilt) return;
  // Set before the database is read. If a table is missing the lookup stays empty, and later calls
  // return at once until ClearMeasureLookup has run.
  m_bLookupBuilt = true;
  ++m_LookupBuildCount;
  m_bOffersIndexed = false;
  m_MeasureLookup.clear();
  m_MeasureLookupSize = 0;
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* objects = database ? database->GetTable("MeasureObjects") : nullptr;
  if (objects) {
    // Records are counted from 0 up to the first ID that is absent, so object types must be
    // numbered without gaps: with 0, 1, 2 and 4 present, n is 3.
    int n = 0;
    while (objects->GetRecord(n)) ++n;
    m_MeasureLookupSize = n;
    m_MeasureLookup.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) InsertLookupEntry(i, i, n);
    // Offers registered for the highest object value reach every type but 0. The map of that
    // value itself got them already above; a second copy would offer each of them twice.
    int const highest = objects->GetMaxRecordID();
    // With types 0 to 4 the highest value is 4: maps 1, 2 and 3 get its offers here, map 4 has
    // them from the loop above, and map 0 goes without.
    for (int j = 1; j < n; ++j) {
      if (j != highest) InsertLookupEntry(highest, j, n);
    }
  }
  m_MeasureTypes.clear();
  if (services::cl_Table const* types = database ? database->GetTable("MeasureType") : nullptr) {
    // Starts before the first record and steps on from the ID of the last one, so gaps between the
    // IDs do no harm in this table.
    for (services::cl_Record const* record = types->GetNextRecord(-1); record;
         record = types->GetNextRecord(record->GetID())) {
      if (char const* name = record->GetString("name")) m_MeasureTypes[record->GetInt("id")] = name;
    }
  }
  // Offers of equal GUI order keep the order of their rows, on every machine alike.
  for (t_LookupMap& map : m_MeasureLookup) {
    // Each target key has its own list, so the order is set within a list. It has to be done after
    // the last insertion, since new entries go to the end.
    for (auto& [key, offers] : map) {
      std::stable_sort(offers.begin(), offers.end(),
                       [](st_MeasureLookup const& a, st_MeasureLookup const& b) {
                         return a.m_GuiOrder < b.m_GuiOrder;
                       });
    }
  }
}

void cl_MeasureSimObject::InsertLookupEntry(int objectValue, int mapIndex, int typeCount) {
  if (mapIndex < 0 || mapIndex >= static_cast<int>(m_MeasureLookup.size())) return;
  // Adding to a list can move its entries in memory, which would leave the index from
  // OffersOfMeasure with stale pointers.
  m_bOffersIndexed = false;
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* offers = database ? database->GetTable("MeasureToObjects") : nullptr;
  if (!offers) return;
  services::cl_Table const* measures = database->GetTable("Measures");
  std::vector<services::cl_Entry> ids;
  // The order by ID matters: the stable sort in CreateMeasureLookup keeps it for offers of equal
  // GUI order.
  if (!database->Query(
          "SELECT MeasureToObjects.id FROM MeasureToObjects WHERE MeasureToObjects.object = ? "
          "ORDER BY MeasureToObjects.id",
          {services::cl_Entry(objectValue)}, ids))
    return;
  // Without a "targets" column no offer is taken at all, not even for the key that stands for no
  // target.
  bool const hasTargets = offers->GetRecordDesc().GetEntryID("targets") >= 0;
  t_LookupMap& map = m_MeasureLookup[static_cast<size_t>(mapIndex)];
  for (services::cl_Entry const& id : ids) {
    services::cl_Record const* offer = offers->GetRecord(id.GetInt());
    if (!offer || !hasTargets) continue;
    st_MeasureLookup entry;
    entry.m_MeasureID = offer->GetInt("measureid");
    // An offer may name a measure that has no record. It is still entered, with the default values
    // for the measure's own fields and labels built from an empty name.
    services::cl_Record const* measure =
        measures ? measures->GetRecord(entry.m_MeasureID) : nullptr;
    entry.m_ObjectFilterID = offer->GetInt("objectfilter");
    entry.m_TargetFilterID = offer->GetInt("targetfilter");
    entry.m_InstantFilterID = offer->GetInt("instantmeasurefilter");
    entry.m_MouseIcon = offer->GetString("mouseicon");
    entry.m_TargetFlag = offer->GetString("targetflag");
    entry.m_InstantUse = offer->GetInt("useinstantmeasure");
    entry.m_bSelection = offer->GetInt("selectionmode") == 1;
    if (measure) {
      entry.m_InterruptValue = measure->GetInt("interruptvalue");
      entry.m_Type = measure->GetInt("type");
      entry.m_RunType = measure->GetInt("runtype");
      entry.m_IconPath = measure->GetString("icon_path");
      entry.m_Panel = measure->GetString("panel");
      entry.m_PanelParam = measure->GetString("panelparam");
      entry.m_GuiOrder = measure->GetInt("guiorder");
    }
    std::string const prefix = entry.m_Type == kItemMeasureType ? "@L_ITEM_" : "@L_MEASURE_";
    kernel::cl_String const key =
        LabelKey(measure ? measure->GetString("name") : nullptr, entry.m_Type);
    std::string const base = prefix + (key.GetBuffer() ? key.GetBuffer() : "");
    // An item measure named "It_Sword" gets "@L_ITEM_Sword_NAME_+0" here, and the same base with
    // the other two endings below.
    entry.m_NameLabel = (base + "_NAME_+0").c_str();
    entry.m_TooltipLabel = (base + "_TOOLTIP").c_str();
    entry.m_TargetLabel = (base + "_TARGET").c_str();
    entry.m_bTested = true;

    std::vector<services::cl_Entry> const* targets = offer->GetList("targets");
    bool const anyTarget = targets && !targets->empty();
    entry.m_bHasTargets = anyTarget;
    // Key -1 is the list for no target, and each offer that gets this far is entered there. The
    // flag on this copy tells whether the offer also names targets, so a caller can see that one
    // may still have to be chosen.
    map[-1].push_back(entry);
    if (!targets) continue;
    entry.m_bHasTargets = true;
    for (services::cl_Entry const& target : *targets) {
      int const t = target.GetInt();
      // The value for all types is spread over the keys 1 to typeCount - 1, so with five types the
      // entry goes under 1, 2, 3 and 4, but not under 0.
      if (t == kAllTargetTypes) {
        for (int k = 1; k < typeCount; ++k) map[k].push_back(entry);
      } else {
        map[t].push_back(entry);
      }
    }
  }
}

void cl_MeasureSimObject::ClearMeasureLookup() {
  m_bOffersIndexed = false;
  m_OffersByMeasure.clear();
  m_MeasureLookup.clear();
  m_MeasureLookupSize = 0;
  // Lets the next CreateMeasureLookup build again. Entry pointers taken before this call are no
  // longer valid.
  m_bLookupBuilt = false;
  m_MeasureTypes.clear();
  // The targets a measure learned from the lookup go with it: a new database's measure of the
  // same entry may take other targets.
  cl_Measure::m_MeasureTargets.clear();
}

// Gives the offers of one measure for one object type, each with the target key it is listed
// under, or null if there are none. The index is built on the first call after a change to the
// lookup, so that call costs a pass over all entries.
std::vector<cl_MeasureSimObject::st_MeasureOffer> const* cl_MeasureSimObject::OffersOfMeasure(
    int mapIndex, int measureID) {
  auto const keyOf = [](int map, int measure) {
    // The map index fills the upper 32 bits and the measure ID the lower: map 2 and measure 5 give
    // 8589934597. Going through uint32_t keeps the sign of a negative measure ID from spreading
    // over the map index.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(map)) << 32 |
                                static_cast<uint32_t>(measure));
  };
  if (!m_bOffersIndexed) {
    m_OffersByMeasure.clear();
    for (size_t i = 0; i < m_MeasureLookup.size(); ++i) {
      for (auto const& [key, offers] : m_MeasureLookup[i]) {
        for (st_MeasureLookup const& entry : offers) {
          m_OffersByMeasure[keyOf(static_cast<int>(i), entry.m_MeasureID)].push_back(
              st_MeasureOffer{key, &entry});
        }
      }
    }
    m_bOffersIndexed = true;
  }
  auto const found = m_OffersByMeasure.find(keyOf(mapIndex, measureID));
  return found == m_OffersByMeasure.end() ? nullptr : &found->second;
}

// Returns the first entry found for the measure. The fields taken from the measure's record are
// the same in all its entries, but filters, target flag and selection mode belong to a single
// offer and may differ in the others.
st_MeasureLookup* cl_MeasureSimObject::GetMeasureDesc(int measureID) {
  for (t_LookupMap& map : m_MeasureLookup) {
    for (auto& [key, offers] : map) {
      for (st_MeasureLookup& entry : offers) {
        if (entry.m_MeasureID == measureID) return &entry;
      }
    }
  }
  return nullptr;
}

cl_MeasureSimObject::t_LookupMap* cl_MeasureSimObject::LookupMap(bool log) {
  // An object without a valid type has no map. This also covers the time after ClearMeasureLookup,
  // when the size is 0 and each index fails.
  if (m_iMeasureObjectDBID < 0 || m_iMeasureObjectDBID >= m_MeasureLookupSize ||
      m_iMeasureObjectDBID >= static_cast<int>(m_MeasureLookup.size())) {
    if (log) MeasureSimObjectLog().LogError("%s", kNotValid);
    return nullptr;
  }
  return &m_MeasureLookup[static_cast<size_t>(m_iMeasureObjectDBID)];
}

// Must give the same keys that InsertLookupEntry fills: -1 for no target, the type of a target
// that can run measures, and one common key for other nodes.
int cl_MeasureSimObject::TargetKey(kernel::cl_CoreNode* target) const {
  if (!target) return -1;
  if (auto* runner = yarvo::DynamicCast<cl_MeasureSimObject>(target))
    return runner->m_iMeasureObjectDBID;
  return kOtherTargetKey;
}

int cl_MeasureSimObject::SessionValue(char const* section, char const* key, int def) const {
  return cl_SimulationController::GetSessionValue(GetWorld(), section, key, def);
}

// ---- offers ----

int cl_MeasureSimObject::FindValidMeasures(std::vector<st_MeasureLookup*>& out,
                                           en_MeasureRuntype runType, int priorityBonus,
                                           kernel::cl_CoreNode* dynasty, bool instant,
                                           bool selectionOnly, int type,
                                           kernel::cl_CoreNode* target, bool checkPriority) {
  PERFORMACELOGGER("FindValidMeasure_GetMeasuresOutOfLookup");
  // -1 means the question could not be put, either here or for an instant measure without a
  // target. An object without a map gives 0; otherwise the result is the size of `out`, including
  // what the caller had already in it.
  if (!m_bLookupBuilt) return -1;
  t_LookupMap* map = LookupMap(true);
  if (!map) return 0;
  int const running = m_spCurrentMeasure ? m_spCurrentMeasure->GetInterruptValue() : 0;
  // An object aimed at itself is handled as if there were no target, whereas IsValidMeasure
  // refuses that case.
  if (target == this) target = nullptr;
  if (!target && instant) return -1;
  auto const found = map->find(TargetKey(target));
  if (found == map->end()) return static_cast<int>(out.size());
  auto* targetRunner = yarvo::DynamicCast<cl_MeasureSimObject>(target);
  auto* dynastyObject = yarvo::DynamicCast<cl_SimObject>(dynasty);
  int const dynastyID = dynastyObject ? dynastyObject->GetID() : 0;
  PERFORMACELOGGER("FindValidMeasures_Iteration");
  for (st_MeasureLookup& entry : found->second) {
    PERFORMACELOGGER("FindValidMeasures_OneIteration");
    int const id = entry.m_MeasureID;
    if (selectionOnly && !entry.m_bSelection) continue;
    // An m_InstantUse of 0 is offered only for normal use and 1 only for instant use; another
    // value, such as 2, passes in both cases.
    if (instant ? entry.m_InstantUse == 0 : entry.m_InstantUse == 1) continue;
    if (type != -1 && type != entry.m_Type) continue;
    // Run type 0 fits whatever run type is asked for.
    if (entry.m_RunType != 0 && entry.m_RunType != runType) continue;
    {
      PERFORMACELOGGER("FindValidMeasure_MeasureIsAllowed");
      if (!MeasureIsAllowed(id, EN_MEASURE_DISABLE_OWN)) continue;
    }
    {
      PERFORMACELOGGER("MeasureSimObject_CheckMeasureRequirement_CanStartMeasure");
      if (!CanStartMeasure(id)) continue;
    }
    // A target that runs measures itself has a say: its own permission list is asked for the
    // target's role, and then whether this object may attach.
    if (targetRunner && (!targetRunner->MeasureIsAllowed(id, EN_MEASURE_DISABLE_TARGET) ||
                         !targetRunner->CanAttachMeasure(id, this)))
      continue;
    // An offer of 40 with a bonus of 10 passes against a running measure of 50, since equal is
    // enough; with a bonus of 9 it fails. An idle object counts as 0.
    if (!CheckMeasurePriority(entry.m_InterruptValue + priorityBonus, running, dynastyID,
                              checkPriority, true))
      continue;
    // The entry stays owned by the shared lookup; the caller gets a pointer and must not delete
    // it.
    out.push_back(&entry);
  }
  return static_cast<int>(out.size());
}

// Finds what a whole group may run: the first runner's offers are taken over and each further
// runner strikes out what it lacks. The filters are left to the end, so they run only on the
// offers that remain.
int cl_MeasureSimObject::FindValidMeasures(std::vector<st_MeasureLookup*>& out,
                                           kernel::cl_CoreNode* actors,
                                           kernel::cl_CoreNode* dynasty, en_MeasureRuntype runType,
                                           int priorityBonus, bool instant, bool selectionOnly,
                                           int type, kernel::cl_CoreNode* target,
                                           bool checkPriority) {
  if (!actors) return static_cast<int>(out.size());
  bool first = true;
  std::vector<st_MeasureLookup*> own;
  std::vector<int32_t> ids;
  for (int i = 0; i < actors->GetLinkCnt(); ++i) {
    auto* actor = yarvo::DynamicCast<cl_MeasureSimObject>(actors->GetLinkAt(i));
    if (!actor) continue;
    own.clear();
    actor->FindValidMeasures(own, runType, priorityBonus, dynasty, instant, selectionOnly, type,
                             target, checkPriority);
    // The first linked object that can run measures sets the starting list, even an empty one, in
    // which case the runners after it add nothing.
    if (first) {
      out.insert(out.end(), own.begin(), own.end());
      first = false;
      continue;
    }
    // Only what every selected object may run stays.
    ids.clear();
    // Objects of different types have different entries for one measure, so the comparison goes by
    // measure ID and not by pointer. The entries kept are those of the first runner. Sorting the
    // IDs is what allows the binary search below.
    for (st_MeasureLookup* mine : own) ids.push_back(mine->m_MeasureID);
    std::sort(ids.begin(), ids.end());
    std::erase_if(out, [&ids](st_MeasureLookup* entry) {
      return !std::binary_search(ids.begin(), ids.end(), entry->m_MeasureID);
    });
  }
  return CheckMeasureRequirements(out, actors, target, dynasty, instant);
}

int cl_MeasureSimObject::CheckMeasureRequirements(std::vector<st_MeasureLookup*>& out,
                                                  kernel::cl_CoreNode* actors,
                                                  kernel::cl_CoreNode* target,
                                                  kernel::cl_CoreNode* dynasty, bool instant) {
  PERFORMACELOGGER("FindValidMeasures_CheckMeasureRequirement");
  if (!actors) return static_cast<int>(out.size());
  std::vector<cl_MeasureSimObject*> runners;
  for (int i = 0; i < actors->GetLinkCnt(); ++i) {
    if (auto* actor = yarvo::DynamicCast<cl_MeasureSimObject>(actors->GetLinkAt(i)))
      runners.push_back(actor);
  }
  if (runners.empty()) return static_cast<int>(out.size());
  // The switch is read once, through the first runner's world. With 0 the list is returned
  // unfiltered.
  if (runners.front()->SessionValue("GUI", "UseMeasureRequirements", 1) == 0)
    return static_cast<int>(out.size());
  st_RequirementScratch scratch;
  // An entry goes as soon as one runner fails it; the remaining runners are then not asked about
  // that entry.
  std::erase_if(out, [&](st_MeasureLookup* entry) {
    return std::any_of(runners.begin(), runners.end(), [&](cl_MeasureSimObject* runner) {
      return !runner->CheckMeasureRequirement(entry, target, dynasty, instant, scratch);
    });
  });
  return static_cast<int>(out.size());
}

// Holds the three helper objects a filter test needs, so that checking many entries for many
// runners makes them once instead of once for each test.
cl_MeasureSimObject::st_RequirementScratch::st_RequirementScratch()
    : m_spHolder(new cl_AliasDataHolder()),
      m_spCandidates(new kernel::cl_CoreNode()),
      m_spResult(new kernel::cl_CoreNode()) {}
cl_MeasureSimObject::st_RequirementScratch::~st_RequirementScratch() = default;

bool cl_MeasureSimObject::CheckMeasureRequirement(st_MeasureLookup* entry,
                                                  kernel::cl_CoreNode* target,
                                                  kernel::cl_CoreNode* dynasty, bool instant) {
  st_RequirementScratch scratch;
  return CheckMeasureRequirement(entry, target, dynasty, instant, scratch);
}

bool cl_MeasureSimObject::CheckMeasureRequirement(st_MeasureLookup* entry,
                                                  kernel::cl_CoreNode* target,
                                                  kernel::cl_CoreNode* dynasty, bool instant,
                                                  st_RequirementScratch& scratch) {
  if (!entry) return false;
  entry->m_bTested = true;
  if (SessionValue("GUI", "UseMeasureRequirements", 1) == 0) return true;
  // Without a target there is nothing to filter on that side, so the number becomes 0, which means
  // no filter. Otherwise instant use has a filter of its own.
  int const targetFilter = !target   ? 0
                           : instant ? entry->m_InstantFilterID
                                     : entry->m_TargetFilterID;
  // Filter 0 is no filter: the candidate itself passes, and no filter needs the aliases.
  if (entry->m_ObjectFilterID == 0 && targetFilter == 0) return true;
  // Each test starts from an empty holder, whatever a filter left in the last one.
  cl_AliasDataHolder& holder = *scratch.m_spHolder;
  holder.Clear(true, true);
  holder.AddAlias("Owner", this, true);
  holder.AddAlias("dynasty", dynasty, true);
  holder.AddAlias("Destination", target, false);
  holder.SetDataFloat("MeasureID", static_cast<float>(entry->m_MeasureID));
  auto* filters = yarvo::DynamicCast<cl_FilterManager>(
      kernel::cl_Core::GetInstance()->FindNode("\\FilterManager"));
  auto passes = [&](kernel::cl_CoreNode& candidate, int filterID) {
    // The case without a filter comes first, so it passes even when there is no filter manager. A
    // real filter without a manager counts as failed.
    if (filterID == 0) return true;
    if (!filters) return false;
    // The helper nodes are shared between tests. Links left from the last candidate would let its
    // match count for this one.
    scratch.m_spCandidates->RemoveAllLinks();
    scratch.m_spCandidates->AddLink(candidate);
    scratch.m_spResult->RemoveAllLinks();
    // The candidate is the only link in the list, so any result other than 0 means that it
    // matched.
    return filters->FindByID(GetWorld(), scratch.m_spCandidates, filterID, scratch.m_spResult,
                             &holder, -1) != 0;
  };
  {
    PERFORMACELOGGER("MeasureSimObject_CheckMeasureRequirement_CheckFilters");
    if (!passes(*this, entry->m_ObjectFilterID)) return false;
  }
  if (!target) return true;
  PERFORMACELOGGER("MeasureSimObject_CheckMeasureRequirement_CheckFilters_Target");
  return passes(*target, targetFilter);
}

// True if at least one offer of the measure for this target passes. The priority is always checked
// here and the normal target filter is used; run type, selection mode and instant use are not
// looked at, unlike in FindValidMeasures.
bool cl_MeasureSimObject::IsValidMeasure(int measureID, kernel::cl_CoreNode* dynasty,
                                         kernel::cl_CoreNode* target, int priorityBonus) {
  t_LookupMap* map = m_bLookupBuilt ? LookupMap(false) : nullptr;
  // Without a built lookup the answer is simply no, and the lookup is asked not to log, as an
  // invalid object type is an ordinary result here.
  if (!map || target == this) return false;
  int const running = GetMeasurePriority();
  auto const found = map->find(TargetKey(target));
  if (found == map->end()) return false;
  bool const targetRuns = yarvo::DynamicCast<cl_MeasureSimObject>(target) != nullptr;
  auto* dynastyObject = yarvo::DynamicCast<cl_SimObject>(dynasty);
  int const dynastyID = dynastyObject ? dynastyObject->GetID() : 0;
  for (st_MeasureLookup& entry : found->second) {
    // One measure can have several offers under the same key, so a failed one does not end the
    // search.
    if (entry.m_MeasureID != measureID) continue;
    if (!MeasureIsAllowed(measureID, EN_MEASURE_DISABLE_OWN)) continue;
    if (targetRuns && !MeasureIsAllowed(measureID, EN_MEASURE_DISABLE_TARGET)) continue;
    if (CheckMeasurePriority(entry.m_InterruptValue + priorityBonus, running, dynastyID, true,
                             true) &&
        CheckMeasureRequirement(&entry, target, dynasty, false))
      return true;
  }
  return false;
}

bool cl_MeasureSimObject::IsValidMeasure(cl_Measure&) { return false; }

bool cl_MeasureSimObject::CheckMeasurePriority(int newPriority, int runningPriority, int hostID,
                                               bool checkPriority, bool force) {
  // A host may replace its own measure whatever the priorities are. An ID of 0 stands for no
  // dynasty in the callers here and must not match, and `force` lets the rule apply without
  // m_bOwnMeasure.
  if (m_spCurrentMeasure && (m_bOwnMeasure || force) && hostID != 0) {
    int running = -1;
    // Set back to -1 in case a failed read has changed the value, so that no leftover number is
    // compared with the host.
    if (!m_spCurrentMeasure->GetValueInt("HostID", running)) running = -1;
    if (running == hostID) return true;
  }
  return !checkPriority || newPriority >= runningPriority;
}

// ---- permissions ----

bool cl_MeasureSimObject::MeasureIsAllowed(int id, en_MeasureDisableMode role) const {
  // The same list has two meanings, chosen by the mode. If measure 7 is listed for the own role,
  // the mode for listed only allows it as own and refuses it as target, and the forbidding mode
  // does the reverse. In other modes the list is ignored.
  auto const found = m_mapDisabledMeasures.find(id);
  bool const listed = found != m_mapDisabledMeasures.end() &&
                      (found->second == role || found->second == EN_MEASURE_DISABLE_BOTH);
  if (m_eDisableMode == EN_MEASURE_DISABLE_ONLY_LISTED) return listed;
  if (m_eDisableMode == EN_MEASURE_DISABLE_LISTED_FORBIDDEN) return !listed;
  return true;
}

void cl_MeasureSimObject::MeasureDisable(int id, en_MeasureDisableMode role) {
  // Disabling means taking the measure off a list of allowed ones but adding it to a list of
  // forbidden ones. In other modes nothing changes.
  if (m_eDisableMode == EN_MEASURE_DISABLE_ONLY_LISTED) RemoveFromDisabledMeasures(id);
  if (m_eDisableMode == EN_MEASURE_DISABLE_LISTED_FORBIDDEN) AddToDisableMeasures(id, role);
}

bool cl_MeasureSimObject::MeasureEnable(int id, en_MeasureDisableMode role) {
  // The mirror image of MeasureDisable. The result is true even when the mode left the list alone,
  // so it does not show that anything changed.
  if (m_eDisableMode == EN_MEASURE_DISABLE_ONLY_LISTED) AddToDisableMeasures(id, role);
  if (m_eDisableMode == EN_MEASURE_DISABLE_LISTED_FORBIDDEN) RemoveFromDisabledMeasures(id);
  return true;
}

void cl_MeasureSimObject::AllowAllMeasures() {
  // Clearing the list is not enough by itself: in the mode that allows only listed measures, an
  // empty list would forbid all of them.
  m_eDisableMode = EN_MEASURE_DISABLE_LISTED_FORBIDDEN;
  m_mapDisabledMeasures.clear();
}

void cl_MeasureSimObject::AddToDisableMeasures(int id, en_MeasureDisableMode role) {
  m_mapDisabledMeasures.emplace(id, role);  // an existing entry keeps its role
}

// Removes the entry whatever its role, and does nothing for an ID that is not listed.
void cl_MeasureSimObject::RemoveFromDisabledMeasures(int id) { m_mapDisabledMeasures.erase(id); }

// Answers yes for any ID, so with this version the check in FindValidMeasures turns no offer away.
// The same holds for the next method on the target's side.
bool cl_MeasureSimObject::CanStartMeasure(int) { return true; }
bool cl_MeasureSimObject::CanAttachMeasure(int, cl_MeasureSimObject*) { return true; }
void cl_MeasureSimObject::NewMeasureStarted(cl_Measure*) {}
void cl_MeasureSimObject::MeasureCleanUp(cl_Measure*) {}
void cl_MeasureSimObject::PlayReceiveCommand(bool, int) {}

// ---- life ----

bool cl_MeasureSimObject::Init(cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  // The first object to get here builds the shared lookup; for later ones the call returns at
  // once. It comes before the base class so that the offers are there while the rest of the object
  // is set up.
  CreateMeasureLookup();
  return cl_ScriptSimObject::Init(world, properties);
}

}  // namespace yarvo::playcore
