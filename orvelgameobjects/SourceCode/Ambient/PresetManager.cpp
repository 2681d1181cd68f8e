#include "orvelgameobjects/PresetManager.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "../World/RecordBounds.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/FileName.h"
#include "kernel/PlainNodeStream.h"
#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TerrainPuncher.h"
#include "playcore/Position.h"
#include "playcore/SimWorld.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Database.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_PresetManager, kernel::cl_CoreNode, cl_PresetManager::kRecordVersion)

namespace {

constexpr char kSyncFile[] = "SourceCode\\SimObjects\\PresetManager";
constexpr char kModelTable[] = "Models";
constexpr char kDecoratorTable[] = "Decorators";
constexpr char kMaterialTable[] = "Materials";
// How far around a building its neighbours are looked for.
constexpr int kNeighbourRange = 3000;
// Decorator instances of a record are taken away within this distance of its place.
constexpr float kDecoratorReach = 50.0f;
// Trees and other ".spt" models are cut as a circle of this radius.
constexpr float kPresetManagerTreeRadius = 2.0f;
// A path material below this, and the ones listed, keep decorations off (roads, water, rock).
constexpr int kLowestAllowedMaterial = 3;
constexpr int kRefusedMaterials[] = {6, 7, 8, 17};
// Placing cuts hard ground; removing gives the plain ground back.
constexpr st_PunchParams kPlaceParams{-1, -1, 15, 16, 128, 4, true};
constexpr st_PunchParams kRemoveParams{-1, -1, 4, 5, 128, 4, false};
// The longest preset file name a record may hold.
constexpr int kMaxFileName = 260;

services::cl_LogSystem& PresetManagerLog() { return *services::cl_LogSystem::GetInstance(); }

bool EndsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// The model file of a "Models" row (path + name, ".nif" added to a name without "."); empty
// when the row has none or its name would leave the data folder.
std::string ModelFile(services::cl_Database& database, int model) {
  char const* path = database.GetRecordString(kModelTable, model, "path");
  char const* name = database.GetRecordString(kModelTable, model, "name");
  if (!name || !*name) return {};
  std::string file = std::string(path ? path : "") + name;
  if (std::string_view(name).find('.') == std::string_view::npos) file += ".nif";
  if (!kernel::IsConfinedPath(file)) {
    PresetManagerLog().LogError("@PRESETS model file %s leaves the data folder", file.c_str());
    return {};
  }
  return file;
}

// The collision map's name of a model file: the file without its ending.
std::string CollisionName(std::string const& file) {
  size_t const dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// Gives the ground under a placed model back, or cuts it; trees are circles.
void Punch(playcore::cl_SimWorld* world, std::string const& file,
           services::cl_Vector3 const& position, services::cl_Vector3 const& rotation,
           st_PunchParams const& params) {
  if (EndsWith(file, ".spt")) {
    cl_TerrainCollisionPuncher::PunchCircleToTerrain(world, position, kPresetManagerTreeRadius,
                                                     params, false);
  } else {
    cl_TerrainCollisionPuncher::PunchMapToTerrain(world, position, rotation,
                                                  CollisionName(file).c_str(), params, false);
  }
}

struct st_Box {
  float minX, minZ, maxX, maxZ;
};

// Boxes overlap unless one lies wholly beyond the other in x or in z; touching overlaps.
bool Overlap(st_Box const& a, st_Box const& b) {
  return !(a.maxX < b.minX || b.maxX < a.minX || a.maxZ < b.minZ || b.maxZ < a.minZ);
}

// The square the preset covers when it stands at an object: its box's larger side, centred on
// the box's middle turned with the object.
st_Box SquareAt(services::cl_Vector3 const& min, services::cl_Vector3 const& max,
                services::cl_Vector3 const& position, services::cl_Vector3 const& rotation) {
  float const r = std::max(max.x - min.x, max.z - min.z) / 2.0f;
  services::cl_Vector3 centre = (min + max) * 0.5f;
  centre.Rotate(rotation);
  centre += position;
  return {centre.x - r, centre.z - r, centre.x + r, centre.z + r};
}

// The smallest box round the building's wall-edge locators; false when it has none.
bool Footprint(cl_Building& building, st_Box& box) {
  bool any = false;
  for (char const* name : {"Walledge1", "Walledge2", "Walledge3", "Walledge4"}) {
    playcore::cl_Position* locator = BuildingLocator(&building, name);
    if (!locator) continue;
    services::cl_Vector3 const at = locator->GetPosition();
    if (!any) {
      box = {at.x, at.z, at.x, at.z};
      any = true;
    } else {
      box = {std::min(box.minX, at.x), std::min(box.minZ, at.z), std::max(box.maxX, at.x),
             std::max(box.maxZ, at.z)};
    }
  }
  return any;
}

drawcore::i_Terrain3D* TerrainOf(playcore::cl_SimWorld* world) {
  auto* orvel = yarvo::DynamicCast<cl_OrvelWorld>(world);
  return orvel ? orvel->GetTerrain3D() : nullptr;
}

// A vector as three floats, x first.
void SaveVector(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& value) {
  stream << value.x << value.y << value.z;
}
void LoadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& value) {
  stream >> value.x >> value.y >> value.z;
}

// Takes a placed model out of whatever holds it.
void PresetManagerDetachModel(drawcore::i_Object3D& model) {
  if (drawcore::i_Scene3D* scene = model.GetScene()) {
    scene->RemoveObject(&model);
  } else {
    model.Detach();
  }
}

}  // namespace

