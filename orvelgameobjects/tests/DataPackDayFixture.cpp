// The data-pack day fixture's set-up and helpers, compiled once.
#include "DataPackDayFixture.h"

namespace datapackday {

// Saves the world as a savegame does but with the compression flag masked out. In a compressed
// stream one changed value could alter much of what follows; here the first differing byte points
// to the place of the change.
t_Bytes Uncompressed(yarvo::orvelgameobjects::cl_OrvelWorld& world) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                        ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(world);
  yarvo::services::cl_MemStream memory;
  // Does not stop on failure: the test is marked as failed and whatever reached the stream is
  // returned.
  EXPECT_TRUE(out.Save(memory));
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// Gives the offset of the first difference and up to 16 byte pairs on either side of it. For 01 02
// 03 and 01 02 04 the result is "2: 01/01 02/02 03/04". If one input is the start of the other, or
// both are equal, the offset is the shorter length and only pairs before it are shown.
std::string FirstDifference(t_Bytes const& a, t_Bytes const& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::string text = std::to_string(at) + ":";
  // A pair takes six characters and the closing zero, so eight are enough.
  char hex[8];
  // The test for 16 keeps the unsigned subtraction from wrapping near the start. For an offset of
  // 20 the window runs from 4 to 35.
  for (size_t i = at >= 16 ? at - 16 : 0; i < at + 16 && i < a.size() && i < b.size(); ++i) {
    std::snprintf(hex, sizeof hex, " %02x/%02x", a[i], b[i]);
    text += hex;
  }
  return text;
}

// Order matters: the file system is set up anew, then the database is registered, and only then
// are tables kept from earlier tests dropped and refilled. A fatal failure on the way skips the
// test body, but TearDown still runs.
void DataPackDayTest::SetUp() {
  GameLockstepTest::SetUp();
  yarvo::services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
      ORVELII_DATA_PACK_DIR, m_User.c_str(), ORVELII_DATA_PACK_DIR));
  // No overwrite option is given, so the copy throws if one of these script files already exists
  // in the user directory.
  std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "scripts",
                        m_User / "scripts", std::filesystem::copy_options::recursive);
  yarvo::services::cl_Database* database = yarvo::services::cl_Database::Create();
  ASSERT_TRUE(database->Import("db/tables.dbt"));
  yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
  // The game reads these tables once a process and keeps them: an earlier test's database
  // (without "Needs", say) would leave this day's sims needing nothing and its characters
  // levelling by that test's experience table.
  yarvo::orvelgameobjects::cl_Sim::FreeStatics();
  yarvo::orvelgameobjects::cl_CharacterSystem::ClearLookupTables();
  yarvo::orvelgameobjects::cl_SimMemory::CleanUpLookUps();
  yarvo::orvelgameobjects::i_GLImpactHolder::ResetDefaultLookup();
  yarvo::playcore::lookup::measure::Clear();
  yarvo::orvelgameobjects::cl_OrvelObject::InitState();
  yarvo::orvelgameobjects::cl_OrvelWorld::FillProductInfo();
  // The character models are read from the database when the factory is first asked; one left
  // by an earlier test holds that test's models, and sims would draw other looks.
  yarvo::orvelgameobjects::cl_CharacterModelFactory::DestroyInstance();
}

// Scripts, models and lookups go first and the database last, so nothing built from its tables in
// this test is left for the next one.
void DataPackDayTest::TearDown() {
  GameLockstepTest::TearDown();
  // Set only by tests that called UseGameFilterManager. The node is taken off before the pointer
  // is released.
  if (m_spFilters) {
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\FilterManager");
    m_spFilters = nullptr;
  }
  yarvo::orvelgameobjects::cl_CharacterModelFactory::DestroyInstance();
  DropScripts();
  yarvo::playcore::lookup::measure::Clear();
  RemoveDatabase();
}

// Replaces the script manager with a new one, so globals and bindings of an earlier one are gone.
// A manager pointer fetched before this call must not be used afterwards.
void DataPackDayTest::FreshScripts() {
  DropScripts();
  yarvo::shellkit::cl_LuaScriptMgr* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  scripts->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
  yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*scripts, "\\ScriptMgr");
}

