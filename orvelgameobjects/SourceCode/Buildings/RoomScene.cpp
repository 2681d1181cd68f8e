// What a room puts into its indoor scene: the lights and decorations of the scene's ".sco"
// file, its sound sources, the light of the time of day, the objects of the owned upgrades, the
// scripted animations of scene objects and a debug picture of the indoor path map. Main thread.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "drawcore/VectorProperty.h"
#include "kernel/CoreNode.h"
#include "kernel/FileName.h"
#include "kernel/PlainNodeStream.h"
#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Texture.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SoundSource.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace yarvo::orvelgameobjects {

namespace {

// A point light without "Range" reaches this far.
constexpr int kDefaultRange = 1000;
// The largest ".sco" file read: a scene's list of lights and decorations is small.
constexpr int kMaxScoBytes = 4 * 1024 * 1024;

// The picture of a room's path map lies on a plane model of our own: at scale 1 it spans eight
// cells of 12.5, so a scale of texels / 8 lays one texel on each cell. Its node "pPlane1"
// carries the material that shows the picture.
constexpr char kRoomSceneDebugPlaneModel[] = "Editor/pathmapdebugplane.nif";
constexpr char kDebugPlaneNode[] = "pPlane1";
// Above the highest floor, and a little more, so that the picture lies over everything.
constexpr float kDebugPlaneLift = 20.0f;
constexpr float kDebugPlaneRaise = 25.0f;
// Half a cell of the path map: the picture is centred on the map's cells.
constexpr float kDebugCellHalf = 6.25f;
// The shade step of a material type; heights shade by their range instead.
constexpr float kMaterialShade = 25.0f;

// A ".sco" file is data of the game, and it may come with a mod: it may make nothing but plain
// nodes with their properties.
void LimitToSceneClasses(kernel::cl_SerializeStream& stream) { kernel::LimitToPlainNodes(stream); }

// Returns null when there is no core yet or when "\\Renderer" is not an i_Renderer3D, so callers
// test the result before each use.
drawcore::i_Renderer3D* Renderer() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_Renderer3D>(core->FindNode("\\Renderer")) : nullptr;
}

// The scene file of a "Scenes" record: "relativepath" + "name" + ".nif"; `previous` when a
// column is missing.
kernel::cl_String SceneFileOf(uint32_t sceneID, kernel::cl_String const& previous) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  // Both columns have to be there: one missing column makes the whole name fall back to
  // `previous`, so a path is never joined to an old name.
  char const* path =
      database ? database->GetRecordString("Scenes", static_cast<int>(sceneID), "relativepath")
               : nullptr;
  char const* name =
      database ? database->GetRecordString("Scenes", static_cast<int>(sceneID), "name") : nullptr;
  // With "relativepath" "Inn/" and "name" "hall" this gives "Inn/hall", and the return at the end
  // makes it "Inn/hall.nif".
  std::string file = path && name ? std::string(path) + name
                                  : std::string(previous.GetBuffer() ? previous.GetBuffer() : "");
  // The stored name may already carry the extension (when it is the previous one).
  if (!(path && name) && file.size() >= 4 && file.compare(file.size() - 4, 4, ".nif") == 0)
    return kernel::cl_String(file.c_str());
  return kernel::cl_String((file + ".nif").c_str());
}

}  // namespace

// ---- the ".sco" file

