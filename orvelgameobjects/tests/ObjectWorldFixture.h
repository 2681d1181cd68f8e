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
std::string ReadData(char const* relative);

class ObjectWorldFixture : public dbtest::DatabaseFixture {
 protected:
  void TearDown() override;

  // The database of `sql`, its states and impact defaults, and a fresh world root.
  void Open(std::string const& sql);

  // Scripts from the repository's data pack; the database stays in memory.
  void UseDataPackScripts();

  // A new object of the class, made and initialised by the world.
  template <class T = cl_OrvelObject>
  T* Make(char const* className = "cl_OrvelObject") {
    return yarvo::DynamicCast<T>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  }

  // The outdoor world under "Terrain", of the class the terrain's part will bring, which the
  // settlements hang under.
  yarvo::playcore::cl_SimObject* AddTerrain();

  cl_SmartPointer<cl_OrvelWorld> m_spWorld;
  std::filesystem::path m_User;
};

}  // namespace objtest
