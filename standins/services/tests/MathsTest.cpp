// The algebra of the maths types and the one rotation convention of the system.
#include <gtest/gtest.h>

#include <cmath>

#include "services/Maths.h"
#include "services/MemStream.h"

using yarvo::services::AreasOverlapping;
using yarvo::services::cl_Matrix3x4;
using yarvo::services::cl_Quaternion;
using yarvo::services::cl_Vector3;
using yarvo::services::PointInArea;

namespace {

// Checks vectors, matrices, quaternions and ground areas against fixed values and against one
// another, with angles in degrees. A small table pins down the rotations about single axes;
// combined rotations are then compared with those applied step by step, and quaternions with the
// matrices they should equal. Results that pass through trigonometry are compared by the
// ExpectNear helpers within a tolerance, while simple numbers and copied bits are compared
// exactly.
void ExpectNear(cl_Vector3 const& actual, cl_Vector3 const& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Covers all twelve entries, four rows of three, and names the row and column that differ.
void ExpectNear(cl_Matrix3x4 const& a, cl_Matrix3x4 const& b, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
}

}  // namespace

TEST(Maths, ElementaryRotationsFollowTheTable) {
  struct st_Case {
    char axis;
    cl_Vector3 in, out;  // turned by 90 degrees
  } const cases[] = {
      {'x', {0, 1, 0}, {0, 0, 1}}, {'x', {0, 0, 1}, {0, -1, 0}}, {'y', {1, 0, 0}, {0, 0, -1}},
      {'y', {0, 0, 1}, {1, 0, 0}}, {'z', {1, 0, 0}, {0, 1, 0}},  {'z', {0, 1, 0}, {-1, 0, 0}},
  };
  for (auto const& c : cases) {
    cl_Matrix3x4 m;
    // Set before the rotation to show that RotateX, RotateY and RotateZ replace the whole matrix.
    // Code that wants both must rotate first and set the translation afterwards.
    m.SetTranslation({5, 6, 7});
    if (c.axis == 'x') m.RotateX(90);
    if (c.axis == 'y') m.RotateY(90);
    if (c.axis == 'z') m.RotateZ(90);
    EXPECT_EQ(m.GetTranslation(), cl_Vector3(0, 0, 0)) << "a rotation clears the translation";
    ExpectNear(m.TransformNoTranslate(c.in), c.out);
  }
}

TEST(Maths, HeadingAndPitchConventions) {
  cl_Vector3 forward(0, 0, 1);
  forward.RotateY(90);
  ExpectNear(forward, {1, 0, 0});  // heading 90 looks along +x
  cl_Vector3 look(0, 0, 1);
  // The components are pitch, heading and roll. A pitch of 30 takes (0, 0, 1) to about (0, -0.5,
  // 0.87).
  look.Rotate({30, 0, 0});
  EXPECT_LT(look.y, 0.0f);  // positive pitch looks down
  cl_Matrix3x4 heading;
  heading.RotateY(30);
  // Row 2 is where +z ends up: for a heading of 30 that is (sin 30, 0, cos 30), about (0.5, 0,
  // 0.87).
  ExpectNear({heading.m[2][0], heading.m[2][1], heading.m[2][2]},
             {yarvo::services::dm::Sin(30 * yarvo::services::kDegToRad), 0,
              yarvo::services::dm::Cos(30 * yarvo::services::kDegToRad)});
}

TEST(Maths, EulerAnglesTurnForwardIntoTheDirection) {
  cl_Vector3 const directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, -1, 1}, {3, 4, -5}, {0, 0, -2}};
  for (cl_Vector3 const& d : directions) {
    float pitch, heading, roll;
    d.GetEulerAngles(pitch, heading, roll);
    // Headings are wrapped into 0 to 360 with 360 left out, so (-1, 0, 0) gives 270 and not -90.
    EXPECT_GE(heading, 0.0f);
    EXPECT_LT(heading, 360.0f);
    EXPECT_EQ(roll, 0.0f);
    cl_Matrix3x4 m;
    m.RotateZXY(pitch, heading, 0);
    // Normalize works in place, so a copy is scaled. The rotated forward vector has length 1,
    // while directions such as (3, 4, -5) do not.
    cl_Vector3 unit = d;
    unit.Normalize();
    ExpectNear(m.TransformNoTranslate({0, 0, 1}), unit);
  }
  // Start at 1 so that the zeros must come from the call: a zero vector has no direction and
  // yields zero for the three angles.
  float pitch = 1, heading = 1, roll = 1;
  cl_Vector3().GetEulerAngles(pitch, heading, roll);
  EXPECT_EQ(pitch + heading + roll, 0.0f);
  EXPECT_NEAR(cl_Vector3(-1, 0, 0).GetEulerAngleY(), 270.0f, 1e-4f);
}

