// The data pack's callers of the town and justice functions, run on the sample world inside the
// simulation step as a key command every peer executes: the towns' and markets' hourly scripts
// ("City/*.lua"), a guard calling for help ("Measures/ms_CallForHelp.lua"), a watcher
// remembering a deed with five bystanders ("Measures/ms_Watch.lua"), two applications and a
// deposition through one council session ("Cutscenes/OfficeSession.lua") and a charge that opens
// a trial ("Cutscenes/Trial.lua"). They run without a script error or a refused call, and two
// worlds of one seed save the same bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/GameModule.h"

namespace townjusticescriptcallers {
namespace {

using namespace samplescript;

constexpr int32_t kOrderKey = 77;
constexpr int kTurns = 40;

// The orders, given inside the simulation step as a key command every peer executes.
class cl_Orders : public yarvo::playcore::cl_GameModule {
 public:
  explicit cl_Orders(std::function<void()> orders) : m_Orders(std::move(orders)) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key || key->m_aiKeyValues[0] != kOrderKey) return yarvo::playcore::COMMAND_NOT_HANDLED;
    m_Orders();
    return yarvo::playcore::COMMAND_CONSUMED;
  }

 private:
  std::function<void()> m_Orders;
};

struct st_Run {
  datapackday::t_Bytes save;
  std::string errors;
  std::string refusals;
  int hoursSeen = 0;        // hours the first town's hourly script counted after the start
  float offenderFound = 0;  // the guard's call for help
  int remembering = 0;      // the watcher and the bystanders who remember the deed
  float started = 0, applications = 0, depositions = 0;  // the council session
  std::string trial;                                     // what the trial was asked
};

class TownJusticeScriptCallers : public SampleScriptTest {
 protected:
  // A context for the sim with a holder of its own: a measure's script as the sim runs it.
  struct st_Context {
    cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> m_spHolder;
    cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> m_spContext;
  };
  static st_Context ContextOf(cl_Sim& sim) {
    st_Context out;
    out.m_spHolder = new yarvo::playcore::cl_AliasDataHolder();
    out.m_spContext = new yarvo::playcore::cl_ScriptRunContext(&sim, out.m_spHolder, nullptr);
    return out;
  }
  static void RunScript(char const* file, st_Context const& context) {
    cl_LuaScriptMgr::GetInstance()->StartScript(file, "Run", context.m_spContext,
                                                i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                static_cast<char const*>(nullptr));
  }

