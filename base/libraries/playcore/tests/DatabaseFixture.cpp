// The bodies of the helpers declared in DatabaseFixture.h, compiled once.
#include "DatabaseFixture.h"

namespace dbtest {

void DatabaseFixture::TearDown() { DropDatabase(); }

yarvo::services::cl_Database* DatabaseFixture::MakeDatabase(std::string const& sql) {
  namespace fs = std::filesystem;
  // The process id gives concurrently running test processes separate folders, while repeated
  // calls in one process reuse the same path, so leftovers are deleted first.
  m_Folder = fs::temp_directory_path() / ("orvelii-playcore-db-" + std::to_string(getpid()));
  fs::remove_all(m_Folder);
  fs::create_directories(m_Folder / "db");
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(yarvo::services::BuildDatabaseFile({{"fixture.sql", sql}}, bytes));
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // Import opens the file.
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

void DatabaseFixture::DropDatabase() {
  // Teardown runs in reverse of MakeDatabase: the node leaves the tree before its object is
  // destroyed, and the folder goes last. The two checks let this run twice or without a database.
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
  yarvo::services::cl_Database::DestroyInstance();
  yarvo::services::cl_FileSystem::DestroyInstance();
  if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder);
  m_Folder.clear();
}

}  // namespace dbtest
