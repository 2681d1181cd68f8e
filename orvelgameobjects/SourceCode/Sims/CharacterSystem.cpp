/*
 * Holds what one sim is and becomes: skills, experience, level, abilities, ageing and death,
 * favour toward others, and the records that save it. Lookup tables filled from the database are
 * static and shared between characters, while the sim and its world are reached through m_pSim,
 * which can be null. Gained experience flows from IncrementXP into free points; spending them
 * raises the level, and new levels hand out ability points. World random draws are part of the
 * shared game sequence, so their number and order matter. Loading reads into temporaries first,
 * changes the character afterwards, then restores links and finally the tables.
 */
#include "orvelgameobjects/CharacterSystem.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "../World/RecordBounds.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "os/ByteOrder.h"
#include "services/MemStream.h"
#include "services/Random.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/QuestObject.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/Game.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

// The 7 is the record version that Load gets back from the stream and ReadMembers branches on. A
// change to the member layout needs a higher number, a branch for the older records and the same
// step in kMemStreamVersion.
YARVO_IMPLEMENT_CLASS(cl_CharacterSystem, cl_CoreNode, 7)

bool cl_CharacterSystem::m_InitLookuptables = true;
// Indexed by level: the experience that must have been spent to reach that level. Index 0 stays 0.
int32_t cl_CharacterSystem::m_XPLevels[kMaxLevel + 1] = {};
// First index is the skill value being bought, second is the skill ability less one. Rows 0 and 1
// cost nothing, because a skill starts at 1 and the first purchase is the value 2.
int32_t cl_CharacterSystem::m_SkillLevelCost[kCostRows][3] = {};
kernel::cl_String cl_CharacterSystem::m_Skilllabels[kLabelRows];
// Owned here as raw pointers and deleted in ClearLookupTables. Ability pointers and names handed
// out by the lookups and FindRandomAbility point into these objects and end with them.
std::vector<st_Ability*> cl_CharacterSystem::m_Abilitys;
std::vector<st_AbilityPoint> cl_CharacterSystem::m_AbilityPointsPerLevel;

namespace {

constexpr char const* kCharacterSystemSyncFile = "SourceCode\\Sims\\CharacterSystem";
// The skill test kept the line its draws were logged under before the character grew.
constexpr unsigned kSyncLineSkillCheck = 358;

struct st_SkillName {
  char const* m_Name;
  int m_ID;
};
// IDs start at 1, so the row is one less than the ID: row 3 is "fighting" with ID 4. The names
// serve twice, as keys for InitSkillValue and for matching the database's impact names in
// SetTotalImpactValue, so a spelling change breaks both.
constexpr st_SkillName kSkillNames[10] = {
    {"constitution", 1},  {"dexterity", 2},         {"charisma", 3}, {"fighting", 4},
    {"craftsmanship", 5}, {"shadow_arts", 6},       {"rhetoric", 7}, {"empathy", 8},
    {"bargaining", 9},    {"secret_knowledge", 10},
};
constexpr int kConstitution = 1;
constexpr int kProfessionImmortal = 20;
constexpr int kImpactXPGain = 36;
constexpr int kImpactLifetime = 48;
// Source tag put on the zodiac impact, so SetZodiac can take back its own entry without touching
// the same impact from another source.
constexpr int kZodiacSource = 42;
// Indexed by zodiac. Two pairs share an impact: 3 and 11 give 27, 5 and 8 give 29, so the mapping
// cannot be turned round.
constexpr int kZodiacImpacts[12] = {22, 26, 20, 27, 23, 29, 21, 25, 29, 24, 28, 27};
constexpr int kImpactXP = 44;
constexpr int kImpactRandomZodiac = 53;
// Ability impacts last as long as the character (time type 3).
constexpr int32_t kTimeTypeAbility = 3;
constexpr int kBuildingClassWorkshop = 2;
constexpr int kAlignmentRest = 25;
constexpr int kFavorNeutral = 50;
// The map's values stay below the favour of spouses and dynasties' own.
constexpr int kFavorMapMax = 75;
constexpr int kSkillBlockBytes = cl_CharacterSystem::kSkillCount * 8;
// Records before version 7 carry no experience per working hour.
constexpr float kOldXPPerWorkingHour = 31.0f;
constexpr int kMemStreamYear = 1400;
constexpr int kMemStreamVersion = 7;
constexpr unsigned kSyncLineRandomAbility = 2958;

// Truncation toward zero, held to the integers (NaN gives 0) so every peer agrees.
int TruncToInt(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(value);
}

bool ValidSkill(int skill) { return skill >= 0 && skill < cl_CharacterSystem::kSkillCount; }

services::cl_Database* CharacterSystemDatabase() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  return core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false))
              : nullptr;
}

// Moves each channel the share `step` of the way to the grey of the colour (all the way at 1).
void Grey(services::cl_RGBA& colour, float step, bool full) {
  float const grey = (colour.b + colour.g + colour.r) * 0.33333334f;
  // The full case assigns the grey directly, so the three channels end up exactly equal instead of
  // differing by a rounding error.
  if (full) {
    colour.r = colour.g = colour.b = grey;
    return;
  }
  colour.r += (grey - colour.r) * step;
  colour.g += (grey - colour.g) * step;
  colour.b += (grey - colour.b) * step;
}

}  // namespace

cl_CharacterSystem::cl_CharacterSystem() = default;
cl_CharacterSystem::~cl_CharacterSystem() = default;

// A non-null result also proves that m_pSim is set. Methods such as Ping5Minutes and
// IncrementXPPoints rely on that and use m_pSim without a test of their own.
cl_OrvelWorld* cl_CharacterSystem::World() const {
  return m_pSim ? m_pSim->GetOrvelWorld() : nullptr;
}

// Called after the stored value has changed, so the sim sees the new one. Skill 0 is none of the
// named skills; Init, LoadIni and ApplyMembers pass it once after setting up many values together.
void cl_CharacterSystem::NotifySkill(en_Skills skill) {
  if (m_pSim) m_pSim->OnSkillChange(skill);
}

// ---- creation and set-up ----

bool cl_CharacterSystem::Init(cl_Sim* sim) {
  if (m_Initialized) return false;
  m_Initialized = true;
  m_pSim = sim;
  m_Memory = new cl_SimMemory();
  m_Memory->SetWorld(World());
  m_Memory->SetOwner(sim);
  if (cl_OrvelWorld* world = World()) {
    // The draw of 0 to 59 gives a starting age of 16 to 75, so a new character is an adult.
    int const age = world->WorldRand(60, kCharacterSystemSyncFile, __LINE__) + 16;
    m_BirthYear = world->GetExactYear() - age;
    SetAgeType(age);
    // InitLifetime works out the day again once the lifetime base is drawn. This earlier call
    // still takes two numbers from the world's sequence, so dropping it would shift the draws that
    // follow.
    CalcDayOfDeath();
  }
  InitLifetime();
  CreateMembers();
  if (m_pSim) m_pSim->SetValueInt("EduLevel", 0);
  NotifySkill(0);
  return true;
}

// Lets go of the sim and the quests and allows Init to run again. The memory object stays until
// Init replaces it.
bool cl_CharacterSystem::CleanUp() {
  if (!m_Initialized) return false;
  m_Initialized = false;
  m_pSim = nullptr;
  m_Quests.clear();
  return true;
}

// A null sim is stored, but the memory then keeps its former world and owner.
void cl_CharacterSystem::SetSim(cl_Sim* sim) {
  m_pSim = sim;
  if (m_Memory && sim) {
    m_Memory->SetWorld(sim->GetOrvelWorld());
    m_Memory->SetOwner(sim);
  }
}

