// Savegames: the chunk table and scripts suspended inside nested calls are saved through the
// serialise stream, loaded into a fresh manager, and every script goes on where it stopped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "SavegameRoot.h"
#include "ScriptFixture.h"
#include "kernel/CoreNode.h"
#include "os/ByteOrder.h"
#include "services/MemStream.h"

using namespace scripttest;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_MemStream;
using yarvo::services::EN_LOG_LEVEL_ERROR;

namespace {

char const* const kWalk = R"(
function Inner(a)
  local long = string.rep("ab", 150)
  local short = string.rep("c", 254)
  local t = { 10, 20, 30, name = "x", [7] = true }
  local k = a + 1
  local add = function(v) return v + k end
  Sleep(0.5)
  return a, long, short, t, add(4)
end

function Run(x, object)
  local kept = object
  local before = kept ~= nil and "object" or "nil"
  local a, long, short, t, added = walk_Inner(x * 2)
  local after = kept ~= nil and "object" or "nil"
  Sleep(2)
  return 0, string.format("%d %d %s %d %d %s %s %d %s %s", a, #long, string.sub(long, 299, 300),
                          #short, t[1] + t[2] + t[3], t.name, t[7] and "yes" or "no", added,
                          before, after)
end
)";

std::vector<unsigned char> SaveGame(cl_TestSavegame& root,
                                    unsigned flags = yarvo::kernel::EN_SERIALIZE_SAVEGAME) {
  cl_SerializeStream out;
  out.SetSerializeFlags(flags);
  out.AddSerializeable(root);
  cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

cl_SmartPointer<cl_TestSavegame> LoadGame(std::vector<unsigned char> const& bytes) {
  cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SerializeStream in;
  EXPECT_TRUE(in.Load(source));
  if (in.GetSerializeableCnt() < 1) return nullptr;
  return yarvo::DynamicCast<cl_TestSavegame>(in.GetSerializeable(0));
}

// A game holding one walk (Measures/Walk.lua, written by the test), asleep after its first frame.
cl_SmartPointer<cl_TestSavegame> WalkingGame(cl_LuaScriptMgr& manager) {
  cl_SmartPointer<cl_TestSavegame> game = new cl_TestSavegame();
  game->m_Scripts.push_back(manager.StartScript("Measures/Walk.lua", "Run", nullptr,
                                                i_Script::EN_SCHEDULE_PHYSICSFRAME, "i", 1));
  manager.Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  return game;
}

}  // namespace

TEST_F(ScriptWorld, SuspendedScriptsContinueInAFreshManagerAfterLoading) {
  Write("Scripts/Measures/Walk.lua", kWalk);
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> node = new yarvo::kernel::cl_CoreNode("Walker");
  std::vector<unsigned char> bytes;
  {
    cl_SmartPointer<cl_TestSavegame> game = new cl_TestSavegame();
    for (int x : {1, 2, 3})
      game->m_Scripts.push_back(m_Mgr->StartScript("Measures\\Walk.lua", "Run", nullptr,
                                                   i_Script::EN_SCHEDULE_PHYSICSFRAME, "io", x,
                                                   node.Get()));
    m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    for (auto& script : game->m_Scripts)
      ASSERT_EQ(script->GetState(), i_Script::EN_SCRIPT_SLEEPING);
    bytes = SaveGame(*game);
  }
  // The file on disk changes: the loaded game runs the saved source.
  Write("Scripts/Measures/Walk.lua", "function Run() return 0, 'changed' end\n");
  Fresh();
  cl_SmartPointer<cl_TestSavegame> game = LoadGame(bytes);
  ASSERT_TRUE(game);
  ASSERT_EQ(game->m_Scripts.size(), 3u);
  EXPECT_NE(m_Mgr->GetScriptVersion("scripts/measures/walk.lua"), nullptr);
  EXPECT_EQ(m_Mgr->GetAllScripts().size(), 3u);
  for (auto& script : game->m_Scripts) {
    EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_SLEEPING);
    EXPECT_NEAR(script->GetSleep(), 0.4f, 1e-6);
  }
  m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.5f);
  m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 2.0f);
  char const* const expected[] = {
      "2 300 ab 254 60 x yes 7 object nil",
      "4 300 ab 254 60 x yes 9 object nil",
      "6 300 ab 254 60 x yes 11 object nil",
  };
  for (size_t i = 0; i < 3; ++i) {
    cl_ScriptValue result;
    ASSERT_TRUE(game->m_Scripts[i]->GetReturnValue(result)) << i;
    EXPECT_FALSE(game->m_Scripts[i]->GetError());
    EXPECT_EQ(Text(result), expected[i]);
  }
  EXPECT_EQ(m_Log.Count(EN_LOG_LEVEL_ERROR), 0);
}

