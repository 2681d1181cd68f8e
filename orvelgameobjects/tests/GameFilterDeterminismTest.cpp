// Two sample worlds of one seed, peopled from the world's generator, answer the same searches of
// the game's operations alike: the operations read only the world, the search's aliases and
// their own fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFilterFixture.h"
#include "orvelgameobjects/DynastyDiplomacy.h"

namespace gamefiltertest {
namespace {

constexpr unsigned kSeed = 4711;
constexpr int kPeople = 40;

struct st_Answer {
  Names found;
  std::string refusal;
  bool operator==(st_Answer const& other) const {
    return found == other.found && refusal == other.refusal;
  }
};

class GameFilterDeterminism : public GameFilterFixture {
 protected:
  int Draw(int min, int max) { return m_spWorld->WorldRand(min, max, __FILE__, __LINE__); }

  // The sample peopled by the generator: three houses, the first the acting one, and forty
  // people of drawn age, sex, religion, alignment and house, half of them in Ashford.
  std::vector<st_Answer> Run() {
    std::vector<st_Answer> answers;
    LoadSample();
    m_spWorld->SetRandomSeed(kSeed);
    m_spSource = new kernel::cl_CoreNode();
    m_spHolder = new playcore::cl_AliasDataHolder();
    cl_Dynasty* houses[3] = {House(true), House(false), House(false)};
    houses[0]->SetDiplomaticState(houses[1], DIP_ALLIANCE);
    houses[1]->SetDiplomaticState(houses[0], DIP_ALLIANCE);
    houses[0]->SetDiplomaticState(houses[2], DIP_FOE);
    cl_Settlement* towns[2] = {Town("Ashford"), Town("Brookby")};
    std::vector<cl_Sim*> people;
    for (int i = 0; i < kPeople; ++i) {
      int const house = Draw(-1, 2);
      cl_Sim* sim =
          Person(("P" + std::to_string(i)).c_str(), Draw(5, 70), Draw(0, 1),
                 house >= 0 ? houses[house] : nullptr, house >= 0 && Draw(0, 1) == 1, towns[i % 2]);
      sim->GetCharacterSystem()->SetReligion(Draw(-1, 1));
      sim->GetCharacterSystem()->SetAlignment(Draw(0, 100));
      people.push_back(sim);
      Candidate(sim);
    }
    Alias("Owner", people[static_cast<std::size_t>(Draw(0, kPeople - 1))]);
    Alias("Dynasty", houses[0]);
    for (char const* words :
         {"(Object.IsDynastySim) AND (Object.MinAge(18)) AND (Object.HasDifferentSex)",
          "(Object.MaxAlignment(40)) OR (Object.HasSameReligion(Owner))",
          "NOT (Object.GetReligion == 0)", "(Object.CanBeCourted)", "(Object.WillFollow(Owner))",
          "(Object.BelongsToMe) OR (Object.IsHostile)", "(Object.ActionAdmissible)",
          "NOT (Object.CanBeControlled)", "(Object.IsSocialMeasureTarget)",
          "(Object.HasDynasty) AND NOT (Object.BelongsToAPlayer)"}) {
      st_Answer answer;
      answer.found = Found(std::string("__F(") + words + ")");
      answer.refusal = Refusal();
      answers.push_back(answer);
    }
    return answers;
  }
};

TEST_F(GameFilterDeterminism, TwoWorldsOfOneSeedAnswerAlike) {
  std::vector<st_Answer> const first = Run();
  std::vector<st_Answer> const second = Run();
  ASSERT_EQ(first.size(), second.size());
  int found = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(first[i] == second[i]) << "search " << i;
    found += static_cast<int>(first[i].found.size());
  }
  // The searches sort the people: neither all nor none of them pass every one.
  EXPECT_GT(found, 0);
  EXPECT_LT(found, kPeople * static_cast<int>(first.size()));
}

}  // namespace
}  // namespace gamefiltertest
