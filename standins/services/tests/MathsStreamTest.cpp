// The saved forms of vectors and matrices: their floats in order, all or nothing.
#include <gtest/gtest.h>

#include "services/Maths.h"
#include "services/MemStream.h"

using namespace yarvo::services;

namespace {

// Saves a vector and a matrix back to back into one stream, compares the vector's bytes with fixed
// ones, loads both in the same order, and then repeats the load on a stream one byte short.
TEST(MathsStream, VectorAndMatrixRoundTripAndRefuseShortStreams) {
  cl_MemStream out;
  cl_Vector3(1.0f, -2.0f, 0.5f).Save(out);
  std::vector<unsigned char> const golden = {
      0x00, 0x00, 0x80, 0x3F,  // x 1.0
      0x00, 0x00, 0x00, 0xC0,  // y -2.0
      0x00, 0x00, 0x00, 0x3F,  // z 0.5
  };
  EXPECT_EQ(std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetSize()), golden);
  cl_Matrix3x4 matrix;
  matrix.RotateZXY(10, 20, 30);
  matrix.SetTranslation(cl_Vector3(4, 5, 6));
  matrix.Save(out);

  cl_MemStream in(out.GetData(), out.GetSize());
  cl_Vector3 vector;
  cl_Matrix3x4 loaded;
  ASSERT_TRUE(vector.Load(in));
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_EQ(vector, cl_Vector3(1.0f, -2.0f, 0.5f));
  EXPECT_EQ(loaded, matrix);

  // The vector's 12 bytes are intact, so it loads. The matrix needs 48 and finds 47: Load fails,
  // leaves its target as it was and the position at 12.
  cl_MemStream cut(out.GetData(), out.GetSize() - 1);
  cl_Matrix3x4 kept;
  ASSERT_TRUE(vector.Load(cut));
  EXPECT_FALSE(kept.Load(cut));
  EXPECT_EQ(kept, cl_Matrix3x4());
  EXPECT_EQ(cut.Tell(), 12);
}

}  // namespace
