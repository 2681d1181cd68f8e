// The world root's own commands and the scheduled script calls: a build order whose place is
// refused, the remote key command on the lockstep road, the script call run as a table of
// cases, and the schedule events' records.
#include <filesystem>
#include <fstream>

#include "GameLockstepFixture.h"
#include "StalledScriptMgr.h"
#include "NetFixture.h"
#include "RecordStream.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "playcore/GameModule.h"
#include "playcore/PlaycoreBinding.h"
#include "services/Log.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace gamelockstep {
namespace {

using yarvo::orvelgameobjects::cl_BuildBuildingCommand;
using yarvo::orvelgameobjects::cl_Dynasty;
using yarvo::orvelgameobjects::cl_OrvelObject;
using yarvo::orvelgameobjects::cl_RemoteKeyCommand;
using yarvo::orvelgameobjects::cl_ScriptCallEvent;
using yarvo::orvelgameobjects::i_ScheduleEvent;
using yarvo::services::cl_LogCapture;

// The input controller of the program as far as the world sees it: notes every remote key
// command it is handed, with its sender.
class cl_RecordingInput : public cl_GameModule {
 public:
  // Copies plain values out of the command, so a record stays readable after the command itself is
  // released. A command of another class leaves no record but is consumed as well.
  CommandReturnType ProcessCommand(cl_Command& command) override {
    if (auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command)) {
      m_Keys.push_back(
          {key->m_aiKeyValues[0], key->m_aiKeyValues[3], key->m_KeyVector.z, key->GetSenderPeer()});
    }
    return COMMAND_CONSUMED;
  }
  // ProcessCommand fills the members by position, so their order matters: with fourth and sender
  // exchanged the code would still compile and each check would compare the wrong number.
  struct st_Key {
    int first, fourth;
    float z;
    int sender;
  };
  std::vector<st_Key> m_Keys;
};

// Sets two entries of the value array, three apart, and one vector component, so a value that
// lands in the wrong place shows: Key(7) carries 7 and 10, and z is 0.5, which a float holds
// exactly. No sender is set here; the one the tests read is stamped on the way.
cl_SmartPointer<cl_RemoteKeyCommand> Key(int first) {
  cl_SmartPointer<cl_RemoteKeyCommand> key = new cl_RemoteKeyCommand();
  key->m_aiKeyValues[0] = first;
  key->m_aiKeyValues[3] = first + 3;
  key->m_KeyVector.z = 0.5f;
  return key;
}

TEST_F(GameLockstepTest, RemoteKeyCommandReachesTheInputControllerThroughTheRelayWithItsSender) {
  cl_BareGame& game = MakeGame();
  auto controller = StartGame(game);
  cl_SmartPointer<cl_RecordingInput> input = new cl_RecordingInput();
  game.AttachModule("GeneralInputCtrl", *input);
  // The input controller dispatches the command instead of running the key at once.
  EXPECT_EQ(controller->ProcessCommand(static_cast<cl_Command&>(*Key(7))), COMMAND_CONSUMED);
  EXPECT_TRUE(input->m_Keys.empty());  // not before its frame runs
  // Exactly one record is expected after the two turns, so a key that never ran and a key that ran
  // again in the second turn would both fail.
  game.Turn(*controller, 0.1f);
  game.Turn(*controller, 0.1f);
  // Must be an ASSERT: with no record the test has to end here, before m_Keys[0] reads past an
  // empty vector.
  ASSERT_EQ(input->m_Keys.size(), 1u);
  EXPECT_EQ(input->m_Keys[0].first, 7);
  EXPECT_EQ(input->m_Keys[0].fourth, 10);
  EXPECT_FLOAT_EQ(input->m_Keys[0].z, 0.5f);
  EXPECT_EQ(input->m_Keys[0].sender, cl_CommandDispatcher::kLocalPeer);

  // Without an input controller the command is dropped, and still handled.
  game.DetachModule("GeneralInputCtrl");
  cl_SmartPointer<cl_RemoteKeyCommand> key = Key(8);
  // Given to the world directly and not through the controller, so no turn is needed before the
  // result can be checked. The test's own pointer keeps the detached input alive, and its count
  // would rise to 2 if the key 8 still reached it.
  EXPECT_TRUE(WorldOf(*controller).ProcessCommand(*key));
  EXPECT_EQ(input->m_Keys.size(), 1u);
}

