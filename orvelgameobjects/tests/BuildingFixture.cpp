// The bodies of the helpers declared in BuildingFixture.h, compiled once.
#include "BuildingFixture.h"

namespace buildingtest {

// Locator files and tables are written before any object is created. The terrain comes last, and
// NewSettlement relies on it.
void BuildingFixture::SetUp() {
  OrvelWorldFixture::SetUp();
  WriteLocators("buildings/House", {{"walledge1", {-100, 0, -100}},
                                    {"walledge2", {100, 0, -100}},
                                    {"walledge3", {100, 0, 100}},
                                    {"walledge4", {-100, 0, 100}},
                                    {"Entry1", {0, 0, 30}},
                                    {"Light1", {10, 50, 0}},
                                    {"Light2", {-10, 50, 0}},
                                    {"Smoke1", {0, 120, 0}}});
  // Flag2 is left out, so the flag numbers have a gap, and Light1 and Light2 share one position.
  WriteLocators("buildings/Bakery", {{"Entry1", {0, 0, 20}},
                                     {"Flag1", {5, 80, 5}},
                                     {"Flag3", {-5, 80, 5}},
                                     {"Light1", {10, 50, 0}},
                                     {"Light2", {10, 50, 0}},
                                     {"Light3", {0, 60, 0}},
                                     {"Smoke1", {0, 120, 0}}});
  WriteLocators("buildings/Well", {{"Bucket", {0, 10, 0}}});
  WriteLocators("buildings/feedlot_small", {{"Entry1", {0, 0, 20}}});
  WriteLocators("buildings/field_corn", {{"Entry1", {0, 0, 20}}});
  // The extra SQL follows the common tables, so an override of MoreSql can insert rows into them.
  MakeDatabase(std::string(kBuildingSql) + MoreSql());
  i_GLImpactHolder::ResetDefaultLookup();
  cl_OrvelObject::InitState();
  cl_OrvelWorld::FillProductInfo();
  m_Hud = huddouble::cl_HudDouble::Attach(*m_spGame);
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  // The text system is a singleton that outlives the test, so TearDown takes this parser out
  // again.
  playcore::cl_TextSystem::GetInstance()->SetParser(new cl_OrvelTextParser());
  kernel::cl_PropertyHolder terrain;
  terrain.SetValueString("Name", "Terrain");
  m_pTerrain = yarvo::DynamicCast<cl_Terrain>(m_spWorld->CreateNewObject("cl_Terrain", &terrain));
  ASSERT_NE(m_pTerrain, nullptr);
}

// Each node is looked up before it is unregistered, because SetUp may have stopped early and
// "\ScriptMgr" is registered only by UseScripts. The script manager leaves the node tree before it
// is destroyed.
void BuildingFixture::TearDown() {
  auto* core = kernel::cl_Core::GetInstance();
  if (core->FindNode("\\World")) core->UnregisterNode("\\World");
  if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  m_Hud = nullptr;
  // A plain pointer to an object the world holds, so it is cleared before the world exits.
  m_pTerrain = nullptr;
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
  i_GLImpactHolder::ResetDefaultLookup();
  // The tables stay until the world has exited.
  DropDatabase();
  OrvelWorldFixture::TearDown();
}

std::string BuildingFixture::MoreSql() const { return ""; }

void BuildingFixture::WriteLocators(std::string const& model,
                                    std::vector<st_Locator> const& locators) {
  locatorfile::WriteLocatorFile(m_Root / "data", model, locators);
}

// SetUp doesn't call this, so a test that wants the recording scripts must do so itself.
void BuildingFixture::UseScripts() {
  std::filesystem::path const scripts = m_Root / "data" / "scripts" / "Buildings";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts / "Bakery.lua") << kBakeryScript;
  std::ofstream(scripts / "Trail.lua") << kTrailScript;
  // A new manager starts without the global "trail", so runs noted earlier don't show up in this
  // test.
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  kernel::cl_Core::GetInstance()->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(),
                                               "\\ScriptMgr");
}

// Returns the noted names in the order they ran, each followed by a space: Setup and then
// OnLevelUp give "Setup OnLevelUp ". With no runs the script returns an empty string, and a null
// buffer becomes one too.
std::string BuildingFixture::Trail(cl_OrvelObject& runner) {
  services::cl_Variant result;
  runner.RunScriptUnscheduled("Buildings/Trail.lua", "Get", nullptr, &result);
  kernel::cl_String text;
  result.GetString(text);
  return text.GetBuffer() ? text.GetBuffer() : "";
}

cl_Dynasty* BuildingFixture::NewDynasty() {
  return cl_Dynasty::Create(m_spWorld, -1, false, false);
}

// The expectation records a failure but doesn't stop the test, so a caller can still receive null.
cl_Sim* BuildingFixture::NewSim() {
  auto* sim = yarvo::DynamicCast<cl_Sim>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Sim", nullptr)));
  EXPECT_NE(sim, nullptr);
  return sim;
}

// Create takes the prototype last, while this helper puts it first so that the rest can default to
// the origin, no rotation and no settlement.
cl_Building* BuildingFixture::Build(int proto, cl_Vector3 const& position,
                                    cl_Vector3 const& rotation, cl_Settlement* settlement) {
  return cl_Building::Create(position, rotation, m_spWorld, settlement, proto);
}

cl_Settlement* BuildingFixture::NewSettlement(cl_Vector3 const& position, bool kontor) {
  kernel::cl_PropertyHolder properties;
  // The position goes in as a creation property and is set again on the finished object below.
  drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", position);
  auto* settlement = yarvo::DynamicCast<cl_Settlement>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Settlement", &properties)));
  EXPECT_NE(settlement, nullptr);
  // EXPECT_NE lets the function go on, so this check keeps a failed creation from being
  // dereferenced.
  if (settlement) {
    settlement->SetPosition(position);
    settlement->SetKontor(kontor);
    // Outdoors, as a loaded town is.
    settlement->SetMoveArea(m_pTerrain, true);
  }
  return settlement;
}

}  // namespace buildingtest
