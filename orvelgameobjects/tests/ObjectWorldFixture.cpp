// The bodies of the helpers declared in ObjectWorldFixture.h, compiled once.
#include "ObjectWorldFixture.h"

namespace objtest {

// The world exits before the script manager and the base fixture's database go, and the guards let
// a test pass that made no world or no user directory.
void ObjectWorldFixture::TearDown() {
  if (m_spWorld) m_spWorld->Exit();
  m_spWorld = nullptr;
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  i_GLImpactHolder::ResetDefaultLookup();
  dbtest::DatabaseFixture::TearDown();
  if (!m_User.empty()) std::filesystem::remove_all(m_User);
}

void ObjectWorldFixture::Open(std::string const& sql) {
  MakeDatabase(sql);
  // Defaults looked up from an earlier database must not outlive it, so they are dropped once the
  // new tables exist and before the world starts.
  i_GLImpactHolder::ResetDefaultLookup();
  cl_OrvelObject::InitState();
  m_spWorld = new cl_OrvelWorld();
  m_spWorld->SetRenderable(false);
  ASSERT_TRUE(m_spWorld->Init());
}

void ObjectWorldFixture::UseDataPackScripts() {
  // The process ID in the name keeps test programs that run at the same time out of each other's
  // directory.
  m_User = std::filesystem::temp_directory_path() / ("orvelii-objects-" + std::to_string(getpid()));
  std::filesystem::create_directories(m_User);
  yarvo::services::cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
      ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
  // The old script manager is destroyed only after the file system points at the data pack, so its
  // successor starts with the new paths.
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
}

yarvo::playcore::cl_SimObject* ObjectWorldFixture::AddTerrain() {
  cl_SmartPointer<yarvo::playcore::cl_SimObject> terrain =
      yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(
          yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
  EXPECT_NE(terrain, nullptr);
  if (!terrain) return nullptr;
  terrain->SetName("Terrain");
  terrain->SetID(m_spWorld->GetNextObjectID());
  m_spWorld->AddChild(*terrain);
  return terrain;
}

std::string ReadData(char const* relative) {
  std::ifstream in(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace objtest