TEST_F(ScriptWorld, ScriptThatCannotBeRestoredStopsInsteadOfRunning) {
  Write("Scripts/Measures/Walk.lua", kWalk);
  std::vector<unsigned char> bytes =
      SaveGame(*WalkingGame(*m_Mgr), yarvo::kernel::EN_SERIALIZE_DEFAULT);
  // The coroutine record names a function that the saved chunk does not define (a name that
  // does not match the function at the recorded place is not taken).
  std::string const magic("\x15\x08\x03\x00", 4), name("walk_Run");
  auto record = std::search(bytes.begin(), bytes.end(), magic.begin(), magic.end());
  ASSERT_NE(record, bytes.end());
  auto inRecord = std::search(record, bytes.end(), name.begin(), name.end());
  ASSERT_NE(inRecord, bytes.end());
  inRecord[7] = 'x';
  Fresh();
  cl_SmartPointer<cl_TestSavegame> game = LoadGame(bytes);
  ASSERT_TRUE(game);
  ASSERT_EQ(game->m_Scripts.size(), 1u);
  auto script = game->m_Scripts[0];
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
  EXPECT_TRUE(script->GetError());
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR,
                             "cannot restore script scripts/measures/walk.lua.walk_Run"));
  m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 3.0f);
  EXPECT_TRUE(m_Mgr->GetAllScripts().empty());
}

// A stopped script stays in the run list until the next frame finishes it, or has left the list
// while its object still holds it. A load lists exactly the scripts that were listed, so the
// loaded game saves the bytes it was loaded from.
TEST_F(ScriptWorld, ALoadListsExactlyTheScriptsThatWereListed) {
  Write("Scripts/Measures/Walk.lua", kWalk);
  cl_SmartPointer<cl_TestSavegame> game = new cl_TestSavegame();
  for (int x : {1, 2, 3})
    game->m_Scripts.push_back(m_Mgr->StartScript("Measures/Walk.lua", "Run", nullptr,
                                                 i_Script::EN_SCHEDULE_PHYSICSFRAME, "i", x));
  m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  game->m_Scripts[0]->Stop();
  m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);  // finishes the first: it leaves the list
  game->m_Scripts[1]->Stop();                              // listed until the next frame
  ASSERT_FALSE(game->m_Scripts[0]->IsListed());
  ASSERT_TRUE(game->m_Scripts[1]->IsListed());
  std::vector<unsigned char> const bytes = SaveGame(*game, yarvo::kernel::EN_SERIALIZE_DEFAULT);

  Fresh();
  cl_SmartPointer<cl_TestSavegame> loaded = LoadGame(bytes);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->m_Scripts.size(), 3u);
  EXPECT_FALSE(loaded->m_Scripts[0]->IsListed());
  EXPECT_TRUE(loaded->m_Scripts[1]->IsListed());
  EXPECT_TRUE(loaded->m_Scripts[2]->IsListed());
  EXPECT_EQ(m_Mgr->GetAllScripts().size(), 2u);
  EXPECT_TRUE(SaveGame(*loaded, yarvo::kernel::EN_SERIALIZE_DEFAULT) == bytes);
}

// A savegame that fails to load attaches none of its scripts to the running manager, however
// whole their own records are: what a failed load made is dropped, never run.
TEST_F(ScriptWorld, ADamagedSavegameAttachesNoneOfItsScripts) {
  Write("Scripts/Measures/Walk.lua", kWalk);
  struct {
    char const* name;
    unsigned flags;
    std::size_t cut;  // bytes taken off the end
    bool loads;
  } const rows[] = {
      {"whole", yarvo::kernel::EN_SERIALIZE_DEFAULT, 0, true},
      {"the last root's link cut", yarvo::kernel::EN_SERIALIZE_DEFAULT, 2, false},
      {"compressed, without its checksum", yarvo::kernel::EN_SERIALIZE_SAVEGAME, 4, false},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    std::vector<unsigned char> bytes = SaveGame(*WalkingGame(*m_Mgr), row.flags);
    bytes.resize(bytes.size() - row.cut);
    Fresh();
    m_Log.Clear();
    cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SerializeStream in;
    EXPECT_EQ(in.Load(source), row.loads);
    EXPECT_EQ(m_Mgr->GetAllScripts().size(), row.loads ? 1u : 0u);
  }
}

