// A lightweight named node that shows one model in the outdoor scene ("\World3D\Terrain"): no game
// object and no simulation. It keeps the model's file, position and rotation as its own
// properties ("Filename", "Pos", "Rot"), so the model can be dropped and shown again from them,
// and hides and shows the model without loading it again. It holds its model; the scene holds it
// while it is shown.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::orvelgameobjects {

class cl_MiscObject : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_MiscObject();
  ~cl_MiscObject() override;
  char const* NameOfClass() const override { return "cl_MiscObject"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // An object is initialised from its construction: this succeeds only after a CleanUp.
  bool Init();
  // Drops the model from the scene; false when not initialised.
  bool CleanUp();
  // The node's name.
  void SetIdentifier(char const* identifier) { SetName(identifier); }
  char const* GetIdentifier() const { return GetName(); }

  // Loads the model file through the scene's world and shows it; false (no model held) when it
  // cannot be loaded. The file is kept as "Filename".
  bool SetModel(char const* fileName);
  // Shows a held model; without one, loads "Filename" again at "Pos" and "Rot".
  void ShowModel();
  void HideModel();
  // True only for a held model whose "Hidden" reads 1.
  bool IsModelHidden() const;
  // Each false without a model (nothing is kept then); position and rotation are also kept as
  // "Pos" and "Rot".
  bool SetScale(float scale);
  bool SetPosition(services::cl_Vector3 const& position);
  bool SetRotation(services::cl_Vector3 const& rotation);
  bool GetPosition(services::cl_Vector3& position) const;
  drawcore::i_Object3D* GetModel() const { return m_spModel; }
  // Takes the held model out of the scene and drops it.
  void RemoveModelFromScene();

 private:
  bool m_bInitialised = true;
  cl_SmartPointer<drawcore::i_Object3D> m_spModel;
};

}  // namespace yarvo::orvelgameobjects
