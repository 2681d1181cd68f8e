// A building's room: its record, its life cycle, the sims it holds, its indoor scene while the
// player looks in, and the cameras of that scene. The path data is in RoomPaths.cpp, the scene's
// contents in RoomScene.cpp.
#include "orvelgameobjects/Room.h"

#include <cstdio>

#include "../World/KindOfName.h"
#include "../World/RecordBounds.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/FileName.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/LoadingScreen.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/Position.h"
#include "playcore/SimWorld.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/PerfLog.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Room, cl_OrvelObject, cl_Room::kRecordVersion)

int cl_Room::ms_iSceneWaitSteps = 600;

namespace {
services::cl_LogSystem& RoomLog() { return *services::cl_LogSystem::GetInstance(); }

constexpr char kScenesTable[] = "Scenes";
constexpr char kLoadingBar[] = "LoadingScreen/balken.dds";
constexpr float kCameraTurn = 180.0f;
// An animation entry's least bytes in a record: the name's count and the time.
constexpr int kLeastEntryBytes = 8;

// The room's building: its parent when that is a building, else the building above the rooms
// node.
cl_Building* BuildingAbove(kernel::cl_CoreNode const& room) {
  kernel::cl_CoreNode* parent = room.GetParent();
  if (auto* building = AsBuilding(parent)) return building;
  return parent ? AsBuilding(parent->GetParent()) : nullptr;
}
}  // namespace

cl_Room::cl_Room() = default;

// A room outlives neither its world nor its scene's worker on purpose, but a savegame's or a
// test's room may: the destructor lets go of what the room holds without calling into either.
cl_Room::~cl_Room() {
  for (int i = 0; m_spScene && i < GetChildCnt(); ++i) {
    cl_OrvelObject* sim = SimObject(GetSim(i));
    cl_CharacterModel* model = sim ? sim->GetCharModel() : nullptr;
    if (model && model->GetScene() == m_spScene) model->SetScene(nullptr);
  }
  m_spDebugPlane = nullptr;
  m_spAmbientLight = nullptr;
  m_spDirectionalLight = nullptr;
  m_spScene = nullptr;
}

// ---- record ----

// After the game object's record: room type, scene, position offset, the animation entries
// (count, then name, time and stopped each), sounds created.
bool cl_Room::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  stream << static_cast<int>(m_RoomTypeID) << static_cast<int>(m_SceneID) << m_PosOffset.x
         << m_PosOffset.y << m_PosOffset.z << static_cast<int>(m_AnimationEntries.size());
  for (auto const& entry : m_AnimationEntries)
    stream << entry->m_Name << entry->m_fTime << entry->m_bStopped;
  stream << m_bSoundsCreated;
  return true;
}

bool cl_Room::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  int32_t type = 0, scene = 0, count = 0;
  services::cl_Vector3 offset;
  if (!record::ReadInt(stream, type) || !record::ReadInt(stream, scene) ||
      !record::ReadFloat(stream, offset.x) || !record::ReadFloat(stream, offset.y) ||
      !record::ReadFloat(stream, offset.z))
    return false;
  std::vector<std::unique_ptr<st_AnimationEntry>> entries;
  // Version 0 kept no animations; version 1 kept them without the stopped flag, all running.
  if (version >= 1) {
    if (!record::ReadInt(stream, count) || !record::Holds(stream, count, kLeastEntryBytes))
      return false;
    for (int i = 0; i < count; ++i) {
      auto entry = std::make_unique<st_AnimationEntry>();
      if (!record::ReadText(stream, entry->m_Name, kMaxAnimationNameBytes) ||
          !record::ReadFloat(stream, entry->m_fTime))
        return false;
      if (version >= 2 && !record::ReadBool(stream, entry->m_bStopped)) return false;
      entries.push_back(std::move(entry));
    }
  }
  // The sounds' mark came with version 3.
  bool sounds = false;
  if (version >= 3 && !record::ReadBool(stream, sounds)) return false;
  m_RoomTypeID = type;
  m_SceneID = static_cast<uint32_t>(scene);
  m_PosOffset = offset;
  m_AnimationEntries = std::move(entries);
  m_bSoundsCreated = sounds;
  m_bInitialised = true;
  return true;
}

bool cl_Room::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  if (!m_pBuilding) m_pBuilding = BuildingAbove(*this);
  return true;
}

// ---- life cycle ----