// A record without the header, of a function not yet started, as older savegames hold them.
TEST_F(ScriptWorld, OlderHeaderlessCoroutineLayoutLoads) {
  Write("Scripts/Old.lua", "function Twice(v) return 0, v * 2 end\n");
  auto* version = m_Mgr->LoadChunk("Old.lua");
  ASSERT_NE(version, nullptr);
  std::vector<unsigned char> record = {3, 0,     // top
                                       0,        // slot 0: nil
                                       6, 0, 0,  // a Lua function without upvalues
                                       9, 0};    // its name: 9 bytes
  for (char c : std::string("old_Twice")) record.push_back(static_cast<unsigned char>(c));
  record.push_back(0);  // no parent
  record.push_back(3);  // the argument: the number 21
  double value = 21;
  unsigned char raw[8];
  std::memcpy(raw, &value, 8);
  record.insert(record.end(), raw, raw + 8);
  record.insert(record.end(), {0, 0});  // no call levels

  cl_SmartPointer<cl_LuaScript> script = new cl_LuaScript();
  script->SetVersion(version);
  script->SetScheduleType(i_Script::EN_SCHEDULE_IDLE);
  script->SetArgNum(1);
  script->SetLoadedCoroutine(record);
  cl_SerializeStream stream;
  ASSERT_TRUE(script->PostLoadObjects(stream));
  m_Mgr->Frame(i_Script::EN_SCHEDULE_IDLE, 0.1f);
  cl_ScriptValue result;
  ASSERT_TRUE(script->GetReturnValue(result));
  EXPECT_EQ(Float(result), 42.0f);
}

// Loading a game runs every chunk of the table again in table order, those loaded before the
// load included; a chunk that fails unloads itself and ends the pass.
TEST_F(ScriptWorld, LoadingRunsEveryChunkOfTheTableInTableOrder) {
  // The trace is an engine global: the savegame's globals record would otherwise bring back the
  // value it had when saved, over the one the chunks build.
  m_Mgr->SetGlobalConstant("order", "");
  Write("Scripts/B.lua", "order = (order or '') .. 'b'\n");
  Write("Scripts/A.lua", "order = (order or '') .. 'a'\n");
  Write("Scripts/C.lua", "order = (order or '') .. 'c'\n");
  ASSERT_NE(m_Mgr->LoadChunk("B.lua"), nullptr);
  std::vector<unsigned char> bytes;
  {
    cl_SmartPointer<cl_TestSavegame> game = new cl_TestSavegame();
    bytes = SaveGame(*game);
  }
  Fresh()->SetGlobalConstant("order", "");
  ASSERT_NE(m_Mgr->LoadChunk("A.lua"), nullptr);
  ASSERT_NE(m_Mgr->LoadChunk("C.lua"), nullptr);
  ASSERT_TRUE(LoadGame(bytes));
  EXPECT_EQ(Text(Call("return order")), "acabc");

  // A chunk of the table that no longer runs is unloaded; the ones after it are not run.
  m_Mgr->GetScriptVersion("scripts/a.lua")->m_Source = "no_such_function()";
  Call("order = ''");
  m_Log.Clear();
  cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SerializeStream in;
  EXPECT_FALSE(in.Load(source));
  EXPECT_EQ(Text(Call("return order")), "");
  EXPECT_EQ(m_Mgr->GetScriptVersion("scripts/a.lua"), nullptr);
  bool reported = false;
  for (auto const& record : m_Log.GetRecords())
    reported |= record.m_Text.rfind("Error checking loaded script: scripts/a.lua", 0) == 0;
  EXPECT_TRUE(reported);
}

