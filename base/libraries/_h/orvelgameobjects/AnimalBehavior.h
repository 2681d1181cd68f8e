// The movement behaviour of an animal: a walker without stances or activities of its own that
// plays four looping animations (walk, run, fight, idle) by how far it moved. Made by the
// animal's Init, owned by the animal's movement controller.
#pragma once

#include "orvelgameobjects/MovementBehavior.h"

namespace yarvo::orvelgameobjects {

class cl_Animal;

class cl_AnimalBehavior : public i_MovementBehavior {
  YARVO_DECLARE_CLASS()

 public:
  // Moved farther than these in an update: walking, running.
  static constexpr float kWalkDistance = 4.0f;
  static constexpr float kRunDistance = 15.0f;

  cl_AnimalBehavior();
  ~cl_AnimalBehavior() override;
  cl_AnimalBehavior(cl_AnimalBehavior const&) = delete;
  cl_AnimalBehavior& operator=(cl_AnimalBehavior const&) = delete;
  char const* NameOfClass() const override { return "cl_AnimalBehavior"; }
  char const* NameOfBaseClass() const override { return "i_MovementBehavior"; }

  // Also collects the animal.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  // After the base record: link animal.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // Fails unless the owner is an animal.
  bool Init(cl_MovementCtrl* controller) override;
  // Walks straight at the target, crawling in hard turns near it; the distance left (squared
  // while standing); -1.0 when not ready.
  float Move(float dt, services::cl_Vector3 const& target, float speed, float endDistance,
             services::cl_Vector3& position, services::cl_Vector3& rotation,
             services::cl_Vector3& turnLimits) override;
  // Plays the custom loop or the loop of the posture; the transition time.
  float RunAnims(services::cl_Vector3 const& newPosition, services::cl_Vector3 const& oldPosition,
                 float speed, float dt) override;
  // The sims' outdoor pattern on the terrain, their indoor one elsewhere.
  int GetActualPathPrefID(int area, bool pathSearch) override;
  // Takes the loop ids of the "sheep_*" animations from the animal's animated model.
  void InitRenderData() override;
  // The base's turn; an animal never waits for a turn to end.
  bool Rotate(float dt, services::cl_Vector3& rotation, services::cl_Vector3 const& targetRotation,
              services::cl_Vector3& turnLimits) override;
  // Moving: by the distance moved; standing: fight or idle.
  int GetAnimationLoopByState() override;

  // Run beyond 15 moved, walk beyond 4, else idle.
  virtual int GetCurrentMoveAnimation();

  cl_Animal* GetAnimal() const { return m_pAnimal; }
  int GetOutdoorMapID() const { return m_iOutdoorMapID; }
  int GetWalkLoop() const { return m_iWalkLoop; }
  int GetRunLoop() const { return m_iRunLoop; }
  int GetFightLoop() const { return m_iFightLoop; }
  int GetIdleLoop() const { return m_iIdleLoop; }

 private:
  cl_Animal* m_pAnimal = nullptr;  // the owner as an animal; not counted
  int m_iOutdoorMapID = -1;        // the world's terrain, found on first use
  // Loop ids play nothing until the model is known.
  int m_iWalkLoop = -1;
  int m_iRunLoop = -1;
  int m_iFightLoop = -1;
  int m_iIdleLoop = -1;
};

}  // namespace yarvo::orvelgameobjects
