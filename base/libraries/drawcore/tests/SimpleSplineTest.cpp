/*
 * Checks the spline against values worked out by hand and against an independent Hermite formula.
 * Make builds a curve from points, tangents follow from the neighbouring points, and Interpolate
 * is then asked either with a segment and a local parameter or with one global parameter spread
 * over the points. The order of calls matters: the closed flag acts only when the points next
 * change or the tangents are recalculated. Ends of segments are compared exactly, inner positions
 * mostly with a tolerance. The last test covers the matrix and vector types on their own.
 */
#include <gtest/gtest.h>

#include "drawcore/SimpleSpline.h"

using yarvo::drawcore::SimpleSpline;
using yarvo::services::cl_Vector3;

namespace {

// The flag is set before the points go in, since setting it later would leave the tangents as they
// were for an open curve.
SimpleSpline Make(std::initializer_list<cl_Vector3> points, bool closed = false) {
  SimpleSpline spline;
  spline.SetClosed(closed);
  for (cl_Vector3 const& p : points) spline.AddPoint(p);
  return spline;
}

// The Hermite form written out: (2t^3 - 3t^2 + 1) P1 + (-2t^3 + 3t^2) P2 + (t^3 - 2t^2 + t) T1 +
// (t^3 - t^2) T2.
cl_Vector3 Hermite(cl_Vector3 p1, cl_Vector3 p2, cl_Vector3 t1, cl_Vector3 t2, float t) {
  // t2p is t squared; the plain name t2 is taken by the second tangent.
  float t2p = t * t, t3 = t2p * t;
  return p1 * (2 * t3 - 3 * t2p + 1) + p2 * (-2 * t3 + 3 * t2p) + t1 * (t3 - 2 * t2p + t) +
         t2 * (t3 - t2p);
}

void ExpectNear(cl_Vector3 const& a, cl_Vector3 const& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The points differ in x, y and z, so a mistake in one component cannot hide.
cl_Vector3 const P0(0, 0, 0), P1(10, 0, 0), P2(10, 5, 0), P3(0, 5, 2);

}  // namespace

TEST(SimpleSpline, TwoOpenPoints) {
  SimpleSpline spline = Make({P0, P1});
  // An end point has one neighbour, so its tangent is half the way to it: (10 - 0) * 0.5 = 5.
  EXPECT_EQ(spline.GetTangent(0), cl_Vector3(5, 0, 0));
  EXPECT_EQ(spline.GetTangent(1), cl_Vector3(5, 0, 0));
  // Start values that no right answer gives, so outputs left unwritten are noticed.
  unsigned int segment = 9;
  float local = -1;
  // Two points make two parts: 0.25 * 2 = 0.5, hence segment 0 at local 0.5.
  spline.GetSegmentByPercentage(0.25f, segment, local);
  EXPECT_EQ(segment, 0u);
  EXPECT_EQ(local, 0.5f);
  EXPECT_EQ(spline.Interpolate(0.25f), cl_Vector3(5, 0, 0));
  // The open curve reaches its last point at (n - 1) / n and stays there.
  for (float t : {0.5f, 0.75f, 0.999f, 1.0f, 3.0f}) EXPECT_EQ(spline.Interpolate(t), P1) << t;
  EXPECT_EQ(spline.Interpolate(0.0f), P0);
}

TEST(SimpleSpline, TangentsOfOpenClosedAndRepeatedStartCurves) {
  SimpleSpline open = Make({P0, P1, P2, P3});
  EXPECT_EQ(open.GetTangent(0), (P1 - P0) * 0.5f);
  EXPECT_EQ(open.GetTangent(1), (P2 - P0) * 0.5f);
  EXPECT_EQ(open.GetTangent(2), (P3 - P1) * 0.5f);
  EXPECT_EQ(open.GetTangent(3), (P3 - P2) * 0.5f);

  SimpleSpline closed = Make({P0, P1, P2, P3}, true);
  // Point 0 takes the last point as its predecessor: (P1 - P3) * 0.5 = (5, -2.5, -1).
  EXPECT_EQ(closed.GetTangent(0), (P1 - P3) * 0.5f);
  // The last point shares the first one's tangent; (P0 - P2) * 0.5 would be (-5, -2.5, 0).
  EXPECT_EQ(closed.GetTangent(3), closed.GetTangent(0));

  // First point repeated as the last: closed for the tangents, but still stops at the end.
  SimpleSpline loop = Make({P0, P1, P2, P0});
  // The predecessor is P2, not the repeated P0 at the end.
  EXPECT_EQ(loop.GetTangent(0), (P1 - P2) * 0.5f);
  EXPECT_EQ(loop.GetTangent(3), loop.GetTangent(0));
  // 0.8 * 4 = 3.2 falls in segment 3, but four points of an open curve have segments 0 to 2 only.
  EXPECT_EQ(loop.Interpolate(0.8f), P0);
  EXPECT_EQ(loop.Interpolate(3u, 0.5f), P0);
}

TEST(SimpleSpline, SegmentsFollowTheHermiteFormAndHitTheirEndsExactly) {
  SimpleSpline spline = Make({P0, P1, P2, P3});
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_EQ(spline.Interpolate(i, 0.0f), spline.GetPoint(i));
    EXPECT_EQ(spline.Interpolate(i, 1.0f), spline.GetPoint(i + 1));
    for (float t : {0.1f, 0.5f, 0.9f}) {
      ExpectNear(spline.Interpolate(i, t),
                 Hermite(spline.GetPoint(i), spline.GetPoint(i + 1), spline.GetTangent(i),
                         spline.GetTangent(i + 1), t));
    }
  }
  // The global parameter: four parts, one per point.
  ExpectNear(spline.Interpolate(0.375f), spline.Interpolate(1u, 0.5f));
  // Past the last point of an open curve: the last point.
  EXPECT_EQ(spline.Interpolate(7u, 0.5f), P3);
}

