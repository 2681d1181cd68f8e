// The world's clock: simulation frames become game time, and game time becomes the pings of the
// game objects. Every peer runs the same frames with the same lengths, so every peer reaches the
// same ticks, buckets and slots in the same order; nothing here may look at the wall clock.
#include <bit>
#include <limits>

#include "MainCameraLookup.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "playcore/SimEvent.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/SimObject.h"
#include "services/PerfLog.h"
#include "services/SyncLogger.h"

namespace yarvo::orvelgameobjects {

namespace {

// Kinds of the entries the clock writes into the sync log.
enum en_ClockSyncLog : int {
  EN_SYNCLOG_FRAME_LENGTH = 23,  // the frame's length, before and after the ticks
  EN_SYNCLOG_PING_5MINUTES = 129,
};
constexpr int kPing5MinutesMark = 456;

// The game time of a clock reading in hours. 0.0166666 rather than 1/60, in single precision,
// as every peer and every savegame computes it.
float HoursOf(cl_OrvelTime const& time) {
  return static_cast<float>(time.Minute()) * 0.0166666f + static_cast<float>(time.Round()) * 24.0f +
         static_cast<float>(time.Hour());
}

void SyncLog(int type, int value, int line) {
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  if (log && log->IsActive()) log->AddLog(type, value, __FILE__, line);
}

// Calls `visit` for the objects of class `key` from place `first` of its list on. A ping may
// attach or detach objects: after each call that returns true the class's list is found again
// and read on by index, so the walk never follows a stale iterator.
template <class Visit>
void WalkList(cl_OrvelWorld::t_OrvelObjectMap const& map, int key, size_t first, Visit& visit) {
  auto list = map.find(key);
  for (size_t i = first; list != map.end() && i < list->second.size(); ++i) {
    if (!visit(*list->second[i])) continue;
    list = map.find(key);
  }
}

// Calls `visit` for every registered object of the classes `takeClass` accepts, in the map's
// order of classes and each list's order.
template <class TakeClass, class Visit>
void WalkRegistry(cl_OrvelWorld const& world, TakeClass takeClass, Visit visit) {
  auto const& map = world.GetOrvelObjects();
  for (auto it = map.begin(); it != map.end();) {
    int const key = it->first;
    if (takeClass(key)) WalkList(map, key, 0, visit);
    it = map.upper_bound(key);
  }
}

// The walk of every class, carried on from place `first` of class `key`'s list.
template <class Visit>
void WalkRegistryFrom(cl_OrvelWorld const& world, int key, size_t first, Visit& visit) {
  auto const& map = world.GetOrvelObjects();
  WalkList(map, key, first, visit);
  for (auto it = map.upper_bound(key); it != map.end(); it = map.upper_bound(key)) {
    key = it->first;
    WalkList(map, key, 0, visit);
  }
}

bool IsDead(cl_OrvelObject const& object) { return object.GetState(STATE_DEAD); }

}  // namespace

// ---- the lines the pings read, asked for ahead of the walks (hints only) ----

void cl_OrvelObject::AskMinuteLines() const {
  // The walk reads the identifier, the call the table of virtual functions; then the state marks
  // (the idle check) and the minute's own fields after them: the impacts (whether they are empty
  // is read at the map's end), the dynasty's identifier (the building's minute), the sound's marks
  // and the impacts' timed count.
  AskLinesOf(*this);
  AskLinesOf(m_ID);
  AskLinesOf(m_StateFlags);
  AskEndsOf(m_StateImpacts);
  AskLinesOf(m_iDynastyID);
  AskLinesOf(m_p3DSound);
  m_ImpactHolder.AskTimedCountLine();
}

void cl_OrvelObject::AskFiveMinuteLines() const {
  AskLinesOf(*this);
  AskLinesOf(m_StateFlags);
  AskLinesOf(m_pWorld);
  AskLinesOf(m_iBattleID);
  AskLinesOf(m_RepeatTimers);
  // The dynasty at hand, and the identifier it is found by while none is.
  AskLinesOf(m_pDynastyCache);
  AskLinesOf(m_iDynastyID);
}

void cl_Sim::AskMinuteLines(bool equipment) const {
  if (equipment) {
    // Read some pings after the object's own lines were asked for.
    if (cl_Inventory const* held = m_InventoriesAtHand[INVENTORY_EQUIPMENT]) held->AskChangedLine();
    return;
  }
  cl_OrvelObject::AskMinuteLines();
  AskLinesOf(m_ProduceItemID);  // and the cart mark beside it
  AskLinesOf(m_spCurrentMeasure);
  // The equipment's pointer, read two entries on to ask for its changed mark, and by the ping.
  AskLinesOf(m_InventoriesAtHand[INVENTORY_EQUIPMENT]);
}

// A building's minute reads only what every object's does, the dynasty's identifier among it.
void cl_Building::AskMinuteLines() const { cl_OrvelObject::AskMinuteLines(); }

void cl_Building::AskFiveMinuteLines() const {
  // The function people, the prototype (the class), the sale countdown, the lights and the
  // space mark the ping reads (the owner's identifier is among the common lines).
  cl_OrvelObject::AskFiveMinuteLines();
  AskLinesOf(m_FunctionNPCCount);
  AskLinesOf(m_Proto);
  AskLinesOf(m_SaleCountdown);
  AskLinesOf(m_spLight1);
  AskLinesOf(m_bSpaceBlocked);
}

void cl_Dynasty::AskMinuteLines() const {
  // The dead mark, the first member (the member count) and the timed relations.
  cl_OrvelObject::AskMinuteLines();
  AskLinesOf(m_bDead);
  AskLinesOf(m_spMembers);
  AskLinesOf(m_TimedDiplomacy);
}

void cl_Dynasty::AskFiveMinuteLines() const {
  cl_OrvelObject::AskFiveMinuteLines();
  AskLinesOf(m_bDead);
}

void cl_Sim::AskFiveMinuteLines(bool character) const {
  if (character) {
    if (m_CharacterSystem) m_CharacterSystem->AskFiveMinuteLines();
    return;
  }
  cl_OrvelObject::AskFiveMinuteLines();
  AskLinesOf(m_CharacterSystem);
  AskLinesOf(m_Courting);
  AskLinesOf(m_LiaisonSimID);
  AskLinesOf(m_Needs);
}

namespace {

// How far ahead of the object pinged the clock's walks ask for the lines of an object, and for
// the blocks whose pointers those lines hold.
constexpr size_t kPingAhead = 4;
constexpr size_t kPingNearerAhead = 2;

// Asks for the lines of the bucket's objects ahead of place `i`: a sim's by `sim` (the nearer
// one's blocks with true), a building's by `building` and a dynasty's by `dynasty` (each of that
// class exactly), any other's by `object`. Hints only; the caller's bucket still holds each
// entry's object.
template <void (cl_OrvelObject::*object)() const, void (cl_Sim::*sim)(bool) const,
          void (cl_Building::*building)() const, void (cl_Dynasty::*dynasty)() const, class Entry>
void AskAhead(std::vector<Entry> const& bucket, size_t i) {
  int const sims = static_cast<int>(cl_Sim::m_cs);
  Entry const* const entries = bucket.data();
  if (i + kPingAhead < bucket.size()) {
    Entry const& later = entries[i + kPingAhead];
    if (later.m_Class == sims) {
      (static_cast<cl_Sim const*>(later.m_pObject)->*sim)(false);
    } else if (later.m_Class == static_cast<int>(cl_Building::m_cs)) {
      (static_cast<cl_Building const*>(later.m_pObject)->*building)();
    } else if (later.m_Class == static_cast<int>(cl_Dynasty::m_cs)) {
      (static_cast<cl_Dynasty const*>(later.m_pObject)->*dynasty)();
    } else {
      (later.m_pObject->*object)();
    }
  }
  if (i + kPingNearerAhead < bucket.size()) {
    Entry const& nearer = entries[i + kPingNearerAhead];
    if (nearer.m_Class == sims) (static_cast<cl_Sim const*>(nearer.m_pObject)->*sim)(true);
  }
}

}  // namespace

float cl_OrvelWorld::ClockHours() const { return HoursOf(m_Time); }

void cl_OrvelWorld::SetTime(en_Season season, int year, int hour, int minute) {
  m_eStartSeason = season;
  m_iStartYear = year;
  m_Time.Set(0, hour, minute);
}

int cl_OrvelWorld::GetExactYear(cl_OrvelTime const& time) const {
  int const hoursPerYear = 24 / m_iYearsPerRound;
  if (hoursPerYear <= 0) return Year(time);
  return Year(time) + (static_cast<int>(m_fGameTime) / hoursPerYear) % m_iYearsPerRound;
}

en_Season cl_OrvelWorld::Season(cl_OrvelTime const& time) const {
  return static_cast<en_Season>((time.Round() + m_eStartSeason) & 3);
}

// The sun follows the world clock's season, so that every peer, headless or drawing with any
// settings, tells night from day alike (the light manager's own current season is the one the
// last frame drew).
cl_LightManager* cl_OrvelWorld::GetLightManager() const {
  auto* terrain = yarvo::DynamicCast<cl_Terrain>(const_cast<cl_OrvelWorld*>(this)->GetTerrain());
  return terrain ? terrain->GetLightManager() : nullptr;
}

int cl_OrvelWorld::GetSunrise() const {
  cl_LightManager const* lights = GetLightManager();
  return lights ? lights->GetSunrise(Season()) : 6;
}

int cl_OrvelWorld::GetSunset() const {
  cl_LightManager const* lights = GetLightManager();
  return lights ? lights->GetSunset(Season()) : 22;
}

bool cl_OrvelWorld::IsNight() const {
  cl_LightManager const* lights = GetLightManager();
  if (!lights) return false;
  float const sun = lights->GetSunFactor(Season(), Hour(), Minute());
  return sun < 0.0f || sun > 1.0f;
}

void cl_OrvelWorld::SetClockPhase(int tick, float tickTime, float aiTime, int aiSlot) {
  m_iTick = tick & (kTicksPerMinute - 1);
  m_fTickTime = tickTime;
  m_fAITime = aiTime;
  m_iAISlot = aiSlot & (kAISlots - 1);
}

bool cl_OrvelWorld::ProcessUpdate(float time, float length) {
  PERFORMACELOGGER("PH_OrvelWorld");
  main_camera::cl_UpdateSpan const span;
  SyncLog(EN_SYNCLOG_FRAME_LENGTH, std::bit_cast<int>(length), __LINE__);
  if (!IsEditor()) {
    if (m_bStaticWorld) {
      m_fGameTime = HoursOf(m_Time);
    } else {
      m_fAITime += length;
      // At most one slot a frame: a long frame leaves the rest for the next ones.
      if (m_fAITime >= kAISlotLength) {
        m_iAISlot = (m_iAISlot + 1) & (kAISlots - 1);
        m_fAITime -= kAISlotLength;
        if (cl_AI* driver = yarvo::DynamicCast<cl_AI>(m_spAI.Get())) {
          PERFORMACELOGGER("PH_AI");
          driver->Run(m_iAISlot);
        }
      }
      m_fGameTime = HoursOf(m_Time);
      m_fTickTime += length;
      while (m_fTickTime >= kTickLength) {
        TimeCheck(m_iTick);
        if (++m_iTick >= kTicksPerMinute) {
          m_iTick = 0;
          m_Time = m_Time.GetTotal() + 1;
        }
        m_fTickTime -= kTickLength;
      }
    }
  }
  SyncLog(EN_SYNCLOG_FRAME_LENGTH, std::bit_cast<int>(length), __LINE__);
  // The campaign's quests move on first, so that the measures and movers of this frame see what
  // a quest started or ended in it.
  if (!IsEditor() && m_spQuestSystem) m_spQuestSystem->PhysicsFrame(time, length);
  // Characters outdoors went to sleep in the physics step while their models, which look for the
  // main camera in every frame, found none: one that has appeared since wakes them.
  if (playcore::cl_SimEventManager* events = GetEventManager();
      events && events->HasSleepers() && GetMainCamera())
    events->WakeAllReceivers();
  bool const result = cl_SimWorld::ProcessUpdate(time, length);
  // The outdoor walkers' and the fishing boats' path segments that the frame made dirty. The
  // outdoor map is made from the terrain's ground: without ground there is none, and asking for
  // it each frame would only fail (and log so) each frame.
  auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(GetPathFinder());
  if (finder && GetTerrain() && GetTerrain3D()) {
    kernel::cl_String const terrain("TERRAIN");
    int const terrainID = GetTerrainID();
    for (en_MovePattern pattern : {EN_MOVEPATTERN_SIM_OUTDOOR, EN_MOVEPATTERN_FISHERBOAT}) {
      if (playcore::cl_PathSegmentCaretaker* caretaker =
              finder->GetCaretaker(terrain, GetMovePatternID(pattern), false)) {
        caretaker->UpdateAllDirtySegments(terrainID);
      }
    }
  }
  return result;
}

void cl_OrvelWorld::TimeCheck(int tick) {
  if (m_bStaticWorld) return;
  int const k = tick & (kTicksPerMinute - 1);
  // The schedule's entries of the minutes before this one, ahead of the objects' pings.
  if (k == 0 && m_spSchedule) m_spSchedule->PingMinute();
  // Then the running actions' minute: their bystanders react before the objects' pings.
  if (k == 0) GetActionClass()->PingMinute();
  {
    PERFORMACELOGGER("PH_PingMinute");
    PingMinuteBucket(k);
  }
  if (m_Time.Minute() % 5 == 0) {
    PERFORMACELOGGER("PH_Ping5Minute");
    Ping5Minutes(k);
  }
  if (m_Time.Minute() == 0 && k == kTicksPerMinute - 1) {
    PERFORMACELOGGER("PH_PingHour");
    DeadManKilling();
    PingHour();
    if (m_Time.Hour() == 0) PingDay();
  }
}

void cl_OrvelWorld::SortMinuteBuckets() {
  m_MinuteBuckets.resize(kTicksPerMinute);
  for (auto& bucket : m_MinuteBuckets) bucket.clear();
  for (auto const& [key, list] : m_OrvelObjects) {
    for (size_t i = 0; i < list.size(); ++i) {
      m_MinuteBuckets[static_cast<size_t>(list[i]->GetID() & (kTicksPerMinute - 1))].push_back(
          {key, static_cast<uint32_t>(i), list[i]});
    }
  }
  m_MinuteBucketsAt = m_RegistryChanges;
}

// The same pings, in the same order, as a walk over the whole registry that passes over the
// objects of the other ticks. Until a ping changes the registry the bucket gives the objects
// that walk would reach; from a change on, the walk itself carries on after the object pinged
// last.
void cl_OrvelWorld::PingMinuteBucket(int tick) {
  auto ping = [tick](cl_OrvelObject& object) {
    if ((object.GetID() & (kTicksPerMinute - 1)) != tick) return false;
    PERFORMACELOGGER("PH_PingMinute_O");
    object.PingMinute();
    return true;
  };
  if (m_MinuteBucketsAt != m_RegistryChanges) SortMinuteBuckets();
  uint64_t const sortedAt = m_RegistryChanges;
  std::vector<st_MinuteBucketEntry> const& bucket = m_MinuteBuckets[static_cast<size_t>(tick)];
  // The bucket's objects lie spread over the heap and each ping waits on the lines it reads: the
  // lines of the object a few entries on are asked for while this one is pinged, and, nearer,
  // the sim's equipment, whose pointer those lines hold (hints only; the registry has not changed
  // since the bucket was sorted out, so every entry still holds its object).
  for (size_t i = 0; i < bucket.size(); ++i) {
    AskAhead<&cl_OrvelObject::AskMinuteLines, &cl_Sim::AskMinuteLines, &cl_Building::AskMinuteLines,
             &cl_Dynasty::AskMinuteLines>(bucket, i);
    st_MinuteBucketEntry const& entry = bucket[i];
    int const key = entry.m_Class;
    size_t const next = entry.m_Index + size_t{1};
    ping(*entry.m_pObject);
    if (m_RegistryChanges != sortedAt) {
      WalkRegistryFrom(*this, key, next, ping);
      return;
    }
  }
}

void cl_OrvelWorld::SortFiveMinuteBuckets() {
  m_FiveMinuteBuckets.resize(kTicksPerMinute);
  for (auto& bucket : m_FiveMinuteBuckets) bucket.clear();
  for (auto const& [id, entry] : GetObjects()) {
    if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(entry.Get()))
      m_FiveMinuteBuckets[static_cast<size_t>(id & (kTicksPerMinute - 1))].push_back(
          {id, static_cast<int>(*object->GetCreateStruct()), object});
  }
  m_FiveMinuteBucketsAt = GetObjectTableChanges();
}