cl_PresetManager::cl_PresetManager() = default;

cl_PresetManager::~cl_PresetManager() = default;

playcore::cl_SimWorld* cl_PresetManager::World() const { return m_wpWorld.Get(); }

int cl_PresetManager::GetHashKeyFromModelPath(char const* modelPath) {
  std::string_view const path = modelPath ? modelPath : "";
  size_t const slash = path.rfind('/');
  if (slash == std::string_view::npos) return 0;
  std::string const name(path.substr(slash + 1));
  return static_cast<int>(kernel::cl_String::CalcHashCodeLowerCase(name.c_str()));
}

bool cl_PresetManager::Init() {
  if (m_bInitialised) return false;
  if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(GetParent())) m_wpWorld = world;
  ConstructPresetPairs();
  m_bInitialised = true;
  return true;
}

bool cl_PresetManager::CleanUp() {
  if (!m_bInitialised) return false;
  m_bInitialised = false;
  return true;
}

bool cl_PresetManager::ConstructPresetPairs() {
  m_PresetPairs.clear();
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  if (!files || !files->IsInitialised()) return false;
  kernel::cl_String name;
  int const handle = files->FindFirst(kFolder, name, services::cl_FileSystem::EN_LOCATION_ANY,
                                      services::cl_FileSystem::EN_FIND_FILES);
  if (handle < 0) return false;
  // The listing is sorted alike on every machine: preset numbers mean the same file everywhere.
  for (bool more = name.GetLength() > 0; more; more = files->FindNext(handle, name)) {
    std::string_view const file = name.GetBuffer() ? name.GetBuffer() : "";
    size_t const marker = file.find(kMarker);
    if (marker == std::string_view::npos) continue;
    std::string const prefix(file.substr(0, marker));
    m_PresetPairs.emplace(
        static_cast<int>(kernel::cl_String::CalcHashCodeLowerCase(prefix.c_str())), name);
  }
  files->FindClose(handle);
  return true;
}

std::vector<kernel::cl_String> cl_PresetManager::FilesOf(int key) const {
  std::vector<kernel::cl_String> out;
  auto [first, last] = m_PresetPairs.equal_range(key);
  for (auto it = first; it != last; ++it) out.push_back(it->second);
  return out;
}

