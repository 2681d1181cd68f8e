// The simulation controller: turning real time into frames, matching physics events to frames,
// the sync log, session IDs and values, saving the world and recording, and the key lockstep
// property that the turn rate does not change what the world becomes.
#include <xmmintrin.h>

#include <cfloat>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "LockstepFixture.h"
#include "playcore/CommandRelay.h"
#include "playcore/SimFrameCommand.h"
#include "kernel/Property.h"
#include "services/Date.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"
#include "services/SyncLogger.h"

namespace lockstep {

YARVO_IMPLEMENT_CLASS(cl_WalkerSim, cl_SimObject, 0)

namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::cl_SyncLogger;
using yarvo::services::cl_SystemDate;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_WARNING;

TEST_F(LockstepTest, ATurnCountsAtMostOneSecondUnlessTheRateIsFixed) {
  struct {
    char const* what;
    float fixedRate;  // 0: no property
    float elapsed;
    // Dispatcher time expected after a single Idle on a fresh clock. Without a fixed rate it is
    // the elapsed time, cut to 1 s: 3.0 gives 1.0. With a fixed rate it is one divided by the
    // rate, whatever time really passed: 1 / 20 = 0.05. A rate of 0.0005 would mean turns of 2000
    // s; it is ignored and the 0.02 s passes through.
    float advance;
  } const cases[] = {
      {"a long turn", 0.0f, 3.0f, 1.0f},
      {"a short turn", 0.0f, 0.02f, 0.02f},
      {"fixed rate 20", 20.0f, 3.0f, 0.05f},
      {"fixed rate 20, short turn", 20.0f, 0.001f, 0.05f},
      {"a rate too small to count", 0.0005f, 0.02f, 0.02f},
  };
  for (auto const& c : cases) {
    // A new game and controller for each row: the clock starts at zero, so its reading is the
    // advance of this one turn.
    cl_BareGame game;
    auto controller = Start(game);
    // The rows with 0 leave the property unset rather than setting it to zero.
    if (c.fixedRate > 0.0f) controller->SetValueFloat("FixedFrameRate", c.fixedRate);
    controller->Idle(c.elapsed);
    EXPECT_NEAR(controller->GetDispatcher()->GetDispatcherTime(), c.advance, 1e-6) << c.what;
  }
  // The simulation speed scales what the frames see, not the dispatcher's clock.
  cl_BareGame game;
  auto controller = Start(game);
  // The speed is set on the game and must arrive in the controller, so the controller is attached
  // as a module first.
  game.AttachModule("SimulationController", *controller);
  game.SetSimulationSpeed(2.0f);
  EXPECT_EQ(controller->GetSimulationSpeed(), 2.0f);
  EXPECT_EQ(game.GetSimulationSpeed(), 2.0f);
  controller->Idle(0.13f);
  EXPECT_NEAR(controller->GetDispatcher()->GetDispatcherTime(), 0.13f, 1e-6);
  // 0.13 s at double speed is 0.26 s, which closes two frames of 0.1 s, so the next ID is 2.
  // Unscaled, 0.13 s would have closed one.
  EXPECT_EQ(controller->GetDispatcher()->GetNextFrameID(), 2);  // 0.26 s of simulation
  game.DetachModule("SimulationController");
}

TEST_F(LockstepTest, APhysicsEventRunsThePendingFrameOfItsTimeInTheSimulationFloatMode) {
  cl_BareGame game;
  auto controller = Start(game);
  cl_SmartPointer<cl_SimFrameCommand> frame = new cl_SimFrameCommand(123, 12.3f, 0.1f);
  controller->ProcessFrameCommand(*frame);
  EXPECT_EQ(controller->GetPendingFrameCount(), 1);
  // The test calls PhysicsFrame itself below, so whatever has been posted to the game up to here
  // is dropped.
  game.m_Events.clear();

  cl_LogCapture log;
  // Near 12.3 neighbouring floats lie about 0.00000095 apart, so 12.30001f is some ten steps away
  // from the frame's 12.3f: too far to match. The event is refused, the frame stays pending and
  // the world's clock does not move.
  controller->PhysicsFrame(12.30001f, 0.1f);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "no fitting frame command found"));
  EXPECT_EQ(controller->GetPendingFrameCount(), 1);
  EXPECT_EQ(controller->GetWorld()->GetTimeIndex(), 0.0f);

  // The rounding bits are set wrong on purpose. If they are clear after the call, PhysicsFrame has
  // set the mode itself and did not just find it right.
  _mm_setcsr(_mm_getcsr() | 0x6000u);  // rounding toward zero
  // 12.3000004f rounds to the very same float as 12.3f, so this event matches the pending frame.
  controller->PhysicsFrame(12.3000004f, 0.1f);
  EXPECT_EQ(_mm_getcsr() & 0x6000u, 0u);  // to nearest
  // Volatile makes the multiplication happen at run time, under the mode PhysicsFrame left behind;
  // a product folded by the compiler would not show it. Half of FLT_MIN is a denormal, so it is
  // zero only when such results are flushed.
  volatile float small = FLT_MIN;
  volatile float half = 0.5f;
  EXPECT_EQ(small * half, 0.0f);  // denormals flushed
  EXPECT_EQ(controller->GetPendingFrameCount(), 0);
  // The world's clock advances by the frame's length from zero; it does not jump to the command's
  // time of 12.3.
  EXPECT_FLOAT_EQ(controller->GetWorld()->GetTimeIndex(), 0.1f);
}

