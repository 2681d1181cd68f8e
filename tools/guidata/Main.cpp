// guidata: the GUI's binary data, made at build time from the readable descriptions under the
// data folder's "gui/" and written into the built data pack (never into the source data).
//   guidata <data folder> <output data folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Outputs.h"
#include "kernel/String.h"
#include "services/FileSystem.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::tools::guidata;
namespace fs = std::filesystem;

namespace {

// Descriptions are small; a larger file is a mistake, not data.
constexpr int kMaxDescriptionBytes = 1 << 20;

// One output: the description it reads and the writer of its files.
struct st_Output {
  char const* m_Description;
  bool (*m_Write)(char const* description, nlohmann::json const& root);
};

constexpr st_Output kOutputs[] = {
    {"gui/textures.json", &WriteTextures},
    {"gui/styles.json", &WriteStyles},
};

bool RunOutput(st_Output const& output) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::vector<unsigned char> bytes;
  int const size = files->GetFileSize(output.m_Description, services::cl_FileSystem::EN_LOCATION_DATA);
  if (size < 0 || size > kMaxDescriptionBytes ||
      !files->ReadFile(output.m_Description, bytes, services::cl_FileSystem::EN_LOCATION_DATA)) {
    return DescriptionError(output.m_Description, "missing, unreadable or larger than 1 MiB");
  }
  nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return DescriptionError(output.m_Description, "no JSON object");
  }
  return output.m_Write(output.m_Description, root);
}

}  // namespace

namespace yarvo::tools::guidata {

bool WriteOutputFile(std::string const& name, std::vector<unsigned char> const& bytes) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::size_t const slash = name.rfind('/');
  if ((slash != std::string::npos && !files->CreateDirectory(name.substr(0, slash).c_str())) ||
      !files->WriteFile(name.c_str(), bytes.data(), bytes.size())) {
    services::cl_LogSystem::GetInstance()->LogError("@GUI guidata: cannot write \"%s\"", name.c_str());
    return false;
  }
  return true;
}

bool DescriptionError(char const* description, std::string const& what) {
  services::cl_LogSystem::GetInstance()->LogError("@GUI guidata: %s: %s", description, what.c_str());
  return false;
}

}  // namespace yarvo::tools::guidata

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: guidata <data folder> <output data folder>\n");
    return 2;
  }
  std::error_code error;
  fs::create_directories(argv[2], error);
  if (!services::cl_FileSystem::GetInstance()->Init(argv[1], argv[2], argv[1])) {
    std::fprintf(stderr, "guidata: cannot use \"%s\" and \"%s\"\n", argv[1], argv[2]);
    return 1;
  }
  for (st_Output const& output : kOutputs) {
    if (!RunOutput(output)) return 1;
  }
  return 0;
}
