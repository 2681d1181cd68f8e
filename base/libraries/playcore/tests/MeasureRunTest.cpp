// Running measures on a measure-running object with real measures and scripts: the two slots,
// priorities, the cached measure, cancelling, scripts that break, the death report, the
// session values that change what starts.
#include "LockstepFixture.h"
#include "MeasureFixture.h"
#include "SimFixture.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/SimCommands.h"
#include "services/Log.h"

namespace measuretest {
namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_INFO;

// A player's measure goes to the init slot and a computer's straight to the current slot, so the
// two kinds are checked through different getters. Here `choose_filter = 1` keeps Choose in its
// Init after two frames, which holds the slot occupied for the steps that follow.
TEST_F(RunFixture, PlayerMeasuresWaitInTheInitSlotOneAtATime) {
  Lua("choose_filter = 1");
  auto choose = Make(5);
  ASSERT_TRUE(m_spSim->StartMeasure(*choose, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  Frame();
  Frame();
  EXPECT_EQ(m_spSim->GetInitMeasure(), choose.Get());
  EXPECT_EQ(Trace(), "Choose.Init;");
  // A second player's measure is refused while the first initialises.
  auto second = Make(5);
  EXPECT_FALSE(m_spSim->StartMeasure(*second, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  EXPECT_EQ(m_spSim->GetInitMeasure(), choose.Get());
  // Cancelling the init measure frees the slot for the next.
  cl_SimCancelInitMeasureCommand cancel;
  // ProcessCommand returns false although the cancel took effect, so its result can't be read as
  // success or failure. The emptied slot is what counts.
  EXPECT_FALSE(m_spSim->ProcessCommand(cancel));
  EXPECT_EQ(m_spSim->GetInitMeasure(), nullptr);
  EXPECT_TRUE(m_spSim->StartMeasure(*second, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  EXPECT_EQ(m_spSim->GetInitMeasure(), second.Get());
  // The priority is reported even while just the init slot is filled. It equals Work's own 10, and
  // equal priorities win, so the start below goes through.
  EXPECT_EQ(m_spSim->GetMeasurePriority(), 10);
  // A computer's measure started directly replaces both slots.
  auto work = Make(1);
  EXPECT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), work.Get());
  EXPECT_EQ(m_spSim->GetInitMeasure(), nullptr);
  // The second Choose never got a frame, so it adds a CleanUp without an Init. Work.Init is there
  // without a frame too: this start runs it before StartMeasure returns.
  EXPECT_EQ(Trace(), "Choose.Init;Choose.CleanUp;Choose.CleanUp;Work.Init;");
}

TEST_F(RunFixture, AMeasureThatCannotStartLeavesItsSlotEmpty) {
  cl_LogCapture log;
  // The two drivers aim at different slots, so the failure has to be undone in both: the current
  // slot for the computer's measure, the init slot for the player's.
  for (EN_MEASURE_DRIVER driver : {EN_MEASURE_DRIVER_AI, EN_MEASURE_DRIVER_GUI}) {
    auto broken = Make(1);
    EXPECT_FALSE(m_spSim->StartMeasure(*broken, nullptr, 1, driver, "NoSuchFunction", false))
        << driver;
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "could not start the measure 'Work'")) << driver;
    EXPECT_EQ(m_spSim->GetCurrentMeasure(), nullptr) << driver;
    EXPECT_EQ(m_spSim->GetInitMeasure(), nullptr) << driver;
    // Priority 0 stands for no measure. If the failed start left its 10 behind, later measures
    // would compete with one that isn't there.
    EXPECT_EQ(m_spSim->GetMeasurePriority(), 0) << driver;
  }
  // The next measure of either kind starts.
  auto choose = Make(5);
  EXPECT_TRUE(m_spSim->StartMeasure(*choose, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  auto work = Make(1);
  EXPECT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), work.Get());
}

TEST_F(RunFixture, PriorityRuleWithTheRunningMeasuresHost) {
  struct {
    // `hostID` is the host of the newcomer. A lower priority still wins if it equals the host of
    // the running measure: 9 against 10 wins for host 7 and loses for host 8.
    int newPriority, runningPriority, hostID;
    bool check, force, wins;
  } const cases[] = {
      {10, 10, 0, true, false, true},   // equal priorities win
      {9, 10, 0, true, false, false},   // lower loses
      {9, 10, 7, true, false, true},    // the running measure acts for the same host
      {9, 10, 8, true, false, false},   // another host
      {9, 10, -1, true, false, false},  // a measure without "HostID" reads -1: no match
      {9, 10, 0, false, false, true},   // no check
      {9, 10, 7, true, true, true},
  };
  // Without a current measure the host does not count.
  EXPECT_FALSE(m_spSim->CheckMeasurePriority(9, 10, 7, true, false));
  auto work = Make(1);
  // Host 7 is what the rows are matched against. Both priorities are passed in as arguments, so
  // the running measure has to supply its host.
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 7, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_EQ(work->GetHostID(), 7);
  for (auto const& c : cases) {
    EXPECT_EQ(
        m_spSim->CheckMeasurePriority(c.newPriority, c.runningPriority, c.hostID, c.check, c.force),
        c.wins)
        << c.newPriority << " " << c.hostID << " " << c.check << " " << c.force;
  }
}

TEST_F(RunFixture, AForcedMeasureCompetesWithPriority999) {
  cl_LogCapture log;
  auto urgent = Make(4);  // 500
  ASSERT_TRUE(m_spSim->StartMeasure(*urgent, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  auto work = Make(1);  // 10
  // Host 2 differs from Urgent's host 1, so the same-host exception can't help and the priorities
  // decide: 10 loses to 500.
  EXPECT_FALSE(m_spSim->StartMeasure(*work, nullptr, 2, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_INFO,
                           "sim: Canceled 'Work'(10) because of priority 'Urgent'(500)"));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), urgent.Get());
  // The measure object refused above can be started again. Forced, it competes with 999 and beats
  // 500.
  EXPECT_TRUE(m_spSim->StartMeasure(*work, nullptr, 2, EN_MEASURE_DRIVER_AI, nullptr, true));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), work.Get());
  EXPECT_EQ(work->GetInterruptValue(), 10);  // the measure keeps its own priority

  // 999, not more: a running measure of 1000 stays.
  auto top = Make(4);
  // The raised value has to be set before the start. Top is forced as well, yet once it runs it
  // defends its place with its own 1000, not with 999.
  top->SetInterruptValue(1000);
  ASSERT_TRUE(m_spSim->StartMeasure(*top, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, true));
  auto forced = Make(1);
  EXPECT_FALSE(m_spSim->StartMeasure(*forced, nullptr, 2, EN_MEASURE_DRIVER_AI, nullptr, true));
  // For a forced measure the log gives the priority it competed with, 999, where the unforced
  // refusal above gave Work's own 10.
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_INFO, "Canceled 'Work'(999) because of priority 'Urgent'(1000)"));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), top.Get());
}