// A replay switches the dispatching off and sends the recorded physics frames alone: they advance
// the world without frame commands; with the dispatching on such a frame still waits for its own.
TEST_F(LockstepTest, WithTheDispatchingOffAPhysicsEventAdvancesTheWorldWithoutAFrameCommand) {
  cl_BareGame game;
  auto controller = Start(game);
  controller->EnableCommandDispatching(false);
  cl_LogCapture log;
  controller->PhysicsFrame(0.0f, 0.1f);
  controller->PhysicsFrame(0.1f, 0.1f);
  // One log capture serves both halves of the test, so the absence of the warning must be checked
  // before the dispatching is switched on again and provokes it.
  EXPECT_FALSE(log.Contains(EN_LOG_LEVEL_WARNING, "no fitting frame command found"));
  EXPECT_FLOAT_EQ(controller->GetWorld()->GetTimeIndex(), 0.2f);
  controller->EnableCommandDispatching(true);
  controller->PhysicsFrame(0.2f, 0.1f);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "no fitting frame command found"));
  // Still the 0.2 s of the two frames above: the third, with no frame command to match it, added
  // nothing.
  EXPECT_FLOAT_EQ(controller->GetWorld()->GetTimeIndex(), 0.2f);
}

TEST_F(LockstepTest, FramesAndCommandsEnterTheSyncLogWhileItRecords) {
  cl_BareGame game;
  game.m_Settings["NETWORK/UseSyncLogger"] = 1;
  auto controller = Start(game, "LOCALHOST");
  EXPECT_FALSE(
      cl_SyncLogger::IsGlobalActive());  // a game on one machine has no peer to compare with
  // The setting alone did not switch the log on for a local game, so the test does it by hand. The
  // switch is global to the process and has to be taken back at the end, or later tests would
  // record too.
  cl_SyncLogger::SetGlobalActive(true);
  cl_SyncLogger* sync = cl_SyncLogger::GetInstance();
  // Emptied first, so that the entries of this frame are numbered from 1.
  sync->Reset();
  sync->SetActive(true);
  cl_SmartPointer<cl_SimFrameCommand> frame = new cl_SimFrameCommand(7, 0.5f, 0.1f);
  frame->GetCommands().Add(new cl_SimCommand());
  frame->GetCommands().Add(new cl_SimCommand());
  controller->ProcessFrameCommand(*frame);
  controller->PhysicsFrame(0.5f, 0.1f);
  // The entries in the order they are made: the frame's ID, then its time and length as raw float
  // bits, so that even a difference in the last bit shows, then one entry for each of the two
  // commands. The last column is the source line an entry was logged from; moving those logging
  // calls within their source means new numbers here.
  struct {
    int type, value, line;
  } const expected[] = {
      {23, 7, 182},
      {23, std::bit_cast<int>(0.5f), 183},
      {23, std::bit_cast<int>(0.1f), 184},
      {321, 13, 195},
      {321, 13, 195},
  };
  // Three entries for the frame and one per command make five. The test stops here on another
  // count, as the loop below reads exactly these IDs.
  ASSERT_EQ(sync->GetLastID(), 5);
  for (int i = 0; i < 5; ++i) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    ASSERT_TRUE(sync->GetLog(i + 1, type, value, file, line));
    EXPECT_EQ(type, expected[i].type) << i;
    EXPECT_EQ(value, expected[i].value) << i;
    EXPECT_EQ(line, expected[i].line) << i;
  }
  sync->SetActive(false);
  sync->Reset();
  cl_SyncLogger::SetGlobalActive(false);
}

