/*
 * Keeps the book on battles between world objects. Each battle has two records under one ID: a
 * running record of who is still fighting, dropped once both sides are empty, and a statistic of
 * everyone who ever took part and who won, which outlives the battle until it is pruned or the
 * battle is terminated. CreateBattle makes both and enters the aggressor; the victim and any
 * helpers come in through JoinBattle and go out through LeaveBattle, where the last member of a
 * side to go settles the winner. For the savegame, Load reads the records, and LinkObjects
 * afterwards restores the pointers in the order in which Save wrote their links.
 */
#include "orvelgameobjects/BattleCtrl.h"

#include <string>

#include "../World/RecordBounds.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/Task.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_BattleCtrl, kernel::cl_CoreNode, cl_BattleCtrl::kRecordVersion)

namespace {

// Statistics of ended battles beyond this many are pruned when a battle begins, down to kKept.
constexpr size_t kMaxStatistics = 25;
constexpr size_t kKeptStatistics = 12;
// Ends each set of IDs in the record.
constexpr int32_t kSetEnd = -2;
// What the local player hears when a first member of its dynasty is attacked.
constexpr char kWarningHorn[] = "measures/warning_horn+0.wav";
constexpr char kHornChannel[] = "c2";

// The sound system as the game registered it; none in a headless run.
drawcore::i_SoundEngine* SoundSystem() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem"))
              : nullptr;
}

// Side 1 is the aggressors, 2 the victims, -1 neither. The aggressors are asked first, so an ID
// that stands in both sets counts as an aggressor.
int SideOf(std::set<int32_t> const& aggressors, std::set<int32_t> const& victims, int id) {
  if (aggressors.count(id)) return 1;
  if (victims.count(id)) return 2;
  return -1;
}

// Writes the IDs in ascending order and then the end mark: {3, 7} becomes 3, 7, -2, and an empty
// set is the mark alone. No count is written, so -2 can never serve as an ID in these sets.
void SaveSet(kernel::cl_SerializeStream& stream, std::set<int32_t> const& ids) {
  for (int32_t id : ids) stream << id;
  stream << kSetEnd;
}

// The IDs up to the end mark; false when the bytes end first or an ID repeats out of order.
bool LoadSet(kernel::cl_SerializeStream& stream, std::set<int32_t>& ids) {
  ids.clear();
  for (;;) {
    if (!record::Holds(stream, 1, 4)) return false;
    int32_t id = 0;
    stream >> id;
    if (id == kSetEnd) return true;
    // A repeated ID is absorbed by the set: 7, 7, -2 gives {7} and still succeeds.
    ids.insert(id);
  }
}

}  // namespace

// Asks the statistic's sets, which keep members that have left, so the side of an object is still
// known after it has gone.
int cl_BattleCtrl::st_BattleStatistic::GetObjectSide(int objectID) const {
  return SideOf(m_AggressorMembers, m_VictimMembers, objectID);
}

int cl_BattleCtrl::st_BattleStatistic::GetDynastySide(int dynastyID) const {
  return SideOf(m_AggressorDynasties, m_VictimDynasties, dynastyID);
}

// Finds the side on which some dynasty holds the given state towards dynastyID; the state is read
// from the member dynasty's view, not from dynastyID's. Returns 1 or 2 for a single matching side,
// 0 when neither matches, and -1 when both do or there is no world. Here -1 means no clear answer,
// while in SideOf it means not a member.
int cl_BattleCtrl::st_BattleStatistic::GetSideByDiplomaticState(cl_OrvelWorld* world, int dynastyID,
                                                                int state) const {
  if (!world) return -1;
  auto holds = [&](std::set<int32_t> const& dynasties) {
    for (int32_t id : dynasties) {
      // Dynasties the world no longer finds are passed over and cannot make their side match.
      cl_Dynasty* dynasty = world->GetDynastyByID(id);
      if (dynasty && dynasty->GetDiplomaticState(dynastyID) == state) return true;
    }
    return false;
  };
  bool const aggressors = holds(m_AggressorDynasties);
  bool const victims = holds(m_VictimDynasties);
  if (aggressors && victims) return -1;
  if (aggressors) return 1;
  return victims ? 2 : 0;
}

