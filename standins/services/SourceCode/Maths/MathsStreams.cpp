// The saved forms of the maths values: their floats in order, in the stream's encoding.
#include "kernel/DataStream.h"
#include "services/Maths.h"

namespace yarvo::services {

namespace {

// Reads `count` floats; all or nothing (a failed read moves the stream by less than 4 bytes).
bool ReadFloats(kernel::i_DataStream& stream, float* out, int count) {
  int start = stream.Tell();
  float values[12];
  for (int i = 0; i < count; ++i) stream >> values[i];
  if (stream.Tell() != start + 4 * count) {
    stream.Seek(start);
    return false;
  }
  for (int i = 0; i < count; ++i) out[i] = values[i];
  return true;
}

}  // namespace

void cl_Vector3::Save(kernel::i_DataStream& stream) const { stream << x << y << z; }

bool cl_Vector3::Load(kernel::i_DataStream& stream) {
  float values[3];
  if (!ReadFloats(stream, values, 3)) return false;
  Set(values[0], values[1], values[2]);
  return true;
}

void cl_Matrix3x4::Save(kernel::i_DataStream& stream) const {
  for (auto const& row : m) stream << row[0] << row[1] << row[2];
}

bool cl_Matrix3x4::Load(kernel::i_DataStream& stream) {
  float values[12];
  if (!ReadFloats(stream, values, 12)) return false;
  for (int i = 0; i < 12; ++i) m[i / 3][i % 3] = values[i];
  return true;
}

}  // namespace yarvo::services