TEST_F(LockstepTest, SessionIDsComeFromTheDateAndTypeIsRequired) {
  // The text is copied because setenv may invalidate the pointer getenv returned. After that the
  // pointer only tells whether TZ was set at all.
  char const* oldTz = std::getenv("TZ");
  std::string const savedTz = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  struct {
    std::time_t now;
    // Each ID packs three numbers in steps of 256. The major one holds the years since 1900, the
    // month counted from zero and the day: (126 * 256 + 7) * 256 + 8 = 8259336. The minor one
    // holds hour, minute and second: 21:39:59 gives (21 * 256 + 39) * 256 + 59 = 1386299. UTC is
    // forced above because the local zone would shift these values.
    unsigned major, minor;
  } const cases[] = {
      {1786147200, ((126u * 256 + 7) * 256) + 8, 0},  // 2026-08-08 00:00:00: midnight has minor 0
      {1786225199, ((126u * 256 + 7) * 256) + 8, (21u * 256 + 39) * 256 + 59},  // 21:39:59
  };
  for (auto const& c : cases) {
    // The clock is replaced before the controller starts. The lambda refers to the current row, so
    // it must not outlive the loop.
    cl_SystemDate::SetNowForTests([&] { return c.now; });
    cl_BareGame game;
    auto controller = Start(game);
    unsigned major = 0, minor = 0;
    controller->GetSessionID(major, minor);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(major & 0xFF, (c.major & 0xFF));  // the day in the low byte
  }
  // Takes the test clock away again; its lambda refers to a loop variable that no longer exists.
  cl_SystemDate::SetNowForTests({});
  if (oldTz) {
    setenv("TZ", savedTz.c_str(), 1);
  } else {
    // A variable that was not set before is removed, not left behind with an empty value.
    unsetenv("TZ");
  }
  tzset();

  // No type at all, a type in the wrong case and an unknown one fail alike. The cast gives the
  // list a single element type, which a bare nullptr would prevent.
  for (char const* type : {static_cast<char const*>(nullptr), "localhost", "SERVER"}) {
    cl_BareGame game;
    if (type) game.SetValueString("SessionType", type);
    cl_SmartPointer<cl_SimulationController> controller = new cl_SimulationController();
    cl_LogCapture log;
    EXPECT_FALSE(controller->Init(&game)) << (type ? type : "none");
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "No 'SessionType'-Property found"));
    EXPECT_EQ(controller->GetDispatcher(), nullptr);
    // Without a dispatcher there is nothing to drive or ask.
    EXPECT_EQ(controller->Idle(0.1f), EVENT_NOT_HANDLED);
    EXPECT_EQ(controller->GetWaitingForPeerID(), 0);
    EXPECT_EQ(controller->GetStatus(), cl_CommandDispatcher::EN_STATUS_INIT);
  }
  cl_BareGame game;
  game.SetValueString("SessionType", "LOCALHOST");
  cl_SmartPointer<cl_SimulationController> controller = new cl_SimulationController();
  cl_LogCapture log;
  // A missing frame length, unlike a missing session type, does not stop Init: it warns and goes
  // on with 0.1 s.
  EXPECT_TRUE(controller->Init(&game));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "No 'SimulationFrameLength' found"));
  EXPECT_FLOAT_EQ(controller->GetDispatcher()->GetFrameLength(), 0.1f);
  EXPECT_STREQ(controller->GetDispatcher()->GetName(), "Dispatcher");
  EXPECT_EQ(controller->GetDispatcher()->GetParent(), controller.Get());
}

