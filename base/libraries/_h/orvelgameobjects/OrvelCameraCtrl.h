// The game's camera controller, attached to the game as the module "CameraCtrl": the player's
// view of the world. It owns nine camera modes as child nodes 0 to 8 (outdoor, room, flight,
// locked and cutscene cameras), switches between the terrain, a building's rooms, a camera locked
// by scripts and a running cutscene, and sets the renderer's lighting for outdoor and indoor
// scenes. Everything it keeps is one player's view, never simulation state.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "playcore/CameraCtrl.h"

namespace yarvo::kernel {
class cl_CoreNode;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Cutscene;
class cl_CutsceneCamera;
class cl_ObjectFadeMgr;
class cl_OrvelWorld;
class cl_Room;

class cl_OrvelCameraCtrl : public playcore::cl_CameraCtrl {
  YARVO_DECLARE_CLASS()

 public:
  // The camera modes; each value is the index of the mode's child node.
  enum en_CamMode : int {
    CAMMODE_NORMAL = 0,                    // outdoor camera
    CAMMODE_FIXED = 1,                     // second outdoor camera of the developer toggle
    CAMMODE_INDOOR_RHOMBUS = 2,            // rooms whose camera type is "RHOMBUS"
    CAMMODE_INDOOR_QUADRAT = 3,            // rooms whose camera type is "QUADRAT"
    CAMMODE_FREE = 4,                      // free flying camera
    CAMMODE_TRANSITION_TO_INDOOR = 5,      // flight into a building
    CAMMODE_TRANSITION_BETWEEN_ROOMS = 6,  // flight from room to room
    CAMMODE_LOCKED = 7,                    // held by a script
    CAMMODE_CUTSCENE = 8,                  // a running cutscene's camera
    CAMMODE_COUNT = 9
  };

  cl_OrvelCameraCtrl();
  ~cl_OrvelCameraCtrl() override;
  char const* NameOfClass() const override { return "cl_OrvelCameraCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_CameraCtrl"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Restores the memorised terrain camera and re-enters the last room on the first frame.
  bool Enable(int priority) override;
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;
  void ResetStates() override;
  void LockMouse(bool lock, bool second) override;

  // ---- modes
  // Makes child `mode` the current mode; nothing when it is missing or current already.
  void SwitchToMode(en_CamMode mode);
  // The mode a room's camera type asks for (or the building's cutscene, when it has one).
  void SwitchToRoomMode(cl_Room* room);

  // ---- areas
  // Outdoors: the pivot, and the zoom and y rotation unless -1.0; false without an outdoor mode.
  bool SetTerrainCamera(services::cl_Vector3 pivot, float zoom, float yRotation);
  // Flies into the room (the building's main room when null); false when it cannot.
  bool EnterBuilding(cl_Building* building, cl_Room* room);
  // Returns to the terrain; false when the camera is there already.
  bool EnterTerrain();
  bool EnterCutscene(cl_Cutscene* cutscene);
  bool LeaveCutscene();
  bool IsIndoor();
  bool IsTerrain() { return !IsIndoor(); }
  // "RoomID" when the camera shows a room, else the terrain's identifier (-1 without terrain).
  int GetCurrentAreaID();
  // The room "RoomID" names; null on the terrain.
  cl_Room* GetRoom();
  cl_OrvelWorld* GetWorld();

  // ---- locking and cutscenes
  // Holds the camera at `pivot` with `rotation` (degrees) for `context`, when it shows `area`.
  void Lock(int area, services::cl_Vector3 const& pivot, services::cl_Vector3 const& rotation,
            int context);
  // Turns the locked camera to look at `target`.
  void LockLookAt(services::cl_Vector3 const& target, int context);
  // Ends a lock of `context` (-1: any).
  void Unlock(int context);
  // Whether releasing the right or middle button may end a lock.
  void EnableUserUnlock(bool enable);
  // In the locked or the cutscene mode.
  bool IsLocked();
  void RegisterCutsceneCamera(cl_CutsceneCamera* camera);
  void UnregisterCutsceneCamera(cl_CutsceneCamera* camera);
  // The cutscene whose camera is shown; null when none is.
  cl_Cutscene* GetCutscene();

  // ---- other
  // The outdoor camera's fade manager; null when child 0 is not an outdoor mode.
  cl_ObjectFadeMgr* GetFadeMgr();
  // 2 × scroll speed + 0.5.
  float GetSpeedFactor() const;
  // Scales the frame's six movement inputs by the speed factor.
  void ApplySpeedFactor();
  // Row `id` of the table "Positions": its position and rotation, and in `next` the following
  // row that exists (-1 when none); false when the table or the row is missing.
  static bool GetCustomCameraType(int id, services::cl_Vector3& position,
                                  services::cl_Vector3& rotation, int& next);
  // Whether nothing but sims, terrain and decoration stands between the two points.
  bool CheckLineOfSight(services::cl_Vector3 from, services::cl_Vector3 to);
  // The same from the current mode's eye.
  bool CheckLineOfSight(services::cl_Vector3 to);

 protected:
  // 0 none, 1 the node-tree view, 2 the performance tree, 3 the memory tree.
  void ChangeTreeViewMode(int mode);

 private:
  // The flight into a building (child 5) is the current mode.
  bool IsFlyingIndoors() const;
  // The room that flight heads for; null when it has none or the room has gone.
  cl_Room* IndoorFlightTarget() const;
  // The locked mode (child 7's class) is the current mode.
  bool IsLockedModeCurrent() const;
  // Whether `context` may change the lock: it owns it, or either side is -1.
  bool IsLockContext(int context) const;

  float m_fScrollSpeed = 0.5f;
  bool m_bInitialised = false;
  int m_iTreeViewMode = 0;
  cl_WeakPointer<cl_OrvelWorld> m_World;
  // The HUD selection while a cutscene owns the camera.
  cl_SmartPointer<kernel::cl_CoreNode> m_spSavedSelection;
};

}  // namespace yarvo::orvelgameobjects
