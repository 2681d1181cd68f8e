// The world root's record as a savegame or world file holds it, in every class version the reader
// knows: the first byte chooses the version the world is read as, the rest is the stream, limited
// to the classes a savegame may make. Any bytes must load or fail without crashing, hanging or
// allocating what the bytes cannot hold; a world that loaded answers its reads and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimObject.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Read(cl_OrvelWorld& world) {
  for (int i = -1; i <= cl_OrvelWorld::kJumpPositionCount; ++i) {
    if (cl_OrvelWorld::t_JumpPosition const* jump = world.GetJumpPosition(i))
      (void)jump->m_ObjectIDs.size();
  }
  for (int i = 0; i < cl_OrvelWorld::kKontorGoodCount; ++i) (void)world.GetKontorGoodInfo(i)->item;
  for (auto const& [id, dead] : world.GetDeadMen()) (void)(dead ? dead->GetID() : id);
  (void)world.GetTime().GetTotal();
  (void)world.Year();
  (void)world.GetDynastyNode();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    // Streams without member tables are read as the registered version says.
    unsigned const current = cl_OrvelWorld::m_cs.m_ClassVersion;
    cl_OrvelWorld::m_cs.m_ClassVersion = data[0] % (current + 1);
    yarvo::services::cl_MemStream source(data + 1, static_cast<int>(size - 1), false);
    yarvo::cl_SmartPointer<cl_OrvelWorld> world = cl_OrvelWorld::LoadSavegame(source);
    cl_OrvelWorld::m_cs.m_ClassVersion = current;
    if (world) {
      Read(*world);
      yarvo::kernel::cl_SerializeStream out;
      out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
      out.AddSerializeable(*world);
      yarvo::services::cl_MemStream memory;
      out.Save(memory);
      world->Exit();
    }
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
