// The start screen's and the movie's hand-over to the next game state on a game without start-up
// (its states have no scripts): which input ends the screen, which names pop the state at once,
// which movie file is played, "NoSwitch", a movie that cannot play, and a key held over frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "MovieClip.h"
#include "drawcore/MoviePlayback.h"
#include "drawcore/Renderer3D.h"
#include "input/Input.h"
#include "input/Testing.h"
#include "kernel/Core.h"
#include "kernel/SingletonManager.h"
#include "orvelii/HelloController.h"
#include "orvelii/MovePlayController.h"
#include "os/Testing.h"
#include "playcore/GameEvent.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace startscreentest {
namespace {

namespace fs = std::filesystem;
namespace input = yarvo::platform::input;
using yarvo::cl_SmartPointer;
using yarvo::orvelii::cl_HelloController;
using yarvo::orvelii::cl_MovePlayController;
using yarvo::shellkit::cl_DeviceConstants;

// A game whose state changes a test can carry out as the next idle would.
class cl_StateGame : public lockstep::cl_BareGame {
 public:
  using i_Game::DoIdle;
  // The state names from the top down, as far as popping shows them.
  std::string Top() { return GetGameState() ? GetGameState() : ""; }
};

// Each test starts on a private folder with one playable clip, a fixed clock, fresh input and
// window state, and a game whose states are "Logo" with "Intro" on top. The two table tests call
// TearDown and SetUp again for every row, so both must work repeatedly within one test.
class StartScreenMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test programs running at the same time from deleting
    // each other's clip.
    m_Root = fs::temp_directory_path() / ("orvelii-movie-" + std::to_string(getpid()));
    fs::create_directories(m_Root / "Movies");
    // This is the one movie file that exists under the root. "Movies/Missing.ogv" must stay
    // absent, as the hand-over test counts on it being unplayable.
    ASSERT_TRUE(yarvo::platform::movie::fixtures::WriteClip((m_Root / "Movies/Intro.ogv").string(),
                                                            16, 16, 2, 8));
    // The file system is a singleton that an earlier test may have set up with another root, so it
    // is dropped before Init names this one.
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                                    m_Root.c_str()));
    setenv("ORVELII_HEADLESS", "1", 1);
    // With the clock pinned, real time passing during a slow run does not reach code that reads
    // the platform clock. TearDown switches back to the real one.
    yarvo::platform::os::testing::SetClock(1000'000'000'000LL);
    input::testing::Reset();
    yarvo::platform::window::testing::Reset();
    yarvo::platform::window::Start();
    ASSERT_TRUE(input::Open());
    m_spGame = new cl_StateGame();
    // Two states tell the outcomes apart: popping "Intro" leaves "Logo" with a count of 1, while
    // replacing "Intro" leaves the new name with a count of 2.
    m_spGame->PushGameState("Logo");
    m_spGame->PushGameState("Intro");
  }
  void TearDown() override {
    // A state holds its game: popping them all lets the game go with the test's reference.
    for (int n = m_spGame ? m_spGame->GetGameStateCount() : 0; n > 0; --n) m_spGame->PopGameState();
    // By now the states no longer hold the game, so dropping this reference frees it before the
    // input and window it ran on are reset.
    m_spGame = nullptr;
    input::testing::Reset();
    yarvo::platform::window::testing::Reset();
    yarvo::platform::os::testing::UseRealClock();
    unsetenv("ORVELII_HEADLESS");
    yarvo::services::cl_FileSystem::DestroyInstance();
    // The folder goes last, after the game and the file system rooted in it have been let go.
    fs::remove_all(m_Root);
  }
  // An input event of a device of that class.
  static cl_SmartPointer<yarvo::playcore::cl_InputEvent> Event(
      int deviceClass, yarvo::shellkit::EN_DEVICE_EVENTTYPE type) {
    cl_SmartPointer<yarvo::playcore::cl_InputEvent> event = new yarvo::playcore::cl_InputEvent();
    event->m_spDevice = new yarvo::shellkit::cl_Device();
    event->m_spDevice->SetDeviceClass(deviceClass);
    event->m_EventType = type;
    return event;
  }
  // Returns a movie controller that is initialised and enabled. A null file or next leaves that
  // property unset, which is a different case from an empty text. The properties are set before
  // Enable, which is where playback starts.
  cl_SmartPointer<cl_MovePlayController> Movie(char const* file, bool noSwitch, char const* next) {
    cl_SmartPointer<cl_MovePlayController> movie = new cl_MovePlayController();
    EXPECT_TRUE(movie->Init(m_spGame));
    if (file) movie->SetValueString("FileName", file);
    // The value is 0 on purpose: the presence of "NoSwitch" is what counts, so even 0 keeps the
    // state from changing.
    if (noSwitch) movie->SetValueInt("NoSwitch", 0);
    if (next) movie->SetValueString("NextGameState", next);
    // Enable succeeds even for a missing file. That the movie cannot play shows at the first Idle
    // instead.
    EXPECT_TRUE(movie->Enable(0));
    return movie;
  }

  fs::path m_Root;
  cl_SmartPointer<cl_StateGame> m_spGame;
};