// Fills the shared tables once for all characters; later calls return at the flag. Without a
// database the flag stays set, so the next call tries again. Level thresholds, skill costs and
// abilities are empty or zero until this has succeeded, so it must run before experience is handed
// out.
void cl_CharacterSystem::CreateMembers() {
  if (!m_InitLookuptables) return;
  services::cl_Database* database = CharacterSystemDatabase();
  if (!database) return;
  m_XPLevels[0] = 0;
  if (services::cl_Table* table = database->GetTable("CharLevels")) {
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      int const level = record->GetInt("level");
      // Rows whose level falls outside 1..kMaxLevel are dropped, which keeps the write inside the
      // array. The level comes from the row, so the row order does not matter.
      if (level >= 1 && level <= kMaxLevel) m_XPLevels[level] = record->GetInt("xp");
    }
  }
  for (int a = 0; a < 3; ++a) m_SkillLevelCost[0][a] = m_SkillLevelCost[1][a] = 0;
  if (services::cl_Table* table = database->GetTable("SkillXpCost")) {
    // Rows fill the costs of the values 2..11; more rows have no place in the table.
    int index = 0;
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      // index counts existing records, so gaps in the record IDs leave no holes. The first record
      // fills row 2, the second row 3, and a record beyond the last row is logged and skipped.
      if (index + 2 >= kCostRows) {
        services::cl_LogSystem::GetInstance()->LogError(
            "cl_CharacterSystem: \"SkillXpCost\" row %d ignored", row);
        continue;
      }
      // Table columns 2, 3 and 4 hold the costs for skill abilities 1, 2 and 3.
      for (int a = 0; a < 3; ++a) m_SkillLevelCost[index + 2][a] = record->GetInt(2 + a);
      ++index;
    }
  }
  if (services::cl_Table* table = database->GetTable("Skills")) {
    int index = 0;
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      if (index >= kLabelRows) {
        services::cl_LogSystem::GetInstance()->LogError(
            "cl_CharacterSystem: \"Skills\" row %d ignored", row);
        continue;
      }
      if (char const* name = record->GetString("name")) {
        kernel::cl_String label;
        label.Format(256, "@L_TALENTS_%s_NAME_+0", name);
        // Spaces become underscores so the finished label is one unbroken key: "shadow arts" turns
        // into "@L_TALENTS_shadow_arts_NAME_+0".
        for (int i = 0; i < label.GetLength(); ++i)
          if (label[i] == ' ') label.SetAt(i, '_');
        m_Skilllabels[index] = label;
      }
      ++index;
    }
  }
  if (services::cl_Table* table = database->GetTable("abilities")) {
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      auto* ability = new st_Ability();
      // A missing id or minlevel becomes -1. CanBuyAbility and BuyAbility reject a negative
      // minlevel, so a row without one cannot be bought.
      ability->m_ID = record->GetInt("id", -1);
      if (char const* name = record->GetString("name")) ability->m_Name = name;
      ability->m_MinLevel = record->GetInt("minlevel", -1);
      ability->m_Skill = record->GetInt("skill");
      ability->m_SkillLevel = record->GetInt("skilllevel");
      ability->m_MaxCount = record->GetInt("maxcount");
      ability->m_Target = record->GetInt("target");
      ability->m_TargetBuildingClass = record->GetInt("target_building_class");
      for (char const* column : {"class1", "class2", "class3"}) {
        int const cls = record->GetInt(column);
        // Class values 0 and 19 are not stored. If nothing is stored for an ability, CanBuyAbility
        // treats it as open to characters of every class.
        if (cls != 0 && cls != 19) ability->m_Classes.push_back(cls);
      }
      // The list holds pairs with the strength first and the impact ID second, the reverse of the
      // order in which they are stored. Testing i + 1 drops a last entry that has no partner.
      if (std::vector<services::cl_Entry> const* list = record->GetList("list")) {
        for (size_t i = 0; i + 1 < list->size(); i += 2)
          ability->m_Impacts.push_back({(*list)[i + 1].GetInt(), (*list)[i].GetFloat()});
      }
      m_Abilitys.push_back(ability);
    }
    // The stable sort keeps table order among abilities of equal minimum level. FindRandomAbility
    // picks by position in this order, so peers with the same table and the same draw choose the
    // same ability.
    std::stable_sort(
        m_Abilitys.begin(), m_Abilitys.end(),
        [](st_Ability const* a, st_Ability const* b) { return a->m_MinLevel < b->m_MinLevel; });
  }
  if (services::cl_Table* table = database->GetTable("abilitypoints")) {
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      int const level = record->GetInt("level");
      int const tier = record->GetInt("abilitylevel");
      // Each kept row grants one point of the given tier when the level is reached. Several rows
      // for one level and tier add up.
      if (level != 0 && tier != 0) m_AbilityPointsPerLevel.push_back({level, tier});
    }
  }
  m_InitLookuptables = false;
}

// Frees the abilities and arms CreateMembers for a new fill. Pointers from GetAbilityInfo and
// names from FindRandomAbility dangle after this call.
void cl_CharacterSystem::ClearLookupTables() {
  for (st_Ability* ability : m_Abilitys) delete ability;
  m_Abilitys.clear();
  m_AbilityPointsPerLevel.clear();
  std::fill(std::begin(m_XPLevels), std::end(m_XPLevels), 0);
  for (auto& row : m_SkillLevelCost) std::fill(std::begin(row), std::end(row), 0);
  for (auto& label : m_Skilllabels) label = "";
  m_InitLookuptables = true;
}

bool cl_CharacterSystem::InitValue(char const* name, int value) {
  if (!name) return false;
  kernel::cl_String const key(name);
  if (key == "XP") {
    // Writes the total without looking at the level. The "XPPoints" key does check it, against
    // total less free points, so the total has to be given first for the level to come out right.
    m_XP = static_cast<float>(value);
  } else if (key == "XPPoints") {
    SetXPPoints(static_cast<float>(value));
  } else if (key == "Level") {
    SetLevel(value);
  } else if (key == "Age") {
    SetAge(value);
  } else if (key == "Gender") {
    SetGender(value);
  } else if (key == "Class") {
    SetClass(value);
  } else if (key == "Zodiac") {
    SetZodiac(value);
  } else if (key == "Religion") {
    m_Religion = value;
  } else if (key == "Faith") {
    SetFaith(value);
  } else {
    return false;
  }
  return true;
}

// Sets the base value without charging experience, unlike IncrementSkill. Values below 1 become 1
// and values beyond 16 bits become 32767. An unknown or null name gives false and changes nothing.
bool cl_CharacterSystem::InitSkillValue(char const* name, int value) {
  if (!name) return false;
  for (st_SkillName const& skill : kSkillNames) {
    if (kernel::cl_String(name) != skill.m_Name) continue;
    m_Skills[skill.m_ID].m_Value = static_cast<int16_t>(std::clamp(value, 1, INT16_MAX));
    NotifySkill(skill.m_ID);
    return true;
  }
  return false;
}

// Zodiac, gender, class and profession go through their setters, so impacts, model and lookups
// follow. Class and profession come before the skills because they decide what a skill costs, and
// a new profession can rewrite skill values.
bool cl_CharacterSystem::LoadIni(playcore::i_Game* game) {
  if (!game) return false;
  m_Faith = 50;
  char const* const section = "UserConfig";
  SetZodiac(game->GetSettingInt(section, "m_Zodiac", m_Zodiac));
  m_Rank = game->GetSettingInt(section, "m_Rank", m_Rank);
  m_Religion = game->GetSettingInt(section, "m_Religion", m_Religion);
  SetGender(game->GetSettingInt(section, "m_Gender", m_Gender));
  SetClass(game->GetSettingInt(section, "m_Class", m_Class));
  SetProfession(game->GetSettingInt(section, "m_Profession", m_Profession));
  for (int skill = 0; skill < kSkillCount; ++skill) {
    kernel::cl_String key;
    key.Format(16, "Skill_%d", skill);
    int const stored = game->GetSettingInt(section, key.GetBuffer(), m_Skills[skill].m_Value);
    // Stored skills are bought with free experience points. A stored value below the present one
    // is ignored, and the raise stops early when the points run out or the skill has no cost.
    if (stored > m_Skills[skill].m_Value) IncrementSkill(skill, stored - m_Skills[skill].m_Value);
  }
  NotifySkill(0);
  return true;
}

void cl_CharacterSystem::SaveIni(playcore::i_Game* game) {
  if (!game) return;
  char const* const section = "UserConfig";
  for (int skill = 0; skill < kSkillCount; ++skill) {
    kernel::cl_String key;
    key.Format(16, "Skill_%d", skill);
    game->SetSettingInt(section, key.GetBuffer(), m_Skills[skill].m_Value);
  }
  game->SetSettingInt(section, "m_Zodiac", m_Zodiac);
  game->SetSettingInt(section, "m_Rank", m_Rank);
  game->SetSettingInt(section, "m_Gender", m_Gender);
  game->SetSettingInt(section, "m_Religion", m_Religion);
  game->SetSettingInt(section, "m_Class", m_Class);
  game->SetSettingInt(section, "m_Profession", m_Profession);
}

// ---- skills ----

char const* cl_CharacterSystem::GetSkillName(int row) {
  return row >= 0 && row < 10 ? kSkillNames[row].m_Name : nullptr;
}
int cl_CharacterSystem::GetSkillID(int row) {
  return row >= 0 && row < 10 ? kSkillNames[row].m_ID : 0;
}

// Value plus modifier, never below 1 for a valid skill: value 3 with modifier -5 gives 1. An
// invalid skill gives 0, which callers can tell from a real value.
int cl_CharacterSystem::GetSkillValue(en_Skills skill) const {
  if (!ValidSkill(skill)) return 0;
  int const sum = m_Skills[skill].m_Value + m_Skills[skill].m_Modifier;
  return std::max(sum, 1);
}

// An invalid skill gives -1 here, where GetSkillValue gives 0.
int cl_CharacterSystem::GetUnmodifiedSkillValue(en_Skills skill) const {
  return ValidSkill(skill) ? m_Skills[skill].m_Value : -1;
}

int cl_CharacterSystem::GetSkillModifier(en_Skills skill) const {
  return ValidSkill(skill) ? m_Skills[skill].m_Modifier : 0;
}

void cl_CharacterSystem::SetSkillValue(en_Skills skill, int value) {
  if (!ValidSkill(skill)) return;
  m_Skills[skill].m_Value = static_cast<int16_t>(std::clamp(value, 1, INT16_MAX));
  NotifySkill(skill);
}

kernel::cl_String const& cl_CharacterSystem::GetSkillLabel(en_Skills skill) const {
  return m_Skilllabels[ValidSkill(skill) ? skill : 0];
}

// The class's "skillability" list holds pairs of skill and ability. The old abilities are cleared
// only once the list is found, so a failed call leaves them as they were. Skills missing from the
// list end at 0, which GetSkillXPCost reports as not for sale.
bool cl_CharacterSystem::CreateSkillAbillityLookup() {
  services::cl_Database* database = CharacterSystemDatabase();
  services::cl_Table* table = database ? database->GetTable("Classes") : nullptr;
  services::cl_Record* record = table ? table->GetRecord(GetClass()) : nullptr;
  std::vector<services::cl_Entry> const* list = record ? record->GetList("skillability") : nullptr;
  if (!list) return false;
  for (auto& entry : m_Skills) entry.m_SkillAbility = 0;
  for (size_t i = 0; i + 1 < list->size(); i += 2) {
    int const skill = (*list)[i].GetInt();
    if (ValidSkill(skill)) m_Skills[skill].m_SkillAbility = (*list)[i + 1].GetInt();
  }
  return true;
}

