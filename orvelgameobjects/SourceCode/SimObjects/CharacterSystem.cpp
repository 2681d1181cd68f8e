/*
 * Keeps one sim's character data: skills, experience, level, class, profession, age, zodiac and
 * day of death. Prices, level thresholds, labels and abilities sit in static tables shared by all
 * instances; CreateMembers fills them from the database once, until ClearLookupTables resets them.
 * Earned experience enters through IncrementXP and ends in SetXPPoints, which compares the spent
 * part with the level thresholds and calls SetLevel. Skill prices depend on the class, so the
 * class has to be set before skills are bought. Class, profession, gender and age are also copied
 * into the model's description, whose changed flag is then set. Without a sim there is no world,
 * and the methods that need one return early.
 */
#include "orvelgameobjects/CharacterSystem.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "kernel/Core.h"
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

YARVO_IMPLEMENT_CLASS(cl_CharacterSystem, cl_CoreNode, 7)

bool cl_CharacterSystem::m_InitLookuptables = true;
// Total experience needed to reach the level used as index; entry 0 stays 0.
int32_t cl_CharacterSystem::m_XPLevels[kMaxLevel + 1] = {};
// The row is the skill value to be reached, the column is the skill ability (1 to 3) minus one.
int32_t cl_CharacterSystem::m_SkillLevelCost[kCostRows][3] = {};
kernel::cl_String cl_CharacterSystem::m_Skilllabels[kLabelRows];
// Owns its raw pointers, which ClearLookupTables deletes. Sorted by minimum level after loading.
std::vector<st_Ability*> cl_CharacterSystem::m_Abilitys;
std::vector<st_AbilityPoint> cl_CharacterSystem::m_AbilityPointsPerLevel;

namespace {

constexpr char const* kSyncFile = "SourceCode\\Sims\\CharacterSystem";
// The skill test kept the line its draws were logged under before the character grew.
constexpr unsigned kSyncLineSkillCheck = 358;

struct st_SkillName {
  char const* m_Name;
  int m_ID;
};
constexpr st_SkillName kSkillNames[10] = {
    {"constitution", 1}, {"dexterity", 2}, {"charisma", 3},   {"fighting", 4},   {"craftsmanship", 5},
    {"shadow_arts", 6},  {"rhetoric", 7},  {"empathy", 8},    {"bargaining", 9}, {"secret_knowledge", 10},
};
constexpr int kConstitution = 1;
constexpr int kProfessionImmortal = 20;
constexpr int kImpactXPGain = 36;
constexpr int kImpactLifetime = 48;
constexpr int kZodiacSource = 42;
// Indexed by zodiac, giving the impact ID that SetZodiac adds to the sim.
constexpr int kZodiacImpacts[12] = {22, 26, 20, 27, 23, 29, 21, 25, 29, 24, 28, 27};

// Guards array access only. Index 0 passes here, although the named skills start at 1 and
// GetSkillXPCost refuses 0.
bool ValidSkill(int skill) { return skill >= 0 && skill < cl_CharacterSystem::kSkillCount; }

services::cl_Database* Database() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  return core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false)) : nullptr;
}

