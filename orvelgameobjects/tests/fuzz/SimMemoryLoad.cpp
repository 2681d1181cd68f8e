// A memory as a savegame holds it, with its events and the world it names, in every class version
// the reader knows: the first byte chooses the version the stream's memories are read as, the
// rest is the stream, limited to the classes a savegame may make. Any bytes must load or fail
// whole without crashing or allocating what they cannot hold. A loaded memory ages, lists its
// crimes and draws a crime scene through its world, and saves again; it observes its world
// without holding it, so the world goes first and nothing of either is left over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimMemory.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  std::vector<yarvo::cl_SmartPointer<cl_SimMemory>> memories;
  std::vector<yarvo::cl_SmartPointer<cl_OrvelWorld>> worlds;
  unsigned const version = data[0] % (cl_SimMemory::m_cs.m_ClassVersion + 1);
  gamefuzz::LoadEachAndSave<cl_SimMemory>(
      data + 1, size - 1, {{cl_SimMemory::m_cs, version}}, cl_OrvelWorld::SavegameClasses(),
      [&](cl_SimMemory& memory) {
        cl_OrvelWorld* world = memory.GetWorld();
        if (world && std::find(worlds.begin(), worlds.end(), world) == worlds.end())
          worlds.emplace_back(world);
        memories.emplace_back(&memory);
        for (auto const& [actor, entry] : memory.GetMemoryEventContainer()) {
          (void)memory.GetMemoryEventActor(&entry);
          (void)memory.GetMemoryEventTypeName(&entry);
        }
        (void)memory.CountUnusedEvidencesAgainst(1);
        yarvo::cl_SmartPointer<yarvo::kernel::cl_CoreNode> crimes =
            new yarvo::kernel::cl_CoreNode();
        memory.AddCrimes(1, crimes);
        (void)memory.GetCrimeLocation(nullptr);
        memory.NotifyRoundEnd();
      });
  for (auto& world : worlds) world->Exit();
  worlds.clear();
  gamefuzz::BreakNodeLoops(core, firstID);
  // The worlds are gone: the memories see none, and ask nothing of one.
  for (auto& memory : memories) {
    (void)memory->GetCrimeLocation(nullptr);
    memory->NotifyRoundEnd();
  }
  return 0;
}
