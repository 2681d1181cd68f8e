// The game's start-up and shut-down order, headless starts, the main loop and its states.
#include "GameFixture.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "playcore/GameState.h"
#include "playcore/WindowManager.h"

namespace gametest {

using yarvo::kernel::cl_Core;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_WARNING;
namespace frame = yarvo::shellkit::testing;

// The trace is switched on before Start, so it covers the start-up, the loop and the shut-down in
// one list. The nodes are looked up in the m_Started hook because they exist only while the game
// lives; after Start returns the game's node is already gone.
TEST_F(GameTest, StartsAndEndsInItsOrder) {
  trace::EnableTrace(true);
  cl_LogCapture log;
  bool secondInit = true;
  std::vector<std::string> nodes;
  g_Hooks.m_Started = [&](cl_TestGame& game) {
    // A repeated InitGame inside a running start has to be refused. The flag begins as true, so
    // the check also fails if the hook never ran.
    secondInit = game.InitGame(nullptr);
    for (char const* path :
         {"\\Application\\Game", "\\Renderer\\MainCam", "\\windowmanager", "\\SoundSystem",
          "\\ScriptMgr", "\\Console", "\\Settings", "\\Application\\Game\\EventDispatcher",
          "\\Application\\Game\\Illustrator"}) {
      // Found paths are kept in the order asked for, so a failing comparison shows which node is
      // absent.
      if (cl_Core::GetInstance()->FindNode(path)) nodes.push_back(path);
    }
  };
  g_Hooks.m_Turn = [](cl_TestGame&, int turn) {
    if (turn == 1) frame::PushWindowMessage(frame::EN_TESTMSG_CLOSE);
  };
  EXPECT_EQ(Start(), 0);

  EXPECT_FALSE(secondInit);
  EXPECT_EQ(nodes,
            (std::vector<std::string>{
                "\\Application\\Game", "\\Renderer\\MainCam", "\\windowmanager", "\\SoundSystem",
                "\\ScriptMgr", "\\Console", "\\Settings", "\\Application\\Game\\EventDispatcher",
                "\\Application\\Game\\Illustrator"}));
  // The modules detach in exactly the reverse order of their attachment, and the first three
  // libraries leave in reverse order too. The class that cannot be created leaves no "Attach" line
  // between SpeechCtrl and InputCtrl or anywhere else.
  std::vector<std::string> const expected = {
      "InitLib drawcore", "InitLib playcore", "InitLib renderer", "FileSystem",
      "Register \\Settings", "Register \\Application\\Game", "Register \\Console",
      "Register \\LogSystem", "ResourceMgr", "Register \\ScriptMgr", "Register \\Database",
      "Attach ScriptCtrl", "Enable ScriptCtrl 16", "Attach RenderCtrl", "Enable RenderCtrl 0",
      "Attach RenderSetupCtrl", "Enable RenderSetupCtrl 0", "Attach AIDCtrl", "Enable AIDCtrl 1",
      "Register \\DeviceManager", "Register \\Renderer", "Register \\Renderer\\MainCam",
      "Register \\windowmanager", "Register \\SoundSystem", "Attach SoundCtrl",
      "Enable SoundCtrl 0", "Attach MusicCtrl", "Enable MusicCtrl 0", "Attach SpeechCtrl",
      "Enable SpeechCtrl 0", "Attach InputCtrl", "Enable InputCtrl 3", "Attach WinRenderCtrl",
      "Enable WinRenderCtrl 2", "Attach Illustrator", "Enable Illustrator 0",
      "Register \\FilterManager",
      // shut-down
      "Detach Illustrator", "Detach WinRenderCtrl", "Detach InputCtrl", "Detach SpeechCtrl",
      "Detach MusicCtrl", "Detach SoundCtrl", "Detach AIDCtrl", "Detach RenderSetupCtrl",
      "Detach RenderCtrl", "Detach ScriptCtrl", "ExitLib renderer", "ExitLib playcore",
      "ExitLib drawcore", "ExitLib shellkit", "ExitLib services", "ExitLib kernel"};
  // Comparing whole lists means that an added, dropped or moved step fails here; a deliberate
  // change of the order has to be entered in the list above.
  EXPECT_EQ(trace::Trace(), expected);
  // An unknown module class is logged and skipped; without a network the game still runs.
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_ERROR, "Game module creation failed: cl_SoundAndMusicCtrl"));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "#W i_Game : Network"));
  // The close injected in turn 1 ends the loop with turn 2; idle events reached the modules.
  EXPECT_NE(std::find(ModuleLog().begin(), ModuleLog().end(), "SpeechCtrl Idle"),
            ModuleLog().end());
  EXPECT_EQ(cl_Core::GetInstance()->FindNode("\\Application\\Game"), nullptr);
  EXPECT_EQ(yarvo::playcore::cl_WindowManager::PeekInstance(), nullptr);
}

