// Physics interfaces with their factory. No back end exists: the factory has no manager and
// nothing calls these; they carry the names and flag values for a later physics back end, which
// gives the operations their names.
#pragma once

#include "kernel/Root.h"

namespace yarvo::playcore {

class i_ColMesh : public cl_Root {
  YARVO_DECLARE_INTERFACE()
 public:
  char const* NameOfClass() const override { return "i_ColMesh"; }
};

class i_PhysicsScene : public cl_Root {
  YARVO_DECLARE_INTERFACE()
 public:
  char const* NameOfClass() const override { return "i_PhysicsScene"; }

  // Ray cast flags; they combine as bits.
  static constexpr int c_RAYCAST_IGNORE_WORLD = 1;
  static constexpr int c_RAYCAST_IGNORE_ENTITIES = 2;
  static constexpr int c_RAYCAST_FORCE_POLYGON_ACCURACY = 4;
  static constexpr int c_RAYCAST_CHECK_COLLIDING = 8;
  static constexpr int c_RAYCAST_CHECK_NON_COLLIDING = 16;
};

class i_PhysicsUserData : public cl_Root {
  YARVO_DECLARE_INTERFACE()
 public:
  char const* NameOfClass() const override { return "i_PhysicsUserData"; }
};

class i_PhysicsObject : public cl_Root {
  YARVO_DECLARE_INTERFACE()
 public:
  char const* NameOfClass() const override { return "i_PhysicsObject"; }
};

class i_Physics3DConverter : public cl_Root {
  YARVO_DECLARE_INTERFACE()
 public:
  char const* NameOfClass() const override { return "i_Physics3DConverter"; }

 protected:
  i_Physics3DConverter() = default;
};

class i_PhysicsManager : public cl_Root {
  YARVO_DECLARE_INTERFACE()
 public:
  char const* NameOfClass() const override { return "i_PhysicsManager"; }

 protected:
  i_PhysicsManager() = default;
};

class cl_PhysicsFactory : public cl_Root {
  YARVO_DECLARE_INTERFACE()
 public:
  char const* NameOfClass() const override { return "cl_PhysicsFactory"; }
  // Null: there is no physics back end.
  static i_PhysicsManager* GetPhysicsManager() { return nullptr; }
};

}  // namespace yarvo::playcore