// A savegame whose chunk table carries a hostile source loads with an error line, runs nothing
// more of that savegame (neither its later chunks nor its scripts), and the game goes on.
TEST_F(ScriptWorld, SavegameWithAHostileChunkLoadsWithAnErrorLineAndRunsNothingElse) {
  struct {
    char const* name;
    char const* source;
  } const rows[] = {
      {"deep pattern", "string.find(string.rep('a', 200000), string.rep('a?', 200000))"},
      {"endless loop", "while true do end"},
      {"backtracking pattern", "string.find(string.rep('a', 30), string.rep('a-', 30) .. 'b')"},
      {"growing table",
       "local t = {} local i = 0 while true do i = i + 1 t[i] = string.rep('x', 1000) .. i end"},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    Write("Scripts/Measures/Walk.lua", kWalk);
    std::vector<unsigned char> bytes;
    {
      cl_SmartPointer<cl_TestSavegame> game = WalkingGame(*m_Mgr);
      // Records as a damaged or hostile savegame carries them; the table runs them in key order.
      auto add = [&](char const* file, char const* source) {
        yarvo::shellkit::cl_ScriptVersion* record = m_Mgr->GetScriptVersion(file, true);
        record->m_File = file;
        record->m_ShortName = "x";
        record->m_Source = source;
      };
      add("scripts/a/hostile.lua", row.source);
      add("scripts/b/after.lua", "after_ran = 1");
      bytes = SaveGame(*game);
    }
    Fresh()->SetMemoryLimit(std::size_t(64) << 20);
    m_Log.Clear();
    // The load reports the failed chunk table (the stream's own error line) and goes on.
    cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SerializeStream in;
    EXPECT_FALSE(in.Load(source));
    ASSERT_GE(in.GetSerializeableCnt(), 1);
    cl_SmartPointer<cl_TestSavegame> game =
        yarvo::DynamicCast<cl_TestSavegame>(in.GetSerializeable(0));
    ASSERT_TRUE(game);
    EXPECT_TRUE(m_Log.Contains(yarvo::services::EN_LOG_LEVEL_INFO,
                               "Error checking loaded script: scripts/a/hostile.lua"));
    EXPECT_EQ(m_Mgr->GetScriptVersion("scripts/b/after.lua"), nullptr);
    EXPECT_EQ(Text(Call("return after_ran == nil and 'not run' or 'ran'")), "not run");
    ASSERT_EQ(game->m_Scripts.size(), 1u);
    // The failed load's script never reaches the manager.
    EXPECT_TRUE(m_Mgr->GetAllScripts().empty());
    m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 3.0f);
    EXPECT_TRUE(m_Mgr->GetAllScripts().empty());
    EXPECT_EQ(Text(Call("return string.rep('ok', 2)")), "okok");
  }
}

// ---- the scripts' globals: chunks run again on loading and set their globals to where they
// started; the record brings back what the scripts made of them since, into the very tables the
// chunks rebuilt.

namespace globalstest {

// Functions keep one of the tables as an upvalue: after loading they must see the loaded data.
char const kState[] = R"(
Counter = 0
Config = { speed = 1, names = { "a", "b" } }
Gone = { 1 }
local cache = Config
function Speed() return cache.speed end
function Tick()
  Counter = Counter + 1
  return Counter
end
)";

std::vector<unsigned char> SaveEmptyGame() {
  cl_SmartPointer<cl_TestSavegame> root = new cl_TestSavegame();
  cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_DEFAULT);
  out.AddSerializeable(*root);
  cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

bool LoadsWhole(std::vector<unsigned char> const& bytes) {
  cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SerializeStream in;
  return in.Load(source);
}

// A record written by hand: table count, then per table its entries (key, value) as bytes.
class cl_Record {
 public:
  cl_Record& U32(uint32_t value) {
    unsigned char bytes[4];
    yarvo::platform::os::PutLE32(bytes, value);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + 4);
    return *this;
  }
  cl_Record& Byte(unsigned char value) {
    m_Bytes.push_back(value);
    return *this;
  }
  cl_Record& Bool(bool value) { return Byte(1).Byte(value ? 1 : 0); }
  cl_Record& Number(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    unsigned char bytes[8];
    yarvo::platform::os::PutLE64(bytes, bits);
    Byte(2);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + 8);
    return *this;
  }
  cl_Record& Text(char const* text) {
    Byte(3).U32(static_cast<uint32_t>(std::strlen(text)));
    m_Bytes.insert(m_Bytes.end(), text, text + std::strlen(text));
    return *this;
  }
  cl_Record& Table(uint32_t index) { return Byte(4).U32(index); }
  std::vector<unsigned char> m_Bytes;
};

}  // namespace globalstest