// The offset is (screen - size) / 2 as an integer division. For 1280 and 1024 it is 256 / 2 = 128,
// and for 800 it is -224 / 2 = -112. For 1023 it is -1 / 2, which must give 0; a right shift or
// rounding down would give -1.
TEST(StartScreenRules, ThePictureStandsCentredWithHalvesTowardZero) {
  struct st_Case {
    int m_Screen, m_Size, m_At;
  } const cases[] = {{1280, 1024, 128}, {1024, 1024, 0}, {1025, 1024, 0}, {1023, 1024, 0},
                     {800, 1024, -112}, {768, 768, 0},   {1080, 768, 156}};
  for (st_Case const& c : cases)
    EXPECT_EQ(cl_HelloController::CentredAt(c.m_Screen, c.m_Size), c.m_At) << c.m_Screen;
}

// A mouse press or movement leaves the screen up; a mouse release, or a key going down or up, ends
// it. "Game" in any letter case pops "Intro" at once, and the next idle replaces "Logo", giving a
// count of 1. Another name such as "Menu" waits for the idle and replaces "Intro", so the count
// stays 2.
TEST_F(StartScreenMovieTest, TheStartScreenEndsOnAKeyOrAReleaseAndGameIsEnteredAfresh) {
  using yarvo::shellkit::EN_DEVICE_BUTTONPRESSED;
  using yarvo::shellkit::EN_DEVICE_BUTTONRELEASED;
  using yarvo::shellkit::EN_DEVICE_MOVEMENT;
  struct st_Case {
    int m_Device;
    yarvo::shellkit::EN_DEVICE_EVENTTYPE m_Type;
    char const* m_Next;
    char const* m_TopAtOnce;  // after the event
    char const* m_TopAfter;   // after the next idle
    int m_Count;              // states after the next idle
  } const cases[] = {
      {cl_DeviceConstants::DEVICEMOUSE, EN_DEVICE_BUTTONPRESSED, "Game", "Intro", "Intro", 2},
      {cl_DeviceConstants::DEVICEMOUSE, EN_DEVICE_MOVEMENT, "Game", "Intro", "Intro", 2},
      {cl_DeviceConstants::DEVICEMOUSE, EN_DEVICE_BUTTONRELEASED, "game", "Logo", "Game", 1},
      {cl_DeviceConstants::DEVICEKEYBOARD, EN_DEVICE_BUTTONPRESSED, "GAME", "Logo", "Game", 1},
      {cl_DeviceConstants::DEVICEKEYBOARD, EN_DEVICE_BUTTONRELEASED, "Menu", "Intro", "Menu", 2},
  };
  for (st_Case const& c : cases) {
    // A row that ends the screen changes the state stack, so every row starts from a new game. The
    // first pass discards what the framework's own SetUp built.
    TearDown();
    SetUp();
    cl_SmartPointer<cl_HelloController> hello = new cl_HelloController();
    ASSERT_TRUE(hello->Init(m_spGame));
    hello->SetValueString("NextGameState", c.m_Next);
    cl_SmartPointer<yarvo::playcore::cl_InputEvent> event = Event(c.m_Device, c.m_Type);
    // The event is consumed even in the rows where it does not end the screen.
    EXPECT_EQ(hello->InputEvent(event), yarvo::playcore::EVENT_CONSUMED);
    EXPECT_EQ(m_spGame->Top(), c.m_TopAtOnce) << c.m_Next << " " << c.m_Type;
    // A requested state change is only pending until the game idles, hence one check of the top
    // state before this call and one after.
    m_spGame->DoIdle(0.0f);
    EXPECT_EQ(m_spGame->Top(), c.m_TopAfter) << c.m_Next << " " << c.m_Type;
    EXPECT_EQ(m_spGame->GetGameStateCount(), c.m_Count) << c.m_Next << " " << c.m_Type;
    EXPECT_TRUE(hello->Exit());
  }
}

