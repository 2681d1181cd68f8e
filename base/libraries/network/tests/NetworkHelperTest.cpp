// The property stream (types chosen by value, cuts, the golden bytes of one holder, damaged
// streams) and the split of an address text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppGuid.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "network/DPlayNetwork.h"
#include "network/NetworkHelper.h"
#include "services/MemStream.h"

namespace yarvo::network {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out of the local stream, so the result outlives it and whole streams can be
// compared as vectors.
Bytes Write(kernel::cl_PropertyHolder const& holder) {
  services::cl_MemStream stream;
  cl_NetworkHelper::WritePropertyStream(holder, stream);
  return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Passes on the reader's own verdict: the damage test needs its false as much as the round trips
// need its true.
bool Read(Bytes const& bytes, kernel::cl_PropertyHolder& holder) {
  services::cl_MemStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
  return cl_NetworkHelper::ReadPropertyStream(stream, holder);
}

// The type byte a one-property holder is written with.
unsigned char TypeOf(Bytes const& bytes) {
  // count, name length 1, name, type
  return bytes.size() > 3 ? bytes[3] : 0xFF;
}

// The value picks the type, not the setter: 3.0f set as a float is written as an 8-bit integer and
// comes back as an int property, while 2.5f stays a float. The small integer types are unsigned,
// so 40000 and 65535 still fit 16 bits, but -1 needs the 32-bit type.
TEST(PropertyStream, NumbersTakeTheSmallestTypeAndComeBackAsTheyWere) {
  struct st_Case {
    char const* what;
    bool isFloat;
    float value;
    unsigned char type;
    bool readAsInt;
    float readBack;
  } const cases[] = {
      {"int 300", false, 300, cl_NetworkHelper::EN_PROPERTY_INT16, true, 300},
      {"int 70000", false, 70000, cl_NetworkHelper::EN_PROPERTY_INT32, true, 70000},
      {"int -1", false, -1, cl_NetworkHelper::EN_PROPERTY_INT32, true, -1},
      {"int 40000", false, 40000, cl_NetworkHelper::EN_PROPERTY_INT16, true, 40000},
      {"int 65535", false, 65535, cl_NetworkHelper::EN_PROPERTY_INT16, true, 65535},
      {"int 255", false, 255, cl_NetworkHelper::EN_PROPERTY_INT8, true, 255},
      {"float 2.5", true, 2.5f, cl_NetworkHelper::EN_PROPERTY_FLOAT, false, 2.5f},
      {"float 3.0", true, 3.0f, cl_NetworkHelper::EN_PROPERTY_INT8, true, 3},
      {"float -2.5", true, -2.5f, cl_NetworkHelper::EN_PROPERTY_FLOAT, false, -2.5f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    kernel::cl_PropertyHolder holder;
    if (c.isFloat) {
      holder.SetValueFloat("X", c.value);
    } else {
      // The table keeps integers as floats too. The cast back is exact because they all lie far
      // below 2^24, up to which a float holds every integer.
      holder.SetValueInt("X", static_cast<int>(c.value));
    }
    Bytes bytes = Write(holder);
    EXPECT_EQ(TypeOf(bytes), c.type);
    kernel::cl_PropertyHolder back;
    ASSERT_TRUE(Read(bytes, back));
    kernel::cl_Property* property = back.GetProperty("X");
    ASSERT_NE(property, nullptr);
    if (c.readAsInt) {
      // Checks the class as well as the value, since a float that was written as an integer does
      // not get its old class back.
      EXPECT_TRUE(property->IsExactly<kernel::cl_IntProperty>());
      EXPECT_EQ(back.GetValueInt("X"), static_cast<int>(c.readBack));
    } else {
      EXPECT_TRUE(property->IsExactly<kernel::cl_FloatProperty>());
      EXPECT_EQ(back.GetValueFloat("X"), c.readBack);
    }
  }
}

TEST(PropertyStream, AnEmptyHolderIsTheSingleByteZero) {
  kernel::cl_PropertyHolder holder;
  // The braces give a vector of one byte with value 0, not a vector of size 0. An empty holder
  // therefore still has its count byte, and a stream of no bytes at all counts as damaged further
  // down.
  EXPECT_EQ(Write(holder), Bytes{0});
  kernel::cl_PropertyHolder back;
  EXPECT_TRUE(Read(Bytes{0}, back));
  EXPECT_EQ(back.GetPropertyCount(), 0);
}

// Pins the format byte by byte. A round trip alone would still pass if writer and reader changed
// together, although streams from an older build could then no longer be read.
TEST(PropertyStream, GoldenBytesOfOneHolder) {
  kernel::cl_PropertyHolder holder;
  holder.SetValueString("N", "Al");
  Bytes const expected = {
      0x01,            // one entry
      0x01, 'N',       // name "N"
      0x01,            // string
      0x02, 'A', 'l',  // "Al"
  };
  EXPECT_EQ(Write(holder), expected);

  kernel::cl_PropertyHolder numbers;
  numbers.SetValueInt("V", 773);
  // 773 is 3 * 256 + 5, so the low byte 0x05 comes first and 0x03 second. It is over 255 and thus
  // takes the 16-bit type.
  Bytes const version = {
      0x01,        // one entry
      0x01, 'V',   // name "V"
      0x03,        // 16-bit integer
      0x05, 0x03,  // 773, little-endian
  };
  EXPECT_EQ(Write(numbers), version);

  kernel::cl_PropertyHolder back;
  ASSERT_TRUE(Read(expected, back));
  EXPECT_STREQ(back.GetValueString("N"), "Al");
}

// Three limits, each passed and then read back: 300 characters of text become 255, a name of 129
// becomes 128, and 256 entries become 255. Cutting is silent, as the shortened stream reads back
// as a valid one.
TEST(PropertyStream, WhatDoesNotFitIsCut) {
  kernel::cl_PropertyHolder holder;
  holder.SetValueString("S", std::string(300, 's').c_str());
  kernel::cl_PropertyHolder back;
  ASSERT_TRUE(Read(Write(holder), back));
  EXPECT_EQ(std::string(back.GetValueString("S")), std::string(255, 's'));

  kernel::cl_PropertyHolder longName;
  // The X is character 129, the one that is cut, so the value is found under the 128 n's.
  std::string const name = std::string(128, 'n') + "X";
  longName.SetValueInt(name.c_str(), 1);
  kernel::cl_PropertyHolder cutName;
  ASSERT_TRUE(Read(Write(longName), cutName));
  EXPECT_EQ(cutName.GetValueInt(std::string(128, 'n').c_str()), 1);

  kernel::cl_PropertyHolder many;
  for (int i = 0; i < 256; ++i) many.SetValueInt(("P" + std::to_string(i)).c_str(), i);
  Bytes bytes = Write(many);
  // The count is a single byte; 256 stored there uncut would wrap to 0 and announce an empty
  // holder.
  EXPECT_EQ(bytes[0], 255);
  kernel::cl_PropertyHolder fewer;
  ASSERT_TRUE(Read(bytes, fewer));
  EXPECT_EQ(fewer.GetPropertyCount(), 255);
}

// Reading is all or nothing. In the second stream the entry A = 7 is complete and only the
// announced second one is missing, yet the holder must stay empty.
TEST(PropertyStream, ADamagedStreamSetsNothing) {
  Bytes const damaged[] = {
      {},                                   // no count
      {0x02, 0x01, 'A', 0x02, 0x07},        // two entries announced, one there
      {0x01, 0x05, 'A'},                    // a name longer than what is left
      {0x01, 0x01, 'A', 0x01, 0x09, 'x'},   // a string longer than what is left
      {0x01, 0x01, 'A', 0x04, 0x01, 0x02},  // a 32-bit number cut short
      {0x01, 0x81},                         // a name over 128 bytes
      {0xFF, 0x00},                         // a count the bytes cannot hold
  };
  for (Bytes const& bytes : damaged) {
    kernel::cl_PropertyHolder holder;
    EXPECT_FALSE(Read(bytes, holder));
    EXPECT_EQ(holder.GetPropertyCount(), 0);
  }
  // An unknown type carries no value: the entries after it are read on.
  kernel::cl_PropertyHolder holder;
  // After the name A comes type 0x09, and the very next byte, 0x01, is already the length of the
  // name B. Its type 0x02 and value 0x07 follow.
  EXPECT_TRUE(Read({0x02, 0x01, 'A', 0x09, 0x01, 'B', 0x02, 0x07}, holder));
  EXPECT_EQ(holder.GetProperty("A"), nullptr);
  EXPECT_EQ(holder.GetValueInt("B"), 7);
}

// Without a colon the text is not taken as a host: the host is empty and the port 0. The port is
// not held to 65535 either, as eleven nines give 999999.
TEST(NetworkHelper, SplitsAnAddressAtTheFirstColon) {
  struct st_Case {
    char const* address;
    char const* host;
    int port;
  } const cases[] = {
      {"10.0.0.1:2801", "10.0.0.1", 2801},
      {"10.0.0.1", "", 0},
      {"name:", "name", 0},
      {":2816", "", 2816},
      {"h:99999999999", "h", 999999},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.address);
    kernel::cl_String host;
    cl_NetworkHelper::GetHostFromAddress(c.address, host);
    // An empty host may come back as a null buffer, and EXPECT_STREQ treats null and "" as
    // different, so null is mapped to "" first.
    EXPECT_STREQ(host.GetBuffer() ? host.GetBuffer() : "", c.host);
    EXPECT_EQ(cl_NetworkHelper::GetPortFromAddress(c.address), c.port);
  }
}

// The digits are read in pairs from left to right without swapping bytes, so 4F becomes byte 0.
// Upper and lower case are mixed here because both must be accepted.
TEST(AppGuid, SixteenBytesAsABlobOrAsTheGamesHexDigits) {
  platform::peernet::t_Guid const expected = {0x4F, 0x72, 0x76, 0x65, 0x6C, 0x49, 0x49, 0x47,
                                              0x8A, 0x1D, 0x53, 0xC2, 0x7E, 0x90, 0x2B, 0x64};
  kernel::cl_PropertyHolder blob;
  blob.SetValueBLOB("AppGUID", expected.data(), 16);
  kernel::cl_PropertyHolder text;
  text.SetValueString("AppGUID", "4F7276656C4949478a1d53c27e902b64");
  for (kernel::cl_PropertyHolder const* holder : {&blob, &text}) {
    platform::peernet::t_Guid guid{};
    EXPECT_TRUE(ReadAppGuid(*holder, guid));
    EXPECT_EQ(guid, expected);
  }
  kernel::cl_PropertyHolder address;  // an address in an int means nothing in another process
  address.SetValueInt("AppGUID", 0x12345678);
  kernel::cl_PropertyHolder shortText;
  shortText.SetValueString("AppGUID", "4F7276");
  kernel::cl_PropertyHolder notHex;
  // Has the full 32 characters, so the length is right and just the final X and Y make it fail.
  notHex.SetValueString("AppGUID", "4F7276656C4949478A1D53C27E902BXY");
  kernel::cl_PropertyHolder shortBlob;
  shortBlob.SetValueBLOB("AppGUID", expected.data(), 15);
  kernel::cl_PropertyHolder none;
  for (auto const* holder : {&address, &shortText, &notHex, &shortBlob, &none}) {
    // The first byte starts as 7 to show that a refused GUID leaves the caller's value alone.
    platform::peernet::t_Guid guid{7};
    EXPECT_FALSE(ReadAppGuid(*holder, guid));
    EXPECT_EQ(guid[0], 7);
  }
}

TEST(NetworkLib, ItsClassesAreKnownByNameAndTheNetworkImplementsINetwork) {
  struct st_Case {
    char const* name;
    char const* base;
  } const cases[] = {
      {"cl_DPlayNetwork", "i_Network"}, {"cl_DPlaySession", "i_Session"},
      {"cl_DPlayPeer", "i_Peer"},       {"cl_DPlaySessionStore", "cl_PropertyHolder"},
      {"cl_PingList", "cl_RootRef"},    {"cl_NetworkHelper", "cl_CoreNode"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(c.name);
    ASSERT_NE(cs, nullptr);
    // Compares the registered base entry itself, so a class put between the two would make this
    // fail.
    EXPECT_EQ(cs->m_pBaseCS, cl_ClassRegistrar::FindCreateStruct(c.base));
  }
  // Asks by the interface's name and expects the concrete network class, which is how callers get
  // a network without naming its class.
  cl_SmartPointer<cl_RootRef> made(
      yarvo::DynamicCast<cl_RootRef>(cl_ClassRegistrar::CreateInterface("i_Network")));
  EXPECT_NE(yarvo::DynamicCast<cl_DPlayNetwork>(static_cast<cl_Root*>(made)), nullptr);
}

}  // namespace
}  // namespace yarvo::network