// Builds the lookup on first use and repeats the attempt on later calls as long as it fails, for
// instance because no database is there yet.
bool cl_CharacterSystem::EnsureLookup() {
  if (!m_SkillAbilityLookupBuilt) m_SkillAbilityLookupBuilt = CreateSkillAbillityLookup();
  return m_SkillAbilityLookupBuilt;
}

en_SkillAbility cl_CharacterSystem::GetSkillAbility(en_Skills skill) {
  if (!EnsureLookup()) return 0;
  if (skill < 1 || skill > kMaxSkillValue) return 0;
  return m_Skills[skill].m_SkillAbility;
}

// value is the value to be reached, not the present one, so buyers pass value + 1 and refunds pass
// the value being given up. Value 5 with ability 2 reads m_SkillLevelCost[5][1]. A result of -1
// means no price exists and must not be mistaken for a free step.
int cl_CharacterSystem::GetSkillXPCost(en_Skills skill, int value) {
  if (!EnsureLookup()) return -1;
  if (skill < 1 || skill > kMaxSkillValue || value < 0 || value >= kCostRows) return -1;
  int const ability = m_Skills[skill].m_SkillAbility;
  if (ability < 1 || ability > 3) return -1;
  return m_SkillLevelCost[value][ability - 1];
}

bool cl_CharacterSystem::CanIncrementSkill(en_Skills skill) {
  if (!ValidSkill(skill)) return false;
  st_SkillEntry const& entry = m_Skills[skill];
  // A modifier below -10 blocks the purchase even when the points would suffice.
  if (entry.m_Modifier < -10 || entry.m_Value >= kMaxSkillValue) return false;
  int const cost = GetSkillXPCost(skill, entry.m_Value + 1);
  return cost >= 0 && static_cast<float>(cost) <= m_XPPoints;
}

// Buys step by step and pays for each step on its own. False therefore does not mean that nothing
// happened: asked for 3 steps with points for 2, it keeps the 2 and returns false. A count below 1
// buys nothing and returns true.
bool cl_CharacterSystem::IncrementSkill(en_Skills skill, int count) {
  if (!ValidSkill(skill)) return false;
  if (m_Skills[skill].m_Value == -1 || m_Skills[skill].m_Value >= kMaxSkillValue) return false;
  if (count < 1) return true;
  for (int step = 0; step < count; ++step) {
    if (m_Skills[skill].m_Value >= kMaxSkillValue) return false;
    // A skill without a cost (no skill ability) cannot be bought.
    int const cost = GetSkillXPCost(skill, m_Skills[skill].m_Value + 1);
    if (cost < 0 || static_cast<float>(cost) > m_XPPoints) return false;
    ++m_Skills[skill].m_Value;
    NotifySkill(skill);
    // Paying lowers the free points, which raises the spent share and can lift the level inside
    // SetXPPoints. IncrementXPPoints would be wrong here, since it calls AIUseXP, which itself
    // calls this method.
    SetXPPoints(m_XPPoints - static_cast<float>(cost));
  }
  return true;
}

// Gives back the price of each value given up, down to 1, and returns the value reached. A step
// without a price refunds 0. The level stays where it is, because SetLevel ignores lower levels.
// An invalid skill or a value below 2 gives -1.
int cl_CharacterSystem::DecrementSkill(en_Skills skill, int count) {
  if (!ValidSkill(skill) || m_Skills[skill].m_Value < 2) return -1;
  if (count < 1) return m_Skills[skill].m_Value;
  for (int step = 0; step < count && m_Skills[skill].m_Value >= 2; ++step) {
    int const refund = std::max(GetSkillXPCost(skill, m_Skills[skill].m_Value), 0);
    --m_Skills[skill].m_Value;
    NotifySkill(skill);
    SetXPPoints(m_XPPoints + static_cast<float>(refund));
  }
  return m_Skills[skill].m_Value;
}

// What the present base values cost to buy from 1. A skill at 4 adds the prices of 2, 3 and 4;
// values without a price add 0. SetIsDynastySim uses the sum as the experience already spent.
int cl_CharacterSystem::Skills2XP() {
  int sum = 0;
  for (int skill = 0; skill < kSkillCount; ++skill) {
    for (int value = 2; value <= m_Skills[skill].m_Value && value < kCostRows; ++value)
      sum += std::max(GetSkillXPCost(skill, value), 0);
  }
  return sum;
}

bool cl_CharacterSystem::CheckSkill(en_Skills skill, int difficulty) const {
  cl_OrvelWorld* world = World();
  if (!world) return false;
  int const value = GetSkillValue(skill);
  if (value < 0) return false;
  // Each point of skill above the difficulty is worth 5 percent. Equal values give a limit of 50,
  // skill 8 against 5 gives 65, and a lead of 10 reaches 100, which the draw cannot exceed. The
  // wide type keeps an extreme difficulty from overflowing the subtraction.
  long long const limit = (static_cast<long long>(value) - difficulty + 10) * 5;
  return world->WorldRand(1, 100, kCharacterSystemSyncFile, kSyncLineSkillCheck) <= limit;
}

// ---- experience and level ----

int cl_CharacterSystem::GetLevelCap() const {
  if (m_IsDynastySim) return kMaxLevel;
  if (m_pSim && m_pSim->GetProperty("BUILDING_NPC")) return kMaxLevel;
  return 6;
}

// Threshold of the level after the given one, or 0 when there is none within this character's cap.
int cl_CharacterSystem::GetLevelXP(int level) const {
  return level >= 0 && level < GetLevelCap() && level + 1 <= kMaxLevel ? m_XPLevels[level + 1] : 0;
}

// Works upward only: an equal or lower level is ignored. Each level passed is handled in turn, so
// a jump from 2 to 4 grants the points of 3 and of 4. No cap is applied here; callers that need
// one test GetLevelCap first.
void cl_CharacterSystem::SetLevel(int level) {
  if (level <= m_Level) return;
  int const old = m_Level;
  m_Level = level;
  // Must follow the assignment of m_Level, because the profession's skill values are looked up by
  // the new level.
  if (!m_IsDynastySim) SetupProfessionSkills();
  for (int reached = old + 1; reached <= level; ++reached) {
    for (st_AbilityPoint const& point : m_AbilityPointsPerLevel) {
      if (point.m_Level == reached && point.m_Tier >= 0 && point.m_Tier < kAbilityTiers)
        ++m_AbilityPoints[point.m_Tier];
    }
  }
  if (level >= 2 && m_pSim) m_pSim->NotifyLevelUp(level);
}

// The level follows spent experience, meaning total less free points. With a total of 250 and 120
// free, 130 is spent, so a threshold of 100 is passed and one of 150 is not. The loop allows
// several levels in one call.
void cl_CharacterSystem::SetXPPoints(float points) {
  m_XPPoints = points;
  while (m_Level < GetLevelCap() && m_Level + 1 <= kMaxLevel &&
         m_XPLevels[m_Level + 1] <= static_cast<int>(m_XP - m_XPPoints))
    SetLevel(m_Level + 1);
}

float cl_CharacterSystem::IncrementXPPoints(float points) {
  SetXPPoints(m_XPPoints + points);
  // Characters that nobody plays spend their points at once.
  if (World()) {
    cl_Dynasty* dynasty = m_pSim->GetDynasty();
    // A sim without a dynasty counts as unplayed too. The result below is therefore what is left
    // after spending, which can be less than what was just added.
    if (!dynasty || dynasty->IsComputer()) AIUseXP();
  }
  return m_XPPoints;
}

// The sim's impact acts as a percentage: an amount of 50 with an impact of 120 gives 60. Without a
// sim the gain is 0. The gain is returned even when it is not credited, which happens without a
// world or when the total is -1.
float cl_CharacterSystem::IncrementXP(float amount) {
  float const gain = (m_pSim ? m_pSim->GetImpact(kImpactXPGain) : 0.0f) * amount * 0.01f;
  if (!World() || m_XP == -1.0f) return gain;
  m_XP += gain;
  if (m_IsDynastySim)
    IncrementXPPoints(gain);
  else
    SetXPPoints(0.0f);
  return gain;
}

void cl_CharacterSystem::IncWorkingExp(float hours) { IncrementXP(hours * m_XPPerWorkingHour); }

// Brings total, free points and level into line with the skills the character has. The flag is set
// first because the level cap and the profession depend on it.
void cl_CharacterSystem::SetIsDynastySim(bool dynastySim) {
  m_IsDynastySim = dynastySim;
  // GetClass may have derived the class from the profession or the sim's ID. Storing it makes that
  // class permanent and builds the matching skill costs, which Skills2XP needs just below.
  if (dynastySim) SetClass(GetClass());
  int const spent = Skills2XP();
  if (static_cast<float>(spent) <= m_XP) {
    m_XPPoints = m_XP - static_cast<float>(spent);
  } else {
    // The skills are worth more than the experience earned, so the total is raised to cover them:
    // a total of 300 with skills worth 500 becomes 500 with nothing free.
    m_XP = static_cast<float>(spent);
    m_XPPoints = 0.0f;
  }
  int level = m_Level;
  while (level < GetLevelCap() && level + 1 <= kMaxLevel &&
         m_XPLevels[level + 1] < static_cast<int>(m_XP))
    ++level;
  SetLevel(level);
}

