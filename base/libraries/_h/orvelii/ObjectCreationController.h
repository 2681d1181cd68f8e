// Putting a new building into the world: the game module "ObjectCreator". While it is enabled a
// ghost of the chosen building follows the mouse over the terrain with four frame particles at
// its outline, tinted green where the world's position check accepts the place and red where it
// refuses; a held modifier turns it, a left click on a green place orders the building through
// one build command and a short right click cancels. Only that command leaves the peer; every
// peer checks the builder and the place again when it runs. The game owns the module; the build
// sheet chooses the type, names the builder's source and enables it.
#pragma once

#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "playcore/GameModule.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Object3D;
class i_Scene3D;
}  // namespace yarvo::drawcore
namespace yarvo::orvelgameobjects {
class cl_AreaBuildings;
class cl_OrvelObject;
class cl_OrvelWorld;
}  // namespace yarvo::orvelgameobjects

namespace yarvo::orvelii {

// Who names the builder of a placement: the heads-up display, whose active character builds.
class i_BuilderSource {
 public:
  virtual ~i_BuilderSource() = default;
  // The character who builds; null for none.
  virtual orvelgameobjects::cl_OrvelObject* GetActiveCharacter() = 0;
};

class cl_ObjectCreationCtrl : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "ObjectCreator";
  // The priority the build sheet enables the module with.
  static constexpr int kPriority = 100;
  static constexpr char const* kFrameParticle = "particles/Buildingframe.nif";
  static constexpr float kParticleScale = 50.0f;
  static constexpr float kParticleAlpha = 0.5f;
  // A right press released sooner than this and moved less than that is a click that cancels;
  // anything longer is a camera drag.
  static constexpr float kClickTime = 0.3f;
  static constexpr float kClickMovement = 20.0f;
  // Objects and terrain.
  static constexpr int kPickMask = 3;

  cl_ObjectCreationCtrl();
  ~cl_ObjectCreationCtrl() override;
  char const* NameOfClass() const override { return "cl_ObjectCreationCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Needs the main camera and the world's outdoor scene (else disables itself and answers
  // false); shows the building areas and the ghost, and lets the next input event pass.
  bool Enable(int priority) override;
  bool Disable() override;
  playcore::EventReturnType RenderFrame(float time, float step) override;
  playcore::EventReturnType InputEvent(playcore::cl_InputEvent* event) override;

  // The building type (record of the table "Buildings") to place; rebuilds the ghost at once
  // while the module is enabled.
  void SetBuildingType(int type);
  int GetBuildingType() const { return m_BuildingType; }
  // The builder's source, kept as given; it must outlive the placement.
  void SetHud(i_BuilderSource* hud) { m_pHud = hud; }

  // What the view shows now.
  drawcore::i_Object3D* GetGhost() const { return m_spGhost; }
  drawcore::i_Object3D* GetFrameParticle(int index) const;
  bool IsPlacementValid() const { return m_bValid; }
  orvelgameobjects::t_CheckPosition const& GetPlacement() const { return m_Placement; }
  // The building areas shown while placing that still exist.
  std::vector<orvelgameobjects::cl_AreaBuildings*> GetShownAreas() const;

 protected:
  // The cursor in screen pixels from the device manager's input library; without one the
  // values stay as they are.
  virtual void ReadCursor(int& x, int& y);

 private:
  void CreateGhost();
  void DestroyGhost();
  bool UpdatePlacement();
  void SetPlacementValid(bool valid);
  void PlaceFrameParticles();
  void ShowBuildingAreas();
  void HideBuildingAreas();
  // The click on a green place: one build command to the game. False, with nothing sent,
  // without a world or a local player's dynasty.
  bool OrderBuilding();
  orvelgameobjects::cl_OrvelWorld* World() const { return m_World.Get(); }

  bool m_bInitialised = false;
  i_BuilderSource* m_pHud = nullptr;
  cl_WeakPointer<orvelgameobjects::cl_OrvelWorld> m_World;
  cl_WeakPointer<drawcore::i_Camera3D> m_Camera;
  cl_WeakPointer<drawcore::i_Scene3D> m_Scene;
  int m_BuildingType = 0;
  orvelgameobjects::t_CheckPosition m_Placement;
  cl_SmartPointer<drawcore::i_Object3D> m_spGhost;
  cl_SmartPointer<drawcore::i_Object3D> m_spParticles[4];
  bool m_bValid = false;
  int m_CursorX = 0;
  int m_CursorY = 0;
  bool m_bRotateMode = false;
  bool m_bRightHeld = false;
  bool m_bMouseMoved = false;
  float m_fPressTime = -1.0f;
  float m_fMovement = 0.0f;
  bool m_bIgnoreNextInput = true;
  std::vector<cl_WeakPointer<orvelgameobjects::cl_AreaBuildings>> m_Areas;
};

}  // namespace yarvo::orvelii
