// A planning step of the computer players that finds nothing to do allocates nothing: the
// execution record is reused, the names the driver sets for every dynasty stay in its holder
// through the reset, and the dynasty list and the tree's weighing lists are kept from step to
// step. This program counts every allocation (CountingAllocator.cpp), which is why it is a
// program of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CountingAllocator.h"
#include "DynastyFixture.h"
#include "NoWorldPreparer.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/AIPlanExecute.h"

namespace dynastytest {
namespace {

class AIPlanningAllocTest : public DynastyFixture {
 protected:
  std::string MoreSql() const override {
    return "CREATE TABLE AICharacterType (id INTEGER PRIMARY KEY, name TEXT, is_fixed_value "
           "INTEGER, "
           "fixed_value REAL);\n"
           "INSERT INTO AICharacterType VALUES (0, 'Steady', 1, 1.0);\n";
  }
  void SetUp() override {
    DynastyFixture::SetUp();
    // The game's two plans at the root, each with a scripted child that only a chosen father
    // would reach.
    for (char const* path :
         {"scripts/ai/BaseTree/checkdynasty.lua", "scripts/ai/BaseTree/checkmyrmidon.lua",
          "scripts/ai/BaseTree/checkdynasty/Rest.lua",
          "scripts/ai/BaseTree/checkmyrmidon/Guard.lua"}) {
      std::filesystem::path const file = m_Root / "data" / path;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << "function Weight() return 1 end\nfunction Execute() return true end\n";
    }
  }
  cl_AI* StartGame() {
    {
      worldprepare_testing::cl_NoWorldPreparer const noSetUp;
      m_spWorld->GameStart();
    }
    return DynamicCast<cl_AI>(static_cast<cl_Root*>(m_spWorld->GetAI()));
  }
  // A computer dynasty whose members are all busy: its plans weigh nothing.
  cl_Dynasty* BusyDynasty(int members) {
    cl_Dynasty* dynasty = NewDynasty(false);
    for (int i = 0; i < members; ++i) {
      cl_Sim* sim = NewSim();
      EXPECT_TRUE(dynasty->AddMember(*sim));
      sim->SetPartyMember(true);
      sim->SetState(STATE_IDLE, false);
    }
    return dynasty;
  }
  static void AllSlots(cl_AI& driver) {
    for (int slot = 0; slot < 16; ++slot) EXPECT_TRUE(driver.Run(slot));
  }
};

TEST_F(AIPlanningAllocTest, AStepThatFindsNothingAllocatesNothing) {
  cl_AI* driver = StartGame();
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->GetPlanningTree(kernel::cl_String("BaseTree")), nullptr);
  // Twenty dynasties: two share slot 1 and slots 2 to 4, so the record is reset between
  // dynasties of one step too.
  for (int i = 0; i < 20; ++i) BusyDynasty(i % 4);
  NewDynasty(true);  // a player's, passed over

  // The first steps may make the record and grow the kept lists.
  AllSlots(*driver);
  AllSlots(*driver);
  playcore::cl_AIPlanExecute const* const record = driver->GetKeptExecution();
  ASSERT_NE(record, nullptr);
  unsigned const counter = driver->GetPlanCounter();

  uint64_t const before = alloccount::Allocations();
  for (int round = 0; round < 10; ++round) AllSlots(*driver);
  ::operator delete(::operator new(16));  // the counter does count
  uint64_t const counted = alloccount::Allocations() - before;
  EXPECT_EQ(counted, 1u);
  EXPECT_EQ(driver->GetPlanCounter(), counter + 200u) << "every computer dynasty was planned";
  EXPECT_EQ(driver->GetKeptExecution(), record) << "one record, reset and reused";
}

}  // namespace
}  // namespace dynastytest
