// The debug commands of the input controller in a single-player game with cheats on: what each
// one changes and shows, which act only for the pressing player, the collision map and path
// overlay on the terrain, movie capture and camera flights through the modules they drive, and
// the diplomacy window. The modules "RenderCtrl", "ScreenShotSaver" and "CameraDrive" are small
// probes of this test's own under those names.
#include <fstream>
#include <functional>
#include <string>

#include "HudDouble.h"
#include "InputFixture.h"
#include "World3DFixture.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelii/DiplomacyView.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/TextSystem.h"
#include "playcore/WindowManager.h"
#include "renderer/Testing.h"
#include "services/Variant.h"

namespace inputtest {
namespace {

using huddouble::cl_HudDouble;
using orvelgameobjects::cl_HUDGameEvent;
using orvelgameobjects::cl_Settlement;
using rendertest = platform::renderer::testing::en_Call;

// A module that only holds the properties the controller sets.
class cl_ProbeModule : public playcore::cl_GameModule {};

// Commands reach the controller in two ways: as a local key through Press and PressWith, or as a
// remote command through Run and ProcessCommand. Their effects are read from the world and from
// the system messages that the HUD double records, which TakeMessages hands out and clears.
class DebugCommands : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    playcore::cl_TextSystem::GetInstance()->SetParser(new orvelgameobjects::cl_OrvelTextParser());
    m_spHud = cl_HudDouble::Attach(*m_spGame);
    m_spSelection = new kernel::cl_CoreNode();
    m_spSelection->SetName("Selection");
    // Tests link an object to this node to make it the selection that "take over" and "follow" act
    // on.
    m_spHud->AddChild(*m_spSelection);
    // With false, cheats pressed as local keys still work, but a received remote command has no
    // effect. Tests that expect Run or ProcessCommand to change something call EnableCheats(true)
    // first.
    EnableCheats(false);
  }
  void TearDown() override {
    // The flag is static and outlives the world, so a test that ended with total control on would
    // pass it to the next one.
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    // The text system is reached through a singleton, so the parser set in SetUp has to be taken
    // out again here.
    playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
    m_spSelection = nullptr;
    m_spHud = nullptr;
    InputFixture::TearDown();
  }

  // The system messages shown since the last call: each one's text and arguments.
  struct st_Message {
    std::string m_Text;
    std::vector<services::cl_Variant> m_Params;
  };
  std::vector<st_Message> TakeMessages() {
    std::vector<st_Message> out;
    for (auto const& event : m_spHud->m_Events) {
      // Other event types are left out of the result, yet they are cleared with the rest below. A
      // test that needs them has to read m_Events before it calls this.
      if (event->m_Type != cl_HUDGameEvent::EN_TYPE_SYSTEMMESSAGE) continue;
      auto* text = yarvo::DynamicCast<playcore::i_TextObject>(event->m_spObject.Get());
      if (text) out.push_back({text->GetLocalizedText().ToUtf8().GetBuffer(), text->GetParams()});
    }
    m_spHud->m_Events.clear();
    return out;
  }
  static std::string StringOf(services::cl_Variant const& value) {
    kernel::cl_String text;
    // A failed conversion gives a marker text and does not stop the test, so the mismatch shows up
    // in the caller's comparison.
    return value.GetString(text) ? std::string(text.GetBuffer()) : "(not a string)";
  }
  static int IntOf(services::cl_Variant const& value) {
    // The -1 stands for "no number" as long as GetInt32 writes nothing, and so differs from a
    // valid count or rate of 0.
    int number = -1;
    value.GetInt32(number);
    return number;
  }
  cl_Settlement* Town(services::cl_Vector3 const& position) {
    auto* town = yarvo::DynamicCast<cl_Settlement>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Settlement", nullptr)));
    // A failed creation or cast gives null, which the caller has to check before using the town.
    if (town) town->SetPosition(position);
    return town;
  }
  // A remote key command of the local player for the entry, run at once as the local relay
  // would, with the camera where it was pressed.
  int Run(int mask, char const* description, services::cl_Vector3 const& camera = {}) {
    int const index = IndexOf(mask, description);
    EXPECT_GE(index, 0) << description;
    cl_SmartPointer<cl_RemoteKeyCommand> command = new cl_RemoteKeyCommand();
    // The slots are the pressing dynasty, the modifier mask, the entry's index in that mask's
    // table and the entry's parameter. The index depends on the order of the table, so it is
    // looked up by description and not written as a number.
    command->m_aiKeyValues[0] = m_pDynasty->GetID();
    command->m_aiKeyValues[1] = mask;
    command->m_aiKeyValues[2] = index;
    command->m_aiKeyValues[3] =
        Input().GetKeyTable().at(mask)[static_cast<size_t>(index)].m_Parameter;
    command->m_KeyVector = camera;
    return Input().ProcessCommand(*command);
  }

