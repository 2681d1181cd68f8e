// The building binding: the functions that animate a building's rooms. A room's animation is
// what this peer shows, never simulated state.
#include "ScriptTables.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Room.h"

namespace yarvo::orvelgameobjects::script {

namespace {

// The room argument 2 names: "" is room 0; a name is an upgrade, and the first room (in index
// order) of that upgrade is chosen. Null for an unknown upgrade or no such room.
cl_Room* ChooseRoom(cl_Call& call) {
  auto* building = call.Get<cl_Building>(1);
  char const* name = call.GetString(2);
  if (!*name) return building->GetRoom(0);
  int const upgrade = cl_Building::GetUpgradeIDFromName(kernel::cl_String(name));
  if (upgrade < 1) return nullptr;
  for (int i = 0; i < building->GetRoomCnt(); ++i) {
    cl_Room* room = building->GetRoom(i);
    if (room && room->GetRoomTypeID() == upgrade) return room;
  }
  return nullptr;
}

// StartRoomAnimation(alias Building, string Room, string Animation)
void StartRoomAnimation(cl_Call& call) {
  cl_Room* room = ChooseRoom(call);
  if (room) room->StartAnimation(call.GetString(3));
  call.PushBool(room != nullptr);
}

// StopRoomAnimation(alias Building, string Room, string Animation)
void StopRoomAnimation(cl_Call& call) {
  cl_Room* room = ChooseRoom(call);
  if (room) room->StopAnimation(call.GetString(3));
  call.PushBool(room != nullptr);
}

// SetRoomAnimationTime(alias Building, string Room, string Animation, float Time)
void SetRoomAnimationTime(cl_Call& call) {
  cl_Room* room = ChooseRoom(call);
  if (room) room->SetAnimationTime(call.GetString(3), call.GetFloat(4));
  call.PushBool(room != nullptr);
}

constexpr st_Function kFunctions[] = {
    {"StartRoomAnimation",
     EN_RUN_LOCAL,
     {Alias(kBuilding), kString, kString},
     {kFalse},
     StartRoomAnimation},
    {"StopRoomAnimation",
     EN_RUN_LOCAL,
     {Alias(kBuilding), kString, kString},
     {kFalse},
     StopRoomAnimation},
    {"SetRoomAnimationTime",
     EN_RUN_LOCAL,
     {Alias(kBuilding), kString, kString, kFloat},
     {kFalse},
     SetRoomAnimationTime},
};

}  // namespace

std::span<st_Function const> GetBuildingFunctions() { return kFunctions; }

}  // namespace yarvo::orvelgameobjects::script