cl_BattleCtrl::cl_BattleCtrl() = default;
cl_BattleCtrl::~cl_BattleCtrl() = default;

bool cl_BattleCtrl::Init(cl_OrvelWorld* world) {
  m_bInitialised = true;
  m_iLastBattleID = 0;
  m_wpWorld = world;
  return true;
}

int cl_BattleCtrl::CreateBattle(cl_OrvelObject* aggressor, cl_OrvelObject* victim) {
  if (!aggressor || !victim) return -1;
  // Counted up before use, so after Init the first battle has ID 1. IDs rise with time, which the
  // pruning below relies on.
  int const id = ++m_iLastBattleID;
  st_BattleStatistic statistic;
  statistic.m_BattleID = id;
  statistic.m_InitialAggressor = aggressor->GetID();
  statistic.m_InitialVictim = victim->GetID();
  statistic.m_InitialAggressorDynasty = aggressor->GetDynastyId();
  statistic.m_InitialVictimDynasty = victim->GetDynastyId();
  // With 26 statistics stored, 26 - 12 = 14 are to go. The map runs by ascending ID, so the oldest
  // go first. Battles still running are passed over, because JoinBattle and LeaveBattle need both
  // records; if many are running, more than 12 remain. This happens before the new statistic is
  // stored, so the new one is never a candidate.
  if (m_Statistics.size() > kMaxStatistics) {
    size_t drop = m_Statistics.size() - kKeptStatistics;
    for (auto it = m_Statistics.begin(); it != m_Statistics.end() && drop > 0;) {
      if (m_Battles.count(it->first)) {
        ++it;
        continue;
      }
      it = m_Statistics.erase(it);
      --drop;
    }
  }
  m_Statistics[id] = statistic;
  st_BattleInfo& battle = m_Battles[id];
  battle = st_BattleInfo();
  battle.m_BattleID = id;
  // Both records must exist by now, since JoinBattle refuses an ID that lacks either. Only the
  // aggressor joins here; the caller has to bring the victim in with a JoinBattle of its own.
  JoinBattle(id, aggressor, true, victim);
  return id;
}

bool cl_BattleCtrl::JoinBattle(int battleID, cl_OrvelObject* object, bool asAggressor,
                               cl_OrvelObject* /*opponent*/) {
  auto statistic = m_Statistics.find(battleID);
  auto battle = m_Battles.find(battleID);
  if (!object || statistic == m_Statistics.end() || battle == m_Battles.end()) return false;
  st_BattleStatistic& stat = statistic->second;
  int const dynastyID = object->GetDynastyId();
  if (asAggressor) {
    stat.m_AggressorMembers.insert(object->GetID());
    battle->second.m_AggressorMembers.insert(object->GetID());
    stat.m_AggressorDynasties.insert(dynastyID);
  } else {
    // Taken before the insert and from the statistic, whose members are not removed on leaving: a
    // victim that joins after all earlier ones have left is not the first again, and the attack is
    // not announced twice.
    bool const first = stat.m_VictimMembers.empty();
    stat.m_VictimMembers.insert(object->GetID());
    battle->second.m_VictimMembers.insert(object->GetID());
    // The dynasty is entered only after this test; entered earlier, it would always be found and
    // nothing would be announced.
    if (first && !stat.m_VictimDynasties.count(dynastyID)) AnnounceAttack(stat, *object);
    stat.m_VictimDynasties.insert(dynastyID);
  }
  // The fight the object was in ends; the measure it ran waits in the fight's cache. A fight
  // that brought the object into this battle and still goes on ends only when it is decided:
  // ended here, the first blow of an attacker that opens the battle would also be its last.
  if (playcore::i_Task* tasks = object->FindTaskManager()) {
    playcore::i_Task* fight = tasks->GetTask("Fight");
    cl_FightCtrl const* control = object->GetFightCtrl();
    if (fight && !(control && control->IsFightingFor(yarvo::DynamicCast<cl_FightTask>(fight))))
      fight->Finalize(false);
  }
  // The cache is copied before it is cleared; the other way round there would be nothing left to
  // carry over.
  object->CopyMeasureCache(object->GetMeasureCacheFight());
  object->ClearMeasureCache();
  object->SetState(STATE_FIGHTING, true);
  return true;
}