  cl_SmartPointer<cl_HudDouble> m_spHud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
};

TEST_F(DebugCommands, WithCheatsOffNoCheatRunsAndEveryCheatKeyIsPassedOn) {
  m_spGame->SetSettingInt("DEBUG", "CheatsEnabled", 0);
  // Capture is allowed on purpose: if the capture key still does nothing, the missing cheats are
  // the reason and not this setting.
  m_spGame->SetSettingInt("DEBUG", "EnableCapture", 1);
  float const money = m_pDynasty->GetMoney();
  int cheats = 0;
  for (auto const& [mask, entries] : Input().GetKeyTable()) {
    for (st_KeyCommand const& entry : entries) {
      if (entry.m_Cheat != 1) continue;
      ++cheats;
      // An entry without a name can only be pressed by its key code. Press takes a name but no
      // mask, so a named entry with a modifier is counted and not pressed.
      if (entry.m_Name.empty()) {
        EXPECT_EQ(PressWith(mask, entry.m_Key), playcore::EVENT_NOT_HANDLED) << entry.m_Description;
      } else if (mask == 0) {
        EXPECT_EQ(Press(entry.m_Name.c_str()), playcore::EVENT_NOT_HANDLED) << entry.m_Description;
      }
    }
  }
  // This guards against an empty walk: with no cheat entries in the table, the checks inside the
  // loop would never run and the test would pass.
  EXPECT_GT(cheats, 20);
  EXPECT_EQ(m_pDynasty->GetMoney(), money);
  EXPECT_FALSE(cl_OrvelWorld::s_bPlayerHasTotalControl);
  EXPECT_FALSE(Input().IsCapturing());
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DebugCommands, AIPauseAndTotalControlToggleAndSayWhatTheyAreNow) {
  m_spWorld->GameStart();
  auto* ai = yarvo::DynamicCast<orvelgameobjects::cl_AI>(m_spWorld->GetAI());
  ASSERT_NE(ai, nullptr);
  // The starting state is read and not assumed, and the expected messages below are derived from
  // it.
  bool const paused = ai->IsPaused();
  EXPECT_EQ(PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_K), playcore::EVENT_CONSUMED);
  EXPECT_EQ(ai->IsPaused(), !paused);
  PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_K);
  EXPECT_EQ(ai->IsPaused(), paused);
  PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_T);
  EXPECT_TRUE(cl_OrvelWorld::s_bPlayerHasTotalControl);
  PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_T);
  EXPECT_FALSE(cl_OrvelWorld::s_bPlayerHasTotalControl);

  std::vector<st_Message> const messages = TakeMessages();
  // Four presses give four messages in the order pressed: two for the AI, then two for total
  // control.
  ASSERT_EQ(messages.size(), 4u);
  // Each message names the state after the press. If the AI starts unpaused, the first says
  // "paused" and the second "normal"; if it starts paused, the order is reversed.
  std::string const status[] = {paused ? "normal" : "paused", paused ? "paused" : "normal"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(messages[i].m_Params.empty());
    EXPECT_EQ(StringOf(messages[i].m_Params[0]), status[i]) << i;
  }
  // The argument is compared as it was passed, with its "@L" mark still in front, because
  // GetParams gives the raw values and not the localized text.
  EXPECT_EQ(StringOf(messages[2].m_Params[0]), "@Lenabled");
  EXPECT_EQ(StringOf(messages[3].m_Params[0]), "@Ldisabled");
}