namespace {

// "Objects/Presets/<file>"; false for a name that is not a plain file name of the folder,
// whatever list it came from.
bool PresetPath(kernel::cl_String const& file, std::string& path) {
  std::string const name = file.GetBuffer() ? file.GetBuffer() : "";
  if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
      !kernel::IsConfinedPath(name))
    return false;
  path = std::string(cl_PresetManager::kFolder) + name;
  return true;
}

// The bytes of a preset file, as the stream would read them; false (nothing said) when they
// cannot be read.
bool ReadPresetBytes(std::string const& path, std::vector<unsigned char>& bytes) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  return files && files->ReadFile(path.c_str(), bytes) &&
         bytes.size() <= static_cast<size_t>(services::cl_MemStream::ms_MaxSize);
}

// The root node of a preset's bytes. A preset is data that may come with a mod: it makes
// nothing but plain nodes and their properties.
cl_SmartPointer<kernel::cl_CoreNode> ParsePreset(std::string const& path,
                                                 std::vector<unsigned char> const& bytes) {
  services::cl_FileSerializeStream stream;
  kernel::LimitToPlainNodes(stream);
  services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  if (!stream.kernel::cl_SerializeStream::Load(memory)) {
    PresetManagerLog().LogError("@PRESETS Could not read the preset %s", path.c_str());
    return nullptr;
  }
  return yarvo::DynamicCast<kernel::cl_CoreNode>(
      stream.GetSerializeable(0, &kernel::cl_CoreNode::m_cs));
}

}  // namespace

cl_SmartPointer<kernel::cl_CoreNode> cl_PresetManager::LoadPreset(
    kernel::cl_String const& file) const {
  std::string path;
  if (!PresetPath(file, path)) return nullptr;
  std::vector<unsigned char> bytes;
  if (ReadPresetBytes(path, bytes)) return ParsePreset(path, bytes);
  // Unreadable: the stream's own load fails as the read did, and says so.
  services::cl_FileSerializeStream stream;
  kernel::LimitToPlainNodes(stream);
  if (!stream.Load(path.c_str())) {
    PresetManagerLog().LogError("@PRESETS Could not read the preset %s", path.c_str());
    return nullptr;
  }
  return yarvo::DynamicCast<kernel::cl_CoreNode>(
      stream.GetSerializeable(0, &kernel::cl_CoreNode::m_cs));
}

bool cl_PresetManager::PresetBounds(kernel::cl_String const& file, services::cl_Vector3& min,
                                    services::cl_Vector3& max) const {
  auto boundsOf = [&min, &max](kernel::cl_CoreNode const& preset) {
    min = max = services::cl_Vector3();
    drawcore::cl_VectorProperty::GetValueVector(preset, "Min", min);
    drawcore::cl_VectorProperty::GetValueVector(preset, "Max", max);
  };
  std::string path;
  if (!PresetPath(file, path)) return false;
  std::vector<unsigned char> bytes;
  if (!ReadPresetBytes(path, bytes)) {
    cl_SmartPointer<kernel::cl_CoreNode> preset = LoadPreset(file);
    if (preset) boundsOf(*preset);
    return preset != nullptr;
  }
  // The file is read every time; its bounds are parsed again only when its bytes changed.
  st_KeptBounds& kept = m_KeptBounds[path];
  if (!kept.m_bParsed || kept.m_Bytes != bytes) {
    cl_SmartPointer<kernel::cl_CoreNode> preset = ParsePreset(path, bytes);
    if (!preset) {
      m_KeptBounds.erase(path);
      return false;
    }
    boundsOf(*preset);
    kept.m_Min = min;
    kept.m_Max = max;
    kept.m_Bytes = std::move(bytes);
    kept.m_bParsed = true;
  }
  min = kept.m_Min;
  max = kept.m_Max;
  return true;
}

int cl_PresetManager::GetHashKeyFromBuildingID(int buildingID) {
  playcore::cl_SimWorld* world = World();
  auto* building = world ? AsBuilding(world->GetObjectByID(buildingID)) : nullptr;
  t_BuildingInfo const* info = BuildingRecord(building);
  return info ? GetHashKeyFromModelPath(info->modelPath.GetBuffer()) : 0;
}

