// The cipher of enciphered text resources: an xorshift keystream XORed over the bytes, with a
// CRC-32 of the plain bytes to tell a right seed from a wrong one. It hides shipped texts from a
// casual look; it protects nothing. There is no built-in seed: the text system takes it from
// the setting GUI/TextResourceSeed and never logs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yarvo::services {

class cl_Crypt {
 public:
  // Copies the bytes.
  cl_Crypt(unsigned char const* data, int size);

  // Required before Decode or Encode. Seed 0 runs the keystream from 0x6D2B79F5.
  void SetRandomSeed(uint32_t seed);
  // XOR the buffer with the keystream, once: false without a seed or when already done.
  bool Decode();
  bool Encode();
  // CRC-32 (zlib's) of the plain bytes: the result of Decode, the input of Encode; 0 before.
  uint32_t GetCheckSum() const { return m_CheckSum; }
  unsigned char const* GetBuffer() const { return m_Buffer.data(); }
  // Always the input's size.
  int GetBufferSize() const { return static_cast<int>(m_Buffer.size()); }

  // The container of an enciphered text, as text resources are shipped and tools/textcrypt
  // writes them: the marker 0xFFFFFFFF, the CRC-32 of the plain text, then the enciphered text;
  // the two words little-endian.
  static constexpr uint32_t ms_ContainerMarker = 0xFFFFFFFFu;
  static constexpr int ms_ContainerHeaderBytes = 8;
  // The marker and at least one byte of text.
  static bool IsContainer(unsigned char const* data, std::size_t size);
  // The container of `plain`; false for an empty or oversized text.
  static bool WriteContainer(unsigned char const* plain, std::size_t size, uint32_t seed,
                             std::vector<unsigned char>& out);
  // The plain text of a container; false when the bytes are none or the checksum does not match
  // (a wrong seed or a damaged file), `plain` then empty.
  static bool ReadContainer(unsigned char const* data, std::size_t size, uint32_t seed,
                            std::vector<unsigned char>& plain);

 private:
  void Apply();

  std::vector<unsigned char> m_Buffer;
  uint32_t m_Seed = 0;
  uint32_t m_CheckSum = 0;
  bool m_HasSeed = false;
  bool m_Done = false;
};

}  // namespace yarvo::services
