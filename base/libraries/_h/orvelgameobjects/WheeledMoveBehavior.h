// The movement behaviour of the small carts (hand cart and barrow) that their driver pushes or
// pulls: the cart steps straight at its target while its model turns, its wheel axle turns with
// the distance travelled and it rumbles now and then. Made by the cart's set-up by type, owned
// by the cart's movement controller.
#pragma once

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/MovementBehavior.h"

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::orvelgameobjects {

class cl_Cart;
class cl_Sim;

class cl_WheeledMoveBehavior : public i_MovementBehavior {
  YARVO_DECLARE_CLASS()

 public:
  cl_WheeledMoveBehavior();
  ~cl_WheeledMoveBehavior() override;
  cl_WheeledMoveBehavior(cl_WheeledMoveBehavior const&) = delete;
  cl_WheeledMoveBehavior& operator=(cl_WheeledMoveBehavior const&) = delete;
  char const* NameOfClass() const override { return "cl_WheeledMoveBehavior"; }
  char const* NameOfBaseClass() const override { return "i_MovementBehavior"; }

  // Also collects the cart.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // Fails unless the owner is a cart; the height offset becomes the cart's handle height.
  bool Init(cl_MovementCtrl* controller) override;
  // Straight at the target; a hard turn near the target crawls. The distance to the target.
  float Move(float dt, services::cl_Vector3 const& target, float speed, float endDistance,
             services::cl_Vector3& position, services::cl_Vector3& rotation,
             services::cl_Vector3& turnLimits) override;
  // Keeps the driver walking while the cart moves and rumbles; the transition time.
  float RunAnims(services::cl_Vector3 const& newPosition, services::cl_Vector3 const& oldPosition,
                 float speed, float dt) override;
  // The sims' outdoor pattern for path searches, the carts' own for speeds and precision.
  int GetActualPathPrefID(int area, bool pathSearch) override;
  // Takes the node "achse" of the cart's model as the axle.
  void InitRenderData() override;
  // The base's turn; the axle rolls by the distance moved and wobbles.
  bool Rotate(float dt, services::cl_Vector3& rotation, services::cl_Vector3 const& targetRotation,
              services::cl_Vector3& turnLimits) override;
  // A hand cart has no loop of its own.
  int GetAnimationLoopByState() override { return -1; }

  cl_Cart* GetCart() const { return m_pCart; }
  cl_Sim* GetDriver() const;
  cl_MovementCtrl* GetDriverCtrl() const;
  drawcore::i_Object3D* GetAxle() const;
  float GetWheelAngle() const { return m_fWheelAngle; }
  float GetRumbleTimer() const { return m_fRumbleTimer; }

  // The carts' pattern "Wagon", set by the terrain's path-finding set-up.
  static int s_iPatternID;

 private:
  cl_SmartPointer<cl_MovementCtrl> m_spDriverCtrl;
  // The driving sim, held as the moving object it is.
  cl_SmartPointer<cl_MovingSimObject> m_spDriver;
  cl_SmartPointer<drawcore::i_Object3D> m_spAxle;
  cl_Cart* m_pCart = nullptr;  // the owner as a cart; not counted
  float m_fRumbleTimer;        // seconds to the next rumble; presentation only
  float m_fWheelAngle = 0.0f;  // degrees, grows with the distance moved
};

}  // namespace yarvo::orvelgameobjects