bool cl_PresetManager::GetNearBuildings(services::cl_Vector3 const& position) {
  m_NearBuildings.clear();
  playcore::cl_SimWorld* world = World();
  playcore::cl_SpacialObjectIndex* index = world ? world->GetSpacialObjIndex() : nullptr;
  st_ObjectCreateStruct const* buildings = cl_ClassRegistrar::FindCreateStruct("cl_Building");
  if (!index || !buildings) return false;
  index->Find(m_NearBuildings, position, kNeighbourRange, -1, 0, buildings);
  std::sort(
      m_NearBuildings.begin(), m_NearBuildings.end(),
      [](playcore::cl_SimObject* a, playcore::cl_SimObject* b) { return a->GetID() < b->GetID(); });
  return true;
}

bool cl_PresetManager::AddBestFittingPreset(int buildingID, playcore::cl_SimWorld* world) {
  if (!world) return false;
  m_wpWorld = world;
  int const key = GetHashKeyFromBuildingID(buildingID);
  std::vector<kernel::cl_String> const files = FilesOf(key);
  if (files.empty()) return false;
  auto* building = AsBuilding(world->GetObjectByID(buildingID));
  if (!building) return false;
  cl_OrvelObject* base = BuildingObject(building);
  services::cl_Vector3 const position = base->GetPosition(), rotation = base->GetRotation();
  GetNearBuildings(position);

  std::vector<int> candidates;
  for (size_t i = 0; i < files.size(); ++i) {
    services::cl_Vector3 min, max;
    if (!PresetBounds(files[i], min, max)) continue;
    st_Box const own = SquareAt(min, max, position, rotation);
    bool fits = true;
    for (playcore::cl_SimObject* object : m_NearBuildings) {
      auto* near = AsBuilding(object);
      if (!near || near == building) continue;
      st_Box footprint;
      if ((Footprint(*near, footprint) && Overlap(own, footprint)) ||
          Overlap(own, SquareAt(min, max, BuildingObject(near)->GetPosition(),
                                BuildingObject(near)->GetRotation()))) {
        fits = false;
        break;
      }
    }
    if (fits) candidates.push_back(static_cast<int>(i) + 1);
  }
  if (candidates.empty()) return false;
  // Every peer draws the same: the choice cuts the path grid.
  int const pick = world->WorldRand(static_cast<int>(candidates.size()), kSyncFile, __LINE__);
  CreatePreset(buildingID, candidates[static_cast<size_t>(pick)], false);
  return true;
}

char const* cl_PresetManager::CreatePreset(int buildingID, int number, bool keepModels) {
  int const current = GetCurrentPresetNumber(buildingID);
  m_bGuardedPlacement = true;
  bool const editor = playcore::cl_SimWorld::IsEditor();
  // The same preset again (after loading) or the editor's placing cut nothing; the editor's
  // export cuts what it places.
  if (editor || number == current) m_bGuardedPlacement = editor && m_bExporting;
  if (current > 0 && current != number && !RemovePresetObjects(buildingID, keepModels))
    return "Unable to delete current preset objects";
  if (number == 0) {
    m_CurrentPresets[buildingID] = 0;
    return "";
  }
  // The same preset placed again replaces its objects: recorded twice, they would be given back
  // twice and swell every savegame.
  if (number == current) DropRecords(buildingID);
  std::vector<kernel::cl_String> const files = FilesOf(GetHashKeyFromBuildingID(buildingID));
  if (number < 0 || static_cast<size_t>(number) > files.size())
    return "Could not get the filename for the preset";
  cl_SmartPointer<kernel::cl_CoreNode> preset = LoadPreset(files[static_cast<size_t>(number) - 1]);
  if (!preset) return "Error while loading the preset";
  FillPresetWithDecoratorInfo(preset);
  return InsertPresetObjects(buildingID, preset, number);
}

