/*
 * Builds, combines and applies transforms held as four rows of three floats: rows 0 to 2 rotate,
 * row 3 translates. Vectors are rows multiplied from the left, so in A * B the left factor acts
 * first. The single-axis turns are chained by operator* into the two Euler orders, and Transform
 * adds row 3 where TransformNoTranslate leaves it out.
 */
#include "Maths/MathsReport.h"
#include "kernel/DataStream.h"
#include "services/Maths.h"

namespace yarvo::services {

namespace {

// The rotation rows of a turn by `degrees` about one axis; see the table in Maths.h.
void SetAxisRotation(cl_Matrix3x4& r, int axis, float degrees) {
  float a = degrees * kDegToRad;
  float c = dm::Cos(a), s = dm::Sin(a);
  // Fills the entries the cases below leave alone and drops any earlier rotation or translation,
  // so a turn replaces the matrix instead of adding to it.
  r.Unit();
  switch (axis) {
    case 0:
      r.m[1][1] = c, r.m[1][2] = s;
      r.m[2][1] = -s, r.m[2][2] = c;
      break;
    // Turning (0, 0, 1) by 90 degrees gives s = 1, so x = 1 * m[2][0] = 1 and the vector ends at
    // (1, 0, 0).
    case 1:
      r.m[0][0] = c, r.m[0][2] = -s;
      r.m[2][0] = s, r.m[2][2] = c;
      break;
    default:
      r.m[0][0] = c, r.m[0][1] = s;
      r.m[1][0] = -s, r.m[1][1] = c;
      break;
  }
}

}  // namespace

void cl_Matrix3x4::Unit() { *this = cl_Matrix3x4(); }

void cl_Matrix3x4::SetEntry(int row, int col, float value) {
  if (row < 0 || row > 3 || col < 0 || col > 2) {
    maths_detail::Warn("cl_Matrix3x4::SetEntry: index outside 4 x 3, nothing set");
    return;
  }
  m[row][col] = value;
}

float cl_Matrix3x4::GetEntry(int row, int col) const {
  if (row < 0 || row > 3 || col < 0 || col > 2) {
    maths_detail::Warn("cl_Matrix3x4::GetEntry: index outside 4 x 3, answering 0");
    return 0.0f;
  }
  return m[row][col];
}

void cl_Matrix3x4::RotateX(float degrees) { SetAxisRotation(*this, 0, degrees); }
void cl_Matrix3x4::RotateY(float degrees) { SetAxisRotation(*this, 1, degrees); }
void cl_Matrix3x4::RotateZ(float degrees) { SetAxisRotation(*this, 2, degrees); }

void cl_Matrix3x4::RotateXYZ(float ax, float ay, float az) {
  cl_Matrix3x4 rx, ry, rz;
  rx.RotateX(ax);
  ry.RotateY(ay);
  rz.RotateZ(az);
  *this = rx * ry * rz;
}

// Turns about z first, then x, then y, whatever the order of the arguments; cl_Vector3::Rotate
// relies on this.
void cl_Matrix3x4::RotateZXY(float ax, float ay, float az) {
  cl_Matrix3x4 rx, ry, rz;
  rx.RotateX(ax);
  ry.RotateY(ay);
  rz.RotateZ(az);
  *this = rz * rx * ry;
}

// Row 3 is not written, so the translation survives.
void cl_Matrix3x4::SetVectors(cl_Vector3 const& vx, cl_Vector3 const& vy, cl_Vector3 const& vz) {
  cl_Vector3 const* rows[3] = {&vx, &vy, &vz};
  for (int r = 0; r < 3; ++r) {
    m[r][0] = rows[r]->x;
    m[r][1] = rows[r]->y;
    m[r][2] = rows[r]->z;
  }
}

void cl_Matrix3x4::GetVectors(cl_Vector3& vx, cl_Vector3& vy, cl_Vector3& vz) const {
  vx = {m[0][0], m[0][1], m[0][2]};
  vy = {m[1][0], m[1][1], m[1][2]};
  vz = {m[2][0], m[2][1], m[2][2]};
}

void cl_Matrix3x4::AddWeighted(cl_Matrix3x4 const& other, float weight) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] += weight * other.m[r][c];
}

cl_Matrix3x4 cl_Matrix3x4::operator*(cl_Matrix3x4 const& o) const {
  // v (A then B) = (v Ra + Ta) Rb + Tb
  cl_Matrix3x4 result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      float v = m[r][0] * o.m[0][c] + m[r][1] * o.m[1][c] + m[r][2] * o.m[2][c];
      // Rows 0 to 2 are directions; only the translation row is moved by the second matrix's
      // translation.
      if (r == 3) v += o.m[3][c];
      result.m[r][c] = v;
    }
  }
  return result;
}

cl_Matrix3x4& cl_Matrix3x4::operator*=(cl_Matrix3x4 const& other) {
  *this = *this * other;
  return *this;
}

bool cl_Matrix3x4::operator==(cl_Matrix3x4 const& other) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (m[r][c] != other.m[r][c]) return false;
  return true;
}

void cl_Matrix3x4::Transpose3x3() {
  // Starting c at r + 1 swaps each pair once; a full loop would swap them back.
  for (int r = 0; r < 3; ++r)
    for (int c = r + 1; c < 3; ++c) {
      float t = m[r][c];
      m[r][c] = m[c][r];
      m[c][r] = t;
    }
}

// From w = v R + t follows v = w R' - t R', with R' the transpose. That holds only while the
// rotation rows are orthonormal, so scaled matrices are outside its contract. The transpose must
// come before t is transformed.
void cl_Matrix3x4::Invert() {
  cl_Vector3 t = GetTranslation();
  Transpose3x3();
  SetTranslation({0, 0, 0});
  SetTranslation(-TransformNoTranslate(t));
}

cl_Vector3 cl_Matrix3x4::TransformNoTranslate(cl_Vector3 const& v) const {
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
          v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

cl_Vector3 cl_Matrix3x4::Transform(cl_Vector3 const& v) const {
  return TransformNoTranslate(v) + GetTranslation();
}

}  // namespace yarvo::services
