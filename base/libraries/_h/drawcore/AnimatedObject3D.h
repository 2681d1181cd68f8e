// Animation control of a model, obtained with the model's GetInterface. Lengths and events come
// from the model's data.
#pragma once

#include "kernel/RootRef.h"
#include "services/Maths.h"
#include "drawcore/RenderForward.h"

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
  // 17., 18. Hangs an object (a hair, beard or hat model) on the skeleton and takes it off
  // again; false when the object is null or not hung there.
  virtual bool AttachObject(i_Object3D* /*object*/) { return false; }
  virtual bool DetachObject(i_Object3D* /*object*/) { return false; }
  // 19. Sets a bone's transform relative to its parent (read back with 14.); false for an
  // unknown bone.
  virtual bool SetBoneTransform(char const* /*bone*/, services::cl_Matrix3x4 const& /*matrix*/) {
    return false;
  }
  // 20. Takes its animations from the named animation set ("CharacterAnimation").
  virtual bool SetAnimationSet(char const* /*name*/) { return false; }
  // 21. Plays on where another animated object is: its animation, loop and time.
  virtual void CopyAnimationState(i_AnimatedObject3D* /*other*/) {}
  // 22. Advances the animation to a frame's time by the frame's length.
  virtual void Update(float /*time*/, float /*length*/) {}
  // 23. Called when a model goes back to the character model library (first with 0, 0), then
  // 24. resets what it played.
  virtual void ReturnToLibrary(int, int) = 0;
  virtual void ResetAnimation() {}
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
};

}  // namespace yarvo::drawcore