bool cl_Room::ReadSceneEntries(kernel::i_DataStream& bytes, std::vector<st_SceneEntry>& out) {
  // Emptied before anything can fail, so a caller that ignores the result sees no entries left
  // from an earlier scene.
  out.clear();
  kernel::cl_SerializeStream stream;
  // The limit has to be set before Load, because Load is what creates the objects named in the
  // stream.
  LimitToSceneClasses(stream);
  if (!stream.Load(bytes) || stream.GetSerializeableCnt() < 1) return false;
  // The first object of the stream is the root, and its direct children are the entries; deeper
  // levels are not visited.
  auto* root = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.GetSerializeable(0));
  if (!root) return false;
  for (int i = 0; i < root->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = root->GetChildAt(i);
    if (!child) continue;
    st_SceneEntry entry;
    entry.m_Name = child->GetName() ? child->GetName() : "";
    // Each missing property gets its default here, so users of an entry need no checks of their
    // own: range 1000, sound 0, position and rotation `{}`.
    if (!child->GetValueInt("Range", entry.m_Range)) entry.m_Range = kDefaultRange;
    if (!child->GetValueInt("AssignedSound", entry.m_AssignedSound)) entry.m_AssignedSound = 0;
    if (!drawcore::cl_VectorProperty::GetValueVector(*child, "Pos", entry.m_Pos)) entry.m_Pos = {};
    if (!drawcore::cl_VectorProperty::GetValueVector(*child, "Rot", entry.m_Rot)) entry.m_Rot = {};
    // The flag keeps "no file name" apart from an empty one; InitializeDynamicObjects loads a
    // model only for entries that have the property.
    entry.m_bHasFileName = child->GetValueString("FileName", entry.m_FileName);
    out.push_back(entry);
  }
  return true;
}

// Turns "Inn/hall.nif" into "Scenes/Inn/hall.sco". A name without ".nif" just gets the folder in
// front.
kernel::cl_String cl_Room::SceneObjectsFile(kernel::cl_String const& sceneFile) {
  std::string name = sceneFile.GetBuffer() ? sceneFile.GetBuffer() : "";
  // Every ".nif" in the name is replaced, not just the one at the end. Old and new text are both
  // four characters long, so going on at `at + 4` lands right behind the replacement.
  for (std::size_t at = name.find(".nif"); at != std::string::npos;
       at = name.find(".nif", at + 4)) {
    name.replace(at, 4, ".sco");
  }
  return kernel::cl_String(("Scenes/" + name).c_str());
}

bool cl_Room::LoadSceneEntries(kernel::cl_String const& sceneFile,
                               std::vector<st_SceneEntry>& out) {
  out.clear();
  char const* scene = sceneFile.GetBuffer() ? sceneFile.GetBuffer() : "";
  // The scene name is checked before "Scenes/" goes in front of it, so it must be confined by
  // itself. A refusal is logged and leaves `out` empty.
  if (!kernel::IsConfinedPath(scene)) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "cl_Room : scene name %s leaves the data folder", scene);
    return false;
  }
  kernel::cl_String const file = SceneObjectsFile(sceneFile);
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  std::vector<unsigned char> bytes;
  // The size is asked for first, so that a file over the limit is turned down before any of it is
  // read into memory.
  if (!files ||
      files->GetFileSize(file, services::cl_FileSystem::EN_LOCATION_DATA) > kMaxScoBytes ||
      !files->ReadFile(file, bytes, services::cl_FileSystem::EN_LOCATION_DATA)) {
    return false;
  }
  // The stream reads from the buffer of `bytes`, which therefore has to outlive the call to
  // ReadSceneEntries.
  services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  return ReadSceneEntries(memory, out);
}

// ---- lights, decorations and sound sources of the ".sco" file

