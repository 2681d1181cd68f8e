// A dynasty's diplomacy: the state, offer and favour it holds towards every dynasty of the world,
// the teams that bind dynasties for good, the decay of favour toward what their rivalry allows,
// and the weighted picks of target dynasties for the computer players.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <vector>

#include "kernel/LineMemory.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AIWeightedRandom.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr int kOwnFavor = 100;
constexpr int kTeamFavor = 100;
constexpr int kFavorOfStrangers = 50;

bool InOneTeam(cl_Dynasty const& a, cl_Dynasty const& b) {
  return a.GetTeam() >= 1 && a.GetTeam() == b.GetTeam();
}

en_DiplomaticState StateOf(int32_t value) { return static_cast<en_DiplomaticState>(value); }

}  // namespace

// The types the favour decay keeps (cl_Dynasty::st_FavorDecay) are outside the anonymous
// namespace: a type of outside linkage may not hold one of none (g++ warns about that when this
// file is compiled inside another).

// A dynasty's workshops in one town: the sum of (level + 1) per building type and the number per
// character class. Types and classes beyond the tables are not counted.
struct st_Workshops {
  std::array<int, 47> m_LevelsByType{};
  std::array<int, 19> m_CountByClass{};
};

// A dynasty's workshops by the ID of the town they stand in.
using t_WorkshopsByTown = std::map<int, st_Workshops>;

namespace {

t_WorkshopsByTown WorkshopsByTown(cl_Dynasty const& dynasty) {
  t_WorkshopsByTown towns;
  for (cl_Building* building : dynasty.Buildings()) {
    t_BuildingInfo const* info = BuildingRecord(building);
    if (!info || info->class_ != EN_BUILDINGCLASS_WORKSHOP) continue;
    st_Workshops& workshops = towns[BuildingObject(building)->GetSettlementId()];
    size_t const type = static_cast<size_t>(info->type);
    if (type < workshops.m_LevelsByType.size()) workshops.m_LevelsByType[type] += info->level + 1;
    size_t const cls = static_cast<size_t>(BuildingCharacterClass(building));
    if (cls < workshops.m_CountByClass.size()) ++workshops.m_CountByClass[cls];
  }
  return towns;
}

// The rivalry of two dynasties' workshops in one town: workshops of one type, or of one
// character class.
int WorkshopRivalry(st_Workshops const& mine, st_Workshops const& theirs) {
  int rivalry = 0;
  for (size_t type = 0; type < mine.m_LevelsByType.size(); ++type) {
    if (mine.m_LevelsByType[type] != 0 && theirs.m_LevelsByType[type] != 0)
      rivalry += (mine.m_LevelsByType[type] + theirs.m_LevelsByType[type]) * 2;
  }
  for (size_t cls = 0; cls < mine.m_CountByClass.size(); ++cls) {
    if (mine.m_CountByClass[cls] != 0 && theirs.m_CountByClass[cls] != 0)
      rivalry += (mine.m_CountByClass[cls] + theirs.m_CountByClass[cls]) * 2;
  }
  return rivalry;
}

}  // namespace

// A member's office: the member's town and the office's level.
struct st_HeldOffice {
  int m_Town = 0;
  int m_Level = 0;
};

// The offices of a dynasty's members, in member order: at most one a member, kept in place (the
// favour decay asks for every pair of dynasties, and a heap block each time cost more than the
// question).
struct st_HeldOffices {
  std::array<st_HeldOffice, cl_Dynasty::kMaxMembers> m_Held{};
  size_t m_Count = 0;
  bool empty() const { return m_Count == 0; }
  st_HeldOffice const* begin() const { return m_Held.data(); }
  st_HeldOffice const* end() const { return m_Held.data() + m_Count; }
};

// The office trees of towns by town ID, as a sim finds its office through its town's tree.
// Kept for one dynasty's favour decay only, which changes nothing but favour: the tree found for
// one office of a town then stands for every other office of that town the decay meets, where a
// look-up of the town among all of the world's objects for each office cost most of a pair.
class cl_OfficeTrees {
 public:
  explicit cl_OfficeTrees(cl_OrvelWorld* world) : m_pWorld(world) {}

