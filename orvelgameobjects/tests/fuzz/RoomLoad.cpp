// Rooms as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the room's record is read as, the rest is the stream. Any bytes must load
// or fail without crashing, hanging or allocating what the bytes cannot hold; a record that
// fails leaves the room as it was, and what loaded stands a render step and saves again.
//
// Seeds (corpus/RoomLoad/) are a room with two animation entries and a bare one; they are made by
// this file built with -DORVELII_FUZZ_WRITE_SEEDS as a program taking the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Room.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

namespace {

// Reads the record alone into a room whose own members are set: a failed read must leave them.
void ReadAlone(uint8_t const* data, std::size_t size) {
  cl_SmartPointer<cl_Room> room = new cl_Room();
  room->SetSceneID(9);
  yarvo::services::cl_MemStream bytes(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  bool const read = room->Load(stream);
  stream.SetStream(nullptr);
  if (!read && (room->GetSceneID() != 9 || room->IsInitialised() || !room->GetAnimationEntries().empty())) std::abort();
}

// A loaded room without building or world: its render step detaches nothing and answers false,
// the camera grid and locators answer, and it cleans up.
void Exercise(cl_Room& room) {
  yarvo::services::cl_Vector3 positions[4], rotations[4];
  (void)room.GetMovingGrid(positions, rotations);
  (void)room.SetupRenderData(1.0f, 0.1f);
  (void)room.GetLocator("Exit1");
  for (auto const& entry : room.GetAnimationEntries())
    if (!entry || !entry->m_Name.GetBuffer()) std::abort();
  room.SetPhysicViewed(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    unsigned const current = cl_Room::m_cs.m_ClassVersion;
    unsigned const version = data[0] % (cl_Room::kRecordVersion + 1);
    cl_Room::m_cs.m_ClassVersion = version;
    ReadAlone(data + 1, size - 1);
    cl_Room::m_cs.m_ClassVersion = current;
    gamefuzz::LoadEachAndSave<cl_Room>(data + 1, size - 1, {{cl_Room::m_cs, version}},
                                       {{&cl_Room::m_cs, false},
                                        {&cl_Inventory::m_cs, false},
                                        {&yarvo::playcore::cl_ScriptRunContext::m_cs, false},
                                        {&yarvo::playcore::cl_AliasDataHolder::m_cs, false},
                                        {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                        {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                        {&yarvo::kernel::cl_Property::m_cs, true}},
                                       Exercise);
  }
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  gamefuzz::StartLibraries();
  auto put = [&](std::string const& name, cl_Room& room) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(room);
    yarvo::services::cl_MemStream memory;
    if (!out.Save(memory)) std::abort();
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    char const version = static_cast<char>(cl_Room::kRecordVersion);
    file.write(&version, 1);
    file.write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
  };
  cl_SmartPointer<cl_Room> bare = new cl_Room();
  bare->SetName("Cellar");
  put("bare-room", *bare);
  cl_SmartPointer<cl_Room> animated = new cl_Room();
  animated->SetName("Hall");
  animated->SetSceneID(1);
  animated->StopAnimation("Door");
  animated->StartAnimation("Fire");
  put("room-with-animations", *animated);
  return 0;
}
#endif