namespace {

// Whether a ping at identifier `id` leaves the bucket's next identifier in range.
bool HasNextInBucket(int id) {
  return id <= std::numeric_limits<int>::max() - cl_OrvelWorld::kTicksPerMinute;
}

void PingFiveMinutes(cl_OrvelObject& object) {
  PERFORMACELOGGER("OrvelWorld_Ping5Minute_O");
  object.Ping5Minutes();
}

}  // namespace

void cl_OrvelWorld::Ping5MinutesInTable(int tick, int first) {
  // Only every sixteenth identifier is in this tick's bucket: the walk leaps to the next one the
  // bucket can hold instead of stepping through the entries between, which it would pass over.
  auto const& objects = GetObjects();
  auto it = objects.lower_bound(first);
  while (it != objects.end()) {
    int const id = it->first;
    int const ahead = (tick - id) & (kTicksPerMinute - 1);
    if (ahead != 0) {
      it = id <= std::numeric_limits<int>::max() - ahead ? objects.lower_bound(id + ahead)
                                                         : objects.end();
      continue;
    }
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(it->second.Get());
    if (!object || IsDead(*object)) {
      ++it;
      continue;
    }
    PingFiveMinutes(*object);
    // The ping may have changed the table: carry on from the bucket's next identifier.
    it = HasNextInBucket(id) ? objects.lower_bound(id + kTicksPerMinute) : objects.end();
  }
}