  // The sim's office, as SimOffice finds it.
  cl_Office* OfficeOf(cl_Sim* sim) {
    // A sim of no world or of another finds its office in its own.
    if (!sim || !m_pWorld || SimObject(sim)->GetOrvelWorld() != m_pWorld) return SimOffice(sim);
    int town = -1;
    int level = -1;
    int index = -1;
    SimOfficePlace(sim, town, level, index);
    if (town == -1) return nullptr;
    cl_OfficeTree* tree = TreeOf(town);
    if (!tree || level < 0 || index < 0) return nullptr;
    return tree->GetOffice(static_cast<unsigned>(level), static_cast<unsigned>(index));
  }

 private:
  cl_OfficeTree* TreeOf(int town) {
    auto const at = std::lower_bound(
        m_ByTown.begin(), m_ByTown.end(), town,
        [](std::pair<int, cl_OfficeTree*> const& entry, int id) { return entry.first < id; });
    if (at != m_ByTown.end() && at->first == town) return at->second;
    auto* settlement =
        yarvo::DynamicCast<cl_Settlement>(static_cast<cl_Root*>(m_pWorld->GetObjectByID(town)));
    cl_OfficeTree* tree = settlement ? settlement->GetOfficeTree() : nullptr;
    m_ByTown.emplace(at, town, tree);
    return tree;
  }

  cl_OrvelWorld* m_pWorld;
  std::vector<std::pair<int, cl_OfficeTree*>> m_ByTown;  // ascending town IDs
};

namespace {

// What the favour decay reads of a dynasty's members: their faith (evangelic members count +1,
// catholic ones -1) and the offices they hold, in member order. With `rivals`, only the offices
// of members living in a town where one of those offices is held: no other office is a rival
// of theirs.
struct st_MemberRivalry {
  st_HeldOffices m_Offices;
  int m_Faith = 0;
};

st_MemberRivalry MemberRivalry(cl_Dynasty const& dynasty, cl_OfficeTrees& trees,
                               st_HeldOffices const* rivals) {
  st_MemberRivalry read;
  for (int slot = 0; slot < cl_Dynasty::kMaxMembers; ++slot) {
    cl_Sim* member = dynasty.GetMember(slot);
    if (!member) continue;
    if (cl_CharacterSystem const* character = SimCharacterSystem(member)) {
      if (character->GetReligion() == cl_CharacterSystem::kReligionEvangelic) ++read.m_Faith;
      if (character->GetReligion() == cl_CharacterSystem::kReligionCatholic) --read.m_Faith;
    }
    if (rivals && rivals->empty()) continue;
    int const town = SimObject(member)->GetSettlementId();
    if (rivals && std::none_of(rivals->begin(), rivals->end(),
                               [town](st_HeldOffice const& held) { return held.m_Town == town; }))
      continue;
    if (cl_Office* office = trees.OfficeOf(member))
      read.m_Offices.m_Held[read.m_Offices.m_Count++] = {town,
                                                         static_cast<int>(office->GetLevel())};
  }
  return read;
}

}  // namespace

int en_DiplomaticState2Favor(en_DiplomaticState state) {
  switch (state) {
    case DIP_FOE:
      return (0 + 40) / 2;
    case DIP_NEUTRAL:
      return (35 + 65) / 2;
    case DIP_NAP:
      return (60 + 75) / 2;
    case DIP_ALLIANCE:
      return (70 + 100) / 2;
  }
  return kFavorOfStrangers;
}

char const* en_DiplomaticState2String(en_DiplomaticState state) {
  switch (state) {
    case DIP_FOE:
      return "@LHostility";
    case DIP_NAP:
      return "@LNAP";
    case DIP_ALLIANCE:
      return "@LAlliance";
    default:
      return "@LNeutral";
  }
}

// ---- the record ----

bool t_DiplomaticInfo::Save(kernel::cl_SerializeStream& stream) {
  stream << kRecordVersion << favor << state << offer;
  return impacts.Save(stream);
}

