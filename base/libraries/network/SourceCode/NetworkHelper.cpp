/*
 * Packs a property holder into a compact byte stream and unpacks it, and splits "host:port" texts.
 * A stream is a count byte followed by that many entries, each a length byte, the name, a type
 * byte and the value in the form the type calls for. Writing picks the smallest integer form for
 * whole values, cuts what is too long and pads so that the count stays true. Reading parses all
 * entries into st_Entry records first and touches the holder only when the whole stream was sound.
 */
#include "network/NetworkHelper.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/ClassRegistrar.h"
#include "kernel/Property.h"
#include "kernel/String.h"
#include "services/ByteStream.h"
#include "services/Log.h"

namespace yarvo::network {

YARVO_IMPLEMENT_CLASS(cl_NetworkHelper, kernel::cl_CoreNode, 0)

namespace {

services::cl_LogSystem* NetworkHelperLog() { return services::cl_LogSystem::GetInstance(); }

// The format has no room for more; each kind of cut is told once a process.
std::atomic<bool> g_EntriesCutLogged{false};
std::atomic<bool> g_NameCutLogged{false};
std::atomic<bool> g_StringCutLogged{false};

// exchange returns the former value, so when several threads cut at the same moment just one of
// them logs.
void LogCutOnce(std::atomic<bool>& logged, char const* what) {
  if (logged.exchange(true)) return;
  NetworkHelperLog()->LogWarning("@network #W cl_NetworkHelper : property stream: %s cut to fit",
                                 what);
}

// One entry as it was read, applied only once the whole stream has been read.
struct st_Entry {
  // The type decides which of text, number and real holds the value; the others keep their
  // defaults.
  std::string name;
  unsigned char type = 0;
  std::string text;
  int number = 0;
  float real = 0.0f;
};

// Writes a whole number in the smallest form that holds it: 200 takes one value byte, 40000 takes
// two and 70000 takes four. The short forms carry no sign, so a negative number such as -1 goes
// out as INT32.
void WriteWhole(services::cl_ByteStream& stream, int value) {
  using T = cl_NetworkHelper;
  if (value >= 0 && value <= 255) {
    stream << static_cast<unsigned char>(T::EN_PROPERTY_INT8) << static_cast<unsigned char>(value);
  } else if (value >= 256 && value <= 65535) {
    stream << static_cast<unsigned char>(T::EN_PROPERTY_INT16)
           << static_cast<short>(static_cast<uint16_t>(value));
  } else {
    stream << static_cast<unsigned char>(T::EN_PROPERTY_INT32) << value;
  }
}

void WriteValue(services::cl_ByteStream& stream, kernel::cl_Property const& property) {
  using T = cl_NetworkHelper;
  if (property.IsExactly<kernel::cl_StringProperty>()) {
    char const* bytes = property.GetValueString();
    // A null string is written like an empty one, as length byte 0.
    if (!bytes) bytes = "";
    int length = static_cast<int>(std::strlen(bytes));
    if (length > T::ms_MaxStringLength) {
      LogCutOnce(g_StringCutLogged, "a string longer than 255 bytes");
      length = T::ms_MaxStringLength;
    }
    stream << static_cast<unsigned char>(T::EN_PROPERTY_STRING)
           << static_cast<unsigned char>(length);
    if (length > 0)
      stream.WriteBuffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), length);
    return;
  }
  if (property.IsExactly<kernel::cl_IntProperty>() ||
      property.IsExactly<kernel::cl_BoolProperty>()) {
    // Bools share the integer form, so the receiving holder gets them through SetValueInt as 0 or
    // 1.
    int value = 0;
    property.GetValueInt(value);
    WriteWhole(stream, value);
    return;
  }
  if (property.IsExactly<kernel::cl_FloatProperty>()) {
    float const value = kernel::cl_FloatProperty::GetValue(property);
    // A whole value travels as the smallest integer type; one beyond the int range (or not a
    // number at all) keeps its float form, which an int could not hold.
    bool const whole = std::isfinite(value) && std::fabs(std::fmod(value, 1.0f)) < 0.000001f &&
                       value >= -2147483648.0f && value < 2147483648.0f;
    // 300.0 leaves as the INT16 value 300 and 2.5 keeps the float form. The reader therefore sets
    // a whole float as an int, and code that reads the property back must expect that.
    if (whole) {
      WriteWhole(stream, static_cast<int>(value));
    } else {
      stream << static_cast<unsigned char>(T::EN_PROPERTY_FLOAT) << value;
    }
    return;
  }
  // Other property kinds send their name and this type byte without a value; the reader passes
  // over such an entry.
  stream << static_cast<unsigned char>(T::EN_PROPERTY_NONE);
}

bool ReadByte(services::cl_ByteStream& stream, unsigned char& value) {
  if (stream.GetBytesLeft() < 1) return false;
  stream >> value;
  return !stream.HasFailed();
}

// Reads exactly `count` bytes or fails. The bytes left are checked before the string is sized, so
// a false length allocates nothing.
bool ReadBytes(services::cl_ByteStream& stream, int count, std::string& out) {
  if (count < 0 || stream.GetBytesLeft() < count) return false;
  out.assign(static_cast<size_t>(count), '\0');
  if (count == 0) return true;
  return stream.ReadBuffer(reinterpret_cast<unsigned char*>(out.data()), count) == count &&
         !stream.HasFailed();
}

