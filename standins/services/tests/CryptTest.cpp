// The text-resource cipher: its exact keystream, the round trip, and the checksum that tells a
// wrong seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/Crypt.h"

using namespace yarvo::services;

namespace {

// Runs one pass over a fresh cl_Crypt, since an object allows only one, and returns the resulting
// bytes. The checksum is fetched after the pass.
std::vector<unsigned char> Cipher(std::string const& text, uint32_t seed, bool encode,
                                  uint32_t* checkSum = nullptr) {
  cl_Crypt crypt(reinterpret_cast<unsigned char const*>(text.data()),
                 static_cast<int>(text.size()));
  crypt.SetRandomSeed(seed);
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(encode ? crypt.Encode() : crypt.Decode());
  if (checkSum) *checkSum = crypt.GetCheckSum();
  return std::vector<unsigned char>(crypt.GetBuffer(), crypt.GetBuffer() + crypt.GetBufferSize());
}

std::string AsText(std::vector<unsigned char> const& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The key byte is the top byte of each state and is combined by XOR: 61^00=61, 62^04=66, 63^9d=FE.
TEST(Crypt, GoldenBytes) {
  uint32_t crc = 0;
  // Seed 1: the states 0x00042021, 0x04080601 and 0x9dcca8c5 give the key bytes 00 04 9d.
  EXPECT_EQ(Cipher("abc", 1, true, &crc), (std::vector<unsigned char>{0x61, 0x66, 0xFE}));
  // The checksum is that of the plain text, although the buffer holds the encoded bytes by then.
  EXPECT_EQ(crc, 0x352441C2u) << "CRC-32 of \"abc\"";
  // Seed 0 runs from 0x6D2B79F5.
  EXPECT_EQ(Cipher("abc", 0, true), (std::vector<unsigned char>{0x21, 0xF3, 0xFF}));
}

TEST(Crypt, RoundTripAndAWrongSeedFailsTheCheckSum) {
  std::string plain = "MENU\n\tFILE \"File\";\n";
  // The cast wraps after 255, so each byte value occurs, NUL included.
  for (int i = 0; i < 300; ++i) plain += static_cast<char>(i);
  uint32_t encodedCrc = 0, decodedCrc = 0, wrongCrc = 0;
  std::string cipher = AsText(Cipher(plain, 0xC0FFEE, true, &encodedCrc));
  EXPECT_NE(cipher, plain);
  EXPECT_EQ(cipher.size(), plain.size());
  EXPECT_EQ(AsText(Cipher(cipher, 0xC0FFEE, false, &decodedCrc)), plain);
  EXPECT_EQ(decodedCrc, encodedCrc);
  // A seed one bit off still lets Decode return true; only the checksum shows that the text is
  // wrong.
  EXPECT_NE(AsText(Cipher(cipher, 0xC0FFEF, false, &wrongCrc)), plain);
  EXPECT_NE(wrongCrc, encodedCrc);
}

TEST(Crypt, RefusesWithoutASeedAndWhenDone) {
  unsigned char const bytes[] = {1, 2, 3};
  cl_Crypt crypt(bytes, 3);
  EXPECT_FALSE(crypt.Decode());
  EXPECT_FALSE(crypt.Encode());
  EXPECT_EQ(crypt.GetBuffer()[0], 1) << "nothing changed";
  crypt.SetRandomSeed(7);
  EXPECT_TRUE(crypt.Decode());
  EXPECT_FALSE(crypt.Decode());
  EXPECT_FALSE(crypt.Encode());

  // A null pointer counts as no data whatever the size says, and the CRC-32 of no bytes is 0.
  cl_Crypt empty(nullptr, 5);
  empty.SetRandomSeed(1);
  EXPECT_TRUE(empty.Decode());
  EXPECT_EQ(empty.GetBufferSize(), 0);
  EXPECT_EQ(empty.GetCheckSum(), 0u);
}