TEST(Maths, RotateZXYRollsThenPitchesThenTurns) {
  cl_Matrix3x4 rx, ry, rz, zxy;
  rx.RotateX(20);
  ry.RotateY(50);
  rz.RotateZ(-35);
  zxy.RotateZXY(20, 50, -35);
  cl_Vector3 v(1, 2, 3);
  // Reads from the inside out: roll about z, pitch about x, heading about y. The arguments of
  // RotateZXY come in another order, pitch, heading, roll.
  cl_Vector3 stepwise = ry.Transform(rx.Transform(rz.Transform(v)));
  ExpectNear(zxy.Transform(v), stepwise);
  cl_Vector3 rotated = v;
  rotated.Rotate({20, 50, -35});
  ExpectNear(rotated, stepwise);
  cl_Matrix3x4 xyz;
  // Takes the same argument order as RotateZXY but applies x first, then y, then z.
  xyz.RotateXYZ(20, 50, -35);
  ExpectNear(xyz.Transform(v), rz.Transform(ry.Transform(rx.Transform(v))));
}

TEST(Maths, ProductAppliesThisFirstAndInvertUndoesARigidTransform) {
  cl_Matrix3x4 a, b;
  a.RotateY(40);
  a.SetTranslation({1, 2, 3});
  b.RotateX(-25);
  b.SetTranslation({-4, 0, 9});
  cl_Vector3 v(0.5f, -1, 2);
  // In a * b the left matrix acts first, so swapping the factors would change the result.
  ExpectNear((a * b).Transform(v), b.Transform(a.Transform(v)));
  cl_Matrix3x4 c = a;
  c *= b;
  ExpectNear(c, a * b);
  cl_Matrix3x4 inverse = c;
  inverse.Invert();
  ExpectNear(inverse.Transform(c.Transform(v)), v);
  // A default matrix is the identity, which makes it the expected product of a transform and its
  // inverse.
  ExpectNear(c * inverse, cl_Matrix3x4());
}

