// A game database for the framework's tests: built from SQL text into a fresh folder, imported
// and registered at "\Database", the way the game's start-up leaves it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/Core.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"

namespace dbtest {

class DatabaseFixture : public ::testing::Test {
 protected:
  void TearDown() override;

  // The database of `sql`, at "\Database".
  yarvo::services::cl_Database* MakeDatabase(std::string const& sql);

  void DropDatabase();

  std::filesystem::path m_Folder;
};

}  // namespace dbtest