// Each run ends with a hand-made TearDown and SetUp, since the game's exit empties the class
// registry and TearDown registers the classes again. The last SetUp leaves a complete fixture for
// the TearDown that gtest calls itself.
TEST_F(GameTest, ASecondStartInOneProcessWorks) {
  for (int run = 0; run < 2; ++run) {
    int turns = 0;
    // The hook is set inside the loop because TearDown and SetUp both reset g_Hooks.
    g_Hooks.m_Turn = [&](cl_TestGame& game, int turn) {
      // Turns count from 0 and the hook runs at the start of a turn, so a quit sent in turn 2
      // gives turns 0, 1 and 2, which is 3 in all.
      turns = turn + 1;
      if (turn == 2) game.SendCustomMessage("game", "QUIT");  // no module "game": the game quits
    };
    EXPECT_EQ(Start(), 0) << run;
    EXPECT_EQ(turns, 3) << run;
    TearDown();
    SetUp();
  }
}

TEST_F(GameTest, RunsHeadlessWithoutWindowOrRendering) {
  bool window = true;
  bool renderer = true;
  // The two switches must be set in the constructor hook, which runs before InitGame; m_Started
  // would come too late to keep the window from being made.
  g_Hooks.m_Construct = [](cl_TestGame& game) {
    game.SetValueInt("NoMainWindow", 1);
    game.SetValueInt("NoRendering", 1);
  };
  g_Hooks.m_Started = [&](cl_TestGame& game) {
    window = game.HasMainWindow();
    // Without rendering the renderer still answers the simulation's questions.
    renderer =
        game.GetRenderer() != nullptr && cl_Core::GetInstance()->FindNode("\\Renderer\\MainCam");
  };
  int turns = 0;
  g_Hooks.m_Turn = [&](cl_TestGame& game, int turn) {
    turns = turn + 1;
    if (turn == 3) game.SendCustomMessage("Game", "quit");
  };
  EXPECT_EQ(Start(), 0);
  EXPECT_FALSE(window);
  EXPECT_TRUE(renderer);
  EXPECT_EQ(turns, 4);
}

// Each turn first notes the current state, then acts. The change is sent in turn 1 and shows from
// turn 2 on; the quit is sent in turn 3, and no turn 4 adds an entry.
TEST_F(GameTest, StateChangesWaitForTheNextIdleAndQuitEmptiesTheStack) {
  std::vector<std::string> states;
  std::string stateAfterChangeCommand;
  g_Hooks.m_Turn = [&](cl_TestGame& game, int turn) {
    states.push_back(game.GetGameState() ? game.GetGameState() : "-");
    if (turn == 1) {
      // Emptied here so that the count in turn 3 covers only what the modules saw from this
      // dispatch on.
      ModuleLog().clear();
      cl_SmartPointer<cl_ChangeGameStateCommand> change =
          new cl_ChangeGameStateCommand("Intro.lua");
      EXPECT_TRUE(game.DispatchCommand(*change));
      // Read straight after the dispatch: the command is accepted, yet the old state is still the
      // current one.
      stateAfterChangeCommand = game.GetGameState();
    }
    if (turn == 3) {
      // The modules saw no change command; the quit command they see as well.
      EXPECT_EQ(std::count_if(ModuleLog().begin(), ModuleLog().end(),
                              [](std::string const& line) {
                                // The log also holds "Idle" lines. A command's line carries its
                                // class name, so the word "Command" tells the two apart.
                                return line.find("Command") != std::string::npos;
                              }),
                0);
      cl_SmartPointer<cl_QuitGameCommand> quit = new cl_QuitGameCommand();
      EXPECT_TRUE(game.DispatchCommand(*quit));
      EXPECT_NE(std::find(ModuleLog().begin(), ModuleLog().end(), "SpeechCtrl cl_QuitGameCommand"),
                ModuleLog().end());
    }
  };
  std::string lua;
  // The trace is read in the ending hook, when the stack is already empty, so it includes what the
  // states' CleanUp functions wrote.
  g_Hooks.m_Ending = [&](cl_TestGame& game) {
    lua = LuaTrace();
    EXPECT_EQ(game.GetGameStateCount(), 0);
    EXPECT_FALSE(game.IsQuitRequested());  // the empty stack ended the loop
  };
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(stateAfterChangeCommand, "StartUp");
  // The quit of turn 3 pops every state at that turn's idle, and the loop ends after it.
  EXPECT_EQ(states, (std::vector<std::string>{"StartUp", "StartUp", "Intro.lua", "Intro.lua"}));
  EXPECT_NE(lua.find("StartUp.Init;"), std::string::npos);
  // Searching for both entries as one string proves that they are neighbours: the old state is
  // cleaned up before the new one starts, with nothing traced in between.
  EXPECT_NE(lua.find("StartUp.CleanUp;Intro.Init;"), std::string::npos);
  // A state's own script is cleaned up before its companion script.
  EXPECT_NE(lua.find("Intro.CleanUp;IntroPrepare.CleanUp;"), std::string::npos);
}