bool cl_PresetManager::FillPresetWithDecoratorInfo(kernel::cl_CoreNode* preset) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = database ? database->GetTable(kDecoratorTable) : nullptr;
  if (!preset || !table) return false;
  // The first decorator (by ascending ID) drawing each model.
  std::map<int, int> decoratorOfModel;
  for (services::cl_Record* row = table->GetNextRecord(-1); row;
       row = table->GetNextRecord(row->GetID())) {
    decoratorOfModel.emplace(row->GetInt("modelid", -1), row->GetID());
  }
  for (int i = 0; i < preset->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = preset->GetChildAt(i);
    int model = 0;
    if (!child || !child->GetValueInt("Model", model)) continue;
    auto found = decoratorOfModel.find(model);
    if (found != decoratorOfModel.end()) child->SetValueInt("DecoId", found->second);
  }
  return true;
}

bool cl_PresetManager::PosIsAllowed(services::cl_Vector3 const& position) {
  drawcore::i_Terrain3D* terrain = TerrainOf(World());
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!terrain || !database) return false;
  int const material = terrain->GetMaterialAt(terrain->WorldToMaterialMapX(position.x),
                                              terrain->WorldToMaterialMapY(position.z));
  int const path = database->GetRecordInt(kMaterialTable, material, "stdpathmaterial", 0);
  return path >= kLowestAllowedMaterial &&
         std::find(std::begin(kRefusedMaterials), std::end(kRefusedMaterials), path) ==
             std::end(kRefusedMaterials);
}

char const* cl_PresetManager::InsertPresetObjects(int buildingID, kernel::cl_CoreNode* preset,
                                                  int number) {
  playcore::cl_SimWorld* world = World();
  auto* building = world ? AsBuilding(world->GetObjectByID(buildingID)) : nullptr;
  if (!building) return "No valid building selected";
  auto* orvel = yarvo::DynamicCast<cl_OrvelWorld>(world);
  if (!orvel) return "No OrvelWorld found";
  // A peer that shows nothing has no scene: it cuts and records all the same, so that every
  // peer's path grid and savegame agree; only the models wait for a scene.
  drawcore::i_Scene3D* scene = orvel->GetScene3D();
  drawcore::i_World3D* world3D = scene ? orvel->GetWorld3D() : nullptr;
  if (!preset) return "No valid preset";
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return "Database not found";
  drawcore::i_Terrain3D* terrain = orvel->GetTerrain3D();
  if (!terrain) return "No Terrain3D found";

  bool const editor = playcore::cl_SimWorld::IsEditor();
  cl_OrvelObject* base = BuildingObject(building);
  services::cl_Vector3 const origin = base->GetPosition(), turn = base->GetRotation();
  for (int i = 0; i < preset->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = preset->GetChildAt(i);
    if (!child) continue;
    services::cl_Vector3 offset, rotation;
    drawcore::cl_VectorProperty::GetValueVector(*child, "Pos", offset);
    drawcore::cl_VectorProperty::GetValueVector(*child, "Rot", rotation);
    offset.Rotate(turn);
    services::cl_Vector3 position = origin + offset;
    position.y = terrain->GetHeightAt(position.x, position.z);
    rotation += turn;
    int deco = 0;
    child->GetValueInt("DecoId", deco);
    int model = -1;
    bool const hasModel = child->GetValueInt("Model", model);
    std::string const file = hasModel ? ModelFile(*database, model) : std::string();

    if (deco > 0 && (!editor || m_bExporting)) {
      st_PresetObject placed;
      placed.m_bDecorator = true;
      placed.m_Position = position;
      placed.m_Rotation = rotation;
      placed.m_DecoratorID = static_cast<uint16_t>(deco);
      if (m_bGuardedPlacement) {
        if (file.empty() || !PosIsAllowed(position)) continue;
        Punch(world, file, position, rotation, kPlaceParams);
        if (m_bExporting) continue;
      }
      terrain->AddDecorationInstance(position.x, position.y, position.z, rotation.x, rotation.y,
                                     deco, 1.0f, 0.0f);
      placed.m_bShown = true;
      m_PresetObjects.emplace(buildingID, std::move(placed));
      continue;
    }

    if (file.empty()) continue;
    if (m_bGuardedPlacement && (m_bExporting || !editor)) {
      if (!PosIsAllowed(position)) continue;
      Punch(world, file, position, rotation, kPlaceParams);
    }
    // The object is recorded whether its model shows or not: the ground under it was cut and is
    // given back by the record.
    cl_SmartPointer<drawcore::i_Object3D> object =
        world3D ? world3D->LoadModel(file.c_str()) : nullptr;
    if (object) {
      if (database->GetRecordInt(kModelTable, model, "dynamic", 0) != 0) object->SetActive(1);
      object->SetPosition(position);
      object->SetRotation(rotation);
      scene->AddObject(object);
    } else if (world3D) {
      PresetManagerLog().LogError("@PRESETS Failed to load model %i (%s)", model, file.c_str());
    }
    st_PresetObject placed;
    placed.m_Position = position;
    placed.m_Rotation = rotation;
    placed.m_ModelID = model;
    placed.m_spModel = object;
    placed.m_bShown = object != nullptr;
    m_PresetObjects.emplace(buildingID, std::move(placed));
  }
  m_CurrentPresets[buildingID] = number;
  return "";
}

