// The movement behaviour of wagons drawn by oxen or horses: the cart's animated model shows the
// draught animals (idle and walk loops), and a trailer model of its own follows behind with its
// own heading, pitch and roll over the terrain and a turning front axle. Made by the cart's
// set-up by type, owned by the cart's movement controller; it owns the trailer model.
#pragma once

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/MovementBehavior.h"

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::orvelgameobjects {

class cl_Cart;
class cl_Sim;

class cl_DrawnWagonMoveBehavior : public i_MovementBehavior {
  YARVO_DECLARE_CLASS()

 public:
  // The trailer trails at most this far behind the animals' heading, and catches up this fast.
  static constexpr float kMaxTrailerLag = 40.0f;
  static constexpr float kTrailerCatchUp = 25.0f;  // degrees per second

  cl_DrawnWagonMoveBehavior();
  ~cl_DrawnWagonMoveBehavior() override;
  cl_DrawnWagonMoveBehavior(cl_DrawnWagonMoveBehavior const&) = delete;
  cl_DrawnWagonMoveBehavior& operator=(cl_DrawnWagonMoveBehavior const&) = delete;
  char const* NameOfClass() const override { return "cl_DrawnWagonMoveBehavior"; }
  char const* NameOfBaseClass() const override { return "i_MovementBehavior"; }

  // Also collects the driver's controller, the driver and the cart.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // The pattern id only from the interface's version 4 on.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // Fails unless the owner is a cart; notes whether oxen draw it.
  bool Init(cl_MovementCtrl* controller) override;
  // Straight at the target with the model following the ground's slope; the distance left.
  float Move(float dt, services::cl_Vector3 const& target, float speed, float endDistance,
             services::cl_Vector3& position, services::cl_Vector3& rotation,
             services::cl_Vector3& turnLimits) override;
  // Keeps the driver steering while the wagon moves, cracks the whip, plays the animals' loop
  // and their sounds; the transition time.
  float RunAnims(services::cl_Vector3 const& newPosition, services::cl_Vector3 const& oldPosition,
                 float speed, float dt) override;
  // The sims' outdoor pattern for path searches, this wagon's own for speeds and precision.
  int GetActualPathPrefID(int area, bool pathSearch) override;
  // When ready, places the trailer too.
  bool SetPosition(services::cl_Vector3 const& position) override;
  // The animals' loops, the trailer model in the cart's scene, the dynasty colours, a snap turn.
  void InitRenderData() override;
  // The base's turn; the trailer follows within its lag and the front axle rolls.
  bool Rotate(float dt, services::cl_Vector3& rotation, services::cl_Vector3 const& targetRotation,
              services::cl_Vector3& turnLimits) override;
  // The walk loop while moving, the idle loop while standing.
  int GetAnimationLoopByState() override;

  void SetPatternID(int pattern) { m_iPatternID = pattern; }
  int GetPatternID() const { return m_iPatternID; }
  bool IsDrawnByOxen() const { return m_bDrawnByOxen; }
  cl_Cart* GetCart() const { return m_pCart; }
  cl_Sim* GetDriver() const;
  cl_MovementCtrl* GetDriverCtrl() const;
  // The trailer model; null until the render data are set up, and on a peer without display.
  drawcore::i_Object3D* GetTrailer() const;
  drawcore::i_Object3D* GetFrontAxle() const;
  services::cl_Vector3 const& GetTrailerRotation() const { return m_TrailerRotation; }
  float GetWheelAngle() const { return m_fWheelAngle; }
  float GetAnimalSoundTimer() const { return m_fAnimalSoundTimer; }

  // The patterns "OxWagon" and "HorseWagon", set by the terrain's path-finding set-up.
  static int s_iOxPatternID;
  static int s_iHorsePatternID;

 private:
  // Takes the trailer out of the cart's scene.
  void RemoveTrailer();

  int32_t m_iPatternID = -1;
  cl_SmartPointer<cl_MovementCtrl> m_spDriverCtrl;
  // The driving sim, held as the moving object it is.
  cl_SmartPointer<cl_MovingSimObject> m_spDriver;
  cl_SmartPointer<drawcore::i_Object3D> m_spTrailer;
  cl_Cart* m_pCart = nullptr;  // the owner as a cart; not counted
  cl_SmartPointer<drawcore::i_Object3D> m_spCartModel;
  cl_SmartPointer<drawcore::i_Object3D> m_spFrontAxle;
  float m_fWheelAngle = 0.0f;
  services::cl_Vector3 m_TrailerRotation;  // pitch, heading and roll of the trailer
  bool m_bDrawnByOxen = false;
  float m_fAnimalSoundTimer;  // seconds to the next animal sound; presentation only
};

}  // namespace yarvo::orvelgameobjects
