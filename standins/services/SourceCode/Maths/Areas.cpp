#include <algorithm>

#include "services/Maths.h"

namespace yarvo::services {

namespace {

struct st_Point {
  double x, z;
};

std::vector<st_Point> ToGround(std::vector<cl_Vector3> const& polygon) {
  std::vector<st_Point> points;
  points.reserve(polygon.size());
  for (cl_Vector3 const& v : polygon) points.push_back({v.x, v.z});
  return points;
}

bool OnSegment(st_Point a, st_Point b, st_Point p) {
  double cross = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
  if (cross != 0.0) return false;
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.z >= std::min(a.z, b.z) &&
         p.z <= std::max(a.z, b.z);
}

// The projections of a polygon onto an axis.
void Project(std::vector<st_Point> const& poly, double ax, double az, double& lo, double& hi) {
  lo = hi = poly[0].x * ax + poly[0].z * az;
  for (st_Point const& p : poly) {
    double d = p.x * ax + p.z * az;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
}

// True when one of the edge normals of `edges` separates the two polygons; touching counts as
// separated.
bool HasSeparatingAxis(std::vector<st_Point> const& edges, std::vector<st_Point> const& a,
                       std::vector<st_Point> const& b) {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    st_Point p = edges[i], q = edges[(i + 1) % edges.size()];
    double ax = -(q.z - p.z), az = q.x - p.x;
    if (ax == 0.0 && az == 0.0) continue;
    double aLo, aHi, bLo, bHi;
    Project(a, ax, az, aLo, aHi);
    Project(b, ax, az, bLo, bHi);
    if (aHi <= bLo || bHi <= aLo) return true;
  }
  return false;
}

}  // namespace

bool PointInArea(std::vector<cl_Vector3> const& polygon, cl_Vector3 const& point) {
  if (polygon.size() < 3) return false;
  // Corners are taken to the ground one by one as the walk reaches them: paths ask this for
  // every step, and a copy of the polygon was a heap block each time.
  auto ground = [&polygon](std::size_t i) { return st_Point{polygon[i].x, polygon[i].z}; };
  st_Point p{point.x, point.z};
  bool inside = false;
  st_Point prev = ground(polygon.size() - 1);
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    st_Point const cur = ground(i);
    if (OnSegment(prev, cur, p)) return true;
    if ((cur.z > p.z) != (prev.z > p.z)) {
      double crossX = prev.x + (p.z - prev.z) * (cur.x - prev.x) / (cur.z - prev.z);
      if (p.x < crossX) inside = !inside;
    }
    prev = cur;
  }
  return inside;
}

bool AreasOverlapping(std::vector<cl_Vector3> const& a, std::vector<cl_Vector3> const& b) {
  if (a.size() < 3 || b.size() < 3) return false;
  std::vector<st_Point> pa = ToGround(a), pb = ToGround(b);
  return !HasSeparatingAxis(pa, pa, pb) && !HasSeparatingAxis(pb, pa, pb);
}

}  // namespace yarvo::services
