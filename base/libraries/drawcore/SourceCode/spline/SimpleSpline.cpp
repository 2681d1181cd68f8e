/*
 * Evaluates a smooth cubic curve that passes through its points. Each tangent is half the
 * difference of two points, worked out on every change while automatic calculation is on. A
 * parameter for the whole curve is split into a segment and a local position, and the segment's
 * two points and two tangents are then blended by a Hermite basis written as matrix products.
 * Points and tangents are parallel lists, but the tangent list may be shorter or empty.
 */
#include "drawcore/SimpleSpline.h"

#include <cmath>

namespace yarvo::drawcore {

namespace {

// GetPoint and GetTangent return references to this for an index out of range, so it needs static
// lifetime; a local would dangle.
cl_Vector3 const s_Zero;

}  // namespace

// ---- SimpleSpline::Matrix4 ----

SimpleSpline::Matrix4::Matrix4(float m00, float m01, float m02, float m03, float m10, float m11,
                               float m12, float m13, float m20, float m21, float m22, float m23,
                               float m30, float m31, float m32, float m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

SimpleSpline::Matrix4 SimpleSpline::Matrix4::concatenate(Matrix4 const& other) const {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j] +
                  m[i][3] * other.m[3][j];
    }
  }
  return r;
}

SimpleSpline::Matrix4 SimpleSpline::Matrix4::operator+(Matrix4 const& other) const {
  Matrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i / 4][i % 4] = m[i / 4][i % 4] + other.m[i / 4][i % 4];
  return r;
}

SimpleSpline::Matrix4 SimpleSpline::Matrix4::operator-(Matrix4 const& other) const {
  Matrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i / 4][i % 4] = m[i / 4][i % 4] - other.m[i / 4][i % 4];
  return r;
}

SimpleSpline::Matrix4 SimpleSpline::Matrix4::operator*(float factor) const {
  Matrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i / 4][i % 4] = m[i / 4][i % 4] * factor;
  return r;
}

SimpleSpline::Matrix4 SimpleSpline::Matrix4::transpose() const {
  Matrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i % 4][i / 4] = m[i / 4][i % 4];
  return r;
}

bool SimpleSpline::Matrix4::operator==(Matrix4 const& other) const {
  for (int i = 0; i < 16; ++i) {
    if (m[i / 4][i % 4] != other.m[i / 4][i % 4]) return false;
  }
  return true;
}

// ---- SimpleSpline::Vector4 ----

bool SimpleSpline::Vector4::operator==(Vector4 const& other) const {
  return v[0] == other.v[0] && v[1] == other.v[1] && v[2] == other.v[2] && v[3] == other.v[3];
}