// Overwrites the base skills with the profession's values for the present level, including values
// set by other means. Only skills that really change are reported to the sim.
void cl_CharacterSystem::SetupProfessionSkills() {
  en_ProfessionType const profession = GetProfession();
  for (int skill = 1; skill <= kMaxSkillValue; ++skill) {
    int const value = cl_OrvelWorld::ProfessionGetSkill(profession, skill, m_Level);
    if (value == m_Skills[skill].m_Value) continue;
    m_Skills[skill].m_Value = static_cast<int16_t>(value);
    NotifySkill(skill);
  }
}

// ---- class, profession, rank and person ----

int32_t cl_CharacterSystem::GetClass() const {
  if (m_Class != 0 && m_Class != 6) return m_Class;
  if (m_Profession != 0) return cl_OrvelWorld::Profession2Class(m_Profession);
  if (!m_pSim) return 0;
  return m_pSim->GetID() % 4 + 1;
}

namespace {
// Null for a missing sim or a sim without a character model, so the setters can skip the visual
// part.
cl_CharacterDesc* DescOf(cl_Sim* sim) {
  cl_CharacterModel* model = sim ? sim->GetCharModel() : nullptr;
  return model ? &model->GetDesc() : nullptr;
}
}  // namespace

void cl_CharacterSystem::SetClass(int32_t cls) {
  if (cls == m_Class) return;
  m_Class = cls;
  // Skill costs depend on the class, so the lookup is rebuilt at once. If that fails, the flag
  // turns false and EnsureLookup tries again later.
  m_SkillAbilityLookupBuilt = CreateSkillAbillityLookup();
  if (cl_CharacterDesc* desc = DescOf(m_pSim)) {
    desc->m_Class = cls;
    // Marks the description as changed, as the other setters do after writing to it.
    desc->m_Changed = true;
  }
}

// A dynasty sim reports no profession, although m_Profession keeps its value and GetClass still
// reads it directly.
en_ProfessionType cl_CharacterSystem::GetProfession() const {
  return m_IsDynastySim ? 0 : m_Profession;
}

// A new profession starts its career afresh at level 1 with no experience. Setting the same one
// again changes nothing. Once the immortal profession has cleared m_Mortal, a later profession
// does not set it again.
void cl_CharacterSystem::SetProfession(en_ProfessionType profession) {
  if (profession == m_Profession) return;
  if (profession == kProfessionImmortal) m_Mortal = false;
  m_Profession = profession;
  // SetLevel ignores levels that are not higher, so the level is put below 1 first to make
  // SetLevel(1) run and load the profession's skills.
  m_Level = -1;
  m_XP = 0.0f;
  m_XPPoints = 0.0f;
  SetLevel(1);
  m_SkillAbilityLookupBuilt = CreateSkillAbillityLookup();
  if (cl_CharacterDesc* desc = DescOf(m_pSim)) {
    desc->m_Profession = profession;
    desc->m_Changed = true;
  }
}

int cl_CharacterSystem::GetProfessionGender(en_ProfessionType profession) {
  services::cl_Database* database = CharacterSystemDatabase();
  if (!database) return 0;
  // Asked for every candidate a workplace weighs: the column is found by name once. A database
  // node that is not the instance is read by name, as before.
  static services::cl_KeptRecordColumn s_Gender("Professions", "gender");
  if (database == services::cl_Database::GetInstance()) return s_Gender.GetInt(profession, 0);
  return database->GetRecordInt("Professions", profession, "gender", 0);
}

// For a dynasty sim the rank is worked out anew on each call from capital plus an office bonus,
// and kept in m_Rank for saving. Capital 2000 with an office of level 2 gives 4500, which is rank
// 2. Other sims return the stored rank.
int32_t cl_CharacterSystem::GetRank() {
  if (!m_IsDynastySim || !m_pSim) return m_Rank;
  long long value = 0;
  if (cl_Dynasty* dynasty = m_pSim->GetDynasty()) value = dynasty->GetCapital();
  int settlement = -1, level = -1, index = -1;
  m_pSim->GetOffice(settlement, level, index);
  static constexpr int kOfficeBonus[6] = {0, 500, 2500, 10000, 25000, 100000};
  if (level >= 1 && level <= 5) value += kOfficeBonus[level];
  m_Rank = value <= 2500 ? 1 : value <= 10000 ? 2 : value <= 50000 ? 3 : value <= 125000 ? 4 : 5;
  return m_Rank;
}

void cl_CharacterSystem::SetGender(en_Gender gender) {
  if (gender == m_Gender) return;
  m_Gender = gender;
  if (cl_CharacterDesc* desc = DescOf(m_pSim)) {
    desc->m_Male = gender != 0;
    desc->m_Changed = true;
  }
  // The walk takes its male or female animations from the behaviour, which a load rebuilds
  // from the gender: a gender given after the sim was made must reach it now as well, or the
  // world that was never saved walks (and saves) differently from the reloaded one.
  if (cl_MovementCtrl* controller = m_pSim ? m_pSim->GetMoveCtrl() : nullptr)
    controller->InitRenderData();
}

// Faith below 15 also removes the religion. Raising the faith later does not bring it back.
void cl_CharacterSystem::SetFaith(int faith) {
  m_Faith = faith;
  if (faith < 15) m_Religion = kReligionNone;
}

// -1 for a value outside 0..11, which SetZodiac takes as having no impact to add or remove.
int cl_CharacterSystem::Zodiac2Impact(en_Zodiac zodiac) {
  return zodiac >= 0 && zodiac < 12 ? kZodiacImpacts[zodiac] : -1;
}

void cl_CharacterSystem::SetZodiac(en_Zodiac zodiac) {
  if (!m_pSim) return;
  i_GLImpactHolder& holder = m_pSim->GetImpactHolder();
  int const old = Zodiac2Impact(m_Zodiac);
  // The old impact has to go while m_Zodiac still names it. After the assignment there would be
  // nothing to tell which one to remove, and both signs would act together.
  if (old != -1) holder.RemoveImpact(static_cast<uint32_t>(old), kZodiacSource);
  m_Zodiac = zodiac;
  int const impact = Zodiac2Impact(zodiac);
  if (impact == -1) return;
  cl_GImpact entry(static_cast<uint32_t>(impact), 1.0f, cl_GImpact::EN_TIME_LASTING, 0.0f);
  entry.SetSource(kZodiacSource);
  holder.AddImpact(entry);
}

// -1 without a world. Counts from the exact year, while GetRoundAge counts from Year().
int cl_CharacterSystem::GetAge() const {
  cl_OrvelWorld* world = World();
  return world ? world->GetExactYear() - m_BirthYear : -1;
}

int cl_CharacterSystem::GetRoundAge() const {
  cl_OrvelWorld* world = World();
  return world ? world->Year() - m_BirthYear : -1;
}

// -1 asks for a random age of 16 to 75. The birth year must be stored before CalcDayOfDeath, which
// counts the lifetime from it.
void cl_CharacterSystem::SetAge(int age) {
  cl_OrvelWorld* world = World();
  if (!world) return;
  if (age == -1) age = world->WorldRand(60, kCharacterSystemSyncFile, __LINE__) + 16;
  m_BirthYear = world->GetExactYear() - age;
  SetAgeType(age);
  CalcDayOfDeath();
}

// Updates the model's age group and, from 16 on, its hair and beard. The colours move a further
// step on each call, so calling twice for the same age greys them twice. Without a model it
// returns false.
bool cl_CharacterSystem::SetAgeType(int age) {
  cl_CharacterDesc* desc = DescOf(m_pSim);
  if (!desc) return false;
  bool changed = false;
  if (age < 16) {
    changed = desc->m_AgeType != 1;
    desc->m_AgeType = 1;
  } else {
    changed = desc->m_AgeType != 2;
    desc->m_AgeType = 2;
    int const n = 60 - age;
    // One part in the years left until 60 makes the fade even when called once a year. From 57 on,
    // the steps are a third, then half of the remaining two thirds, then all that is left at 59.
    float const step = n >= 1 ? 1.0f / static_cast<float>(n) : 1.0f;
    Grey(desc->m_HairColor, step, n < 1);
    Grey(desc->m_BeardColor, step, n < 1);
  }
  changed = changed || desc->m_Age != age;
  desc->m_Age = age;
  // An adult's colours may have moved even when age and group are the same, so the description is
  // marked in that case as well.
  if (changed || age >= 16) desc->m_Changed = true;
  return true;
}

void cl_CharacterSystem::GetBirthday(cl_OrvelTime& time) const {
  cl_OrvelWorld* world = World();
  if (!world || world->GetYearsPerRound() == 0) return;
  // A birth before the start year gives a negative round, and the division cuts toward zero: born
  // 1390, start 1400 and 4 years per round give -2. Without a world or years per round, time is
  // left untouched.
  time.SetRound((m_BirthYear - world->GetStartYear()) / world->GetYearsPerRound());
}

void cl_CharacterSystem::InitLifetime() {
  cl_OrvelWorld* world = World();
  if (!world) return;
  // The first draw has its own statement because C++ does not fix the order of two calls inside
  // one sum. The base becomes 60 to 98 years, with middle values likelier than the ends.
  int const first = world->WorldRand(20, kCharacterSystemSyncFile, __LINE__);
  m_LifetimeBase = 60 + first + world->WorldRand(20, kCharacterSystemSyncFile, __LINE__);
  CalcDayOfDeath();
}

void cl_CharacterSystem::SetLifetime(int years) {
  m_LifetimeBase = years;
  CalcDayOfDeath();
}

