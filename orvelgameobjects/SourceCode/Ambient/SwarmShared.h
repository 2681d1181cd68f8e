// What the three swarms (birds, butterflies, fish) share: their models in the outdoor scene, the
// editor's marker, the camera's hysteresis of showing and hiding, and the small vector helpers
// of their flocking rule. Presentation only, like the swarms themselves.
#pragma once

#include <vector>

#include "drawcore/RenderForward.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"

namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects::ambient {

// The camera "\Renderer\MainCam"; null when there is none.
drawcore::i_Camera3D* FindMainCamera();

// A model for one animal, scaled, switched on and placed; null (logged once by the renderer)
// when the file does not load.
cl_SmartPointer<drawcore::i_Object3D> LoadAnimalModel(drawcore::i_World3D& world, char const* file, float scale,
                                                       services::cl_Vector3 const& position,
                                                       services::cl_Vector3 const& rotation);

// The editor's marker "MoveCube.nif" at `position` in the scene, carrying the object's ID as
// "GameObj" so that the editor picks the object through it; null when it does not load.
cl_SmartPointer<drawcore::i_Object3D> MakeMarker(drawcore::i_World3D& world, drawcore::i_Scene3D& scene,
                                                  services::cl_Vector3 const& position, int objectID);

// Takes a model out of the scene or off the object it hangs on.
void DetachModel(drawcore::i_Object3D* model);

// The Euler angles (pitch, heading, roll) that turn (0, 0, 1) into the direction.
inline services::cl_Vector3 Angles(services::cl_Vector3 const& direction) {
  services::cl_Vector3 angles;
  direction.GetEulerAngles(angles.x, angles.y, angles.z);
  return angles;
}

// The forward vector after pitching by `pitch` and then turning by `heading`.
services::cl_Vector3 Forward(float pitch, float heading);

// The bank of a turn from `before` to `after` heading in `dt` seconds, 40 per degree a second,
// within ±40; 0 for no time.
float Bank(float before, float after, float dt);

// Seconds until the next wander target, 3.0 to 5.97 from one draw.
inline float NextTargetTime(int draw) { return (static_cast<float>(draw % 100) * 0.005f + 0.5f) * 6.0f; }

// Hides every shown animal of the list.
template <class T_Animal>
void HideAll(std::vector<T_Animal>& animals) {
  for (T_Animal& animal : animals) {
    if (!animal.m_bVisible) continue;
    animal.m_bVisible = false;
    DetachModel(animal.m_spModel);
  }
}

// The camera's hysteresis: a hidden animal nearer than `show` is attached to the scene, a shown
// one within `hide` takes its step, a shown one farther away is hidden. An animal that may not
// fly now (`eligible` false) is hidden like a far one. Hidden animals do not move.
template <class T_Animal, class T_Step>
void ShowAndStep(std::vector<T_Animal>& animals, drawcore::i_Scene3D* scene, services::cl_Vector3 const& camera,
                 services::cl_Vector3 const& origin, float show, float hide, bool eligible, T_Step&& step);

}  // namespace yarvo::orvelgameobjects::ambient

#include "SwarmShared.inl"
