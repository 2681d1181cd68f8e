// Particle effects: a started effect, and the particle systems that are core nodes below
// \\ParticleSystems.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "drawcore/RenderForward.h"

namespace yarvo::drawcore {

// A started particle effect.
class i_Particle3D : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Particle3D() = default;
  i_Particle3D(i_Particle3D const&) = default;
  i_Particle3D& operator=(i_Particle3D const&) = default;
  ~i_Particle3D() override = default;

  // 1. The effect's node.
  virtual i_Object3D* GetParticleObject() = 0;
  virtual char const* GetFileName() = 0;
  virtual void DetachAllObjects() = 0;
};

// A particle system.
class i_ParticleSystem : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_ParticleSystem() = default;
  i_ParticleSystem(i_ParticleSystem const&) = default;
  i_ParticleSystem& operator=(i_ParticleSystem const&) = default;
  ~i_ParticleSystem() override = default;

  virtual void Reserved01() = 0;
  virtual void Reserved02() = 0;
  virtual void Reserved03() = 0;
  virtual void Reserved04() = 0;
  virtual void Reserved05() = 0;
  virtual void Reserved06() = 0;
  virtual void Reserved07() = 0;
  // 8. When the node is taken out of the world.
  virtual void Detach() = 0;
  // 9. When it is put in.
  virtual void Attach() = 0;
  virtual void Reserved10() = 0;
  virtual void Reserved11() = 0;
};

// A particle effect node.
class i_ParticleFX : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_ParticleFX() = default;
  i_ParticleFX(i_ParticleFX const&) = default;
  i_ParticleFX& operator=(i_ParticleFX const&) = default;
  ~i_ParticleFX() override = default;

  virtual void Reserved01() = 0;
  virtual void Reserved02() = 0;
  virtual void Reserved03() = 0;
  virtual void Reserved04() = 0;
  virtual void Reserved05() = 0;
  virtual void Detach() = 0;
  virtual void Attach() = 0;
  virtual void Reserved08() = 0;
  virtual void Reserved09() = 0;
  virtual void Reserved10() = 0;
};

// A particle controller.
class i_ParticleCtlr : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_ParticleCtlr() = default;
  i_ParticleCtlr(i_ParticleCtlr const&) = default;
  i_ParticleCtlr& operator=(i_ParticleCtlr const&) = default;
  ~i_ParticleCtlr() override = default;

  virtual void Reserved01() = 0;
  virtual void Reserved02() = 0;
  virtual void Reserved03() = 0;
  virtual void Reserved04() = 0;
  virtual void Reserved05() = 0;
  virtual void Reserved06() = 0;
  virtual void Detach() = 0;
  virtual void Reserved08() = 0;
};

}  // namespace yarvo::drawcore
