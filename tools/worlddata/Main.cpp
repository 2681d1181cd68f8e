// worlddata: the data pack's world files, made from a map's JSON source (MapSource.h).
//   worlddata build <map.json> <data pack folder>
//     draws the map's terrain into "textures/High_Ab.tga" (the height image the terrain reads) and
//     "textures/<name>_Materials.tga", "_Types.tga", "_Water.tga" (one byte a quad), builds its
//     objects and writes the world file "Worlds/<name>.wld", <name> the map file's stem. While
//     the fences lay themselves their ground is "Worlds/<name>.heights.tga", removed after.
//   worlddata tile <map.json> <data pack folder> <world name> <copies> <extra worker houses>
//     the same map with its towns repeated (TileMap) into "Worlds/<world name>.wld"; no images.
//   worlddata presets <folder of preset .json files> <data pack folder>
//     every "<Model>_preset<...>.json" (Presets.h) into "objects/Presets/<Model>_preset<...>";
//     nothing is written unless every preset reads and names rows the database has.
// A world file is written as the world editor writes one (the editor flag set, no map type) and
// read by the game as any world file. The buildings' prototypes, the resources' and the
// decorations' rows come from the data pack's database, which must be built first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Ground.h"
#include "MapSource.h"
#include "MapWorld.h"
#include "Presets.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"
#include "services/Table.h"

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
  if (bytes.empty() || !files->CreateDirectory(folder.c_str()) ||
      !files->WriteFile(name, bytes.data(), bytes.size())) {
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
int Make(fs::path const& source, fs::path const& pack, std::string const& name, int copies,
         int extraHuts) {
  worlddata::st_Map map;
  if (!ReadSource(source, map)) return 1;
  if (copies > 0)
    map = worlddata::TileMap(map, copies, worlddata::kTileSpacing, extraHuts,
                             worlddata::kTileHutProto);
  cl_Session session(pack);
  if (!session.Ready()) return 1;
  worlddata::cl_Ground const ground(map.terrain);
  worlddata::st_Layers const layers = worlddata::LayerNames(source.stem().string());
  // Nothing is written unless the whole world could be made. Fences are laid on a height image of
  // the world's own, which goes again.
  std::string const heights = "Worlds/" + name + ".heights.tga";
  if (!map.fences.empty() && !Write(heights.c_str(), ground.HeightImage())) return 1;
  std::string error;
  std::vector<unsigned char> const bytes =
      worlddata::MakeWorld(map, ground, layers, heights, error);
  if (!map.fences.empty()) services::cl_FileSystem::GetInstance()->Delete(heights.c_str());
  if (bytes.empty()) {
    std::fprintf(stderr, "worlddata: %s: %s\n", source.c_str(), error.c_str());
    return 1;
  }
  if (copies == 0) {
    if (!Write(kHeightImage, ground.HeightImage()) ||
        !Write(layers.materials.c_str(), ground.LayerImage(0)) ||
        !Write(layers.types.c_str(), ground.LayerImage(1)) ||
        !Write(layers.water.c_str(), ground.LayerImage(2)))
      return 1;
  }
  std::string const file = "Worlds/" + name + ".wld";
  return Write(file.c_str(), bytes) ? 0 : 1;
}

// The preset's serialise stream: the root node with the box, a child node per object.
cl_SmartPointer<kernel::cl_CoreNode> PresetNode(worlddata::st_Preset const& preset) {
  auto vector = [](float const(&v)[3]) { return services::cl_Vector3(v[0], v[1], v[2]); };
  cl_SmartPointer<kernel::cl_CoreNode> root = new kernel::cl_CoreNode("Preset");
  drawcore::cl_VectorProperty::SetValueVector(*root, "Min", vector(preset.min));
  drawcore::cl_VectorProperty::SetValueVector(*root, "Max", vector(preset.max));
  for (worlddata::st_PresetObject const& object : preset.objects) {
    cl_SmartPointer<kernel::cl_CoreNode> child = new kernel::cl_CoreNode("Object");
    drawcore::cl_VectorProperty::SetValueVector(*child, "Pos", vector(object.pos));
    drawcore::cl_VectorProperty::SetValueVector(*child, "Rot", vector(object.rot));
    child->SetValueInt("Model", object.model);
    if (object.decoId > 0) child->SetValueInt("DecoId", object.decoId);
    root->AddChild(*child);
  }
  return root;
}

int MakePresets(fs::path const& folder, fs::path const& pack) {
  std::vector<fs::path> sources;
  std::error_code failed;
  for (fs::directory_entry const& entry : fs::directory_iterator(folder, failed)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      sources.push_back(entry.path());
  }
  if (failed) {
    std::fprintf(stderr, "worlddata: %s cannot be listed\n", folder.c_str());
    return 1;
  }
  std::sort(sources.begin(), sources.end());
  cl_Session session(pack);
  if (!session.Ready()) return 1;
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* decorators = database ? database->GetTable("Decorators") : nullptr;
  std::vector<std::pair<std::string, worlddata::st_Preset>> presets;
  for (fs::path const& source : sources) {
    std::string const stem = source.stem().string();
    std::string text, error;
    worlddata::st_Preset preset;
    if (!worlddata::IsPresetName(stem))
      error = "the name must be <model>_preset<...>";
    else if (!ReadText(source, text))
      error = "cannot be read";
    else
      worlddata::ReadPreset(text, preset, error);
    for (worlddata::st_PresetObject const& object : preset.objects) {
      if (!error.empty()) break;
      if (!database->GetRecordString("Models", object.model, "name"))
        error = "no row " + std::to_string(object.model) + " of \"Models\"";
      else if (object.decoId > 0 && (!decorators || !decorators->GetRecord(object.decoId)))
        error = "no row " + std::to_string(object.decoId) + " of \"Decorators\"";
    }
    if (!error.empty()) {
      std::fprintf(stderr, "worlddata: %s: %s\n", source.c_str(), error.c_str());
      return 1;
    }
    presets.emplace_back(stem, std::move(preset));
  }
  if (!services::cl_FileSystem::GetInstance()->CreateDirectory("objects/Presets")) {
    std::fprintf(stderr, "worlddata: objects/Presets cannot be made\n");
    return 1;
  }
  for (auto const& [stem, preset] : presets) {
    cl_SmartPointer<kernel::cl_CoreNode> root = PresetNode(preset);
    services::cl_FileSerializeStream stream;
    stream.AddSerializeable(*root);
    // Beside the other objects' files, which the game finds case-blind as "Objects/...".
    std::string const file = "objects/Presets/" + stem;
    if (!stream.Save(file.c_str())) {
      std::fprintf(stderr, "worlddata: %s was not written\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

// A whole number of at least `low`; -1 when the text is none.
int Count(char const* text, int low) {
  char* end = nullptr;
  long const value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= 10000 ? static_cast<int>(value)
                                                                       : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const command = argc > 1 ? argv[1] : "";
  if (command == "build" && argc == 4)
    return Make(argv[2], argv[3], fs::path(argv[2]).stem().string(), 0, 0);
  if (command == "tile" && argc == 7) {
    int const copies = Count(argv[5], 1), huts = Count(argv[6], 0);
    std::string const name = argv[4];
    bool const plain =
        !name.empty() &&
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
            std::string::npos;
    if (copies > 0 && huts >= 0 && plain) return Make(argv[2], argv[3], name, copies, huts);
  }
  if (command == "presets" && argc == 4) return MakePresets(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: worlddata build <map.json> <data pack folder>\n"
               "       worlddata tile <map.json> <data pack folder> <world name> <copies> <extra "
               "worker houses>\n"
               "       worlddata presets <folder of preset .json files> <data pack folder>\n");
  return 2;
}