TEST_F(RunFixture, CancelStopsOnlyTheMeasureItNames) {
  Lua("choose_filter = 1");
  auto work = Make(1);
  auto choose = Make(5);
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  // A player's measure leaves the running one alone while it initialises, so both slots are filled
  // and a cancel could hit the wrong one.
  ASSERT_TRUE(m_spSim->StartMeasure(*choose, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  Frame();
  Frame();
  // Taken after two frames, when Choose has settled into its wait. An unknown identifier must then
  // add nothing to the trace, even after another frame.
  std::string const before = Trace();
  cl_SimCancelMeasureCommand unknown(12345);
  EXPECT_FALSE(m_spSim->ProcessCommand(unknown));
  Frame();
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), work.Get());
  EXPECT_EQ(m_spSim->GetInitMeasure(), choose.Get());
  EXPECT_EQ(Trace(), before);

  // The command names its measure by unique identifier, not by slot or entry, so one command type
  // serves both slots.
  cl_SimCancelMeasureCommand current(static_cast<unsigned>(work->GetMeasureUniqueId()));
  EXPECT_FALSE(m_spSim->ProcessCommand(current));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(m_spSim->GetInitMeasure(), choose.Get());
  cl_SimCancelMeasureCommand init(static_cast<unsigned>(choose->GetMeasureUniqueId()));
  m_spSim->ProcessCommand(init);
  EXPECT_EQ(m_spSim->GetInitMeasure(), nullptr);
  // CleanUp runs within each cancel, with no frame in between. A cancelled measure gets no
  // OnInterrupt, unlike one that a behaviour pushes aside.
  EXPECT_EQ(Trace(), before + "Work.CleanUp;Choose.CleanUp;");
}

