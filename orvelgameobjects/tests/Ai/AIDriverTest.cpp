// The computer players' driver: which dynasties a slot plans, the pause, the trees it builds from
// the plan folders, the numbering of plan runs, the reuse of the execution record, its record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "DynastyFixture.h"
#include "WorldSavegame.h"
#include "kernel/MemberProperty.h"
#include "orvelgameobjects/AI.h"
#include "services/MemStream.h"
#include "playcore/AIPlan.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AITree.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimulationController.h"

namespace dynastytest {
namespace {

// A plan of the game made by name for "Note.lua": it notes the dynasty it plans for and the
// plan run's number, and succeeds or fails as told.
class cl_AIPlan_Note : public playcore::cl_AIPlan {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_AIPlan_Note"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }
  float GetWeight(playcore::cl_AIPlanExecute& /*record*/) override { return 1.0f; }
  bool Execute(playcore::cl_AIPlanExecute& record) override {
    playcore::cl_AliasDataHolder* holder = record.GetScriptContext()->GetDataHolder();
    ms_Planned.push_back(
        yarvo::DynamicCast<cl_Dynasty>(static_cast<cl_Root*>(holder->GetAlias("dynasty"))));
    ms_Numbers.push_back(holder->GetDataFloat("AIPlanUniqueNumber"));
    return ms_Succeed;
  }
  static inline std::vector<cl_Dynasty*> ms_Planned;
  static inline std::vector<float> ms_Numbers;
  static inline bool ms_Succeed = true;
};
YARVO_IMPLEMENT_CLASS(cl_AIPlan_Note, playcore::cl_AIPlan, 0)

class AIDriverTest : public DynastyFixture {
 protected:
  void SetUp() override {
    DynastyFixture::SetUp();
    Write("scripts/ai/BaseTree/Note.lua");
    Write("scripts/ai/Trade/Sell.lua");
    Write("scripts/ai/_Off/Sell.lua");
    Write("scripts/ai/Empty/notes.txt");
    cl_AIPlan_Note::ms_Planned.clear();
    cl_AIPlan_Note::ms_Numbers.clear();
    cl_AIPlan_Note::ms_Succeed = true;
  }
  void Write(std::string const& path) {
    std::filesystem::path const file = m_Root / "data" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "function Weight() return 1 end\nfunction Execute() return true end\n";
  }
  cl_AI* NewDriver() {
    auto* driver =
        DynamicCast<cl_AI>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_AI", nullptr)));
    EXPECT_NE(driver, nullptr);
    return driver;
  }
  std::vector<cl_Dynasty*> Dynasties(int count) {
    std::vector<cl_Dynasty*> made;
    for (int i = 0; i < count; ++i) made.push_back(NewDynasty(false));
    return made;
  }
};

TEST_F(AIDriverTest, TreesByFolderInAnyLetterCase) {
  cl_AI* driver = NewDriver();
  EXPECT_NE(driver->GetPlanningTree(kernel::cl_String("basetree")), nullptr);
  EXPECT_EQ(driver->GetPlanningTree(kernel::cl_String("BASETREE")),
            driver->GetPlanningTree(kernel::cl_String("BaseTree")));
  EXPECT_NE(driver->GetPlanningTree(kernel::cl_String("trade")), nullptr);
  EXPECT_EQ(driver->GetPlanningTree(kernel::cl_String("_Off")), nullptr)
      << "a leading \"_\" switches a folder off";
  EXPECT_EQ(driver->GetPlanningTree(kernel::cl_String("Empty")), nullptr)
      << "a folder without plans makes no tree";
  EXPECT_EQ(driver->GetPlanningTree(kernel::cl_String("Nowhere")), nullptr);

  // Without a base tree nothing is planned and the step says so.
  std::filesystem::remove_all(m_Root / "data" / "scripts" / "ai" / "BaseTree");
  Dynasties(1);
  cl_AI* bare = NewDriver();
  EXPECT_FALSE(bare->Run(1));
  EXPECT_TRUE(cl_AIPlan_Note::ms_Planned.empty());
}

}  // namespace
}  // namespace dynastytest
