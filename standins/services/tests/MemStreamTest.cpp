// The byte encoding of the streams: every operator at its extremes, golden bytes for one small
// record, and reads that cannot be satisfied.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "kernel/ClassRegistrar.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "services/Log.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::services;
using kernel::cl_String;
using kernel::cl_UnicodeString;

namespace {

// Writes values into a cl_MemStream and reads them back through a second stream over the same
// bytes, and also compares some output with fixed bytes. The bytes carry no type information, so
// reads must follow the order and types of the writes. A failed read leaves the stream in a failed
// state that later reads run into, until a seek clears it. The remaining tests cover seeking,
// modes, borrowed bytes, creation by class name and the log line for a failure.
std::vector<uint8_t> BytesOf(cl_MemStream& stream) {
  return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

TEST(MemStream, EveryOperatorRoundTripsItsExtremes) {
  cl_MemStream out;
  // Built from its bits with memcpy, so that the payload is known and its survival can be checked
  // below.
  float const nanWithPayload = [] {
    uint32_t bits = 0x7FC01234u;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }();
  cl_String longText(std::string(1000, 'z').c_str());
  // The last two units are a surrogate pair, one character outside the 16-bit range that must pass
  // through as two units.
  cl_UnicodeString wide(u"\u00e9\u4e2d\xd83d\xde00");
  out << INT_MIN << INT_MAX << static_cast<short>(-32768) << static_cast<short>(32767)
      << static_cast<unsigned char>(255) << static_cast<signed char>(-128) << true << false << -0.0f
      << nanWithPayload << INFINITY << 1e-300 << -DBL_MAX << cl_String("") << longText
      << static_cast<char const*>(nullptr) << "text" << wide << cl_UnicodeString();

  cl_MemStream in(out.GetData(), out.GetSize());
  int minInt, maxInt;
  short minShort, maxShort;
  unsigned char byte;
  signed char sbyte;
  bool yes, no;
  float negZero, nan, inf;
  double tiny, lowest;
  // The targets that should end up empty start as "x", so a read that left them alone would be
  // noticed. A null char pointer is written like an empty string.
  cl_String empty("x"), text, nullText("x"), plain;
  cl_UnicodeString wideBack, emptyWide(u"x");
  in >> minInt >> maxInt >> minShort >> maxShort >> byte >> sbyte >> yes >> no >> negZero >> nan >>
      inf >> tiny >> lowest >> empty >> text >> nullText >> plain >> wideBack >> emptyWide;
  EXPECT_FALSE(in.HasFailed());
  // Nothing is left over, so the reads together consumed exactly what the writes produced.
  EXPECT_EQ(in.GetBytesLeft(), 0);
  EXPECT_EQ(minInt, INT_MIN);
  EXPECT_EQ(maxInt, INT_MAX);
  EXPECT_EQ(minShort, -32768);
  EXPECT_EQ(maxShort, 32767);
  EXPECT_EQ(byte, 255);
  EXPECT_EQ(sbyte, -128);
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);
  // Since -0.0 == 0.0 is true, the sign bit has to be tested itself.
  EXPECT_TRUE(std::signbit(negZero));
  // A NaN compares unequal even to itself, so the bytes are compared.
  EXPECT_EQ(std::memcmp(&nan, &nanWithPayload, 4), 0) << "NaN payload kept";
  EXPECT_EQ(inf, INFINITY);
  EXPECT_EQ(tiny, 1e-300);
  EXPECT_EQ(lowest, -DBL_MAX);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(text, longText);
  EXPECT_EQ(nullText, "");
  EXPECT_EQ(plain, "text");
  EXPECT_EQ(wideBack, wide);
  EXPECT_EQ(emptyWide.GetLength(), 0);
}

TEST(MemStream, GoldenBytes) {
  cl_MemStream out;
  // The values follow one another without padding or string terminators: 4 + 2 + 1 + 4 + 6 + 6 + 8
  // = 31 bytes.
  out << 0x01020304 << static_cast<short>(-2) << true << 1.0f << "ab" << cl_UnicodeString(u"A")
      << 2.0;
  std::vector<uint8_t> const expected = {
      0x04, 0x03, 0x02, 0x01,                          // int, little-endian
      0xFE, 0xFF,                                      // short -2
      0x01,                                            // bool
      0x00, 0x00, 0x80, 0x3F,                          // float 1.0
      0x02, 0x00, 0x00, 0x00, 'a',  'b',               // 8-bit string: byte count, bytes
      0x01, 0x00, 0x00, 0x00, 'A',  0x00,              // 16-bit string: unit count, UTF-16LE
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // double 2.0
  };
  EXPECT_EQ(BytesOf(out), expected);
}

// Each read of a value that is not all there fails, moves nothing, zeroes its target and makes
// later reads fail too until a seek.
TEST(MemStream, ShortReadsFailWithoutMoving) {
  struct st_Case {
    char const* what;
    std::vector<uint8_t> bytes;
    // Performs the read and checks its own target; the loop below checks the state of the stream.
    std::function<void(cl_MemStream&)> read;
  };
  std::vector<st_Case> const cases = {
      {"int",
       {1, 2, 3},
       [](cl_MemStream& s) {
         int v = 7;
         s >> v;
         EXPECT_EQ(v, 0);
       }},
      {"short",
       {1},
       [](cl_MemStream& s) {
         short v = 7;
         s >> v;
         EXPECT_EQ(v, 0);
       }},
      {"double",
       {1, 2, 3, 4, 5, 6, 7},
       [](cl_MemStream& s) {
         double v = 7;
         s >> v;
         EXPECT_EQ(v, 0);
       }},
      {"bool",
       {},
       [](cl_MemStream& s) {
         bool v = true;
         s >> v;
         EXPECT_FALSE(v);
       }},
      {"string longer than the data",
       {5, 0, 0, 0, 'a', 'b'},
       [](cl_MemStream& s) {
         cl_String v("old");
         s >> v;
         EXPECT_EQ(v, "");
       }},
      {"negative length",
       {0xFF, 0xFF, 0xFF, 0xFF, 'a'},
       [](cl_MemStream& s) {
         // The four length bytes read as -1.
         cl_String v;
         s >> v;
       }},
      {"length over 16 MiB",
       {0x01, 0x00, 0x00, 0x01},
       [](cl_MemStream& s) {
         // Little-endian 0x01000001 is 16777217, one more than 16 MiB.
         cl_String v;
         s >> v;
       }},
      {"16-bit string of odd bytes",
       {2, 0, 0, 0, 'a', 0, 'b'},
       [](cl_MemStream& s) {
         // A length of 2 units needs four bytes, and three follow.
         cl_UnicodeString v(u"old");
         s >> v;
         EXPECT_EQ(v.GetLength(), 0);
       }},
      {"into a char buffer",
       {1, 0, 0, 0, 'a'},
       [](cl_MemStream& s) {
         // Unlike the string classes, a char buffer keeps its old contents when the read fails.
         char buffer[4] = "xyz";
         s >> buffer;
         EXPECT_STREQ(buffer, "xyz");
       }},
  };
  for (st_Case const& c : cases) {
    cl_MemStream stream(c.bytes.data(), static_cast<int>(c.bytes.size()));
    c.read(stream);
    EXPECT_TRUE(stream.HasFailed()) << c.what;
    // For strings this means the length is given back too: the position is 0 again, not 4.
    EXPECT_EQ(stream.Tell(), 0) << c.what;
    unsigned char raw[8];
    EXPECT_EQ(stream.ReadBuffer(raw, 1), 0) << c.what << ": later reads fail too";
    EXPECT_TRUE(stream.Seek(0));
    EXPECT_FALSE(stream.HasFailed()) << c.what;
  }
}

TEST(MemStream, ReadStringCutsAndGivesTheFullLength) {
  cl_MemStream out;
  out << "abcdef"
      << "x";
  cl_MemStream in(out.GetData(), out.GetSize());
  char buffer[4];
  // The return value is the stored length, 6, while the buffer of 4 takes three characters and a
  // terminator. A result of sizeof buffer or more therefore tells the caller that the text was
  // cut.
  EXPECT_EQ(in.ReadString(buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "abc");
  // Starts at "x", so the cut read above still consumed the whole first string.
  EXPECT_EQ(in.ReadString(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "x");
  // At the end of the data the result is -1, which cannot be mistaken for a length.
  EXPECT_EQ(in.ReadString(buffer, sizeof buffer), -1);
}

TEST(MemStream, ModesSeeksAndOverwriting) {
  cl_MemStream out;
  out << 1 << 2;
  EXPECT_TRUE(out.Seek(0));
  out << 9;  // overwrite in place
  EXPECT_EQ(out.GetSize(), 8);
  // Positions from 0 up to the size are accepted, so with 8 bytes 8 is the end and 9 is refused.
  EXPECT_FALSE(out.Seek(9));
  EXPECT_FALSE(out.Seek(-1));
  EXPECT_TRUE(out.Seek(8));
  out.SetMode(kernel::EN_STREAM_READ);
  out << 3;
  EXPECT_TRUE(out.HasFailed()) << "no writes in read mode";
  EXPECT_EQ(out.GetSize(), 8);

  uint8_t const bytes[] = {1, 2, 3};
  // With false the stream refers to the caller's array instead of copying it, so the array must
  // outlive the stream.
  cl_MemStream borrowed(bytes, 3, false);
  EXPECT_EQ(borrowed.GetData(), bytes);
  borrowed.SetMode(kernel::EN_STREAM_WRITE);
  unsigned char more[1] = {4};
  EXPECT_EQ(borrowed.WriteBuffer(more, 1), 0) << "referred bytes are never written";
  unsigned char back[8];
  borrowed.Seek(1);
  // From position 1 two bytes remain, so a request for 8 returns 2, where a typed read that came
  // up short would fail.
  EXPECT_EQ(borrowed.ReadBuffer(back, 8), 2) << "raw reads move what is there";
}

TEST(MemStream, IsMadeByClassName) {
  cl_Root* made = cl_ClassRegistrar::CreateObject("cl_MemStream");
  cl_SmartPointer<kernel::i_DataStream> stream(DynamicCast<kernel::i_DataStream>(made));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetMode(), kernel::EN_STREAM_WRITE);
  *stream << 5;
  EXPECT_EQ(stream->GetSize(), 4);
}

TEST(MemStream, FirstFailureOfAStreamIsLogged) {
  cl_LogCapture capture;
  uint8_t const bytes[] = {1};
  cl_MemStream stream(bytes, 1);
  int value;
  stream >> value;
  // Clears the failed state, so the next read fails afresh. The count below is still 1: the
  // message comes once per stream, not once per failure.
  stream.Seek(0);
  stream >> value;
  EXPECT_EQ(capture.Count(EN_LOG_LEVEL_INFO), 1);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_INFO, "cl_MemStream: read failed at byte 0 of 1"));
}

}  // namespace
