// A room of a building: a game object under the building's "Rooms" (child 0 the main room, one
// more per owned upgrade with an indoor scene). It owns the indoor path data joined to the
// outside by one transition, is the move area of the sims inside, and while the player looks in
// holds the indoor scene the loading worker made, with its lights and camera positions. The
// path data and the record are simulation; the scene is drawing only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "drawcore/RenderForward.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/OrvelObject.h"
#include "services/Maths.h"

namespace yarvo::kernel {
class i_DataStream;
}  // namespace yarvo::kernel

namespace yarvo::playcore {
class cl_PathTerrainTypeInfo;
class cl_Position;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_Building;

class cl_Room : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  // The newest layout of the room's record: the class version.
  static constexpr unsigned kRecordVersion = 3;
  // The longest a single-player room waits for its scene, in steps of kSceneWaitStepMs; after
  // that the scene counts as failed for this attempt. Tests may shorten it.
  static int ms_iSceneWaitSteps;
  static constexpr int kSceneWaitStepMs = 100;
  // Saved animation names longer than this are refused as damage.
  static constexpr int kMaxAnimationNameBytes = 1024;

  // A scripted animation of a scene object. Running: time is the clock at which it started;
  // stopped: time is the playback position at which it stands.
  struct st_AnimationEntry {
    kernel::cl_String m_Name;
    float m_fTime = 0.0f;
    bool m_bStopped = false;
  };