void cl_OrvelWorld::Ping5Minutes(int tick) {
  SyncLog(EN_SYNCLOG_PING_5MINUTES, kPing5MinutesMark, __LINE__);
  // No identifier falls into a bucket outside the minute's ticks.
  if (tick < 0 || tick >= kTicksPerMinute) return;
  // The framework's table, in ascending identifier order, so dead sims kept elsewhere and
  // objects not yet registered are reached as on every other peer. Until a ping changes the
  // table the bucket gives the objects the table's walk would reach, in its order; from a change
  // on, the table's walk itself carries on after the object pinged last.
  if (m_FiveMinuteBucketsAt != GetObjectTableChanges()) SortFiveMinuteBuckets();
  uint64_t const sortedAt = m_FiveMinuteBucketsAt;
  std::vector<st_FiveMinuteEntry> const& bucket = m_FiveMinuteBuckets[static_cast<size_t>(tick)];
  // As in the minute's walk: the lines of the objects ahead are asked for while one is pinged,
  // and, nearer, a sim's character system (the table holds every entry's object until it
  // changes, and then the walk goes on by the table).
  for (size_t i = 0; i < bucket.size(); ++i) {
    AskAhead<&cl_OrvelObject::AskFiveMinuteLines, &cl_Sim::AskFiveMinuteLines,
             &cl_Building::AskFiveMinuteLines, &cl_Dynasty::AskFiveMinuteLines>(bucket, i);
    st_FiveMinuteEntry const& entry = bucket[i];
    if (IsDead(*entry.m_pObject)) continue;
    PingFiveMinutes(*entry.m_pObject);
    if (GetObjectTableChanges() != sortedAt) {
      if (HasNextInBucket(entry.m_ID)) Ping5MinutesInTable(tick, entry.m_ID + kTicksPerMinute);
      return;
    }
  }
}

