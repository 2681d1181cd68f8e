// Scene and camera effects: lights, shadows, the water reflection and post effects.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "drawcore/RenderForward.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

// The base of scene effects.
class i_Effect3D : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Effect3D() = default;
  i_Effect3D(i_Effect3D const&) = default;
  i_Effect3D& operator=(i_Effect3D const&) = default;
  ~i_Effect3D() override = default;

  virtual void EffectReserved01() = 0;
  virtual void EffectReserved02() = 0;
  virtual void EffectReserved03() = 0;
};

// A light of a scene.
class i_Light : public i_Effect3D {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Light() = default;
  i_Light(i_Light const&) = default;
  i_Light& operator=(i_Light const&) = default;
  ~i_Light() override = default;

  // 1. The light's node: its position or direction.
  virtual i_Object3D* GetLightObject() = 0;
  // 2. 0 point, 1 directional, 3 ambient.
  virtual int GetLightType() = 0;
  virtual void LightReserved03() = 0;
  virtual void SetDiffuseColor(services::cl_RGBA const& colour) = 0;
  virtual services::cl_RGBA GetDiffuseColor() = 0;
  virtual void LightReserved06() = 0;
  virtual void LightReserved07() = 0;
  virtual void SetAmbientColor(services::cl_RGBA const& colour) = 0;
  virtual services::cl_RGBA GetAmbientColor() = 0;
  virtual void LightReserved10() = 0;
};

// A projected shadow.
class i_ProjectedShadowMap : public i_Effect3D {
  YARVO_DECLARE_INTERFACE()

 public:
  i_ProjectedShadowMap() = default;
  i_ProjectedShadowMap(i_ProjectedShadowMap const&) = default;
  i_ProjectedShadowMap& operator=(i_ProjectedShadowMap const&) = default;
  ~i_ProjectedShadowMap() override = default;

  virtual void ShadowMapReserved01() = 0;
  virtual void ShadowMapReserved02() = 0;
  virtual void ShadowMapReserved03() = 0;
};

// A stencil shadow.
class i_StencilShadow : public i_Effect3D {
  YARVO_DECLARE_INTERFACE()

 public:
  i_StencilShadow() = default;
  i_StencilShadow(i_StencilShadow const&) = default;
  i_StencilShadow& operator=(i_StencilShadow const&) = default;
  ~i_StencilShadow() override = default;

  virtual void StencilShadowReserved01() = 0;
  virtual void StencilShadowReserved02() = 0;
};

// The water reflection of the terrain.
class i_ProjectedWaterPlane : public i_Effect3D {
  YARVO_DECLARE_INTERFACE()

 public:
  i_ProjectedWaterPlane() = default;
  i_ProjectedWaterPlane(i_ProjectedWaterPlane const&) = default;
  i_ProjectedWaterPlane& operator=(i_ProjectedWaterPlane const&) = default;
  ~i_ProjectedWaterPlane() override = default;

  virtual void WaterPlaneReserved01() = 0;
  virtual void WaterPlaneReserved02() = 0;
};

// A post effect of a camera's picture; its parameters are its properties.
class i_PostEffect : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_PostEffect() = default;
  i_PostEffect(i_PostEffect const&) = default;
  i_PostEffect& operator=(i_PostEffect const&) = default;
  ~i_PostEffect() override = default;

  virtual void Reserved01() = 0;
  virtual void Reserved02() = 0;
  virtual void Reserved03() = 0;
};

}  // namespace yarvo::drawcore