TEST_F(DebugCommands, TownCheatsChangeTheTownNearestToWhereTheCameraStood) {
  kernel::cl_PropertyHolder named;
  named.SetValueString("Name", "Terrain");
  ASSERT_NE(m_spWorld->CreateNewObject("cl_Terrain", &named), nullptr);
  // The towns stand at equal distances on both sides of x = 0, so the sign of the camera's x
  // decides which one is nearer.
  cl_Settlement* west = Town({-5000.0f, 0.0f, 0.0f});
  cl_Settlement* east = Town({5000.0f, 0.0f, 0.0f});
  ASSERT_TRUE(west && east);
  int const westRate = west->GetCrimeRate();
  int const eastRate = east->GetCrimeRate();
  struct st_Case {
    char const* m_Description;
    float m_CameraX;
    // The changes count from the starting rates and add up from case to case. At 4000 east gains
    // 5, giving 0 and 5; at -4000 west gains 5, giving 5 and 5. At 100 the distances are 5100 to
    // west and 4900 to east, so east loses 5, giving 5 and 0.
    int m_WestChange;
    int m_EastChange;
  } const cases[] = {
      {"mod crimerate +5%", 4000.0f, 0, 5},
      {"mod crimerate +5%", -4000.0f, 5, 5},
      {"mod crimerate -5%", 100.0f, 5, 0},
  };
  // The session has no cheats: nothing runs on receipt.
  for (st_Case const& c : cases) Run(kAlt, c.m_Description, {c.m_CameraX, 0.0f, 0.0f});
  // Had the three commands run, west would now be 5 higher, while east would be back at its start
  // after +5 and -5. The check on west is therefore the telling one.
  EXPECT_EQ(west->GetCrimeRate(), westRate);
  EXPECT_EQ(east->GetCrimeRate(), eastRate);
  EnableCheats(true);
  for (st_Case const& c : cases) {
    Run(kAlt, c.m_Description, {c.m_CameraX, 0.0f, 0.0f});
    EXPECT_EQ(west->GetCrimeRate(), westRate + c.m_WestChange) << c.m_Description << c.m_CameraX;
    EXPECT_EQ(east->GetCrimeRate(), eastRate + c.m_EastChange) << c.m_Description << c.m_CameraX;
    std::vector<st_Message> const messages = TakeMessages();
    // In the first round this also shows that the commands sent without session cheats left no
    // message, since the events have not been taken since then.
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_EQ(messages[0].m_Params.size(), 5u);
    cl_Settlement* town = c.m_CameraX < 0 ? west : east;
    // The first two arguments are the town's ID and its rate after the change; the other three are
    // only counted.
    EXPECT_EQ(IntOf(messages[0].m_Params[0]), town->GetID());
    EXPECT_EQ(IntOf(messages[0].m_Params[1]), town->GetCrimeRate());
  }
  // Citizens: the message names the town and its count now.
  Run(kAlt, "add 10 citizens", {-100.0f, 0.0f, 0.0f});
  std::vector<st_Message> const messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  // At x = -100 west is 4900 away and east 5100, so the message has to carry the ID of west.
  EXPECT_EQ(IntOf(messages[0].m_Params[0]), west->GetID());
  EXPECT_EQ(IntOf(messages[0].m_Params[1]), west->GetCitizenCount());
}