using namespace globalstest;

TEST_F(ScriptWorld, GlobalsComeBackIntoTheTablesTheChunksRebuild) {
  Write("Scripts/State.lua", kState);
  ASSERT_NE(m_Mgr->LoadChunk("State.lua"), nullptr);
  m_Mgr->SetGlobalConstant("EngineValue", 3.0f);
  Call(R"(
    for i = 1, 5 do state_Tick() end
    Config.speed = 7
    Config.names[3] = "c"
    Config.self = Config
    Alias = Config.names
    Gone = nil
    Fresh = { [true] = "yes", [2.5] = -0.0, huge = math.huge }
    EngineValue = 99
  )");
  std::vector<unsigned char> const bytes = SaveEmptyGame();
  std::vector<unsigned char> record;
  ASSERT_TRUE(m_Mgr->WriteGlobals(record));

  Fresh()->SetGlobalConstant("EngineValue", 3.0f);
  ASSERT_TRUE(LoadsWhole(bytes));
  EXPECT_EQ(Float(Call("return Counter")), 5.0f);
  EXPECT_EQ(Float(Call("return state_Speed()")), 7.0f) << "the chunk's upvalue is the loaded table";
  EXPECT_EQ(Text(Call("return Config.names[1] .. Config.names[2] .. Config.names[3]")), "abc");
  EXPECT_EQ(
      Text(Call("return (Config.self == Config and Alias == Config.names) and 'same' or 'other'")),
      "same");
  EXPECT_EQ(Text(Call("return Gone == nil and 'gone' or 'kept'")), "gone");
  EXPECT_EQ(Text(Call("return Fresh[true] .. (Fresh.huge == math.huge and ' huge' or '')")),
            "yes huge");
  // An engine constant is the engine's to set: a script's change is not carried.
  EXPECT_EQ(Float(Call("return EngineValue")), 3.0f);
  // The scripts go on from there, and the state writes the same record again.
  EXPECT_EQ(Float(Call("return state_Tick()")), 6.0f);
  Call("Counter = 5");
  std::vector<unsigned char> again;
  ASSERT_TRUE(m_Mgr->WriteGlobals(again));
  EXPECT_EQ(again, record);
}

// Whatever order the scripts made their data in, the record is the same bytes: peers that built
// one state along different roads send and save alike.
TEST_F(ScriptWorld, TheGlobalsRecordDoesNotDependOnTheOrderOfMaking) {
  Call("B = 2 A = 1 T = { z = 1, [3] = 'c', [1] = 'a', y = { 2 }, [false] = 0 }");
  std::vector<unsigned char> first;
  ASSERT_TRUE(m_Mgr->WriteGlobals(first));
  Fresh();
  Call("T = { [false] = 0 } T.y = { 2 } T[1] = 'a' A = 1 T.z = 1 T[3] = 'c' B = 2");
  std::vector<unsigned char> second;
  ASSERT_TRUE(m_Mgr->WriteGlobals(second));
  EXPECT_EQ(first, second);
}

// Chunk-level locals live as upvalues of the chunk's functions, out of the globals' reach: a load
// and a join bring back what the scripts made of them, through a local function too, and a local
// that holds a global's table holds that same table again.
TEST_F(ScriptWorld, ChunkLocalsComeBackAfterALoadAndAJoin) {
  Write("Scripts/Locals.lua", R"(
Shared = { n = 0 }
local count = 0
local label = "start"
local shared = Shared
local function bump(by) count = count + by end
function Add(by)
  bump(by)
  label = "added"
  shared.n = shared.n + 1
end
function Report()
  return label .. " " .. count .. " " .. shared.n .. (shared == Shared and " shared" or " apart")
end
)");
  ASSERT_NE(m_Mgr->LoadChunk("Locals.lua"), nullptr);
  Call("locals_Add(2) locals_Add(3)");
  ASSERT_EQ(Text(Call("return locals_Report()")), "added 5 2 shared");
  std::vector<unsigned char> const saved = SaveEmptyGame();
  std::vector<unsigned char> join;
  ASSERT_TRUE(m_Mgr->WriteJoinState(join));
  std::vector<unsigned char> record;
  ASSERT_TRUE(m_Mgr->WriteGlobals(record));

  Fresh();
  ASSERT_TRUE(LoadsWhole(saved));
  EXPECT_EQ(Text(Call("return locals_Report()")), "added 5 2 shared");
  EXPECT_EQ(Text(Call("return __ChunkLocals == nil and 'none' or 'left'")), "none");
  std::vector<unsigned char> again;
  ASSERT_TRUE(m_Mgr->WriteGlobals(again));
  EXPECT_EQ(again, record) << "the loaded state writes the record it came from";
  // The scripts go on from the loaded values.
  Call("locals_Add(1)");
  EXPECT_EQ(Text(Call("return locals_Report()")), "added 6 3 shared");

  Fresh();
  ASSERT_TRUE(m_Mgr->TakeJoinState(join.data(), join.size()));
  EXPECT_EQ(Text(Call("return locals_Report()")), "added 5 2 shared");
}