// A host and a joiner on game worlds, each with its own recording input controller: a key the
// client sends reaches both, each stamped with the client as its sender. The joiner takes the
// game world only because the game registered the classes its world carries.
TEST_F(GameLockstepTest, ARemoteKeyFromAClientReachesEveryPeersInputControllerWithTheClientsStamp) {
  cl_LoopHub hub;
  std::vector<cl_SmartPointer<cl_RecordingInput>> inputs;
  // Index 0 is the host and 1 the joiner, and inputs uses the same numbering as the hub, which the
  // checks at the end rely on.
  for (int id = 0; id < 2; ++id) {
    hub.Join();
    inputs.push_back(new cl_RecordingInput());
    hub[id].m_pGame->AttachModule("GeneralInputCtrl", *inputs.back());
  }
  // Each peer finds its own game at "\Application\Game" while it acts.
  hub.m_OnEnter = [&](int id) {
    // Both games use the one node in turn, so the previous game has to leave it before the next
    // one is registered.
    m_GameNode.Unregister();
    m_GameNode.Register(*hub[id].m_pGame);
  };
  ASSERT_NE(hub.Start(0, "HOST", true, true, "cl_OrvelWorld"), nullptr);
  // What a game world holds beside simulated objects: the dynasties' node, the preset manager
  // (a double in this program).
  cl_OrvelWorld& hostWorld = WorldOf(hub.Controller(0));
  hostWorld.InitPhysicsData();
  ASSERT_NE(hostWorld.CreateNewObject("cl_Dynasty", nullptr), nullptr);
  ASSERT_NE(hostWorld.GetDynastyNode(), nullptr);
  ASSERT_NE(hostWorld.FindChild("PresetManager"), nullptr);
  ASSERT_NE(hub.Start(1, "CLIENT", false), nullptr);
  // The order counts: the host first knows the client, then sends it the world, and Pump moves the
  // messages before the client is asked whether the world has arrived.
  ASSERT_TRUE(hub.Server(0)->AddClient(hub.PeerOf(0, 1)));
  ASSERT_TRUE(hub.Server(0)->SendWorld(hub.PeerOf(0, 1)));
  hub.Pump();
  ASSERT_TRUE(hub.Client(1)->HasWorldReceived());
  ASSERT_NE(yarvo::DynamicCast<cl_OrvelWorld>(hub.Controller(1).GetWorld()), nullptr);

  for (int turn = 0; turn < 5; ++turn) hub.Turn(0.1f);
  // The key is handed over outside the hub's own turns, so the client has to be made the acting
  // peer by hand; otherwise the game node could still name the host's game.
  hub.Enter(1);
  // The first value names the pressing player's dynasty, which the host checks: this client plays
  // none, so its key names none (0).
  EXPECT_EQ(hub.Controller(1).ProcessCommand(static_cast<cl_Command&>(*Key(0))), COMMAND_CONSUMED);
  for (int turn = 0; turn < 20; ++turn) hub.Turn(0.1f);
  // This is the id by which the host knows the client. Both peers must report it, so the client
  // sees its own key under that id too.
  int const client = hub.PeerOf(0, 1).GetPeerID();
  for (int id = 0; id < 2; ++id) {
    ASSERT_EQ(inputs[id]->m_Keys.size(), 1u) << "peer " << id;
    EXPECT_EQ(inputs[id]->m_Keys[0].first, 0) << "peer " << id;
    EXPECT_EQ(inputs[id]->m_Keys[0].sender, client) << "peer " << id;
  }
  // The node lets go of the hub's game before the hub is torn down, and the callback is cleared
  // first so that no peer entered during the teardown can register a game again.
  m_GameNode.Unregister();
  hub.m_OnEnter = nullptr;
  hub.TearDown();
}

