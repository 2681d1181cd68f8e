// A room scene's ".sco" list as the data tree (or a mod) holds it: a kernel stream whose object 0
// is a node with one child per light, sound source or decoration. Any bytes must read or fail
// without crashing, hanging or allocating what the bytes cannot hold, and make nothing but plain
// nodes and their properties.
//
// Seeds (corpus/RoomSceneLoad/) are the test's scene list: two point lights, a directional light,
// a sound source and a decoration.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Room.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    yarvo::services::cl_MemStream memory(data, static_cast<int>(size), false);
    std::vector<cl_Room::st_SceneEntry> entries;
    if (cl_Room::ReadSceneEntries(memory, entries)) {
      for (cl_Room::st_SceneEntry const& entry : entries) {
        (void)entry.m_Name.GetLength();
        (void)cl_Room::UpgradeObjectName(entry.m_FileName.GetBuffer());
      }
    }
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