void cl_Room::InitializeDynamicObjects() {
  if (!m_spScene) return;
  std::vector<st_SceneEntry> entries;
  // The result can be ignored: a failed load leaves the list empty, the loop does nothing, and the
  // room still gets the fallback light below.
  LoadSceneEntries(m_SceneFileName, entries);
  drawcore::i_World3D* world3D = m_pWorld ? m_pWorld->GetWorld3D() : nullptr;
  float const white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float const sun[4] = {1.0f, 0.9f, 0.8f, 1.0f};
  for (st_SceneEntry const& entry : entries) {
    // The view points into the entry's own string, which stays unchanged for the whole pass of the
    // loop.
    std::string_view const name(entry.m_Name.GetBuffer() ? entry.m_Name.GetBuffer() : "");
    if (name == "PointLight") {
      // A point light, type 0, is placed by the entry's position; the directional light, type 1,
      // is given the rotation in the same argument.
      if (drawcore::i_Light* light = m_spScene->CreateLight(0, white, &entry.m_Pos))
        light->SetValueInt("Range", entry.m_Range);
    } else if (name == "DirLight") {
      services::cl_Vector3 const r = entry.m_Rot;
      // If a scene lists several "DirLight" entries, the member ends up with the last one, and
      // that is the light SetupLighting recolours later.
      m_spDirectionalLight = m_spScene->CreateLight(1, sun, &r);
      if (m_spDirectionalLight) {
        // The light's node is turned as well: the entry's y stays the turn about y, while its x
        // goes negated into z. A rotation of (30, 90, 0) becomes (0, 90, -30).
        if (drawcore::i_Object3D* node = m_spDirectionalLight->GetLightObject())
          node->SetRotation({0.0f, r.y, -r.x});
      }
    } else if (name != "SoundSource" && entry.m_bHasFileName && world3D) {
      // Decorations are models of the data tree, named by the scene's own file.
      if (!kernel::IsConfinedPath(entry.m_FileName.GetBuffer() ? entry.m_FileName.GetBuffer() : ""))
        continue;
      cl_SmartPointer<drawcore::i_Object3D> model = world3D->LoadModel(entry.m_FileName);
      // A decoration that cannot be loaded is left out by itself; the entries after it are still
      // placed.
      if (!model) continue;
      model->SetActive(1);
      model->SetPosition(entry.m_Pos);
      model->SetRotation(entry.m_Rot);
      m_spScene->AddObject(model);
    }
  }
  // The fallback is made only while the member is empty, so a light from the ".sco" file wins over
  // it.
  if (!m_spDirectionalLight) {
    services::cl_Vector3 const fallback(0.8f, -0.3f, -0.2f);
    m_spDirectionalLight = m_spScene->CreateLight(1, sun, &fallback);
  }
  // Set after both branches, so the light of the file and the fallback light get the same value.
  if (m_spDirectionalLight) m_spDirectionalLight->SetValueInt("Stencil", 1);
}

void cl_Room::InitializeSounds() {
  if (!services::cl_Database::GetInstance() || !m_pWorld) return;
  // The name is looked up again from the room's scene ID and kept in the member, which
  // InitializeDynamicObjects reads too. If the record lacks a column, the old name stays in use.
  m_SceneFileName = SceneFileOf(m_SceneID, m_SceneFileName);
  std::vector<st_SceneEntry> entries;
  LoadSceneEntries(m_SceneFileName, entries);
  for (st_SceneEntry const& entry : entries) {
    // The counterpart of the test in InitializeDynamicObjects: both methods read the same file,
    // and each passes over the entries that belong to the other.
    if (std::string_view(entry.m_Name.GetBuffer() ? entry.m_Name.GetBuffer() : "") != "SoundSource")
      continue;
    auto* source = yarvo::DynamicCast<cl_SoundSource>(
        static_cast<cl_Root*>(m_pWorld->CreateNewObject("cl_SoundSource", nullptr)));
    if (!source) continue;
    // The position goes in twice, as the property "Pos" and through SetPosition, so that property
    // and object agree.
    drawcore::cl_VectorProperty::SetValueVector(*source, "Pos", entry.m_Pos);
    source->SetPosition(entry.m_Pos);
    // The sound's record and the room's ID are set before InitSample is called, so they are
    // already in place while it runs.
    source->SetValueInt("dbid", entry.m_AssignedSound);
    source->SetValueInt("AreaID", GetID());
    source->InitSample();
    // Looked up anew for each source, so the node made for the first one is found by the second
    // and no duplicate is created.
    kernel::cl_CoreNode* sounds = m_pWorld->FindNode("\\Terrain\\SoundSources");
    if (!sounds) {
      cl_SmartPointer<kernel::cl_CoreNode> made = new kernel::cl_CoreNode();
      made->SetName("SoundSources");
      if (kernel::cl_CoreNode* terrain = m_pWorld->FindNode("\\Terrain")) terrain->AddChild(*made);
      sounds = made;
      // The source is added inside this block because `made` holds its reference only until the
      // block ends; from then on the node lives as a child of the terrain.
      sounds->AddChild(*source);
      continue;
    }
    sounds->AddChild(*source);
  }
}