TEST_F(GameLockstepTest, ABuildOrderOnARefusedPlaceChangesNothingAndIsHandled) {
  cl_BareGame& game = MakeGame();
  auto controller = StartGame(game);
  cl_OrvelWorld& world = WorldOf(*controller);
  // Both numbers are taken before the order. The count alone could miss an object that was made
  // and dropped again, as it would be back at its old value; the next free identifier would still
  // have moved on.
  int const objects = world.GetObjectCount();
  int const nextID = world.PeekNextObjectID();
  cl_SmartPointer<cl_BuildBuildingCommand> build = new cl_BuildBuildingCommand();
  build->SetOwnerID(12345);  // no such builder
  build->SetProto(3);
  EXPECT_TRUE(world.ProcessCommand(*build));
  EXPECT_EQ(world.GetObjectCount(), objects);
  EXPECT_EQ(world.PeekNextObjectID(), nextID);
}

// ---- scheduled script calls

constexpr char const* kCallScript = R"(
function Record(text, number)
  calltrace = (calltrace or "") .. text .. " " .. number .. " D=" .. (AliasExists("Destination") and "true" or "false") ..
              " d=" .. (AliasExists("dynasty") and "true" or "false") .. ";"
end
function Fail()
  local missing = nil
  missing()
end
)";

// Gives each test a script file of its own and a new script manager at "\ScriptMgr". The script's
// Record appends to a Lua global, which Trace reads back.
struct ScriptCalls : GameLockstepTest {
  void SetUp() override {
    GameLockstepTest::SetUp();
    std::filesystem::create_directories(m_User / "scripts" / "Test");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a script call can open it.
    std::ofstream(m_User / "scripts" / "Test" / "ScriptCall.lua") << kCallScript;
    // The manager is a single shared instance; destroying it first keeps chunks and globals of an
    // earlier test out of this one.
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    m_pScripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    m_pScripts->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (!core->FindNode("\\ScriptMgr")) core->RegisterNode(*m_pScripts, "\\ScriptMgr");
  }
  // The node leaves the core before the manager is destroyed, so no path leads to a dead object.
  // The check is needed because a test may already have removed the node, as the one with the
  // stalled manager does.
  void TearDown() override {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    GameLockstepTest::TearDown();
  }
  // Runs a small Lua function in the same manager and returns its result. A nil trace becomes an
  // empty string, and a probe that fails at one of its steps gives an empty string as well.
  std::string Trace() {
    auto script =
        m_pScripts->StartStringScript("function probe_calltrace() return calltrace or '' end",
                                      "probe_calltrace", nullptr, nullptr);
    yarvo::services::cl_Variant value;
    yarvo::kernel::cl_String text;
    if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
      return "";
    return text.GetBuffer();
  }
  // Borrowed from the single instance, not owned; it is invalid once TearDown has destroyed that
  // instance.
  yarvo::shellkit::cl_LuaScriptMgr* m_pScripts = nullptr;
};

