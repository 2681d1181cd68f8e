// A running action's record or the action registry's, chosen by the first byte; the rest is the
// record. Any bytes must end in a record that loaded whole or one left as it was; what loaded
// saves, loads again and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Action.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_Action;
using yarvo::orvelgameobjects::cl_ActionData;

namespace {

bool Untouched(cl_ActionData const& action) {
  return action.m_ID == 0 && action.m_ActorID == 0 && action.m_Name.IsEmpty() &&
         action.m_Observers.empty() && action.m_Values.empty() &&
         action.m_TimeLeft == cl_ActionData::kLifetime;
}

// Loads, saves, loads the save into a fresh object and saves it again: the same bytes.
template <class T, class Check>
void RoundTrip(uint8_t const* data, std::size_t size, Check untouched) {
  yarvo::cl_SmartPointer<T> object = new T();
  if (!gamefuzz::LoadBareRecord(data, size, *object)) {
    if (!untouched(*object)) std::abort();
    return;
  }
  std::vector<unsigned char> const first = gamefuzz::SavedBareRecord(*object);
  yarvo::cl_SmartPointer<T> again = new T();
  if (!gamefuzz::LoadBareRecord(first.data(), first.size(), *again) ||
      gamefuzz::SavedBareRecord(*again) != first)
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  gamefuzz::StartLibraries();
  if (size < 1 || size > (1u << 16)) return 0;
  if (data[0] % 2 == 0) {
    RoundTrip<cl_ActionData>(data + 1, size - 1, Untouched);
  } else {
    RoundTrip<cl_Action>(data + 1, size - 1, [](cl_Action const& registry) {
      return registry.GetRunningActions().empty();
    });
  }
  return 0;
}