// Two independent notices: the horn sounds only if the victim belongs to the local player's
// dynasty, while the news message goes out for a building of whatever dynasty. The message names
// the dynasty that opened the battle.
void cl_BattleCtrl::AnnounceAttack(st_BattleStatistic const& statistic, cl_OrvelObject& victim) {
  cl_OrvelWorld* world = m_wpWorld.Get();
  if (world && victim.GetDynastyId() == world->GetLocalPlayerDynastyId()) {
    if (drawcore::i_SoundEngine* sounds = SoundSystem())
      sounds->DoSingleShotSample(kWarningHorn, 1.0f, 1, kHornChannel);
  }
  cl_OrvelObject* building = BuildingObject(AsBuilding(static_cast<cl_Root*>(&victim)));
  if (!building) return;
  cl_OrvelWorld::t_Arguments arguments = {services::cl_Variant(building->GetID()),
                                          services::cl_Variant(statistic.m_InitialAggressorDynasty),
                                          services::cl_Variant(), services::cl_Variant(),
                                          services::cl_Variant()};
  cl_OrvelWorld::ShowHudNewsMessage(building, building, nullptr, "military", -1.0f,
                                    "@L_BATTLE_DYNASTY_SELF_ATTACKED_MSG_HEAD",
                                    "@L_BATTLE_DYNASTY_SELF_ATTACKED_BUILDING_MSG_BODY", arguments);
}

bool cl_BattleCtrl::LeaveBattle(int battleID, cl_OrvelObject* object) {
  if (!object || battleID < 0) return false;
  auto statistic = m_Statistics.find(battleID);
  auto battle = m_Battles.find(battleID);
  if (statistic == m_Statistics.end() || battle == m_Battles.end()) return false;
  st_BattleStatistic& stat = statistic->second;
  st_BattleInfo& info = battle->second;
  // The side comes from the statistic, but whether the object is the last one is judged by the
  // running record, which holds only those still fighting.
  int const side = stat.GetObjectSide(object->GetID());
  bool const lastOfSide = (side == 2 && info.m_VictimMembers.size() == 1) ||
                          (side == 1 && info.m_AggressorMembers.size() == 1);
  // The result is fixed once, by the first side that comes down to its last leaving member. The
  // winners leaving later do not change it.
  if (!stat.m_bDecided && lastOfSide) {
    stat.m_bDecided = true;
    if (cl_FightCtrl* fight = object->GetFightCtrl()) {
      int const result = fight->GetResult();
      // The result is read from the leaver's view: going while the fight still goes on counts as
      // lost, whereas broken off or undecided counts as won.
      bool const lost = result == EN_FIGHT_GOES_ON || result == EN_FIGHT_LOST;
      bool const won =
          result == EN_FIGHT_BROKEN_OFF || result == EN_FIGHT_UNDECIDED || result == EN_FIGHT_WON;
      if (lost || won) {
        // An aggressor (side 1) that lost gives true == false, so the aggressors did not win; a
        // victim (side 2) that lost gives false == false, so they did.
        stat.m_bAggressorsWon = (side == 1) == won;
      } else {
        services::cl_LogSystem::GetInstance()->LogError(
            "@STATEMACHINE cl_BattleCtrl::LeaveBattle, left Battle %i with strange Result %i",
            battleID, result);
      }
    }
    // Being dead or unconscious overrules the fight's result, and also settles the battle for an
    // object without a fight controller: a fallen victim means the aggressors won, a fallen
    // aggressor that they did not.
    if (object->GetState(STATE_DEAD) || object->GetState(STATE_UNCONSCIOUS))
      stat.m_bAggressorsWon = side == 2;
  }
  info.m_AggressorMembers.erase(object->GetID());
  info.m_VictimMembers.erase(object->GetID());
  // The battle ends only when both sides are empty, so the winners must leave too. The references
  // into the running record are dead after the erase; the statistic remains and is what gets
  // logged.
  if (info.m_AggressorMembers.empty() && info.m_VictimMembers.empty()) {
    m_Battles.erase(battle);
    LogBattleStatistic(battleID, nullptr);
  }
  return true;
}