bool t_DiplomaticInfo::HasTimedImpacts() const {
  std::vector<cl_GImpact> const& entries = impacts.GetImpactVector();
  return std::any_of(entries.begin(), entries.end(), [](cl_GImpact const& entry) {
    return entry.GetTimeType() == cl_GImpact::EN_TIME_TIMED;
  });
}

bool t_DiplomaticInfo::Load(kernel::cl_SerializeStream& stream) {
  // The version, favour, state and offer: a record that ends among them is damaged.
  if (stream.BytesLeft() < 4 * 4) return false;
  int32_t version = 0;
  int32_t newFavor = 0;
  int32_t newState = 0;
  int32_t newOffer = 0;
  stream >> version >> newFavor >> newState >> newOffer;
  // A record of version 1 knew no impacts on a relation.
  if (version >= 2) {
    i_GLImpactHolder loaded;
    if (!loaded.Load(stream)) return false;
    loaded.SetOwner(impacts.GetOwner());
    impacts = loaded;
  }
  favor = newFavor;
  state = newState;
  offer = newOffer;
  return true;
}

// ---- records ----

t_DiplomaticInfo* cl_Dynasty::Record(int id) const {
  auto found = m_Diplomacy.find(id);
  return found == m_Diplomacy.end() ? nullptr : found->second.get();
}

t_DiplomaticInfo* cl_Dynasty::FindDiplomacy(int id) {
  m_bRecordsTouched = true;
  return Record(id);
}

t_DiplomaticInfo& cl_Dynasty::GetDiplomacy(int id, bool create) {
  m_bRecordsTouched = true;
  return RecordFor(id, create);
}

t_DiplomaticInfo& cl_Dynasty::RecordFor(int id, bool create) {
  if (!IsDead()) {
    if (t_DiplomaticInfo* record = Record(id)) return *record;
    if (create) {
      // It may be about a dead dynasty, which the reckoning drops.
      m_bRecordsTouched = true;
      auto record = std::make_unique<t_DiplomaticInfo>();
      if (id == GetID()) {
        record->favor = kOwnFavor;
        record->state = DIP_ALLIANCE;
        record->offer = DIP_ALLIANCE;
      }
      std::unique_ptr<t_DiplomaticInfo>& slot = m_Diplomacy[id];
      slot = std::move(record);
      return *slot;
    }
  }
  m_DefaultDiplomacy = t_DiplomaticInfo();
  return m_DefaultDiplomacy;
}

void cl_Dynasty::AddDiplomacyImpact(int id, cl_GImpact const& impact) {
  t_DiplomaticInfo& record = RecordFor(id, true);
  record.impacts.AddImpact(impact);
  // The default record of a dead dynasty keeps nothing, so there is nothing to count down.
  if (impact.GetTimeType() != cl_GImpact::EN_TIME_TIMED || &record == &m_DefaultDiplomacy) return;
  auto const at = std::lower_bound(m_TimedDiplomacy.begin(), m_TimedDiplomacy.end(), id);
  if (at == m_TimedDiplomacy.end() || *at != id) m_TimedDiplomacy.insert(at, id);
}

void cl_Dynasty::CountDownDiplomacyImpacts() {
  // In ascending IDs, the records' own order. A relation leaves the list once its timed entries
  // ran out, or its record went with a dead dynasty.
  size_t kept = 0;
  for (int32_t const id : m_TimedDiplomacy) {
    t_DiplomaticInfo* record = Record(id);
    if (!record) continue;
    record->impacts.ProcessTemporaryImpacts(1.0f);
    if (record->HasTimedImpacts()) m_TimedDiplomacy[kept++] = id;
  }
  m_TimedDiplomacy.resize(kept);
}

void cl_Dynasty::FindTimedDiplomacy() {
  m_TimedDiplomacy.clear();
  for (auto const& [id, record] : m_Diplomacy) {
    if (record && record->HasTimedImpacts()) m_TimedDiplomacy.push_back(id);
  }
}

en_DiplomaticState cl_Dynasty::GetDiplomaticState(int id) {
  if (id == GetID()) return DIP_ALLIANCE;
  t_DiplomaticInfo const* record = Record(id);
  return record ? StateOf(record->state) : DIP_NEUTRAL;
}

