// The bodies of the helpers declared in SampleScriptFixture.h, compiled once.
#include "SampleScriptFixture.h"

namespace samplescript {

// Starts the sample world, runs Lua against it and turns the outcome into plain values for tests
// to compare. StartSample must come first, as it makes the game, the world and the run context
// that the other helpers use. Code goes in through RunLua or RunCases, and its results come back
// through Lua globals that LuaText or LuaNumber read afterwards. Messages take a second path:
// m_Log collects them from SetUp on, and TakeWarnings, ScriptErrors and Refusals each filter the
// same records.
cl_InStep::cl_InStep() { cl_LuaScriptMgr::GetInstance()->EnterSimulation(); }

cl_InStep::~cl_InStep() { cl_LuaScriptMgr::GetInstance()->LeaveSimulation(); }

void SampleScriptTest::SetUp() {
  DataPackDayTest::SetUp();
  yarvo::services::cl_LogSystem::GetInstance()->Attach(&m_Log);
}

void SampleScriptTest::TearDown() {
  // The world goes down while the log is still attached, so messages from its end are captured
  // too. The capture is a member of the test and has to be detached before the test object is
  // destroyed.
  EndSample();
  yarvo::services::cl_LogSystem::GetInstance()->Detach(&m_Log);
  DataPackDayTest::TearDown();
}

void SampleScriptTest::GameScripts() {
  FreshScripts();
  cl_LuaScriptMgr::GetInstance()->RegisterBinding("orvelgameobjects",
                                                  &OrvelGameObjects_ScriptBinding);
}

cl_OrvelWorld* SampleScriptTest::StartSample(unsigned seed) {
  GameScripts();
  m_pGame = &MakeLocalGame(m_spController);
  m_pWorld = StartSampleCampaign({.m_Seed = seed, .m_Renderable = false});
  if (!m_pWorld) return nullptr;
  MakeContext();
  return m_pWorld;
}

void SampleScriptTest::EndSample() {
  // The context and the alias holder refer to objects of the world, so they are released before
  // it. The null and node checks let TearDown call this again after a test has ended the sample
  // itself.
  m_spContext = nullptr;
  m_spHolder = nullptr;
  if (m_spController) m_spController->Exit();
  m_spController = nullptr;
  m_pWorld = nullptr;
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  if (core && core->FindNode("\\World")) core->UnregisterNode("\\World");
}

void SampleScriptTest::Turn() {
  m_pGame->Turn(*m_spController, 0.1f);
  cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
}

void SampleScriptTest::MakeContext() {
  m_spHolder = new yarvo::playcore::cl_AliasDataHolder();
  std::vector<cl_Dynasty*> dynasties = Objects<cl_Dynasty>();
  cl_Sim* player = nullptr;
  cl_Sim* other = nullptr;
  for (cl_Sim* sim : Objects<cl_Sim>()) {
    // Sims without a dynasty are skipped, and the first match of each kind is kept. With sims A
    // (no dynasty), B (computer), C (player) and D (player), `other` becomes B and `player`
    // becomes C.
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
  // Made last, so a failed assert above leaves before a new context exists.
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(player, m_spHolder, nullptr);
}

void SampleScriptTest::AddGone() {
  cl_Sim* gone = cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0);
  ASSERT_NE(gone, nullptr);
  Name("Gone", gone);
  // The alias is added before the removal, so scripts can still look up "Gone" and meet an object
  // on its way out.
  gone->InternalRemove();
}

void SampleScriptTest::Name(char const* alias, yarvo::kernel::cl_Serializeable* object) {
  m_spHolder->AddAlias(alias, object, true);
}

cl_Sim* SampleScriptTest::NewSim(char const* alias, cl_Building* home) {
  cl_Sim* sim = cl_Sim::Create(m_pWorld, home, -1, -1, 0, 0);
  EXPECT_NE(sim, nullptr);
  if (sim) Name(alias, sim);
  return sim;
}

void SampleScriptTest::RunLua(std::string const& code, bool inStep) {
  // Held by pointer because the step is optional yet must stay open past the `if`, until the
  // script below has run.
  std::unique_ptr<cl_InStep> step;
  if (inStep) step = std::make_unique<cl_InStep>();
  // Called as a function: a chunk's top-level code never runs inside the simulation.
  std::string const chunk = "function probe_run() " + code + " end";
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script =
      cl_LuaScriptMgr::GetInstance()->StartStringScript(chunk.c_str(), "probe_run", m_spContext,
                                                        nullptr);
  EXPECT_TRUE(script && !script->GetError()) << code;
}

double SampleScriptTest::LuaNumber(char const* name) {
  lua_State* state = cl_LuaScriptMgr::GetInstance()->GetLuaState();
  lua_getglobal(state, name);
  // The type is tested exactly, so a string such as "5" gives NaN instead of being converted. NaN
  // equals nothing, not even itself, so an equality check on a missing global fails.
  double const value = lua_type(state, -1) == LUA_TNUMBER ? lua_tonumber(state, -1) : 0.0 / 0.0;
  lua_pop(state, 1);
  return value;
}

std::string SampleScriptTest::LuaText(char const* expression) {
  // Lua's ".." joins strings and numbers but raises an error on nil and booleans, hence the
  // separate cases for them; 3 comes back as "3" and true as "true".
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
  // A script that failed to start or returned no text also gives "", the same result as nil.
  if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
    return "";
  return text.GetBuffer();
}

std::string SampleScriptTest::Eval(std::string const& expression) {
  // The value is computed in the step and parked in a global, because LuaText runs its own chunk
  // without the context or a step. Eval("1 + 2") sets probe_value to 3 and returns "3".
  RunLua("probe_value = " + expression);
  return LuaText("probe_value");
}

std::string SampleScriptTest::RunCases(char const* file) {
  // Clears the rows of an earlier run. If the case script stops before setting the global, it is
  // still nil and the result reads "(no result)" rather than passing for a clean run.
  RunLua("failures = nil", false);
  {
    // The braces close the step before the result is read.
    cl_InStep const step;
    cl_LuaScriptMgr::GetInstance()->StartScript(file, "Run", m_spContext,
                                                i_Script::EN_SCHEDULE_UNSCHEDULED,
                                                static_cast<char const*>(nullptr));
  }
  std::string const failures = LuaText("failures or '(no result)'");
  return failures;
}

std::string SampleScriptTest::TakeWarnings() {
  std::string text;
  for (auto const& record : m_Log.GetRecords()) {
    if (record.m_Level != yarvo::services::EN_LOG_LEVEL_WARNING) continue;
    text += record.m_Text;
    text += "\n";
  }
  // Drops every record, not just the warnings, so ScriptErrors and Refusals have to be asked
  // before this call if their messages matter.
  m_Log.Clear();
  return text;
}

std::string SampleScriptTest::ScriptErrors() const {
  std::string text;
  for (auto const& record : m_Log.GetRecords()) {
    if (record.m_Level != yarvo::services::EN_LOG_LEVEL_ERROR) continue;
    std::string const line = record.m_Text;
    // Errors are picked by their wording, so an error from the engine itself that has none of
    // these texts is left out.
    if (line.find(".lua:") != std::string::npos ||
        line.find("error while running script") != std::string::npos ||
        line.find("Compile error") != std::string::npos ||
        line.find("Error executing string script") != std::string::npos)
      text += line + "\n";
  }
  return text;
}

std::string SampleScriptTest::Refusals(std::initializer_list<char const*> more) const {
  std::string text;
  for (auto const& record : m_Log.GetRecords()) {
    std::string const line = record.m_Text;
    bool refused = false;
    // Records of every level are searched here, and a line matching several texts is still listed
    // once.
    for (char const* what : {"changes the world outside the simulation step", "wrong parameter",
                             "too few arguments", "too many arguments", "has left the world"})
      refused = refused || line.find(what) != std::string::npos;
    for (char const* what : more) refused = refused || line.find(what) != std::string::npos;
    if (refused) text += line + "\n";
  }
  return text;
}

std::vector<unsigned char> SampleScriptTest::MaskedSave() {
  return viewmask::WithViewMasked(*m_pWorld, [&] { return datapackday::Uncompressed(*m_pWorld); });
}

void SampleScriptTest::PressRemoteKey(int key) {
  cl_SmartPointer<yarvo::orvelgameobjects::cl_RemoteKeyCommand> command =
      new yarvo::orvelgameobjects::cl_RemoteKeyCommand();
  command->m_aiKeyValues[0] = key;
  m_spController->ProcessCommand(static_cast<yarvo::playcore::cl_Command&>(*command));
}

}  // namespace samplescript