// ---- lighting by the time of day

float cl_Room::NightWeight(float sunFactor) {
  // The weight is 1 at night and 0 by day, with a slope at each end of the factor's range. Factors
  // of 1.1 and more keep this starting value.
  float weight = 1.0f;
  if (sunFactor < 0.1f) {
    // Falls from 1 at -0.1 to 0 at 0.1; a factor of 0 gives 1 - 0.1 * 5 = 0.5.
    weight = 1.0f - (sunFactor + 0.1f) * 5.0f;
  } else if (sunFactor < 1.1f) {
    // Rises from 0 at 0.9 to 1 at 1.1, so a factor of 1 gives 0.5, the same as a factor of 0.
    // Between 0.1 and 0.9 the result is negative and becomes 0 below.
    weight = (sunFactor - 0.9f) * 5.0f;
  }
  // Both slopes run past their ends, and this cuts them: a factor of 0.5 gives -2 and so 0, one of
  // -0.3 gives 2 and so 1.
  return weight < 0.0f ? 0.0f : weight > 1.0f ? 1.0f : weight;
}

void cl_Room::SetupLighting(float /*a*/, float /*b*/) {
  cl_OrvelWorld* world = m_pWorld;
  auto* terrain = world ? yarvo::DynamicCast<cl_Terrain>(world->GetTerrain()) : nullptr;
  cl_LightManager* lights = terrain ? terrain->GetLightManager() : nullptr;
  // Without the terrain's light manager there is no sun factor to go by, and the lights keep the
  // colours they have.
  if (!lights) return;
  float const night =
      NightWeight(lights->GetSunFactor(world->Season(), world->Hour(), world->Minute()));
  drawcore::i_Renderer3D* renderer = Renderer();
  if (renderer) renderer->SetGlobalShaderValue("LightMapFactor", 4, &night);
  if (m_spDirectionalLight) {
    // By day this is the colour the light was created with, (1, 0.9, 0.8); at full night it has
    // sunk to about (0.5, 0.4, 0.3).
    m_spDirectionalLight->SetDiffuseColor(
        services::cl_RGBA(1.0f - 0.5f * night, 0.9f - 0.49999997f * night, 0.8f - 0.5f * night));
  }
  if (m_spAmbientLight) {
    // The ambient light moves the other way: from an even 0.3 by day to about (0.3, 0.35, 0.45) at
    // night, which is brighter and bluer.
    m_spAmbientLight->SetAmbientColor(
        services::cl_RGBA(0.3f, 0.3f + 0.049999982f * night, 0.3f + 0.14999998f * night));
  }
  // The shadow strength does not depend on the hour. It is a global shader value, so it is set
  // again along with the rest.
  float const shadow = 0.5f;
  if (renderer) renderer->SetGlobalShaderValue("ShadowIntensity", 4, &shadow);
}

// ---- the objects of the owned upgrades

kernel::cl_String cl_Room::UpgradeObjectName(char const* upgradeName) {
  if (!upgradeName) return kernel::cl_String("");
  // A leading '#' marks a name that is used as it stands: "#door" finds the object "door", while
  // "lamp" finds "U_lamp".
  if (upgradeName[0] == '#') return kernel::cl_String(upgradeName + 1);
  return kernel::cl_String((std::string("U_") + upgradeName).c_str());
}

drawcore::i_Object3D* cl_Room::FindUpgrade(unsigned int upgradeID) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  char const* name =
      database ? database->GetRecordString("BuildingUpgrades", static_cast<int>(upgradeID), "name")
               : nullptr;
  // Null stands for a missing record, a missing scene or a scene without such an object; callers
  // treat all of these alike and show nothing.
  if (!name || !m_spScene) return nullptr;
  return m_spScene->FindObject(UpgradeObjectName(name));
}