// Turn 0 is not recorded, so active[i] belongs to turn i + 1. The deactivation sent in turn 1 is
// first visible in turn 2, as active[1], and active[3] is turn 4, which shows that turns kept
// coming.
TEST_F(GameTest, ADeactivatedWindowStillRunsTurns) {
  std::vector<bool> active;
  g_Hooks.m_Turn = [&](cl_TestGame& game, int turn) {
    if (turn > 0) active.push_back(game.GetIsActive());
    if (turn == 1) frame::PushWindowMessage(frame::EN_TESTMSG_DEACTIVATE);
    if (turn == 4) frame::PushWindowMessage(frame::EN_TESTMSG_CLOSE);
  };
  EXPECT_EQ(Start(), 0);
  ASSERT_GE(active.size(), 4u);
  EXPECT_FALSE(active[1]);
  EXPECT_FALSE(active[3]);
}

// The first half checks names only: a bare name gains folder and extension, a name that ends in
// ".lua" does not get a second one, and "Prepare" goes before the extension. The second half runs
// a state by hand inside a started game.
TEST_F(GameTest, GameStatePathsAndScriptsWithoutSomeFunctions) {
  struct st_Case {
    char const* m_Name;
    char const* m_Path;
    char const* m_Companion;
  } const cases[] = {
      {"StartMenu", "Gamestate/StartMenu.lua", "Gamestate/StartMenuPrepare.lua"},
      {"Intro.lua", "Gamestate/Intro.lua", "Gamestate/IntroPrepare.lua"},
  };
  for (st_Case const& c : cases) {
    // The path is worked out from the name alone, so no game is needed here.
    cl_GameState state(nullptr, c.m_Name);
    EXPECT_EQ(std::string(state.GetStateName()), c.m_Path);
    EXPECT_EQ(std::string(cl_GameState::CompanionPath(state.GetStateName())), c.m_Companion);
  }
  std::string lua;
  // The start values are chosen so that a hook that never ran leaves running at false and fails
  // the test.
  bool running = false;
  bool stopped = true;
  g_Hooks.m_Started = [&](cl_TestGame& game) {
    cl_GameState menu(&game, "Menu");
    menu.Attach();
    menu.Run();  // no "Render": runs all the same
    running = menu.IsRunning();
    menu.Detach();  // no "CleanUp": scripts stopped, flag cleared
    stopped = !menu.IsRunning();
    // The global trace outlives the state's scripts, so it can still be read after Detach.
    lua = LuaTrace();
  };
  g_Hooks.m_Turn = [](cl_TestGame& game, int) { game.SendCustomMessage("Game", "quit"); };
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(running);
  EXPECT_TRUE(stopped);
  EXPECT_NE(lua.find("Menu.Init;"), std::string::npos);
}

}  // namespace gametest
