// The sample campaign's world with the game's script binding, for tests that drive the script
// functions from Lua: the world made as a new game is made (the campaign's set-up ran), a run
// context for the player's character whose alias holder names sample objects, and the case
// tables of "Test/Game/" run for it inside the simulation step. A case script includes
// "Test/Binding/Cases.lua" and sets the global "failures" to the rows that failed, one per line.
//
// Aliases: "Sim" the player's character, "Dynasty" its dynasty, "Other" the computer dynasty's
// head, "OtherDynasty" that dynasty, "Building" the first building, "Settlement" the first
// town; AddGone adds "Gone", a sim that is leaving the world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimulationController.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace samplescript {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

// Marks the calls made in its lifetime as made inside the simulation step, as a frame does.
class cl_InStep {
 public:
  cl_InStep() { cl_LuaScriptMgr::GetInstance()->EnterSimulation(); }
  ~cl_InStep() { cl_LuaScriptMgr::GetInstance()->LeaveSimulation(); }
  cl_InStep(cl_InStep const&) = delete;
  cl_InStep& operator=(cl_InStep const&) = delete;
};

struct SampleScriptTest : datapackday::DataPackDayTest {
  void SetUp() override {
    DataPackDayTest::SetUp();
    yarvo::services::cl_LogSystem::GetInstance()->Attach(&m_Log);
  }
  void TearDown() override {
    EndSample();
    yarvo::services::cl_LogSystem::GetInstance()->Detach(&m_Log);
    DataPackDayTest::TearDown();
  }

  // Scripts with the framework's binding and the game's, as the program registers them.
  static void GameScripts() {
    FreshScripts();
    cl_LuaScriptMgr::GetInstance()->RegisterBinding("orvelgameobjects",
                                                    &OrvelGameObjects_ScriptBinding);
  }