// No renderer is started here, so Init succeeds but Enable has nothing to show its picture on.
// Init and Exit must pair up: a second Init or a second Exit is refused with false.
TEST_F(StartScreenMovieTest, AStartScreenWithoutARenderersLayerIsNotEnabled) {
  cl_SmartPointer<cl_HelloController> hello = new cl_HelloController();
  ASSERT_TRUE(hello->Init(m_spGame));
  EXPECT_FALSE(hello->Init(m_spGame));
  EXPECT_FALSE(hello->Enable(0));
  EXPECT_EQ(hello->GetSprite(), nullptr);
  EXPECT_TRUE(hello->Exit());
  EXPECT_FALSE(hello->Exit());
}

// The two property names differ in one letter's case and are kept apart. With both set, "FileName"
// wins; with neither, the result is empty.
TEST_F(StartScreenMovieTest, TheMovieFileIsFileNameElseFilename) {
  struct st_Case {
    char const* m_FileName;
    char const* m_Filename;
    char const* m_Played;
  } const cases[] = {{"a.ogv", nullptr, "a.ogv"},
                     {nullptr, "b.ogv", "b.ogv"},
                     {"a.ogv", "b.ogv", "a.ogv"},
                     {nullptr, nullptr, ""}};
  for (st_Case const& c : cases) {
    // No Init is needed, as the file name is worked out from the properties alone.
    cl_MovePlayController movie;
    if (c.m_FileName) movie.SetValueString("FileName", c.m_FileName);
    if (c.m_Filename) movie.SetValueString("Filename", c.m_Filename);
    yarvo::kernel::cl_String const file = movie.GetMovieFile();
    // An empty string may have a null buffer, which is turned into "" so that the comparison with
    // the last row holds.
    EXPECT_STREQ(file.GetBuffer() ? file.GetBuffer() : "", c.m_Played);
  }
}

// Without a next state the movie pops its own, leaving "Logo" and a count of 1. With "Menu" it
// replaces "Intro", so the count stays 2. "NoSwitch" overrides the next state and sets "Finished"
// instead. The path starting with ".." counts as unplayable too, although a clip of that name lies
// inside the root.
TEST_F(StartScreenMovieTest, TheMovieHandsOverAtItsEnd) {
  struct st_Case {
    char const* m_File;
    bool m_NoSwitch;
    char const* m_Next;
    char const* m_Top;  // after the next idle
    int m_Count;
    // Whether the "Finished" property exists at all afterwards, not its value.
    bool m_Finished;
  } const cases[] = {
      // A file that cannot play ends at the first idle frame.
      {"Movies/Missing.ogv", false, nullptr, "Logo", 1, false},
      {"Movies/Missing.ogv", false, "Menu", "Menu", 2, false},
      {"Movies/Missing.ogv", true, "Menu", "Intro", 2, true},
      {nullptr, false, nullptr, "Logo", 1, false},
      {"../Movies/Intro.ogv", false, nullptr, "Logo", 1, false},
  };
  for (st_Case const& c : cases) {
    TearDown();
    SetUp();
    cl_SmartPointer<cl_MovePlayController> movie = Movie(c.m_File, c.m_NoSwitch, c.m_Next);
    EXPECT_EQ(movie->Idle(0.1f), yarvo::playcore::EVENT_CONSUMED);
    m_spGame->DoIdle(0.0f);
    EXPECT_EQ(m_spGame->Top(), c.m_Top) << (c.m_File ? c.m_File : "none");
    EXPECT_EQ(m_spGame->GetGameStateCount(), c.m_Count);
    int finished = 0;
    // This form of GetValueInt returns whether the property was found and writes the value to its
    // second argument, so the value is checked only in the row that sets it.
    EXPECT_EQ(movie->GetValueInt("Finished", finished), c.m_Finished);
    if (c.m_Finished) {
      EXPECT_EQ(finished, 1);
    }
    EXPECT_TRUE(movie->Exit());
  }
}

