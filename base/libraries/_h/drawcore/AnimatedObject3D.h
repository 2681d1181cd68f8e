// Animation control of a model, obtained with the model's GetInterface. Lengths and events come from the model's data.
#pragma once

#include "kernel/RootRef.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

// Animation control.
class i_AnimatedObject3D : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_AnimatedObject3D() = default;
  i_AnimatedObject3D(i_AnimatedObject3D const&) = default;
  i_AnimatedObject3D& operator=(i_AnimatedObject3D const&) = default;
  ~i_AnimatedObject3D() override = default;

  virtual int GetAnimationCount() = 0;
  // 2. The number of a named animation, -1 when the model has none.
  virtual int GetAnimationID(char const* name) = 0;
  virtual char const* GetAnimationName(int id) = 0;
  virtual bool StopAnimation(int id, float blendTime) = 0;
  virtual void StopAllAnimations() = 0;
  // 6. Starts an animation; false for an unknown number.
  virtual bool PlayAnimation(int id, int layer, int mode, float blendTime) = 0;
  // 7. -1 when none plays.
  virtual int GetCurrentAnimation() = 0;
  virtual int GetLoopCount() = 0;
  virtual void SetLayerSpeed(int layer, float speed) = 0;
  virtual void Advance(float elapsed) = 0;
  // 11. Called first by a loop request with its second and third values.
  virtual void SetLoop(int count, float speed) = 0;
  virtual int GetEventCount(int id) = 0;
  // 13. Event texts begin with a three-digit event number.
  virtual bool GetEvent(int id, int index, float& time, char const*& text) = 0;
  virtual bool GetBoneMatrix(char const* bone, services::cl_Matrix3x4& matrix) = 0;
  // 15. In seconds; 0 for an unknown number.
  virtual float GetAnimationLength(int id) = 0;
  virtual float GetPlaybackTime() = 0;
  virtual void Reserved17() = 0;
  virtual void Reserved18() = 0;
  virtual void Reserved19() = 0;
  virtual void Reserved20() = 0;
  virtual void Reserved21() = 0;
  virtual void Reserved22() = 0;
  // 23. Called when a model goes back to the character model library.
  virtual void ReturnToLibrary(int, int) = 0;
  virtual void Reserved24() = 0;
  virtual void Reserved25() = 0;
  virtual void Reserved26() = 0;
  virtual void Reserved27() = 0;
  virtual void Reserved28() = 0;
  virtual void Reserved29() = 0;
  virtual void Reserved30() = 0;
  virtual void Reserved31() = 0;
  virtual void Reserved32() = 0;
  virtual void Reserved33() = 0;
  virtual void Reserved34() = 0;

  // ---- character models: facial bones and animation hand-over ----
  // Sets a bone's transform (relative to its parent) by the bone's name; false when the model has
  // no such bone. GetBoneMatrix reads it back.
  virtual bool SetBoneTransform(char const* /*bone*/, services::cl_Matrix3x4 const& /*transform*/) { return false; }
  // Takes its animations from the named animation set ("CharacterAnimation"); false when there
  // is no such set.
  virtual bool SetAnimationSet(char const* /*name*/) { return false; }
  // Takes over what the other animated object plays: animation, loop, speed and playback time.
  virtual void CopyAnimationState(i_AnimatedObject3D* /*other*/) {}
};

}  // namespace yarvo::drawcore