bool cl_PresetManager::RemovePresetObjects(int buildingID, bool keepModels) {
  playcore::cl_SimWorld* world = World();
  drawcore::i_Terrain3D* terrain = TerrainOf(world);
  services::cl_Database* database = services::cl_Database::GetInstance();
  bool const editor = playcore::cl_SimWorld::IsEditor();
  auto [first, last] = m_PresetObjects.equal_range(buildingID);
  for (auto it = first; it != last; ++it) {
    st_PresetObject& placed = it->second;
    if (placed.m_bDecorator) {
      if (terrain)
        terrain->RemoveDecorationInstances(placed.m_Position.x, placed.m_Position.z,
                                           kDecoratorReach, placed.m_DecoratorID, 0, 0);
    } else if (!keepModels && placed.m_spModel) {
      PresetManagerDetachModel(*placed.m_spModel);
    }
    if (!editor && world && database && placed.m_ModelID >= 0) {
      std::string const file = ModelFile(*database, placed.m_ModelID);
      if (!file.empty()) Punch(world, file, placed.m_Position, placed.m_Rotation, kRemoveParams);
    }
  }
  // The records go with their objects: kept, they would give the ground back again at the next
  // removal, over whatever stands there by then, and swell every savegame.
  m_PresetObjects.erase(buildingID);
  m_CurrentPresets[buildingID] = 0;
  return true;
}

void cl_PresetManager::DropRecords(int buildingID) {
  auto [first, last] = m_PresetObjects.equal_range(buildingID);
  for (auto it = first; it != last; ++it) {
    if (it->second.m_spModel) PresetManagerDetachModel(*it->second.m_spModel);
  }
  m_PresetObjects.erase(buildingID);
}

char const* cl_PresetManager::SwitchPreset(bool forward, int buildingID) {
  int const count = static_cast<int>(FilesOf(GetHashKeyFromBuildingID(buildingID)).size());
  if (count == 0) return "No preset for this building found";
  int const current = GetCurrentPresetNumber(buildingID);
  int next = 0;
  if (current > 0) {
    next = forward ? current + 1 : current - 1;
    if (next > count || next < 1) next = 0;
  } else {
    next = forward ? 1 : count;
  }
  return CreatePreset(buildingID, next, false);
}