TEST_F(DebugCommands, TakeOverAndFollowActOnTheSelectionForThePressingPlayerOnly) {
  cl_Dynasty* other = cl_Dynasty::Create(m_spWorld, -1, false, false);
  ASSERT_NE(other, nullptr);
  // The other dynasty is both the selection and, in the next step, the sender. If the sender were
  // not checked, that command would already make it the local player.
  m_spSelection->AddLink(*other);
  EnableCheats(true);
  // Pressed by another peer's player: nothing here.
  cl_SmartPointer<cl_RemoteKeyCommand> remote = new cl_RemoteKeyCommand();
  remote->m_aiKeyValues[0] = other->GetID();
  remote->m_aiKeyValues[1] = kCtrl | kAlt;
  remote->m_aiKeyValues[2] = IndexOf(kCtrl | kAlt, "take over");
  Input().ProcessCommand(*remote);
  EXPECT_EQ(m_spWorld->GetLocalPlayerDynastyId(), m_pDynasty->GetID());

  // A multiplayer game refuses it with a message.
  m_spGame->SetValueInt("_Multiplayer", 1);
  Run(kCtrl | kAlt, "take over");
  EXPECT_EQ(m_spWorld->GetLocalPlayerDynastyId(), m_pDynasty->GetID());
  std::vector<st_Message> const refused = TakeMessages();
  // A single message means that the other peer's press above left none, neither an effect nor a
  // refusal.
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].m_Text, "take over: only in a single-player game");
  m_spGame->SetValueInt("_Multiplayer", 0);

  // Now the real key is used in place of Run, so the way from key and modifiers to the table entry
  // is covered too.
  EXPECT_EQ(PressWith(kCtrl | kAlt, C::DEVICEINPUT_KEYBOARD_1), playcore::EVENT_CONSUMED);
  EXPECT_EQ(m_spWorld->GetLocalPlayerDynastyId(), other->GetID());
  // Taking over changes two things: the world's local dynasty ID and the player state of the
  // dynasty taken.
  EXPECT_TRUE(other->IsPlayer());
}

TEST_F(DebugCommands, ViewsOfThisPeerActOnlyWhereThePressingPlayerSits) {
  cl_Dynasty* other = cl_Dynasty::Create(m_spWorld, -1, true, false);
  ASSERT_NE(other, nullptr);
  m_spSelection->AddLink(*other);
  EnableCheats(true);
  struct st_Case {
    int m_Mask;
    char const* m_Description;
    // Each case brings its own way to read its state, because the indoor maps are static switches
    // of the world class while "follow" is an object held by this world.
    std::function<bool()> m_Shown;
  } const cases[] = {
      {kShift, "show indoor height map", [] { return cl_OrvelWorld::IsIndoorHeightMapShown(); }},
      {kShift, "show indoor material map",
       [] { return cl_OrvelWorld::IsIndoorMaterialMapShown(); }},
      {0, "follow", [&] { return m_spWorld->GetFollowMe() == other; }},
  };
  for (st_Case const& c : cases) {
    // The round goes from hidden, through another player's press that must change nothing, to the
    // local press that shows it. A view that was already on would make the last check worthless.
    ASSERT_FALSE(c.m_Shown()) << c.m_Description;
    // Pressed by the other peer's player: not here.
    cl_SmartPointer<cl_RemoteKeyCommand> remote = new cl_RemoteKeyCommand();
    remote->m_aiKeyValues[0] = other->GetID();
    remote->m_aiKeyValues[1] = c.m_Mask;
    remote->m_aiKeyValues[2] = IndexOf(c.m_Mask, c.m_Description);
    Input().ProcessCommand(*remote);
    EXPECT_FALSE(c.m_Shown()) << c.m_Description;
    Run(c.m_Mask, c.m_Description);
    EXPECT_TRUE(c.m_Shown()) << c.m_Description;
    // The two indoor maps exclude each other: each case starts with none.
    if (cl_OrvelWorld::IsIndoorHeightMapShown()) cl_OrvelWorld::ShowIndoorHeightMap();
    // Both Show calls toggle, so they are made only when the map is on; an unconditional call
    // would turn it on for the next case.
    if (cl_OrvelWorld::IsIndoorMaterialMapShown()) cl_OrvelWorld::ShowIndoorMaterialMap();
  }
}

