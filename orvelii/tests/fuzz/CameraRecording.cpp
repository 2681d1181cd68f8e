// "CameraPos.dat" may be any file in the write root: whatever its bytes, reading them as a
// camera recording must never crash, hang or allocate what the bytes cannot hold.
#include <cstddef>
#include <cstdint>

#include "orvelii/CameraRecording.h"

namespace {
volatile std::size_t g_Sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > (1u << 20)) return 0;
  yarvo::orvelii::st_CameraRecording recording;
  yarvo::orvelii::ReadCameraRecording(data, size, recording);
  std::size_t total = recording.m_CameraFrames.size() + recording.m_PhysicsFrames.size();
  for (auto const& input : recording.m_Inputs)
    total += input.m_Identifier.size() + input.m_InputID.size();
  g_Sink = g_Sink + total;
  return 0;
}