TEST_F(LockstepTest, SessionValuesAreFixedAtInitAndTravelWithTheWorld) {
  cl_BareGame game;
  // Set before Start, because the controller copies the session values into its world when it is
  // initialised.
  game.m_Settings["GUI/UseMeasureRequirements"] = 0;
  game.m_Settings["GAME/UseBehaviors"] = 1;
  auto controller = Start(game);
  cl_SimWorld* world = controller->GetWorld();
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "GUI", "UseMeasureRequirements", 1), 0);
  // The game has no such setting here, yet the answer is 0 and not the caller's 7: the default of
  // a call counts only where the world holds no value.
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "DEBUG", "OnlyUseGUIMeasures", 7), 0);
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "GAME", "UseBehaviors", 0), 1);
  // A later change of this peer's settings does not move them.
  game.m_Settings["GUI/UseMeasureRequirements"] = 1;
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "GUI", "UseMeasureRequirements", 1), 0);
  // A value under a name outside the list is read by that name; a section or key differing
  // in case is another name, and no world gives the default.
  world->SetValueInt(cl_SimulationController::SessionPropertyName("GAME", "Extra").c_str(), 5);
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "GAME", "Extra", 2), 5);
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "game", "UseBehaviors", 3), 3);
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "GAME", "Usebehaviors", 3), 3);
  EXPECT_EQ(cl_SimulationController::GetSessionValue(nullptr, "GAME", "UseBehaviors", 4), 4);
  // The property a caller keeps for a listed setting reads what its name reads; none is kept
  // for a name outside the list.
  for (auto const& setting : cl_SimulationController::GetSessionSettings()) {
    SCOPED_TRACE(setting.m_Key);
    // The identifier spares a caller from building the property name for each read. The loop
    // checks for each listed setting that both ways agree, and that without a world the identifier
    // too yields the default.
    auto const* id =
        cl_SimulationController::ListedSessionProperty(setting.m_Section, setting.m_Key);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(
        cl_SimulationController::GetSessionValue(world, id, -9),
        cl_SimulationController::GetSessionValue(world, setting.m_Section, setting.m_Key, -9));
    EXPECT_EQ(cl_SimulationController::GetSessionValue(nullptr, id, -9), -9);
  }
  EXPECT_EQ(cl_SimulationController::ListedSessionProperty("GAME", "Extra"), nullptr);
  EXPECT_EQ(cl_SimulationController::ListedSessionProperty("game", "UseBehaviors"), nullptr);
  // A null identifier, which is what an unlisted name gives, reads as the default, so a caller may
  // pass the result of the lookup straight on.
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, nullptr, 6), 6);
  // A saved world brings its values to a controller whose own settings differ.
  auto const bytes = WorldBytes(*world);
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()));
  yarvo::kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  cl_SmartPointer<cl_SimWorld> loaded = yarvo::DynamicCast<cl_SimWorld>(in.GetSerializeable(0));
  ASSERT_TRUE(loaded);
  cl_BareGame other;
  auto second = Start(other);
  // Attaching puts the loaded world in place of the one made at Start, so the read below goes to
  // the values that came with the saved bytes.
  second->AttachWorld(*loaded);
  EXPECT_EQ(cl_SimulationController::GetSessionValue(second->GetWorld(), "GUI",
                                                     "UseMeasureRequirements", 1),
            0);
}

