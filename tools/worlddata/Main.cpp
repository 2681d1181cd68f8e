// worlddata: the data pack's world files, made from a map's JSON source (MapSource.h).
//   worlddata build <map.json> <data pack folder>
//     draws the map's terrain into "textures/High_Ab.tga" (the height image the terrain reads) and
//     "textures/<name>_Materials.tga", "_Types.tga", "_Water.tga" (one byte a quad), builds its
//     objects and writes the world file "Worlds/<name>.wld", <name> the map file's stem. While
//     the fences lay themselves their ground is "Worlds/<name>.heights.tga", removed after.
//   worlddata tile <map.json> <data pack folder> <world name> <copies> <extra worker houses>
//     the same map with its towns repeated (TileMap) into "Worlds/<world name>.wld"; no images.
// A world file is written as the world editor writes one (the editor flag set, no map type) and
// read by the game as any world file. The buildings' prototypes, the resources' and the
// decorations' rows come from the data pack's database, which must be built first.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Ground.h"
#include "MapSource.h"
#include "MapWorld.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/FileSystem.h"

namespace fs = std::filesystem;
using namespace yarvo;

namespace {

constexpr char const* kHeightImage = "textures/High_Ab.tga";

bool ReadText(fs::path const& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool Write(char const* name, std::vector<unsigned char> const& bytes) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::string const folder = fs::path(name).parent_path().string();
  if (bytes.empty() || !files->CreateDirectory(folder.c_str()) || !files->WriteFile(name, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "worlddata: %s was not written\n", name);
    return false;
  }
  return true;
}

// The data pack mounted as the data and write root, its database read, the game library started
// as the world editor: null when any of it fails.
class cl_Session {
 public:
  explicit cl_Session(fs::path const& pack) {
    services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
    if (!files->Init(pack.c_str(), pack.c_str(), pack.c_str())) {
      std::fprintf(stderr, "worlddata: cannot use %s\n", pack.c_str());
      return;
    }
    services::cl_Database* database = services::cl_Database::Create();
    if (!database || !database->Import("db/tables.dbt")) {
      std::fprintf(stderr, "worlddata: the data pack's database db/tables.dbt cannot be read\n");
      return;
    }
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    core->RegisterNode(*database, "\\Database", true);
    orvelgameobjects::InitLib(*core);
    // The world files are the editor's: a world saved while the game runs as the editor says so.
    m_spGame = new kernel::cl_CoreNode("Game");
    m_spGame->SetValueInt("Editor", 1);
    core->RegisterNode(*m_spGame, "\\Application\\Game", true);
    orvelgameobjects::cl_OrvelObject::InitState();
    orvelgameobjects::cl_OrvelWorld::FillProductInfo();
    m_bReady = true;
  }
  ~cl_Session() {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_spGame) core->UnregisterNode("\\Application\\Game");
    if (m_bReady) orvelgameobjects::ExitLib();
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
  }
  cl_Session(cl_Session const&) = delete;
  cl_Session& operator=(cl_Session const&) = delete;
  bool Ready() const { return m_bReady; }

 private:
  cl_SmartPointer<kernel::cl_CoreNode> m_spGame;
  bool m_bReady = false;
};

bool ReadSource(fs::path const& path, worlddata::st_Map& map) {
  std::string text, error;
  if (!ReadText(path, text)) {
    std::fprintf(stderr, "worlddata: %s cannot be read\n", path.c_str());
    return false;
  }
  if (!worlddata::ReadMap(text, map, error)) {
    std::fprintf(stderr, "worlddata: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Builds the map's world and writes it as "Worlds/<name>.wld"; with images, the terrain's too.
int Make(fs::path const& source, fs::path const& pack, std::string const& name, int copies, int extraHuts) {
  worlddata::st_Map map;
  if (!ReadSource(source, map)) return 1;
  if (copies > 0) map = worlddata::TileMap(map, copies, worlddata::kTileSpacing, extraHuts, worlddata::kTileHutProto);
  cl_Session session(pack);
  if (!session.Ready()) return 1;
  worlddata::cl_Ground const ground(map.terrain);
  worlddata::st_Layers const layers = worlddata::LayerNames(source.stem().string());
  // Nothing is written unless the whole world could be made. Fences are laid on a height image of
  // the world's own, which goes again.
  std::string const heights = "Worlds/" + name + ".heights.tga";
  if (!map.fences.empty() && !Write(heights.c_str(), ground.HeightImage())) return 1;
  std::string error;
  std::vector<unsigned char> const bytes = worlddata::MakeWorld(map, ground, layers, heights, error);
  if (!map.fences.empty()) services::cl_FileSystem::GetInstance()->Delete(heights.c_str());
  if (bytes.empty()) {
    std::fprintf(stderr, "worlddata: %s: %s\n", source.c_str(), error.c_str());
    return 1;
  }
  if (copies == 0) {
    if (!Write(kHeightImage, ground.HeightImage()) || !Write(layers.materials.c_str(), ground.LayerImage(0)) ||
        !Write(layers.types.c_str(), ground.LayerImage(1)) || !Write(layers.water.c_str(), ground.LayerImage(2)))
      return 1;
  }
  std::string const file = "Worlds/" + name + ".wld";
  return Write(file.c_str(), bytes) ? 0 : 1;
}

// A whole number of at least `low`; -1 when the text is none.
int Count(char const* text, int low) {
  char* end = nullptr;
  long const value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= 10000 ? static_cast<int>(value) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const command = argc > 1 ? argv[1] : "";
  if (command == "build" && argc == 4) return Make(argv[2], argv[3], fs::path(argv[2]).stem().string(), 0, 0);
  if (command == "tile" && argc == 7) {
    int const copies = Count(argv[5], 1), huts = Count(argv[6], 0);
    std::string const name = argv[4];
    bool const plain = !name.empty() && name.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                                            std::string::npos;
    if (copies > 0 && huts >= 0 && plain) return Make(argv[2], argv[3], name, copies, huts);
  }
  std::fprintf(stderr,
               "usage: worlddata build <map.json> <data pack folder>\n"
               "       worlddata tile <map.json> <data pack folder> <world name> <copies> <extra worker houses>\n");
  return 2;
}
