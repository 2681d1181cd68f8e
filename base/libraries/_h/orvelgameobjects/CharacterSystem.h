// The character of a sim: ten skills, the level and experience bought with them, class and
// profession, gender, rank, religion, age, lifetime and day of death; the abilities it buys and
// the impacts they lay; zodiac, faith and alignment; the favour it holds towards others. Owned
// (counted) by its sim; the tables all characters share (levels, skill costs, labels, abilities)
// load once per process.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/OrvelTime.h"

namespace yarvo::kernel {
class i_DataStream;
}
namespace yarvo::playcore {
class i_Game;
}
namespace yarvo::services {
class cl_MemStream;
}

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_GImpact;
class cl_OrvelObject;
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
  // Asks into the cache the lines the five-minute ping reads (hints only).
  void AskFiveMinuteLines() const {
    __builtin_prefetch(this);
    __builtin_prefetch(&m_Mortal);
    __builtin_prefetch(&m_DayOfDeath);
    __builtin_prefetch(&m_pSim);
  }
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
  int GetAbilityPoints(int tier) const {
    return tier >= 0 && tier < kAbilityTiers ? m_AbilityPoints[tier] : 0;
  }

  // ---- the shared tables ----
  static std::vector<st_Ability*> const& GetAbilityInfos() { return m_Abilitys; }
  // The first ability of that name (case ignored) / ID; null for none.
  static st_Ability const* GetAbilityInfo(char const* name);
  static st_Ability const* GetAbilityInfo(int id);

  // ---- abilities ----
  // IDs of the bought abilities in buying order, repeats included.
  std::vector<int32_t> const& GetAbilities() const { return m_Abilities; }
  bool HasAbilityPoints() const;
  // Tier within 0..10 and reached, class allowed, skill high enough, a point of the tier left,
  // bought fewer than its maxcount times.
  bool CanBuyAbility(char const* name) const;
  // With `check`, only what CanBuyAbility allows; without, any ability of a tier 0..10. Takes a
  // point of the tier and lays the ability's impacts.
  bool BuyAbility(char const* name, bool check);
  bool BuyAbility(int id, bool check);
  // A name drawn (world's generator) from the abilities that may be bought; null when none.
  char const* FindRandomAbility() const;
  // Spends the experience of a character nobody plays: skills by weight, then abilities.
  void AIUseXP();
  // Lays the bought abilities on an object that has just come into the character's reach: a
  // child of its sim, a worker or building owned by its sim.
  void UpdateObjectImpacts(cl_OrvelObject* object);

  // ---- impacts that reach the character ----
  // Called by the sim when the total of one of its impacts changed: 44 experience, 48 the day of
  // death, a skill's name its modifier. True only when a skill modifier was set.
  bool SetTotalImpactValue(int impact, float total);

  // ---- alignment ----
  // 0..100.
  void SetAlignment(int alignment);
  void AddAlignment(int amount);
  void RemoveAlignment(int amount);
  // The end of a round (a day): the alignment steps one towards 25.
  void NotifyRoundEnd();

  // ---- favour ----
  // Towards a sim: spouse, liaison, the own dynasty's, a dynasty member by its dynasty, itself,
  // else the map (a missing key is stored with 50 and read as 50). -1 without a sim.
  int GetFavor(cl_Sim& other);
  // ---- favour read for presentation (spoken comments) ----
  // As GetFavor, but a missing map entry reads 50 and is not stored: a query of one peer's
  // presentation must not change the saved state.
  int PeekFavor(cl_Sim& other);
  // The value stored (map values 0..75); 50 and nothing stored towards a dead sim.
  int SetFavor(cl_Sim& other, int favor);
  int ModifyFavor(cl_Sim& other, int delta);
  // The map entry keyed by the dynasty's object ID.
  int GetFavor(cl_Dynasty& dynasty);
  int SetFavor(cl_Dynasty& dynasty, int favor);
  int ModifyFavor(cl_Dynasty& dynasty, int delta);
  // 0..100; true.
  bool SetSpouseFavor(int favor);
  int GetSpouseFavor() const { return m_SpouseFavor; }
  int GetLiaisonFavor() const { return m_LiaisonFavor; }
  std::map<int32_t, int32_t> const& GetFavors() const { return m_Favors; }
  // At even hours of the world every map entry steps one towards 50; entries at 50 go.
  void PingHour();

  // ---- savegame ----
  // The core node's record, the member record, the favour map, the memory, the sim, the quests.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Resolves memory, sim and quests; the memory gets its owner back from the sim.
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // The member record. Loading fails whole (nothing applied) on a cut record or a skill block
  // of any length but 88; `relativeBirthYear` takes the birth year as if the year were 1400.
  bool SaveMembers(kernel::i_DataStream& stream);
  bool LoadMembers(kernel::i_DataStream& stream, bool relativeBirthYear, int version);
  // The favour map: its count, then key and value per entry (4 bytes each) in key order. A
  // negative or impossible count fails, and nothing is stored.
  bool SaveFavors(kernel::cl_SerializeStream& stream);
  bool LoadFavors(kernel::cl_SerializeStream& stream);
  // The member record alone in a memory stream (the player's character from character
  // creation); failures are logged.
  bool SaveMem(services::cl_MemStream* stream);
  bool LoadMem(services::cl_MemStream* stream, bool relativeBirthYear);

 private:
  // The receivers of an ability's impacts, then one entry per pair laid on each.
  void UpdateAbilityImpacts(st_Ability const& ability);
  // An impact entry of the pair (53: a zodiac impact 20..29 fixed per sim and value).
  bool CreateAbilityImpact(t_AbilityImpact const& pair, cl_GImpact& impact) const;
  bool IsWorkshop(cl_OrvelObject const* building, st_Ability const* ability) const;
  // Takes the point and lays the impacts; the ability is known to be buyable.
  void TakeAbility(st_Ability const& ability);
  // The map entry of the key, stored with 50 when missing.
  int& FavorEntry(int key);
  int ChangeFavorEntry(int key, int delta);
  // Favour between spouses and partners is mutual: the partner follows when it differs.
  void MirrorFavor(cl_Sim& partner, int favor);
  // The member record read whole before any of it is applied.
  struct st_MemberRecord;
  static bool ReadMembers(kernel::i_DataStream& stream, int version, st_MemberRecord& record);
  void ApplyMembers(st_MemberRecord const& record, bool relativeBirthYear);
  static bool ReadFavors(kernel::cl_SerializeStream& stream, std::map<int32_t, int32_t>& favors);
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
  std::map<int32_t, int32_t> m_Favors;  // by sim or dynasty ID, 0..75; missing means 50
  cl_SmartPointer<cl_SimMemory> m_Memory;
  std::vector<cl_SmartPointer<cl_QuestObject>> m_Quests;
  bool m_Pregnant = false;
  int32_t m_SpouseFavor = -1;
  int32_t m_LiaisonFavor = -1;
  int32_t m_AbilityPoints[kAbilityTiers] = {};
  std::vector<int32_t> m_Abilities;
  int32_t m_LoadedQuests = 0;  // the quest links that Load read for LinkObjects

  static bool m_InitLookuptables;
  static int32_t m_XPLevels[kMaxLevel + 1];
  static int32_t m_SkillLevelCost[kCostRows][3];
  static kernel::cl_String m_Skilllabels[kLabelRows];
  static std::vector<st_Ability*> m_Abilitys;
  static std::vector<st_AbilityPoint> m_AbilityPointsPerLevel;
};

}  // namespace yarvo::orvelgameobjects
