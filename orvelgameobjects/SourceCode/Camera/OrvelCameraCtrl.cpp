#include "orvelgameobjects/OrvelCameraCtrl.h"

#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SoundSource.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelCameraCtrl, playcore::cl_CameraCtrl, 0)

namespace {
// The outdoor sound sources (beneath the terrain's "SoundSources") learn the area the camera
// now shows: 0 the terrain, else the building's ID.
void UpdateSoundSources(int area) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* world = core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr;
  playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
  kernel::cl_CoreNode* sounds = terrain ? terrain->FindChild("SoundSources") : nullptr;
  for (int i = 0; sounds && i < sounds->GetChildCnt(); ++i) {
    if (auto* source = yarvo::DynamicCast<cl_SoundSource>(sounds->GetChildAt(i))) source->Update(area);
  }
}
}  // namespace

void cl_OrvelCameraCtrl::EnterBuilding(cl_OrvelObject* building, playcore::cl_SimObject* room) {
  m_Room = room;
  playcore::cl_SimObject* const shown = building ? static_cast<playcore::cl_SimObject*>(building) : room;
  UpdateSoundSources(shown ? shown->GetID() : 0);
}

void cl_OrvelCameraCtrl::EnterTerrain() {
  m_Room = nullptr;
  UpdateSoundSources(0);
}

bool cl_OrvelCameraCtrl::EnterCutscene(cl_Cutscene* /*cutscene*/) { return false; }

int cl_OrvelCameraCtrl::GetCurrentAreaID() {
  if (playcore::cl_SimObject* room = m_Room.Get()) return room->GetID();
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* world = core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr;
  return world ? world->GetTerrainID() : -1;
}

void cl_OrvelCameraCtrl::SetTerrainCamera(services::cl_Vector3 const& position, float zoom, float rotation) {
  SetPos(position);
  if (zoom != -1.0f) SetZoom(zoom);
  if (rotation != -1.0f) SetYRot(rotation);
}

}  // namespace yarvo::orvelgameobjects
