// The character of a sim: ten skills, the level and experience bought with them, class and
// profession, gender, rank, religion, age, lifetime and day of death. Owned (counted) by its sim;
// the tables all characters share (levels, skill costs, labels, abilities) load once per process.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/OrvelTime.h"

namespace yarvo::playcore {
class i_Game;
}

namespace yarvo::orvelgameobjects {

class cl_QuestObject;
class cl_Sim;
class cl_SimMemory;

using en_Skills = int32_t;
using en_SkillAbility = int32_t;
using en_ProfessionType = int32_t;
using en_Zodiac = int32_t;
// 0 female, 1 male, -1 not yet set.
using en_Gender = int32_t;

// One skill of a character; also written to savegames as a raw 8-byte block.
struct st_SkillEntry {
  int16_t m_Value = 1;
  int16_t m_Modifier = 0;
  en_SkillAbility m_SkillAbility = 0;  // cost class 1..3 for the character's class; 0 none
};

// One ability of the table "abilities".
struct t_AbilityImpact {
  int32_t m_ImpactID = 0;
  float m_Value = 0.0f;
};
struct st_Ability {
  int32_t m_ID = -1;
  kernel::cl_String m_Name;
  int32_t m_MinLevel = -1;
  int32_t m_MaxCount = 0;
  int32_t m_Skill = 0;
  int32_t m_SkillLevel = 0;
  int32_t m_TargetBuildingClass = 0;
  int32_t m_Target = 0;
  std::vector<int32_t> m_Classes;
  std::vector<t_AbilityImpact> m_Impacts;
};
// Reaching the level grants one ability point of the tier.
struct st_AbilityPoint {
  int32_t m_Level = 0;
  int32_t m_Tier = 0;
};

class cl_CharacterSystem : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Religions as the character keeps them.
  static constexpr int kReligionNone = -1;
  static constexpr int kReligionCatholic = 0;
  static constexpr int kReligionEvangelic = 1;

  // Skill entries by id; index 0 belongs to no skill.
  static constexpr int kSkillCount = 11;
  static constexpr int kSkillBargaining = 9;
  static constexpr int kMaxSkillValue = 10;
  // Rows of the cost table ("SkillXpCost" fills values 2..11) and of the label table ("Skills").
  static constexpr int kCostRows = 12;
  static constexpr int kLabelRows = 12;
  static constexpr int kMaxLevel = 10;
  static constexpr int kAbilityTiers = 11;