TEST(Maths, MatrixEntriesVectorsAndWeights) {
  cl_Matrix3x4 m;
  m.SetVectors({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  cl_Vector3 x, y, z;
  m.GetVectors(x, y, z);
  EXPECT_EQ(y, cl_Vector3(4, 5, 6));
  // SetVectors fills rows 0 to 2, so row 2, column 1 is the 8 of (7, 8, 9). Indices outside the
  // matrix, as in the next two checks, read as 0.
  EXPECT_EQ(m.GetEntry(2, 1), 8.0f);
  EXPECT_EQ(m.GetEntry(4, 0), 0.0f);
  EXPECT_EQ(m.GetEntry(0, -1), 0.0f);
  m.Transpose3x3();
  EXPECT_EQ(m.GetEntry(1, 2), 8.0f);
  cl_Matrix3x4 sum;
  // Adds onto the identity that sum starts as: entry (0,0) is 1 + 0.5 * 1 = 1.5, and entry (2,1)
  // is 0 + 0.5 * 6 = 3, with m already transposed.
  sum.AddWeighted(m, 0.5f);
  EXPECT_EQ(sum.GetEntry(0, 0), 1.5f);
  EXPECT_EQ(sum.GetEntry(2, 1), 3.0f);
}

TEST(Maths, VectorEdgeRules) {
  cl_Vector3 zero;
  EXPECT_FALSE(zero.Normalize());
  EXPECT_EQ(zero, cl_Vector3());
  cl_Vector3 v(3, 0, 4);
  EXPECT_EQ(v.Scalar(), 5.0f);
  // The argument is the wanted length, and a negative one reverses the direction: (3, 0, 4) / 5 *
  // -10 = (-6, 0, -8).
  EXPECT_TRUE(v.Normalize(-10));
  ExpectNear(v, {-6, 0, -8});
  // Division by zero yields the zero vector instead of infinities.
  EXPECT_EQ(cl_Vector3(1, 2, 3) / 0.0f, cl_Vector3());
  EXPECT_EQ(cl_Vector3(1, 0, 0).Cross({0, 1, 0}), cl_Vector3(0, 0, 1));
  EXPECT_NE(cl_Vector3(1, 2, 3), cl_Vector3(1, 2, 3.0001f));
}

TEST(Maths, QuaternionsAgreeWithMatrices) {
  cl_Quaternion qx, qy;
  qx.SetAngleAxis(35, {1, 0, 0});
  // The axis has length 2 on purpose: SetAngleAxis must accept axes that are not unit vectors.
  qy.SetAngleAxis(-70, {0, 2, 0});
  cl_Matrix3x4 mx, my, fromQ;
  mx.RotateX(35);
  my.RotateY(-70);
  qx.GetRotation(fromQ);
  ExpectNear(fromQ, mx);
  (qx * qy).GetRotation(fromQ);
  // Quaternion products follow the matrix order, left factor first.
  ExpectNear(fromQ, mx * my);

  cl_Matrix3x4 any;
  any.RotateZXY(10, 200, 33);
  cl_Quaternion q;
  q.SetRotation(any);
  q.GetRotation(fromQ);
  ExpectNear(fromQ, any);

  cl_Quaternion none;
  none.SetAngleAxis(45, {0, 0, 0});
  // A zero axis defines no rotation, so the 45 degrees are ignored and w is 1, as in the identity.
  EXPECT_EQ(none.w, 1.0f);
}

TEST(Maths, SlerpTakesTheShorterArc) {
  cl_Quaternion a, b;
  a.SetAngleAxis(10, {0, 1, 0});
  b.SetAngleAxis(90, {0, 1, 0});
  cl_Quaternion half = a.Slerp(b, 0.5f), expected;
  expected.SetAngleAxis(50, {0, 1, 0});
  // Halfway from 10 to 90 degrees is 50. A quaternion and its negative are the same rotation, so
  // the dot product may be near 1 or -1.
  EXPECT_NEAR(std::fabs(half.Dot(expected)), 1.0f, 1e-6f);
  cl_Quaternion flipped(-b.x, -b.y, -b.z, -b.w);  // the same rotation, other sign
  EXPECT_NEAR(std::fabs(a.Slerp(flipped, 0.5f).Dot(expected)), 1.0f, 1e-6f);
  cl_Quaternion nearly;
  // The angle between the two is almost 0, where the usual slerp formula would divide by a sine
  // close to 0.
  nearly.SetAngleAxis(10.001f, {0, 1, 0});
  EXPECT_NEAR(std::fabs(a.Slerp(nearly, 0.5f).Dot(a)), 1.0f, 1e-6f);
}

TEST(Maths, AreasOnTheGround) {
  // Heights play no part: one corner lies at y = 5, and the first point at y = 100 is still
  // inside.
  std::vector<cl_Vector3> square = {{0, 5, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  struct st_Case {
    cl_Vector3 point;
    bool inside;
  } const points[] = {{{5, 100, 5}, true},
                      {{10, 0, 5}, true},
                      {{0, 0, 0}, true},
                      {{10.01f, 0, 5}, false},
                      {{-1, 0, -1}, false}};
  for (auto const& c : points) EXPECT_EQ(PointInArea(square, c.point), c.inside);
  // Two corners enclose nothing, so even a point on one of them is outside.
  EXPECT_FALSE(PointInArea({{0, 0, 0}, {1, 0, 1}}, {0, 0, 0}));

  std::vector<cl_Vector3> touching = {{10, 0, 0}, {20, 0, 0}, {20, 0, 10}, {10, 0, 10}};
  std::vector<cl_Vector3> corner = {{10, 0, 10}, {20, 0, 10}, {20, 0, 20}, {10, 0, 20}};
  std::vector<cl_Vector3> crossing = {{9, 0, 2}, {20, 0, 2}, {20, 0, 8}, {9, 0, 8}};
  std::vector<cl_Vector3> diamond = {{15, 0, 5}, {20, 0, 10}, {15, 0, 15}, {10.5f, 0, 10}};
  // Sharing a border is no overlap, although PointInArea counts the border as inside. The first
  // neighbour shares the edge x = 10, the second just the corner (10, 10).
  EXPECT_FALSE(AreasOverlapping(square, touching));
  EXPECT_FALSE(AreasOverlapping(square, corner));
  // Reaches into the square from x = 9 to 10, which is enough to overlap.
  EXPECT_TRUE(AreasOverlapping(square, crossing));
  EXPECT_FALSE(AreasOverlapping(square, diamond));
  EXPECT_FALSE(AreasOverlapping(square, {{0, 0, 0}, {1, 0, 1}}));
}

TEST(Maths, VectorsAndMatricesTravelAsLittleEndianFloats) {
  yarvo::services::cl_MemStream out;
  cl_Vector3(1.0f, -2.0f, 0.5f).Save(out);
  cl_Matrix3x4 m;
  m.RotateY(90);
  m.SetTranslation({3, 4, 5});
  m.Save(out);
  // Three floats for the vector and twelve for the matrix, four bytes each.
  ASSERT_EQ(out.GetSize(), 12 + 48);
  unsigned char const expected[] = {
      0x00, 0x00, 0x80, 0x3F,  // x 1.0
      0x00, 0x00, 0x00, 0xC0,  // y -2.0
      0x00, 0x00, 0x00, 0x3F,  // z 0.5
  };
  EXPECT_EQ(std::vector<unsigned char>(out.GetData(), out.GetData() + 12),
            std::vector<unsigned char>(expected, expected + 12));
  yarvo::services::cl_MemStream in(out.GetData(), out.GetSize());
  cl_Vector3 v;
  cl_Matrix3x4 back;
  v.Load(in);
  back.Load(in);
  EXPECT_EQ(v, cl_Vector3(1.0f, -2.0f, 0.5f));
  // Exact comparison works because the float bits travel unchanged, rounding errors of the
  // rotation included.
  EXPECT_EQ(back, m);
}
