// A shoal of fish swimming beneath a water surface and now and then jumping out of it: a purely
// visual game object built like the bird swarm (BirdSwarm.h). The wander target's height is the
// surface for the whole shoal. Presentation only: its random numbers come from the presentation
// generator and nothing of the simulation reads it.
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

class cl_FishSwarm : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // One fish; its position is relative to the swarm's.
  struct st_Fish {
    services::cl_Vector3 m_Pos;
    services::cl_Vector3 m_Rot;  // degrees: x pitch, y heading; fish never roll
    cl_SmartPointer<drawcore::i_Object3D> m_spModel;
    bool m_bVisible = false;
    bool m_bJumping = false;
    float m_fJumpSpeed = 0.0f;       // vertical, units per second
    float m_fSurfaceTimer = -10.0f;  // above 0: seconds left rising; below 0: counts up to a rise
  };
  using t_Rand = std::function<int()>;

  // Without the world's animal setting (GFX "ShowAnimals" 0) the shoal has no fish.
  static constexpr unsigned kAnimalCount = 16;
  static constexpr float kModelScale = 0.4f;
  static constexpr float kShowDistance = 7000.0f;
  static constexpr float kHideDistance = 7875.0f;
  static constexpr float kNeighbourRadius = 800.0f;
  static constexpr float kSpeed = 140.0f;
  static constexpr int kJumpPercent = 12;  // of the fish that break the surface
  static constexpr float kJumpSpeed = 200.0f;
  static constexpr float kGravity = 600.0f;
  static constexpr float kJumpingPitch = 5.0f;  // how a jumping neighbour counts in alignment
  static constexpr float kDivePitch = 15.0f;    // a fish set back below the surface, nose down
  static constexpr float kRiseTime = 3.0f;
  static constexpr float kFloorHeight = 10.0f;  // kept above the ground
  static char const* const ms_Models[1];

  cl_FishSwarm();
  ~cl_FishSwarm() override;
  char const* NameOfClass() const override { return "cl_FishSwarm"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // As cl_BirdSwarm's.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CleanUp() override;
  bool SetPosition(services::cl_Vector3 const& position) override;
  bool SetupRenderData(float time, float elapsed) override;
  bool InitRenderData() override;
  bool CleanUpRenderData() override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  virtual bool ChangePos(kernel::cl_Property const& property);

  // One step of one fish: a jump's arc, or swimming with the shoal, rising and breaking the
  // surface.
  void ProcessFish(st_Fish& fish, float dt);

  std::vector<st_Fish> const& GetFish() const { return m_Fish; }
  std::vector<st_Fish>& GetFish() { return m_Fish; }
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
  friend struct ambient::st_SwarmLife<cl_FishSwarm>;

  int Rand() const;

  bool m_bInitialised = false;
  services::cl_Vector3 m_SwarmPos;
  std::vector<st_Fish> m_Fish;
  services::cl_Vector3 m_Target;
  float m_fTargetTime = 0.0f;
  cl_SmartPointer<drawcore::i_Object3D> m_spMarker;
  cl_SmartPointer<drawcore::i_Terrain3D> m_spTerrain;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  t_Rand m_Rand;
};

}  // namespace yarvo::orvelgameobjects