TEST_F(ScriptCalls, ExecuteRunsTheFunctionWithTheAliasesThereAre) {
  cl_BareGame& game = MakeGame();
  auto controller = StartGame(game);
  cl_OrvelWorld& world = WorldOf(*controller);
  auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(world.CreateNewObject("cl_Dynasty", nullptr));
  auto* owned =
      yarvo::DynamicCast<cl_OrvelObject>(world.CreateNewObject("cl_OrvelObject", nullptr));
  auto* loner =
      yarvo::DynamicCast<cl_OrvelObject>(world.CreateNewObject("cl_OrvelObject", nullptr));
  auto* removed =
      yarvo::DynamicCast<cl_OrvelObject>(world.CreateNewObject("cl_OrvelObject", nullptr));
  ASSERT_TRUE(dynasty && owned && loner && removed);
  // Only this object gets a dynasty, which is what separates d=true from d=false in the table
  // below.
  owned->SetDynasty(dynasty);
  // The identifier is read while the object still exists; after RemoveObjects the pointer must not
  // be used, and the number names an owner that is gone.
  int const removedID = removed->GetID();
  world.DetachObject(*removed);
  world.RemoveObjects();

  struct st_Case {
    char const* what;
    char const* function;
    int owner, destination;
    bool result;
    char const* trace;   // what the script noted
    char const* logged;  // the error line, empty for none
  } const cases[] = {
      {"owner with dynasty, destination", "Record", owned->GetID(), loner->GetID(), true,
       "a 1 D=true d=true;", ""},
      {"no destination", "Record", owned->GetID(), -1, true, "a 1 D=false d=true;", ""},
      {"owner without dynasty", "Record", loner->GetID(), owned->GetID(), true,
       "a 1 D=true d=false;", ""},
      {"missing function", "Absent", owned->GetID(), -1, false, "",
       "cl_ScriptCallEvent : Script or function does not exists Test/ScriptCall.lua_Absent"},
      {"removed owner", "Record", removedID, -1, false, "",
       "cl_ScriptCallEvent : The given owner does'nt exists for Test/ScriptCall.lua_Record"},
      {"script error", "Fail", owned->GetID(), -1, false, "",
       "cl_OrvelObject::RunScriptUnscheduled Error while executing Test/ScriptCall.lua_Fail"},
  };
  for (auto const& c : cases) {
    // Record appends to the trace, so it is cleared for each case. Without this the second case
    // would read "a 1 D=true d=true;a 1 D=false d=true;".
    m_pScripts->StartStringScript("function reset_calltrace() calltrace = nil end",
                                  "reset_calltrace", nullptr, nullptr);
    cl_SmartPointer<cl_ScriptCallEvent> call =
        new cl_ScriptCallEvent(world, "call", cl_ScriptCallEvent::EN_KIND_DELAYED);
    call->m_Script = "Test/ScriptCall.lua";
    call->m_Function = c.function;
    call->m_StringParam = "a";
    call->m_iIntParam = 1;
    call->m_iOwnerID = c.owner;
    call->m_iDestinationID = c.destination;
    cl_LogCapture log;
    EXPECT_EQ(call->Execute(&world), c.result) << c.what;
    EXPECT_EQ(Trace(), c.trace) << c.what;
    // A case that expects no error line starts as found, so its log is not examined. For the
    // others one record containing the text is enough.
    bool found = !*c.logged;
    for (auto const& record : log.GetRecords())
      found = found || record.m_Text.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << c.what;
  }
}

TEST_F(ScriptCalls, AScriptThatCannotBeStartedIsAFailure) {
  cl_BareGame& game = MakeGame();
  auto controller = StartGame(game);
  cl_OrvelWorld& world = WorldOf(*controller);
  auto* owner =
      yarvo::DynamicCast<cl_OrvelObject>(world.CreateNewObject("cl_OrvelObject", nullptr));
  ASSERT_NE(owner, nullptr);
  cl_SmartPointer<cl_StalledScriptMgr> stalled = new cl_StalledScriptMgr();
  ASSERT_TRUE(stalled->Init());
  stalled->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  // The path must be free before the double can take it. Execute is given no manager, so this
  // exchange is how the call comes to meet the stalled one.
  core->UnregisterNode("\\ScriptMgr");
  core->RegisterNode(*stalled, "\\ScriptMgr");

  cl_SmartPointer<cl_ScriptCallEvent> call =
      new cl_ScriptCallEvent(world, "call", cl_ScriptCallEvent::EN_KIND_DELAYED);
  call->m_Script = "Test/ScriptCall.lua";
  call->m_Function = "Record";
  // Script, function and owner are all valid, which rules out the failures covered by the table in
  // the test above and leaves only the start itself.
  call->m_iOwnerID = owner->GetID();
  cl_LogCapture log;
  EXPECT_FALSE(call->Execute(&world));
  bool found = false;
  for (auto const& record : log.GetRecords()) {
    found = found || record.m_Text.find("Unable to start function Test/ScriptCall.lua_Record") !=
                         std::string::npos;
  }
  EXPECT_TRUE(found);
  // The double goes out of the core before it is shut down and released. TearDown then finds no
  // node and skips its own removal.
  core->UnregisterNode("\\ScriptMgr");
  stalled->Exit();
}

