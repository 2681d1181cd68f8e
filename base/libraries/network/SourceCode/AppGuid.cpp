/*
 * Reads the property "AppGUID" from a holder into raw bytes. A blob is copied as it is; any other
 * property is read through its string value as hex digits, two for each byte.
 */
#include "AppGuid.h"

#include <cstring>

#include "kernel/Property.h"

namespace yarvo::network {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The length must match exactly in both forms, so a short or long value is refused, never padded
// or cut.
bool ReadAppGuid(kernel::cl_PropertyHolder const& holder, platform::peernet::t_Guid& guid) {
  kernel::cl_Property* property = holder.GetProperty("AppGUID");
  if (!property) return false;
  if (property->IsExactly<kernel::cl_BlobProperty>()) {
    auto const* blob = static_cast<kernel::cl_BlobProperty const*>(property);
    if (blob->GetDataSize() != static_cast<int>(guid.size()) || !blob->GetData()) return false;
    std::memcpy(guid.data(), blob->GetData(), guid.size());
    return true;
  }
  char const* text = property->GetValueString();
  if (!text || std::strlen(text) != 2 * guid.size()) return false;
  // Decoded into a local first, so that a bad digit halfway leaves the caller's guid untouched.
  // "1f" gives 1 * 16 + 15 = 31.
  platform::peernet::t_Guid read{};
  for (size_t i = 0; i < read.size(); ++i) {
    int high = HexDigit(text[2 * i]);
    int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    read[i] = static_cast<uint8_t>(high * 16 + low);
  }
  guid = read;
  return true;
}

}  // namespace yarvo::network
