// A squad's measure waits in its script for "WaitForSquad" and the squad's identifier: the squad
// wakes it when its last place reports ready, and a place reported not ready gathers the squad
// again without waking it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DynastyFixture.h"
#include "orvelgameobjects/AISquad.h"
#include "playcore/Measure.h"
#include "playcore/PlaycoreBinding.h"

namespace dynastytest {
namespace {

// The squad's measure counts its wakes in its data value "Woken".
constexpr char kGather[] = R"(
function Run()
  local woken = 0
  while true do
    WaitForMessage("WaitForSquad" .. GetID("owner"))
    woken = woken + 1
    SetData("Woken", woken)
  end
end
)";

class AISquadWake : public DynastyFixture {
 protected:
  std::string MoreSql() const override {
    return "ALTER TABLE Measures ADD COLUMN script TEXT;\n"
           "INSERT INTO Measures VALUES (3800, 'SquadGather', 0, 'SquadGather.lua');\n";
  }
  void SetUp() override {
    DynastyFixture::SetUp();
    std::filesystem::path const scripts = m_Root / "data" / "scripts" / "Measures";
    std::filesystem::create_directories(scripts);
    std::ofstream(scripts / "SquadGather.lua") << kGather;
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    m_pScripts = shellkit::cl_LuaScriptMgr::GetInstance();
    m_pScripts->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
    kernel::cl_Core::GetInstance()->RegisterNode(*m_pScripts, "\\ScriptMgr");
  }
  // The wakes the squad's measure counted after the scripts had a frame to run in.
  float Woken(cl_AISquad& squad) {
    m_pScripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    playcore::cl_Measure* measure = squad.GetCurrentMeasure();
    EXPECT_NE(measure, nullptr);
    float woken = 0.0f;
    if (measure) measure->GetDataFloat("Woken", woken);
    return woken;
  }

  shellkit::cl_LuaScriptMgr* m_pScripts = nullptr;
};

TEST_F(AISquadWake, TheMeasureWakesWhenTheLastPlaceIsReadyAndNotWhenOneFallsBack) {
  cl_Sim* leader = NewSim();
  cl_Sim* smith = NewSim();
  smith->SetProfession(5);
  cl_SmartPointer<cl_AISquad> squad = leader->SquadCreate(3800, nullptr, "Lead", "Follow");
  ASSERT_NE(squad, nullptr);
  ASSERT_TRUE(squad->AddRandomMember(1, 5));
  ASSERT_TRUE(squad->AddMember(-1, smith));
  EXPECT_EQ(Woken(*squad), 0.0f);

  struct st_Step {
    int place;
    bool ready;
    en_SquadStates state;
    float woken;
  } const steps[] = {
      {0, true, SQUAD_INITIALISING, 0.0f},   // the leader alone is not the squad
      {1, true, SQUAD_EXECUTING, 1.0f},      // the last place: one wake
      {1, false, SQUAD_INITIALISING, 1.0f},  // gathering again wakes nobody
      {0, false, SQUAD_INITIALISING, 1.0f}, {0, true, SQUAD_INITIALISING, 1.0f},
      {1, true, SQUAD_EXECUTING, 2.0f},  // all ready once more: the next wake
  };
  for (st_Step const& s : steps) {
    SCOPED_TRACE(testing::Message() << "place " << s.place << (s.ready ? " ready" : " not ready"));
    ASSERT_TRUE(squad->SetMemberReady(s.place, s.ready));
    EXPECT_EQ(squad->GetState(), s.state);
    EXPECT_EQ(Woken(*squad), s.woken);
  }
  // Frames without news leave the measure waiting.
  EXPECT_EQ(Woken(*squad), 2.0f);
  EXPECT_FALSE(squad->SetMemberReady(7, true)) << "no such place";

  // After the end nothing is checked or woken any more.
  squad->Shutdown();
  EXPECT_EQ(squad->GetState(), SQUAD_SHUTDOWN);
  EXPECT_EQ(squad->GetCurrentMeasure(), nullptr);
  EXPECT_FALSE(squad->SetMemberReady(0, true));
}

}  // namespace
}  // namespace dynastytest