// Base years, the lifetime impact and twice the constitution, modifier included. Base 70, impact 5
// and constitution 4 give 83. The constitution counts as at least 1.
int cl_CharacterSystem::GetLifetimeReal() const {
  int const impact = m_pSim ? static_cast<int>(m_pSim->GetImpact(kImpactLifetime)) : 0;
  int const constitution =
      std::max(1, m_Skills[kConstitution].m_Value + m_Skills[kConstitution].m_Modifier);
  return m_LifetimeBase + impact + 2 * constitution;
}

// Turns the lifetime into a round with a random hour and minute. Born 1380, start 1400, lifetime
// 72 and 4 years per round give (-20 + 72) / 4 = 13. Each call that gets past the checks takes two
// draws, hour first, so an extra call on one peer alone would put the world sequences apart.
void cl_CharacterSystem::CalcDayOfDeath() {
  cl_OrvelWorld* world = World();
  if (!world || world->GetYearsPerRound() == 0) return;
  int const round = std::max(
      1, (m_BirthYear - world->GetStartYear() + GetLifetimeReal()) / world->GetYearsPerRound());
  m_DayOfDeath.SetRound(round);
  m_DayOfDeath.SetHour(world->WorldRand(24, kCharacterSystemSyncFile, __LINE__));
  m_DayOfDeath.SetMinute(world->WorldRand(60, kCharacterSystemSyncFile, __LINE__));
}

void cl_CharacterSystem::Ping5Minutes() {
  cl_OrvelWorld* world = World();
  if (!m_Mortal || !world || !(m_DayOfDeath < world->GetTime())) return;
  // A sim already dying or dead is left alone. During a cutscene the death only waits, because the
  // date stays in the past and a later ping tests it again.
  if (m_pSim->GetState(STATE_DYING | STATE_CUTSCENE | STATE_DEAD)) return;
  m_pSim->SetState(STATE_DYING, true);
}

// Makes the character pregnant and returns true; it does not report the state. The flag is saved
// with the members, and the state is set on the sim.
bool cl_CharacterSystem::GetPregnant() {
  m_Pregnant = true;
  if (m_pSim) m_pSim->SetState(STATE_PREGNANT, true);
  return true;
}

void cl_CharacterSystem::AddQuest(cl_QuestObject* quest) {
  if (quest) m_Quests.emplace_back(quest);
}

void cl_CharacterSystem::RemoveQuest(cl_QuestObject* quest) {
  // Removes each entry holding this quest, since AddQuest does not check for duplicates.
  std::erase_if(m_Quests, [quest](cl_SmartPointer<cl_QuestObject> const& held) {
    return held.Get() == quest;
  });
}

// ---- abilities ----

st_Ability const* cl_CharacterSystem::GetAbilityInfo(char const* name) {
  if (!name) return nullptr;
  for (st_Ability const* ability : m_Abilitys) {
    if (strcasecmp(ability->m_Name.GetBuffer(), name) == 0) return ability;
  }
  return nullptr;
}

st_Ability const* cl_CharacterSystem::GetAbilityInfo(int id) {
  for (st_Ability const* ability : m_Abilitys) {
    if (ability->m_ID == id) return ability;
  }
  return nullptr;
}

bool cl_CharacterSystem::HasAbilityPoints() const {
  return std::any_of(std::begin(m_AbilityPoints), std::end(m_AbilityPoints),
                     [](int32_t points) { return points > 0; });
}

// The minimum level is also the tier whose point pays for the ability, so it must be a valid index
// before m_AbilityPoints is read. An ability can be bought repeatedly until m_Abilities holds its
// ID m_MaxCount times.
bool cl_CharacterSystem::CanBuyAbility(char const* name) const {
  st_Ability const* ability = GetAbilityInfo(name);
  if (!ability) return false;
  if (ability->m_MinLevel < 0 || ability->m_MinLevel >= kAbilityTiers ||
      ability->m_MinLevel > m_Level)
    return false;
  if (!ability->m_Classes.empty() && std::find(ability->m_Classes.begin(), ability->m_Classes.end(),
                                               m_Class) == ability->m_Classes.end())
    return false;
  if (ability->m_Skill != 0 && GetSkillValue(ability->m_Skill) < ability->m_SkillLevel)
    return false;
  if (m_AbilityPoints[ability->m_MinLevel] < 1) return false;
  return std::count(m_Abilities.begin(), m_Abilities.end(), ability->m_ID) < ability->m_MaxCount;
}

// With check false, level, class, skill, points and count are not examined. The tier is still
// tested, because TakeAbility uses it as an index.
bool cl_CharacterSystem::BuyAbility(char const* name, bool check) {
  if (check && !CanBuyAbility(name)) return false;
  st_Ability const* ability = GetAbilityInfo(name);
  if (!ability) return false;
  // A tier outside 0..10 has no point counter to pay from: such an ability cannot be bought.
  if (ability->m_MinLevel < 0 || ability->m_MinLevel >= kAbilityTiers) {
    services::cl_LogSystem::GetInstance()->LogError(
        "cl_CharacterSystem: ability %d has no tier of 0..10, not bought", ability->m_ID);
    return false;
  }
  TakeAbility(*ability);
  return true;
}

bool cl_CharacterSystem::BuyAbility(int id, bool check) {
  st_Ability const* ability = GetAbilityInfo(id);
  return ability && BuyAbility(ability->m_Name.GetBuffer(), check);
}

// Needs a tier inside the point array, which both callers make sure of. The ID is appended once
// per purchase, so the list also serves as the count.
void cl_CharacterSystem::TakeAbility(st_Ability const& ability) {
  m_Abilities.push_back(ability.m_ID);
  --m_AbilityPoints[ability.m_MinLevel];
  UpdateAbilityImpacts(ability);
}

char const* cl_CharacterSystem::FindRandomAbility() const {
  cl_OrvelWorld* world = World();
  if (!world) return nullptr;
  std::vector<char const*> names;
  for (st_Ability const* ability : m_Abilitys) {
    if (CanBuyAbility(ability->m_Name.GetBuffer())) names.push_back(ability->m_Name.GetBuffer());
  }
  if (names.empty()) return nullptr;
  // The draw is made only when there is something to choose, so which abilities can be bought also
  // affects the world's sequence. The name belongs to the shared table.
  return names[static_cast<size_t>(world->WorldRand(
      static_cast<int>(names.size()), kCharacterSystemSyncFile, kSyncLineRandomAbility))];
}

// Spends free experience on skills first, then ability points at random. Skills go first because
// an ability may require a skill value that has just been bought.
void cl_CharacterSystem::AIUseXP() {
  if (!World()) return;
  static constexpr int kWeights[4] = {0, 10, 6, 3};
  for (;;) {
    int best = 0;
    int bestScore = 0;
    for (int skill = 1; skill <= kMaxSkillValue; ++skill) {
      int const ability = GetSkillAbility(skill);
      int const weight = ability >= 1 && ability <= 3 ? kWeights[ability] : 0;
      // A value below 1 would divide by zero or turn the score round; it counts as 1.
      int const value = std::max<int>(m_Skills[skill].m_Value, 1);
      // Favours cheap and low skills through whole-number division. Ability 1 at value 5 scores
      // 100 / 5 = 20, and ability 2 at value 3 scores 60 / 3 = 20. On such a tie the lower skill
      // ID wins, as only a higher score replaces the best.
      int const score = value < kMaxSkillValue ? weight * 10 / value : 0;
      if (score > bestScore) {
        bestScore = score;
        best = skill;
      }
    }
    // Stops as soon as the best skill cannot be paid for; the next best is not tried, so the
    // points are saved up for it.
    if (best == 0 || !IncrementSkill(best, 1)) break;
  }
  for (;;) {
    char const* name = FindRandomAbility();
    if (!name || !CanBuyAbility(name)) break;
    st_Ability const* ability = GetAbilityInfo(name);
    if (!ability) break;
    TakeAbility(*ability);
  }
}

// True for a workshop owned by this very sim, not merely by its dynasty. The ability's
// m_TargetBuildingClass is compared with the building's type, and 0 accepts any type.
bool cl_CharacterSystem::IsWorkshop(cl_OrvelObject const* object, st_Ability const* ability) const {
  cl_Building const* building = AsBuilding(object);
  if (!building || !m_pSim || BuildingClass(building) != kBuildingClassWorkshop) return false;
  if (BuildingObject(const_cast<cl_Building*>(building))->GetOwnerSimID() != m_pSim->GetID())
    return false;
  return ability->m_TargetBuildingClass == 0 ||
         BuildingType(building) == ability->m_TargetBuildingClass;
}

