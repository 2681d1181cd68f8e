/*
 * Stores nodes in the order they are added and moves in a straight line between neighbours, giving
 * each node an equal 1/n share of the parameter range whatever the distances. Position and
 * node-pair queries both pass the parameter through Wrap first; the closed flag decides whether it
 * is clamped or repeats.
 */
#include <cmath>

#include "drawcore/Spline.h"

namespace yarvo::drawcore {

cl_LinearSpline::cl_LinearSpline(kernel::cl_String const& name) : i_Spline(name) {
  m_Type = EN_SPLINE_LINEAR;
}

int cl_LinearSpline::AddNode(st_SplineNode& node) {
  m_Nodes.push_back(node);
  return static_cast<int>(m_Nodes.size()) - 1;
}

i_Spline::st_SplineNode cl_LinearSpline::GetNode(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Nodes.size()) return st_SplineNode();
  return m_Nodes[static_cast<size_t>(index)];
}

float cl_LinearSpline::Wrap(float t) const {
  if (!m_Closed) return !(t >= 0.0f) ? 0.0f : (t > 0.9999f ? 0.9999f : t);  // NaN gives 0 too
  if (!std::isfinite(t)) return 0.0f;
  float wrapped = t - std::floor(t);
  // A negative whole number maps to the end of its lap: -2 gives 1, while 2 gives 0. The closed
  // range therefore includes 1, and callers must bound any index they derive from it.
  if (t < 0.0f && wrapped == 0.0f) wrapped = 1.0f;
  return wrapped;
}

cl_Vector3 cl_LinearSpline::Interpolate(float t, bool) {
  size_t const n = m_Nodes.size();
  if (n == 0) return cl_Vector3();
  if (n == 1) return m_Nodes[0].m_Pos;
  t = Wrap(t);
  float const count = static_cast<float>(n);
  size_t const whole = static_cast<size_t>(count * t);  // t is in [0, 1] here
  size_t const k = whole < n - 1 ? whole : n - 1;
  size_t next = k + 1;
  if (next == n) next = m_Closed ? 0 : n - 1;
  // With four nodes, t = 0.375 scales to 1.5, so k is 1 and s = (0.375 - 0.25) * 4 = 0.5, halfway
  // to node 2.
  float const s = (t - static_cast<float>(whole) / count) * count;
  return m_Nodes[k].m_Pos + (m_Nodes[next].m_Pos - m_Nodes[k].m_Pos) * s;
}

bool cl_LinearSpline::GetNodeNumbers(float t, int& from, int& to) {
  int const n = static_cast<int>(m_Nodes.size());
  if (n == 0) return false;
  if (n == 1) {
    from = to = 0;
    return true;
  }
  int const k = static_cast<int>(Wrap(t) * static_cast<float>(n));
  if (k + 1 < n) {
    from = k;
    to = k + 1;
    return true;
  }
  from = n - 2;
  to = n - 1;
  return false;
}

bool cl_LinearSpline::GetNodePositions(float t, cl_Vector3& from, cl_Vector3& to) {
  int first = 0, second = 0;
  // Must come before the lookup: GetNodeNumbers would leave both indices at 0, and there is no
  // node 0 to read.
  if (m_Nodes.empty()) return false;
  GetNodeNumbers(t, first, second);
  from = m_Nodes[static_cast<size_t>(first)].m_Pos;
  to = m_Nodes[static_cast<size_t>(second)].m_Pos;
  return true;
}

float cl_LinearSpline::GetLenght() {
  size_t const n = m_Nodes.size();
  if (n < 2) return 0.0f;
  float length = 0.0f;
  for (size_t i = 1; i < n; ++i) length += (m_Nodes[i].m_Pos - m_Nodes[i - 1].m_Pos).Scalar();
  if (m_Closed) length += (m_Nodes[0].m_Pos - m_Nodes[n - 1].m_Pos).Scalar();
  return length;
}

}  // namespace yarvo::drawcore