void cl_Room::InitializeUpgrades() {
  if (!m_pBuilding) return;
  // A building without type information is treated as type 0.
  kernel::cl_Array<cl_Building::st_UpgradeInfo>& upgrades = cl_Building::GetBuildingTypeUpgrades(
      static_cast<unsigned>(m_pBuilding->GetInfo() ? m_pBuilding->GetType() : 0));
  // First every upgrade of the building type is hidden and stopped, then the owned ones are shown.
  // The other way round, the owned ones would be hidden again.
  for (int i = 0; i < upgrades.GetSize(); ++i) {
    if (drawcore::i_Object3D* object = FindUpgrade(static_cast<unsigned>(upgrades[i].ID))) {
      object->SetValueInt("HiddenLinked", 1);
      object->SetValueInt("Stop", 1);
    }
  }
  m_ShownUpgrades.clear();
  for (int32_t id : m_pBuilding->GetUpgrades()) {
    // An ID of 0 stands for no upgrade and gets no entry.
    if (id == 0) continue;
    drawcore::i_Object3D* object = FindUpgrade(static_cast<unsigned>(id));
    if (object) object->SetValueInt("HiddenLinked", 0);
    // The ID is recorded even when the scene has no object for it, so that SetupUpgrades does not
    // look for it again on each call.
    m_ShownUpgrades[static_cast<uint32_t>(id)] = object;
  }
}

void cl_Room::SetupUpgrades() {
  if (!m_pBuilding) return;
  // Brings the scene in line with the building by differences alone: this loop hides what is no
  // longer owned, the next one shows what is new.
  for (auto shown = m_ShownUpgrades.begin(); shown != m_ShownUpgrades.end();) {
    // The object is searched for afresh instead of using the stored pointer. Null here means
    // either still owned or not in the scene, and in both cases the entry stays.
    drawcore::i_Object3D* object = m_pBuilding->HasUpgrade(static_cast<int>(shown->first))
                                       ? nullptr
                                       : FindUpgrade(shown->first);
    if (object) {
      object->SetValueInt("HiddenLinked", 1);
      // erase returns the next entry, so the loop must not advance by itself in this branch.
      shown = m_ShownUpgrades.erase(shown);
    } else {
      ++shown;
    }
  }
  for (int32_t id : m_pBuilding->GetUpgrades()) {
    // Upgrades already recorded are skipped, so a call without changes touches no object here.
    if (id == 0 || m_ShownUpgrades.count(static_cast<uint32_t>(id)) != 0) continue;
    drawcore::i_Object3D* object = FindUpgrade(static_cast<unsigned>(id));
    if (object) object->SetValueInt("HiddenLinked", 0);
    m_ShownUpgrades[static_cast<uint32_t>(id)] = object;
  }
}

// ---- scripted animations

cl_Room::st_AnimationEntry* cl_Room::FindAnimation(char const* name) {
  // A null name is looked up as the empty name, just as AddAnimation stores it.
  kernel::cl_String const wanted(name ? name : "");
  for (std::unique_ptr<st_AnimationEntry> const& entry : m_AnimationEntries) {
    // The pointer leads to the entry itself, not to a slot of the vector, so it stays valid when
    // more animations are added.
    if (entry->m_Name == wanted) return entry.get();
  }
  return nullptr;
}

// m_fTime has two meanings. While running it is the clock value at which playback stood at 0;
// while stopped it is the playback position. This method does not look for duplicates, so callers
// try FindAnimation first.
cl_Room::st_AnimationEntry& cl_Room::AddAnimation(char const* name, float time, bool stopped) {
  auto entry = std::make_unique<st_AnimationEntry>();
  entry->m_Name = name ? name : "";
  entry->m_fTime = time;
  entry->m_bStopped = stopped;
  m_AnimationEntries.push_back(std::move(entry));
  return *m_AnimationEntries.back();
}