// Applies a newly taken ability to those it affects now. Target 1 is the sim, 2 the people in its
// workshops, 3 the workshops themselves, 4 its children, and 5 the sim and its workshop people.
// Objects that join later get theirs through UpdateObjectImpacts.
void cl_CharacterSystem::UpdateAbilityImpacts(st_Ability const& ability) {
  if (!m_pSim) return;
  std::vector<cl_OrvelObject*> receivers;
  int const target = ability.m_Target;
  if (target == 1 || target == 5) receivers.push_back(m_pSim);
  if (target == 4) {
    for (int i = 0; i < m_pSim->FamilyGetChildCount(); ++i) {
      if (cl_Sim* child = m_pSim->FamilyGetChild(i)) receivers.push_back(child);
    }
  }
  if (target == 2 || target == 3 || target == 5) {
    cl_Dynasty* dynasty = m_pSim->GetDynasty();
    kernel::cl_CoreNode* buildings = dynasty ? dynasty->GetBuildingNode() : nullptr;
    // The list covers the whole dynasty's buildings, so IsWorkshop has to sort out those belonging
    // to other members.
    for (int b = 0; buildings && b < buildings->GetLinkCnt(); ++b) {
      cl_Building* building = AsBuilding(buildings->GetLinkAt(b));
      if (!IsWorkshop(BuildingObject(building), &ability)) continue;
      if (target == 3) {
        receivers.push_back(BuildingObject(building));
        continue;
      }
      kernel::cl_CoreNode* people = BuildingPeopleNode(building);
      for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
        if (auto* worker = yarvo::DynamicCast<cl_Sim>(people->GetLinkAt(i)))
          receivers.push_back(worker);
      }
    }
  }
  for (t_AbilityImpact const& pair : ability.m_Impacts) {
    cl_GImpact impact(0, 0.0f, cl_GImpact::EN_TIME_LASTING, 0.0f);
    CreateAbilityImpact(pair, impact);
    for (cl_OrvelObject* receiver : receivers) receiver->GetImpactHolder().AddImpact(impact);
  }
}

bool cl_CharacterSystem::CreateAbilityImpact(t_AbilityImpact const& pair,
                                             cl_GImpact& impact) const {
  uint32_t id = static_cast<uint32_t>(pair.m_ImpactID);
  float value = pair.m_Value;
  if (pair.m_ImpactID == kImpactRandomZodiac) {
    // A generator of its own, seeded per sim and value, so the same pair always gives the same
    // sign on every peer and the world's sequence stays untouched.
    uint32_t seed = static_cast<uint32_t>(TruncToInt(pair.m_Value));
    if (m_pSim)
      seed += static_cast<uint32_t>(m_pSim->GetFixedRandomValue()) +
              static_cast<uint32_t>(m_pSim->GetID());
    services::cl_Random generator(seed);
    id = static_cast<uint32_t>(20 + generator.Rand(10));
    value = 1.0f;
  }
  impact = cl_GImpact(id, value, kTimeTypeAbility, 0.0f);
  // The sim's ID as source ties the impact to the character it came from, whoever receives it.
  impact.SetSource(m_pSim ? m_pSim->GetID() : -1);
  return true;
}

// The counterpart of UpdateAbilityImpacts: one object gets the impacts of all abilities already
// taken. An ability bought twice is applied twice, as its ID is in the list twice. Nothing is
// removed first, so it is meant for an object that does not have them yet.
void cl_CharacterSystem::UpdateObjectImpacts(cl_OrvelObject* object) {
  if (!object || !m_pSim) return;
  enum { kChild, kWorker, kBuilding } role;
  cl_Building* building = nullptr;
  if (auto* sim = yarvo::DynamicCast<cl_Sim>(object)) {
    int const me = m_pSim->GetID();
    if (sim->FamilyGetFatherId() == me || sim->FamilyGetMotherId() == me) {
      role = kChild;
    } else {
      building = AsBuilding(sim->GetWorkingPlace());
      if (!building) return;
      role = kWorker;
    }
  } else {
    building = AsBuilding(object);
    if (!building) return;
    role = kBuilding;
  }
  // Workers and buildings count only when this sim owns the building. A child has no building here
  // and passes.
  if (building && BuildingObject(building)->GetOwnerSimID() != m_pSim->GetID()) return;
  for (int32_t id : m_Abilities) {
    st_Ability const* ability = GetAbilityInfo(id);
    if (!ability) continue;
    bool const typeFits = building && (ability->m_TargetBuildingClass == 0 ||
                                       BuildingType(building) == ability->m_TargetBuildingClass);
    bool applies = false;
    switch (ability->m_Target) {
      case 2:
      case 5:
        applies = role == kWorker && typeFits;
        break;
      case 3:
        applies = role == kBuilding && typeFits;
        break;
      case 4:
        applies = role == kChild;
        break;
      // Target 1 concerns the sim itself and was applied on purchase, so it gives this object
      // nothing.
      default:
        break;
    }
    if (!applies) continue;
    for (t_AbilityImpact const& pair : ability->m_Impacts) {
      cl_GImpact impact(0, 0.0f, cl_GImpact::EN_TIME_LASTING, 0.0f);
      CreateAbilityImpact(pair, impact);
      object->GetImpactHolder().AddImpact(impact);
    }
  }
}

// ---- impacts that reach the character ----

bool cl_CharacterSystem::SetTotalImpactValue(int impact, float total) {
  if (impact == kImpactXP) {
    // The total is used as an amount of experience, so it passes through the percentage in
    // IncrementXP.
    IncrementXP(total);
    return false;
  }
  if (impact == kImpactLifetime) {
    // The total itself is not used: GetLifetimeReal asks the sim for the impact.
    CalcDayOfDeath();
    return false;
  }
  services::cl_Database* database = CharacterSystemDatabase();
  char const* name =
      database && impact >= 0 ? database->GetRecordString("Impacts", impact, "name") : nullptr;
  if (!name) return false;
  for (st_SkillName const& skill : kSkillNames) {
    if (std::strcmp(name, skill.m_Name) != 0) continue;
    // Replaces the modifier instead of adding to it, because the value passed in is already a
    // total. A total of 40000 is held at 32767 so the 16-bit field cannot wrap.
    m_Skills[skill.m_ID].m_Modifier =
        static_cast<int16_t>(std::clamp(TruncToInt(total), INT16_MIN, INT16_MAX));
    NotifySkill(skill.m_ID);
    return true;
  }
  return false;
}

// ---- alignment ----

void cl_CharacterSystem::SetAlignment(int alignment) {
  m_Alignment = std::clamp(alignment, 0, 100);
}
void cl_CharacterSystem::AddAlignment(int amount) {
  m_Alignment = std::min(m_Alignment + amount, 100);
}
void cl_CharacterSystem::RemoveAlignment(int amount) {
  m_Alignment = std::max(m_Alignment - amount, 0);
}

// Moves the alignment one step per round toward 25 from either side, so 40 needs 15 rounds.
void cl_CharacterSystem::NotifyRoundEnd() {
  if (m_Alignment < kAlignmentRest)
    ++m_Alignment;
  else if (m_Alignment > kAlignmentRest)
    --m_Alignment;
}

// ---- favour ----

namespace {
// The dynasty whose favour stands for a member of a dynasty; null for others.
cl_Dynasty* MemberDynasty(cl_Sim& sim) { return sim.IsDynastySim() ? sim.GetDynasty() : nullptr; }
}  // namespace

// Creates a missing entry with the neutral 50, so even reading through it makes the map grow. An
// existing entry is kept. IDs of dynasties and of sims are used as keys in the same map.
int& cl_CharacterSystem::FavorEntry(int key) {
  auto [entry, added] = m_Favors.try_emplace(key, kFavorNeutral);
  (void)added;
  return entry->second;
}

// A first change starts from 50, so -10 gives 40. The result stays within 0..75: 70 + 10 gives 75.
int cl_CharacterSystem::ChangeFavorEntry(int key, int delta) {
  int& value = FavorEntry(key);
  value = std::clamp(value + delta, 0, kFavorMapMax);
  return value;
}

// The order decides which store answers. Spouse and liaison have fields of their own, then a
// dynasty member uses its dynasty's favour, and only then is this character's map asked. There a
// member of a dynasty is found under the dynasty's ID.
int cl_CharacterSystem::GetFavor(cl_Sim& other) {
  if (!m_pSim) return -1;
  int const id = other.GetID();
  if (id == m_pSim->GetSpouseId()) return m_SpouseFavor;
  if (id == m_pSim->GetLiaisonSimID()) return m_LiaisonFavor;
  if (cl_Dynasty* own = MemberDynasty(*m_pSim)) return own->GetFavor(other);
  if (cl_Dynasty* theirs = MemberDynasty(other)) return std::min(FavorEntry(theirs->GetID()), 100);
  if (&other == m_pSim) return kFavorNeutral;
  return std::min(FavorEntry(id), 100);
}

// Gives the same answer as GetFavor without adding a map entry, so looking does not change what is
// saved. The call to GetFavor ends at the own dynasty and does not reach this map.
int cl_CharacterSystem::PeekFavor(cl_Sim& other) {
  if (!m_pSim) return -1;
  int const id = other.GetID();
  if (id == m_pSim->GetSpouseId()) return m_SpouseFavor;
  if (id == m_pSim->GetLiaisonSimID()) return m_LiaisonFavor;
  if (MemberDynasty(*m_pSim)) return GetFavor(other);
  if (&other == m_pSim) return kFavorNeutral;
  cl_Dynasty* theirs = MemberDynasty(other);
  auto const found = m_Favors.find(theirs ? theirs->GetID() : id);
  return found == m_Favors.end() ? kFavorNeutral : std::min(found->second, 100);
}

// Returns the value really stored, which may differ from the one asked for: 90 for a stranger is
// held as 75. For a dead sim nothing is stored and the neutral 50 is returned.
int cl_CharacterSystem::SetFavor(cl_Sim& other, int favor) {
  if (other.GetState(STATE_DEAD)) return kFavorNeutral;
  if (m_pSim) {
    int const id = other.GetID();
    if (id == m_pSim->GetSpouseId()) {
      m_SpouseFavor = std::clamp(favor, 0, 100);
      // The own field must be assigned before this call. The partner mirrors back, and the
      // exchange ends because both sides then hold the same value.
      MirrorFavor(other, m_SpouseFavor);
      return m_SpouseFavor;
    }
    if (id == m_pSim->GetLiaisonSimID()) {
      m_LiaisonFavor = std::min(favor, 100);
      MirrorFavor(other, m_LiaisonFavor);
      return m_LiaisonFavor;
    }
    if (cl_Dynasty* own = MemberDynasty(*m_pSim)) return own->SetFavor(other, favor);
  }
  if (cl_Dynasty* theirs = MemberDynasty(other))
    return FavorEntry(theirs->GetID()) = std::clamp(favor, 0, kFavorMapMax);
  if (&other == m_pSim) return 100;
  return FavorEntry(other.GetID()) = std::clamp(favor, 0, kFavorMapMax);
}

