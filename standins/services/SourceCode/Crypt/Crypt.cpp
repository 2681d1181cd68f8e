/*
 * Encodes and decodes a byte buffer by XOR with a xorshift stream started from a seed, and wraps
 * the result in a container of marker, checksum and encoded bytes. A cl_Crypt object copies its
 * input, needs SetRandomSeed first and works once. The checksum covers the plain bytes in both
 * directions, which lets ReadContainer detect a wrong seed or damaged data.
 */
#include "services/Crypt.h"

#include <zlib.h>

#include <climits>
#include <cstring>

#include "os/ByteOrder.h"

namespace yarvo::services {

namespace {

// Xorshift's one fixed point is 0, so seed 0 starts from another constant.
constexpr uint32_t kZeroSeedState = 0x6D2B79F5u;

uint32_t CheckSum(std::vector<unsigned char> const& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib counts in uInt; the buffer is at most INT_MAX bytes, so one call does.
  crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc);
}

}  // namespace

cl_Crypt::cl_Crypt(unsigned char const* data, int size) {
  if (data && size > 0) m_Buffer.assign(data, data + size);
}

void cl_Crypt::SetRandomSeed(uint32_t seed) {
  m_Seed = seed;
  m_HasSeed = true;
}

// XOR undoes itself, so encoding and decoding share this loop. The state moves on once per byte
// and its top 8 bits are used: seed 1 gives 0x42021 first, whose top byte is 0, so the first byte
// stays as it is.
void cl_Crypt::Apply() {
  uint32_t s = m_Seed != 0 ? m_Seed : kZeroSeedState;
  for (unsigned char& byte : m_Buffer) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    byte = static_cast<unsigned char>(byte ^ (s >> 24));
  }
  m_Done = true;
}

bool cl_Crypt::Decode() {
  // A second pass would restore the earlier bytes, so a finished object refuses.
  if (!m_HasSeed || m_Done) return false;
  Apply();
  m_CheckSum = CheckSum(m_Buffer);
  return true;
}

bool cl_Crypt::Encode() {
  if (!m_HasSeed || m_Done) return false;
  m_CheckSum = CheckSum(m_Buffer);
  Apply();
  return true;
}

bool cl_Crypt::IsContainer(unsigned char const* data, std::size_t size) {
  return data && size > static_cast<std::size_t>(ms_ContainerHeaderBytes) &&
         platform::os::GetLE32(data) == ms_ContainerMarker;
}

bool cl_Crypt::WriteContainer(unsigned char const* plain, std::size_t size, uint32_t seed,
                              std::vector<unsigned char>& out) {
  out.clear();
  if (!plain || size == 0 || size > static_cast<std::size_t>(INT_MAX - ms_ContainerHeaderBytes)) {
    return false;
  }
  cl_Crypt crypt(plain, static_cast<int>(size));
  crypt.SetRandomSeed(seed);
  if (!crypt.Encode()) return false;
  out.resize(ms_ContainerHeaderBytes + size);
  platform::os::PutLE32(out.data(), ms_ContainerMarker);
  // The marker fills bytes 0 to 3 and the checksum follows at offset 4, where ReadContainer looks
  // for it.
  platform::os::PutLE32(out.data() + 4, crypt.GetCheckSum());
  std::memcpy(out.data() + ms_ContainerHeaderBytes, crypt.GetBuffer(), size);
  return true;
}

bool cl_Crypt::ReadContainer(unsigned char const* data, std::size_t size, uint32_t seed,
                             std::vector<unsigned char>& plain) {
  plain.clear();
  if (!IsContainer(data, size) || size > static_cast<std::size_t>(INT_MAX)) return false;
  cl_Crypt crypt(data + ms_ContainerHeaderBytes, static_cast<int>(size) - ms_ContainerHeaderBytes);
  crypt.SetRandomSeed(seed);
  if (!crypt.Decode() || crypt.GetCheckSum() != platform::os::GetLE32(data + 4)) return false;
  plain.assign(crypt.GetBuffer(), crypt.GetBuffer() + crypt.GetBufferSize());
  return true;
}

}  // namespace yarvo::services