// A flat outdoor scene under "\World3D" for the world's terrain, and the table of path colours.
class DebugOverlays : public DebugCommands {
 protected:
  void SetUp() override {
    DebugCommands::SetUp();
    int const grid = 4;
    // The encoder for terrain types makes the height map here: 4 by 4 cells, all 0, which gives
    // level ground.
    std::vector<unsigned char> const flat = playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(
        grid, grid, std::vector<unsigned char>(grid * grid, 0));
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before the scene reads it by name.
    std::ofstream(m_Root / "data" / "flat.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(flat.data()),
               static_cast<std::streamsize>(flat.size()));
    kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "flat.bmp");
    description.SetValueFloat("QuadSize", 100.0f);
    m_World3D = std::make_unique<world3dtest::cl_World3D>();
    m_spScene = m_World3D->AddScene("Terrain", description);
    ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());
    m_spWorld->SetTerrain3D(m_spScene);
    // Building the scene may already have called the renderer; the log is emptied so that the
    // tests see only what their own key presses cause.
    platform::renderer::testing::ClearCalls();
  }
  void TearDown() override {
    // The world lets go of the scene first, then the scene and its 3D world are released, and only
    // then does the base fixture take down the rest.
    m_spWorld->SetTerrain3D(nullptr);
    m_spScene = nullptr;
    m_World3D.reset();
    DebugCommands::TearDown();
  }
  // This only filters the log by kind and clears nothing, so the same calls can be read again
  // until Shown or ClearCalls empties it.
  std::vector<platform::renderer::testing::st_Call> TakeCalls(rendertest kind) {
    std::vector<platform::renderer::testing::st_Call> out;
    for (auto const& call : platform::renderer::testing::Calls())
      if (call.m_Kind == kind) out.push_back(call);
    return out;
  }
  // The result holds the first argument of each collision map call, 1.0 for on and 0.0 for off. It
  // then clears the whole log, including calls of other kinds, so those have to be taken before
  // Shown.
  std::vector<double> Shown() {
    std::vector<double> out;
    for (auto const& call : TakeCalls(rendertest::EN_CALL_SHOW_COLLISION_MAP))
      out.push_back(call.m_Args[0]);
    platform::renderer::testing::ClearCalls();
    return out;
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
};

TEST_F(DebugOverlays, AltBThenShiftBTurnThePathOverlayOnAndOffWithTheCollisionMap) {
  // Rows 0, 1 and 3 of a table that reports three rows: row 2 is missing, row 3 is the count
  // itself and still coloured.
  MakeDatabase(
      "CREATE TABLE PathMaterials (ID INTEGER PRIMARY KEY, colorr INTEGER, colorg INTEGER, "
      "colorb INTEGER);\n"
      "INSERT INTO PathMaterials VALUES (0, 255, 0, 0);\n"
      "INSERT INTO PathMaterials VALUES (1, 0, 51, 102);\n"
      "INSERT INTO PathMaterials VALUES (3, 10, 20, 30);\n");
  PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_B);
  EXPECT_TRUE(Input().IsPathDebugShown());
  EXPECT_TRUE(Input().IsCollisionMapShown());
  // The colours are taken here because the call to Shown further down empties the log.
  auto const colours = TakeCalls(rendertest::EN_CALL_SET_PATH_MATERIAL_COLOUR);
  ASSERT_EQ(colours.size(), 3u);
  // The factor is 1/255 as a float, so 255 becomes about 1, 51 about 0.2 and 102 about 0.4. It is
  // widened to double for the product and the result is narrowed again, hence the comparison as
  // floats.
  double const scale = static_cast<double>(0.003921569f);
  struct st_Row {
    int m_Index;
    int m_Red, m_Green, m_Blue;
  } const rows[] = {{0, 255, 0, 0}, {1, 0, 51, 102}, {3, 10, 20, 30}};
  for (size_t i = 0; i < 3; ++i) {
    st_Row const& row = rows[i];
    ASSERT_EQ(colours[i].m_Args.size(), 4u);
    // The first argument is the row's ID and not a running number: the third call carries 3, since
    // row 2 does not exist.
    EXPECT_EQ(colours[i].m_Args[0], row.m_Index);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[i].m_Args[1]),
                    static_cast<float>(row.m_Red * scale));
    EXPECT_FLOAT_EQ(static_cast<float>(colours[i].m_Args[2]),
                    static_cast<float>(row.m_Green * scale));
    EXPECT_FLOAT_EQ(static_cast<float>(colours[i].m_Args[3]),
                    static_cast<float>(row.m_Blue * scale));
  }
  EXPECT_EQ(Shown(), std::vector<double>({1.0}));

  // Shift+B shares the flag: it turns the overlay off, and the collision map with it.
  PressWith(kShift, C::DEVICEINPUT_KEYBOARD_B);
  EXPECT_FALSE(Input().IsPathDebugShown());
  EXPECT_FALSE(Input().IsCollisionMapShown());
  EXPECT_EQ(Shown(), std::vector<double>({0.0}));
  EXPECT_TRUE(TakeCalls(rendertest::EN_CALL_SET_PATH_MATERIAL_COLOUR).empty());

  // The collision map of its own, then the overlay: the map is already on and stays.
  PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_J);
  EXPECT_EQ(Shown(), std::vector<double>({1.0}));
  PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_B);
  EXPECT_TRUE(Input().IsCollisionMapShown());
  EXPECT_TRUE(Shown().empty());
}

