// Savegames: the chunk table and scripts suspended inside nested calls are saved through the
// serialise stream, loaded into a fresh manager, and every script goes on where it stopped.
#include <algorithm>
#include <cstring>

#include "SavegameRoot.h"
#include "ScriptFixture.h"
#include "kernel/CoreNode.h"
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
  game->m_Scripts.push_back(
      manager.StartScript("Measures/Walk.lua", "Run", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME, "i", 1));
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
                                                   i_Script::EN_SCHEDULE_PHYSICSFRAME, "io", x, node.Get()));
    m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    for (auto& script : game->m_Scripts) ASSERT_EQ(script->GetState(), i_Script::EN_SCRIPT_SLEEPING);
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
  std::vector<unsigned char> bytes = SaveGame(*WalkingGame(*m_Mgr), yarvo::kernel::EN_SERIALIZE_DEFAULT);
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
  EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, "cannot restore script scripts/measures/walk.lua.walk_Run"));
  m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 3.0f);
  EXPECT_TRUE(m_Mgr->GetAllScripts().empty());
}

// A record without the header, of a function not yet started, as older savegames hold them.
TEST_F(ScriptWorld, OlderHeaderlessCoroutineLayoutLoads) {
  Write("Scripts/Old.lua", "function Twice(v) return 0, v * 2 end\n");
  auto* version = m_Mgr->LoadChunk("Old.lua");
  ASSERT_NE(version, nullptr);
  std::vector<unsigned char> record = {3, 0,        // top
                                       0,           // slot 0: nil
                                       6, 0, 0,     // a Lua function without upvalues
                                       9, 0};       // its name: 9 bytes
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
  Write("Scripts/B.lua", "order = (order or '') .. 'b'\n");
  Write("Scripts/A.lua", "order = (order or '') .. 'a'\n");
  Write("Scripts/C.lua", "order = (order or '') .. 'c'\n");
  ASSERT_NE(m_Mgr->LoadChunk("B.lua"), nullptr);
  std::vector<unsigned char> bytes;
  {
    cl_SmartPointer<cl_TestSavegame> game = new cl_TestSavegame();
    bytes = SaveGame(*game);
  }
  Fresh();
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
      {"growing table", "local t = {} local i = 0 while true do i = i + 1 t[i] = string.rep('x', 1000) .. i end"},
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
    cl_SmartPointer<cl_TestSavegame> game = yarvo::DynamicCast<cl_TestSavegame>(in.GetSerializeable(0));
    ASSERT_TRUE(game);
    EXPECT_TRUE(m_Log.Contains(yarvo::services::EN_LOG_LEVEL_INFO, "Error checking loaded script: scripts/a/hostile.lua"));
    EXPECT_EQ(m_Mgr->GetScriptVersion("scripts/b/after.lua"), nullptr);
    EXPECT_EQ(Text(Call("return after_ran == nil and 'not run' or 'ran'")), "not run");
    ASSERT_EQ(game->m_Scripts.size(), 1u);
    EXPECT_EQ(game->m_Scripts[0]->GetState(), i_Script::EN_SCRIPT_STOPPED);
    m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 3.0f);
    EXPECT_TRUE(m_Mgr->GetAllScripts().empty());
    EXPECT_EQ(Text(Call("return string.rep('ok', 2)")), "okok");
  }
}