TEST_F(LockstepTest, SaveWorldWritesTheSessionIntoTheMetadataThenTheWorld) {
  cl_BareGame game;
  auto controller = Start(game);
  cl_SmartPointer<cl_SaveGameEvent> save = new cl_SaveGameEvent();
  save->m_FileName = "savegames/one.sav";
  save->m_spHeader = new yarvo::kernel::cl_PropertyHolder();
  // The return value says nothing about success: a save that worked also answers
  // EVENT_NOT_HANDLED. The outcome is in m_Error, which stays empty when all went well.
  EXPECT_EQ(controller->ProcessEvent(*save), EVENT_NOT_HANDLED);
  // An empty string may have a null buffer, which EXPECT_STREQ does not treat as equal to "".
  EXPECT_STREQ(save->m_Error.GetBuffer() ? save->m_Error.GetBuffer() : "", "");
  unsigned major = 0, minor = 0;
  controller->GetSessionID(major, minor);
  EXPECT_EQ(save->m_spHeader->GetValueInt("SessionMajorID"), static_cast<int>(major));
  EXPECT_EQ(save->m_spHeader->GetValueInt("SessionMinorID"), static_cast<int>(minor));
  EXPECT_STREQ(save->m_spHeader->GetValueString("SessionType"), "LOCALHOST");

  yarvo::services::cl_FileSerializeStream file;
  int size = 0;
  unsigned char const* meta = nullptr;
  // The metadata can be read without loading the world. It is a serialized stream of its own,
  // whose first object is the property holder the session was written into.
  ASSERT_TRUE(file.LoadMetaData("savegames/one.sav", size, meta));
  yarvo::services::cl_MemStream metaStream(meta, size);
  yarvo::kernel::cl_SerializeStream header;
  ASSERT_TRUE(header.Load(metaStream));
  auto* holder = yarvo::DynamicCast<yarvo::kernel::cl_PropertyHolder>(header.GetSerializeable(0));
  ASSERT_NE(holder, nullptr);
  EXPECT_STREQ(holder->GetValueString("SessionType"), "LOCALHOST");
  yarvo::services::cl_FileSerializeStream whole;
  ASSERT_TRUE(whole.Load("savegames/one.sav"));
  EXPECT_NE(yarvo::DynamicCast<cl_SimWorld>(whole.GetSerializeable(0)), nullptr);

  // Only plain names inside the savegame folder.
  for (char const* name : {"savegames/../config.ini", "/tmp/x.sav", "other/x.sav",
                           "savegames/a/b.sav", "savegames/"}) {
    cl_SmartPointer<cl_SaveGameEvent> bad = new cl_SaveGameEvent();
    bad->m_FileName = name;
    cl_LogCapture log;
    controller->ProcessEvent(*bad);
    // A refused name is reported through m_Error, as the return value would not tell.
    EXPECT_FALSE(bad->m_Error.IsEmpty()) << name;
  }
  controller->DeleteWorld();
  cl_SmartPointer<cl_SaveGameEvent> empty = new cl_SaveGameEvent();
  empty->m_FileName = "savegames/two.sav";
  // The name is a good one this time; the save fails because there is no world left.
  controller->ProcessEvent(*empty);
  EXPECT_STREQ(empty->m_Error.GetBuffer(), "@LKeine Welt zum speichern gefunden.");
}

TEST_F(LockstepTest, CommandLoggingPostsTheSnapshotAndNamesTheStore) {
  cl_BareGame game;
  auto controller = Start(game);
  game.m_Events.clear();
  EXPECT_FALSE(controller->StartCommandLogging(nullptr));
  for (char const* bad : {"../up", "a/b", "", ".hidden"}) {
    cl_LogCapture log;
    EXPECT_FALSE(controller->StartCommandLogging(bad)) << bad;
  }
  // The refused names must not have posted a snapshot either.
  EXPECT_TRUE(game.m_Events.empty());
  // The extension given is replaced: "match3.sav" leads to the snapshot "match3.snp" and the
  // command store "match3.rec".
  EXPECT_TRUE(controller->StartCommandLogging("match3.sav"));
  ASSERT_EQ(game.m_Events.size(), 1u);
  auto* snapshot = yarvo::DynamicCast<cl_SaveGameEvent>(game.m_Events[0].Get());
  ASSERT_NE(snapshot, nullptr);
  EXPECT_STREQ(snapshot->m_FileName.GetBuffer(), "savegames/match3.snp");
  ASSERT_TRUE(snapshot->m_spHeader);
  EXPECT_EQ(snapshot->m_spHeader->GetValueInt("RECORD"), 1);
  EXPECT_TRUE(controller->GetDispatcher()->HasCommandStore());
  EXPECT_STREQ(controller->GetDispatcher()->GetCommandStore(), "match3.rec");
  // StartCommandLogging only posts the save event; the snapshot file is written when the
  // controller gets that event.
  game.Deliver(*controller);
  EXPECT_TRUE(fs::exists(m_User / "savegames" / "match3.snp"));
}

