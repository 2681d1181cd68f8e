// guidata: the GUI's binary data, made at build time from the readable descriptions under the
// data folder's "gui/" and written into the built data pack (never into the source data).
//   guidata <data folder> <output data folder> [<outline font file>]
//     (the font file is needed when the data folder describes fonts in "gui/fonts.json")
//   guidata layout <description.json> <out.gui>
//   guidata dump <layout.gui>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Outputs.h"
#include "kernel/String.h"
#include "playcore/WinConstants.h"
#include "services/FileSystem.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::tools::guidata;
namespace fs = std::filesystem;

namespace {

// Descriptions are small; a larger file is a mistake, not data.
constexpr int kMaxDescriptionBytes = 1 << 20;

// One output: the description it reads and the writer of its files. An optional description may
// be absent; the fonts come after the textures so that the sets keep their order.
struct st_Output {
  char const* m_Description;
  bool m_Optional;
  bool (*m_Write)(char const* description, nlohmann::json const& root, st_TextureSets& sets);
};

constexpr st_Output kOutputs[] = {
    {"gui/textures.json", false, &WriteTextures},
    {"gui/fonts.json", true, &WriteFonts},
    {"gui/styles.json", false, &WriteStyles},
};

bool RunOutput(st_Output const& output, st_TextureSets& sets) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  if (output.m_Optional &&
      !files->Exists(output.m_Description, services::cl_FileSystem::EN_LOCATION_DATA)) {
    return true;
  }
  std::vector<unsigned char> bytes;
  int const size =
      files->GetFileSize(output.m_Description, services::cl_FileSystem::EN_LOCATION_DATA);
  if (size < 0 || size > kMaxDescriptionBytes ||
      !files->ReadFile(output.m_Description, bytes, services::cl_FileSystem::EN_LOCATION_DATA)) {
    return DescriptionError(output.m_Description, "missing, unreadable or larger than 1 MiB");
  }
  nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return DescriptionError(output.m_Description, "no JSON object");
  }
  return output.m_Write(output.m_Description, root, sets);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "layout") return RunLayout(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "dump") return RunDump(argv[2]);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: guidata <data folder> <output data folder> [<outline font file>]\n");
    return 2;
  }
  std::error_code error;
  fs::create_directories(argv[2], error);
  if (!services::cl_FileSystem::GetInstance()->Init(argv[1], argv[2], argv[1])) {
    std::fprintf(stderr, "guidata: cannot use \"%s\" and \"%s\"\n", argv[1], argv[2]);
    return 1;
  }
  st_TextureSets sets;
  if (argc == 4) sets.m_FontFile = argv[3];
  for (st_Output const& output : kOutputs) {
    if (!RunOutput(output, sets)) return 1;
  }
  // Written last: its presence tells the build that every sheet it names is there.
  return WriteOutputFile(std::string(playcore::cl_WinConstants::TEXTURESET_PATH) +
                             playcore::cl_TextureManager::ms_SetFileName,
                         playcore::cl_TextureManager::WriteSetFile(sets.m_Sets, sets.m_Entries))
             ? 0
             : 1;
}
