// Collision interfaces kept for their places; the system calls none of their operations.
#pragma once

#include "kernel/RootRef.h"

namespace yarvo::drawcore {

// A collider.
class i_Collider : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Collider() = default;
  i_Collider(i_Collider const&) = default;
  i_Collider& operator=(i_Collider const&) = default;
  ~i_Collider() override = default;

  virtual void Reserved01() = 0;
  virtual void Reserved02() = 0;
  virtual void Reserved03() = 0;
  virtual void Reserved04() = 0;
  virtual void Reserved05() = 0;
  virtual void Reserved06() = 0;
  virtual void Reserved07() = 0;
};

// A collision callback: no operations of its own.
class i_CollisionCallback : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  i_CollisionCallback() = default;
  i_CollisionCallback(i_CollisionCallback const&) = default;
  i_CollisionCallback& operator=(i_CollisionCallback const&) = default;
  ~i_CollisionCallback() override = default;
};

}  // namespace yarvo::drawcore