en_DiplomaticState cl_Dynasty::GetDiplomaticOffer(int id) {
  if (id == GetID()) return DIP_ALLIANCE;
  t_DiplomaticInfo const* record = Record(id);
  return record ? StateOf(record->offer) : DIP_NEUTRAL;
}

// ---- states ----

void cl_Dynasty::SetDiplomaticState(cl_Dynasty* other, en_DiplomaticState state) {
  if (!other) return;
  t_DiplomaticInfo& record = RecordFor(other->GetID(), false);
  if (record.state == state) return;
  if (IsPlayer() && !other->IsShadowDynasty()) {
    cl_OrvelWorld::t_Arguments arguments{other->GetID(), en_DiplomaticState2String(state),
                                         en_DiplomaticState2String(StateOf(record.state))};
    cl_OrvelWorld::ShowHudNewsMessage(this, other->GetSettlement(), nullptr, "military", -1.0f,
                                      "@LDIPLOMATIC_STATE_CHANGED_HEAD",
                                      "@LDIPLOMATIC_STATE_CHANGED", arguments);
  }
  record.state = state;
  m_bRecordsTouched = true;
}

void cl_Dynasty::OfferDiplomaticState(cl_Dynasty* other, en_DiplomaticState state) {
  if (!other) return;
  t_DiplomaticInfo& record = RecordFor(other->GetID(), false);
  if (record.offer == state) return;
  record.offer = state;
  en_DiplomaticState const effective = std::min(state, other->GetDiplomaticOffer(GetID()));
  SetDiplomaticState(other, effective);
  other->SetDiplomaticState(this, effective);
}

bool cl_Dynasty::ForceDiplomaticState(cl_Dynasty* other, en_DiplomaticState state) {
  if (!other || other == this) return false;
  int const favor = en_DiplomaticState2Favor(state);
  _ForceDiplomaticState(other, state, favor);
  other->_ForceDiplomaticState(this, state, favor);
  return true;
}

void cl_Dynasty::_ForceDiplomaticState(cl_Dynasty* other, en_DiplomaticState state, int favor) {
  if (InOneTeam(*this, *other)) return;
  t_DiplomaticInfo& record = RecordFor(other->GetID(), false);
  record.state = state;
  record.offer = state;
  record.favor = favor;
  m_bRecordsTouched = true;
}

en_DiplomaticState cl_Dynasty::GetMinDiplomacyState(cl_Dynasty* other) {
  if (!other) return DIP_FOE;
  return StateOf(MoneyToInt(
      RecordFor(other->GetID(), true).impacts.GetImpactValue(t_DiplomaticInfo::kImpactMinState)));
}

en_DiplomaticState cl_Dynasty::GetMaxDiplomacyState(cl_Dynasty* other) {
  if (!other) return DIP_ALLIANCE;
  return StateOf(MoneyToInt(
      RecordFor(other->GetID(), true).impacts.GetImpactValue(t_DiplomaticInfo::kImpactMaxState)));
}

void cl_Dynasty::CheckDynastyState(cl_Dynasty* other) {
  if (!other) return;
  int32_t const state = RecordFor(other->GetID(), true).state;
  int32_t const clamped = std::min<int32_t>(std::max<int32_t>(state, GetMinDiplomacyState(other)),
                                            GetMaxDiplomacyState(other));
  if (clamped == state) return;
  OfferDiplomaticState(other, StateOf(clamped));
  other->OfferDiplomaticState(this, StateOf(clamped));
}

