/*
 * Checks the little-endian put, get and append helpers by pinning the exact bytes in memory and
 * then reading the value back, so an error made the same way in both directions still shows. The
 * first test reuses one eight-byte buffer, and some of its checks depend on what an earlier write
 * left there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/ByteOrder.h"

namespace os = yarvo::platform::os;

TEST(ByteOrder, PutsLowByteFirstAndReadsItBack) {
  unsigned char bytes[8] = {};
  os::PutLE32(bytes, 0x12345678u);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4),
            (std::vector<unsigned char>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(os::GetLE32(bytes), 0x12345678u);

  os::PutLE16(bytes, 0xBEEF);
  EXPECT_EQ(bytes[0], 0xEF);
  EXPECT_EQ(bytes[1], 0xBE);
  EXPECT_EQ(bytes[2], 0x34);  // only two bytes written
  EXPECT_EQ(os::GetLE16(bytes), 0xBEEF);

  os::PutLE64(bytes, 0x0102030405060708ull);
  EXPECT_EQ(bytes[0], 0x08);
  EXPECT_EQ(bytes[7], 0x01);
  EXPECT_EQ(os::GetLE64(bytes), 0x0102030405060708ull);

  // Any width from 1 to 8; high bytes beyond the width are dropped.
  os::PutLE(bytes, 0xAABBCCu, 3);
  EXPECT_EQ(os::GetLE(bytes, 3), 0xAABBCCu);
  os::PutLE(bytes, 0x1FFu, 1);
  EXPECT_EQ(os::GetLE(bytes, 1), 0xFFu);
}

TEST(ByteOrder, HighBitBytesReadUnsignedWhateverTheByteType) {
  char const signedBytes[4] = {'\xFF', '\xFE', '\x80', '\x7F'};
  // The last byte, 0x7F, is the most significant. If a char were sign-extended on the way, 0xFF
  // would become 0xFFFFFFFF and spoil the bytes above it.
  EXPECT_EQ(os::GetLE32(signedBytes), 0x7F80FEFFu);
  EXPECT_EQ(os::GetLE16(signedBytes), 0xFEFFu);
  // A negative int travels as its two's-complement bits.
  unsigned char bytes[4];
  os::PutLE32(bytes, static_cast<uint32_t>(-2));
  EXPECT_EQ(static_cast<int32_t>(os::GetLE32(bytes)), -2);
}

TEST(ByteOrder, AppendsToEveryByteContainer) {
  std::string text;
  std::vector<char> chars;
  std::vector<unsigned char> bytes;
  os::AppendLE32(text, 0x80000001u);
  os::AppendLE16(chars, 0xFF00);
  os::AppendLE64(bytes, 0x8000000000000002ull);
  // The explicit length keeps the zero bytes; a plain C string would end at the first one.
  EXPECT_EQ(text, std::string("\x01\x00\x00\x80", 4));
  EXPECT_EQ(chars, (std::vector<char>{'\x00', '\xFF'}));
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(os::GetLE64(bytes.data()), 0x8000000000000002ull);
}