  cl_CharacterSystem();
  ~cl_CharacterSystem() override;
  cl_CharacterSystem(cl_CharacterSystem const&) = delete;
  cl_CharacterSystem& operator=(cl_CharacterSystem const&) = delete;
  char const* NameOfClass() const override { return "cl_CharacterSystem"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // ---- creation and set-up ----
  // False when already initialised. Draws age and lifetime from the sim's world.
  virtual bool Init(cl_Sim* sim);
  // False unless initialised; forgets the sim and the quests.
  virtual bool CleanUp();
  // Loads the shared tables once per process (retried while "\Database" is missing).
  virtual void CreateMembers();
  // Frees the shared tables (the library's exit); the next CreateMembers loads them again.
  static void ClearLookupTables();
  void SetSim(cl_Sim* sim);
  cl_Sim* GetSim() const { return m_pSim; }
  // One value by its exact name ("XP", "XPPoints", "Level", "Age", "Gender", "Class", "Zodiac",
  // "Religion", "Faith"); false for any other name.
  bool InitValue(char const* name, int value);
  // A skill by its exact name; false when no skill has that name.
  bool InitSkillValue(char const* name, int value);
  // The player's own character in the section "UserConfig" of the game's settings.
  bool LoadIni(playcore::i_Game* game);
  void SaveIni(playcore::i_Game* game);

  // ---- skills ----
  static int GetNumSkills() { return 10; }
  // Row i (0..9) of the skill table; null / 0 outside.
  static char const* GetSkillName(int row);
  static int GetSkillID(int row);
  // 0 outside 0..10; else value plus modifier, at least 1.
  int GetSkillValue(en_Skills skill) const;
  int GetUnmodifiedSkillValue(en_Skills skill) const;
  int GetSkillModifier(en_Skills skill) const;
  // Values below 1 are stored as 1: the costs and the computer's spending divide by them.
  void SetSkillValue(en_Skills skill, int value);
  kernel::cl_String const& GetSkillLabel(en_Skills skill) const;
  en_SkillAbility GetSkillAbility(en_Skills skill);
  // -1 for a skill without a defined cost.
  int GetSkillXPCost(en_Skills skill, int value);
  bool CanIncrementSkill(en_Skills skill);
  // Pays each step from the unspent points; steps already paid stay when one cannot be paid.
  bool IncrementSkill(en_Skills skill, int count);
  int DecrementSkill(en_Skills skill, int count);
  int Skills2XP();
  // A draw of the world's generator from 1 to 100 at most (value - difficulty + 10) x 5; false
  // without a sim in a world.
  bool CheckSkill(en_Skills skill, int difficulty) const;

  // ---- experience and level ----
  float GetXP() const { return m_XP; }
  void SetXP(float xp) { m_XP = xp; }
  float GetXPPoints() const { return m_XPPoints; }
  float GetSpendXPPoints() const { return m_XP - m_XPPoints; }
  int GetLevel() const { return m_Level; }
  void SetXPPoints(float points);
  float IncrementXPPoints(float points);
  float IncrementXP(float amount);
  void IncWorkingExp(float hours);
  void SetXPPerWorkingHour(float xp) { m_XPPerWorkingHour = xp; }
  float GetXPPerWorkingHour() const { return m_XPPerWorkingHour; }
  void SetLevel(int level);
  int GetLevelCap() const;
  int GetLevelXP(int level) const;
  int GetNextLevelXP() const { return GetLevelXP(m_Level); }
  void SetIsDynastySim(bool dynastySim);
  bool IsDynastySim() const { return m_IsDynastySim; }

  // ---- class, profession, rank and person ----
  int32_t GetClass() const;
  void SetClass(int32_t cls);
  en_ProfessionType GetProfession() const;
  void SetProfession(en_ProfessionType profession);
  // Column "gender" of the profession's row of "Professions"; 0 without one.
  static int GetProfessionGender(en_ProfessionType profession);
  int32_t GetRank();
  void SetRank(int32_t rank) { m_Rank = rank; }
  en_Gender GetGender() const { return m_Gender; }
  void SetGender(en_Gender gender);
  int32_t GetReligion() const { return m_Religion; }
  void SetReligion(int32_t religion) { m_Religion = religion; }
  int GetFaith() const { return m_Faith; }
  // A faith below 15 leaves no religion.
  void SetFaith(int faith);
  en_Zodiac GetZodiac() const { return m_Zodiac; }
  // Replaces the impact of the old sign by the new sign's (source 42); nothing without a sim.
  void SetZodiac(en_Zodiac zodiac);
  static int Zodiac2Impact(en_Zodiac zodiac);
  int GetAlignment() const { return m_Alignment; }
  int GetAge() const;
  int GetRoundAge() const;
  // With a world: -1 draws an age of 16..75.
  void SetAge(int age);
  // The model's age type and grey hair; false without a character model.
  bool SetAgeType(int age);
  int GetBirthdayYear() const { return m_BirthYear; }
  // Places the birth year directly (fixtures of other classes, the savegame).
  void SetYearOfBirth(int year) { m_BirthYear = year; }
  void GetBirthday(cl_OrvelTime& time) const;
  int GetLifetimeBase() const { return m_LifetimeBase; }
  void InitLifetime();
  void SetLifetime(int years);
  int GetLifetimeReal() const;
  void CalcDayOfDeath();
  cl_OrvelTime const& GetDayOfDeath() const { return m_DayOfDeath; }
  bool IsMortal() const { return m_Mortal; }
  void IsMortal(bool mortal) { m_Mortal = mortal; }
  // Starts the dying once the day of death has passed, never while in a cutscene.
  void Ping5Minutes();
  bool IsDoctor() const { return m_Doctor; }
  bool SetDoctorTitle() {
    m_Doctor = true;
    return true;
  }
  bool GetPregnant();
  bool IsPregnant() const { return m_Pregnant; }
  cl_SimMemory* GetMemory() const { return m_Memory; }
  std::vector<cl_SmartPointer<cl_QuestObject>>& GetQuests() { return m_Quests; }
  void AddQuest(cl_QuestObject* quest);
  void RemoveQuest(cl_QuestObject* quest);
  int GetAbilityPoints(int tier) const { return tier >= 0 && tier < kAbilityTiers ? m_AbilityPoints[tier] : 0; }

  // ---- the shared tables ----
  static std::vector<st_Ability*> const& GetAbilityInfos() { return m_Abilitys; }

  // ---- savegame ----
  // The core node's record; the character's own fields join it with the abilities and favour.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // Reads the class's skill abilities into the entries; false without database or list.
  bool CreateSkillAbillityLookup();
  bool EnsureLookup();
  void SetupProfessionSkills();
  void NotifySkill(en_Skills skill);
  class cl_OrvelWorld* World() const;

  st_SkillEntry m_Skills[kSkillCount];
  bool m_Initialized = false;
  bool m_Mortal = true;
  int32_t m_BirthYear = -1;
  int32_t m_LifetimeBase = -1;
  float m_XP = 0.0f;
  float m_XPPoints = 0.0f;
  int32_t m_Level = 1;
  en_Gender m_Gender = -1;
  bool m_SkillAbilityLookupBuilt = false;
  en_Zodiac m_Zodiac = -1;
  int32_t m_Alignment = 25;
  float m_XPPerWorkingHour = 0.0f;
  cl_OrvelTime m_DayOfDeath;
  int32_t m_Religion = kReligionNone;
  int32_t m_Faith = 0;
  bool m_Doctor = false;
  int32_t m_Class = 0;
  en_ProfessionType m_Profession = 0;
  cl_Sim* m_pSim = nullptr;  // not counted: the sim owns this
  bool m_IsDynastySim = false;
  int32_t m_Rank = 0;
  cl_SmartPointer<cl_SimMemory> m_Memory;
  std::vector<cl_SmartPointer<cl_QuestObject>> m_Quests;
  bool m_Pregnant = false;
  int32_t m_SpouseFavor = -1;
  int32_t m_LiaisonFavor = -1;
  int32_t m_AbilityPoints[kAbilityTiers] = {};

  static bool m_InitLookuptables;
  static int32_t m_XPLevels[kMaxLevel + 1];
  static int32_t m_SkillLevelCost[kCostRows][3];
  static kernel::cl_String m_Skilllabels[kLabelRows];
  static std::vector<st_Ability*> m_Abilitys;
  static std::vector<st_AbilityPoint> m_AbilityPointsPerLevel;
};

}  // namespace yarvo::orvelgameobjects