int cl_CharacterSystem::ModifyFavor(cl_Sim& other, int delta) {
  if (m_pSim) {
    int const id = other.GetID();
    if (id == m_pSim->GetSpouseId()) {
      m_SpouseFavor = std::clamp(m_SpouseFavor + delta, 0, 100);
      MirrorFavor(other, m_SpouseFavor);
      return m_SpouseFavor;
    }
    if (id == m_pSim->GetLiaisonSimID()) {
      m_LiaisonFavor = std::min(m_LiaisonFavor + delta, 100);
      MirrorFavor(other, m_LiaisonFavor);
      return m_LiaisonFavor;
    }
    if (cl_Dynasty* own = MemberDynasty(*m_pSim)) return own->ModifyFavor(&other, delta);
  }
  if (other.IsDynastySim()) {
    cl_Dynasty* theirs = other.GetDynasty();
    return ChangeFavorEntry(theirs ? theirs->GetID() : -1, delta);
  }
  if (&other == m_pSim) return 100;
  return ChangeFavorEntry(other.GetID(), delta);
}

// Gives the partner the same favour. If 80 is set here while the partner has 60, the partner
// stores 80 and mirrors back, finds 80 already here and stops. Without the comparison, spouses
// would call each other endlessly.
void cl_CharacterSystem::MirrorFavor(cl_Sim& partner, int favor) {
  cl_CharacterSystem* theirs = partner.GetCharacterSystem();
  if (!theirs || theirs == this || !m_pSim) return;
  if (theirs->GetFavor(*m_pSim) != favor) theirs->SetFavor(*m_pSim, favor);
}

int cl_CharacterSystem::GetFavor(cl_Dynasty& dynasty) {
  return std::min(FavorEntry(dynasty.GetID()), 100);
}
int cl_CharacterSystem::SetFavor(cl_Dynasty& dynasty, int favor) {
  return FavorEntry(dynasty.GetID()) = std::clamp(favor, 0, kFavorMapMax);
}
int cl_CharacterSystem::ModifyFavor(cl_Dynasty& dynasty, int delta) {
  return ChangeFavorEntry(dynasty.GetID(), delta);
}

// Sets this side alone and does not mirror the value to the partner.
bool cl_CharacterSystem::SetSpouseFavor(int favor) {
  m_SpouseFavor = std::clamp(favor, 0, 100);
  return true;
}

// In even hours each map entry moves one step toward 50, so 56 is back to neutral after six such
// calls. Spouse and liaison favours are held elsewhere and do not fade here.
void cl_CharacterSystem::PingHour() {
  cl_OrvelWorld* world = World();
  if ((world ? world->Hour() : 0) % 2 != 0) return;
  for (auto entry = m_Favors.begin(); entry != m_Favors.end();) {
    if (entry->second < kFavorNeutral)
      ++entry->second;
    else if (entry->second > kFavorNeutral)
      --entry->second;
    // A neutral entry means the same as a missing one, so it is dropped to keep map and record
    // small. erase returns the next entry, which keeps the loop valid.
    entry = entry->second == kFavorNeutral ? m_Favors.erase(entry) : std::next(entry);
  }
}

// ---- savegame ----

namespace {

// The member record's bytes as the byte streams encode them.
constexpr int kBoolBytes = 1;
constexpr int kIntBytes = 4;

// Reads values of the member record, each only when the bytes left hold it; after the first
// value that does not fit, every later read fails too.
class cl_MemberReader {
 public:
  explicit cl_MemberReader(kernel::i_DataStream& stream) : m_Stream(stream) {}
  // The test for negative sizes matters because sizes can come from the record itself.
  bool Fits(long long bytes) {
    return m_Ok && bytes >= 0 && bytes <= m_Stream.GetSize() - m_Stream.Tell();
  }
  template <class T>
  cl_MemberReader& operator>>(T& value) {
    constexpr int size = std::is_same_v<T, bool> ? kBoolBytes : kIntBytes;
    if (!Fits(size)) {
      m_Ok = false;
      value = T{};
      return *this;
    }
    m_Stream >> value;
    return *this;
  }
  bool Bytes(unsigned char* buffer, int count) {
    if (!Fits(count)) return m_Ok = false;
    return m_Ok = m_Stream.ReadBuffer(buffer, count) == count;
  }
  void Fail() { m_Ok = false; }
  bool Ok() const { return m_Ok; }

 private:
  kernel::i_DataStream& m_Stream;
  bool m_Ok = true;
};

}  // namespace

// Holds a complete member record between reading and applying, so a damaged record is thrown away
// before it has changed the character.
struct cl_CharacterSystem::st_MemberRecord {
  bool m_Initialized = false;
  int32_t m_BirthYear = 0;
  int32_t m_LifetimeBase = 0;
  // The total that the time object was saved as; ApplyMembers assigns it back.
  int32_t m_DayOfDeath = 0;
  float m_XP = 0.0f;
  float m_XPPoints = 0.0f;
  int32_t m_Level = 0;
  int32_t m_Faith = 0;
  bool m_Pregnant = false;
  int32_t m_SpouseFavor = 0;
  int32_t m_LiaisonFavor = 0;
  bool m_SkillAbilityLookupBuilt = false;
  int32_t m_Zodiac = 0;
  int32_t m_Alignment = 0;
  bool m_IsDynastySim = false;
  bool m_Mortal = false;
  // Keeps this default when the record is older than version 7 and has no such value.
  float m_XPPerWorkingHour = kOldXPPerWorkingHour;
  int32_t m_Rank = 0;
  int32_t m_Gender = 0;
  int32_t m_Religion = 0;
  int32_t m_Class = 0;
  int32_t m_Profession = 0;
  st_SkillEntry m_Skills[kSkillCount];
  bool m_Doctor = false;
  int32_t m_AbilityPoints[kAbilityTiers] = {};
  std::vector<int32_t> m_Abilities;
};

// The order written here is the format, and ReadMembers must follow it field by field. Favours,
// links and quests are not part of it; Save adds those itself.
bool cl_CharacterSystem::SaveMembers(kernel::i_DataStream& stream) {
  stream << m_Initialized << m_BirthYear << m_LifetimeBase << m_DayOfDeath.GetTotal() << m_XP
         << m_XPPoints << m_Level << m_Faith << m_Pregnant << m_SpouseFavor << m_LiaisonFavor
         << m_SkillAbilityLookupBuilt << m_Zodiac << m_Alignment << m_IsDynastySim << m_Mortal
         << m_XPPerWorkingHour << m_Rank << m_Gender << m_Religion << m_Class << m_Profession;
  unsigned char skills[kSkillBlockBytes];
  for (int i = 0; i < kSkillCount; ++i) {
    // Eight bytes per skill, low byte first whatever the machine: value in 2, modifier in 2, skill
    // ability in 4. Skill 3 starts at byte 24.
    unsigned char* at = skills + i * 8;
    platform::os::PutLE16(at, static_cast<uint16_t>(m_Skills[i].m_Value));
    platform::os::PutLE16(at + 2, static_cast<uint16_t>(m_Skills[i].m_Modifier));
    platform::os::PutLE32(at + 4, static_cast<uint32_t>(m_Skills[i].m_SkillAbility));
  }
  stream << int32_t{kSkillBlockBytes};
  if (stream.WriteBuffer(skills, kSkillBlockBytes) != kSkillBlockBytes) return false;
  stream << m_Doctor;
  for (int32_t points : m_AbilityPoints) stream << points;
  stream << static_cast<int32_t>(m_Abilities.size());
  for (int32_t id : m_Abilities) stream << id;
  return true;
}

// Touches only r, never the character. Version decides the differences: before 5 there is one
// extra integer, before 6 no ability list, before 7 no experience per hour.
bool cl_CharacterSystem::ReadMembers(kernel::i_DataStream& stream, int version,
                                     st_MemberRecord& r) {
  cl_MemberReader in(stream);
  in >> r.m_Initialized >> r.m_BirthYear >> r.m_LifetimeBase >> r.m_DayOfDeath >> r.m_XP >>
      r.m_XPPoints >> r.m_Level >> r.m_Faith >> r.m_Pregnant >> r.m_SpouseFavor >>
      r.m_LiaisonFavor >> r.m_SkillAbilityLookupBuilt >> r.m_Zodiac >> r.m_Alignment >>
      r.m_IsDynastySim >> r.m_Mortal;
  if (version >= 7) in >> r.m_XPPerWorkingHour;
  in >> r.m_Rank >> r.m_Gender >> r.m_Religion >> r.m_Class >> r.m_Profession;
  if (version < 5) {
    int32_t dropped = 0;
    in >> dropped;
  }
  int32_t length = 0;
  in >> length;
  // The block is the skill table's own layout: any other length cannot be placed in it.
  if (length != kSkillBlockBytes) in.Fail();
  unsigned char skills[kSkillBlockBytes];
  if (!in.Bytes(skills, kSkillBlockBytes)) return false;
  for (int i = 0; i < kSkillCount; ++i) {
    unsigned char const* at = skills + i * 8;
    r.m_Skills[i].m_Value = static_cast<int16_t>(platform::os::GetLE16(at));
    r.m_Skills[i].m_Modifier = static_cast<int16_t>(platform::os::GetLE16(at + 2));
    r.m_Skills[i].m_SkillAbility = static_cast<int32_t>(platform::os::GetLE32(at + 4));
  }
  in >> r.m_Doctor;
  for (int32_t& points : r.m_AbilityPoints) in >> points;
  if (version >= 6) {
    int32_t count = 0;
    in >> count;
    // Tested before the resize, so a damaged count cannot demand a huge allocation. The product is
    // formed in 64 bits because count * 4 can exceed an int.
    if (count < 0 || !in.Fits(static_cast<long long>(count) * kIntBytes)) return false;
    r.m_Abilities.resize(static_cast<size_t>(count));
    for (int32_t& id : r.m_Abilities) in >> id;
  }
  return in.Ok();
}