TEST_F(DebugOverlays, WithoutTheColourTableTheCollisionMapIsNotShown) {
  PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_J);
  // The controller's flag and the renderer part here: the flag goes on, but no call is sent while
  // the colours are missing.
  EXPECT_TRUE(Input().IsCollisionMapShown());
  EXPECT_TRUE(Shown().empty());
  PressWith(kAlt, C::DEVICEINPUT_KEYBOARD_J);
  // Turning off does not depend on the table, so this call is sent even though none came before to
  // turn the map on.
  EXPECT_EQ(Shown(), std::vector<double>({0.0}));
  // Pressed for another dynasty (another peer's player): nothing here.
  cl_Dynasty* other = cl_Dynasty::Create(m_spWorld, -1, true, false);
  EnableCheats(true);
  cl_SmartPointer<cl_RemoteKeyCommand> remote = new cl_RemoteKeyCommand();
  remote->m_aiKeyValues[0] = other->GetID();
  remote->m_aiKeyValues[1] = kAlt;
  remote->m_aiKeyValues[2] = IndexOf(kAlt, "show collision map");
  Input().ProcessCommand(*remote);
  // The map was off before this command, so a toggle that ignored the sender would have left it
  // on.
  EXPECT_FALSE(Input().IsCollisionMapShown());
}

TEST_F(DebugCommands, CaptureSetsTheFrameRatesAndTheMovieSwitchOnlyWithCaptureEnabled) {
  cl_SmartPointer<cl_ProbeModule> render = new cl_ProbeModule();
  cl_SmartPointer<cl_ProbeModule> saver = new cl_ProbeModule();
  m_spGame->AttachModule("RenderCtrl", *render);
  m_spGame->AttachModule("ScreenShotSaver", *saver);
  // The values are the rate in the render module, the rate in the controller and the movie switch.
  // A -1 means that the property was never set, which tells it apart from a 0 written when capture
  // ends.
  auto rates = [&] {
    float a = -1.0f, b = -1.0f;
    render->GetValueFloat("FixedFrameRate", a);
    m_spController->GetValueFloat("FixedFrameRate", b);
    int movie = -1;
    saver->GetValueInt("SaveMovie", movie);
    return std::vector<float>{a, b, static_cast<float>(movie)};
  };
  // The key is consumed although capture is not enabled and nothing is set; with cheats off it
  // would have been passed on.
  EXPECT_EQ(Press("CAPTURE_TOGGLE"), playcore::EVENT_CONSUMED);
  EXPECT_EQ(rates(), std::vector<float>({-1.0f, -1.0f, -1.0f}));
  m_spGame->SetSettingInt("DEBUG", "EnableCapture", 1);
  // The speed is raised first so that the return to 1 below can be seen as an effect of starting
  // the capture.
  m_spGame->SetSimulationSpeed(4.0f);
  Press("CAPTURE_TOGGLE");
  EXPECT_TRUE(Input().IsCapturing());
  EXPECT_EQ(rates(), std::vector<float>({25.0f, 25.0f, 1.0f}));
  EXPECT_EQ(m_spGame->GetSimulationSpeed(), 1.0f);
  // The numpad key works the same toggle as the named command, so this second press ends the
  // capture.
  Press("", C::DEVICEINPUT_KEYBOARD_NUMPAD0);
  EXPECT_FALSE(Input().IsCapturing());
  // Ending writes 0 into all three properties and does not remove them.
  EXPECT_EQ(rates(), std::vector<float>({0.0f, 0.0f, 0.0f}));
  // Without the screenshot module the rates still change.
  m_spGame->DetachModule("ScreenShotSaver");
  Press("CAPTURE_TOGGLE");
  // The test still holds the detached saver, so rates() can go on reading it; only the render
  // module's rate matters here.
  EXPECT_EQ(rates()[0], 25.0f);
}