void cl_Dynasty::CalcDiplomacy() {
  if (!m_pWorld) return;
  cl_OrvelWorld::t_OrvelObjectList const* dynasties =
      m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs));
  if (!dynasties) return;
  if (IsDead()) {
    // Only the default record answers a dead dynasty: the records of the dead still go.
    for (cl_OrvelObject* object : *dynasties) {
      auto* other = static_cast<cl_Dynasty*>(object);
      if (other == this) continue;
      if (other->IsDead()) {
        m_Diplomacy.erase(other->GetID());
        continue;
      }
      t_DiplomaticInfo& record = RecordFor(other->GetID(), true);
      if (record.state < DIP_FOE || record.state > DIP_ALLIANCE) record.state = DIP_NEUTRAL;
    }
    return;
  }
  // Nothing to do unless a dynasty came, went, died or was loaded, or this one's records were
  // made, handed out or had a state written since the last reckoning: each of those is what could
  // leave a record to drop, to make or with a state out of range.
  uint64_t const changes = m_pWorld->GetDynastyChanges();
  if (!m_bRecordsTouched && m_pReckonedIn == m_pWorld && m_uReckonedAt == changes) return;
  // Every dynasty does this every hour for every other: the others in ascending IDs walk beside
  // the records (kept in ascending IDs too) in one pass, where a search per other grew with the
  // square of the dynasties and the depth of the table. Each other's record is touched alone, so
  // the order of the walk changes nothing.
  std::vector<std::pair<int, bool>> others;
  others.reserve(dynasties->size());
  for (cl_OrvelObject* object : *dynasties) {
    auto* other = static_cast<cl_Dynasty*>(object);
    if (other != this) others.emplace_back(other->GetID(), other->IsDead());
  }
  std::sort(others.begin(), others.end());
  auto record = m_Diplomacy.begin();
  for (auto const& [id, dead] : others) {
    while (record != m_Diplomacy.end() && record->first < id) ++record;
    bool const found = record != m_Diplomacy.end() && record->first == id;
    if (dead) {
      if (found) record = m_Diplomacy.erase(record);
      continue;
    }
    if (!found) record = m_Diplomacy.emplace_hint(record, id, nullptr);
    if (!record->second) record->second = std::make_unique<t_DiplomaticInfo>();
    t_DiplomaticInfo& info = *record->second;
    if (info.state < DIP_FOE || info.state > DIP_ALLIANCE) info.state = DIP_NEUTRAL;
  }
  m_pReckonedIn = m_pWorld;
  m_uReckonedAt = changes;
  m_bRecordsTouched = false;
}

// ---- teams and favour ----

void cl_Dynasty::SetTeam(int team) {
  m_iTeam = team;
  _CheckTeams();
}

void cl_Dynasty::_CheckTeams() {
  if (m_iTeam < 1 || !m_pWorld) return;
  cl_OrvelWorld::t_OrvelObjectList const* dynasties =
      m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Dynasty::m_cs));
  if (!dynasties) return;
  for (cl_OrvelObject* object : *dynasties) {
    auto* other = static_cast<cl_Dynasty*>(object);
    if (other == this || other->m_iTeam != m_iTeam) continue;
    for (auto [from, to] : {std::pair{this, other}, std::pair{other, this}}) {
      t_DiplomaticInfo& record = from->RecordFor(to->GetID(), true);
      record.state = DIP_ALLIANCE;
      record.offer = DIP_ALLIANCE;
      record.favor = kTeamFavor;
    }
  }
}

cl_Dynasty* cl_Dynasty::FavorDynasty(cl_OrvelObject* object) {
  if (!object) return nullptr;
  if (auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(object))) return dynasty;
  return SimIsDynastySim(AsSim(object)) ? object->GetDynasty() : nullptr;
}

int cl_Dynasty::GetFavor(cl_OrvelObject* object) {
  cl_Dynasty* dynasty = FavorDynasty(object);
  if (!dynasty) return kFavorOfStrangers;
  return RecordFor(dynasty->GetID(), false).favor;
}

int cl_Dynasty::SetFavor(cl_OrvelObject* object, int favor) {
  cl_Dynasty* dynasty = FavorDynasty(object);
  if (!dynasty) return kFavorOfStrangers;
  if (dynasty == this) return kOwnFavor;
  if (InOneTeam(*this, *dynasty)) {
    RecordFor(dynasty->GetID(), false).favor = kTeamFavor;
    dynasty->RecordFor(GetID(), false).favor = kTeamFavor;
    return kTeamFavor;
  }
  int value = favor;
  // Players are neither friends nor foes by favour: their teams alone decide.
  if (IsPlayer() && dynasty->IsPlayer())
    value = m_iTeam == dynasty->m_iTeam ? kFavorOfStrangers : 0;
  WriteFavorPair(RecordFor(dynasty->GetID(), false), *dynasty, value);
  return RecordFor(dynasty->GetID(), false).favor;
}

