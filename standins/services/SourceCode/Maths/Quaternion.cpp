/*
 * Turns as unit quaternions, converted to and from the row-vector matrices and blended along an
 * arc. SetRotation and Slerp end in Normalize to remove rounding drift, and input without a usable
 * length or axis falls back to the default quaternion. Products read left to right like the matrix
 * ones.
 */
#include <cmath>

#include "services/Maths.h"

namespace yarvo::services {

void cl_Quaternion::SetAngleAxis(float degrees, cl_Vector3 const& axis) {
  cl_Vector3 unit = axis;
  if (!unit.Normalize()) {
    *this = cl_Quaternion();
    return;
  }
  // A quaternion carries half the turn: 180 degrees about x gives sin 90 = 1 and cos 90 = 0, so x
  // = 1 and w = 0.
  float half = degrees * kDegToRad * 0.5f;
  float s = dm::Sin(half);
  x = unit.x * s;
  y = unit.y * s;
  z = unit.z * s;
  w = dm::Cos(half);
}

// The matrix rows hold the transposed column-vector rotation: row r, column c = R[c][r].
void cl_Quaternion::GetRotation(cl_Matrix3x4& rotation) const {
  float xx = x * x, yy = y * y, zz = z * z;
  float xy = x * y, xz = x * z, yz = y * z;
  float xw = x * w, yw = y * w, zw = z * w;
  float r[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - zw), 2 * (xz + yw)},
                   {2 * (xy + zw), 1 - 2 * (xx + zz), 2 * (yz - xw)},
                   {2 * (xz - yw), 2 * (yz + xw), 1 - 2 * (xx + yy)}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) rotation.m[row][col] = r[col][row];
}

void cl_Quaternion::SetRotation(cl_Matrix3x4 const& rotation) {
  auto r = [&](int i, int j) { return rotation.m[j][i]; };  // column-vector form
  float trace = r(0, 0) + r(1, 1) + r(2, 2);
  // Each branch takes the root for a component that is not near zero, as s is four times that
  // component and divides the others. The unit matrix has trace 3, so s = 4 and w = 1; a half turn
  // about x has trace -1 and takes the next branch, with s = 4 and x = 1.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    w = 0.25f * s;
    x = (r(2, 1) - r(1, 2)) / s;
    y = (r(0, 2) - r(2, 0)) / s;
    z = (r(1, 0) - r(0, 1)) / s;
  } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    float s = std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0f;
    w = (r(2, 1) - r(1, 2)) / s;
    x = 0.25f * s;
    y = (r(0, 1) + r(1, 0)) / s;
    z = (r(0, 2) + r(2, 0)) / s;
  } else if (r(1, 1) > r(2, 2)) {
    float s = std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0f;
    w = (r(0, 2) - r(2, 0)) / s;
    x = (r(0, 1) + r(1, 0)) / s;
    y = 0.25f * s;
    z = (r(1, 2) + r(2, 1)) / s;
  } else {
    float s = std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0f;
    w = (r(1, 0) - r(0, 1)) / s;
    x = (r(0, 2) + r(2, 0)) / s;
    y = (r(1, 2) + r(2, 1)) / s;
    z = 0.25f * s;
  }
  Normalize();
}

void cl_Quaternion::Normalize() {
  float length = std::sqrt(Dot(*this));
  // Also catches NaN and overflowed components, which division could not repair.
  if (length == 0.0f || !std::isfinite(length)) {
    *this = cl_Quaternion();
    return;
  }
  x /= length;
  y /= length;
  z /= length;
  w /= length;
}

cl_Quaternion cl_Quaternion::Slerp(cl_Quaternion const& to, float f) const {
  cl_Quaternion target = to;
  float cosine = Dot(to);
  // q and -q are the same turn, so flipping the target changes only the path taken.
  if (cosine < 0.0f) {  // the shorter arc
    cosine = -cosine;
    target = {-to.x, -to.y, -to.z, -to.w};
  }
  // Rounding can push the dot product of two unit quaternions just past 1, outside the domain of
  // the arc cosine.
  if (cosine > 1.0f) cosine = 1.0f;
  float angle = dm::ACos(cosine);
  float a, b;
  // Near zero the sine would make the divisions below unstable, so nearly equal turns are blended
  // linearly. The flip above keeps the angle at 90 degrees or less, so the sine does not vanish at
  // the other end.
  if (angle < 0.01f * kDegToRad) {
    a = 1.0f - f;
    b = f;
  } else {
    float s = dm::Sin(angle);
    a = dm::Sin((1.0f - f) * angle) / s;
    b = dm::Sin(f * angle) / s;
  }
  cl_Quaternion result(a * x + b * target.x, a * y + b * target.y, a * z + b * target.z,
                       a * w + b * target.w);
  result.Normalize();
  return result;
}

cl_Quaternion cl_Quaternion::operator*(cl_Quaternion const& o) const {
  // Turning by this first and then by o is the Hamilton product o * this.
  cl_Quaternion const& p = o;
  cl_Quaternion const& q = *this;
  return {p.w * q.x + q.w * p.x + (p.y * q.z - p.z * q.y),
          p.w * q.y + q.w * p.y + (p.z * q.x - p.x * q.z),
          p.w * q.z + q.w * p.z + (p.x * q.y - p.y * q.x),
          p.w * q.w - (p.x * q.x + p.y * q.y + p.z * q.z)};
}

}  // namespace yarvo::services
