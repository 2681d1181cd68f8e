// Mesh data of a model, read by one reader of the program.
#pragma once

#include "kernel/RootRef.h"

namespace yarvo::drawcore {

// A mesh.
class i_Mesh3D : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Mesh3D() = default;
  i_Mesh3D(i_Mesh3D const&) = default;
  i_Mesh3D& operator=(i_Mesh3D const&) = default;
  ~i_Mesh3D() override = default;

  virtual int GetVertexCount() = 0;
  // 2. Each fills the caller's buffer and answers the count of values.
  virtual int GetPositions(float* buffer) = 0;
  virtual void Reserved03() = 0;
  virtual void Reserved04() = 0;
  virtual void Reserved05() = 0;
  virtual int GetNormals(float* buffer) = 0;
  virtual void Reserved07() = 0;
  virtual void Reserved08() = 0;
  virtual void Reserved09() = 0;
  virtual int GetIndices(int* buffer) = 0;
  virtual void Reserved11() = 0;
  virtual void Reserved12() = 0;
};

}  // namespace yarvo::drawcore
