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
  void TearDown() override { DropDatabase(); }

  // The database of `sql`, at "\Database".
  yarvo::services::cl_Database* MakeDatabase(std::string const& sql) {
    namespace fs = std::filesystem;
    m_Folder = fs::temp_directory_path() / ("orvelii-playcore-db-" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder / "db");
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(yarvo::services::BuildDatabaseFile({{"fixture.sql", sql}}, bytes));
    std::ofstream(m_Folder / "db" / "tables.dbt", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    auto* files = yarvo::services::cl_FileSystem::GetInstance();
    EXPECT_TRUE(files->Init(m_Folder.c_str(), m_Folder.c_str(), m_Folder.c_str()));
    yarvo::services::cl_Database* database = yarvo::services::cl_Database::Create();
    EXPECT_TRUE(database->Import("db/tables.dbt"));
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    return database;
  }

  void DropDatabase() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    yarvo::services::cl_Database::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder);
    m_Folder.clear();
  }

  std::filesystem::path m_Folder;
};

}  // namespace dbtest