// Moves each channel the share `step` of the way to the grey of the colour (all the way at 1).
void Grey(services::cl_RGBA& colour, float step, bool full) {
  // The mean is taken before a channel changes, since all three must move towards the same grey.
  float const grey = (colour.b + colour.g + colour.r) * 0.33333334f;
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

cl_OrvelWorld* cl_CharacterSystem::World() const { return m_pSim ? m_pSim->GetOrvelWorld() : nullptr; }

void cl_CharacterSystem::NotifySkill(en_Skills skill) {
  if (m_pSim) m_pSim->OnSkillChange(skill);
}

// ---- creation and set-up ----

bool cl_CharacterSystem::Init(cl_Sim* sim) {
  // A second call is refused before the sim or the memory object is replaced; CleanUp makes Init
  // possible again.
  if (m_Initialized) return false;
  m_Initialized = true;
  m_pSim = sim;
  m_Memory = new cl_SimMemory();
  m_Memory->SetOwner(sim, sim ? sim->GetID() : -1);
  if (cl_OrvelWorld* world = World()) {
    // The 16 added is the age from which SetAgeType uses type 2 and starts greying the hair.
    int const age = world->WorldRand(60, kSyncFile, __LINE__) + 16;
    m_BirthYear = world->GetExactYear() - age;
    SetAgeType(age);
    CalcDayOfDeath();
  }
  // Draws the base lifetime and computes the day of death again, replacing the one set just above.
  // It needs the birth year to be known already.
  InitLifetime();
  CreateMembers();
  if (m_pSim) m_pSim->SetValueInt("EduLevel", 0);
  NotifySkill(0);
  return true;
}

bool cl_CharacterSystem::CleanUp() {
  if (!m_Initialized) return false;
  m_Initialized = false;
  m_pSim = nullptr;
  m_Quests.clear();
  return true;
}

void cl_CharacterSystem::SetSim(cl_Sim* sim) {
  m_pSim = sim;
  // With a null sim the memory object keeps its former owner.
  if (m_Memory && sim) m_Memory->SetOwner(sim, sim->GetID());
}

void cl_CharacterSystem::CreateMembers() {
  // The tables are static, so the first instance to get this far with a database fills them for
  // all the others.
  if (!m_InitLookuptables) return;
  services::cl_Database* database = Database();
  if (!database) return;
  m_XPLevels[0] = 0;
  if (services::cl_Table* table = database->GetTable("CharLevels")) {
    // The highest record ID is included and IDs may have gaps, hence the null check on each
    // record.
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      int const level = record->GetInt("level");
      if (level >= 1 && level <= kMaxLevel) m_XPLevels[level] = record->GetInt("xp");
    }
  }
  // Values 0 and 1 cost nothing, because skills start at 1 and the first price is for reaching 2.
  for (int a = 0; a < 3; ++a) m_SkillLevelCost[0][a] = m_SkillLevelCost[1][a] = 0;
  if (services::cl_Table* table = database->GetTable("SkillXpCost")) {
    // Rows fill the costs of the values 2..11; more rows have no place in the table.
    int index = 0;
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      if (index + 2 >= kCostRows) {
        services::cl_LogSystem::GetInstance()->LogError("cl_CharacterSystem: \"SkillXpCost\" row %d ignored", row);
        continue;
      }
      // Columns 2, 3 and 4 hold the prices for skill abilities 1, 2 and 3. The index counts only
      // existing records, so a gap in the IDs does not shift the prices.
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
        services::cl_LogSystem::GetInstance()->LogError("cl_CharacterSystem: \"Skills\" row %d ignored", row);
        continue;
      }
      if (char const* name = record->GetString("name")) {
        kernel::cl_String label;
        label.Format(256, "@L_TALENTS_%s_NAME_+0", name);
        // Label keys contain no spaces: a name "shadow arts" becomes
        // "@L_TALENTS_shadow_arts_NAME_+0".
        for (int i = 0; i < label.GetLength(); ++i)
          if (label[i] == ' ') label.SetAt(i, '_');
        m_Skilllabels[index] = label;
      }
      // Advances even when the name is missing, so later labels keep the position that
      // GetSkillLabel uses as skill index.
      ++index;
    }
  }
  if (services::cl_Table* table = database->GetTable("abilities")) {
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      auto* ability = new st_Ability();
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
        // Class values 0 and 19 are not stored, so an ability with only these has an empty class
        // list.
        if (cls != 0 && cls != 19) ability->m_Classes.push_back(cls);
      }
      if (std::vector<services::cl_Entry> const* list = record->GetList("list")) {
        // The list is flat pairs with the float first and the integer second; they are stored the
        // other way round. An odd last entry is dropped.
        for (size_t i = 0; i + 1 < list->size(); i += 2)
          ability->m_Impacts.push_back({(*list)[i + 1].GetInt(), (*list)[i].GetFloat()});
      }
      m_Abilitys.push_back(ability);
    }
    // The stable sort keeps the table order among abilities with the same minimum level.
    std::stable_sort(m_Abilitys.begin(), m_Abilitys.end(),
                     [](st_Ability const* a, st_Ability const* b) { return a->m_MinLevel < b->m_MinLevel; });
  }
  if (services::cl_Table* table = database->GetTable("abilitypoints")) {
    for (int row = 0; row <= table->GetMaxRecordID(); ++row) {
      services::cl_Record* record = table->GetRecord(row);
      if (!record) continue;
      int const level = record->GetInt("level");
      int const tier = record->GetInt("abilitylevel");
      if (level != 0 && tier != 0) m_AbilityPointsPerLevel.push_back({level, tier});
    }
  }
  // Set only at the end, so a call that found no database leaves the flag up and a later call
  // tries again.
  m_InitLookuptables = false;
}

