// One cannon shot of a ship's salvo: a short-lived simulated object that flies on an arc from the
// muzzle to its aim point, damages its target through the shooter's fight controller when it
// arrives, or hits the ground or splashes into the water. The world holds it until it leaves.
#pragma once

#include <cstdint>

#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "playcore/SimObject.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

class cl_Shot : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  // Version 1 saves the flight, so that a world saved with shots in the air goes on as it would.
  static constexpr unsigned kRecordVersion = 1;
  // The damage a shot does through its shooter's fight controller.
  static constexpr float kDamage = 8.0f;
  // A shot arriving within this height of its target hits it.
  static constexpr float kHitHeight = 400.0f;
  static constexpr float kLongestFlight = 3.0f;

  cl_Shot();
  ~cl_Shot() override;
  char const* NameOfClass() const override { return "cl_Shot"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // ---- inherited operations ----
  // The flight, the hit and the ground and water tests run here, with the simulation's step:
  // every peer, shown or not, sees the shot strike in the same frame.
  bool ProcessPhysicsEvent(float time, float dt) override;
  // Only the shot's 3D object: made on first use, placed where the flight put the shot.
  bool SetupRenderData(float time, float dt) override;
  bool CleanUpRenderData() override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False for a damaged record (nothing of the flight changes) and for a newer version.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // ---- own operations ----
  // Starts the flight at the muzzle along `direction` towards the target object (when there is
  // one, its position) or the aim point; the shooter's fight controller does the damage.
  void Launch(services::cl_Vector3 const& muzzle, services::cl_Vector3 const& direction,
              cl_OrvelObject* target, services::cl_Vector3 const& aim, cl_OrvelObject* shooter);
  // One step of the flight: false once the shot has left the world.
  bool Fly(float dt);

  float GetElapsed() const { return m_fElapsed; }
  float GetArcHeight() const { return m_fArcHeight; }
  float GetFlightTime() const { return m_fFlightTime; }
  services::cl_Vector3 const& GetDirection() const { return m_Direction; }
  services::cl_Vector3 const& GetTargetPoint() const { return m_TargetPoint; }
  services::cl_Vector3 const& GetEndPoint() const { return m_EndPoint; }
  cl_OrvelObject* GetTargetObject() const;
  cl_OrvelObject* GetShooter() const;
  bool HasLeft() const { return m_bLeft; }

 private:
  // Takes the shot out of the world once, with its effect and sound at `where`.
  void Leave(services::cl_Vector3 const& where, char const* particle, float size,
             char const* sound);

  cl_SmartPointer<drawcore::i_Object3D> m_spObject;
  services::cl_Vector3 m_Direction;
  services::cl_Vector3 m_TargetPoint;
  cl_WeakPointer<cl_OrvelObject> m_wpTarget;
  cl_WeakPointer<cl_OrvelObject> m_wpShooter;
  float m_fElapsed = 0.0f;
  float m_fArcHeight = 0.0f;
  float m_fFlightTime = 0.0f;
  services::cl_Vector3 m_StartPoint;
  services::cl_Vector3 m_EndPoint;
  float m_fStartHeight = 0.0f;
  bool m_bLeft = false;
  // The target's and the shooter's object IDs a load read, bound in LinkObjects.
  int32_t m_LoadedTargetID = 0;
  int32_t m_LoadedShooterID = 0;
};

}  // namespace yarvo::orvelgameobjects
