// A computer dynasty's strategy comes from its world's driver: one made before the driver existed
// gets it when the driver appears, one whose strategy does not fit the character types (a loaded
// world's) at the driver's next hour. Until then its weights are 0 and no plan can win them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "NoWorldPreparer.h"
#include "orvelgameobjects/AI.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AIStrategy.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

namespace dynastytest {
namespace {

// The game's plan for "Seen.lua": it weighs 1 (scaled by the dynasty's type-0 weight, as every
// plan built from a folder is) and notes whom it was chosen for.
class cl_AIPlan_Seen : public playcore::cl_AIPlan {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_AIPlan_Seen"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }
  float GetWeight(playcore::cl_AIPlanExecute& /*record*/) override { return 1.0f; }
  bool Execute(playcore::cl_AIPlanExecute& record) override {
    playcore::cl_AliasDataHolder* holder = record.GetScriptContext()->GetDataHolder();
    ms_Planned.push_back(
        yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(holder->GetAlias("dynasty"))));
    return true;
  }
  static inline std::vector<cl_Dynasty*> ms_Planned;
};
YARVO_IMPLEMENT_CLASS(cl_AIPlan_Seen, playcore::cl_AIPlan, 0)

class AIDriverStrategy : public DynastyFixture {
 protected:
  std::string MoreSql() const override {
    return "CREATE TABLE AICharacterType (id INTEGER PRIMARY KEY, name TEXT, is_fixed_value "
           "INTEGER, "
           "fixed_value REAL);\n"
           "INSERT INTO AICharacterType VALUES (0, 'Steady', 1, 1.0);\n"
           "INSERT INTO AICharacterType VALUES (1, 'Trader', 0, 0.0);\n"
           "INSERT INTO AICharacterType VALUES (2, 'Builder', 0, 0.0);\n";
  }
  void SetUp() override {
    DynastyFixture::SetUp();
    std::filesystem::path const file = m_Root / "data" / "scripts" / "ai" / "BaseTree" / "Seen.lua";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "function Weight() return 1 end\n";
    cl_AIPlan_Seen::ms_Planned.clear();
  }
  void TearDown() override {
    cl_AIPlan_Seen::ms_Planned.clear();
    DynastyFixture::TearDown();
  }
  cl_AI* StartGame() {
    {
      worldprepare_testing::cl_NoWorldPreparer const noSetUp;
      m_spWorld->GameStart();
    }
    auto* driver = DynamicCast<cl_AI>(static_cast<cl_Root*>(m_spWorld->GetAI()));
    EXPECT_NE(driver, nullptr);
    return driver;
  }
  // The current weights, entry by entry.
  static std::vector<float> Weights(cl_Dynasty& dynasty) {
    playcore::cl_StrategyWeights const& weights = dynasty.GetAIStrategy().Get();
    std::vector<float> values;
    for (int i = 0; i < weights.GetSize(); ++i) values.push_back(weights.Get(i));
    return values;
  }
  // Every slot once: each living computer dynasty is planned once.
  static void RunAllSlots(cl_AI& driver) {
    for (int slot = 0; slot < 16; ++slot) driver.Run(slot);
  }
};

std::vector<float> const kUnbound = {0.0f, 0.0f, 0.0f};
std::vector<float> const kFromTypes = {1.0f, 0.5f, 0.5f};

TEST_F(AIDriverStrategy, ADynastyMadeBeforeTheDriverGetsItsStrategyWhenTheDriverAppears) {
  cl_Dynasty* early = NewDynasty(false);
  cl_Dynasty* player = NewDynasty(true);
  ASSERT_EQ(Weights(*early), kUnbound) << "no driver yet: no character types";

  cl_AI* driver = StartGame();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(Weights(*early), kFromTypes);
  EXPECT_EQ(Weights(*player), kUnbound) << "a player's dynasty is not the computer's";
  RunAllSlots(*driver);
  EXPECT_EQ(cl_AIPlan_Seen::ms_Planned, std::vector<cl_Dynasty*>{early});

  // Handed to the computer, the player's dynasty takes the types as any switched dynasty does.
  player->UseAI(true);
  EXPECT_EQ(Weights(*player), kFromTypes);
}

TEST_F(AIDriverStrategy, TheHourMendsAStrategyThatDoesNotFitAndKeepsOneThatDoes) {
  cl_AI* driver = StartGame();
  ASSERT_NE(driver, nullptr);
  cl_Dynasty* stale = NewDynasty(false);
  cl_Dynasty* pushed = NewDynasty(false);
  // As a world saved before its dynasty had a driver's types loads it.
  stale->GetAIStrategy().Init(nullptr);
  // A strategy moved by the game keeps its weights.
  pushed->GetAIStrategy().Impact(playcore::en_StrategyValue(1), 0.6f);
  std::vector<float> const moved = Weights(*pushed);
  ASSERT_NE(moved, kFromTypes);

  RunAllSlots(*driver);
  EXPECT_EQ(cl_AIPlan_Seen::ms_Planned, std::vector<cl_Dynasty*>{pushed})
      << "an all-zero strategy plans nothing";

  driver->PingHour();
  EXPECT_EQ(Weights(*stale), kFromTypes);
  EXPECT_EQ(Weights(*pushed), moved);
  cl_AIPlan_Seen::ms_Planned.clear();
  RunAllSlots(*driver);
  EXPECT_EQ(cl_AIPlan_Seen::ms_Planned, (std::vector<cl_Dynasty*>{stale, pushed}));
}

}  // namespace
}  // namespace dynastytest
