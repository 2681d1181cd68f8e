// A flock of farm or wild animals grazing around a point on the terrain: a purely visual game
// object that a world file places or a resource makes for its type. So far what a resource asks
// of it and its record; the animals themselves (models, walking, idling) come with the ambient
// life of the world.
#pragma once

#include <cstdint>

#include "orvelgameobjects/OrvelObject.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_GroundAnimalFlock : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  // The prototypes of the animal table; anything else counts as the last.
  static constexpr int kLastProto = 6;
  static constexpr float kDefaultRange = 1000.0f;
  static constexpr unsigned kDefaultCount = 8;
  // Flocks are drawn only while this is set (the setting GFX "ShowAnimals"), unless a flock's
  // override says otherwise.
  static bool ms_ShowAnimals;

  cl_GroundAnimalFlock();
  ~cl_GroundAnimalFlock() override;
  char const* NameOfClass() const override { return "cl_GroundAnimalFlock"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // "Pos", "Range", "Count" and "Proto" from the properties (1000, 8 and 0 without them); the
  // prototype held to the table. False when already initialised.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // After the game object's record: count, range, prototype, flock position, wander target,
  // target time and the show override.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  bool SetPosition(services::cl_Vector3 const& position) override;

  unsigned GetProto() const { return static_cast<unsigned>(m_iProto); }
  // The number of animals the flock shows.
  void SetAnimalCount(unsigned count) { m_uCount = count; }
  unsigned GetAnimalCount() const { return m_uCount; }
  float GetRange() const { return m_fRange; }
  // Shown even while ms_ShowAnimals is off (a resource's flock).
  void SetOverrideShowAnimals(bool show) { m_bShowOverride = show; }
  bool GetOverrideShowAnimals() const { return m_bShowOverride; }
  services::cl_Vector3 const& GetFlockPosition() const { return m_FlockPos; }

 private:
  static int ClampProto(int proto) { return proto < 0 || proto > kLastProto ? kLastProto : proto; }

  bool m_bInitialised = false;
  services::cl_Vector3 m_FlockPos;
  int32_t m_iProto = 0;
  float m_fRange = kDefaultRange;
  unsigned m_uCount = 0;
  services::cl_Vector3 m_Target;
  float m_fTargetTime = 0.0f;
  bool m_bShowOverride = false;
  unsigned m_uLoadVersion = 2;
};

}  // namespace yarvo::orvelgameobjects