void DataPackDayTest::FreshGameScripts() {
  FreshScripts();
  // Added to the manager FreshScripts has just made; calling FreshScripts again later would lose
  // this binding.
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding(
      "orvelgameobjects", &yarvo::orvelgameobjects::OrvelGameObjects_ScriptBinding);
}

// The new controller is handed back through the parameter and also kept in m_Controllers, so the
// fixture can reach it too.
lockstep::cl_BareGame& DataPackDayTest::MakeLocalGame(
    yarvo::cl_SmartPointer<yarvo::playcore::cl_SimulationController>& controller) {
  lockstep::cl_BareGame& game = MakeGame();
  // The fixture's game node is moved to this game, so a second call makes the later game the
  // registered one.
  m_GameNode.Unregister();
  EXPECT_TRUE(m_GameNode.Register(game));
  game.SetValueString("SessionType", "LOCALHOST");
  game.SetValueFloat("SimulationFrameLength", 0.1f);
  controller = new yarvo::playcore::cl_SimulationController();
  game.AttachModule("SimulationController", *controller);
  controller->Enable(0);
  m_Controllers.push_back(controller);
  return game;
}

// Any manager already at the path is removed first. The new one is initialised before it is
// registered, so a lookup never finds it half set up.
void DataPackDayTest::UseGameFilterManager() {
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  if (core->FindNode("\\FilterManager")) core->UnregisterNode("\\FilterManager");
  m_spFilters = new yarvo::playcore::cl_FilterManager();
  m_spFilters->Init();
  core->RegisterNode(*m_spFilters, "\\FilterManager", true);
}

void DataPackDayTest::AddPlayerDescription(lockstep::cl_BareGame& game) {
  yarvo::cl_SmartPointer<yarvo::orvelgameobjects::cl_PlayerCharacterDesc> desc =
      new yarvo::orvelgameobjects::cl_PlayerCharacterDesc();
  desc->SetName("PlayerDesc0");
  desc->m_Desc.m_Class = 2;
  desc->m_FirstName = "Ada";
  desc->m_LastName = "Lindqvist";
  game.AddChild(*desc);
}

// Settings, seed and the caller's hook are all applied between InitCampaign and GameStart. The
// result is null only if the campaign could not be prepared; a failed start marks the test but
// still returns the world.
yarvo::orvelgameobjects::cl_OrvelWorld* DataPackDayTest::StartSampleCampaign(
    st_SampleStart const& start,
    std::function<void(yarvo::orvelgameobjects::cl_OrvelWorld&)> const& beforeStart) {
  yarvo::orvelgameobjects::cl_OrvelWorld* world =
      yarvo::orvelgameobjects::cl_WorldPrepare::InitCampaign("Sample");
  EXPECT_NE(world, nullptr);
  if (!world) return nullptr;
  if (!start.m_Renderable) world->SetRenderable(false);
  world->SetValueInt("PlayerCnt", 1);
  // Without a name "PlayerName0" is left unset, though the player count is still 1.
  if (start.m_Player) world->SetValueString("PlayerName0", start.m_Player);
  world->SetRandomSeed(start.m_Seed);
  if (beforeStart) beforeStart(*world);
  // Opened before GameStart so that the start itself is logged, but after the hook, whose changes
  // come earlier.
  if (start.m_SyncLog) StartSyncLog();
  EXPECT_TRUE(world->GameStart());
  return world;
}

bool DataPackDayTest::StartRenderer() {
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  yarvo::platform::renderer::InitLib(*core);
  m_pRenderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(
      yarvo::platform::renderer::kRendererClassName);
  EXPECT_TRUE(m_pRenderer && m_pRenderer->Init(1024, 768, 2, false, "1", 0));
  // The check above does not end the method, so a null renderer has to be caught before it is
  // dereferenced.
  if (!m_pRenderer) return false;
  bool const registered = core->RegisterNode(*m_pRenderer, "\\Renderer");
  EXPECT_TRUE(registered);
  return registered;
}

// The node is removed before the manager is destroyed, so the path never leads to a dead object.
// The lookup first makes the method usable when no manager was registered, as at the start of
// FreshScripts.
void DataPackDayTest::DropScripts() {
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
}

}  // namespace datapackday