TEST_F(RunFixture, TheCachedMeasureRestartsWithItsHoldersAndDriver) {
  auto work = Make(1);
  // Host 7 and the STATE driver differ from what the behaviour is started with, so a restart that
  // took the behaviour's values would show up below.
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 7, EN_MEASURE_DRIVER_STATE, nullptr, false));
  work->SetDataFloat("Progress", 3.0f);
  // The address is kept to prove later that the very same holder is handed on, not a copy with
  // equal values.
  cl_AliasDataHolder* holder = work->GetDataHolder();
  Frame();
  EXPECT_EQ(Trace(), "Work.Run;");

  // A behaviour takes over: the work is interrupted and kept.
  auto brief = Make(3);
  ASSERT_TRUE(m_spSim->StartBehavior(*brief, 0, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_TRUE(brief->IsBehavior());
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), brief.Get());
  auto const& cache = m_spSim->GetMeasureCache();
  EXPECT_TRUE(cache.m_bValid);
  EXPECT_EQ(cache.m_EntryID, 1);
  EXPECT_EQ(cache.m_HostID, 7);
  EXPECT_EQ(cache.m_Driver, EN_MEASURE_DRIVER_STATE);
  EXPECT_EQ(cache.m_spDataHolder.Get(), holder);
  EXPECT_EQ(Trace(), "Work.Run;Work.OnInterrupt;Work.CleanUp;");

  // When the behaviour ends, a new measure of the same entry goes on with the old holder.
  for (int i = 0; i < 4 && m_spSim->GetCurrentMeasure() == brief.Get(); ++i) Frame();
  cl_Measure* again = m_spSim->GetCurrentMeasure();
  ASSERT_NE(again, nullptr);
  // The restart makes a new object, so a pointer to the interrupted measure doesn't lead to the
  // running one.
  EXPECT_NE(again, work.Get());
  EXPECT_EQ(again->GetEntryId(), 1);
  EXPECT_EQ(again->GetDataHolder(), holder);
  EXPECT_FLOAT_EQ(again->GetDataFloat("Progress"), 3.0f);
  EXPECT_EQ(again->GetDriver(), EN_MEASURE_DRIVER_STATE);
  EXPECT_EQ(again->GetHostID(), 7);
  // The cache is used up by the restart. Left valid, it could start the same work a second time.
  EXPECT_FALSE(m_spSim->GetMeasureCache().m_bValid);
  Frame();
  // Work.Run appears twice: the script begins its Run again, and just the data in the holder, such
  // as Progress 3, carries over.
  EXPECT_EQ(Trace(), "Work.Run;Work.OnInterrupt;Work.CleanUp;Brief.Run;Brief.CleanUp;Work.Run;");

  // A measure started directly empties the cache instead.
  auto behaviour = Make(3);
  ASSERT_TRUE(m_spSim->StartBehavior(*behaviour, 0, EN_MEASURE_DRIVER_AI, nullptr, false));
  // The restarted Work was cached in its turn, so the direct start below really has something to
  // empty.
  ASSERT_TRUE(m_spSim->GetMeasureCache().m_bValid);
  auto direct = Make(1);
  ASSERT_TRUE(m_spSim->StartMeasure(*direct, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_FALSE(m_spSim->GetMeasureCache().m_bValid);
}

TEST_F(RunFixture, WithoutBehavioursAStartedBehaviourDoesNothing) {
  SetSession("GAME", "UseBehaviors", 0);
  auto work = Make(1);
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  auto brief = Make(3);
  // The call reports success although nothing starts, so callers can't tell from the result
  // whether the behaviour runs.
  EXPECT_TRUE(m_spSim->StartBehavior(*brief, 0, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), work.Get());
  EXPECT_FALSE(m_spSim->GetMeasureCache().m_bValid);
}

TEST_F(RunFixture, AScriptThatBreaksStopsItsMeasure) {
  auto fail = Make(2);
  ASSERT_TRUE(m_spSim->StartMeasure(*fail, nullptr, 1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  // The script breaks during a frame, not in StartMeasure, which still succeeds. The loop ends as
  // soon as the slot is empty, after four frames at the latest.
  for (int i = 0; i < 4 && m_spSim->GetCurrentMeasure(); ++i) Frame();
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(fail->GetCurrentState(), EN_MEASURE_STATE_IDLE);
  // CleanUp still runs after Run has broken, so a script can rely on it to release what it took.
  EXPECT_EQ(Trace(), "Fail.Run;Fail.CleanUp;");
}

TEST_F(RunFixture, TheObjectsDeathIsReportedOnce) {
  auto work = Make(1);
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  Frame();
  m_spSim->SetNotifyDeath(true);
  m_spSim->SetDestroyed();
  // Several frames follow the death, so a report repeated on each of them would show in the trace.
  Frame();
  Frame();
  Frame();
  std::string const trace = Trace();
  // The first full entry must also be the last one. The search from the end uses the shorter text,
  // so a second report with another argument would be found too. Both searches give npos if there
  // is no report, which the next check rules out.
  EXPECT_EQ(trace.find("Work.OnDeath Owner;"), trace.rfind("Work.OnDeath"));
  EXPECT_NE(trace.find("Work.OnDeath Owner;"), std::string::npos);
}

TEST_F(RunFixture, GuiOnlyMeasuresActOnlyWhenThisPeerPlaysAlone) {
  auto work = Make(1);
  // Work has to start before the session value is set, since an unforced computer's measure would
  // be dropped afterwards.
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  SetSession("DEBUG", "OnlyUseGUIMeasures", 1);
  // A computer's measure, or a player's for an object the HUD has not selected: success, nothing
  // runs.
  auto urgent = Make(4);
  // Urgent's 500 would beat Work's 10, so Work staying in place shows that the session value
  // stopped it, not the priority.
  EXPECT_TRUE(m_spSim->StartMeasure(*urgent, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), work.Get());
  auto choose = Make(5);
  EXPECT_TRUE(m_spSim->StartMeasure(*choose, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  EXPECT_EQ(m_spSim->GetInitMeasure(), nullptr);
  // Forced measures run all the same.
  EXPECT_TRUE(m_spSim->StartMeasure(*urgent, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, true));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), urgent.Get());
}

// In a session of several peers computers' measures are dropped as when playing alone, but the
// player's measures start whatever this peer's own HUD has selected.
TEST_F(RunFixture, GuiOnlyMeasuresInASessionOfSeveralPeersIgnoreTheHud) {
  lockstep::cl_BareGame game;
  // The session type has to be in the game's values before Init, where the controller picks it up.
  game.SetValueString("SessionType", "HOST");
  cl_SmartPointer<cl_SimulationController> controller = new cl_SimulationController();
  controller->Init(&game);  // no host dispatcher here; the session type is what counts
  ASSERT_STREQ(controller->GetSessionType(), "HOST");
  m_spWorld->SetSimCtrl(controller);
  auto work = Make(1);
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  SetSession("DEBUG", "OnlyUseGUIMeasures", 1);
  auto urgent = Make(4);
  EXPECT_TRUE(m_spSim->StartMeasure(*urgent, nullptr, 1, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_EQ(m_spSim->GetCurrentMeasure(), work.Get());
  auto choose = Make(5);
  EXPECT_TRUE(m_spSim->StartMeasure(*choose, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  // The same start left the init slot empty in the test above. The HOST session alone makes the
  // difference.
  EXPECT_EQ(m_spSim->GetInitMeasure(), choose.Get());
  // The world lets go of the controller before it exits, so the fixture's teardown doesn't meet
  // one that was set up with this test's local game.
  m_spWorld->SetSimCtrl(nullptr);
  controller->Exit();
}

}  // namespace
}  // namespace measuretest

namespace measuretest {
namespace {

// The saved form: what every layout holds comes back; the current layout keeps the player's
// measure that waits in the init slot, with its script.
TEST_F(RunFixture, SavedObjectsOfEveryLayoutLoad) {
  Lua("choose_filter = 1");
  // In this mode the list grants instead of forbids. Entries 1 and 5 are listed as own measures
  // because the starts below need them, entry 2 as a target only.
  m_spSim->SetMeasureDisableMode(EN_MEASURE_DISABLE_ONLY_LISTED);
  for (int id : {1, 5}) m_spSim->MeasureEnable(id, EN_MEASURE_DISABLE_OWN);
  m_spSim->MeasureEnable(2, EN_MEASURE_DISABLE_TARGET);
  auto work = Make(1);
  ASSERT_TRUE(m_spSim->StartMeasure(*work, nullptr, 1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  cl_MeasureSimObject::st_MeasureCache cache;
  cache.m_spDataHolder = new cl_AliasDataHolder();
  // Entry 3 and host 5 differ from the running measure's 1 and 1, so a load that mixed up the two
  // would be noticed.
  cache.m_EntryID = 3;
  cache.m_HostID = 5;
  cache.m_Driver = EN_MEASURE_DRIVER_STATE;
  cache.m_bValid = true;
  m_spSim->SetMeasureCache(cache);  // kept: a measure runs
  auto choose = Make(5);
  ASSERT_TRUE(m_spSim->StartMeasure(*choose, nullptr, 1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  Frame();
  Frame();
  ASSERT_TRUE(choose->IsWaitingForSelection());

  struct {
    unsigned version;
    int type;
    // These flags say which parts a layout brings back. Version 5, for example, returns the
    // running measure and the list, but an invalid cache and an empty init slot.
    bool measure, list, cache, init;
  } const layouts[] = {
      {0, -1, false, false, false, false}, {2, 1, false, false, false, false},
      {5, 1, true, true, false, false},    {6, 1, true, true, true, false},
      {7, 1, true, true, true, false},     {8, 1, true, true, true, true},
  };
  for (auto const& l : layouts) {
    // Saving and loading both run under the old version, so writer and reader agree on the layout.
    // A failed ASSERT leaves just this lambda, and the loop goes on with the next version.
    simtest::WithVersion(cl_MeasureSimObject::m_cs, l.version, [&] {
      auto loaded = simtest::RoundTrip<cl_MeasureSimObject>(*m_spSim);
      ASSERT_TRUE(loaded) << l.version;
      EXPECT_TRUE(loaded->IsOwnMeasure()) << l.version;
      EXPECT_EQ(loaded->GetMeasureObjectDBID(), l.type) << l.version;
      EXPECT_EQ(loaded->GetCurrentMeasure() != nullptr, l.measure) << l.version;
      if (l.measure) {
        EXPECT_EQ(loaded->GetCurrentMeasure()->GetEntryId(), 1);
      }
      // Without the list every measure is allowed; with it only the listed ones, by role.
      EXPECT_TRUE(loaded->MeasureIsAllowed(2, EN_MEASURE_DISABLE_TARGET)) << l.version;
      // Entry 2 is listed as a target only, so its own use is refused once the list is loaded.
      // Entry 3 below is not listed in any role.
      EXPECT_EQ(loaded->MeasureIsAllowed(2, EN_MEASURE_DISABLE_OWN), !l.list) << l.version;
      EXPECT_EQ(loaded->MeasureIsAllowed(3, EN_MEASURE_DISABLE_OWN), !l.list) << l.version;
      EXPECT_EQ(loaded->GetMeasureCache().m_bValid, l.cache) << l.version;
      if (l.cache) {
        EXPECT_EQ(loaded->GetMeasureCache().m_EntryID, 3);
        EXPECT_EQ(loaded->GetMeasureCache().m_HostID, 5);
        EXPECT_EQ(loaded->GetMeasureCache().m_Driver, EN_MEASURE_DRIVER_STATE);
        EXPECT_NE(loaded->GetMeasureCache().m_spDataHolder, nullptr);
      }
      EXPECT_EQ(loaded->GetInitMeasure() != nullptr, l.init) << l.version;
      // The waiting measure is of use only with its suspended script, so the two must come back
      // together or not at all.
      EXPECT_EQ(loaded->GetInitScript() != nullptr, l.init) << l.version;
      if (l.init) {
        EXPECT_TRUE(loaded->GetInitMeasure()->IsWaitingForSelection());
      }
    });
  }
}

}  // namespace
}  // namespace measuretest
