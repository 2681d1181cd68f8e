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

#include "GameFuzz.h"
#include "orvelgameobjects/Room.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

namespace {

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
  return gamefuzz::LoadGameRecord<cl_Room>(
      data, size, cl_Room::m_cs, cl_Room::kRecordVersion + 1, {{&cl_Room::m_cs, false}},
      [](cl_Room& room) { room.SetSceneID(9); },
      [](cl_Room& room) {
        return room.GetSceneID() == 9 && !room.IsInitialised() &&
               room.GetAnimationEntries().empty();
      },
      Exercise);
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  gamefuzz::StartLibraries();
  auto put = [&](std::string const& name, cl_Room& room) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                          ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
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