TEST_F(GameLockstepTest, ScheduleEventRecordsRoundTripAndAFailedRecordChangesNothing) {
  cl_BareGame& game = MakeGame();
  auto controller = StartGame(game);
  cl_OrvelWorld& world = WorldOf(*controller);
  world.SetClockPhase(0, 0.0f, 0.0f, 0);
  cl_ScriptCallEvent call(world, "state_change", cl_ScriptCallEvent::EN_KIND_STATE_CHANGE);
  // The numbers all differ, so two fields exchanged between Save and Load would show.
  call.m_Script = "Test/ScriptCall.lua";
  call.m_Function = "Record";
  call.m_StringParam = "dead";
  call.m_iIntParam = 4;
  call.m_iDelay = 90;
  call.m_iOwnerID = 17;
  call.m_iDestinationID = 18;
  recordtest::t_Bytes const bytes = recordtest::Written([&](auto& stream) { call.Save(stream); });

  // An event made by its create function is empty until its record is read.
  cl_SmartPointer<cl_ScriptCallEvent> loaded = yarvo::DynamicCast<cl_ScriptCallEvent>(
      yarvo::cl_ClassRegistrar::CreateObject("cl_ScriptCallEvent"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->m_Script.IsEmpty());
  EXPECT_EQ(loaded->m_iOwnerID, -1);
  ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](auto& stream) { return loaded->Load(stream); }));
  EXPECT_STREQ(loaded->GetEventName().GetBuffer(), "state_change");
  EXPECT_EQ(loaded->m_iKind, cl_ScriptCallEvent::EN_KIND_STATE_CHANGE);
  EXPECT_EQ(loaded->m_iDestinationID, 18);
  // Comparing the bytes of a second save also covers the fields that are not checked one by one,
  // such as the delay and the parameters.
  EXPECT_EQ(recordtest::Written([&](auto& stream) { loaded->Save(stream); }), bytes);

  // Cut anywhere, or with a count beyond the bytes, or a script outside the scripts folder:
  // the record fails whole.
  auto untouched = [&](cl_ScriptCallEvent const& event) {
    return event.m_Script == loaded->m_Script && event.m_iOwnerID == 17 && event.m_iDelay == 90;
  };
  // The cut stays below the full size, so each attempt lacks at least one byte; the first one, at
  // 0, reads an empty record.
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    recordtest::t_Bytes shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_FALSE(recordtest::ReadFrom(shorter, [&](auto& stream) { return loaded->Load(stream); }))
        << cut;
    EXPECT_TRUE(untouched(*loaded)) << cut;
  }
  recordtest::t_Bytes huge = bytes;
  // The count is stored lowest byte first, so its fourth byte is the highest: the count becomes at
  // least 0x7F000000, over two billion, far more than the record holds.
  huge[3] = 0x7F;  // the name's count
  EXPECT_FALSE(recordtest::ReadFrom(huge, [&](auto& stream) { return loaded->Load(stream); }));
  cl_ScriptCallEvent outside(world, "call", cl_ScriptCallEvent::EN_KIND_DELAYED);
  // Save writes this path without objection, so the record is complete and the refusal has to come
  // from Load.
  outside.m_Script = "../../etc/passwd";
  recordtest::t_Bytes const escaping =
      recordtest::Written([&](auto& stream) { outside.Save(stream); });
  EXPECT_FALSE(recordtest::ReadFrom(escaping, [&](auto& stream) { return loaded->Load(stream); }));
  // The event outside was given neither owner 17 nor delay 90, so values taken over from its
  // record would be noticed here.
  EXPECT_TRUE(untouched(*loaded));
}

}  // namespace
}  // namespace gamelockstep
