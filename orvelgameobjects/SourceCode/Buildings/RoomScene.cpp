// The contents a room puts into its scene: least forms that change nothing yet, so that the
// room's own steps can call them; the scene contents replace this file whole.
#include "orvelgameobjects/Room.h"

namespace yarvo::orvelgameobjects {

void cl_Room::InitializeDynamicObjects() {}
void cl_Room::InitializeSounds() {}
void cl_Room::SetupLighting(float /*a*/, float /*b*/) {}
drawcore::i_Object3D* cl_Room::FindUpgrade(unsigned int /*upgradeID*/) { return nullptr; }
void cl_Room::InitializeUpgrades() {}
void cl_Room::SetupUpgrades() {}
void cl_Room::SetupAnimation(char const* /*name*/, bool /*stop*/, float /*t*/) {}
void cl_Room::SetupAnimations() {}
void cl_Room::ToggleDebugMap(bool /*heightMap*/) {}
void cl_Room::StartAnimation(char const* /*name*/) {}
void cl_Room::StopAnimation(char const* /*name*/) {}
void cl_Room::SetAnimationTime(char const* /*name*/, float /*t*/) {}

}  // namespace yarvo::orvelgameobjects