// Both records are needed, so a battle that has ended is no longer valid even though its statistic
// can still be read.
bool cl_BattleCtrl::IsValidBattle(int battleID) {
  return m_Battles.count(battleID) > 0 && m_Statistics.count(battleID) > 0;
}

// Drops the battle without deciding or logging it, and its statistic with it. An unknown ID also
// returns true.
bool cl_BattleCtrl::TerminateBattle(int battleID) {
  auto battle = m_Battles.find(battleID);
  if (battle != m_Battles.end()) {
    // The loop runs over a copy: should a call on a member lead back into LeaveBattle, the live
    // sets would change under the iteration.
    st_BattleInfo const copy = battle->second;
    if (cl_OrvelWorld* world = m_wpWorld.Get()) {
      for (std::set<int32_t> const* side : {&copy.m_AggressorMembers, &copy.m_VictimMembers}) {
        for (int32_t id : *side) {
          cl_OrvelObject* member = world->GetOrvelObjectByID(id);
          // A member that has meanwhile gone over to another battle keeps its fighting state and
          // its battle ID.
          if (!member || member->GetBattleID() != battleID) continue;
          member->SetState(STATE_FIGHTING, false);
          member->SetBattleID(-1);
        }
      }
    }
  }
  m_Battles.erase(battleID);
  m_Statistics.erase(battleID);
  return true;
}

bool cl_BattleCtrl::GetBattleInfo(int battleID, st_BattleInfo& out) const {
  auto it = m_Battles.find(battleID);
  if (it == m_Battles.end()) return false;
  out = it->second;
  return true;
}

// Hands out a copy, also for battles that are over; out stays untouched when the ID is unknown.
bool cl_BattleCtrl::GetBattleStatistic(int battleID, st_BattleStatistic& out) const {
  auto it = m_Statistics.find(battleID);
  if (it == m_Statistics.end()) return false;
  out = it->second;
  return true;
}

bool cl_BattleCtrl::SetAction(int battleID, cl_ActionData* action) {
  auto it = m_Battles.find(battleID);
  if (it == m_Battles.end()) return false;
  it->second.m_spAction = action;
  return true;
}

// Null means either that the battle is not running or that it has no action.
cl_ActionData* cl_BattleCtrl::GetAction(int battleID) const {
  auto it = m_Battles.find(battleID);
  return it == m_Battles.end() ? nullptr : it->second.m_spAction.Get();
}

// ---- log lines

namespace {

constexpr char kRule[] = "--------------------------------";
constexpr char kDefaultChannel[] = "STATEMACHINE";

// "<head>/ " and then each member as "<name> (<ID>) / ", ascending.
std::string MemberLine(cl_OrvelWorld& world, char const* head, std::set<int32_t> const& members) {
  std::string line = std::string(head) + "/ ";
  for (int32_t id : members) {
    cl_OrvelObject* object = world.GetOrvelObjectByID(id);
    // An object that is gone or has no name still shows its ID, as in "unknown (12) / ".
    char const* name = object ? object->GetName(true) : nullptr;
    line += std::string(name ? name : "unknown") + " (" + std::to_string(id) + ") / ";
  }
  return line;
}

std::string DynastyText(cl_OrvelWorld& world, int32_t id) {
  cl_Dynasty* dynasty = world.GetDynastyByID(id);
  char const* name = dynasty ? dynasty->GetName(true) : nullptr;
  return std::string(name ? name : "unknown") + " (" + std::to_string(id) + ")";
}

std::string DynastyLine(cl_OrvelWorld& world, char const* head,
                        std::set<int32_t> const& dynasties) {
  std::string line = std::string(head) + "/ ";
  for (int32_t id : dynasties) line += DynastyText(world, id) + " / ";
  return line;
}

// The text is passed as an argument to "%s", so a percent sign in a name is not read as a format.
// A null channel selects the default one.
void LogLines(char const* channel, std::vector<std::string> const& lines) {
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  for (std::string const& line : lines)
    log->LogMessage(channel ? channel : kDefaultChannel, "%s", line.c_str());
}

}  // namespace

