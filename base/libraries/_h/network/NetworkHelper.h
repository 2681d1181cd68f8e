// The small pieces the network library stands on: the property stream (the byte form in which
// property holders travel between peers and in enumeration answers) and the split of an address
// text "host:port". Static helpers only; the class exists so the registry knows the name.
//
// Property stream, little-endian as every stream of `services`:
//   u8 count (<= 255), then per entry: u8 name length (<= 128), the name's bytes, u8 type,
//   the value: 0 none, 1 string (u8 length <= 255, bytes), 2 u8, 3 u16, 4 i32, 5 f32.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::services {
class cl_ByteStream;
}

namespace yarvo::network {

class cl_NetworkHelper : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  enum en_PropertyType : unsigned char {
    EN_PROPERTY_NONE = 0,    // no value bytes
    EN_PROPERTY_STRING = 1,  // u8 length, bytes
    EN_PROPERTY_INT8 = 2,    // 0..255
    EN_PROPERTY_INT16 = 3,   // 256..65535, read back without sign
    EN_PROPERTY_INT32 = 4,   // every other whole number
    EN_PROPERTY_FLOAT = 5    // a number with a fractional part
  };
  static constexpr int ms_MaxEntries = 255;
  static constexpr int ms_MaxNameLength = 128;
  static constexpr int ms_MaxStringLength = 255;

  // Writes the holder's properties in its own order. What does not fit the format (entries past
  // the 255th, name bytes past the 128th, string bytes past the 255th) is cut, logged once.
  static void WritePropertyStream(kernel::cl_PropertyHolder const& holder,
                                  services::cl_ByteStream& stream);
  // Reads one property stream from outside bytes into `holder`. Every count and length is
  // checked against the bytes left; a damaged stream sets nothing at all and answers false.
  static bool ReadPropertyStream(services::cl_ByteStream& stream,
                                 kernel::cl_PropertyHolder& holder);

  // "10.0.0.1:2801" gives "10.0.0.1"; without a ":" the host part is empty.
  static void GetHostFromAddress(char const* address, kernel::cl_String& host);
  // "10.0.0.1:2801" gives 2801; without a ":" (or without digits after it) 0.
  static int GetPortFromAddress(char const* address);
};

}  // namespace yarvo::network
