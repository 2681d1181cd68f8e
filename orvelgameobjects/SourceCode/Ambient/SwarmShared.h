// What the three swarms (birds, butterflies, fish) share: their life cycle, their models in the
// outdoor scene, the editor's marker, the camera's hysteresis of showing and hiding, and the small
// vector helpers of their flocking rule. Presentation only, like the swarms themselves.
#pragma once

#include <functional>
#include <vector>

#include "drawcore/RenderForward.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"

namespace yarvo::kernel {
class cl_Property;
class cl_SerializeStream;
}  // namespace yarvo::kernel

namespace yarvo::playcore {
class cl_SimObject;
class cl_SimWorld;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects::ambient {

// The camera "\Renderer\MainCam"; null when there is none.
drawcore::i_Camera3D* FindMainCamera();

// A model for one animal, scaled, switched on and placed; null (logged once by the renderer)
// when the file does not load.
cl_SmartPointer<drawcore::i_Object3D> LoadAnimalModel(drawcore::i_World3D& world, char const* file,
                                                      float scale,
                                                      services::cl_Vector3 const& position,
                                                      services::cl_Vector3 const& rotation);

// The editor's marker "MoveCube.nif" at `position` in the scene, carrying the object's ID as
// "GameObj" so that the editor picks the object through it; null when it does not load.
cl_SmartPointer<drawcore::i_Object3D> MakeMarker(drawcore::i_World3D& world,
                                                 drawcore::i_Scene3D& scene,
                                                 services::cl_Vector3 const& position,
                                                 int objectID);

// Takes a model out of the scene or off the object it hangs on.
void DetachModel(drawcore::i_Object3D* model);

// A draw of the presentation generator, 0..32767.
int DrawPresentationRand();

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
inline float NextTargetTime(int draw) {
  return (static_cast<float>(draw % 100) * 0.005f + 0.5f) * 6.0f;
}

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
void ShowAndStep(std::vector<T_Animal>& animals, drawcore::i_Scene3D* scene,
                 services::cl_Vector3 const& camera, services::cl_Vector3 const& origin, float show,
                 float hide, bool eligible, T_Step&& step);

// The life cycle the three swarm classes have in common. Each swarm stays a direct
// cl_OrvelObject with its own class identity, so rather than a shared base it befriends this
// helper, whose functions work on the members the three name alike (m_bInitialised, m_SwarmPos,
// m_Target, m_spMarker, ...); the list of animals, named after the animal, is passed in. Each
// member function of a swarm is a forward to the function of the same name here.
template <class T_Swarm>
struct st_SwarmLife {
  // The destructor's part: a swarm still initialised is cleaned up as by CleanUp, then the
  // camera, the marker and the animals are dropped.
  template <class T_Animal>
  static void Destroy(T_Swarm& swarm, std::vector<T_Animal>& animals);
  // "Pos" changes move the swarm (T_Swarm::ChangePos).
  static void CreateCallbacks(T_Swarm& swarm, kernel::cl_PropertyHolder::t_CallbackMap& map);
  // The presentation generator's draw, or the test's sequence put in its place.
  static int Rand(T_Swarm const& swarm) {
    return swarm.m_Rand ? swarm.m_Rand() : DrawPresentationRand();
  }
  static bool Init(T_Swarm& swarm, playcore::cl_SimWorld* world,
                   kernel::cl_PropertyHolder const* properties);
  static bool CleanUp(T_Swarm& swarm);
  static bool PostLoadObjects(T_Swarm& swarm, kernel::cl_SerializeStream& stream);
  static bool SetPosition(T_Swarm& swarm, services::cl_Vector3 const& position);
  static bool ChangePos(T_Swarm& swarm, kernel::cl_Property const& property);

  // A place relative to the swarm, drawn x, y, z in this order: x and z in ±width/2, y in
  // [0, height).
  static services::cl_Vector3 RandomPlace(T_Swarm const& swarm, int width, int height);
  // One animal at a RandomPlace with a random heading and one of T_Swarm::ms_Models (drawn only
  // when there is more than one), its model loaded but not yet in the scene.
  template <class T_Animal>
  static T_Animal NewAnimal(T_Swarm& swarm, drawcore::i_World3D& world, int width, int height);
  // `count` animals from `make(world)` and, in the editor, the marker; false without a 3D
  // world or outdoor scene, to be tried again.
  template <class T_Animal, class T_Make>
  static bool InitRenderData(T_Swarm& swarm, std::vector<T_Animal>& animals, unsigned count,
                             T_Make&& make);
  // The animals and the marker detached and dropped.
  template <class T_Animal>
  static bool CleanUpRenderData(T_Swarm& swarm, std::vector<T_Animal>& animals);
  // One frame: the animals shown, stepped by `step` or hidden as ShowAndStep does (all hidden
  // while cl_GroundAnimalFlock::ms_ShowAnimals is off, and all when not `eligible` even without a
  // camera), then the wander target's countdown, with `drawTarget()` the next target.
  template <class T_Animal, class T_Step, class T_DrawTarget>
  static bool SetupRenderData(T_Swarm& swarm, std::vector<T_Animal>& animals, float time,
                              float elapsed, bool eligible, T_Step&& step,
                              T_DrawTarget&& drawTarget);
};

}  // namespace yarvo::orvelgameobjects::ambient

#include "SwarmShared.inl"
