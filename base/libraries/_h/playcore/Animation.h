// The script animation a measure's script drives (models attached to aliased objects, motions,
// particle effects). Only what the script run context needs is here so far: the context ends the
// animation it held before it takes another.
#pragma once

#include "playcore/SimObject.h"

namespace yarvo::playcore {

class cl_AliasDataHolder;

class cl_Animation : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_Animation"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Ends what the animation started; true.
  virtual bool Deinit() { return true; }

  // The operations the graphics script functions call. Objects are named by the nodes the
  // script's aliases resolve to; each answers false (0 for the height) until the animation does
  // the work itself.
  using cl_SimObject::SetPosition;
  using cl_SimObject::SetRotation;
  virtual void SetDataHolder(cl_AliasDataHolder*) {}
  virtual bool StopParticle(char const*) { return false; }
  virtual bool AttachObjectByID(char const*, int) { return false; }
  virtual bool SetPosition(kernel::cl_CoreNode*, float, float, float, bool, bool) { return false; }
  virtual bool SetPositionTo(kernel::cl_CoreNode*, kernel::cl_CoreNode*) { return false; }
  virtual bool DropToFloor(kernel::cl_CoreNode*) { return false; }
  virtual bool SetRotation(kernel::cl_CoreNode*, float, float, float, bool) { return false; }
  virtual bool SetRotationTo(kernel::cl_CoreNode*, kernel::cl_CoreNode*) { return false; }
  virtual bool Move(kernel::cl_CoreNode*, float, float, float, float, bool) { return false; }
  virtual bool MoveToPosition(kernel::cl_CoreNode*, int, int, int, float, bool) { return false; }
  virtual bool MoveTo(kernel::cl_CoreNode*, kernel::cl_CoreNode*, float) { return false; }
  virtual bool Rotate(kernel::cl_CoreNode*, float, float, float, float, bool) { return false; }
  virtual bool RotateToAngle(kernel::cl_CoreNode*, int, int, int, float, bool) { return false; }
  virtual bool RotateTo(kernel::cl_CoreNode*, kernel::cl_CoreNode*, float) { return false; }
  virtual int GetHeight(kernel::cl_CoreNode*) { return 0; }
  virtual bool DetachAllObjects() { return false; }
  virtual bool Scale(kernel::cl_CoreNode*, float) { return false; }
  virtual bool IsMoving(kernel::cl_CoreNode*) { return false; }
};

}  // namespace yarvo::playcore