  st_Run Run(unsigned seed) {
    st_Run run;
    m_Log.Clear();
    if (!StartSample(seed)) return run;
    cl_Settlement* town = Objects<cl_Settlement>().front();
    cl_Building* inTown = nullptr;
    for (cl_Building* building : Objects<cl_Building>())
      if (!inTown && building->GetSettlement() == town && building->GetInfo()) inTown = building;
    cl_OfficeTree* tree = town->GetOfficeTree();
    std::vector<cl_Office*> offices;
    for (unsigned l = 0; tree && l <= tree->GetMaxOfficeLevel(); ++l) {
      cl_OfficeLevel* level = tree->GetOfficeLevel(l);
      for (unsigned i = 0; level && i < level->GetOfficeCnt(); ++i)
        offices.push_back(level->GetOffice(i));
    }
    if (!inTown || offices.size() < 2) return run;
    // The office applied for is free; the last one is held by the defender.
    cl_Office* office = offices.front();
    cl_Office* held = offices.back();
    st_Context guardContext, watchContext;
    std::vector<cl_Sim*> watchers;

    cl_SmartPointer<cl_Orders> orders = new cl_Orders([&] {
      // The hour of every town and market: their scripts.
      for (cl_Settlement* settlement : Objects<cl_Settlement>()) {
        settlement->PingHour();
        if (cl_Market* market = settlement->GetLocalMarket()) market->PingHour();
      }
      // A guard of the town calls for help beside a fugitive.
      cl_Sim* guard = NewSim("Guard", inTown);
      cl_Sim* wanted = NewSim("Wanted");
      guard->SetMoveArea(m_pWorld->GetTerrain(), true);
      wanted->SetMoveArea(m_pWorld->GetTerrain(), true);
      guard->SetPosition(inTown->GetPosition());
      wanted->SetPosition(inTown->GetPosition() + yarvo::services::cl_Vector3(10.0f, 0.0f, 0.0f));
      town->PenaltyAdd(wanted, PENALTY_FUGITIVE, 0);
      guardContext = ContextOf(*guard);
      RunScript("Measures/ms_CallForHelp.lua", guardContext);
      // A watcher sees a deed, and five bystanders with it.
      cl_Sim* actor = NewSim("Actor");
      watchers.push_back(NewSim("Watcher"));
      watchContext = ContextOf(*watchers.front());
      watchContext.m_spHolder->AddAlias("Destination", actor, false);
      watchContext.m_spHolder->AddAlias("Victim", m_pOther, false);
      watchContext.m_spHolder->SetDataFloat("EventType", 1.0f);
      for (int i = 1; i <= 5; ++i) {
        std::string const name = "Witness" + std::to_string(i);
        watchers.push_back(NewSim(name.c_str()));
        watchContext.m_spHolder->AddAlias(name.c_str(), watchers.back(), false);
      }
      RunScript("Measures/ms_Watch.lua", watchContext);
      // Two applications and a deposition in the town's council; a charge in the town.
      for (char const* name : {"Applicant", "Applicant2", "Applicant3", "Accuser"})
        NewSim(name)->SetAssignedArea(inTown);
      NewSim("Accused");
      if (auto* holder = yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(office->GetHolderID())))
        holder->SetOffice(nullptr, true);
      NewSim("Defender")->SetOffice(held, true);
      Name("Office", office);
      RunLua(
          "SimRunForAnOffice('Applicant', 'Office') SimRunForAnOffice('Applicant2', 'Office') "
          "SimApplyDeposition('Applicant3', 'Defender') SimChargeCharacter('Accuser', 'Accused')",
          false);
    });
    int hoursBefore = 0;
    town->GetValueInt("HoursSeen", hoursBefore);
    m_pGame->AttachModule("GeneralInputCtrl", *orders);
    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn == 5) PressRemoteKey(kOrderKey);
      Turn();
    }
    int hours = 0;
    town->GetValueInt("HoursSeen", hours);
    run.hoursSeen = hours - hoursBefore;
    if (guardContext.m_spHolder)
      guardContext.m_spHolder->GetDataFloat("OffenderFound", run.offenderFound);
    cl_Sim* actor = yarvo::DynamicCast<cl_Sim>(m_spHolder->GetAlias("Actor"));
    for (cl_Sim* watcher : watchers) {
      std::vector<st_MemoryEntry*> events;
      if (actor && watcher->GetMemory() &&
          watcher->GetMemory()->GetMemoryEventsByActor(actor->GetID(), events, false) &&
          !events.empty())
        ++run.remembering;
    }
    cl_CutsceneMgr* cutscenes = m_pWorld->GetCutsceneMgr();
    if (cl_Cutscene* session = cutscenes->GetCutscene("OfficeSession", "settlement", town)) {
      run.started = session->GetDataFloat("Started");
      run.applications = session->GetDataFloat("Applications");
      run.depositions = session->GetDataFloat("Depositions");
    }
    auto* accused = yarvo::DynamicCast<cl_Sim>(m_spHolder->GetAlias("Accused"));
    if (cl_Cutscene* trial =
            accused ? cutscenes->GetCutscene("Trial", "accused", accused) : nullptr)
      run.trial = trial->GetDataString("Called") ? trial->GetDataString("Called") : "";
    run.errors = ScriptErrors();
    run.refusals = Refusals();
    guardContext = {};
    watchContext = {};
    run.save = MaskedSave();
    m_pGame->DetachModule("GeneralInputCtrl");
    EndSample();
    return run;
  }
};

TEST_F(TownJusticeScriptCallers, TownsGuardsWatchersCouncilAndCourtSaveAlike) {
  st_Run const first = Run(94);
  st_Run const second = Run(94);
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(first.refusals, "");
  EXPECT_GE(first.hoursSeen, 1);
  EXPECT_EQ(first.offenderFound, 1.0f);
  EXPECT_EQ(first.remembering, 6);
  EXPECT_EQ(first.started, 1.0f);
  EXPECT_EQ(first.applications, 2.0f);
  EXPECT_EQ(first.depositions, 1.0f);
  EXPECT_EQ(first.trial, "Start");
  EXPECT_EQ(second.errors, "");
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.save == second.save) << datapackday::FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace townjusticescriptcallers