void cl_Dynasty::WriteFavorPair(t_DiplomaticInfo& mine, cl_Dynasty& dynasty, int favor) {
  int const value = std::clamp(favor, 0, 100);
  mine.favor = value;
  dynasty.RecordFor(GetID(), false).favor = value;
}

int cl_Dynasty::ModifyFavor(cl_OrvelObject* object, int delta) {
  return SetFavor(object, GetFavor(object) + delta);
}

float cl_Dynasty::CalcFavor(cl_Dynasty* other) {
  SetFavor(other, kFavorOfStrangers);
  return static_cast<float>(kFavorOfStrangers);
}

void cl_Dynasty::CropFavorValues(int& value) { value = std::clamp(value, 0, 75); }

struct cl_Dynasty::st_FavorDecay {
  explicit st_FavorDecay(cl_OrvelWorld* world) : m_Trees(world) {}
  bool m_HasTowns = false;         // without the world's list of towns strangers keep their favour
  std::vector<int> m_Towns;        // the IDs of the towns that are no trading posts, ascending
  t_WorkshopsByTown m_Mine;        // this dynasty's workshops
  st_HeldOffices m_Offices;        // the offices this dynasty's members hold
  int m_Faith = 0;                 // this dynasty's faith score
  mutable cl_OfficeTrees m_Trees;  // the towns' office trees met in this decay (a look-up memo)
};

void cl_Dynasty::DecayFavors(int hour) {
  if (((GetID() ^ hour) & 1) != 0 || !m_pWorld) return;
  // The towns and this dynasty's workshops, offices and faith are read once for every pair of
  // the hour: a pair's decay changes only favour.
  st_FavorDecay decay(m_pWorld);
  st_MemberRivalry const mine = MemberRivalry(*this, decay.m_Trees, nullptr);
  decay.m_Offices = mine.m_Offices;
  decay.m_Faith = mine.m_Faith;
  if (cl_OrvelWorld::t_OrvelObjectList const* settlements =
          m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Settlement::m_cs))) {
    decay.m_HasTowns = true;
    for (cl_OrvelObject* object : *settlements) {
      auto* town = static_cast<cl_Settlement*>(object);
      if (!town->IsKontor()) decay.m_Towns.push_back(town->GetID());
    }
    std::sort(decay.m_Towns.begin(), decay.m_Towns.end());
    decay.m_Mine = WorkshopsByTown(*this);
  }
  // Each pair decays once an hour: the dynasty of the lower ID handles it. The records lie each
  // in a block of its own, in a larger world seldom in the caches: the favour of the record a few
  // entries on is asked for while this pair is worked.
  constexpr std::ptrdiff_t kAhead = 4;
  for (auto entry = m_Diplomacy.lower_bound(GetID()); entry != m_Diplomacy.end(); ++entry) {
    if (m_Diplomacy.end() - entry > kAhead)
      kernel::AskLines<sizeof(t_DiplomaticInfo::favor)>((entry + kAhead)->second.get());
    auto const& [id, record] = *entry;
    if (id <= GetID() || !record) continue;
    auto* other =
        yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(m_pWorld->GetObjectByID(id)));
    if (!other) continue;
    int const base = CalcFavorCooldownBase(other, decay);
    if (record->favor <= base) continue;
    if (IsDead() || other == this || other->GetID() != id || InOneTeam(*this, *other) ||
        (IsPlayer() && other->IsPlayer())) {
      ModifyFavor(other, -1);
      continue;
    }
    // ModifyFavor by -1 for a pair neither of one team nor of two players, with this dynasty's
    // record at hand: SetFavor's last step alone.
    WriteFavorPair(*record, *other, record->favor - 1);
  }
}