bool cl_PresetManager::RemoveCurrentPreset(int buildingID) {
  int const current = GetCurrentPresetNumber(buildingID);
  if (current < 1) return false;
  std::vector<kernel::cl_String> const files = FilesOf(GetHashKeyFromBuildingID(buildingID));
  if (static_cast<size_t>(current) > files.size()) return false;
  std::string const name = files[static_cast<size_t>(current) - 1].GetBuffer();
  // Only a file of the listing, in the presets' folder; the data tree may be read-only.
  if (name.find_first_of("/\\") != std::string::npos || !kernel::IsConfinedPath(name)) return false;
  std::string const path = std::string(kFolder) + name;
  services::cl_FileSystem* fileSystem = services::cl_FileSystem::GetInstance(false);
  if (!fileSystem ||
      !fileSystem->Delete(path.c_str(), services::cl_FileSystem::EN_LOCATION_WRITE)) {
    PresetManagerLog().LogError("@PRESETS Could not delete the preset %s", path.c_str());
    return false;
  }
  ConstructPresetPairs();
  playcore::cl_SimWorld* world = World();
  auto* building = world ? AsBuilding(world->GetObjectByID(buildingID)) : nullptr;
  if (!building) return false;
  int const type = BuildingType(building);
  std::vector<int> reset;
  for (auto const& [id, number] : m_CurrentPresets) {
    auto* other = AsBuilding(world->GetObjectByID(id));
    if (other && BuildingType(other) == type && number == current) reset.push_back(id);
  }
  for (int id : reset) CreatePreset(id, 0, false);
  return false;
}

int cl_PresetManager::GetCurrentPresetNumber(int buildingID) const {
  auto found = m_CurrentPresets.find(buildingID);
  return found == m_CurrentPresets.end() ? 0 : found->second;
}

// Placing the presets anew here, as the render set-up of only the peers that show the world
// would, would record pieces that the guarded placement had refused and whose ground the next
// removal would then "give back" on those peers alone: the records are the simulation's, and only
// their models and decorator instances are made again.
bool cl_PresetManager::LoadDecosAfterLoading(playcore::cl_SimWorld* world) {
  if (!world) return false;
  m_wpWorld = world;
  auto* orvel = yarvo::DynamicCast<cl_OrvelWorld>(world);
  drawcore::i_Scene3D* scene = orvel ? orvel->GetScene3D() : nullptr;
  drawcore::i_World3D* world3D = scene ? orvel->GetWorld3D() : nullptr;
  drawcore::i_Terrain3D* terrain = orvel ? orvel->GetTerrain3D() : nullptr;
  services::cl_Database* database = services::cl_Database::GetInstance();
  for (auto& [building, placed] : m_PresetObjects) {
    if (placed.m_bShown) continue;
    if (placed.m_bDecorator) {
      if (!terrain) continue;
      terrain->AddDecorationInstance(placed.m_Position.x, placed.m_Position.y, placed.m_Position.z,
                                     placed.m_Rotation.x, placed.m_Rotation.y, placed.m_DecoratorID,
                                     1.0f, 0.0f);
      placed.m_bShown = true;
      continue;
    }
    if (!world3D || !database || placed.m_ModelID < 0) continue;
    std::string const file = ModelFile(*database, placed.m_ModelID);
    cl_SmartPointer<drawcore::i_Object3D> object =
        file.empty() ? nullptr : world3D->LoadModel(file.c_str());
    if (!object) continue;
    if (database->GetRecordInt(kModelTable, placed.m_ModelID, "dynamic", 0) != 0)
      object->SetActive(1);
    object->SetPosition(placed.m_Position);
    object->SetRotation(placed.m_Rotation);
    scene->AddObject(object);
    placed.m_spModel = object;
    placed.m_bShown = true;
  }
  m_bGuardedPlacement = true;
  return true;
}

bool cl_PresetManager::PrepareForExport(playcore::cl_SimWorld* world) {
  if (!world) return false;
  m_wpWorld = world;
  m_bExporting = true;
  std::map<int, int> const presets = m_CurrentPresets;
  for (auto const& [building, number] : presets) CreatePreset(building, number, false);
  m_bExporting = false;
  return true;
}