TEST_F(DebugCommands, CameraPathsNeedFlightsEnabledFreePathsDoNot) {
  cl_SmartPointer<cl_ProbeModule> drive = new cl_ProbeModule();
  m_spGame->AttachModule("CameraDrive", *drive);
  auto path = [&] {
    int id = -1;
    drive->GetValueInt("CameraPathID", id);
    return id;
  };
  // Flights are not enabled yet, so this camera path must neither set an ID nor enable the drive
  // module.
  Press("", C::DEVICEINPUT_KEYBOARD_NUMPAD3);
  EXPECT_EQ(path(), -1);
  EXPECT_FALSE(drive->IsEnabled());
  Press("FREE_PATH_1");
  // The free paths have IDs of their own: the first is 7, and numpad 9 below gives 9.
  EXPECT_EQ(path(), 7);
  EXPECT_TRUE(drive->IsEnabled());
  Press("", C::DEVICEINPUT_KEYBOARD_NUMPAD9);
  EXPECT_EQ(path(), 9);
  m_spGame->SetSettingInt("DEBUG", "EnableCameraFlights", 1);
  Press("CAMERA_PATH_3");
  // The property still held 9 from the free path, so the 3 must have been written by this press.
  EXPECT_EQ(path(), 3);
}

TEST_F(DebugCommands, TheDiplomacyViewSelectsTheFirstTwoDynastiesAndFollowsItsClicks) {
  cl_Dynasty* second = cl_Dynasty::Create(m_spWorld, -1, false, false);
  cl_Dynasty* third = cl_Dynasty::Create(m_spWorld, -1, false, false);
  ASSERT_TRUE(second && third);
  // The view is used without a window or a renderer: the test calls its selection and click
  // methods directly and reads back the marks.
  orvelii::cl_DiplomacyView view(*m_spWorld);
  view.Open();
  // The three names are the player's dynasty and the two created above, so the selections 0 and 1
  // are the player and the second dynasty.
  ASSERT_EQ(view.GetNames().size(), 3u);
  EXPECT_EQ(view.GetSelectedA(), 0);
  EXPECT_EQ(view.GetSelectedB(), 1);
  using V = orvelii::cl_DiplomacyView;
  // The marks are read anew at each call, in the order offer of A, offer of B, state.
  auto marks = [&] {
    return std::vector<int>{view.GetMarked(V::EN_ROW_OFFER_A), view.GetMarked(V::EN_ROW_OFFER_B),
                            view.GetMarked(V::EN_ROW_STATE)};
  };
  cl_Dynasty* a = m_pDynasty;
  cl_Dynasty* b = second;
  EXPECT_EQ(marks(),
            std::vector<int>({a->GetDiplomaticOffer(b->GetID()), b->GetDiplomaticOffer(a->GetID()),
                              b->GetDiplomaticState(a->GetID())}));
  // Favor has a direction as well: label 0 is how A regards B, and label 1 is how B regards A.
  EXPECT_EQ(view.GetFavorLabel(0), "Favor: " + std::to_string(a->GetFavor(b)));
  EXPECT_EQ(view.GetFavorLabel(1), "Favor: " + std::to_string(b->GetFavor(a)));

  // Each row acts on its own pair and direction, and the display follows.
  EXPECT_TRUE(view.Click(V::EN_ROW_OFFER_A, 3));
  EXPECT_EQ(a->GetDiplomaticOffer(b->GetID()), 3);
  EXPECT_EQ(view.GetMarked(V::EN_ROW_OFFER_A), 3);
  view.Click(V::EN_ROW_OFFER_B, 2);
  EXPECT_EQ(b->GetDiplomaticOffer(a->GetID()), 2);
  EXPECT_EQ(view.GetMarked(V::EN_ROW_OFFER_B), 2);
  view.Click(V::EN_ROW_STATE, 0);
  EXPECT_EQ(b->GetDiplomaticState(a->GetID()), 0);
  EXPECT_EQ(view.GetMarked(V::EN_ROW_STATE), 0);
  // The first argument is the row and 3 lies past the three rows; in the next line column 4 lies
  // past 3, the highest column clicked above.
  EXPECT_FALSE(view.Click(3, 0));
  EXPECT_FALSE(view.Click(0, 4));

  // A change of list A waits; one of list B refreshes at once.
  std::vector<int> const before = marks();
  view.SelectA(2);
  EXPECT_EQ(marks(), before);
  view.SelectB(0);
  // List A now stands on the third dynasty and list B on the player, so the variable a is on the B
  // side here and the state is read from it towards the third.
  EXPECT_EQ(marks(), std::vector<int>({third->GetDiplomaticOffer(a->GetID()),
                                       a->GetDiplomaticOffer(third->GetID()),
                                       a->GetDiplomaticState(third->GetID())}));
}

