// worlddata: the data pack's world files, made from text.
//   worlddata build <source folder> <output folder>
//     every "<name>.world" becomes the world file "<name>.wld", written as the world editor
//     writes one (the editor flag set, no map type) and read by the game as any world file.
// A ".world" text holds one object a line; '#' starts a comment:
//   settlement <x> <z>         a town on the terrain, standing at (x, 0, z)
//   plots <x> <z> <x> <z> ...  a building-plot area of the last town, its corners in order
//   wall <x> <z> <x> <z> ...   a closed city wall of the last town, its corners in order
//   locator <name> <x> <z>     an outdoor locator of the map: where buildings of the kind
//                              (a building type's name, or "Resource") are put in the open
// Heights are the terrain's, taken by whoever uses the points. The wall is saved without pieces:
// a loaded wall builds them at its first update from the piece catalogue of the data pack.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/Position.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

namespace fs = std::filesystem;
using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

namespace {

// An area as the editor draws it: its corners given at once, before its first update.
template <class T>
class cl_AreaDraft : public T {
 public:
  void SetCorners(std::vector<cl_Vector3> const& corners, bool closed) {
    this->m_Points = corners;
    this->m_bClosed = closed;
  }
};

struct st_Line {
  int number = 0;
  std::string keyword;
  std::string name;  // a locator's
  std::vector<float> numbers;
};

bool ReadText(fs::path const& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// The lines of a ".world" text; false (with a message) on a line that is not one.
bool ParseWorld(fs::path const& path, std::string const& text, std::vector<st_Line>& lines) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    raw = raw.substr(0, raw.find('#'));
    std::istringstream words(raw);
    st_Line line;
    line.number = number;
    if (!(words >> line.keyword)) continue;
    if (line.keyword == "locator" && !(words >> line.name)) line.name.clear();
    std::string word;
    while (words >> word) {
      std::size_t used = 0;
      float value = 0.0f;
      try {
        value = std::stof(word, &used);
      } catch (...) {
        used = 0;
      }
      if (used != word.size()) {
        std::fprintf(stderr, "worlddata: %s:%d: '%s' is not a number\n", path.c_str(), number, word.c_str());
        return false;
      }
      line.numbers.push_back(value);
    }
    bool const town = line.keyword == "settlement" && line.numbers.size() == 2;
    bool const area = (line.keyword == "plots" || line.keyword == "wall") && line.numbers.size() >= 6 &&
                      line.numbers.size() % 2 == 0;
    bool const locator = line.keyword == "locator" && !line.name.empty() && line.numbers.size() == 2;
    if (!town && !area && !locator) {
      std::fprintf(stderr,
                   "worlddata: %s:%d: expected 'settlement x z', 'plots x z ...', 'wall x z ...' or "
                   "'locator name x z'\n",
                   path.c_str(), number);
      return false;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

// The town's child node of the name, made when it is missing.
kernel::cl_CoreNode* ChildNode(cl_Settlement& town, char const* name) {
  if (kernel::cl_CoreNode* node = town.FindChild(name)) return node;
  cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode(name);
  town.AddChild(*node);
  return node;
}

template <class T>
void AddArea(cl_OrvelWorld& world, kernel::cl_CoreNode& parent, char const* name, std::vector<float> const& numbers) {
  std::vector<cl_Vector3> corners;
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) corners.emplace_back(numbers[i], 0.0f, numbers[i + 1]);
  cl_SmartPointer<cl_AreaDraft<T>> area = new cl_AreaDraft<T>();
  area->Init(&world, nullptr);
  area->SetID(world.GetNextObjectID());
  area->SetName(name);
  area->SetCorners(corners, true);
  parent.AddChild(*area);
  world.AttachObject(*area);
}

// The world of the lines, saved as an editor's world file; empty on failure.
std::vector<unsigned char> MakeWorld(fs::path const& path, std::vector<st_Line> const& lines) {
  std::vector<unsigned char> bytes;
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  if (!world->Init()) return bytes;
  kernel::cl_PropertyHolder named;
  named.SetValueString("Name", "Terrain");
  playcore::cl_SimObject* terrain = world->CreateNewObject("cl_Terrain", &named);
  cl_Settlement* town = nullptr;
  bool ok = terrain != nullptr;
  for (st_Line const& line : lines) {
    if (!ok) break;
    if (line.keyword == "locator") {
      // The map's outdoor locators are positions under the terrain's node "OutdoorLocators".
      kernel::cl_CoreNode* locators = terrain->FindChild("OutdoorLocators");
      if (!locators) {
        cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode("OutdoorLocators");
        terrain->AddChild(*node);
        locators = node;
      }
      cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position(line.name.c_str());
      position->SetPosition(cl_Vector3(line.numbers[0], 0.0f, line.numbers[1]));
      position->SetMoveAreaID(terrain->GetID());
      locators->AddChild(*position);
      continue;
    }
    if (line.keyword == "settlement") {
      town = DynamicCast<cl_Settlement>(static_cast<cl_Root*>(world->CreateNewObject("cl_Settlement", nullptr)));
      ok = town != nullptr;
      if (!ok) break;
      town->SetMoveArea(terrain, true);
      town->SetPosition(cl_Vector3(line.numbers[0], 0.0f, line.numbers[1]));
      continue;
    }
    if (!town) {
      std::fprintf(stderr, "worlddata: %s:%d: an area before any settlement\n", path.c_str(), line.number);
      ok = false;
      break;
    }
    if (line.keyword == "plots") {
      kernel::cl_CoreNode* plots = ChildNode(*town, "BuildAreas");
      std::string const name = "Plots" + std::to_string(plots->GetChildCnt());
      AddArea<cl_AreaBuildings>(*world, *plots, name.c_str(), line.numbers);
    } else {
      AddArea<cl_AreaCityWalls>(*world, *town, "CityWall", line.numbers);
    }
  }
  if (ok) {
    kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME);
    out.AddSerializeable(*world);
    services::cl_MemStream memory;
    if (out.Save(memory)) bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());
  }
  world->Exit();
  return bytes;
}

int Build(fs::path const& source, fs::path const& output) {
  std::error_code error;
  fs::create_directories(output, error);
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  if (!files->Init(output.c_str(), output.c_str(), output.c_str())) {
    std::fprintf(stderr, "worlddata: cannot use %s\n", output.c_str());
    return 1;
  }
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  InitLib(*core);
  // The world files are the editor's: a world saved while the game runs as the editor says so.
  cl_SmartPointer<kernel::cl_CoreNode> game = new kernel::cl_CoreNode("Game");
  game->SetValueInt("Editor", 1);
  core->RegisterNode(*game, "\\Application\\Game", true);
  std::vector<fs::path> inputs;
  for (auto const& entry : fs::directory_iterator(source)) {
    if (entry.path().extension() == ".world") inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  int result = 0;
  for (fs::path const& path : inputs) {
    std::string text;
    std::vector<st_Line> lines;
    if (!ReadText(path, text) || !ParseWorld(path, text, lines)) {
      result = 1;
      break;
    }
    std::vector<unsigned char> const bytes = MakeWorld(path, lines);
    std::string const name = path.stem().string() + ".wld";
    if (bytes.empty() || !files->WriteFile(name.c_str(), bytes.data(), bytes.size())) {
      std::fprintf(stderr, "worlddata: %s was not written\n", name.c_str());
      result = 1;
      break;
    }
  }
  core->UnregisterNode("\\Application\\Game");
  ExitLib();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const command = argc > 1 ? argv[1] : "";
  if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
  std::fprintf(stderr, "usage: worlddata build <source folder> <output folder>\n");
  return 2;
}