// Takes the vector as a row on the left, so each result element sums one column of the matrix.
// Interpolate lays out its matrices for this order.
SimpleSpline::Vector4 SimpleSpline::Vector4::operator*(Matrix4 const& m) const {
  float r[4];
  for (int j = 0; j < 4; ++j)
    r[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
  return Vector4(r);
}

// ---- SimpleSpline ----

SimpleSpline::SimpleSpline()
    : m_Coeffs(2, -2, 1, 1,    //
               -3, 3, -2, -1,  //
               0, 0, 1, 0,     //
               1, 0, 0, 0) {}

void SimpleSpline::AddPoint(cl_Vector3 const& point) {
  m_Points.push_back(point);
  // Reworks the whole list, because a new point also changes the tangent of the former last point
  // and, on a closed curve, that of the first.
  if (m_AutoCalc) RecalcTangents();
}

void SimpleSpline::UpdatePoint(unsigned int index, cl_Vector3 const& point) {
  if (index >= m_Points.size()) return;
  m_Points[index] = point;
  if (m_AutoCalc) RecalcTangents();
}

void SimpleSpline::Clear() {
  m_Points.clear();
  m_Tangents.clear();
}

cl_Vector3 const& SimpleSpline::GetPoint(unsigned int index) const {
  // The reference points into the vector, so adding or clearing points can invalidate it.
  return index < m_Points.size() ? m_Points[index] : s_Zero;
}

cl_Vector3 const& SimpleSpline::GetTangent(unsigned int index) const {
  return index < m_Tangents.size() ? m_Tangents[index] : s_Zero;
}

// A curve whose first point repeats as its last counts as closed for the tangents, so that it
// passes its start smoothly, even without the closed flag.
void SimpleSpline::RecalcTangents() {
  size_t const n = m_Points.size();
  // One point has no neighbour to take a difference with; the tangent list stays as it was.
  if (n < 2) return;
  bool const closed = m_Points[0] == m_Points[n - 1] || m_Closed;
  m_Tangents.resize(n);
  std::vector<cl_Vector3> const& p = m_Points;
  for (size_t i = 0; i < n; ++i) {
    if (i == 0) {
      // Here the last point is the first one again, so the neighbour before the start is p[n - 2].
      // For x values 0, 2, 4, 0 the tangent is (2 - 4) * 0.5 = -1; p[n - 1] would only give the
      // start itself.
      if (closed && !m_Closed) {
        m_Tangents[0] = (p[1] - p[n - 2]) * 0.5f;
      } else if (closed) {
        m_Tangents[0] = (p[1] - p[n - 1]) * 0.5f;
      } else {
        m_Tangents[0] = (p[1] - p[0]) * 0.5f;
      }
    } else if (i == n - 1) {
      // The closed case reads the first tangent, so index 0 has to be worked out before the last
      // one.
      m_Tangents[i] = closed ? m_Tangents[0] : (p[n - 1] - p[n - 2]) * 0.5f;
    } else {
      m_Tangents[i] = (p[i + 1] - p[i - 1]) * 0.5f;
    }
  }
}

cl_Vector3 SimpleSpline::Interpolate(unsigned int index, float t) const {
  size_t const n = m_Points.size();
  if (n == 0) return cl_Vector3();
  if (index >= n) {
    if (!m_Closed) return m_Points[n - 1];
    // On a closed curve the segments repeat: with five points, index 7 becomes 2.
    index = static_cast<unsigned int>(index % n);
  }
  // The end of an open curve has no segment after it.
  if (index + 1 == n && !m_Closed) return m_Points[index];
  size_t const next = (index + 1) % n;
  // Both ends return the stored point itself, free of rounding from the matrix products.
  if (t == 0.0f) return m_Points[index];
  if (t == 1.0f) return m_Points[next];

  // Tangents that were never worked out (automatic calculation off, or a single point) count
  // as zero.
  cl_Vector3 const& p1 = m_Points[index];
  cl_Vector3 const& p2 = m_Points[next];
  cl_Vector3 const& t1 = GetTangent(index);
  // The modulus takes a closed curve's last segment back to tangent 0; the empty check keeps it
  // from dividing by zero.
  cl_Vector3 const& t2 = m_Tangents.empty() ? s_Zero : m_Tangents[(index + 1) % m_Tangents.size()];
  float const t2Power = t * t;
  Vector4 const powers(t2Power * t, t2Power, t, 1.0f);
  // Gives the weights of start point, end point, start tangent and end tangent. At t = 0.5 the
  // powers 0.125, 0.25, 0.5, 1 yield 0.5, 0.5, 0.125, -0.125.
  Vector4 const basis = powers * m_Coeffs;
  // The rows must keep the order of the weights. The fourth column is only filler, as the result
  // takes three elements.
  Matrix4 const geometry(p1.x, p1.y, p1.z, 1.0f,  //
                         p2.x, p2.y, p2.z, 1.0f,  //
                         t1.x, t1.y, t1.z, 1.0f,  //
                         t2.x, t2.y, t2.z, 1.0f);
  Vector4 const point = basis * geometry;
  return cl_Vector3(point[0], point[1], point[2]);
}

void SimpleSpline::GetSegmentByPercentage(float t, unsigned int& segment, float& local) const {
  // Scales by the number of points, not of gaps. With four points, t = 0.375 gives 1.5: segment 1,
  // local 0.5. On an open curve t = 0.75 already reaches the last point.
  float const f = static_cast<float>(m_Points.size()) * t;
  float const whole = std::trunc(f);
  // Before the start (and for a parameter that is no number): the first point.
  if (!std::isfinite(f) || whole < 0.0f) {
    segment = 0;
    local = 0.0f;
    return;
  }
  local = f - whole;
  // Past every segment: Interpolate reduces it (closed) or gives the last point (open).
  segment = whole >= 4294967295.0f ? static_cast<unsigned int>(m_Points.size())
                                   : static_cast<unsigned int>(whole);
}

cl_Vector3 SimpleSpline::Interpolate(float t) const {
  unsigned int segment = 0;
  float local = 0.0f;
  GetSegmentByPercentage(t, segment, local);
  return Interpolate(segment, local);
}

}  // namespace yarvo::drawcore
