// The character of a sim: age, gender, religion and level. The skills, experience, favours and
// quests come with the sims; so far it holds what the dynasties read. Owned by its sim.
#pragma once

#include <cstdint>

namespace yarvo::orvelgameobjects {

class cl_Sim;

class cl_CharacterSystem {
 public:
  // Religions as the character keeps them.
  static constexpr int kReligionNone = -1;
  static constexpr int kReligionCatholic = 0;
  static constexpr int kReligionEvangelic = 1;

  explicit cl_CharacterSystem(cl_Sim* sim) : m_pSim(sim) {}

  // The world's current year minus the year of birth; -1 without a world.
  int GetAge() const;
  void SetYearOfBirth(int year) { m_iYearOfBirth = year; }
  int GetGender() const { return m_iGender; }
  void SetGender(int gender) { m_iGender = gender; }
  int GetReligion() const { return m_iReligion; }
  void SetReligion(int religion) { m_iReligion = religion; }
  int GetLevel() const { return m_iLevel; }
  void SetLevel(int level) { m_iLevel = level; }

  // ---- skills (what trade asks; the sims' skills complete them) ----
  static constexpr int kSkillCount = 11;
  static constexpr int kSkillBargaining = 9;
  // 0 for a skill outside 0..10; else base plus modifier, at least 1.
  int GetSkillValue(int skill) const;
  // Ignored for a skill outside 0..10.
  void SetSkill(int skill, int base, int modifier = 0);
  // A draw of the world's generator from 1 to 99 at most (value - modifier + 10) x 5; false
  // without a sim in a world.
  bool CheckSkill(int skill, int modifier) const;

 private:
  cl_Sim* m_pSim;  // not counted: the sim owns this
  int32_t m_iYearOfBirth = 0;
  int32_t m_iGender = 0;
  int32_t m_iReligion = kReligionNone;
  int32_t m_iLevel = 1;

  // ---- skills ----
  struct st_Skill {
    int32_t base = 0;
    int32_t modifier = 0;
  };
  st_Skill m_Skills[kSkillCount];
};

}  // namespace yarvo::orvelgameobjects
