// The cipher of enciphered text resources: an xorshift keystream XORed over the bytes, with a
// CRC-32 of the plain bytes to tell a right seed from a wrong one. It hides shipped texts from a
// casual look; it protects nothing. There is no built-in seed: the text system takes it from
// the setting GUI/TextResourceSeed and never logs it.
#pragma once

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

 private:
  void Apply();

  std::vector<unsigned char> m_Buffer;
  uint32_t m_Seed = 0;
  uint32_t m_CheckSum = 0;
  bool m_HasSeed = false;
  bool m_Done = false;
};

}  // namespace yarvo::services
