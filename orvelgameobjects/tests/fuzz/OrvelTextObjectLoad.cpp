// The game text object's record in its two class versions: the first byte chooses the version
// (bit 0), the rest is the record (the text system's fields, the formatting, the emotes). What
// loaded saves, loads again and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "orvelgameobjects/OrvelTextObject.h"

using yarvo::orvelgameobjects::cl_OrvelTextObject;

namespace {

// The record alone, as a world writes a member's record: no property tables on either side.
bool Load(uint8_t const* data, std::size_t size, cl_OrvelTextObject& text) {
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetSerializeFlags(0);
  in.SetStream(&source);
  bool const loaded = text.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  gamefuzz::StartLibraries();
  if (size < 1 || size > (1u << 16)) return 0;
  unsigned const version = data[0] & 1u;
  yarvo::cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  unsigned const registered = cl_OrvelTextObject::m_cs.m_ClassVersion;
  cl_OrvelTextObject::m_cs.m_ClassVersion = version;
  bool const loaded = Load(data + 1, size - 1, *text);
  cl_OrvelTextObject::m_cs.m_ClassVersion = registered;
  if (!loaded) return 0;
  std::vector<unsigned char> const first = gamefuzz::SavedBareRecord(*text);
  yarvo::cl_SmartPointer<cl_OrvelTextObject> again = new cl_OrvelTextObject();
  if (!Load(first.data(), first.size(), *again) || gamefuzz::SavedBareRecord(*again) != first)
    std::abort();
  float seconds = 0.0f;
  (void)again->GetDirectTextFadeoutTime(seconds);
  return 0;
}