void cl_CharacterSystem::ClearLookupTables() {
  // Pointers taken from m_Abilitys dangle after this. Raising the flag at the end lets the next
  // CreateMembers load everything anew.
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
    // Stored without a level check. "XPPoints" does check, against the m_XP of that moment, so
    // "XP" belongs before it: XP 500 and then XPPoints 200 counts as 300 spent.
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

bool cl_CharacterSystem::InitSkillValue(char const* name, int value) {
  if (!name) return false;
  for (st_SkillName const& skill : kSkillNames) {
    if (kernel::cl_String(name) != skill.m_Name) continue;
    // Sets the value without charging points. The clamp keeps it at 1 or more and within the
    // 16-bit field.
    m_Skills[skill.m_ID].m_Value = static_cast<int16_t>(std::clamp(value, 1, INT16_MAX));
    NotifySkill(skill.m_ID);
    return true;
  }
  return false;
}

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
  // Comes after class and profession, because the price of a step depends on the skill ability of
  // the current class.
  for (int skill = 0; skill < kSkillCount; ++skill) {
    kernel::cl_String key;
    key.Format(16, "Skill_%d", skill);
    int const stored = game->GetSettingInt(section, key.GetBuffer(), m_Skills[skill].m_Value);
    // The difference is bought, not assigned: it uses up m_XPPoints and stops when they run out or
    // the skill has no price. A stored value below the current one is ignored.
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

char const* cl_CharacterSystem::GetSkillName(int row) { return row >= 0 && row < 10 ? kSkillNames[row].m_Name : nullptr; }
int cl_CharacterSystem::GetSkillID(int row) { return row >= 0 && row < 10 ? kSkillNames[row].m_ID : 0; }

int cl_CharacterSystem::GetSkillValue(en_Skills skill) const {
  if (!ValidSkill(skill)) return 0;
  // The sum is held at 1 or more, so value 2 with modifier -5 still reads as 1. Only an invalid
  // skill gives 0.
  int const sum = m_Skills[skill].m_Value + m_Skills[skill].m_Modifier;
  return std::max(sum, 1);
}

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

bool cl_CharacterSystem::CreateSkillAbillityLookup() {
  services::cl_Database* database = Database();
  services::cl_Table* table = database ? database->GetTable("Classes") : nullptr;
  services::cl_Record* record = table ? table->GetRecord(GetClass()) : nullptr;
  std::vector<services::cl_Entry> const* list = record ? record->GetList("skillability") : nullptr;
  if (!list) return false;
  // Cleared only once a list is found, so skills the class does not name end up with 0, which
  // GetSkillXPCost treats as not for sale. The list holds pairs of skill and skill ability.
  for (auto& entry : m_Skills) entry.m_SkillAbility = 0;
  for (size_t i = 0; i + 1 < list->size(); i += 2) {
    int const skill = (*list)[i].GetInt();
    if (ValidSkill(skill)) m_Skills[skill].m_SkillAbility = (*list)[i + 1].GetInt();
  }
  return true;
}

bool cl_CharacterSystem::EnsureLookup() {
  // A failed build is not remembered, so the next request tries again.
  if (!m_SkillAbilityLookupBuilt) m_SkillAbilityLookupBuilt = CreateSkillAbillityLookup();
  return m_SkillAbilityLookupBuilt;
}

en_SkillAbility cl_CharacterSystem::GetSkillAbility(en_Skills skill) {
  if (!EnsureLookup()) return 0;
  if (skill < 1 || skill > kMaxSkillValue) return 0;
  return m_Skills[skill].m_SkillAbility;
}

int cl_CharacterSystem::GetSkillXPCost(en_Skills skill, int value) {
  if (!EnsureLookup()) return -1;
  // The value is the one to be reached, not the current one: going from 3 to 4 asks for 4. A
  // result of -1 means the step cannot be bought, while 0 is a valid free step.
  if (skill < 1 || skill > kMaxSkillValue || value < 0 || value >= kCostRows) return -1;
  int const ability = m_Skills[skill].m_SkillAbility;
  if (ability < 1 || ability > 3) return -1;
  return m_SkillLevelCost[value][ability - 1];
}

bool cl_CharacterSystem::CanIncrementSkill(en_Skills skill) {
  if (!ValidSkill(skill)) return false;
  st_SkillEntry const& entry = m_Skills[skill];
  // A modifier below -10 blocks the raise even when the points would suffice.
  if (entry.m_Modifier < -10 || entry.m_Value >= kMaxSkillValue) return false;
  int const cost = GetSkillXPCost(skill, entry.m_Value + 1);
  return cost >= 0 && static_cast<float>(cost) <= m_XPPoints;
}

bool cl_CharacterSystem::IncrementSkill(en_Skills skill, int count) {
  if (!ValidSkill(skill)) return false;
  if (m_Skills[skill].m_Value == -1 || m_Skills[skill].m_Value >= kMaxSkillValue) return false;
  if (count < 1) return true;
  // Each step is paid for separately: two steps from 3 cost the price of 4 plus the price of 5. If
  // the second is too dear the result is false, but the first stays bought.
  for (int step = 0; step < count; ++step) {
    if (m_Skills[skill].m_Value >= kMaxSkillValue) return false;
    // A skill without a cost (no skill ability) cannot be bought.
    int const cost = GetSkillXPCost(skill, m_Skills[skill].m_Value + 1);
    if (cost < 0 || static_cast<float>(cost) > m_XPPoints) return false;
    ++m_Skills[skill].m_Value;
    NotifySkill(skill);
    // Spending can raise the level, and for a sim outside a dynasty that makes
    // SetupProfessionSkills overwrite the skills. The loop therefore reads the value afresh at
    // each step.
    SetXPPoints(m_XPPoints - static_cast<float>(cost));
  }
  return true;
}

int cl_CharacterSystem::DecrementSkill(en_Skills skill, int count) {
  if (!ValidSkill(skill) || m_Skills[skill].m_Value < 2) return -1;
  if (count < 1) return m_Skills[skill].m_Value;
  for (int step = 0; step < count && m_Skills[skill].m_Value >= 2; ++step) {
    // Refunds the price of the value being given up, so going from 5 to 4 returns the price of 5.
    // A skill without a price returns nothing. The level does not drop, since SetLevel ignores
    // lower levels.
    int const refund = std::max(GetSkillXPCost(skill, m_Skills[skill].m_Value), 0);
    --m_Skills[skill].m_Value;
    NotifySkill(skill);
    SetXPPoints(m_XPPoints + static_cast<float>(refund));
  }
  return m_Skills[skill].m_Value;
}

int cl_CharacterSystem::Skills2XP() {
  int sum = 0;
  for (int skill = 0; skill < kSkillCount; ++skill) {
    // A skill at 4 counts the prices of 2, 3 and 4. Values beyond the price table add nothing.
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
  // Equal skill and difficulty give a limit of 50, and each point of difference moves it by 5:
  // skill 7 against 4 gives 65. The wide type keeps an extreme difficulty from overflowing.
  long long const limit = (static_cast<long long>(value) - difficulty + 10) * 5;
  return world->WorldRand(1, 100, kSyncFile, kSyncLineSkillCheck) <= limit;
}

// ---- experience and level ----

int cl_CharacterSystem::GetLevelCap() const {
  // Dynasty sims and sims with the BUILDING_NPC property can reach the full table; the others stop
  // gaining levels by experience at 6.
  if (m_IsDynastySim) return kMaxLevel;
  if (m_pSim && m_pSim->GetProperty("BUILDING_NPC")) return kMaxLevel;
  return 6;
}

int cl_CharacterSystem::GetLevelXP(int level) const {
  // Gives the threshold of the next level, so level 3 reads entry 4. At the cap there is no next
  // level and the result is 0.
  return level >= 0 && level < GetLevelCap() && level + 1 <= kMaxLevel ? m_XPLevels[level + 1] : 0;
}

void cl_CharacterSystem::SetLevel(int level) {
  if (level <= m_Level) return;
  int const old = m_Level;
  // Must be set before SetupProfessionSkills, which reads m_Level to look up the skill values.
  m_Level = level;
  if (!m_IsDynastySim) SetupProfessionSkills();
  // Visits each level passed, so a jump from 2 to 4 still grants the ability points of both 3 and
  // 4.
  for (int reached = old + 1; reached <= level; ++reached) {
    for (st_AbilityPoint const& point : m_AbilityPointsPerLevel) {
      if (point.m_Level == reached && point.m_Tier >= 0 && point.m_Tier < kAbilityTiers) ++m_AbilityPoints[point.m_Tier];
    }
  }
  if (level >= 2 && m_pSim) m_pSim->NotifyLevelUp(level);
}

void cl_CharacterSystem::SetXPPoints(float points) {
  m_XPPoints = points;
  // Levels follow spent experience, m_XP minus m_XPPoints. With 900 earned and 200 unspent, 700
  // counts, and levels are gained one by one while their threshold is at most 700.
  while (m_Level < GetLevelCap() && m_Level + 1 <= kMaxLevel &&
         m_XPLevels[m_Level + 1] <= static_cast<int>(m_XP - m_XPPoints))
    SetLevel(m_Level + 1);
}

float cl_CharacterSystem::IncrementXPPoints(float points) {
  SetXPPoints(m_XPPoints + points);
  return m_XPPoints;
}

float cl_CharacterSystem::IncrementXP(float amount) {
  // The impact acts as a percentage: an impact of 150 turns an amount of 10 into 15. Without a sim
  // the gain is 0.
  float const gain = (m_pSim ? m_pSim->GetImpact(kImpactXPGain) : 0.0f) * amount * 0.01f;
  // An m_XP of -1 marks experience that does not grow; the gain is still returned to the caller.
  if (!World() || m_XP == -1.0f) return gain;
  m_XP += gain;
  // For a dynasty sim total and free points rise together, so the spent part and the level wait
  // until skills are bought. For the others free points are set to 0, so the whole total counts
  // towards the level at once.
  if (m_IsDynastySim)
    IncrementXPPoints(gain);
  else
    SetXPPoints(0.0f);
  return gain;
}

void cl_CharacterSystem::IncWorkingExp(float hours) { IncrementXP(hours * m_XPPerWorkingHour); }

void cl_CharacterSystem::SetIsDynastySim(bool dynastySim) {
  m_IsDynastySim = dynastySim;
  // While m_Class is 0 or 6, GetClass derives a class from the profession or the sim's ID. Storing
  // that result comes first because Skills2XP prices the skills by class.
  if (dynastySim) SetClass(GetClass());
  int const spent = Skills2XP();
  // Makes the free points match the skills already held. Skills worth 300 with 500 earned leave
  // 200 free; with only 100 earned, the total is lifted to 300 and nothing is free.
  if (static_cast<float>(spent) <= m_XP) {
    m_XPPoints = m_XP - static_cast<float>(spent);
  } else {
    m_XP = static_cast<float>(spent);
    m_XPPoints = 0.0f;
  }
  int level = m_Level;
  while (level < GetLevelCap() && level + 1 <= kMaxLevel && m_XPLevels[level + 1] < static_cast<int>(m_XP)) ++level;
  // One call with the final level is enough, since SetLevel grants the points of the levels in
  // between.
  SetLevel(level);
}

void cl_CharacterSystem::SetupProfessionSkills() {
  en_ProfessionType const profession = GetProfession();
  for (int skill = 1; skill <= kMaxSkillValue; ++skill) {
    // The profession's value for this level replaces the current one, higher or lower, so
    // individual changes to these skills are lost at a level-up.
    int const value = cl_OrvelWorld::ProfessionGetSkill(profession, skill, m_Level);
    if (value == m_Skills[skill].m_Value) continue;
    m_Skills[skill].m_Value = static_cast<int16_t>(value);
    NotifySkill(skill);
  }
}

// ---- class, profession, rank and person ----

int32_t cl_CharacterSystem::GetClass() const {
  // Classes 0 and 6 count as not chosen. The last fallback spreads sims over classes 1 to 4 by ID,
  // so ID 10 gives 3 and the same sim gets the same class each time.
  if (m_Class != 0 && m_Class != 6) return m_Class;
  if (m_Profession != 0) return cl_OrvelWorld::Profession2Class(m_Profession);
  if (!m_pSim) return 0;
  return m_pSim->GetID() % 4 + 1;
}

namespace {
cl_CharacterDesc* DescOf(cl_Sim* sim) {
  cl_CharacterModel* model = sim ? sim->GetCharModel() : nullptr;
  return model ? &model->GetDesc() : nullptr;
}
}  // namespace

void cl_CharacterSystem::SetClass(int32_t cls) {
  if (cls == m_Class) return;
  m_Class = cls;
  // Has to follow the assignment, because the lookup reads the new class through GetClass.
  m_SkillAbilityLookupBuilt = CreateSkillAbillityLookup();
  if (cl_CharacterDesc* desc = DescOf(m_pSim)) {
    desc->m_Class = cls;
    desc->m_Changed = true;
  }
}

en_ProfessionType cl_CharacterSystem::GetProfession() const { return m_IsDynastySim ? 0 : m_Profession; }

void cl_CharacterSystem::SetProfession(en_ProfessionType profession) {
  if (profession == m_Profession) return;
  if (profession == kProfessionImmortal) m_Mortal = false;
  m_Profession = profession;
  // Puts the level below 1, as SetLevel would otherwise ignore the call for level 1 and leave the
  // new profession's starting skills unset.
  m_Level = -1;
  m_XP = 0.0f;
  m_XPPoints = 0.0f;
  SetLevel(1);
  // The class may be derived from the profession, so the skill abilities can change along with it.
  m_SkillAbilityLookupBuilt = CreateSkillAbillityLookup();
  if (cl_CharacterDesc* desc = DescOf(m_pSim)) {
    desc->m_Profession = profession;
    desc->m_Changed = true;
  }
}

int cl_CharacterSystem::GetProfessionGender(en_ProfessionType profession) {
  services::cl_Database* database = Database();
  return database ? database->GetRecordInt("Professions", profession, "gender", 0) : 0;
}

int32_t cl_CharacterSystem::GetRank() {
  // Other sims keep the stored rank; for a dynasty sim it is worked out anew at each call.
  if (!m_IsDynastySim || !m_pSim) return m_Rank;
  long long value = 0;
  if (cl_Dynasty* dynasty = m_pSim->GetDynasty()) value = dynasty->GetCapital();
  int settlement = -1, level = -1, index = -1;
  m_pSim->GetOffice(settlement, level, index);
  static constexpr int kOfficeBonus[6] = {0, 500, 2500, 10000, 25000, 100000};
  // The office level adds to the capital before the limits apply: 9000 capital with office level 2
  // gives 11500, which is rank 3, while the capital alone would be rank 2.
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
}

void cl_CharacterSystem::SetFaith(int faith) {
  m_Faith = faith;
  // Faith below 15 also drops the religion; raising the faith later does not bring it back.
  if (faith < 15) m_Religion = kReligionNone;
}

int cl_CharacterSystem::Zodiac2Impact(en_Zodiac zodiac) { return zodiac >= 0 && zodiac < 12 ? kZodiacImpacts[zodiac] : -1; }

void cl_CharacterSystem::SetZodiac(en_Zodiac zodiac) {
  if (!m_pSim) return;
  i_GLImpactHolder& holder = m_pSim->GetImpactHolder();
  // The old impact is found through the old zodiac, so it has to be removed before m_Zodiac
  // changes. The shared source number ties removal to what was added here, and setting the same
  // zodiac again replaces its impact.
  int const old = Zodiac2Impact(m_Zodiac);
  if (old != -1) holder.RemoveImpact(static_cast<uint32_t>(old), kZodiacSource);
  m_Zodiac = zodiac;
  int const impact = Zodiac2Impact(zodiac);
  if (impact == -1) return;
  cl_GImpact entry(static_cast<uint32_t>(impact), 1.0f, cl_GImpact::EN_TIME_LASTING, 0.0f);
  entry.SetSource(kZodiacSource);
  holder.AddImpact(entry);
}

int cl_CharacterSystem::GetAge() const {
  cl_OrvelWorld* world = World();
  return world ? world->GetExactYear() - m_BirthYear : -1;
}

int cl_CharacterSystem::GetRoundAge() const {
  cl_OrvelWorld* world = World();
  return world ? world->Year() - m_BirthYear : -1;
}

void cl_CharacterSystem::SetAge(int age) {
  cl_OrvelWorld* world = World();
  if (!world) return;
  // An age of -1 asks for a random one, drawn as in Init.
  if (age == -1) age = world->WorldRand(60, kSyncFile, __LINE__) + 16;
  m_BirthYear = world->GetExactYear() - age;
  SetAgeType(age);
  CalcDayOfDeath();
}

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
    // The step grows as 60 comes closer: 0.05 at age 40, 0.5 at 58 and 1 at 59. From 60 on, the
    // colour goes straight to grey. Each call starts from the colour as it is now, not from the
    // original one.
    float const step = n >= 1 ? 1.0f / static_cast<float>(n) : 1.0f;
    Grey(desc->m_HairColor, step, n < 1);
    Grey(desc->m_BeardColor, step, n < 1);
  }
  changed = changed || desc->m_Age != age;
  desc->m_Age = age;
  // From 16 on, the colours may have moved even when age and type are the same, so the description
  // is marked anyway.
  if (changed || age >= 16) desc->m_Changed = true;
  return true;
}

void cl_CharacterSystem::GetBirthday(cl_OrvelTime& time) const {
  cl_OrvelWorld* world = World();
  if (!world || world->GetYearsPerRound() == 0) return;
  // Counted from the start year, so a birth before it gives a negative round: born 1380, start
  // 1400 and 4 years per round give -5. Without a world the argument stays untouched.
  time.SetRound((m_BirthYear - world->GetStartYear()) / world->GetYearsPerRound());
}

void cl_CharacterSystem::InitLifetime() {
  cl_OrvelWorld* world = World();
  if (!world) return;
  // Has its own statement because C++ does not fix the order in which the operands of a sum are
  // evaluated, and the two draws should keep theirs. Adding two draws makes middle lifetimes more
  // frequent than extreme ones.
  int const first = world->WorldRand(20, kSyncFile, __LINE__);
  m_LifetimeBase = 60 + first + world->WorldRand(20, kSyncFile, __LINE__);
  CalcDayOfDeath();
}

void cl_CharacterSystem::SetLifetime(int years) {
  m_LifetimeBase = years;
  CalcDayOfDeath();
}

int cl_CharacterSystem::GetLifetimeReal() const {
  int const impact = m_pSim ? static_cast<int>(m_pSim->GetImpact(kImpactLifetime)) : 0;
  int const constitution = std::max(1, m_Skills[kConstitution].m_Value + m_Skills[kConstitution].m_Modifier);
  // A base of 70, an impact of 5 and constitution 4 give 83 years. A later change of skill or
  // impact reaches m_DayOfDeath only when CalcDayOfDeath runs again.
  return m_LifetimeBase + impact + 2 * constitution;
}

void cl_CharacterSystem::CalcDayOfDeath() {
  cl_OrvelWorld* world = World();
  if (!world || world->GetYearsPerRound() == 0) return;
  // Born 1380 with 80 years to live, a start in 1400 and 4 years per round give round 15. The
  // lower bound of 1 covers lifetimes that would have ended before the game starts.
  int const round = std::max(1, (m_BirthYear - world->GetStartYear() + GetLifetimeReal()) / world->GetYearsPerRound());
  m_DayOfDeath.SetRound(round);
  // Hour and minute are drawn anew at each call, so recalculating shifts the time of death even if
  // the round stays the same.
  m_DayOfDeath.SetHour(world->WorldRand(24, kSyncFile, __LINE__));
  m_DayOfDeath.SetMinute(world->WorldRand(60, kSyncFile, __LINE__));
}

void cl_CharacterSystem::Ping5Minutes() {
  cl_OrvelWorld* world = World();
  if (!m_Mortal || !world || !(m_DayOfDeath < world->GetTime())) return;
  // Keeps death from being started twice or during a cutscene; the check comes round again at a
  // later ping. The sim is not null here, since World() found a world through it.
  if (m_pSim->GetState(STATE_DYING | STATE_CUTSCENE | STATE_DEAD)) return;
  m_pSim->SetState(STATE_DYING, true);
}

bool cl_CharacterSystem::GetPregnant() {
  // Starts a pregnancy rather than asking about one.
  m_Pregnant = true;
  if (m_pSim) m_pSim->SetState(STATE_PREGNANT, true);
  return true;
}

void cl_CharacterSystem::AddQuest(cl_QuestObject* quest) {
  if (quest) m_Quests.emplace_back(quest);
}

void cl_CharacterSystem::RemoveQuest(cl_QuestObject* quest) {
  // Drops every entry that holds this quest, as AddQuest does not check for duplicates.
  std::erase_if(m_Quests, [quest](cl_SmartPointer<cl_QuestObject> const& held) { return held.Get() == quest; });
}

// ---- savegame ----

bool cl_CharacterSystem::Save(kernel::cl_SerializeStream& stream) { return cl_CoreNode::Save(stream); }
bool cl_CharacterSystem::Load(kernel::cl_SerializeStream& stream) { return cl_CoreNode::Load(stream); }

bool cl_CharacterSystem::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  // Init, the other caller, is not part of this path, so the shared tables are filled here. If
  // they are already filled, the call does nothing.
  CreateMembers();
  return true;
}

}  // namespace yarvo::orvelgameobjects
