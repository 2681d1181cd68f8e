// The game's tables for a benchmark, made from SQL text: written as a table file into a folder of
// the benchmark's own under the temporary directory, that folder mounted as the file system's
// roots, the database registered at "\Database" and the item tables filled from it. The
// destructor undoes all of it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"

namespace yarvo::bench {

struct st_ItemTablesDatabase {
  // `name` tells the folders of benchmarks apart.
  st_ItemTablesDatabase(char const* name, std::string const& sql) {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() /
             ("orvelii-" + std::string(name) + "-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "db");
    std::vector<unsigned char> bytes;
    services::BuildDatabaseFile({{"bench.sql", sql}}, bytes);
    std::ofstream(folder / "db" / "tables.dbt", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(), folder.c_str());
    auto* database = services::cl_Database::Create();
    database->Import("db/tables.dbt");
    kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    orvelgameobjects::cl_OrvelWorld::FillProductInfo();
  }
  ~st_ItemTablesDatabase() {
    kernel::cl_Core::GetInstance()->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
    services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(folder);
  }
  st_ItemTablesDatabase(st_ItemTablesDatabase const&) = delete;
  st_ItemTablesDatabase& operator=(st_ItemTablesDatabase const&) = delete;

  std::filesystem::path folder;
};

}  // namespace yarvo::bench
