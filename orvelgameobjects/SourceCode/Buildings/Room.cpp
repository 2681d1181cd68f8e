#include "orvelgameobjects/Room.h"

#include "services/Database.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Room, cl_OrvelObject, 0)

namespace {
constexpr char kRoomTypeID[] = "RoomTypeID";
constexpr char kSceneID[] = "SceneID";
}  // namespace

int cl_Room::GetRoomTypeID() const { return GetValueInt(kRoomTypeID); }

void cl_Room::SetRoomTypeID(int id) { SetValueInt(kRoomTypeID, id); }

int cl_Room::GetSceneID() const { return GetValueInt(kSceneID); }

void cl_Room::SetSceneID(int scene) { SetValueInt(kSceneID, scene); }

unsigned int cl_Room::GetRoomSceneID(unsigned int proto, unsigned int upgradeID) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return 0;
  int const scene = upgradeID != 0
                        ? database->GetRecordInt("BuildingUpgrades", static_cast<int>(upgradeID), "indoorscene", 0)
                        : database->GetRecordInt("Buildings", static_cast<int>(proto), "indoorscene", 0);
  return static_cast<unsigned int>(scene);
}

}  // namespace yarvo::orvelgameobjects