int cl_Dynasty::CalcFavorCooldownBase(cl_Dynasty* other, st_FavorDecay const& decay) {
  if (InOneTeam(*this, *other)) return kTeamFavor;
  if (!decay.m_HasTowns) return kFavorOfStrangers;

  // Rivalry: workshops of one type, or of one character class, in one town.
  int rivalry = 0;
  if (!decay.m_Mine.empty()) {
    t_WorkshopsByTown const theirs = WorkshopsByTown(*other);
    for (auto const& [town, mine] : decay.m_Mine) {
      auto const found = theirs.find(town);
      if (found == theirs.end() ||
          !std::binary_search(decay.m_Towns.begin(), decay.m_Towns.end(), town))
        continue;
      rivalry += WorkshopRivalry(mine, found->second);
    }
  }

  // Offices: members of both holding offices in one town, alike when of one level.
  st_MemberRivalry const theirs = MemberRivalry(*other, decay.m_Trees, &decay.m_Offices);
  for (st_HeldOffice const& office : decay.m_Offices) {
    for (st_HeldOffice const& rival : theirs.m_Offices) {
      if (rival.m_Town == office.m_Town) rivalry += office.m_Level == rival.m_Level ? 10 : 3;
    }
  }

  // Faith: how far apart the two houses' creeds lie.
  int const faith = std::abs(decay.m_Faith - theirs.m_Faith);

  int const base =
      50 - static_cast<int>((2.0f - static_cast<float>(faith)) * -5.0f) - std::min(rivalry, 35);
  return std::clamp(base, 10, 90);
}

// ---- picks for the computer players ----

cl_Dynasty* cl_Dynasty::FindTargetDynasty(bool better) {
  playcore::cl_AIWeightedRandom<int> choice(-1);
  for (auto const& [id, record] : m_Diplomacy) {
    if (!record) continue;
    int const gap = better ? record->offer - record->state : record->state - record->offer;
    if (gap > 0) choice.SetWeight(id, static_cast<float>(gap));
  }
  if (!m_pWorld) return nullptr;
  return yarvo::DynamicCast<cl_Dynasty>(
      static_cast<cl_Root*>(m_pWorld->GetObjectByID(choice.GetRandom(m_pWorld))));
}

cl_Dynasty* cl_Dynasty::GetRandomVictim(int threshold) {
  if (!m_pWorld) return nullptr;
  float const playerFactor = static_cast<float>(m_pWorld->GetDifficulty()) * 0.2f + 0.75f;
  playcore::cl_AIWeightedRandom<int> choice(-1);
  for (auto const& [id, record] : m_Diplomacy) {
    if (id == GetID() || !record) continue;
    float weight = 0.0f;
    if (threshold == 0) {
      weight = static_cast<float>(std::abs(record->state - record->offer)) * 5.0f + 1.0f;
    } else if (threshold > 0) {
      if (record->favor > threshold) continue;
      weight = static_cast<float>(threshold - record->favor);
    } else {
      if (record->favor < -threshold) continue;
      weight = static_cast<float>(record->favor + threshold);
    }
    if (!(weight > 0.0f)) continue;
    auto* other =
        yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(m_pWorld->GetObjectByID(id)));
    if (other && other->IsPlayer()) weight *= playerFactor;
    choice.SetWeight(id, weight);
  }
  return yarvo::DynamicCast<cl_Dynasty>(
      static_cast<cl_Root*>(m_pWorld->GetObjectByID(choice.GetRandom(m_pWorld))));
}

int cl_Dynasty::GetAllDynastiesWithState(en_DiplomaticState state, std::vector<cl_Dynasty*>& list) {
  list.clear();
  if (!m_pWorld) return 0;
  for (auto const& [id, record] : m_Diplomacy) {
    if (!record || record->state != state) continue;
    if (auto* dynasty =
            yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(m_pWorld->GetObjectByID(id))))
      list.push_back(dynasty);
  }
  return static_cast<int>(list.size());
}

void cl_Dynasty::DebugOutputFavors() {
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  log->LogInfo("@FavorSystem -----------");
  if (!m_pWorld) return;
  for (auto const& [id, record] : m_Diplomacy) {
    if (!record) continue;
    auto* other =
        yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(m_pWorld->GetObjectByID(id)));
    if (!other) continue;
    log->LogInfo("@FavorSystem %s to %s : %i", GetName(false), other->GetName(false),
                 record->favor);
  }
}

}  // namespace yarvo::orvelgameobjects
