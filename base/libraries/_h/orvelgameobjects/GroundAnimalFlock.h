// A flock of farm or wild animals grazing around a point on the terrain: a purely visual game
// object that a world file places or a resource makes for its type. It owns its animals and their
// models, steps them in the render set-up of each frame (walking, idling, following the ground and
// keeping off ground that people cannot walk on) and saves only its settings: the animals are made
// anew at random places whenever render data are set up. Its random numbers are presentation
// (services::cl_LocalRand); nothing in the simulation reads the animals, the wander target or its
// time.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/OrvelObject.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Scene3D;
class i_Terrain3D;
}  // namespace yarvo::drawcore
namespace yarvo::kernel {
class cl_Property;
}
namespace yarvo::playcore {
class cl_PathTerrainTypePreferencePattern;
}

namespace yarvo::orvelgameobjects {

class cl_GroundAnimalFlock : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // One row of the animal table: the model's name ("animals/<name>.nif"), the walking speed, how
  // fast the walk timer runs down, the distance neighbours keep and the distance at which the
  // wander target pulls with full weight.
  struct st_Prototype {
    char const* m_Name;
    float m_fSpeed;
    float m_fTimerRate;
    float m_fSeparation;
    float m_fHome;
  };
  // One animal; its position is relative to the flock, its rotation in degrees (heading only).
  struct st_Animal {
    services::cl_Vector3 m_Pos;
    services::cl_Vector3 m_Rotation;
    float m_fSpeed = 0.0f;
    bool m_bVisible = false;
    bool m_bWalking = false;  // the walk animation plays
    bool m_bFast = false;     // this walk runs at double speed
    float m_fWalkTimer = 0.0f;
    float m_fIdleTimer = 0.0f;  // seconds until the next idle animation
    cl_SmartPointer<drawcore::i_Object3D> m_spModel;
    // The model's animation control, held by the model; null without one.
    drawcore::i_AnimatedObject3D* m_pAnimation = nullptr;
  };

  // The prototypes of the animal table; anything else counts as the last.
  static constexpr int kLastProto = 6;
  static constexpr float kDefaultRange = 1000.0f;
  static constexpr unsigned kDefaultCount = 8;
  // The most animals a flock keeps: resources give 0 to 4, the editor 8 by default. A record
  // naming more is damaged.
  static constexpr unsigned kMaxCount = 64;
  // Shown below this camera distance, hidden beyond the second (the gap keeps models from
  // flickering at the border).
  static constexpr float kShowDistance = 10000.0f;
  static constexpr float kHideDistance = 11250.0f;
  // Flocks (and the swarms) are drawn only while this is set (the setting GFX "ShowAnimals"),
  // unless a flock's override says otherwise.
  static bool ms_ShowAnimals;

  cl_GroundAnimalFlock();
  ~cl_GroundAnimalFlock() override;
  char const* NameOfClass() const override { return "cl_GroundAnimalFlock"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  static st_Prototype const& GetPrototype(int proto);

  // "Pos", "Range", "Count" and "Proto" from the properties (1000, 8 and 0 without them); the
  // prototype held to the table, the range to at least 1, the count to kMaxCount. False when
  // already initialised.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // False when not initialised; else the game object's clean-up and the render data go.
  bool CleanUp() override;
  // After the game object's record: count, range, prototype, flock position, wander target,
  // target time and the show override.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Fails on a count above kMaxCount; a range below 1 reads as 1.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  bool SetPosition(services::cl_Vector3 const& position) override;
  // Makes the saved or configured number of animals and, in the editor, the marker; false
  // without the 3D world or the outdoor scene (tried again on a later frame).
  bool InitRenderData() override;
  // One frame: shows, steps and hides the animals by their distance to the main camera and
  // draws a new wander target when its time runs out. `length` is the frame's seconds.
  bool SetupRenderData(float time, float length) override;
  bool CleanUpRenderData() override;
  // Change callback of "Pos": the flock moves there. False (the property keeps the new value).
  bool ChangePos(kernel::cl_Property const& property);

  unsigned GetProto() const { return static_cast<unsigned>(m_iProto); }
  // Adds animals at random places or takes the last ones away; nothing for the same count or
  // without the 3D world.
  void SetAnimalCount(unsigned count);
  unsigned GetAnimalCount() const { return m_uCount; }
  float GetRange() const { return m_fRange; }
  // Shown even while ms_ShowAnimals is off (a resource's flock).
  void SetOverrideShowAnimals(bool show) { m_bShowOverride = show; }
  bool GetOverrideShowAnimals() const { return m_bShowOverride; }
  services::cl_Vector3 const& GetFlockPosition() const { return m_FlockPos; }
  // The wander target (relative to the flock) and the seconds until the next one. Each viewer
  // draws its own: a comparison of two peers' saves sets them alike.
  services::cl_Vector3 const& GetTarget() const { return m_Target; }
  float GetTargetTime() const { return m_fTargetTime; }
  void SetTarget(services::cl_Vector3 const& target, float time) {
    m_Target = target;
    m_fTargetTime = time;
  }
  std::vector<st_Animal> const& GetAnimals() const { return m_Animals; }
  // One animal; null past the end.
  st_Animal* GetAnimal(size_t index) {
    return index < m_Animals.size() ? &m_Animals[index] : nullptr;
  }

 protected:
  // One step of one animal by `elapsed` seconds.
  void ProcessAnimal(st_Animal& animal, float elapsed);
  static void BlendAngle(float& current, float target, float weight);
  static void BlendAngle(services::cl_Vector3& current, services::cl_Vector3 const& target,
                         float weight);

 private:
  static int ClampProto(int proto) { return proto < 0 || proto > kLastProto ? kLastProto : proto; }
  // The range serves as a modulus when animals and targets are placed.
  static float ClampRange(float range) { return range >= 1.0f ? range : 1.0f; }
  // A coordinate in [-range / 2, range / 2) from the presentation generator.
  float RandomInRange() const;
  void DrawTarget();
  static void DestroyAnimal(st_Animal& animal);
  // Starts the named animation when the model has it; its number, or -1.
  static int StartAnimation(st_Animal& animal, char const* name);

  bool m_bInitialised = false;
  services::cl_Vector3 m_FlockPos;
  std::vector<st_Animal> m_Animals;
  int32_t m_iProto = 0;
  float m_fRange = kDefaultRange;
  unsigned m_uCount = 0;
  services::cl_Vector3 m_Target;
  float m_fTargetTime = 0.0f;
  cl_SmartPointer<drawcore::i_Object3D> m_spMarker;
  cl_SmartPointer<drawcore::i_Terrain3D> m_spGround;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;  // the main camera, bound when first found
  bool m_bShowOverride = false;
  playcore::cl_PathTerrainTypePreferencePattern* m_pWalkPattern = nullptr;  // the path finder's
  unsigned m_uLoadVersion = 2;
};

}  // namespace yarvo::orvelgameobjects