TEST(SimpleSpline, ClosedCurveRunsBackToItsStart) {
  SimpleSpline spline = Make({P0, P1, P2, P3}, true);
  EXPECT_EQ(spline.Interpolate(3u, 1.0f), P0);
  ExpectNear(spline.Interpolate(3u, 0.5f),
             Hermite(P3, P0, spline.GetTangent(3), spline.GetTangent(0), 0.5f));
  // 0.875 * 4 = 3.5: halfway along the closing segment from P3 to P0.
  ExpectNear(spline.Interpolate(0.875f), spline.Interpolate(3u, 0.5f));
  // Segment indices past the end wrap round.
  ExpectNear(spline.Interpolate(5u, 0.5f), spline.Interpolate(1u, 0.5f));
  // 1.375 * 4 = 5.5, so segment 5 wraps to 1 and the local part stays 0.5.
  ExpectNear(spline.Interpolate(1.375f), spline.Interpolate(1u, 0.5f));
}

TEST(SimpleSpline, FlagsChangeNothingUntilThePointsDo) {
  SimpleSpline spline = Make({P0, P1, P2, P3});
  cl_Vector3 const openTangent = spline.GetTangent(0);
  spline.SetClosed(true);
  EXPECT_EQ(spline.GetTangent(0), openTangent);
  // Writing the same point back moves nothing, yet it recalculates the tangents, and only now does
  // the closed flag count.
  spline.UpdatePoint(2, P2);
  EXPECT_EQ(spline.GetTangent(0), (P1 - P3) * 0.5f);

  // Without automatic calculation the tangents wait for RecalcTangents; meanwhile the missing
  // ones count as zero.
  SimpleSpline manual;
  manual.SetAutoCalculate(false);
  manual.AddPoint(P0);
  manual.AddPoint(P1);
  EXPECT_EQ(manual.GetTangent(0), cl_Vector3());
  ExpectNear(manual.Interpolate(0u, 0.5f), Hermite(P0, P1, {}, {}, 0.5f));
  manual.RecalcTangents();
  EXPECT_EQ(manual.GetTangent(1), (P1 - P0) * 0.5f);

  // The tangents come along with the points; the copy needs no RecalcTangents of its own.
  SimpleSpline copy = manual;
  EXPECT_EQ(copy.GetNumPoints(), 2u);
  EXPECT_EQ(copy.GetTangent(1), manual.GetTangent(1));
  copy.Clear();
  EXPECT_EQ(copy.GetNumPoints(), 0u);
  EXPECT_EQ(copy.Interpolate(0.5f), cl_Vector3());
}

TEST(SimpleSpline, DegenerateCurvesStaySafe) {
  SimpleSpline single = Make({P2}, true);  // closed, one point, no tangents
  EXPECT_EQ(single.Interpolate(0.5f), P2);
  EXPECT_EQ(single.GetPoint(4), cl_Vector3());
  EXPECT_EQ(single.GetTangent(4), cl_Vector3());
  SimpleSpline spline = Make({P0, P1});
  spline.UpdatePoint(5, P3);  // out of range: nothing changes
  EXPECT_EQ(spline.GetNumPoints(), 2u);
  // Parameters below 0 are held at the first point.
  EXPECT_EQ(spline.Interpolate(-3.0f), P0);
}

TEST(SimpleSpline, MatrixAndVectorArithmetic) {
  using M = SimpleSpline::Matrix4;
  using V = SimpleSpline::Vector4;
  M const a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  M const identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_EQ(a * identity, a);
  EXPECT_EQ(identity.concatenate(a), a);
  M const product = a * a.transpose();
  EXPECT_EQ(product[0][0], 30.0f);   // 1 + 4 + 9 + 16
  EXPECT_EQ(product[1][2], 278.0f);  // 5*9 + 6*10 + 7*11 + 8*12
  // Indices are row, then column: element [0][3] of the transpose is a[3][0].
  EXPECT_EQ(a.transpose()[0][3], 13.0f);
  EXPECT_EQ((a + a)[3][3], 32.0f);
  EXPECT_EQ((a - a), a * 0.0f);
  EXPECT_NE(a, identity);
  int const ints[4] = {1, 0, 0, 1};
  // The vector multiplies from the left as a row, so this adds rows 0 and 3: 1 + 13, 2 + 14, 3 +
  // 15, 4 + 16.
  EXPECT_EQ(V(ints) * a, V(14, 16, 18, 20));
  EXPECT_NE(V(1, 2, 3, 4), V(1, 2, 3, 5));
}
