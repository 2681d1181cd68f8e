/*
 * Translates between names and IDs for the game's kinds of record and finds animation effects by
 * event and context. Each kind has one lookup object, built on first use and reached through a
 * namespace of forwarding functions. Skills come from a fixed list, the other kinds from database
 * tables. ClearGameLookups puts all of them back to their unfilled state.
 */
#include "orvelgameobjects/Lookups.h"

#include <array>
#include <map>
#include <string>

#include "services/Database.h"

namespace yarvo::playcore::lookup {

namespace {

struct st_Skill {
  int m_ID;
  char const* m_Name;
};

// In the order the skills enter the record list.
constexpr std::array<st_Skill, 10> kSkills = {{{2, "dexterity"},
                                               {3, "charisma"},
                                               {1, "constitution"},
                                               {4, "fighting"},
                                               {5, "craftsmanship"},
                                               {6, "shadow_arts"},
                                               {7, "rhetoric"},
                                               {8, "empathy"},
                                               {9, "bargaining"},
                                               {10, "secret_knowledge"}}};

// One animation effect: its event and its context (absent when the row has none).
struct st_AnimationEffect {
  int m_EventID = 0;
  bool m_HasContext = false;
  std::string m_Context;
};

// m_Filled is kept apart from the records so that an empty table counts as read and is not walked
// again on every call.
struct st_AnimationEffects {
  std::map<int, st_AnimationEffect> m_Records;
  bool m_Filled = false;
};

st_AnimationEffects& AnimationEffects() {
  static st_AnimationEffects effects;
  return effects;
}

// False, the table left unfilled, without the database or the table: the next call tries again.
bool FillAnimationEffects(st_AnimationEffects& effects) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("AnimationEffects") : nullptr;
  if (!table) return false;
  // The walk starts before the first row with -1 and goes on from the ID of the row just read.
  for (services::cl_Record const* row = table->GetNextRecord(-1); row;
       row = table->GetNextRecord(row->GetID())) {
    st_AnimationEffect& effect = effects.m_Records[row->GetID()];
    effect.m_EventID = row->GetInt("eventid");
    char const* context = row->GetString("context");
    // An absent context is kept apart from an empty one, so a search for "" does not match rows
    // that have none.
    effect.m_HasContext = context != nullptr;
    effect.m_Context = context ? context : "";
  }
  effects.m_Filled = true;
  return true;
}

}  // namespace

// Both directions are filled by the same pass, so whichever is asked for first prepares the other
// too.
bool cl_SkillLookup::InitName2IDMap() { return InitIDVector(); }
bool cl_SkillLookup::InitID2NameMap() { return InitIDVector(); }

bool cl_SkillLookup::InitIDVector() {
  // Clearing keeps a repeated call from doubling the IDs; the maps simply overwrite their entries.
  // The vector follows kSkills, not the numbers: index 0 holds 2 and index 2 holds 1.
  m_vecIDs.clear();
  m_vecIDs.reserve(kSkills.size());
  for (st_Skill const& skill : kSkills) {
    m_vecIDs.push_back(skill.m_ID);
    m_mapName2ID[skill.m_Name] = skill.m_ID;
    m_mapID2Name[skill.m_ID] = skill.m_Name;
  }
  return true;
}

namespace {

// Pairs the lookup in use with a copy that is never queried. Clear assigns that copy back, which
// drops whatever the used one has gathered but keeps its table and column.
template <class Lookup>
struct st_Kind {
  Lookup m_Lookup;
  Lookup const m_Fresh;
  explicit st_Kind(Lookup lookup) : m_Lookup(lookup), m_Fresh(lookup) {}
  void Clear() { m_Lookup = m_Fresh; }
};

st_Kind<cl_DatabaseLookup>& Impacts() {
  static st_Kind<cl_DatabaseLookup> kind(cl_DatabaseLookup("Impacts", "name"));
  return kind;
}
st_Kind<cl_DatabaseLookup>& Items() {
  static st_Kind<cl_DatabaseLookup> kind(cl_DatabaseLookup("Items", "name"));
  return kind;
}
st_Kind<cl_DatabaseLookup>& Resources() {
  static st_Kind<cl_DatabaseLookup> kind(cl_DatabaseLookup("OrvelResource", "name"));
  return kind;
}
st_Kind<cl_DatabaseLookup>& Positions() {
  // Positions are named by their "label" column, unlike the other tables here.
  static st_Kind<cl_DatabaseLookup> kind(cl_DatabaseLookup("Positions", "label"));
  return kind;
}
st_Kind<cl_DatabaseLookup>& BuildingNPCs() {
  static st_Kind<cl_DatabaseLookup> kind(cl_DatabaseLookup("BuildingNPC", "name"));
  return kind;
}
st_Kind<cl_DatabaseLookup>& States() {
  static st_Kind<cl_DatabaseLookup> kind(cl_DatabaseLookup("State", "name"));
  return kind;
}
st_Kind<cl_SkillLookup>& Skills() {
  // The braces matter: with round brackets this line would declare a function instead of an
  // object.
  static st_Kind<cl_SkillLookup> kind{cl_SkillLookup()};
  return kind;
}

}  // namespace

// The second argument is the name of an accessor function, called anew in each forwarder, so
// nothing is built until a lookup is first used.
#define YARVO_GAME_LOOKUP(kind, object)                                             \
  namespace kind {                                                                  \
  int Name2ID(char const* name) { return object().m_Lookup.Name2ID(name); }         \
  char const* ID2Name(int id) { return object().m_Lookup.ID2Name(id); }             \
  int NumRecords() { return object().m_Lookup.NumRecords(); }                       \
  int RecordIndex2ID(int index) { return object().m_Lookup.RecordIndex2ID(index); } \
  }

YARVO_GAME_LOOKUP(impact, Impacts)
YARVO_GAME_LOOKUP(item, Items)
YARVO_GAME_LOOKUP(orvelresource, Resources)
YARVO_GAME_LOOKUP(positions, Positions)
YARVO_GAME_LOOKUP(building_npc, BuildingNPCs)
YARVO_GAME_LOOKUP(state, States)
YARVO_GAME_LOOKUP(skill, Skills)

#undef YARVO_GAME_LOOKUP

int FindRecordID(int eventID, char const* context, int* ids, int capacity) {
  // A null context gives -1, whereas 0 stands both for no match and for a table that cannot be
  // read yet.
  if (!context) return -1;
  st_AnimationEffects& effects = AnimationEffects();
  if (!effects.m_Filled && !FillAnimationEffects(effects)) return 0;
  int written = 0;
  for (auto const& [id, effect] : effects.m_Records) {
    // The map runs in ascending ID order, so a full buffer holds the lowest matches: with IDs 4, 9
    // and 12 matching and a capacity of 2, it gets 4 and 9 and the result is 2.
    if (written >= capacity || !ids) break;
    if (effect.m_EventID == eventID && effect.m_HasContext && effect.m_Context == context)
      ids[written++] = id;
  }
  return written;
}

void ClearGameLookups() {
  Impacts().Clear();
  Items().Clear();
  Resources().Clear();
  Positions().Clear();
  BuildingNPCs().Clear();
  States().Clear();
  Skills().Clear();
  // The fresh object also resets m_Filled, so the next search reads the table again.
  AnimationEffects() = st_AnimationEffects();
}

}  // namespace yarvo::playcore::lookup
