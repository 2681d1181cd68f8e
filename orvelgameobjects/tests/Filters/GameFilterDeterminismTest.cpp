// Two sample worlds of one seed, peopled from the world's generator, answer the same searches of
// the game's operations alike, run inside a simulation frame by a key command through the local
// relay: the operations read only the world, the search's aliases and their own fields.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GameFilterFixture.h"
#include "LockstepFixture.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/GameModule.h"
#include "playcore/SimulationController.h"

namespace gamefiltertest {
namespace {

constexpr unsigned kSeed = 4711;
constexpr int kPeople = 40;
constexpr float kFrame = 0.1f;

struct st_Answer {
  Names found;
  std::string refusal;
  bool operator==(st_Answer const& other) const {
    return found == other.found && refusal == other.refusal;
  }
};

// The program's input controller as far as the searches go: a key command runs them.
class cl_SearchInput : public playcore::cl_GameModule {
 public:
  explicit cl_SearchInput(std::function<void()> search) : m_Search(std::move(search)) {}
  playcore::CommandReturnType ProcessCommand(playcore::cl_Command& command) override {
    if (!yarvo::DynamicCast<cl_RemoteKeyCommand>(&command)) return playcore::COMMAND_NOT_HANDLED;
    m_Search();
    ++m_Runs;
    return playcore::COMMAND_CONSUMED;
  }
  int m_Runs = 0;

 private:
  std::function<void()> m_Search;
};

class GameFilterDeterminism : public GameFilterFixture {
 protected:
  int Draw(int min, int max) { return m_spWorld->WorldRand(min, max, __FILE__, __LINE__); }

  // The sample peopled by the generator: three houses, the first the acting one, and forty
  // people of drawn age, sex, religion, alignment and house, half of them in Ashford; the
  // searches run when a key command through the local relay executes in a frame.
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
    cl_SmartPointer<lockstep::cl_BareGame> game = new lockstep::cl_BareGame();
    game->SetValueString("SessionType", "LOCALHOST");
    game->SetValueFloat("SimulationFrameLength", kFrame);
    cl_SmartPointer<playcore::cl_SimulationController> controller =
        new playcore::cl_SimulationController();
    controller->SetName("SimulationController");
    EXPECT_TRUE(controller->Init(game));
    EXPECT_TRUE(controller->AttachWorld(*m_spWorld));
    controller->Enable(0);
    cl_SmartPointer<cl_SearchInput> input = new cl_SearchInput([&] { answers = Search(); });
    m_spGame->AttachModule("GeneralInputCtrl", *input);
    cl_SmartPointer<cl_RemoteKeyCommand> key = new cl_RemoteKeyCommand();
    for (int32_t& value : key->m_aiKeyValues) value = 0;
    EXPECT_EQ(controller->ProcessCommand(static_cast<playcore::cl_Command&>(*key)),
              playcore::COMMAND_CONSUMED);
    for (int frame = 0; frame < 10 && input->m_Runs == 0; ++frame) game->Turn(*controller, kFrame);
    EXPECT_EQ(input->m_Runs, 1);
    m_spGame->DetachModule("GeneralInputCtrl");
    controller->Disable();
    controller->Exit();
    return answers;
  }
  std::vector<st_Answer> Search() {
    std::vector<st_Answer> answers;
    for (char const* words :
         {"(Object.IsDynastySim) AND (Object.MinAge(18)) AND (Object.HasDifferentSex)",
          "(Object.MaxAlignment(40)) OR (Object.HasSameReligion(Owner))",
          "NOT (Object.GetReligion == 0)", "(Object.CanBeCourted)", "(Object.WillFollow(Owner))",
          "(Object.BelongsToMe) OR (Object.IsHostile)", "(Object.ActionAdmissible)",
          "NOT (Object.CanBeControlled)", "(Object.IsSocialMeasureTarget)",
          "(Object.HasDynasty) AND NOT (Object.BelongsToAPlayer)",
          // The generators: their results follow the world's lists and spatial index, never
          // where the objects happen to lie in memory.
          "(Object.GetObjectsFromCity(Sim)) AND (Object.MinAge(18))",
          "(Object.GetObjectsOfWorld(Building)) AND NOT (Object.IsType(1))",
          "(Object.GetObjectsByRadius(Building) == 2000)", "(Object.GetOwnedBuildings)"}) {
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
