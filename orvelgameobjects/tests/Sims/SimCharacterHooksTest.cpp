// What reaches a sim's character from the world and from the sim: the hour's call (favour
// drifts), the end of the round (alignment drifts) and every change of an impact's total on the
// sim (experience, skill modifiers).
#include <gtest/gtest.h>

#include "SimsFixture.h"
#include "orvelgameobjects/ObjectStates.h"

namespace simfixture {
namespace {

constexpr int kHooksCraftsmanship = 5;
constexpr uint32_t kHooksCraftsmanshipImpact = 584;  // named after the skill in the sample data
constexpr uint32_t kExperienceImpact = 44;
constexpr int kSource = 77;

class SimCharacterHooksTest : public SimFixture {};

TEST_F(SimCharacterHooksTest, TheWorldsHourAndDayReachEveryCharacter) {
  cl_Sim* sim = NewSim();
  cl_Sim* other = NewSim();
  cl_Sim* known = NewSim();
  cl_CharacterSystem& character = *sim->GetCharacterSystem();
  character.SetFavor(*known, 52);
  character.SetAlignment(30);
  other->GetCharacterSystem()->SetAlignment(20);
  known->GetCharacterSystem()->SetAlignment(25);

  // hour of the clock, the favour towards `known` after the world's hour (0: back to neutral)
  struct {
    int hour;
    int favor;
  } const hours[] = {{1, 52}, {2, 51}, {3, 51}, {4, 0}};
  for (auto const& h : hours) {
    SCOPED_TRACE(h.hour);
    m_spWorld->SetClock(cl_OrvelTime(2, h.hour, 0));
    m_spWorld->PingHour();
    auto const entry = character.GetFavors().find(known->GetID());
    EXPECT_EQ(entry == character.GetFavors().end() ? 0 : entry->second, h.favor);
  }
  EXPECT_EQ(character.GetAlignment(), 30) << "only the round's end moves the alignment";

  m_spWorld->PingDay();
  EXPECT_EQ(character.GetAlignment(), 29);
  EXPECT_EQ(other->GetCharacterSystem()->GetAlignment(), 21);
  EXPECT_EQ(known->GetCharacterSystem()->GetAlignment(), 25) << "at rest";
}

TEST_F(SimCharacterHooksTest, AnImpactsNewTotalReachesTheCharacter) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem& character = *sim->GetCharacterSystem();
  character.SetIsDynastySim(true);
  ASSERT_EQ(character.GetSkillModifier(kHooksCraftsmanship), 0);

  cl_GImpact skill(kHooksCraftsmanshipImpact, 3.0f, cl_GImpact::EN_TIME_LASTING, 0.0f);
  skill.SetSource(kSource);
  sim->GetImpactHolder().AddImpact(skill);
  EXPECT_EQ(character.GetSkillModifier(kHooksCraftsmanship), 3);
  sim->GetImpactHolder().RemoveImpact(kHooksCraftsmanshipImpact, kSource);
  EXPECT_EQ(character.GetSkillModifier(kHooksCraftsmanship), 0) << "the total fell back";

  float const xp = character.GetXP();
  cl_GImpact experience(kExperienceImpact, 20.0f, cl_GImpact::EN_TIME_LASTING, 0.0f);
  sim->GetImpactHolder().AddImpact(experience);
  EXPECT_FLOAT_EQ(character.GetXP(), xp + 20.0f);
}

}  // namespace
}  // namespace simfixture
