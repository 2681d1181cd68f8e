// A few butterflies fluttering around a place in the open by day, outside winter: a purely
// visual game object built like the bird swarm (BirdSwarm.h), with its own distances, weights
// and a flutter that lifts each model above its path. Presentation only: its random numbers come
// from the presentation generator and nothing of the simulation reads it.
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

class cl_ButterflySwarm : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // One butterfly; its position (without the flutter's lift) is relative to the swarm's.
  struct st_Butterfly {
    services::cl_Vector3 m_Pos;
    services::cl_Vector3 m_Rot;  // degrees: x pitch, y heading, z roll
    bool m_bVisible = false;
    float m_fPhase = 0.0f;  // seconds of flutter, starting in [0, 1) in steps of 1/128
    cl_SmartPointer<drawcore::i_Object3D> m_spModel;
  };
  using t_Rand = std::function<int()>;

  static constexpr unsigned kAnimalCount = 3;
  static constexpr float kModelScale = 4.0f;
  static constexpr float kShowDistance = 2000.0f;
  static constexpr float kHideDistance = 2250.0f;
  static constexpr float kNeighbourRadius = 100.0f;
  static constexpr float kSpeed = 80.0f;
  static constexpr float kClimbHeight = 200.0f;  // below it the nose is pulled up
  // Butterflies fly from this hour up to the end of kLastHour.
  static constexpr int kFirstHour = 7;
  static constexpr int kLastHour = 19;
  static char const* const ms_Models[4];

  cl_ButterflySwarm();
  ~cl_ButterflySwarm() override;
  char const* NameOfClass() const override { return "cl_ButterflySwarm"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // As cl_BirdSwarm's.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CleanUp() override;
  bool SetPosition(services::cl_Vector3 const& position) override;
  // As the birds', and outside the editor every butterfly is hidden at night (from 20:00 until
  // 07:00) and in winter.
  bool SetupRenderData(float time, float elapsed) override;
  bool InitRenderData() override;
  bool CleanUpRenderData() override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  virtual bool ChangePos(kernel::cl_Property const& property);

  // Whether the world's clock lets butterflies fly (always in the editor).
  bool IsFlyingTime() const;
  void ProcessButterfly(st_Butterfly& butterfly, float dt);

  std::vector<st_Butterfly> const& GetButterflies() const { return m_Butterflies; }
  std::vector<st_Butterfly>& GetButterflies() { return m_Butterflies; }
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
  friend struct ambient::st_SwarmLife<cl_ButterflySwarm>;

  int Rand() const;

  bool m_bInitialised = false;
  services::cl_Vector3 m_SwarmPos;
  std::vector<st_Butterfly> m_Butterflies;
  services::cl_Vector3 m_Target;
  float m_fTargetTime = 0.0f;
  cl_SmartPointer<drawcore::i_Object3D> m_spMarker;
  cl_SmartPointer<drawcore::i_Terrain3D> m_spTerrain;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  t_Rand m_Rand;
};

}  // namespace yarvo::orvelgameobjects
