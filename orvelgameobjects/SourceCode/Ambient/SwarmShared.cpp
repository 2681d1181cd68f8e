/*
 * Loads, places and removes the models of ambient animals and works out the angles of their
 * flight. LoadAnimalModel returns a model that is switched on but not yet in a scene, while
 * MakeMarker adds its model to the scene at once; DetachModel undoes either kind of attachment.
 * Both loaders return null when the file does not load, so the result needs a test before use.
 */
#include "SwarmShared.h"

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "services/Random.h"

namespace yarvo::orvelgameobjects::ambient {

namespace {
constexpr char kMarkerModel[] = "MoveCube.nif";
constexpr float kMarkerScale = 100.0f;
constexpr float kBankFactor = 40.0f;
constexpr float kBankLimit = 40.0f;
}  // namespace

drawcore::i_Camera3D* FindMainCamera() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_Camera3D>(
                    core->FindNode("\\Renderer\\MainCam", false))
              : nullptr;
}

cl_SmartPointer<drawcore::i_Object3D> LoadAnimalModel(drawcore::i_World3D& world, char const* file,
                                                      float scale,
                                                      services::cl_Vector3 const& position,
                                                      services::cl_Vector3 const& rotation) {
  cl_SmartPointer<drawcore::i_Object3D> model = world.LoadModel(file);
  if (!model) return nullptr;
  model->SetScale(scale);
  model->SetActive(1);
  model->SetRotation(rotation);
  model->SetPosition(position);
  return model;
}

cl_SmartPointer<drawcore::i_Object3D> MakeMarker(drawcore::i_World3D& world,
                                                 drawcore::i_Scene3D& scene,
                                                 services::cl_Vector3 const& position,
                                                 int objectID) {
  cl_SmartPointer<drawcore::i_Object3D> marker = world.LoadModel(kMarkerModel);
  if (!marker) return nullptr;
  marker->SetScale(kMarkerScale);
  marker->SetPosition(position);
  scene.AddObject(marker);
  marker->SetValueInt("GameObj", objectID);
  return marker;
}

void DetachModel(drawcore::i_Object3D* model) {
  if (!model) return;
  // A model hanging on a parent is detached from that parent even if it reports a scene; only one
  // without a parent is removed from the scene itself.
  if (drawcore::i_Scene3D* scene = model->GetScene(); scene && !model->GetParentObject()) {
    scene->RemoveObject(model);
  } else if (model->GetParentObject()) {
    model->Detach();
  }
}

int DrawPresentationRand() { return services::cl_LocalRand::Rand(); }

// The product applies the pitch first, and its third row is where (0, 0, 1) ends up.
services::cl_Vector3 Forward(float pitch, float heading) {
  services::cl_Matrix3x4 pitched;
  pitched.RotateX(pitch);
  services::cl_Matrix3x4 turned;
  turned.RotateY(heading);
  services::cl_Matrix3x4 const rotation = pitched * turned;
  return {rotation.m[2][0], rotation.m[2][1], rotation.m[2][2]};
}

// The loops take the short way round: from 350 to 10, before becomes -10 and the turn is 20
// degrees, not -340. Half a degree a second banks by 20; one degree a second already reaches the
// limit.
float Bank(float before, float after, float dt) {
  if (!(dt > 0.0f)) return 0.0f;
  while (before > after + 180.0f) before -= 360.0f;
  while (before < after - 180.0f) before += 360.0f;
  float const bank = (after - before) / dt * kBankFactor;
  return bank < -kBankLimit ? -kBankLimit : (bank > kBankLimit ? kBankLimit : bank);
}

}  // namespace yarvo::orvelgameobjects::ambient