bool cl_Room::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (m_bInitialised) return false;
  // The room stands without a world as well: its building may not be placed yet.
  cl_OrvelObject::Init(world, nullptr);
  m_pBuilding = BuildingAbove(*this);
  int type = 0;
  if (properties && properties->GetValueInt("RoomID", type)) m_RoomTypeID = type;
  m_bInitialised = true;
  return true;
}

bool cl_Room::Init(playcore::cl_SimWorld* world, int roomTypeID, services::cl_Vector3 const& offset,
                   cl_Building* building) {
  if (m_bInitialised || !cl_OrvelObject::Init(world, nullptr)) return false;
  m_pBuilding = building;
  m_RoomTypeID = roomTypeID;
  m_PosOffset = offset;
  m_bInitialised = true;
  return true;
}

bool cl_Room::CleanUp() {
  if (!m_bInitialised) return false;
  if (m_bViewed && m_spScene) {
    m_bIndoorWorkersDirty = true;
    UnlinkScene();
    RemoveScene();
    m_bViewed = false;
    SetupIndoorWorkers(m_fAnimationClock, 0.001f);
  }
  m_bViewed = false;
  cl_OrvelObject::CleanUp();
  m_AnimationEntries.clear();
  if (playcore::cl_PathTerrainTypeInfo* info = GetTerrainTypeInfo()) info->RemoveAllTransitions();
  m_bInitialised = false;
  return true;
}

bool cl_Room::InitPhysicsData(float time) {
  if (m_bPhysicsSetUp) return true;
  if (!cl_OrvelObject::InitPhysicsData(time)) return false;
  m_SceneID = m_pBuilding ? GetRoomSceneID(static_cast<unsigned int>(BuildingProto(m_pBuilding)),
                                           static_cast<unsigned int>(m_RoomTypeID))
                          : 0;
  SetupPathData();
  m_bPhysicsSetUp = true;
  return true;
}

unsigned int cl_Room::GetRoomSceneID(unsigned int proto, unsigned int upgradeID) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return 0;
  int const scene =
      upgradeID != 0
          ? database->GetRecordInt("BuildingUpgrades", static_cast<int>(upgradeID), "indoorscene",
                                   0)
          : database->GetRecordInt("Buildings", static_cast<int>(proto), "indoorscene", 0);
  return static_cast<unsigned int>(scene);
}

// ---- the scene ----