bool cl_BattleCtrl::LogBattleInfo(int battleID, char const* channel) {
  cl_OrvelWorld* world = m_wpWorld.Get();
  if (!world || battleID == -1 || !IsValidBattle(battleID)) return false;
  st_BattleInfo const& battle = m_Battles.at(battleID);
  LogLines(channel, {kRule, "BattleInfo of Battle " + std::to_string(battleID),
                     MemberLine(*world, "AggressorMembers: ", battle.m_AggressorMembers),
                     MemberLine(*world, "VictimMembers: ", battle.m_VictimMembers), kRule});
  return true;
}

// Needs only the statistic, unlike LogBattleInfo, because LeaveBattle calls it just after erasing
// the running record.
bool cl_BattleCtrl::LogBattleStatistic(int battleID, char const* channel) {
  cl_OrvelWorld* world = m_wpWorld.Get();
  auto found = m_Statistics.find(battleID);
  if (!world || battleID == -1 || found == m_Statistics.end()) return false;
  st_BattleStatistic const& stat = found->second;
  LogLines(channel,
           {kRule, "BattleStatistic of Battle " + std::to_string(battleID),
            "Aggressors won " + std::to_string(stat.m_bAggressorsWon ? 1 : 0),
            "Initial Aggressor Dynasty " + DynastyText(*world, stat.m_InitialAggressorDynasty),
            "Initial Victim Dynasty " + DynastyText(*world, stat.m_InitialVictimDynasty),
            DynastyLine(*world, "AggressorDynasties: ", stat.m_AggressorDynasties),
            DynastyLine(*world, "VictimDynasties: ", stat.m_VictimDynasties),
            MemberLine(*world, "AggressorMembers: ", stat.m_AggressorMembers),
            MemberLine(*world, "VictimMembers: ", stat.m_VictimMembers), kRule});
  return true;
}

// ---- savegame

bool cl_BattleCtrl::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  // Save writes no more than a link for each action, so the actions themselves are collected here.
  for (auto const& [id, battle] : m_Battles) {
    if (battle.m_spAction) battle.m_spAction->CollectObjects(stream);
  }
  return true;
}

bool cl_BattleCtrl::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << m_iLastBattleID << m_bInitialised;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Statistics.size()));
  for (auto const& [id, stat] : m_Statistics) {
    // The flag after the ID says that a body follows. Load also accepts false, and then keeps an
    // entry with default values.
    stream << id << true;
    stream << stat.m_bDecided << stat.m_BattleID << stat.m_InitialAggressor << stat.m_InitialVictim
           << stat.m_InitialAggressorDynasty << stat.m_InitialVictimDynasty
           << stat.m_bAggressorsWon;
    SaveSet(stream, stat.m_AggressorDynasties);
    SaveSet(stream, stat.m_VictimDynasties);
    SaveSet(stream, stat.m_AggressorMembers);
    SaveSet(stream, stat.m_VictimMembers);
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Battles.size()));
  for (auto const& [id, battle] : m_Battles) {
    stream << id << true;
    stream << battle.m_BattleID;
    SaveSet(stream, battle.m_AggressorMembers);
    SaveSet(stream, battle.m_VictimMembers);
    // Written even when the battle has no action, so that there is exactly one link per battle and
    // the reading side stays in step.
    stream.WriteLinkID(battle.m_spAction);
  }
  stream.WriteLinkID(m_wpWorld.Get());
  return true;
}

