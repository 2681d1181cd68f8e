// A static decoration of the world: a model of the table "Models" (a ".nif" model or a ".spt"
// tree) placed as a simulation object, turned by Euler angles or by a matrix, with an optional
// blob shadow on the terrain and the named locators of its ".cmf" file. In the game it is placed
// once and takes no further updates; in the editor it keeps its height above the terrain while
// the ground is edited. The world (or whoever makes it by class name) holds it.
#pragma once

#include <memory>

#include "drawcore/RenderForward.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/SimObject.h"
#include "services/Maths.h"

namespace yarvo::playcore {
class cl_LocatorCarrier;
class cl_Position;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_SimDecorator : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  // No decoration builds a model while this is 0 (the setting GFX "ShowTrees").
  static unsigned ms_ShowDecoratorLevel;
  // A terrain edit moves a following decoration only when the ground moved by more than this.
  static constexpr float kFollowHysteresis = 10.0f;

  cl_SimDecorator();
  ~cl_SimDecorator() override;
  char const* NameOfClass() const override { return "cl_SimDecorator"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Takes "Model", "Pos" and "Rot" from the properties (0 and the origin without them) and
  // builds the model; false when already initialised.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // Drops the locators; false when not initialised.
  bool CleanUp() override;
  // Moves the model and its blob shadow along; a following decoration keeps its offset.
  bool SetPosition(services::cl_Vector3 const& position) override;
  // The Euler form; the matrix form below replaces it until the next Euler rotation.
  bool SetRotation(services::cl_Vector3 const& rotation) override;
  // In the game nothing (false); in the editor a following decoration rises or sinks with the
  // ground when it moved by more than the hysteresis.
  bool SetupRenderData(float time, float length) override;
  bool InitRenderData() override;
  // Drops the model and the blob shadow; a later InitRenderData builds them again.
  bool CleanUpRenderData() override;
  // Keeps the world it has when given none.
  void SetWorld(playcore::cl_SimWorld* world) override;

  virtual bool SetRotation(services::cl_Matrix3x4 const& rotation);
  virtual services::cl_Matrix3x4 GetRotMatrix() const { return m_RotMatrix; }

  // Builds the model (true when one exists afterwards or the decoration follows the terrain);
  // without a world or a "Model" the decoration removes itself. In the game the decoration
  // leaves the physics-event receivers.
  bool InitModel();
  // The model file from the "Models" row: path + name, a ".nif" ending cut, a ".spt" ending
  // kept; empty without row, path or name.
  kernel::cl_String GetFilename() const;
  // The named locator of the model's ".cmf" file, looked for once; null without one.
  playcore::cl_Position* GetLocator(char const* name);
  playcore::cl_LocatorCarrier* GetLocatorCarrier() const { return m_pLocators.get(); }
  drawcore::i_Object3D* GetDecoratorObject() const { return m_spModel; }
  // False without a model.
  bool ShowModel(bool show);
  bool IsFollowingTerrain() const { return m_bFollowTerrain; }
  int GetBlobShadow() const { return m_BlobShadow; }

 private:
  // The "Models" row's int column; `fallback` without row or column.
  int ModelInt(char const* column, int fallback) const;
  void TurnModel();

  bool m_bRotByMatrix = false;
  bool m_bInitialised = false;
  bool m_bFollowTerrain = false;
  float m_fHeightOffset = 0.0f;
  float m_fLastHeight = 0.0f;
  services::cl_Matrix3x4 m_RotMatrix;
  cl_SmartPointer<drawcore::i_Terrain3D> m_spTerrain;
  bool m_bLocatorsLoaded = false;
  std::unique_ptr<playcore::cl_LocatorCarrier> m_pLocators;
  cl_SmartPointer<drawcore::i_Object3D> m_spModel;
  // The model was given the object mode value 1: it stays attached while it moves.
  bool m_bModelStaysAttached = false;
  int m_BlobShadow = 0;
};

}  // namespace yarvo::orvelgameobjects