  cl_Room();
  ~cl_Room() override;
  char const* NameOfClass() const override { return "cl_Room"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- inherited operations ----
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // False when already initialised; the building is the room's building ancestor, the room type
  // the property "RoomID" when given.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CleanUp() override;
  // Once: the scene ID from the building and the path data.
  bool InitPhysicsData(float time) override;
  // A room without parent detaches itself (false); a viewed room sets up its scene.
  bool SetupRenderData(float time, float length) override;
  playcore::cl_SimObject* EnterAssignedArea(playcore::cl_SimObject* object) override;
  bool LeaveAssignedArea(playcore::cl_SimObject* object) override;
  bool EnterMoveArea(playcore::cl_SimObject* object, bool check) override;
  bool LeaveMoveArea(playcore::cl_SimObject* object) override;

  // ---- the room's own operations ----
  // False when already initialised or the base's Init fails.
  bool Init(playcore::cl_SimWorld* world, int roomTypeID, services::cl_Vector3 const& offset,
            cl_Building* building);
  // With an upgrade (not 0): its "indoorscene"; else the prototype's main scene.
  static unsigned int GetRoomSceneID(unsigned int proto, unsigned int upgradeID);
  // Asks the loading worker for the scene and sets it up (lights, "GameObj", cameras, contents).
  void InitializeScene();
  void SetViewed(bool viewed);
  // The path data's detail (low while not viewed); the first call makes the room's sound sources.
  void SetPhysicViewed(bool viewed);
  // The indoor path data and its one transition outside (or into the main room).
  bool SetupPathData();
  // The locator of the room's path data; a null name picks a stroll locator.
  playcore::cl_Position const* GetLocator(char const* name);
  // A copy of the locator for the caller to own, in the room; null without the locator.
  playcore::cl_Position* GetUniqueLocator(char const* name);
  bool GetCameraStartPos(services::cl_Vector3& out) const;
  bool GetCameraStartAngle(services::cl_Vector3& out) const;
  // Copies the four camera positions and rotations; whether there are several cameras.
  bool GetMovingGrid(services::cl_Vector3* positions, services::cl_Vector3* rotations) const;
  kernel::cl_String const& GetCameraType() const { return m_CameraType; }
  // The room's terrain-type information in the world's path finder; null without.
  playcore::cl_PathTerrainTypeInfo* GetTerrainTypeInfo() const;

  // Child i as a sim (null when it is not one) and the number of children.
  cl_Sim* GetSim(int i);
  int GetSimCnt() const { return GetChildCnt(); }
  drawcore::i_Scene3D* GetScene() const { return m_spScene; }
  drawcore::i_Light* GetAmbientLight() const { return m_spAmbientLight; }
  drawcore::i_Light* GetDirectionalLight() const { return m_spDirectionalLight; }
  cl_Building* GetBuilding() const { return m_pBuilding; }
  // The building the room was made for, else the building it hangs under (a room placed there
  // after it was made); null for none.
  cl_Building* FindBuilding() const;
  void SetBuilding(cl_Building* building) { m_pBuilding = building; }
  bool GetViewed() const { return m_bViewed; }
  bool GetPhysicViewed() const { return m_bPhysicViewed; }
  bool SceneInitialized() const { return m_bSceneInitialized; }
  services::cl_Vector3 const& GetPosOffset() const { return m_PosOffset; }
  int GetRoomTypeID() const { return m_RoomTypeID; }
  int GetSceneID() const { return static_cast<int>(m_SceneID); }
  // The building sets the scene at creation, before the room's physics set-up reads it again.
  void SetSceneID(int scene) { m_SceneID = static_cast<uint32_t>(scene); }
  kernel::cl_String const& GetSceneFileName() const { return m_SceneFileName; }
  bool IsInitialised() const { return m_bInitialised; }
  bool AreSoundsCreated() const { return m_bSoundsCreated; }
  bool AreIndoorWorkersDirty() const { return m_bIndoorWorkersDirty; }
  float GetAnimationClock() const { return m_fAnimationClock; }
  std::vector<std::unique_ptr<st_AnimationEntry>> const& GetAnimationEntries() const {
    return m_AnimationEntries;
  }
  std::map<uint32_t, drawcore::i_Object3D*> const& GetShownUpgrades() const {
    return m_ShownUpgrades;
  }
  drawcore::i_Object3D* GetDebugPlane() const { return m_spDebugPlane; }

  // ---- scene contents: the ".sco" lights, objects and sound sources, lighting by time of day,
  // upgrade objects, animations and the path-map debug plane (RoomScene.cpp) ----
  void StartAnimation(char const* name);
  void StopAnimation(char const* name);
  void SetAnimationTime(char const* name, float t);
  // One entry of a scene's ".sco" file: a child node of its root node, told by its name.
  struct st_SceneEntry {
    kernel::cl_String m_Name;     // "PointLight", "DirLight", "SoundSource" or a decoration
    int32_t m_Range = 1000;       // "Range" of a point light
    int32_t m_AssignedSound = 0;  // "AssignedSound" of a sound source
    services::cl_Vector3 m_Pos;
    services::cl_Vector3 m_Rot;
    kernel::cl_String m_FileName;  // "FileName" of a decoration
    bool m_bHasFileName = false;
  };
  // The entries of a ".sco" stream. The stream may make only plain core nodes, property holders
  // and properties, and its object 0 must be a core node; false (no entries) otherwise.
  static bool ReadSceneEntries(kernel::i_DataStream& bytes, std::vector<st_SceneEntry>& out);
  // "Scenes/" + the scene file with ".nif" replaced by ".sco".
  static kernel::cl_String SceneObjectsFile(kernel::cl_String const& sceneFile);
  // The entries of the scene file's ".sco" under the data root; false for a name that would
  // leave it, a missing or a damaged file.
  static bool LoadSceneEntries(kernel::cl_String const& sceneFile, std::vector<st_SceneEntry>& out);
  // The night weight of a sun factor: 0 by day, 1 at night, a ramp at dusk and dawn.
  static float NightWeight(float sunFactor);
  // The scene object of an upgrade: "U_" + name, or the name without its leading "#".
  static kernel::cl_String UpgradeObjectName(char const* upgradeName);

 protected:
  void InitializeDynamicObjects();
  void InitializeSounds();
  void SetupLighting(float a, float b);
  drawcore::i_Object3D* FindUpgrade(unsigned int upgradeID);
  void InitializeUpgrades();
  void SetupUpgrades();
  void SetupAnimation(char const* name, bool stop, float t);
  void SetupAnimations();
  void ToggleDebugMap(bool heightMap);
  st_AnimationEntry* FindAnimation(char const* name);
  st_AnimationEntry& AddAnimation(char const* name, float time, bool stopped);
  // The scene shows the animation's state while the room is viewed.
  void ShowAnimation(char const* name, bool stop, float playback);
  // ---- end of the scene contents ----

  // Camera locators prefix1 to prefix4; whether any was present.
  bool SetupCameraPositions(char const* prefix);
  // Shows the sims' models in the room's scene (or none); clears the dirty flag.
  void SetupIndoorWorkers(float a, float b);
  void LinkScene();
  void UnlinkScene();
  void RemoveScene();

  // Saved.
  int32_t m_RoomTypeID = 0;
  uint32_t m_SceneID = 0;
  services::cl_Vector3 m_PosOffset;
  std::vector<std::unique_ptr<st_AnimationEntry>> m_AnimationEntries;
  bool m_bSoundsCreated = false;

  bool m_bInitialised = false;
  cl_Building* m_pBuilding = nullptr;  // the building holds its rooms
  bool m_bViewed = false;
  bool m_bPhysicViewed = false;
  bool m_bIndoorWorkersDirty = true;
  bool m_bSceneInitialized = false;
  bool m_bPhysicsSetUp = false;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  kernel::cl_String m_SceneFileName;
  cl_SmartPointer<drawcore::i_Light> m_spAmbientLight;
  cl_SmartPointer<drawcore::i_Light> m_spDirectionalLight;
  services::cl_Vector3 m_CameraPositions[4];
  services::cl_Vector3 m_CameraRotations[4];
  bool m_bSeveralCameras = false;
  kernel::cl_String m_CameraType;
  float m_fAnimationClock = 0.0f;
  bool m_bSceneFilePrepared = false;
  // Upgrade objects shown in the scene, by upgrade ID; the scene holds them.
  std::map<uint32_t, drawcore::i_Object3D*> m_ShownUpgrades;
  cl_SmartPointer<drawcore::i_Object3D> m_spDebugPlane;
};

}  // namespace yarvo::orvelgameobjects
