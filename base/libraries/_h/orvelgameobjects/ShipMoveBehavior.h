// The movement behaviour of a ship: it sails along its heading and curves towards its target,
// crawls in hard turns, rocks about pitch and roll while sailing and while lying still, may take
// a pseudo wind into account, turns its side to a rotation target for a broadside and plays the
// sail, reef and sandbank sounds. Made by the ship's set-up by type, owned by the ship's movement
// controller.
#pragma once

#include "orvelgameobjects/MovementBehavior.h"

namespace yarvo::orvelgameobjects {

class cl_Ship;

class cl_ShipMoveBehavior : public i_MovementBehavior {
  YARVO_DECLARE_CLASS()

 public:
  // The pseudo wind blows along this heading.
  static constexpr float kWindHeading = 45.0f;
  // Speed factors by the angle between heading and wind, in steps of 45 degrees.
  static constexpr int kWindSteps = 5;

  cl_ShipMoveBehavior();
  ~cl_ShipMoveBehavior() override;
  cl_ShipMoveBehavior(cl_ShipMoveBehavior const&) = delete;
  cl_ShipMoveBehavior& operator=(cl_ShipMoveBehavior const&) = delete;
  char const* NameOfClass() const override { return "cl_ShipMoveBehavior"; }
  char const* NameOfBaseClass() const override { return "i_MovementBehavior"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  // After the base record: link ship, int pattern id.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A short record fails whole; the rocking phases and the sound timer start at 0.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // Fails unless the owner is a ship; the roll phase starts at 90 and the controller's
  // broadside angle at 0.
  bool Init(cl_MovementCtrl* controller) override;
  // Sails towards the target (the distance) or lies still, rocking or turning for a broadside
  // (the squared distance); -1.0 when not ready.
  float Move(float dt, services::cl_Vector3 const& target, float speed, float endDistance,
             services::cl_Vector3& position, services::cl_Vector3& rotation,
             services::cl_Vector3& turnLimits) override;
  // Every ship searches its paths with the fisherboat pattern and sails at its own pattern's
  // speeds.
  int GetActualPathPrefID(int area, bool pathSearch) override;
  // A ship has no loop.
  int GetAnimationLoopByState() override { return -1; }

  // The ship's own sailing pattern; set before Init.
  void SetPatternID(int patternID) { m_iPatternID = patternID; }
  int GetPatternID() const { return m_iPatternID; }
  cl_Ship* GetShip() const { return m_pShip; }
  float GetPitchPhase() const { return m_fPitchPhase; }
  float GetRollPhase() const { return m_fRollPhase; }
  float GetSoundTimer() const { return m_fSoundTimer; }
  // Whether the last step sailed (else the ship lay still).
  bool IsSailing() const { return m_bSailing; }

  // The pseudo wind's speed factor for a heading in degrees (full health).
  static float WindFactor(float heading);
  // The sail, reef or sandbank sound for the pattern and state; null for none. `onReef` is a
  // map-4 position type of 0 or 1; `coin` the sound's coin flip.
  static char const* SoundFor(int patternID, bool sailing, bool onReef, bool coin);

  // The sailing patterns, set by the terrain's path-finding set-up; -1 until then.
  static int s_iFisherboatPatternID;
  static int s_iCogPatternID;
  static int s_iCogBigPatternID;
  static int s_iHulkPatternID;
  static int s_iCarrackPatternID;
  // The session's "GAME"/"ShipsUseWind" and "GAME"/"ShipsArcadeBattle", taken by the terrain
  // when it sets the patterns. The movement reads only the wind.
  static bool s_bUsePseudoWind;
  static bool s_bUseArcadeBattle;

 private:
  // Lying still: a broadside turn towards a simulated rotation target, else rocking at rest.
  void LieStill(float dt, services::cl_Vector3 const& position, services::cl_Vector3& rotation,
                services::cl_Vector3& turnLimits);
  // The sound timer runs down; when it is up a sail, reef or sandbank sound plays.
  void PlaySounds(float dt, services::cl_Vector3 const& position);

  int m_iPatternID = -1;
  float m_fPitchPhase = 0.0f;  // radians
  float m_fRollPhase = 0.0f;   // radians
  cl_Ship* m_pShip = nullptr;  // the owner as a ship; not counted
  float m_fSoundTimer = 0.0f;  // seconds to the next sail sound; presentation only
  bool m_bSailing = false;     // decided anew each step, not saved
};

}  // namespace yarvo::orvelgameobjects