void cl_PresetManager::OutputDebugList() {
  constexpr char kFrame[] = "@PRESETS ------------- ---------------- -------------";
  services::cl_LogSystem& log = PresetManagerLog();
  log.LogInfo("%s", kFrame);
  log.LogInfo("@PRESETS ------------- Current  Presets -------------");
  log.LogInfo("%s", kFrame);
  for (auto const& [building, number] : m_CurrentPresets)
    log.LogInfo("@PRESETS Building %i uses preset %i", building, number);
  log.LogInfo("%s", kFrame);
  log.LogInfo("@PRESETS ------------- Preset Filenames -------------");
  log.LogInfo("%s", kFrame);
  for (auto const& [key, file] : m_PresetPairs)
    log.LogInfo("@PRESETS For Building %i found preset %s", key, file.GetBuffer());
  log.LogInfo("%s", kFrame);
  log.LogInfo("@PRESETS ------------- Building Presets -------------");
  log.LogInfo("%s", kFrame);
  for (auto const& entry : m_PresetObjects)
    log.LogInfo("@PRESETS Building %i uses a preset object", entry.first);
}

bool cl_PresetManager::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_CurrentPresets.size()));
  for (auto const& [building, number] : m_CurrentPresets) stream << building << number;
  stream << static_cast<int>(m_PresetPairs.size());
  for (auto const& [key, file] : m_PresetPairs) stream << key << file;
  stream << static_cast<int>(m_PresetObjects.size());
  for (auto const& [building, placed] : m_PresetObjects) {
    stream << building << placed.m_bDecorator;
    SaveVector(stream, placed.m_Position);
    stream << placed.m_DecoratorID;
    SaveVector(stream, placed.m_Rotation);
    stream << placed.m_ModelID;
  }
  return true;
}

bool cl_PresetManager::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version < 1 || version > kRecordVersion) return false;
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  // Everything is read aside first: a damaged record changes nothing.
  std::map<int, int> current;
  if (!record::Holds(stream, 1, 4)) return false;
  unsigned const presetCount = stream._LocalMapLoadSize();
  if (presetCount == 0xFFFFFFFFu || !record::Holds(stream, static_cast<int>(presetCount), 8))
    return false;
  for (unsigned i = 0; i < presetCount; ++i) {
    int32_t building = 0, number = 0;
    stream >> building >> number;
    current[building] = number;
  }
  int32_t pairCount = 0;
  if (!record::ReadInt(stream, pairCount) || !record::Holds(stream, pairCount, 8)) return false;
  for (int i = 0; i < pairCount; ++i) {
    int32_t key = 0;
    kernel::cl_String file;
    // The saved files are not used: the folder's listing replaces them below.
    if (!record::ReadInt(stream, key) || !record::ReadText(stream, file, kMaxFileName))
      return false;
  }
  // Version 1 records end with the decorator ID: no rotation, no model.
  int const recordSize = version >= 2 ? 4 + 1 + 12 + 2 + 12 + 4 : 4 + 1 + 12 + 2;
  int32_t objectCount = 0;
  if (!record::ReadInt(stream, objectCount) || !record::Holds(stream, objectCount, recordSize))
    return false;
  std::multimap<int, st_PresetObject> objects;
  for (int i = 0; i < objectCount; ++i) {
    int32_t building = 0;
    st_PresetObject placed;
    stream >> building >> placed.m_bDecorator;
    LoadVector(stream, placed.m_Position);
    stream >> placed.m_DecoratorID;
    if (version >= 2) {
      LoadVector(stream, placed.m_Rotation);
      stream >> placed.m_ModelID;
    }
    objects.emplace(building, std::move(placed));
  }
  m_CurrentPresets = std::move(current);
  m_PresetObjects = std::move(objects);
  ConstructPresetPairs();
  return true;
}

}  // namespace yarvo::orvelgameobjects
