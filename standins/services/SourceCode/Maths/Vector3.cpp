/*
 * Lengths, turns and heading angles of a vector. The rotating methods build a temporary
 * cl_Matrix3x4 and apply it without translation, and the angle getters invert that convention:
 * Rotate with the pitch and heading found here brings (0, 0, length) back to the vector.
 */
#include <cmath>

#include "Maths/MathsReport.h"
#include "kernel/DataStream.h"
#include "services/Maths.h"

namespace yarvo::services {

cl_Vector3 cl_Vector3::operator/(float f) const {
  if (f == 0.0f) {
    maths_detail::Warn("cl_Vector3: division by zero, the result is the zero vector");
    return {};
  }
  return {x / f, y / f, z / f};
}

float cl_Vector3::Scalar() const { return std::sqrt(ScalarSquared()); }

// Scales to the given length: (3, 0, 4) with length 10 has factor 10 / 5 and becomes (6, 0, 8). A
// zero or non-finite length returns false and leaves the vector as it was.
bool cl_Vector3::Normalize(float length) {
  float current = Scalar();
  if (current == 0.0f || !std::isfinite(current)) return false;
  float factor = length / current;
  x *= factor;
  y *= factor;
  z *= factor;
  return true;
}

void cl_Vector3::RotateY(float degrees) {
  cl_Matrix3x4 r;
  r.RotateY(degrees);
  ApplyMatrix3x4NoTranslate(r);
}

void cl_Vector3::RotateXYZ(float ax, float ay, float az) {
  cl_Matrix3x4 r;
  r.RotateXYZ(ax, ay, az);
  ApplyMatrix3x4NoTranslate(r);
}

void cl_Vector3::Rotate(cl_Vector3 const& angles) {
  cl_Matrix3x4 r;
  r.RotateZXY(angles.x, angles.y, angles.z);
  ApplyMatrix3x4NoTranslate(r);
}

void cl_Vector3::GetEulerAngles(float& pitch, float& heading, float& roll) const {
  roll = 0.0f;
  float length = Scalar();
  if (length == 0.0f) {
    pitch = heading = 0.0f;
    return;
  }
  float sine = -y / length;
  if (sine > 1.0f) sine = 1.0f;
  if (sine < -1.0f) sine = -1.0f;
  pitch = dm::ASin(sine) * kRadToDeg;
  heading = GetEulerAngleY();
}

float cl_Vector3::GetEulerAngleY() const {
  if (x == 0.0f && z == 0.0f) return 0.0f;
  float heading = dm::ATan2(x, z) * kRadToDeg;
  if (heading < 0.0f) heading += 360.0f;
  // Adding 360 to a tiny negative heading can round to exactly 360, which this folds back to 0.
  if (heading >= 360.0f) heading -= 360.0f;
  return heading;
}

void cl_Vector3::ApplyMatrix3x4(cl_Matrix3x4 const& m) { *this = m.Transform(*this); }

void cl_Vector3::ApplyMatrix3x4NoTranslate(cl_Matrix3x4 const& m) {
  *this = m.TransformNoTranslate(*this);
}

}  // namespace yarvo::services