// A damaged record fails the check and the merge, and changes nothing.
TEST_F(ScriptWorld, ADamagedGlobalsRecordIsRefusedWhole) {
  struct Case {
    char const* name;
    cl_Record record;
  };
  Case const cases[] = {
      {"empty", cl_Record()},
      {"no table", cl_Record().U32(0)},
      {"keys out of order", cl_Record().U32(1).U32(2).Text("b").Bool(true).Text("a").Bool(true)},
      {"a key twice", cl_Record().U32(1).U32(2).Text("a").Bool(true).Text("a").Bool(false)},
      {"a number key among the globals", cl_Record().U32(1).U32(1).Number(1).Bool(true)},
      {"a NaN key",
       cl_Record().U32(2).U32(1).Text("t").Table(1).U32(1).Number(std::nan("")).Bool(true)},
      {"a table key", cl_Record().U32(2).U32(1).Text("t").Table(1).U32(1).Table(0).Bool(true)},
      {"a table past the count", cl_Record().U32(1).U32(1).Text("t").Table(1)},
      {"a boolean of 2", cl_Record().U32(1).U32(1).Text("a").Byte(1).Byte(2)},
      {"an unknown kind", cl_Record().U32(1).U32(1).Text("a").Byte(9)},
      {"a text past the end", cl_Record().U32(1).U32(1).Text("a").Byte(3).U32(100)},
      {"entries past the end", cl_Record().U32(1).U32(1000)},
      {"bytes left over", cl_Record().U32(1).U32(0).Byte(0)},
  };
  Call("Kept = 1");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> const& bytes = c.record.m_Bytes;
    EXPECT_FALSE(cl_LuaScriptMgr::CheckGlobals(bytes.data(), bytes.size()));
    EXPECT_FALSE(m_Mgr->MergeGlobals(bytes.data(), bytes.size()));
    EXPECT_EQ(Float(Call("return Kept")), 1.0f);
  }
  // The smallest whole record: the globals, empty. Merged, it leaves no data of the scripts.
  cl_Record const empty = cl_Record().U32(1).U32(0);
  EXPECT_TRUE(m_Mgr->MergeGlobals(empty.m_Bytes.data(), empty.m_Bytes.size()));
  EXPECT_EQ(
      Text(Call("return (Kept == nil and 'gone' or 'kept') .. (string.rep and ' lib' or '')")),
      "gone lib");
}

// In a savegame, a damaged record fails the load before anything is merged.
TEST_F(ScriptWorld, ASavegameWithADamagedGlobalsRecordFailsToLoad) {
  Call("Kept = 1");
  std::vector<unsigned char> bytes = SaveEmptyGame();
  Call("Kept = 2");
  // The global's name is followed by its value's kind byte: 9 is no kind.
  char const name[] = {'K', 'e', 'p', 't', 2};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(name), std::end(name));
  ASSERT_NE(at, bytes.end());
  *(at + 4) = 9;
  EXPECT_FALSE(LoadsWhole(bytes));
  EXPECT_EQ(Float(Call("return Kept")), 2.0f);
}