void cl_Room::ShowAnimation(char const* name, bool stop, float playback) {
  // While the room is not viewed, just the entry changes; SetupAnimations can later bring the
  // scene objects up to date from the entries.
  if (m_bViewed) SetupAnimation(name, stop, playback);
}

void cl_Room::StartAnimation(char const* name) {
  if (st_AnimationEntry* entry = FindAnimation(name)) {
    // Turns the position back into a start time: stopped at 8 with the clock at 50 gives 42, and
    // playback goes on from 50 - 42 = 8. A running animation keeps its start time and is not
    // restarted.
    if (entry->m_bStopped) entry->m_fTime = m_fAnimationClock - entry->m_fTime;
    entry->m_bStopped = false;
    ShowAnimation(name, false, m_fAnimationClock - entry->m_fTime);
    return;
  }
  AddAnimation(name, m_fAnimationClock, false);
  ShowAnimation(name, false, 0.0f);
}

void cl_Room::StopAnimation(char const* name) {
  if (st_AnimationEntry* entry = FindAnimation(name)) {
    // Freezes the position: started at 42 and stopped at 60 gives 18. The test matters, because a
    // second stop would otherwise take 18 for a start time.
    if (!entry->m_bStopped) entry->m_fTime = m_fAnimationClock - entry->m_fTime;
    entry->m_bStopped = true;
    ShowAnimation(name, true, entry->m_fTime);
    return;
  }
  // Stopping an unknown animation still makes an entry, which holds the object at position 0 until
  // it is started.
  AddAnimation(name, 0.0f, true);
  ShowAnimation(name, true, 0.0f);
}

void cl_Room::SetAnimationTime(char const* name, float t) {
  if (st_AnimationEntry* entry = FindAnimation(name)) {
    // A jump keeps the state. Stopped, `t` is stored as it is; running, with the clock at 60 and
    // `t` 5, the start time becomes 55.
    entry->m_fTime = entry->m_bStopped ? t : m_fAnimationClock - t;
    ShowAnimation(name, entry->m_bStopped, t);
    return;
  }
  // A name not seen before starts running from `t`.
  AddAnimation(name, m_fAnimationClock - t, false);
  ShowAnimation(name, false, t);
}

void cl_Room::SetupAnimation(char const* name, bool stop, float t) {
  drawcore::i_Object3D* object = m_spScene && name ? m_spScene->FindObject(name) : nullptr;
  // A missing object is no error: the entry keeps its time, and a later call can apply it once the
  // object exists.
  if (!object) return;
  object->SetValueInt("Stop", stop ? 1 : 0);
  object->SetValueFloat("PlaybackTime", t);
}

void cl_Room::SetupAnimations() {
  for (std::unique_ptr<st_AnimationEntry> const& entry : m_AnimationEntries) {
    // Running animations get their position from the present clock, so they appear as if they had
    // been playing all the while.
    SetupAnimation(entry->m_Name, entry->m_bStopped,
                   entry->m_bStopped ? entry->m_fTime : m_fAnimationClock - entry->m_fTime);
  }
}

// ---- the debug picture of the indoor path map

