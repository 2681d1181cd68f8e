// A cutscene's sims, its measure lock, its script's results and the player's answers to its
// dialogs: the test cutscene asks through a test function that hands out receiver numbers as a
// dialog panel would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SimsFixture.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "lua.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/FileSystem.h"
#include "shellkit/LuaScript.h"
#include "playcore/PlaycoreBinding.h"
#include "shellkit/LuaScriptMgr.h"

namespace simfixture {
namespace {

// TestAskPlayer gets nothing but the Lua state, so a test names the cutscene to ask through this
// pointer. It owns nothing. A test sets it before starting "Ask", and TearDown sets it back to
// null.
cl_Cutscene* g_pAsking = nullptr;

// TestAskPlayer(): the cutscene hands the running script a receiver number.
int TestAskPlayer(lua_State* state) {
  unsigned int receiver = 0;
  bool const asked = g_pAsking && g_pAsking->NotifyUserInput("", "", nullptr, receiver);
  // The script gets 0 when no cutscene is set or the cutscene refuses. The receivers handed out in
  // these tests start at 1, so 0 stays free to mean that nothing was asked.
  lua_pushnumber(state, asked ? receiver : 0);
  return 1;
}

bool CutsceneTestBinding(void* state) {
  lua_register(static_cast<lua_State*>(state), "TestAskPlayer", TestAskPlayer);
  return true;
}

class CutsceneTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    // The process number keeps test processes that run side by side out of each other's folder,
    // which TearDown deletes whole.
    m_User =
        std::filesystem::temp_directory_path() / ("orvelii-cutscenes-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_User);
    // The file system is a singleton. Dropping the old instance first makes the roots given here
    // apply to a new one, whatever an earlier test had set up.
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("playcore",
                                                              &playcore::RegisterPlaycoreBinding);
    core->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("cutscenetest", &CutsceneTestBinding);
  }
  void TearDown() override {
    // The node leaves the core before the manager behind it is destroyed, so the path never leads
    // to a dead object. The folder goes last, after the base fixture is done with it.
    g_pAsking = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    SimFixture::TearDown();
    std::filesystem::remove_all(m_User);
  }
  // A cutscene of the test folder's script.
  cl_Cutscene* TestCutscene(char const* name) {
    // Goes through the world's object creation because the manager's CreateCutscene puts its
    // scripts under "Cutscenes". Here "Test/Cutscenes" and "Dialog" become
    // "Test/Cutscenes\Dialog.lua". The result is null if the world makes no cutscene, so callers
    // assert it.
    cl_SmartPointer<kernel::cl_PropTempHolder> properties = new kernel::cl_PropTempHolder();
    properties->SetValueString("Dir", "Test/Cutscenes");
    properties->SetValueString("File", name);
    return yarvo::DynamicCast<cl_Cutscene>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cutscene", properties)));
  }
  static void Frame() {
    shellkit::cl_LuaScriptMgr::GetInstance()->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                                    0.1f);
  }

  std::filesystem::path m_User;
};

TEST_F(CutsceneTest, ASimTakesPartInOneCutsceneAtATime) {
  cl_CutsceneMgr* manager = m_spWorld->GetCutsceneMgr();
  cl_Cutscene* wedding = manager->CreateCutscene("Wedding");
  cl_Cutscene* trial = manager->CreateCutscene("Trial");
  ASSERT_TRUE(wedding && trial);
  cl_Sim* bride = NewSim();
  cl_Sim* groom = NewSim();
  ASSERT_TRUE(wedding->AddSim(bride));
  ASSERT_TRUE(wedding->AddSim(groom));
  EXPECT_FALSE(wedding->AddSim(bride)) << "twice";
  EXPECT_EQ(wedding->GetParticipants(), (std::vector<int32_t>{bride->GetID(), groom->GetID()}));
  // Joining the trial takes the bride out of the wedding without a RemoveSim: its list drops from
  // two sims to the groom alone. The wedding's own attempt to remove her then fails and must leave
  // her link to the trial as it is.
  ASSERT_TRUE(trial->AddSim(bride));
  EXPECT_EQ(bride->GetCutscene(), trial);
  EXPECT_EQ(wedding->GetParticipants(), (std::vector<int32_t>{groom->GetID()}));
  EXPECT_FALSE(wedding->RemoveSim(bride));
  EXPECT_TRUE(trial->RemoveSim(bride));
  EXPECT_EQ(bride->GetCutscene(), nullptr);
  EXPECT_TRUE(trial->GetParticipants().empty());
}