// Reads one entry as WritePropertyStream lays it out: a property "HP" of 7 is the bytes 2, 'H',
// 'P', the INT8 type and 7. False means that the stream cannot be read any further, because the
// start of the next entry is then unknown.
bool ReadEntry(services::cl_ByteStream& stream, st_Entry& entry) {
  using T = cl_NetworkHelper;
  unsigned char length = 0;
  if (!ReadByte(stream, length) || length > T::ms_MaxNameLength) return false;
  if (!ReadBytes(stream, length, entry.name)) return false;
  // A name is text: a zero byte inside would make it another name.
  if (entry.name.find('\0') != std::string::npos) return false;
  if (!ReadByte(stream, entry.type)) return false;
  switch (entry.type) {
    case T::EN_PROPERTY_STRING: {
      unsigned char size = 0;
      if (!ReadByte(stream, size) || !ReadBytes(stream, size, entry.text)) return false;
      return entry.text.find('\0') == std::string::npos;
    }
    case T::EN_PROPERTY_INT8: {
      unsigned char value = 0;
      if (!ReadByte(stream, value)) return false;
      entry.number = value;
      return true;
    }
    case T::EN_PROPERTY_INT16: {
      if (stream.GetBytesLeft() < 2) return false;
      short value = 0;
      stream >> value;
      // 256..65535 were written here: the 16 bits carry no sign.
      entry.number = static_cast<uint16_t>(value);
      return !stream.HasFailed();
    }
    case T::EN_PROPERTY_INT32:
      if (stream.GetBytesLeft() < 4) return false;
      stream >> entry.number;
      return !stream.HasFailed();
    case T::EN_PROPERTY_FLOAT:
      if (stream.GetBytesLeft() < 4) return false;
      stream >> entry.real;
      return !stream.HasFailed();
    default:
      // No value, or a type this side does not know: no value bytes follow.
      return true;
  }
}

}  // namespace

void cl_NetworkHelper::WritePropertyStream(kernel::cl_PropertyHolder const& holder,
                                           services::cl_ByteStream& stream) {
  int count = holder.GetPropertyCount();
  // The count is one byte, so entries beyond the limit are left out; which ones depends on the
  // order of the holder's map.
  if (count > ms_MaxEntries) {
    LogCutOnce(g_EntriesCutLogged, "a holder of more than 255 properties");
    count = ms_MaxEntries;
  }
  stream << static_cast<unsigned char>(count);
  int written = 0;
  for (auto it = holder.PropertyMapConstBegin(); it != holder.PropertyMapConstEnd(); ++it) {
    if (written == count) break;
    kernel::cl_Property const* property = it->second;
    // An empty slot is passed over without raising `written`, and the padding after the loop makes
    // up for it.
    if (!property) continue;
    char const* name = property->GetName();
    if (!name) name = "";
    int length = static_cast<int>(std::strlen(name));
    if (length > ms_MaxNameLength) {
      LogCutOnce(g_NameCutLogged, "a property name longer than 128 bytes");
      length = ms_MaxNameLength;
    }
    stream << static_cast<unsigned char>(length);
    if (length > 0)
      stream.WriteBuffer(reinterpret_cast<unsigned char*>(const_cast<char*>(name)), length);
    WriteValue(stream, *property);
    ++written;
  }
  // A holder whose map held an empty slot wrote fewer entries than it announced: the count
  // must say what follows.
  for (; written < count; ++written)
    stream << static_cast<unsigned char>(0) << static_cast<unsigned char>(EN_PROPERTY_NONE);
}

// All or nothing for the holder: on false it is unchanged, though the stream has been read up to
// the damage. Properties already in the holder that the stream does not name are left alone.
bool cl_NetworkHelper::ReadPropertyStream(services::cl_ByteStream& stream,
                                          kernel::cl_PropertyHolder& holder) {
  unsigned char count = 0;
  if (!ReadByte(stream, count)) return false;
  // Every entry takes two bytes at least: a count beyond that cannot be true.
  if (stream.GetBytesLeft() < 2 * count) return false;
  std::vector<st_Entry> entries(count);
  for (auto& entry : entries)
    if (!ReadEntry(stream, entry)) return false;
  for (auto const& entry : entries) {
    // Entries without a name are the writer's padding, or properties that had no name to set them
    // under.
    if (entry.name.empty()) continue;
    switch (entry.type) {
      case EN_PROPERTY_STRING:
        // Passing C strings loses nothing here, since ReadEntry has refused names and texts with a
        // zero byte inside.
        holder.SetValueString(entry.name.c_str(), entry.text.c_str());
        break;
      case EN_PROPERTY_INT8:
      case EN_PROPERTY_INT16:
      case EN_PROPERTY_INT32:
        holder.SetValueInt(entry.name.c_str(), entry.number);
        break;
      case EN_PROPERTY_FLOAT:
        holder.SetValueFloat(entry.name.c_str(), entry.real);
        break;
      default:
        break;
    }
  }
  return true;
}

// Gives the part before the first colon: "lobby:2801" yields "lobby". Without a colon, or for
// null, the host comes out empty rather than as the whole text, so callers with a bare host must
// test for the colon first, as Ping does.
void cl_NetworkHelper::GetHostFromAddress(char const* address, kernel::cl_String& host) {
  char const* colon = address ? std::strchr(address, ':') : nullptr;
  host = colon ? std::string(address, static_cast<size_t>(colon - address)).c_str() : "";
}

// Reads the digits right after the first colon and stops at the first other character:
// "lobby:2801/x" yields 2801. The result is 0 when there is no colon or no digit follows it.
int cl_NetworkHelper::GetPortFromAddress(char const* address) {
  char const* colon = address ? std::strchr(address, ':') : nullptr;
  if (!colon) return 0;
  int port = 0;
  // Digits past what a port can be are not read: the number cannot overflow.
  for (char const* digit = colon + 1; *digit >= '0' && *digit <= '9' && port <= 99999; ++digit)
    port = port * 10 + (*digit - '0');
  return port;
}

}  // namespace yarvo::network