void cl_Room::ToggleDebugMap(bool heightMap) {
  // A plane that is already there is removed first. If one of the two maps is still switched on,
  // the method goes on and builds a new plane, so changing from one map to the other takes one
  // call.
  if (m_spDebugPlane && m_spScene) {
    m_spScene->RemoveObject(m_spDebugPlane);
    m_spDebugPlane = nullptr;
    if (!cl_OrvelWorld::IsIndoorHeightMapShown() && !cl_OrvelWorld::IsIndoorMaterialMapShown())
      return;
  }
  if (m_spDebugPlane || !m_pWorld || !m_pWorld->GetPathFinder() || !m_spScene) return;
  playcore::cl_PathTerrainTypeInfo* info = GetTerrainTypeInfo();
  playcore::cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
  if (!map) return;
  // The height map is fetched for the material picture too, because it supplies the position of
  // the plane.
  playcore::st_IndoorHeightMap* heights = map->GetHeightMap();
  bool const hasHeights = heights && heights->HasData();
  playcore::st_DataMap const* data = heightMap ? heights : map->GetMaterialMap();
  services::cl_Vector3 position;
  if (hasHeights) {
    position = heights->m_Origin;
    position.y = heights->m_fMaxHeight + kDebugPlaneLift;
  }
  // Checked before the plane is made, so bad data leaves nothing in the scene. The size test
  // covers every index the loop below reads, and multiplying as size_t keeps large sides from
  // overflowing an int.
  if (!data || !data->HasData() || data->m_Width <= 0 || data->m_Height <= 0 ||
      data->m_Data.size() <
          static_cast<size_t>(data->m_Width) * static_cast<size_t>(data->m_Height)) {
    return;
  }
  drawcore::i_World3D* world3D = m_pWorld->GetWorld3D();
  if (!world3D) return;
  kernel::cl_PropertyHolder description;
  description.SetValueString("FileName", kRoomSceneDebugPlaneModel);
  m_spDebugPlane = world3D->CreateObject(description);
  if (!m_spDebugPlane) return;
  m_spDebugPlane->SetActive(1);
  m_spScene->AddObject(m_spDebugPlane);
  // The texture is square, its side the next power of two that holds the longer side of the map:
  // 40 by 24 cells give 64 texels and a scale of 8.
  int const size = data->m_Width > data->m_Height ? data->m_Width : data->m_Height;
  int side = 1;
  while (side < size) side *= 2;
  m_spDebugPlane->SetScale(static_cast<float>(side) * 0.125f);
  // The map fills the texture from its first texel, so the spare cells all lie on one side. The
  // plane moves by half of them: (64 - 40) * 6.25 = 150.
  float const margin = static_cast<float>(side - size) * kDebugCellHalf;
  position.x += margin;
  // Together with the lift this puts the plane 45 above the highest floor, when there is a height
  // map.
  position.y += kDebugPlaneRaise;
  position.z += margin;
  m_spDebugPlane->SetPosition(position);

  drawcore::i_Renderer3D* renderer = Renderer();
  cl_SmartPointer<drawcore::i_Texture> texture =
      renderer ? renderer->CreateTexture(side, side, 2, nullptr, 0) : nullptr;
  unsigned char* texels = texture ? texture->GetPixels() : nullptr;
  // Without pixels the plane stays in the scene with its own material, and the next call removes
  // it.
  if (!texels) return;
  // Texels outside the map keep this even grey.
  std::memset(texels, 0x80, static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
  float factor = kMaterialShade;
  if (heightMap && hasHeights)
    factor = std::fabs(heights->m_fMaxHeight - heights->m_fMinHeight) * (1.0f / 255.0f);
  for (int row = 0; row < data->m_Height; ++row) {
    for (int column = 0; column < data->m_Width; ++column) {
      unsigned char const value = data->m_Data[static_cast<size_t>(row) * data->m_Width + column];
      // Larger values are darker. For materials, type 0 gives 200, type 4 gives 100 and type 8
      // gives 0.
      auto const grey = static_cast<unsigned char>(200 - static_cast<int>(value * factor));
      // Rows of the texture are `side` texels apart, rows of the map `m_Width` cells, so each
      // needs its own index.
      unsigned char* texel = texels + (static_cast<size_t>(row) * side + column) * 4;
      texel[0] = texel[1] = texel[2] = grey;
      texel[3] = 0;
    }
  }
  // Follows the last write to `texels` and comes before the texture is handed to the material.
  texture->Unlock(1);
  drawcore::i_Object3D* surface = m_spDebugPlane->FindChild(kDebugPlaneNode);
  drawcore::i_Material3D* material = surface ? surface->GetMaterial(nullptr) : nullptr;
  if (material) material->SetTexture(0, texture);
}

}  // namespace yarvo::orvelgameobjects