// "NoSwitch" keeps the state in place, so the end shows in "Finished" and in Idle's result:
// EVENT_NOT_HANDLED while the movie goes on, EVENT_CONSUMED on the frame that ends it.
TEST_F(StartScreenMovieTest, AHeldKeyEndsTheMovieWhenReleasedWhileTheLoopRunsOn) {
  cl_SmartPointer<cl_MovePlayController> movie = Movie("Movies/Intro.ogv", true, nullptr);
  ASSERT_NE(movie->GetPlayback(), nullptr);
  ASSERT_TRUE(movie->GetPlayback()->IsPlaybackRunning());
  EXPECT_EQ(movie->Idle(0.1f), yarvo::playcore::EVENT_NOT_HANDLED);
  input::testing::Key(57, true);
  // Several frames with the key down show that neither the press nor its repetition ends the
  // movie; it just waits for the release.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(movie->Idle(0.1f), yarvo::playcore::EVENT_NOT_HANDLED);
    EXPECT_TRUE(movie->IsWaitingForRelease());
    EXPECT_FALSE(movie->GetProperty("Finished"));
  }
  input::testing::Key(57, false);
  EXPECT_EQ(movie->Idle(0.1f), yarvo::playcore::EVENT_CONSUMED);
  EXPECT_EQ(movie->GetValueInt("Finished"), 1);
  // Ending stops the playback but keeps the object; Exit is what lets it go, as the last check
  // shows.
  EXPECT_FALSE(movie->GetPlayback()->IsPlaybackRunning());
  // A mouse button counts as a key.
  movie->RemoveProperty("Finished");
  input::testing::MouseButton(0, true);
  // Playback has already stopped here, yet the frame with the button down still reports
  // EVENT_NOT_HANDLED, and the release is what ends it again.
  EXPECT_EQ(movie->Idle(0.1f), yarvo::playcore::EVENT_NOT_HANDLED);
  input::testing::MouseButton(0, false);
  EXPECT_EQ(movie->Idle(0.1f), yarvo::playcore::EVENT_CONSUMED);
  EXPECT_TRUE(movie->Exit());
  EXPECT_EQ(movie->GetPlayback(), nullptr);
}

// Takes the devices' reports as the application does; the test only needs their handling on.
class cl_Receiver : public yarvo::shellkit::cl_DeviceInputEvent {
 public:
  void OnMovement(yarvo::shellkit::cl_DeviceInput*, yarvo::shellkit::cl_Device*, bool, int,
                  int) override {}
  void OnButtonPressed(yarvo::shellkit::cl_DeviceInput*, yarvo::shellkit::cl_Device*, bool, int,
                       int) override {}
  void OnButtonReleased(yarvo::shellkit::cl_DeviceInput*, yarvo::shellkit::cl_Device*, bool, int,
                        int) override {}
};

// Leaving the movie gives the screen back to the game (the renderer restored after the video,
// with 1) and starts the input devices' event handling again, which the movie suspended.
TEST_F(StartScreenMovieTest, ExitRestoresTheScreenAndStartsTheInputAgain) {
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  yarvo::platform::renderer::InitLib(*core);
  yarvo::drawcore::i_Renderer3D* renderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(
      yarvo::platform::renderer::kRendererClassName);
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(renderer->Init(640, 480, 2, false, "1", 0));
  // The renderer is registered before the movie is created, so that it can be found in the node
  // tree by then.
  core->RegisterNode(*renderer, "\\Renderer");
  yarvo::shellkit::cl_DeviceManager* devices = yarvo::shellkit::cl_DeviceManager::GetInstance();
  yarvo::shellkit::cl_DeviceInitSettings settings;
  settings.m_PollInterval = 25;  // polled devices: their handling is the timer's, readable here
  ASSERT_TRUE(devices->Init(settings));
  yarvo::shellkit::cl_Device* mouse = devices->GetMouse();
  ASSERT_NE(mouse, nullptr);
  // The mouse is given the address of this local object, so the devices have to be shut down
  // before the test returns.
  cl_Receiver receiver;
  ASSERT_TRUE(mouse->SetGlobalEvent(&receiver));

  cl_SmartPointer<cl_MovePlayController> movie = Movie("Movies/Intro.ogv", true, nullptr);
  ASSERT_NE(movie->GetPlayback(), nullptr);
  // SuspendEventHandling returns whether there was running handling to stop, so false means it was
  // already suspended. The call is a probe that also changes state: it leaves the handling
  // suspended either way.
  EXPECT_FALSE(mouse->SuspendEventHandling()) << "the movie suspended it";
  namespace stand_in = yarvo::platform::renderer::testing;
  // Clearing the record here leaves just the calls that Exit makes to be counted below.
  stand_in::ClearCalls();
  EXPECT_TRUE(movie->Exit());
  EXPECT_EQ(movie->GetPlayback(), nullptr);
  int restored = 0;
  for (stand_in::st_Call const& call : stand_in::Calls()) {
    if (call.m_Kind != stand_in::EN_CALL_RESTORE_AFTER_VIDEO) continue;
    ++restored;
    EXPECT_EQ(call.m_Args, std::vector<double>{1.0});
  }
  // Exactly one restore is expected; a count of zero would otherwise slip through the loop without
  // any check.
  EXPECT_EQ(restored, 1);
  EXPECT_TRUE(mouse->SuspendEventHandling()) << "Exit started it again";
  EXPECT_FALSE(movie->Exit());

  // Take-down runs against the set-up: the devices go while the receiver still exists, and the
  // renderer leaves the node tree before it is destroyed, so the tree never refers to a deleted
  // object.
  yarvo::kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(devices);
  core->UnregisterNode(*renderer);
  yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
}

}  // namespace
}  // namespace startscreentest
