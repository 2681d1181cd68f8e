// A character's favour map as its savegame record holds it: a tagged count, then key and value
// per entry. Any bytes must load or fail whole without crashing or allocating what they cannot
// hold; what loaded drifts towards neutral and writes again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  yarvo::cl_SmartPointer<cl_CharacterSystem> character = new cl_CharacterSystem();
  bool const loaded = character->LoadFavors(in);
  in.SetStream(nullptr);
  if (!loaded) {
    if (!character->GetFavors().empty()) __builtin_trap();  // a failed map stores nothing
    return 0;
  }
  character->PingHour();
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  character->SaveFavors(out);
  out.SetStream(nullptr);
  return 0;
}