TEST_F(DebugCommands, TheDiplomacyWindowOpensInASinglePlayerGameOnly) {
  // A second dynasty is needed so that list B has an entry 1 to start on and to step from.
  cl_Dynasty::Create(m_spWorld, -1, false, false);
  Run(kCtrl, "diplomatic");  // the session has no cheats
  EXPECT_EQ(Input().GetDiplomacyWindow(), nullptr);
  EnableCheats(true);
  m_spGame->SetValueInt("_Multiplayer", 1);
  Run(kCtrl, "diplomatic");
  EXPECT_EQ(Input().GetDiplomacyWindow(), nullptr);
  std::vector<st_Message> const refused = TakeMessages();
  // Only the multiplayer refusal left a message; the command without session cheats was dropped
  // silently.
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].m_Text, "diplomatic: only in a single-player game");
  m_spGame->SetValueInt("_Multiplayer", 0);
  // The window stands over the running game: the loop goes on while it is open.
  StartRenderer();
  // The window manager needs the renderer, so it is set up only now, after the refusals that open
  // no window.
  ASSERT_TRUE(playcore::cl_WindowManager::GetInstance()->Init(1024, 768, m_pRenderer, false));
  PressWith(kCtrl, C::DEVICEINPUT_KEYBOARD_D);
  orvelii::cl_DiplomacyWindow* window = Input().GetDiplomacyWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetWindow(), nullptr);
  EXPECT_EQ(window->GetView().GetSelectedA(), 0);
  EXPECT_EQ(window->GetView().GetSelectedB(), 1);
  // List B steps (wrapping) and refreshes; the state row then shows B's state towards A.
  window->Step(1, 1);
  // With two dynasties, a step of +1 from entry 1 wraps round to 0, and the step of -1 below wraps
  // from 0 back to 1.
  EXPECT_EQ(window->GetView().GetSelectedB(), 0);
  window->Step(1, -1);
  EXPECT_EQ(window->GetView().GetSelectedB(), 1);
  // Its own button asks to close; the window goes at the next frame, not inside the click.
  ASSERT_TRUE(window->m_OnClose);
  window->m_OnClose();
  // The callback only notes the wish to close. Destroying the window at once would remove the
  // object whose callback is still running.
  EXPECT_NE(Input().GetDiplomacyWindow(), nullptr);
  // This frame carries out the close, so the local window pointer must not be used after it.
  Input().RenderFrame(0.0f, 0.0f);
  EXPECT_EQ(Input().GetDiplomacyWindow(), nullptr);
  // The manager was given the fixture's renderer and is released while that renderer still exists,
  // before TearDown.
  playcore::cl_WindowManager::ReleaseInstance();
}

}  // namespace
}  // namespace inputtest
