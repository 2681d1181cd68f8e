// A swarm of birds that wanders around its place in the open: a purely visual game object that
// the world file places. It owns its birds and their models and steers them in the render set-up
// of each frame with a flocking rule around a wandering target. Its random numbers come from the
// presentation generator, never the world's; nothing of the birds is saved and nothing of the
// simulation reads them, so every peer simulates alike whether it shows them or not.
#pragma once

#include <functional>
#include <vector>

#include "drawcore/RenderForward.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/OrvelObject.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

namespace ambient {
template <class T_Swarm>
struct st_SwarmLife;
}

class cl_BirdSwarm : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // One bird; its position is relative to the swarm's.
  struct st_Bird {
    services::cl_Vector3 m_Pos;
    services::cl_Vector3 m_Rot;  // degrees: x pitch, y heading, z roll
    bool m_bVisible = false;
    cl_SmartPointer<drawcore::i_Object3D> m_spModel;
  };
  // The presentation generator's draw, 0..32767; tests put their own sequence in its place.
  using t_Rand = std::function<int()>;

  static constexpr unsigned kAnimalCount = 32;
  static constexpr float kModelScale = 0.5f;
  static constexpr float kShowDistance = 9000.0f;   // a hidden bird nearer the camera is shown
  static constexpr float kHideDistance = 10125.0f;  // a shown bird farther away is hidden
  static constexpr float kNeighbourRadius = 3000.0f;
  static constexpr float kSpeed = 200.0f;
  static constexpr float kMinHeight = 1000.0f;    // lifted to this above the ground
  static constexpr float kClimbHeight = 2000.0f;  // below it the nose is pulled up
  static char const* const ms_Models[4];

  cl_BirdSwarm();
  ~cl_BirdSwarm() override;
  char const* NameOfClass() const override { return "cl_BirdSwarm"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // The property "Pos" of the creation properties (the origin without it) becomes the swarm's
  // place; the first target is the place itself, drawn anew after 6 s. False when initialised.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // False when not initialised; else the base's clean-up and the birds go.
  bool CleanUp() override;
  // Moves the editor's marker along.
  bool SetPosition(services::cl_Vector3 const& position) override;
  // The birds near the camera are shown and steered, the far ones hidden; all hidden while
  // cl_GroundAnimalFlock::ms_ShowAnimals is off. `elapsed` is the frame's time in seconds.
  bool SetupRenderData(float time, float elapsed) override;
  // The birds at random places in the outdoor scene (in the editor also the marker); false
  // without a 3D world or outdoor scene, to be tried again.
  bool InitRenderData() override;
  // Detaches and drops the birds and the marker.
  bool CleanUpRenderData() override;
  // A record of the first layout kept the place only as the property "Pos".
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // The change callback of "Pos": the swarm moves there; false.
  virtual bool ChangePos(kernel::cl_Property const& property);

  // One step of one bird over `dt` seconds: flocking, height above the ground, banking, moving.
  void ProcessBird(st_Bird& bird, float dt);

  std::vector<st_Bird> const& GetBirds() const { return m_Birds; }
  std::vector<st_Bird>& GetBirds() { return m_Birds; }
  services::cl_Vector3 const& GetSwarmPosition() const { return m_SwarmPos; }
  services::cl_Vector3 const& GetTarget() const { return m_Target; }
  void SetTarget(services::cl_Vector3 const& target) { m_Target = target; }
  float GetTargetTime() const { return m_fTargetTime; }
  drawcore::i_Object3D* GetMarker() const { return m_spMarker; }
  void SetRand(t_Rand rand);

 protected:
  static void BlendAngle(float& current, float target, float weight);
  static void BlendAngle(services::cl_Vector3& current, services::cl_Vector3 const& target,
                         float weight);

 private:
  // The life cycle shared with the other swarms works on the members below.
  friend struct ambient::st_SwarmLife<cl_BirdSwarm>;

  int Rand() const;

  bool m_bInitialised = false;
  services::cl_Vector3 m_SwarmPos;
  std::vector<st_Bird> m_Birds;
  services::cl_Vector3 m_Target;
  float m_fTargetTime = 0.0f;
  cl_SmartPointer<drawcore::i_Object3D> m_spMarker;
  cl_SmartPointer<drawcore::i_Terrain3D> m_spTerrain;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  t_Rand m_Rand;
};

}  // namespace yarvo::orvelgameobjects
