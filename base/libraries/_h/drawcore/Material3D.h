// A material of a model or screen element: technique, shader constants, textures per stage and
// colours.
#pragma once

#include "drawcore/RenderForward.h"
#include "kernel/RootRef.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

// A material.
class i_Material3D : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Material3D() = default;
  i_Material3D(i_Material3D const&) = default;
  i_Material3D& operator=(i_Material3D const&) = default;
  ~i_Material3D() override = default;

  // 1. Colours of character, building and flag models.
  virtual void SetDiffuseColor(services::cl_RGBA const& colour) = 0;
  virtual char const* GetMaterialName() = 0;
  virtual void SetSpecularColor(services::cl_RGBA const& colour) = 0;
  virtual i_Texture* GetTexture(int stage) = 0;
  virtual void SetFlagColor(services::cl_Vector3 const& colour) = 0;
  virtual void Reserved06() = 0;
  virtual void Reserved07() = 0;
  virtual void Reserved08() = 0;
  // 9. Puts an existing texture on a stage.
  virtual bool SetTexture(int stage, i_Texture* texture) = 0;
  // 10. Loads a texture file onto a stage.
  virtual bool SetTextureFile(int stage, char const* fileName) = 0;
  // 11. The shader technique by name; null for the default.
  virtual void SetTechnique(char const* name) = 0;
  // 12. Null when none is set.
  virtual char const* GetTechnique() = 0;
  virtual void SetShaderConstant(char const* name, int count, float const* values) = 0;
  virtual bool GetShaderConstant(char const* name, int count, float* values) = 0;
};

}  // namespace yarvo::drawcore
