/*
 * Keeps pushed sound in a ring whose frames are numbered from the first one ever pushed; frame n
 * lies in slot n % m_Capacity. The order m_Base <= m_Read <= m_Format.frames holds throughout:
 * Push moves the last, Read and Seek the middle, Release the first. Reading alone makes no room.
 * With capacity 100, base 30 and 120 frames pushed, 10 more fit, the first in slot 20.
 */
#include <algorithm>

#include "Decoder.h"

namespace yarvo::platform::audio {

cl_PcmQueue::cl_PcmQueue(int rate, int channels, std::uint64_t capacityFrames)
    : m_Samples(static_cast<std::size_t>(capacityFrames) * static_cast<std::size_t>(channels)),
      m_Capacity(capacityFrames) {
  m_Format.rate = rate;
  m_Format.channels = channels;
}

long cl_PcmQueue::Read(std::int16_t* out, std::size_t frames) {
  std::size_t const channels = static_cast<std::size_t>(m_Format.channels);
  std::uint64_t const count = std::min<std::uint64_t>(frames, Available());
  for (std::uint64_t i = 0; i < count; ++i, ++m_Read) {
    std::size_t const slot = static_cast<std::size_t>(m_Read % m_Capacity) * channels;
    std::copy_n(m_Samples.data() + slot, channels, out + i * channels);
  }
  return static_cast<long>(count);
}

bool cl_PcmQueue::Seek(std::uint64_t frame) {
  // The end itself is a valid place: nothing waits there yet.
  if (frame < m_Base || frame > m_Format.frames) {
    m_Error = "pushed sound before the frames still kept cannot be played again";
    return false;
  }
  m_Read = frame;
  return true;
}

std::uint64_t cl_PcmQueue::Room() const {
  return m_Ended ? 0 : m_Capacity - (m_Format.frames - m_Base);
}

std::size_t cl_PcmQueue::Push(std::int16_t const* pcm, std::size_t frames) {
  std::size_t const channels = static_cast<std::size_t>(m_Format.channels);
  std::uint64_t const count = std::min<std::uint64_t>(frames, Room());
  for (std::uint64_t i = 0; i < count; ++i, ++m_Format.frames) {
    std::size_t const slot = static_cast<std::size_t>(m_Format.frames % m_Capacity) * channels;
    std::copy_n(pcm + i * channels, channels, m_Samples.data() + slot);
  }
  return static_cast<std::size_t>(count);
}

void cl_PcmQueue::Release(std::uint64_t frame) {
  // The base can neither go back nor pass what was pushed, and reading must not start among
  // forgotten frames.
  m_Base = std::clamp(frame, m_Base, m_Format.frames);
  m_Read = std::max(m_Read, m_Base);
}

}  // namespace yarvo::platform::audio
