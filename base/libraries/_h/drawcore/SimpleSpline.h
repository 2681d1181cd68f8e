// A cubic Hermite curve through 3D control points, its tangents worked out from the
// neighbouring points. Camera paths (positions and look-at points) and the smoothing of walked
// paths sample it. A plain value: its user owns it.
#pragma once

#include <vector>

#include "services/Maths.h"

namespace yarvo::drawcore {

using services::cl_Vector3;

class SimpleSpline {
 public:
  // Four rows of four floats.
  class Matrix4 {
   public:
    Matrix4() = default;  // values undefined
    Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
            float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);

    float* operator[](int row) { return m[row]; }
    float const* operator[](int row) const { return m[row]; }

    // The product this x other.
    Matrix4 concatenate(Matrix4 const& other) const;
    Matrix4 operator*(Matrix4 const& other) const { return concatenate(other); }
    Matrix4 operator+(Matrix4 const& other) const;
    Matrix4 operator-(Matrix4 const& other) const;
    Matrix4 operator*(float factor) const;
    Matrix4 transpose() const;
    bool operator==(Matrix4 const& other) const;
    bool operator!=(Matrix4 const& other) const { return !(*this == other); }

   private:
    float m[4][4];
  };

  class Vector4 {
   public:
    Vector4(float x, float y, float z, float w) : v{x, y, z, w} {}
    explicit Vector4(float const values[4]) : v{values[0], values[1], values[2], values[3]} {}
    explicit Vector4(int const values[4])
        : v{float(values[0]), float(values[1]), float(values[2]), float(values[3])} {}

    float operator[](int i) const { return v[i]; }
    float& operator[](int i) { return v[i]; }
    bool operator==(Vector4 const& other) const;
    bool operator!=(Vector4 const& other) const { return !(*this == other); }
    // The row vector times the matrix.
    Vector4 operator*(Matrix4 const& m) const;

   private:
    float v[4];
  };

  SimpleSpline();
  SimpleSpline(SimpleSpline const& other) = default;
  SimpleSpline& operator=(SimpleSpline const& other) = default;
  ~SimpleSpline() = default;

  // Both recompute the tangents when automatic calculation is on. An index past the points
  // changes nothing.
  void AddPoint(cl_Vector3 const& point);
  void UpdatePoint(unsigned int index, cl_Vector3 const& point);
  void Clear();

  unsigned int GetNumPoints() const { return static_cast<unsigned int>(m_Points.size()); }
  // Out of range these give the zero vector.
  cl_Vector3 const& GetPoint(unsigned int index) const;
  cl_Vector3 const& GetTangent(unsigned int index) const;

  // Neither recomputes the tangents.
  void SetAutoCalculate(bool autoCalc) { m_AutoCalc = autoCalc; }
  void SetClosed(bool closed) { m_Closed = closed; }

  void RecalcTangents();

  // The point at the global parameter t: [0, 1) is divided into one equal part per point.
  // Without points, the zero vector.
  cl_Vector3 Interpolate(float t) const;
  // The point at t in [0, 1] on the segment that starts at point `index`.
  cl_Vector3 Interpolate(unsigned int index, float t) const;
  void GetSegmentByPercentage(float t, unsigned int& segment, float& local) const;

 private:
  bool m_AutoCalc = true;
  bool m_Closed = false;
  std::vector<cl_Vector3> m_Points;
  std::vector<cl_Vector3> m_Tangents;
  Matrix4 m_Coeffs;  // the Hermite basis
};

}  // namespace yarvo::drawcore
