// A camera position as a simulation object: the simulation's position command moves it, and it
// carries a hidden marker model ("BumpTest.nif") in the outdoor scene that follows it. It must lie
// beneath the terrain to get its marker. Made by class name; its parent holds it.
#pragma once

#include "drawcore/RenderForward.h"
#include "kernel/SmartPointer.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

class cl_CameraObj : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_CameraObj();
  ~cl_CameraObj() override;
  char const* NameOfClass() const override { return "cl_CameraObj"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // False when already initialised; the properties are not used.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // False when not initialised.
  bool CleanUp() override;
  // Takes the "Pos" of a command of exactly the class cl_SetPositionCommand (none derived from
  // it) and moves there; false in every case.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  // Keeps the hidden marker at the object's position.
  bool SetupRenderData(float time, float length) override;
  // False without a terrain above the object or without its scene; a marker that cannot be
  // loaded is logged and the object lives on without it.
  bool InitRenderData() override;
  bool CleanUpRenderData() override;

  drawcore::i_Object3D* GetModel() const { return m_spModel; }

 private:
  bool m_bInitialised = false;
  cl_SmartPointer<drawcore::i_Object3D> m_spModel;
};

}  // namespace yarvo::orvelgameobjects