bool cl_BattleCtrl::Load(kernel::cl_SerializeStream& stream) {
  // A change to what Save writes needs a higher kRecordVersion and a branch here for the older
  // layout.
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) return false;
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  int32_t last = 0;
  bool initialised = false;
  if (!record::Holds(stream, 1, 5)) return false;
  stream >> last >> initialised;
  // Everything is read into locals and taken over only at the end, so a record that breaks off
  // leaves this class's own battles and counters as they were.
  std::map<int32_t, st_BattleStatistic> statistics;
  std::map<int32_t, st_BattleInfo> battles;
  std::vector<int32_t> actionBattles;

  if (!record::Holds(stream, 1, 1)) return false;
  int const statCount = static_cast<int>(stream._LocalMapLoadSize());
  // An entry takes at least 5 bytes, 4 for the ID and 1 for the flag, so a count of 1000 is
  // refused at once unless 5000 bytes are left.
  if (!record::Holds(stream, statCount, 5)) return false;
  for (int i = 0; i < statCount; ++i) {
    int32_t id = 0;
    bool present = false;
    if (!record::Holds(stream, 1, 5)) return false;
    stream >> id >> present;
    st_BattleStatistic& stat = statistics[id];
    // If an ID comes twice, the later entry replaces the earlier one completely.
    stat = st_BattleStatistic();
    if (!present) continue;
    // Five integers and two flags: 5 × 4 + 2 = 22 bytes.
    if (!record::Holds(stream, 1, 22)) return false;
    stream >> stat.m_bDecided >> stat.m_BattleID >> stat.m_InitialAggressor >>
        stat.m_InitialVictim >> stat.m_InitialAggressorDynasty >> stat.m_InitialVictimDynasty >>
        stat.m_bAggressorsWon;
    if (!LoadSet(stream, stat.m_AggressorDynasties) || !LoadSet(stream, stat.m_VictimDynasties) ||
        !LoadSet(stream, stat.m_AggressorMembers) || !LoadSet(stream, stat.m_VictimMembers)) {
      return false;
    }
  }

  if (!record::Holds(stream, 1, 1)) return false;
  int const battleCount = static_cast<int>(stream._LocalMapLoadSize());
  if (!record::Holds(stream, battleCount, 5)) return false;
  for (int i = 0; i < battleCount; ++i) {
    int32_t id = 0;
    bool present = false;
    if (!record::Holds(stream, 1, 5)) return false;
    stream >> id >> present;
    st_BattleInfo& battle = battles[id];
    battle = st_BattleInfo();
    if (!present) continue;
    if (!record::Holds(stream, 1, 4)) return false;
    stream >> battle.m_BattleID;
    if (!LoadSet(stream, battle.m_AggressorMembers) || !LoadSet(stream, battle.m_VictimMembers))
      return false;
    // Version 1 has no action links, so its battles load without an action and only the world's
    // link follows.
    if (version >= 2) {
      if (!record::Holds(stream, 1, 4)) return false;
      stream.ReadLinkID();
      // One entry for each link read, even for a repeated ID, since LinkObjects must fetch exactly
      // as many.
      actionBattles.push_back(id);
    }
  }
  if (!record::Holds(stream, 1, 4)) return false;
  stream.ReadLinkID();
  m_LoadedActionBattles = std::move(actionBattles);
  m_iLastBattleID = last;
  m_bInitialised = initialised;
  m_Statistics = std::move(statistics);
  m_Battles = std::move(battles);
  return true;
}

bool cl_BattleCtrl::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  // The actions' links come in the order their battles were read; a battle read twice keeps
  // the last.
  for (int32_t id : m_LoadedActionBattles) {
    // The link is fetched before the battle is looked up; skipping it for a missing battle would
    // shift all the following links, the world's included. With battles 4 and 9 the order is
    // action of 4, action of 9, world.
    cl_ActionData* action = yarvo::DynamicCast<cl_ActionData>(stream.LinkSerializeable());
    auto battle = m_Battles.find(id);
    if (battle != m_Battles.end()) battle->second.m_spAction = action;
  }
  m_LoadedActionBattles.clear();
  m_wpWorld = yarvo::DynamicCast<cl_OrvelWorld>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