TEST_F(LockstepTest, EnableRestartsTheClocksAndDropsPendingFrames) {
  cl_BareGame game;
  auto controller = Start(game);
  controller->Idle(0.35f);
  // 0.35 s holds three whole frames of 0.1 s. None of them has run, as the physics events were not
  // delivered.
  EXPECT_EQ(controller->GetPendingFrameCount(), 3);
  // Moved away from zero so that the reset by Enable can be seen.
  controller->GetWorld()->SetTimeIndex(4.0f);
  controller->Enable(0);
  EXPECT_EQ(controller->GetPendingFrameCount(), 0);
  EXPECT_EQ(controller->GetSimulationTime(), 0.0f);
  EXPECT_EQ(controller->GetDispatcher()->GetSimulationTime(), 0.0f);
  EXPECT_EQ(controller->GetWorld()->GetTimeIndex(), 0.0f);
  EXPECT_EQ(controller->GetValueInt("WorldReady"), 1);
  EXPECT_TRUE(controller->DeleteWorld());
  EXPECT_EQ(controller->GetValueInt("WorldReady"), 0);
  // The second call finds no world to delete and says so.
  EXPECT_FALSE(controller->DeleteWorld());
  cl_SmartPointer<cl_SimFrameCommand> frame = new cl_SimFrameCommand(1, 0.0f, 0.1f);
  EXPECT_FALSE(controller->ProcessFrameCommand(*frame));
}

