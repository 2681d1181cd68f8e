// The debugger's message buffer: exact bytes, reads past the end, copies.
#include <gtest/gtest.h>

#include <cstring>

#include "shellkit/Message.h"

using yarvo::shellkit::CMessage;

namespace {

// Pins down the byte layout of CMessage and how its reads fail. Integers and floats take four
// little-endian bytes, strings their characters and a closing zero. Reads move one position
// forward, which a copy takes along and then advances on its own.
TEST(CMessage, WritesExactBytesAndReadsThemBack) {
  CMessage message;
  EXPECT_EQ(message.GetBuffer(), nullptr);
  message.WriteInt(7);
  message.WriteString("abc");
  message.WriteFloat(0.5f);
  unsigned char const expected[] = {
      0x07, 0x00, 0x00, 0x00,  // int 7
      0x61, 0x62, 0x63, 0x00,  // "abc" and its zero
      0x00, 0x00, 0x00, 0x3F,  // float 0.5
  };
  ASSERT_EQ(message.GetSize(), 12);
  EXPECT_EQ(std::memcmp(message.GetBuffer(), expected, sizeof(expected)), 0);

  EXPECT_EQ(message.ReadInt(), 7);
  CMessage copy(message);
  EXPECT_STREQ(message.ReadString(), "abc");
  EXPECT_EQ(message.ReadFloat(), 0.5f);
  EXPECT_EQ(message.ReadInt(), 0);
  EXPECT_EQ(message.ReadString(), nullptr);
  // The copy continues at byte 4.
  EXPECT_STREQ(copy.ReadString(), "abc");
}

TEST(CMessage, ShortReadsFailWithoutLosingBytes) {
  CMessage nullString;
  nullString.WriteString(nullptr);
  EXPECT_EQ(nullString.GetSize(), 1);
  EXPECT_STREQ(nullString.ReadString(), "");

  CMessage unterminated;
  unterminated.WriteInt(0x6261);  // 61 62 00 00
  // Cutting to two bytes leaves "ab" without its zero, so there is no whole string, and too little
  // for an integer.
  unterminated.Resize(2);
  EXPECT_EQ(unterminated.ReadString(), nullptr);
  EXPECT_EQ(unterminated.ReadInt(), 0);

  CMessage three;
  three.WriteString("xy");
  // Three bytes are too few for an integer: the read answers 0 and leaves the position, so the
  // string is still whole.
  EXPECT_EQ(three.ReadInt(), 0);
  EXPECT_STREQ(three.ReadString(), "xy");

  three.Resize(8);
  EXPECT_EQ(three.GetSize(), 8);
  EXPECT_EQ(static_cast<char const*>(three.GetBuffer())[0], 'x');
  EXPECT_EQ(static_cast<char const*>(three.GetBuffer())[7], 0);
  three.Resize(0);
  EXPECT_EQ(three.GetSize(), 0);
  EXPECT_EQ(CMessage(5).GetSize(), 5);
}

}  // namespace