  // The sample campaign's world in a local game of this machine, started as a new game.
  cl_OrvelWorld* StartSample(unsigned seed = 94) {
    GameScripts();
    m_pGame = &MakeLocalGame(m_spController);
    m_pWorld = StartSampleCampaign({.m_Seed = seed, .m_Renderable = false});
    if (!m_pWorld) return nullptr;
    MakeContext();
    return m_pWorld;
  }
  void EndSample() {
    m_spContext = nullptr;
    m_spHolder = nullptr;
    if (m_spController) m_spController->Exit();
    m_spController = nullptr;
    m_pWorld = nullptr;
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core && core->FindNode("\\World")) core->UnregisterNode("\\World");
  }
  // One turn of the game: a simulation frame, then the physics-frame scripts.
  void Turn() {
    m_pGame->Turn(*m_spController, 0.1f);
    cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }

  template <class T>
  std::vector<T*> Objects() {
    std::vector<T*> found;
    if (auto* list = m_pWorld->GetOrvelObjectsExact(static_cast<int>(T::m_cs))) {
      for (cl_OrvelObject* object : *list)
        if (auto* typed = yarvo::DynamicCast<T>(object)) found.push_back(typed);
    }
    return found;
  }

  // The player's character and the sample objects, named in a holder of its own.
  void MakeContext() {
    m_spHolder = new yarvo::playcore::cl_AliasDataHolder();
    std::vector<cl_Dynasty*> dynasties = Objects<cl_Dynasty>();
    cl_Sim* player = nullptr;
    cl_Sim* other = nullptr;
    for (cl_Sim* sim : Objects<cl_Sim>()) {
      if (!sim->GetDynasty()) continue;
      if (!player && sim->GetDynasty()->IsPlayer()) player = sim;
      if (!other && !sim->GetDynasty()->IsPlayer()) other = sim;
    }
    ASSERT_TRUE(player && other);
    m_pSim = player;
    m_pOther = other;
    Name("Sim", player);
    Name("Dynasty", player->GetDynasty());
    Name("Other", other);
    Name("OtherDynasty", other->GetDynasty());
    std::vector<cl_Building*> buildings = Objects<cl_Building>();
    ASSERT_FALSE(buildings.empty());
    m_pBuilding = buildings.front();
    Name("Building", m_pBuilding);
    std::vector<cl_Settlement*> towns = Objects<cl_Settlement>();
    ASSERT_FALSE(towns.empty());
    Name("Settlement", towns.front());
    m_spContext = new yarvo::playcore::cl_ScriptRunContext(player, m_spHolder, nullptr);
  }
  // "Gone": a sim that is leaving the world (its removal pending at the next frame), as one
  // that died and is taken away.
  void AddGone() {
    cl_Sim* gone = cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0);
    ASSERT_NE(gone, nullptr);
    Name("Gone", gone);
    gone->InternalRemove();
  }
  void Name(char const* alias, yarvo::kernel::cl_Serializeable* object) {
    m_spHolder->AddAlias(alias, object, true);
  }
  // A new sim of nobody's family, named in the holder.
  cl_Sim* NewSim(char const* alias, cl_Building* home = nullptr) {
    cl_Sim* sim = cl_Sim::Create(m_pWorld, home, -1, -1, 0, 0);
    EXPECT_NE(sim, nullptr);
    if (sim) Name(alias, sim);
    return sim;
  }

  // Lua code run at once for the context; `inStep` runs it inside the simulation step.
  void RunLua(std::string const& code, bool inStep = true) {
    std::unique_ptr<cl_InStep> step;
    if (inStep) step = std::make_unique<cl_InStep>();
    // Called as a function: a chunk's top-level code never runs inside the simulation.
    std::string const chunk = "function probe_run() " + code + " end";
    cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script =
        cl_LuaScriptMgr::GetInstance()->StartStringScript(chunk.c_str(), "probe_run", m_spContext,
                                                          nullptr);
    EXPECT_TRUE(script && !script->GetError()) << code;
  }
  // A Lua global's number (NaN when it is no number).
  static double LuaNumber(char const* name) {
    lua_State* state = cl_LuaScriptMgr::GetInstance()->GetLuaState();
    lua_getglobal(state, name);
    double const value = lua_type(state, -1) == LUA_TNUMBER ? lua_tonumber(state, -1) : 0.0 / 0.0;
    lua_pop(state, 1);
    return value;
  }
  // A Lua expression's value as text ("" for nil).
  static std::string LuaText(char const* expression) {
    std::string const code = std::string(
                                 "local function text(v) if v == nil then return '' end if v == "
                                 "true then return 'true' end "
                                 "if v == false then return 'false' end return '' .. v end "
                                 "function probe_text() return text(") +
                             expression + ") end";
    auto script = cl_LuaScriptMgr::GetInstance()->StartStringScript(code.c_str(), "probe_text",
                                                                    nullptr, nullptr);
    yarvo::services::cl_Variant value;
    yarvo::kernel::cl_String text;
    if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
      return "";
    return text.GetBuffer();
  }  // The value of a Lua expression evaluated inside the step, as text.
  std::string Eval(std::string const& expression) {
    RunLua("probe_value = " + expression);
    return LuaText("probe_value");
  }

  // Runs "Run" of the case file for the context inside the simulation step; the failed rows.
  std::string RunCases(char const* file) {
    RunLua("failures = nil", false);
    {
      cl_InStep const step;
      cl_LuaScriptMgr::GetInstance()->StartScript(file, "Run", m_spContext,
                                                  i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                  static_cast<char const*>(nullptr));
    }
    std::string const failures = LuaText("failures or '(no result)'");
    return failures;
  }

  // The warnings logged since the last call, one per line.
  std::string TakeWarnings() {
    std::string text;
    for (auto const& record : m_Log.GetRecords()) {
      if (record.m_Level != yarvo::services::EN_LOG_LEVEL_WARNING) continue;
      text += record.m_Text;
      text += "\n";
    }
    m_Log.Clear();
    return text;
  }
  // Script errors logged since the last Clear: Lua errors of scripts (their position names a
  // script file) and scripts that could not run.
  std::string ScriptErrors() const {
    std::string text;
    for (auto const& record : m_Log.GetRecords()) {
      if (record.m_Level != yarvo::services::EN_LOG_LEVEL_ERROR) continue;
      std::string const line = record.m_Text;
      if (line.find(".lua:") != std::string::npos ||
          line.find("error while running script") != std::string::npos ||
          line.find("Compile error") != std::string::npos ||
          line.find("Error executing string script") != std::string::npos)
        text += line + "\n";
    }
    return text;
  }

  // The calls the binding refused since the last Clear (run outside the step, wrong or missing
  // arguments, objects that left the world, and any `more` text), one per line.
  std::string Refusals(std::initializer_list<char const*> more = {}) const {
    std::string text;
    for (auto const& record : m_Log.GetRecords()) {
      std::string const line = record.m_Text;
      bool refused = false;
      for (char const* what : {"changes the world outside the simulation step", "wrong parameter",
                               "too few arguments", "too many arguments", "has left the world"})
        refused = refused || line.find(what) != std::string::npos;
      for (char const* what : more) refused = refused || line.find(what) != std::string::npos;
      if (refused) text += line + "\n";
    }
    return text;
  }
  // The world's savegame, uncompressed, with each player's view masked: what two peers compare.
  std::vector<unsigned char> MaskedSave() {
    return viewmask::WithViewMasked(*m_pWorld,
                                    [&] { return datapackday::Uncompressed(*m_pWorld); });
  }
  // The local player's remote key `key`, through the simulation controller as a player presses it.
  void PressRemoteKey(int key) {
    cl_SmartPointer<yarvo::orvelgameobjects::cl_RemoteKeyCommand> command =
        new yarvo::orvelgameobjects::cl_RemoteKeyCommand();
    command->m_aiKeyValues[0] = key;
    m_spController->ProcessCommand(static_cast<yarvo::playcore::cl_Command&>(*command));
  }

  yarvo::services::cl_LogCapture m_Log;
  lockstep::cl_BareGame* m_pGame = nullptr;
  cl_SmartPointer<yarvo::playcore::cl_SimulationController> m_spController;
  cl_OrvelWorld* m_pWorld = nullptr;
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> m_spHolder;
  cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> m_spContext;
  cl_Sim* m_pSim = nullptr;
  cl_Sim* m_pOther = nullptr;
  cl_Building* m_pBuilding = nullptr;
};

}  // namespace samplescript