TEST_F(CutsceneTest, TheMeasureLockCountsDownToZeroAndStays) {
  cl_Cutscene* cutscene = m_spWorld->GetCutsceneMgr()->CreateCutscene("Wedding");
  ASSERT_NE(cutscene, nullptr);
  cutscene->SetMeasureLockTime(2.0f);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    cutscene->ProcessPhysicsEvent(0.5f * i, 0.5f);
    seen.push_back(cutscene->GetMeasureLockTime());
  }
  // From 2.0 the fourth step of 0.5 reaches 0.0; the last two show that the lock stops there
  // instead of going to -0.5 and -1.0. Halves are exact in a float, so comparing with == is sound.
  EXPECT_EQ(seen, (std::vector<float>{1.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(CutsceneTest, AnUnscheduledCallGivesABooleanAsItIsAndTrueForAnyOtherResult) {
  cl_Cutscene* cutscene = TestCutscene("Dialog");
  ASSERT_NE(cutscene, nullptr);
  EXPECT_STREQ(cutscene->GetScriptFile().GetBuffer(), "Test/Cutscenes\\Dialog.lua");
  struct st_Case {
    char const* function;
    bool result;
  } const cases[] = {
      {"Yes", true}, {"No", false}, {"Number", true}, {"Nothing", true}, {"Missing", false}};
  for (st_Case const& c : cases)
    EXPECT_EQ(cutscene->CallUnscheduled(c.function), c.result) << c.function;
  EXPECT_FALSE(cutscene->CallThread("Missing", nullptr, {}));
  EXPECT_FALSE(cutscene->CallScheduled("Missing"));
  // A call to a function the script lacks must leave no entry behind in the list of started
  // scripts.
  EXPECT_TRUE(cutscene->GetStartedScripts().empty());
}

TEST_F(CutsceneTest, TwoDialogsGetReceiversOneAndTwoAndAreAnsweredInAnyOrder) {
  cl_Cutscene* cutscene = TestCutscene("Dialog");
  ASSERT_NE(cutscene, nullptr);
  g_pAsking = cutscene;
  // The string given to "Ask" is also the data name its answer appears under: after receiver 2 is
  // answered with 20, "second" reads 20.
  ASSERT_TRUE(cutscene->CallScheduled("Ask", {services::cl_Variant("first")}));
  ASSERT_TRUE(cutscene->CallScheduled("Ask", {services::cl_Variant("second")}));
  Frame();
  EXPECT_TRUE(cutscene->CheckUserInputReceiver(1));
  EXPECT_TRUE(cutscene->CheckUserInputReceiver(2));
  EXPECT_FALSE(cutscene->CheckUserInputReceiver(3));

  cl_SmartPointer<playcore::cl_SimUserInputCommand> answer = new playcore::cl_SimUserInputCommand();
  // For a cutscene the command's measure ID carries the receiver number, which is how one command
  // object can answer 2 first and then 1.
  answer->SetMeasureUniqueID(2);
  answer->GetDataHolder()->SetDataFloat("Answer", 20.0f);
  EXPECT_TRUE(cutscene->SetUserInput(*answer));
  Frame();
  EXPECT_EQ(cutscene->GetDataFloat("second"), 20.0f);
  EXPECT_TRUE(cutscene->CheckUserInputReceiver(1)) << "the first still waits";
  EXPECT_FALSE(cutscene->CheckUserInputReceiver(2));
  EXPECT_FALSE(cutscene->SetUserInput(*answer)) << "answered already";

  answer->SetMeasureUniqueID(1);
  answer->GetDataHolder()->SetDataFloat("Answer", 10.0f);
  EXPECT_TRUE(cutscene->SetUserInput(*answer));
  Frame();
  EXPECT_EQ(cutscene->GetDataFloat("first"), 10.0f);
  EXPECT_FALSE(cutscene->CheckUserInputReceiver(1));
}

TEST_F(CutsceneTest, CleaningUpLetsTheSimsGoAndStopsTheScripts) {
  cl_Cutscene* cutscene = TestCutscene("Dialog");
  ASSERT_NE(cutscene, nullptr);
  g_pAsking = cutscene;
  cl_Sim* sim = NewSim();
  ASSERT_TRUE(cutscene->AddSim(sim));
  ASSERT_TRUE(cutscene->CallThread("Ask", sim, {services::cl_Variant("lent")}));
  ASSERT_EQ(cutscene->GetStartedScripts().size(), 1u);
  // CleanUp empties the cutscene's list, so the test holds its own reference to read the script's
  // state afterwards.
  cl_SmartPointer<shellkit::cl_LuaScript> script = cutscene->GetStartedScripts()[0];
  Frame();
  EXPECT_TRUE(cutscene->CheckUserInputReceiver(1));
  // A lent context hangs among the sim's children. Each comparison adds 0 or 1 to the count, so
  // children of other classes do not matter.
  auto const lentContexts = [sim] {
    int count = 0;
    for (int i = 0; i < sim->GetChildCnt(); ++i)
      count += yarvo::DynamicCast<playcore::cl_ScriptRunContext>(sim->GetChildAt(i)) != nullptr;
    return count;
  };
  EXPECT_EQ(lentContexts(), 1);
  EXPECT_TRUE(cutscene->CleanUp());
  EXPECT_EQ(sim->GetCutscene(), nullptr);
  EXPECT_EQ(lentContexts(), 0) << "the lent context went back";
  EXPECT_EQ(script->GetState(), shellkit::i_Script::EN_SCRIPT_STOPPED);
  EXPECT_TRUE(cutscene->GetStartedScripts().empty());
  EXPECT_TRUE(cutscene->GetParticipants().empty());
  EXPECT_FALSE(cutscene->CheckUserInputReceiver(1));
}

TEST_F(CutsceneTest, CutsceneNamesStayInTheirFolder) {
  cl_CutsceneMgr* manager = m_spWorld->GetCutsceneMgr();
  // A name that climbs out of the folder still yields a cutscene, but one with an empty script
  // path, so calls into it return false.
  cl_Cutscene* escaped = manager->CreateCutscene("..\\..\\db\\Trial");
  ASSERT_NE(escaped, nullptr);
  EXPECT_TRUE(escaped->GetScriptFile().IsEmpty()) << "it runs no script";
  EXPECT_FALSE(escaped->CallUnscheduled("CleanUp"));
  cl_Cutscene* nested = manager->CreateCutscene("Town\\Trial");
  ASSERT_NE(nested, nullptr);
  // Backslashes inside the name turn into slashes, while the one that joins the folder to the name
  // stays.
  EXPECT_STREQ(nested->GetScriptFile().GetBuffer(), "Cutscenes\\Town/Trial.lua");
}

}  // namespace
}  // namespace simfixture
