// dbtool: builds the game database file from the SQL text it is kept as, and writes a database
// file back as SQL text.
//   dbtool build <folder of .sql files> <database file>
//   dbtool dump <database file> [<sql file>]      (standard output without a file)
// The .sql files run in the file system's listing order (by lower-cased name). A table "Text" with
// two keys that share their hash fails the build.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kernel/Ascii.h"
#include "kernel/String.h"
#include "playcore/TextLabel.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileDataStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::services;
namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: dbtool build <folder of .sql files> <database file>\n"
               "       dbtool dump <database file> [<sql file>]\n");
  return 2;
}

fs::path Absolute(char const* path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? fs::path(path) : absolute.lexically_normal();
}

// The file system reads from the folder above `input` and writes into the folder of `output`,
// so every name the tool touches goes through its checks.
bool InitFiles(fs::path const& input, fs::path const& output) {
  return cl_FileSystem::GetInstance()->InitForTool(input.c_str(), output.c_str());
}

bool WriteOut(fs::path const& output, void const* bytes, std::size_t size) {
  cl_FileDataStream stream;
  std::string const name = output.filename().string();
  int const count = static_cast<int>(size);
  if (!stream.Open(name.c_str(), 2, 0, cl_FileSystem::EN_LOCATION_WRITE) ||
      stream.WriteBuffer(static_cast<unsigned char*>(const_cast<void*>(bytes)), count) != count ||
      !stream.Close()) {
    cl_LogSystem::GetInstance()->LogError("@database dbtool: cannot write \"%s\"", output.c_str());
    return false;
  }
  return true;
}

bool EndsWithSql(std::string const& name) {
  return name.size() >= 4 &&
         kernel::EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".sql");
}

// The text system matches the keys of the table "Text" only by their hash: two keys that share it
// would show one another's texts, so such a table is refused, naming both keys.
bool TextKeysApart(fs::path const& output) {
  cl_Database* database = cl_Database::Create();
  bool apart = database->Import(output.filename().c_str());
  cl_Table const* table = apart ? database->GetTable("Text") : nullptr;
  playcore::cl_TextKeyClashes clashes;
  std::string earlier;
  for (cl_Record const* record = table ? table->GetNextRecord(-1) : nullptr; record;
       record = table->GetNextRecord(record->GetID())) {
    char const* label = record->GetString("label");
    if (!label) continue;
    std::string_view key;
    int number = 0;
    playcore::SplitTextLabel(label, key, number);
    if (!clashes.Add(key, playcore::TextKeyHash(key), earlier)) {
      cl_LogSystem::GetInstance()->LogError(
          "@database dbtool: the Text keys \"%s\" and \"%s\" share their hash", earlier.c_str(),
          std::string(key).c_str());
      apart = false;
    }
  }
  cl_Database::DestroyInstance();
  return apart;
}

int Build(fs::path const& folder, fs::path const& output) {
  if (!InitFiles(folder, output)) return 1;
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  std::string const listed = folder.filename().string();
  std::vector<st_SqlScript> scripts;
  kernel::cl_String name;
  int handle = files->FindFirst(listed.c_str(), name, cl_FileSystem::EN_LOCATION_DATA,
                                cl_FileSystem::EN_FIND_FILES);
  if (handle < 0) {
    cl_LogSystem::GetInstance()->LogError("@database dbtool: no folder \"%s\"", folder.c_str());
    return 1;
  }
  for (bool more = name.GetLength() > 0; more; more = files->FindNext(handle, name)) {
    std::string const file = name.GetBuffer();
    if (!EndsWithSql(file)) continue;
    std::vector<unsigned char> bytes;
    std::string const path = listed + "/" + file;
    if (!files->ReadFile(path.c_str(), bytes, cl_FileSystem::EN_LOCATION_DATA)) {
      files->FindClose(handle);
      cl_LogSystem::GetInstance()->LogError("@database dbtool: cannot read \"%s\"", path.c_str());
      return 1;
    }
    scripts.push_back({file, std::string(bytes.begin(), bytes.end())});
  }
  files->FindClose(handle);
  std::vector<unsigned char> database;
  if (!BuildDatabaseFile(scripts, database)) return 1;
  if (!WriteOut(output, database.data(), database.size())) return 1;
  if (!TextKeysApart(output)) {
    std::error_code error;
    fs::remove(output, error);
    return 1;
  }
  return 0;
}

int Dump(fs::path const& input, fs::path const& output) {
  if (!InitFiles(input, output)) return 1;
  std::vector<unsigned char> bytes;
  std::string const name = input.filename().string();
  if (!cl_FileSystem::GetInstance()->ReadFile(name.c_str(), bytes,
                                              cl_FileSystem::EN_LOCATION_DATA)) {
    cl_LogSystem::GetInstance()->LogError("@database dbtool: cannot read \"%s\"", input.c_str());
    return 1;
  }
  std::string sql;
  if (!DumpDatabaseFile(bytes, sql)) return 1;
  if (!output.empty()) return WriteOut(output, sql.data(), sql.size()) ? 0 : 1;
  return std::fwrite(sql.data(), 1, sql.size(), stdout) == sql.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string const command = argv[1];
  int result = 2;
  if (command == "build" && argc == 4)
    result = Build(Absolute(argv[2]), Absolute(argv[3]));
  else if (command == "dump" && (argc == 3 || argc == 4))
    result = Dump(Absolute(argv[2]), argc == 4 ? Absolute(argv[3]) : fs::path());
  else
    return Usage();
  cl_FileSystem::DestroyInstance();
  cl_LogSystem::GetInstance()->Flush();
  return result;
}
