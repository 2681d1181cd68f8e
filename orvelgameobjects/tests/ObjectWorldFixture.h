// A world root with a database made from SQL text, for the game objects' tests: the framework's
// database fixture, the states and impact defaults of that database, and a world ready for
// objects. Scripts, when a test asks for them, come from the repository's data pack.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DatabaseFixture.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/FileSystem.h"
#include "shellkit/LuaScriptMgr.h"

namespace objtest {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

// A file of the repository's data pack (a table's SQL, a script) as text; empty when missing.
inline std::string ReadData(char const* relative) {
  std::ifstream in(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ObjectWorldFixture : public dbtest::DatabaseFixture {
 protected:
  void TearDown() override {
    if (m_spWorld) m_spWorld->Exit();
    m_spWorld = nullptr;
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    i_GLImpactHolder::ResetDefaultLookup();
    dbtest::DatabaseFixture::TearDown();
    if (!m_User.empty()) std::filesystem::remove_all(m_User);
  }

  // The database of `sql`, its states and impact defaults, and a fresh world root.
  void Open(std::string const& sql) {
    MakeDatabase(sql);
    i_GLImpactHolder::ResetDefaultLookup();
    cl_OrvelObject::InitState();
    m_spWorld = new cl_OrvelWorld();
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
  }

  // Scripts from the repository's data pack; the database stays in memory.
  void UseDataPackScripts() {
    m_User =
        std::filesystem::temp_directory_path() / ("orvelii-objects-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_User);
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  }

  // A new object of the class, made and initialised by the world.
  template <class T = cl_OrvelObject>
  T* Make(char const* className = "cl_OrvelObject") {
    return yarvo::DynamicCast<T>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  }

  // The outdoor world under "Terrain", of the class the terrain's part will bring, which the
  // settlements hang under.
  yarvo::playcore::cl_SimObject* AddTerrain() {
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

  cl_SmartPointer<cl_OrvelWorld> m_spWorld;
  std::filesystem::path m_User;
};

}  // namespace objtest