// A saved world carries the frame it reached; loaded into a fresh controller it goes on from its
// own clock and that frame, as the game never saved does; a new world leaves the clocks alone.
TEST_F(LockstepTest, ALoadedWorldGoesOnFromItsOwnClockAndFrame) {
  cl_BareGame game;
  auto controller = Start(game);
  for (int turn = 0; turn < 25; ++turn) {
    game.Turn(*controller, 0.1f);
  }
  float const time = controller->GetWorld()->GetTimeIndex();
  int const next = controller->GetDispatcher()->GetNextFrameID();
  // Some 25 frames are expected from 25 turns of 0.1 s; the loose bound allows for rounding in the
  // summed time.
  ASSERT_GT(next, 20);
  cl_SmartPointer<cl_SaveGameEvent> save = new cl_SaveGameEvent();
  save->m_FileName = "savegames/clock.sav";
  controller->ProcessEvent(*save);
  ASSERT_TRUE(save->m_Error.IsEmpty());
  EXPECT_EQ(controller->GetWorld()->GetProperty("NextFrameID"), nullptr)
      << "the mark stays in the savegame";

  cl_BareGame fresh;
  auto resumed = Start(fresh);
  yarvo::services::cl_FileSerializeStream file;
  ASSERT_TRUE(file.Load("savegames/clock.sav"));
  auto* loaded = yarvo::DynamicCast<cl_SimWorld>(file.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  resumed->AttachWorld(*loaded);
  // Compared exactly, not nearly: a clock that came back slightly rounded would give later frames
  // other times than the unsaved game has.
  EXPECT_EQ(resumed->GetSimulationTime(), time);
  EXPECT_EQ(resumed->GetDispatcher()->GetSimulationTime(), time);
  EXPECT_EQ(resumed->GetDispatcher()->GetNextFrameID(), next);
  // Attaching has used up the mark and removed it, so the world's properties are again those of
  // the world never saved.
  EXPECT_EQ(loaded->GetProperty("NextFrameID"), nullptr);
  // The next frame is the one the game never saved runs next (turns of half a frame make at
  // most one frame each).
  while (resumed->GetDispatcher()->GetNextFrameID() == next) fresh.Turn(*resumed, 0.05f);
  while (controller->GetDispatcher()->GetNextFrameID() == next) game.Turn(*controller, 0.05f);
  EXPECT_EQ(resumed->GetDispatcher()->GetNextFrameID(), next + 1);
  EXPECT_EQ(loaded->GetTimeIndex(), controller->GetWorld()->GetTimeIndex());

  cl_SmartPointer<cl_SimWorld> empty = new cl_SimWorld();
  empty->Init();
  resumed->AttachWorld(*empty);
  // A world without the mark leaves the dispatcher's numbering where it was.
  EXPECT_EQ(resumed->GetDispatcher()->GetNextFrameID(), next + 1);
  EXPECT_EQ(resumed->GetSimulationTime(), controller->GetSimulationTime());
}

// Frames the dispatcher has sent ahead but the world has not run are not in the savegame: it
// carries the frame after the last one the world ran, so the loaded game numbers the frames of its
// clock as the game never saved did.
TEST_F(LockstepTest, ASavegameCarriesTheFrameAfterTheLastOneTheWorldRan) {
  cl_BareGame game;
  auto controller = Start(game);
  for (int turn = 0; turn < 5; ++turn) game.Turn(*controller, 0.1f);
  // Idle alone, where Turn would also let the world run the frames.
  controller->Idle(0.35f);  // sends frames whose physics events are not handled yet
  int const pending = controller->GetPendingFrameCount();
  // With nothing pending, the numbers compared below would be equal anyway and the test would show
  // nothing.
  ASSERT_GT(pending, 0);
  int const sent = controller->GetDispatcher()->GetNextFrameID();
  cl_SmartPointer<cl_SaveGameEvent> save = new cl_SaveGameEvent();
  save->m_FileName = "savegames/ahead.sav";
  controller->ProcessEvent(*save);
  ASSERT_TRUE(save->m_Error.IsEmpty());

  cl_BareGame fresh;
  auto resumed = Start(fresh);
  yarvo::services::cl_FileSerializeStream file;
  ASSERT_TRUE(file.Load("savegames/ahead.sav"));
  auto* loaded = yarvo::DynamicCast<cl_SimWorld>(file.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  resumed->AttachWorld(*loaded);
  // If five frames have run and three more were sent, the dispatcher stands at 8 and the savegame
  // must say 8 - 3 = 5.
  EXPECT_EQ(resumed->GetDispatcher()->GetNextFrameID(), sent - pending);
  EXPECT_EQ(resumed->GetSimulationTime(), controller->GetWorld()->GetTimeIndex());
}

// Objects that count how many of them live, to see who let go of them.
int g_LiveCounted = 0;
// Constructor and destructor move the counter, so it is back at zero once the last reference is
// gone.
struct cl_CountedFrame : cl_SimFrameCommand {
  cl_CountedFrame() : cl_SimFrameCommand(1, 0.0f, 0.1f) { ++g_LiveCounted; }
  ~cl_CountedFrame() override { --g_LiveCounted; }
};
struct cl_CountedEvent : cl_SaveGameEvent {  // never a net event: always refused
  cl_CountedEvent() { ++g_LiveCounted; }
  ~cl_CountedEvent() override { --g_LiveCounted; }
};

TEST_F(LockstepTest, WhatAnEntryPointRefusesIsReleasedNeverLeaked) {
  struct {
    char const* what;
    bool withWorld;
    bool withDispatcher;
    // Each call passes an object made with a bare new that no smart pointer holds. The entry point
    // has to release it even when it refuses, or the count stays at 1.
    std::function<bool(cl_SimulationController&)> call;
  } const cases[] = {
      {"a frame without a world", false, true,
       [](auto& c) { return c.ProcessFrameCommand(*new cl_CountedFrame()); }},
      {"an event off the net list", true, true,
       [](auto& c) { return c.DispatchNetEvent(*new cl_CountedEvent()); }},
      {"an event without a dispatcher", true, false,
       [](auto& c) { return c.DispatchNetEvent(*new cl_CountedEvent()); }},
  };
  for (auto const& c : cases) {
    cl_BareGame game;
    // A controller that was never initialised stands for the case without a dispatcher.
    auto controller = c.withDispatcher
                          ? Start(game)
                          : cl_SmartPointer<cl_SimulationController>(new cl_SimulationController());
    if (!c.withWorld && controller->GetWorld()) controller->DeleteWorld();
    // Reset for each case, so that an object leaked by one is not blamed on the next.
    g_LiveCounted = 0;
    EXPECT_FALSE(c.call(*controller)) << c.what;
    EXPECT_EQ(g_LiveCounted, 0) << c.what;
  }
}

// ---- world commands and the key property

cl_SmartPointer<cl_SimCommand> Delete(int id) {
  // Built from the generic command and its properties. Objects get their IDs in the order of
  // creation, which is why the scripts below can name them by fixed numbers.
  cl_SmartPointer<cl_SimCommand> command = new cl_SimCommand();
  command->SetValueString("Type", "DelObj");
  command->SetValueInt("ID", id);
  return command;
}

// Commands issued before the frame of that number is closed.
struct st_Scripted {
  int frame;
  std::function<cl_SmartPointer<cl_SimCommand>()> make;
};

// The steps must stay sorted by frame, since RunScript walks them with a single index. Walkers a,
// b and c become objects 1, 2 and 3; 3 is therefore not addressed before frame 5 has created it,
// and 2 not after frame 20 has deleted it.
std::vector<st_Scripted> Script() {
  return {
      {0, [] { return CreateWalker("a", 1.0f); }}, {0, [] { return CreateWalker("b", -4.0f); }},
      {2, [] { return Move(1, 30.0f, 10.0f); }},   {2, [] { return Move(2, -8.0f, 2.0f); }},
      {5, [] { return CreateWalker("c", 7.5f); }}, {9, [] { return Move(3, 100.0f, -3.0f); }},
      {14, [] { return Move(1, 0.0f, 0.0f); }},    {20, [] { return Delete(2); }},
      {26, [] { return Move(3, 5.0f, 5.0f); }},
  };
}

// Runs the script at `turnsPerSecond` until `frames` frames have run; the world's bytes.
std::vector<unsigned char> RunScript(LockstepTest& test, float turnsPerSecond, int frames) {
  cl_BareGame game;
  auto controller = test.Start(game);
  controller->SetValueFloat("FixedFrameRate", turnsPerSecond);
  // The same seed for each run, so that the turn rate is the one thing that differs.
  controller->GetWorld()->SetRandomSeed(1234);
  std::vector<st_Scripted> const script = Script();
  size_t next = 0;
  // The limit on turns ends the loop should frames stop coming. Forty frames are 4 s of
  // simulation: about 240 turns at 60 a second and 52 at 13.
  for (int turn = 0; turn < 10000 && controller->GetDispatcher()->GetNextFrameID() < frames;
       ++turn) {
    int const open = controller->GetDispatcher()->GetNextFrameID();
    // Commands are issued while their frame is still open. At 60 and 13 turns a second a turn
    // lasts about 0.017 s and 0.077 s, both shorter than a frame of 0.1 s, so a turn closes one
    // frame at most and no frame number is skipped. A rate below 10 would let commands slip into
    // later frames.
    while (next < script.size() && script[next].frame <= open) {
      EXPECT_TRUE(controller->ProcessCommand(*script[next].make()));
      ++next;
    }
    game.Turn(*controller, 0.25f);  // the real time does not matter at a fixed rate
  }
  EXPECT_EQ(controller->GetDispatcher()->GetNextFrameID(), frames);
  // Three walkers were created and one deleted.
  EXPECT_EQ(controller->GetWorld()->GetObjectCount(), 2);
  auto bytes = WorldBytes(*controller->GetWorld());
  controller->Exit();  // the next game's world takes the core node "\\World"
  return bytes;
}

TEST_F(LockstepTest, TheTurnRateDoesNotChangeWhatTheWorldBecomes) {
  auto const fast = RunScript(*this, 60.0f, 40);
  auto const slow = RunScript(*this, 13.0f, 40);
  // Compared separately, so that a failure tells whether the length or just the content differs.
  EXPECT_EQ(fast.size(), slow.size());
  EXPECT_TRUE(fast == slow);
}

TEST_F(LockstepTest, WorldCommandsThroughTheRelayDoWhatTheyDoWithDispatchingOff) {
  auto run = [&](bool dispatching) -> std::vector<unsigned char> {
    cl_BareGame game;
    auto controller = Start(game);
    controller->EnableCommandDispatching(dispatching);
    controller->ProcessCommand(*CreateWalker("a", 2.0f));
    controller->ProcessCommand(*CreateWalker("b", 3.0f));
    // With the dispatching on, the commands wait for their frame; this turn runs it, so that
    // walker 1 exists before it is deleted.
    game.Turn(*controller, 0.1f);
    controller->ProcessCommand(*Delete(1));
    game.Turn(*controller, 0.1f);
    cl_SimWorld* world = controller->GetWorld();
    EXPECT_EQ(world->GetObjectCount(), 1);
    // Deleting object 1 must not renumber the others: b is still found under 2.
    cl_SimObject* b = world->GetObjectByID(2);
    EXPECT_NE(b, nullptr);
    // EXPECT_NE does not stop the test, and the ASSERT form cannot be used in a lambda that
    // returns a value, so the pointer is checked again before use.
    if (b) {
      EXPECT_STREQ(b->GetName(), "b");
    }
    // The bytes are taken before Exit.
    auto bytes = WorldBytes(*world);
    controller->Exit();
    return bytes;
  };
  EXPECT_TRUE(run(true) == run(false));
}

}  // namespace
}  // namespace lockstep