void cl_Room::InitializeScene() {
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  bool const single = !world || world->IsSinglePlayer();
  playcore::cl_LoadingScreen* screen = playcore::cl_LoadingScreen::GetInstance();
  if (!m_bSceneFilePrepared) {
    unsigned const mode = single ? playcore::cl_LoadingScreen::EN_LOADING_THREADED |
                                       playcore::cl_LoadingScreen::EN_LOADING_TIMED
                                 : playcore::cl_LoadingScreen::EN_LOADING_TIMED;
    screen->ShowLoadingScreen(kLoadingBar, 183, 684, 657, 32, 5.0f, mode);
    if (services::cl_Database* database = services::cl_Database::GetInstance()) {
      char const* path =
          database->GetRecordString(kScenesTable, static_cast<int>(m_SceneID), "relativepath");
      char const* name =
          database->GetRecordString(kScenesTable, static_cast<int>(m_SceneID), "name");
      if (path && name) {
        m_SceneFileName = path;
        m_SceneFileName += name;
      }
    }
    m_SceneFileName += ".nif";
    m_bSceneFilePrepared = true;
  }

  char const* file = m_SceneFileName.GetBuffer() ? m_SceneFileName.GetBuffer() : "";
  bool failed = false;
  cl_RoomLoadWorkerThread* worker = cl_RoomLoadWorkerThread::GetInstance();
  // A name that leaves the data root is never handed to the loader.
  if (!worker || !kernel::IsConfinedPath(file)) {
    failed = true;
  } else {
    m_spScene = worker->GetScene(file, failed);
    if (single) {
      // The player waits under the loading screen, but not for ever: a worker that never
      // answers (no 3D world) ends as a failed load.
      for (int step = 0; !m_spScene && !failed; ++step) {
        if (step >= ms_iSceneWaitSteps) {
          failed = true;
          break;
        }
        kernel::cl_Thread::Sleep(kSceneWaitStepMs);
        m_spScene = worker->GetScene(file, failed);
      }
    } else if (!m_spScene && !failed) {
      screen->PaintLoadingScreen();
      return;
    }
  }
  if (failed || !m_spScene) {
    m_spScene = nullptr;
    screen->HideLoadingScreen(0);
    RoomLog().LogError("cl_Room : Unable to load scene %s", file);
    return;
  }

  m_spAmbientLight = yarvo::DynamicCast<drawcore::i_Light>(m_spScene->FindChild("Ambient"));
  if (!m_spAmbientLight) {
    float const grey[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    m_spAmbientLight = m_spScene->CreateLight(3, grey, nullptr);
    if (m_spAmbientLight) {
      m_spAmbientLight->SetName("Ambient");
      m_spScene->AddChild(*m_spAmbientLight);
    }
  }
  m_spScene->SetValueInt("GameObj", GetID());
  if (drawcore::i_Object3D* statics = m_spScene->FindObject("static"))
    statics->SetValueInt("GameObj", GetID());

  if (SetupCameraPositions("scroll")) {
    m_CameraType = "QUADRAT";
  } else if (SetupCameraPositions("camera")) {
    m_CameraType = "RHOMBUS";
  }

  // A scene shared by several rooms gets its dynamic objects once; the others find its light.
  int initialised = 0;
  if (!m_spScene->GetValueInt("Initialized", initialised)) {
    InitializeDynamicObjects();
    if (m_spDirectionalLight) {
      m_spDirectionalLight->SetName("Directional");
      m_spScene->AddChild(*m_spDirectionalLight);
    }
    m_spScene->SetValueInt("Initialized", 1);
  } else {
    m_spDirectionalLight =
        yarvo::DynamicCast<drawcore::i_Light>(m_spScene->FindChild("Directional"));
  }
  InitializeUpgrades();
  SetupAnimations();
  screen->HideLoadingScreen(0);
  m_bSceneInitialized = true;
}

bool cl_Room::SetupCameraPositions(char const* prefix) {
  m_bSeveralCameras = false;
  bool any = false;
  for (int n = 1; n <= 4; ++n) {
    char name[64];
    std::snprintf(name, sizeof(name), "%s%i", prefix, n);
    playcore::cl_Position const* locator = GetLocator(name);
    if (!locator) continue;
    any = true;
    m_CameraPositions[n - 1] = locator->GetPosition();
    services::cl_Vector3 rotation = locator->GetRotation();
    rotation.y += kCameraTurn;
    m_CameraRotations[n - 1] = rotation;
    if (n >= 2) m_bSeveralCameras = true;
  }
  return any;
}

void cl_Room::SetViewed(bool viewed) {
  if (viewed && !m_bViewed) {
    m_bIndoorWorkersDirty = true;
    if (!m_spScene) InitializeScene();
    LinkScene();
    m_bViewed = true;
    SetupIndoorWorkers(m_fAnimationClock, 0.001f);
  } else if (!viewed && m_bViewed && m_spScene) {
    m_bIndoorWorkersDirty = true;
    UnlinkScene();
    RemoveScene();
    m_bViewed = false;
    SetupIndoorWorkers(m_fAnimationClock, 0.001f);
  } else {
    m_bViewed = viewed;
  }
}

namespace {
// The main room's scene when it is another room than `room` and both have scenes.
drawcore::i_Scene3D* MainSceneFor(cl_Room& room) {
  cl_Building* building = room.GetBuilding();
  cl_Room* main = BuildingMainRoom(building);
  if (!room.GetScene() || !main || main == &room) return nullptr;
  return main->GetScene();
}
}  // namespace

void cl_Room::LinkScene() {
  if (drawcore::i_Scene3D* main = MainSceneFor(*this)) main->AddSubScene(m_spScene);
}

void cl_Room::UnlinkScene() {
  if (drawcore::i_Scene3D* main = MainSceneFor(*this)) main->RemoveSubScene(m_spScene);
}

void cl_Room::RemoveScene() {
  if (!m_spScene) return;
  for (int i = 0; i < GetChildCnt(); ++i) {
    cl_OrvelObject* sim = SimObject(GetSim(i));
    cl_CharacterModel* model = sim ? sim->GetCharModel() : nullptr;
    if (model && model->GetScene() == m_spScene) model->SetScene(nullptr);
  }
  m_spAmbientLight = nullptr;
  m_spDirectionalLight = nullptr;
  // The worker's cache keeps the scene for the next viewing.
  m_spScene = nullptr;
}

bool cl_Room::SetupRenderData(float time, float length) {
  if (!GetParent()) {
    if (m_pWorld) m_pWorld->DetachObject(*this);
    return false;
  }
  m_fAnimationClock = time + length;
  PERFORMACELOGGER("Room_SetupRenderData");
  if (m_bViewed) {
    if (!m_spScene) {
      InitializeScene();
      m_bIndoorWorkersDirty = true;
    }
    SetupLighting(time, length);
    SetupUpgrades();
    if (m_bIndoorWorkersDirty) SetupIndoorWorkers(time, length);
    if (m_spScene) {
      bool const height = cl_OrvelWorld::s_bShowIndoorHeightMap;
      bool const material = cl_OrvelWorld::s_bShowIndoorMaterialMap;
      if (!m_spDebugPlane && height) {
        ToggleDebugMap(true);
      } else if (!m_spDebugPlane && material) {
        ToggleDebugMap(false);
      } else if (m_spDebugPlane && !height && !material) {
        ToggleDebugMap(true);
      }
    }
  }
  return cl_OrvelObject::SetupRenderData(time, length);
}

// ---- sims in the room ----

cl_Building* cl_Room::FindBuilding() const {
  return m_pBuilding ? m_pBuilding : BuildingAbove(*this);
}

cl_Sim* cl_Room::GetSim(int i) { return AsSim(GetChildAt(i)); }

// The room stays the sims' assigned area, as the movement's passages between areas expect; the
// building's own count of who is inside is kept by the building.
playcore::cl_SimObject* cl_Room::EnterAssignedArea(playcore::cl_SimObject* object) {
  return cl_OrvelObject::EnterAssignedArea(object);
}

bool cl_Room::LeaveAssignedArea(playcore::cl_SimObject* object) {
  return cl_OrvelObject::LeaveAssignedArea(object);
}

// A room placed under its building after it was made (a savegame's, an editor's) finds the
// building when a sim first comes.
bool cl_Room::EnterMoveArea(playcore::cl_SimObject* object, bool check) {
  if (!m_pBuilding) m_pBuilding = BuildingAbove(*this);
  if (!m_pBuilding || !object) return false;
  if (check) {
    cl_Sim* sim = AsSim(object);
    if (!sim || !BuildingCanBeEntered(m_pBuilding, SimMover(sim))) return false;
  }
  if (!cl_OrvelObject::EnterMoveArea(object, check)) return false;
  if (auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(object)) {
    int const type = BuildingProto(m_pBuilding) ? BuildingType(m_pBuilding) : 0;
    if (char const* context = cl_OrvelWorld::en_BuildingType2String(en_BuildingType(type)))
      mover->SetContext(context);
  }
  if (object->GetParent() != this) AddChild(*object);
  m_bIndoorWorkersDirty = true;
  return true;
}

bool cl_Room::LeaveMoveArea(playcore::cl_SimObject* object) {
  if (!object || !cl_OrvelObject::LeaveMoveArea(object)) return false;
  cl_OrvelObject* sim = SimObject(AsSim(object));
  // A mover that is no sim (a cart) has left all the same: its movement goes on outside.
  if (!sim) return yarvo::DynamicCast<cl_MovingSimObject>(object) != nullptr;
  cl_CharacterModel* model = sim->GetCharModel();
  if (m_spScene && model) model->SetScene(nullptr);
  m_bIndoorWorkersDirty = true;
  return true;
}

void cl_Room::SetupIndoorWorkers(float /*a*/, float /*b*/) {
  for (int i = 0; i < GetChildCnt(); ++i) {
    cl_OrvelObject* sim = SimObject(GetSim(i));
    cl_CharacterModel* model = sim ? sim->GetCharModel() : nullptr;
    if (!model) continue;
    model->SetVisible(m_bViewed);
    if (model->GetScene() != m_spScene) {
      model->SetPosition(sim->GetPosition());
      model->SetRotation(sim->GetRotation());
      model->SetScene(m_spScene);
    }
  }
  m_bIndoorWorkersDirty = false;
}

// ---- cameras ----

bool cl_Room::GetCameraStartPos(services::cl_Vector3& out) const {
  if (!m_bSceneInitialized) return false;
  out = m_CameraPositions[0];
  return true;
}

bool cl_Room::GetCameraStartAngle(services::cl_Vector3& out) const {
  if (!m_bSceneInitialized) return false;
  out = m_CameraRotations[0];
  return true;
}

bool cl_Room::GetMovingGrid(services::cl_Vector3* positions,
                            services::cl_Vector3* rotations) const {
  for (int i = 0; i < 4; ++i) {
    if (positions) positions[i] = m_CameraPositions[i];
    if (rotations) rotations[i] = m_CameraRotations[i];
  }
  return m_bSeveralCameras;
}

}  // namespace yarvo::orvelgameobjects
