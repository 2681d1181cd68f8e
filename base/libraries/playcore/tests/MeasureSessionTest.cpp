// The settings that change what measures do are the session's: a peer that got the world plays
// it by the host's values, whatever its own settings say, so both peers' worlds stay equal.
#include <xmmintrin.h>

#include "LockstepFixture.h"
#include "MeasureFixture.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"

namespace measuretest {
namespace {

using lockstep::cl_BareGame;
using yarvo::shellkit::cl_LuaScriptMgr;

class SessionFixture : public RunFixture {
 protected:
  void SetUp() override {
    m_FloatMode = _mm_getcsr();
    RunFixture::SetUp();
    // The relay copies commands through their network form: the library's net classes.
    ExitLib();
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
  }
  void TearDown() override {
    RunFixture::TearDown();
    _mm_setcsr(m_FloatMode);
  }

  // A game with these settings plays the world of `start` (a new world of two sims when null):
  // a player's measure with a target filter the target fails, a player's measure without one,
  // and a behaviour. The world's bytes at the start and at the end.
  std::pair<std::vector<unsigned char>, std::vector<unsigned char>> Play(
      std::map<std::string, int> settings, std::vector<unsigned char> const* start) {
    cl_LuaScriptMgr::DestroyInstance();
    cl_LuaScriptMgr::GetInstance()->RegisterBinding("runtest", &RunBinding);
    Lua("simtrace = ''");
    cl_BareGame game;
    game.m_Settings = std::move(settings);
    game.SetValueString("SessionType", "LOCALHOST");
    game.SetValueFloat("SimulationFrameLength", 0.5f);
    cl_SmartPointer<cl_SimulationController> controller = new cl_SimulationController();
    controller->SetName("SimulationController");
    EXPECT_TRUE(controller->Init(&game));
    cl_SmartPointer<cl_SimWorld> world;
    if (start) {
      yarvo::services::cl_MemStream source(start->data(), static_cast<int>(start->size()));
      yarvo::kernel::cl_SerializeStream in;
      EXPECT_TRUE(in.Load(source));
      world = yarvo::DynamicCast<cl_SimWorld>(in.GetSerializeable(0));
    } else {
      world = new cl_SimWorld();
      world->SetRenderable(false);
      world->Init();
      for (auto [name, age] : {std::pair{"adult", 30}, std::pair{"child", 8}}) {
        cl_SmartPointer<cl_Runner> sim = new cl_Runner(1);
        sim->SetName(name);
        sim->SetValueInt("Health", 10);
        sim->SetValueInt("Age", age);
        world->AddChild(*sim);
        sim->Init(world, nullptr);
        world->AttachObject(*sim);
        sim->RegisterForPhysicsEvent();
      }
    }
    if (!world) return {};
    controller->AttachWorld(*world);
    controller->Enable(0);
    std::vector<unsigned char> const first = lockstep::WorldBytes(*world);
    auto* adult = yarvo::DynamicCast<cl_MeasureSimObject>(world->GetObjectByName("adult"));
    auto* child = yarvo::DynamicCast<cl_MeasureSimObject>(world->GetObjectByName("child"));
    EXPECT_TRUE(adult && child);
    if (!adult || !child) return {};
    auto create = [&](cl_MeasureSimObject& actor, int measure, cl_CoreNode* target) {
      cl_SmartPointer<cl_SimCreateMeasureCommand> command = new cl_SimCreateMeasureCommand(measure);
      command->SetTarget(actor.GetID());
      command->SetDataHolder(new cl_MessageAliasDataHolder());
      if (target) command->SetMeasureTarget(target);
      command->SetHostID(1);
      command->SetMeasureDriver(EN_MEASURE_DRIVER_GUI);
      EXPECT_TRUE(controller->ProcessCommand(*command));
    };
    create(*adult, 5, child);  // the child is no adult: not valid
    create(*child, 1, nullptr);
    cl_SmartPointer<cl_Measure> brief = Make(3);
    adult->StartBehavior(*brief, 1, EN_MEASURE_DRIVER_STATE, nullptr, false);
    for (int turn = 0; turn < 6; ++turn) {
      game.Turn(*controller, 0.5f);
      cl_LuaScriptMgr::GetInstance()->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                            0.5f);
    }
    m_LastTrace = Trace();
    m_LastChildMeasure = child->GetCurrentMeasure() ? child->GetCurrentMeasure()->GetEntryId() : -1;
    std::vector<unsigned char> last = lockstep::WorldBytes(*world);
    controller->Exit();
    return {first, last};
  }

  unsigned m_FloatMode = 0;
  std::string m_LastTrace;
  int m_LastChildMeasure = -1;
};

TEST_F(SessionFixture, APeerPlaysTheWorldByTheHostsValues) {
  auto const host = Play({{"GUI/UseMeasureRequirements", 1},
                          {"DEBUG/OnlyUseGUIMeasures", 0},
                          {"GAME/UseBehaviors", 1}},
                         nullptr);
  ASSERT_FALSE(host.second.empty());
  std::string const hostTrace = m_LastTrace;
  // The host's values: Choose refused by its filter, Work and the behaviour run.
  EXPECT_EQ(hostTrace.find("Choose."), std::string::npos) << hostTrace;
  EXPECT_NE(hostTrace.find("Work.Run;"), std::string::npos) << hostTrace;
  EXPECT_NE(hostTrace.find("Brief.Run;"), std::string::npos) << hostTrace;
  EXPECT_EQ(m_LastChildMeasure, 1);

  auto const peer = Play({{"GUI/UseMeasureRequirements", 0},
                          {"DEBUG/OnlyUseGUIMeasures", 1},
                          {"GAME/UseBehaviors", 0}},
                         &host.first);
  EXPECT_EQ(m_LastTrace, hostTrace);
  EXPECT_EQ(m_LastChildMeasure, 1);
  EXPECT_EQ(peer.second.size(), host.second.size());
  EXPECT_TRUE(peer.second == host.second);
}

}  // namespace
}  // namespace measuretest