// Cannot fail, so callers use it after all reading has succeeded.
void cl_CharacterSystem::ApplyMembers(st_MemberRecord const& r, bool relativeBirthYear) {
  m_Initialized = r.m_Initialized;
  m_BirthYear = r.m_BirthYear;
  m_LifetimeBase = r.m_LifetimeBase;
  // The memory stream keeps the birth year as if the year were 1400.
  if (relativeBirthYear) {
    // A stored birth year of 1380 becomes 1430 when the world is in 1450, which keeps the age.
    // Without a world the year stays as it was stored.
    if (cl_OrvelWorld* world = World()) m_BirthYear += world->Year() - kMemStreamYear;
  }
  m_DayOfDeath = r.m_DayOfDeath;
  m_XP = r.m_XP;
  m_XPPoints = r.m_XPPoints;
  m_Level = r.m_Level;
  m_Faith = r.m_Faith;
  m_Pregnant = r.m_Pregnant;
  m_SpouseFavor = r.m_SpouseFavor;
  m_LiaisonFavor = r.m_LiaisonFavor;
  // Belongs to the skill abilities restored further down: when it is true, those saved values are
  // used and the lookup is not built again.
  m_SkillAbilityLookupBuilt = r.m_SkillAbilityLookupBuilt;
  if (m_pSim)
    SetZodiac(r.m_Zodiac);
  else
    m_Zodiac = r.m_Zodiac;
  m_Alignment = r.m_Alignment;
  m_IsDynastySim = r.m_IsDynastySim;
  m_Mortal = r.m_Mortal;
  m_XPPerWorkingHour = r.m_XPPerWorkingHour;
  m_Rank = r.m_Rank;
  m_Gender = r.m_Gender;
  m_Religion = r.m_Religion;
  m_Class = r.m_Class;
  m_Profession = r.m_Profession;
  std::copy(std::begin(r.m_Skills), std::end(r.m_Skills), std::begin(m_Skills));
  m_Doctor = r.m_Doctor;
  std::copy(std::begin(r.m_AbilityPoints), std::end(r.m_AbilityPoints),
            std::begin(m_AbilityPoints));
  m_Abilities.insert(m_Abilities.end(), r.m_Abilities.begin(), r.m_Abilities.end());
  // Comes last, so the sim is notified when all restored fields are in place.
  NotifySkill(0);
}

bool cl_CharacterSystem::LoadMembers(kernel::i_DataStream& stream, bool relativeBirthYear,
                                     int version) {
  st_MemberRecord record;
  if (!ReadMembers(stream, version, record)) return false;
  ApplyMembers(record, relativeBirthYear);
  return true;
}

// The count comes first, then 8 bytes per entry: key and value, each 4 bytes with the low byte
// first.
bool cl_CharacterSystem::SaveFavors(kernel::cl_SerializeStream& stream) {
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Favors.size()));
  for (auto const& [key, value] : m_Favors) {
    unsigned char bytes[8];
    platform::os::PutLE32(bytes, static_cast<uint32_t>(key));
    platform::os::PutLE32(bytes + 4, static_cast<uint32_t>(value));
    if (stream.WriteBuffer(bytes, 8) != 8) return false;
  }
  return true;
}

bool cl_CharacterSystem::ReadFavors(kernel::cl_SerializeStream& stream,
                                    std::map<int32_t, int32_t>& favors) {
  if (stream.BytesLeft() < 4) return false;
  // An untagged count reads as 0xFFFFFFFF: negative, like every count too large to be held.
  int const count = static_cast<int>(stream._LocalMapLoadSize());
  // Checks that the stream holds count entries of 8 bytes before any is read; a negative count
  // must fail here.
  if (!record::Holds(stream, count, 8)) return false;
  for (int i = 0; i < count; ++i) {
    unsigned char bytes[8];
    if (stream.ReadBuffer(bytes, 8) != 8) return false;
    // If a key occurs twice, the later value wins.
    favors[static_cast<int32_t>(platform::os::GetLE32(bytes))] =
        static_cast<int32_t>(platform::os::GetLE32(bytes + 4));
  }
  return true;
}

bool cl_CharacterSystem::LoadFavors(kernel::cl_SerializeStream& stream) {
  std::map<int32_t, int32_t> favors;
  if (!ReadFavors(stream, favors)) return false;
  // Merges into the map: loaded keys replace their values and other keys stay.
  for (auto const& [key, value] : favors) m_Favors[key] = value;
  return true;
}

bool cl_CharacterSystem::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  if (m_pSim) m_pSim->CollectObjects(stream);
  if (m_Memory) m_Memory->CollectObjects(stream);
  for (auto const& quest : m_Quests) {
    if (quest) quest->CollectObjects(stream);
  }
  return true;
}

// Members, favours, memory link, sim link, quest count, quest links. Load and LinkObjects both
// depend on this order.
bool cl_CharacterSystem::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  kernel::i_DataStream* data = stream.GetStream();
  if (!data || !SaveMembers(*data)) return false;
  if (!SaveFavors(stream)) return false;
  stream.WriteLinkID(m_Memory);
  stream.WriteLinkID(m_pSim);
  stream << static_cast<int32_t>(m_Quests.size());
  for (auto const& quest : m_Quests) stream.WriteLinkID(quest);
  return true;
}

// Reads the whole record but does not have the linked objects yet; LinkObjects fetches them later
// in the same order. Any failure returns before the character is changed, apart from what the base
// class has loaded.
bool cl_CharacterSystem::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  kernel::i_DataStream* data = stream.GetStream();
  if (!data) return false;
  st_MemberRecord members;
  std::map<int32_t, int32_t> favors;
  if (!ReadMembers(*data, static_cast<int>(stream.GetClassVersion(m_cs)), members)) return false;
  if (!ReadFavors(stream, favors)) return false;
  // Two links are read past here, the memory's and then the sim's.
  if (!record::ReadLink(stream) || !record::ReadLink(stream)) return false;
  int32_t quests = 0;
  if (!record::ReadInt(stream, quests) || !record::Holds(stream, quests, 4)) return false;
  for (int i = 0; i < quests; ++i) stream.ReadLinkID();
  // Everything read: only now does the record change the character.
  ApplyMembers(members, false);
  for (auto const& [key, value] : favors) m_Favors[key] = value;
  // Tells LinkObjects how many quest links to fetch. A wrong number would take links that belong
  // to other objects or leave some behind.
  m_LoadedQuests = quests;
  return true;
}

// Must ask for the links in the order Save wrote them. A link to an object of another type comes
// out as null.
bool cl_CharacterSystem::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  m_Memory = yarvo::DynamicCast<cl_SimMemory>(stream.LinkSerializeable());
  m_pSim = yarvo::DynamicCast<cl_Sim>(stream.LinkSerializeable());
  m_Quests.clear();
  for (int i = 0; i < m_LoadedQuests; ++i)
    m_Quests.emplace_back(yarvo::DynamicCast<cl_QuestObject>(stream.LinkSerializeable()));
  m_LoadedQuests = 0;
  // The memory's record does not carry its owner: it comes back from the sim.
  if (m_Memory && m_pSim) m_Memory->SetOwner(m_pSim);
  return true;
}

bool cl_CharacterSystem::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  // The sim is not counted: a record naming a sim that does not hold this character would leave
  // a pointer that outlives it.
  if (m_pSim && m_pSim->GetCharacterSystem() != this) m_pSim = nullptr;
  // A loaded character may be the first one in the program, without Init having run, so the shared
  // tables are filled here if needed.
  CreateMembers();
  return true;
}

// Writes the member record alone. The writes made with << report nothing, so HasFailed is asked at
// the end to catch a failed one.
bool cl_CharacterSystem::SaveMem(services::cl_MemStream* stream) {
  if (stream && SaveMembers(*stream) && !stream->HasFailed()) return true;
  services::cl_LogSystem::GetInstance()->LogMessage("SUBSYSTEM", services::EN_LOG_MESSAGE_ERROR,
                                                    "error writing cl_CharacterSystem to mem");
  return false;
}

// The memory record carries no version, so it is read as kMemStreamVersion and has to come from
// SaveMem with the same layout. On failure the character is unchanged.
bool cl_CharacterSystem::LoadMem(services::cl_MemStream* stream, bool relativeBirthYear) {
  if (stream && LoadMembers(*stream, relativeBirthYear, kMemStreamVersion)) return true;
  services::cl_LogSystem::GetInstance()->LogMessage("SUBSYSTEM", services::EN_LOG_MESSAGE_ERROR,
                                                    "error loading cl_CharacterSystem from mem");
  return false;
}

}  // namespace yarvo::orvelgameobjects