// Between frames a sleeping script's sleep is, to the bit, the frame-by-frame subtraction of the
// frames' lengths, whatever reads or changes it: read, saved, sent waiting and signalled,
// stopped; also after the frames' length changed and frames of another type came between.
TEST_F(ScriptWorld, ASleepBetweenFramesIsTheFrameByFrameSubtraction) {
  Write("Scripts/Tasks/Nap.lua", "function Nap(s) Sleep(s) return 0, 'woke' end\n");
  constexpr auto kPhysics = i_Script::EN_SCHEDULE_PHYSICSFRAME;
  enum en_Action { kRead, kSave, kWaitAndSignal, kStop };
  struct st_Frames {
    char const* name;
    std::vector<std::pair<i_Script::en_ScheduleType, float>> frames;
  };
  std::vector<st_Frames> const runs = {
      {"one frame", {{kPhysics, 0.1f}}},
      {"seven frames",
       std::vector<std::pair<i_Script::en_ScheduleType, float>>(7, {kPhysics, 0.1f})},
      {"lengths change, other types between",
       {{kPhysics, 0.1f},
        {kPhysics, 0.1f},
        {i_Script::EN_SCHEDULE_RENDERFRAME, 0.03f},
        {kPhysics, 0.1f},
        {kPhysics, 0.05f},
        {kPhysics, 0.05f},
        {kPhysics, 0},
        {i_Script::EN_SCHEDULE_IDLE, 0.1f},
        {kPhysics, 0.1f}}},
  };
  for (en_Action action : {kRead, kSave, kWaitAndSignal, kStop}) {
    for (st_Frames const& run : runs) {
      SCOPED_TRACE(testing::Message() << "action " << action << ", " << run.name);
      Fresh();
      cl_SmartPointer<cl_TestSavegame> game = new cl_TestSavegame();
      game->m_Scripts.push_back(
          m_Mgr->StartScript("Tasks/Nap.lua", "Nap", nullptr, kPhysics, "f", 1.3));
      cl_SmartPointer<cl_LuaScript> script = game->m_Scripts[0];
      float expected = 1.3f;
      for (auto const& [type, seconds] : run.frames) {
        m_Mgr->Frame(type, seconds);
        if (type == kPhysics && seconds > 0) expected -= seconds;
      }
      ASSERT_EQ(script->GetState(), i_Script::EN_SCRIPT_SLEEPING);
      switch (action) {
        case kRead:
          EXPECT_EQ(script->GetSleep(), expected);
          m_Mgr->Frame(kPhysics, 0.1f);
          EXPECT_EQ(script->GetSleep(), expected - 0.1f);
          break;
        case kSave: {
          std::vector<unsigned char> const bytes = SaveGame(*game);
          Fresh();
          cl_SmartPointer<cl_TestSavegame> loaded = LoadGame(bytes);
          ASSERT_TRUE(loaded);
          ASSERT_EQ(loaded->m_Scripts.size(), 1u);
          EXPECT_EQ(loaded->m_Scripts[0]->GetSleep(), expected);
          m_Mgr->Frame(kPhysics, 0.1f);
          EXPECT_EQ(loaded->m_Scripts[0]->GetSleep(), expected - 0.1f);
          break;
        }
        case kWaitAndSignal:
          script->WaitForMessage("go");
          m_Mgr->Frame(kPhysics, 0.1f);
          m_Mgr->Frame(kPhysics, 0.1f);
          EXPECT_EQ(script->GetSleep(), expected);  // frames do not shorten a wait
          EXPECT_TRUE(script->SignalMessage("go"));
          m_Mgr->Frame(kPhysics, 0.1f);
          EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_STOPPED);
          EXPECT_EQ(script->GetSleep(), expected);
          break;
        case kStop:
          script->Stop();
          m_Mgr->Frame(kPhysics, 0.1f);
          EXPECT_FALSE(script->IsListed());
          EXPECT_EQ(script->GetSleep(), expected);
          break;
      }
    }
  }
  EXPECT_EQ(m_Log.Count(EN_LOG_LEVEL_ERROR), 0);
}

// A sleep that subtracting a frame cannot shorten (1e9 - 0.1 is 1e9 in floats) stays as it is
// and costs the frames no endless replay.
TEST_F(ScriptWorld, ASleepTooLongToShortenStaysAsItIs) {
  Write("Scripts/Tasks/Nap.lua", "function Nap(s) Sleep(s) end\n");
  cl_SmartPointer<cl_LuaScript> script = m_Mgr->StartScript(
      "Tasks/Nap.lua", "Nap", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME, "f", 1e9);
  for (int frame = 0; frame < 3; ++frame) m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_EQ(script->GetState(), i_Script::EN_SCRIPT_SLEEPING);
  EXPECT_EQ(script->GetSleep(), 1e9f);
}
