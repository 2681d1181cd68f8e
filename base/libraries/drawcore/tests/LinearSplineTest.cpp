/*
 * Checks interpolation on open and closed paths, then node lookup and length as a path grows from
 * no nodes to three, and last the factory that keeps splines by name. The expected values fit t
 * scaled by the node count: the whole part picks a node, the fraction the way to the next. A
 * closed path adds a segment from the last node to the first.
 */
#include <gtest/gtest.h>

#include "drawcore/Spline.h"

using yarvo::drawcore::cl_LinearSpline;
using yarvo::drawcore::cl_SplineFactory;
using yarvo::drawcore::i_Spline;
using yarvo::services::cl_Vector3;

namespace {

// The auxiliary vectors are fixed and nonzero so that reading a node back can show they were kept.
void AddX(i_Spline& spline, float x) {
  i_Spline::st_SplineNode node{cl_Vector3(x, 0, 0), cl_Vector3(1, 2, 3), cl_Vector3(4, 5, 6)};
  spline.AddNode(node);
}

}  // namespace

TEST(LinearSpline, TwoNodesOpenAndClosed) {
  cl_LinearSpline spline("graph");
  EXPECT_EQ(spline.GetType(), i_Spline::EN_SPLINE_LINEAR);
  EXPECT_STREQ(spline.GetName().GetBuffer(), "graph");
  AddX(spline, 0);
  AddX(spline, 10);
  struct st_Case {
    bool closed;
    float t;
    float x;
  };
  // With two nodes, t 0.75 gives 1.5: open, that lies past the last node and holds at 10; closed,
  // it is halfway from 10 back to 0, so 5.
  st_Case const cases[] =
      {
          {false, 0.25f, 5}, {false, 0.75f, 10}, {false, 2.0f, 10}, {false, -1.0f, 0},
          {true, 0.75f, 5},  {true, 1.25f, 5},   {true, 0.25f, 5},  {true, 0.5f, 10},
          {true, -1.0f, 10},  // a negative whole number wraps to 1: the last node
          {true, -0.75f, 5},
      };
  for (st_Case const& c : cases) {
    spline.SetClosed(c.closed);
    EXPECT_FLOAT_EQ(spline.Interpolate(c.t, false).x, c.x) << c.closed << " " << c.t;
  }
}

TEST(LinearSpline, NodesNumbersAndLength) {
  cl_LinearSpline spline("nodes");
  int from = -1, to = -1;
  cl_Vector3 a(7, 7, 7), b(7, 7, 7);
  EXPECT_EQ(spline.Interpolate(0.5f, false), cl_Vector3());
  EXPECT_FALSE(spline.GetNodeNumbers(0.5f, from, to));
  EXPECT_FALSE(spline.GetNodePositions(0.5f, a, b));
  // A failed query must leave the caller's vectors as they were.
  EXPECT_EQ(a, cl_Vector3(7, 7, 7));
  EXPECT_EQ(spline.GetLenght(), 0.0f);

  AddX(spline, 3);
  EXPECT_EQ(spline.Interpolate(0.7f, false), cl_Vector3(3, 0, 0));
  EXPECT_TRUE(spline.GetNodeNumbers(0.7f, from, to));
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 0);

  AddX(spline, 6);
  i_Spline::st_SplineNode node{cl_Vector3(6, 4, 0), {}, {}};
  EXPECT_EQ(spline.AddNode(node), 2);
  EXPECT_EQ(spline.GetNodeCount(), 3);
  EXPECT_EQ(spline.GetNode(0).m_Aux2, cl_Vector3(4, 5, 6));
  // An index past either end gives zero vectors rather than failing.
  EXPECT_EQ(spline.GetNode(3).m_Pos, cl_Vector3());
  EXPECT_EQ(spline.GetNode(-1).m_Aux1, cl_Vector3());

  // 0.5 times three nodes is 1.5, between nodes 1 and 2.
  EXPECT_TRUE(spline.GetNodeNumbers(0.5f, from, to));
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 2);
  EXPECT_FALSE(spline.GetNodeNumbers(0.9f, from, to));  // at the last node
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 2);
  EXPECT_TRUE(spline.GetNodePositions(0.1f, a, b));
  EXPECT_EQ(a, cl_Vector3(3, 0, 0));
  EXPECT_EQ(b, cl_Vector3(6, 0, 0));

  EXPECT_FLOAT_EQ(spline.GetLenght(), 3 + 4);
  spline.SetClosed(true);
  EXPECT_TRUE(spline.IsClosed());
  // The closing segment from (6, 4, 0) to (3, 0, 0) has length 5.
  EXPECT_FLOAT_EQ(spline.GetLenght(), 3 + 4 + 5);
  spline.DeleteAllPathNodes();
  EXPECT_EQ(spline.GetNodeCount(), 0);
}

TEST(SplineFactory, NamesOneSplineEach) {
  i_Spline* first = cl_SplineFactory::CreateSpline(i_Spline::EN_SPLINE_LINEAR, "prices");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->NameOfClass(), "cl_LinearSpline");
  EXPECT_EQ(cl_SplineFactory::CreateSpline(i_Spline::EN_SPLINE_LINEAR, "prices"), first);
  // For a name already taken the type is ignored; for a new name EN_SPLINE_NONE registers nothing.
  EXPECT_EQ(cl_SplineFactory::CreateSpline(i_Spline::EN_SPLINE_NONE, "prices"), first);
  EXPECT_EQ(cl_SplineFactory::GetSpline("prices"), first);
  EXPECT_EQ(cl_SplineFactory::CreateSpline(i_Spline::EN_SPLINE_NONE, "other"), nullptr);
  EXPECT_EQ(cl_SplineFactory::GetSpline("other"), nullptr);
  EXPECT_EQ(cl_SplineFactory::GetSpline("never made"), nullptr);
  cl_SplineFactory::CleanUp();
  EXPECT_EQ(cl_SplineFactory::GetSpline("prices"), nullptr);
}
