// Damaged database files: the import must refuse them whole or load tables that read safely.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/Database.h"
#include "services/FileSystem.h"

using namespace yarvo::services;

namespace {

// Empty until the first Folder() call, which makes this double as the flag that the one-time setup
// is done.
std::string g_Folder;

void RemoveFolder() { std::filesystem::remove_all(g_Folder); }

// A folder of this run, both roots of the file system, removed at exit.
std::string const& Folder() {
  if (g_Folder.empty()) {
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/orvelii-fuzz-dbXXXXXX";
    if (!mkdtemp(name)) std::abort();
    g_Folder = name;
    std::filesystem::create_directories(g_Folder + "/db");
    cl_FileSystem::GetInstance()->Init(g_Folder.c_str(), g_Folder.c_str(), g_Folder.c_str());
    std::atexit(&RemoveFolder);
  }
  return g_Folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string const path = Folder() + "/db/tables.dbt";
  // The stream is a temporary: it closes at the end of this statement, so the bytes are on file
  // before Import opens them.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
  cl_Database* db = cl_Database::Create();
  if (db->Import("db/tables.dbt")) {
    for (int i = 0; i < db->GetChildCnt(); ++i) {
      auto* table = static_cast<cl_Table*>(db->GetChildAt(i));
      cl_RecordDesc const& desc = table->GetRecordDesc();
      // Starting from -1 lets a record with id 0 come first; each step then asks for the one after
      // the current id.
      for (cl_Record const* record = table->GetNextRecord(-1); record;
           record = table->GetNextRecord(record->GetID())) {
        for (int c = 0; c < desc.GetNumberOfEntries(); ++c) {
          record->GetInt(c);
          record->GetString(c);
          if (auto const* list = record->GetList(c)) {
            for (cl_Entry const& entry : *list) entry.GetFloat();
          }
        }
        // Searches the last column for the first cell's value; in a one-column table both are
        // column 0.
        table->FindRecord(desc.GetNumberOfEntries() - 1, *record->GetEntry(0));
      }
      std::vector<cl_Entry> out;
      std::string const sql = std::string("SELECT id FROM ") + table->GetName() + " ORDER BY id";
      db->Query(sql.c_str(), out);
    }
  }
  // Runs after a refused import too, so the next input's Create() doesn't meet this one's tables.
  cl_Database::DestroyInstance();
  return 0;
}