void cl_OrvelWorld::PingHour() {
  // The scarce goods first, then the objects (markets take their demands from the need model),
  // then the citizens' census and their purchases.
  CalcNeedList();
  WalkRegistry(
      *this,
      [](int key) {
        st_ObjectCreateStruct const* cs =
            cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(key));
        return cs && cl_Root::IsKindOf(cs, &cl_OrvelObject::m_cs);
      },
      [](cl_OrvelObject& object) {
        if (IsDead(object)) return false;
        object.PingHour();
        return true;
      });
  if (m_spNeed) {
    m_spNeed->CountCitizens();
    m_spNeed->BuyNeededGoods();
  }
  if (cl_AI* driver = yarvo::DynamicCast<cl_AI>(m_spAI.Get())) driver->PingHour();
}

void cl_OrvelWorld::PingDay() {
  // The round ended for every character: alignments drift towards their rest.
  int const sims = static_cast<int>(SimClass());
  WalkRegistry(
      *this, [sims](int key) { return key == sims; },
      [](cl_OrvelObject& object) {
        if (cl_CharacterSystem* character = SimCharacterSystem(AsSim(&object)))
          character->NotifyRoundEnd();
        return false;
      });
  if (auto* terrain = yarvo::DynamicCast<cl_Terrain>(GetTerrain())) terrain->PingDay();
  // The world's memory ages every event a round, before the dynasties settle their day.
  if (m_spMemory) m_spMemory->NotifyRoundEnd();
  int const dynasties = static_cast<int>(cl_Dynasty::m_cs);
  WalkRegistry(
      *this, [dynasties](int key) { return key == dynasties; },
      [](cl_OrvelObject& object) {
        static_cast<cl_Dynasty&>(object).PingDay();
        return true;
      });
}

void cl_OrvelWorld::AddDeadMan(playcore::cl_SimObject* object, float hours) {
  if (!object || Shutdown() || m_bStaticWorld) return;
  object->SetValueFloat("Dead_TimeOut", hours + m_fGameTime);
  m_DeadMen[object->GetID()] = object;
}

void cl_OrvelWorld::DeadManKilling() {
  st_ObjectCreateStruct const* sims = cl_ClassRegistrar::FindCreateStruct("cl_Sim");
  float const now = m_fGameTime;
  for (auto it = m_DeadMen.begin(); it != m_DeadMen.end();) {
    playcore::cl_SimObject* object = it->second;
    float timeOut = 0.0f;
    bool const sim = object && sims && cl_Root::IsKindOf(object->GetCreateStruct(), sims);
    if (sim && (!object->GetValueFloat("Dead_TimeOut", timeOut) || timeOut < now)) {
      it = m_DeadMen.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace yarvo::orvelgameobjects
