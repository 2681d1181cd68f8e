// The HUD double and the camera helpers, compiled once for every test program that uses them.
#include "HudDouble.h"

namespace huddouble {

// Stands in for the game's HUD in tests and drives the camera controller next to it. Once
// attached, the double is handed events and commands, keeps copies of news and game events in
// m_Events and notes command types in m_CommandTypes, so a test can read them back later. ArriveIn
// then works on a camera such as AttachCamera returns.
cl_SmartPointer<cl_HudDouble> cl_HudDouble::Attach(yarvo::playcore::i_Game& game) {
  cl_SmartPointer<cl_HudDouble> hud = new cl_HudDouble();
  game.AttachModule("Hud", *hud);
  return hud;
}

yarvo::playcore::EventReturnType cl_HudDouble::ProcessEvent(yarvo::playcore::i_GameEvent& event) {
  // The event lives on its sender's stack: only copies are kept.
  if (auto* news = yarvo::DynamicCast<cl_HUDNewsEvent>(&event)) {
    // The news type is tried first because it is also a cl_HUDGameEvent: in the other order it
    // would be copied as a plain one and LastNews would find nothing.
    m_Events.push_back(new cl_HUDNewsEvent(*news));
  } else if (auto* notice = yarvo::DynamicCast<cl_HUDGameEvent>(&event)) {
    m_Events.push_back(new cl_HUDGameEvent(*notice));
  } else {
    return yarvo::playcore::cl_GameModule::ProcessEvent(event);
  }
  return yarvo::playcore::EVENT_CONSUMED;
}

yarvo::playcore::CommandReturnType cl_HudDouble::ProcessCommand(
    yarvo::playcore::cl_Command& command) {
  m_CommandTypes.push_back(command.GetValueInt("Type"));
  // The type is already in m_CommandTypes when the hook runs, and an unset hook is skipped because
  // calling an empty std::function throws.
  if (m_OnCommand) m_OnCommand(command);
  return yarvo::playcore::COMMAND_CONSUMED;
}

cl_HUDNewsEvent* cl_HudDouble::LastNews() const {
  return m_Events.empty() ? nullptr : yarvo::DynamicCast<cl_HUDNewsEvent>(m_Events.back().Get());
}

cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelCameraCtrl> AttachCamera(
    yarvo::playcore::i_Game& game) {
  cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelCameraCtrl> camera =
      yarvo::DynamicCast<yarvo::orvelgameobjects::cl_OrvelCameraCtrl>(
          yarvo::cl_ClassRegistrar::CreateObject("cl_OrvelCameraCtrl"));
  if (camera) game.AttachModule("CameraCtrl", *camera);
  return camera;
}

void ArriveIn(yarvo::orvelgameobjects::cl_OrvelCameraCtrl& camera, int room, int area) {
  camera.SetValueInt("RoomID", room);
  auto* world = camera.GetWorld();
  yarvo::playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
  yarvo::kernel::cl_CoreNode* sounds = terrain ? terrain->FindChild("SoundSources") : nullptr;
  // Without a world, terrain or "SoundSources" node the loop ends before its first pass.
  for (int i = 0; sounds && i < sounds->GetChildCnt(); ++i) {
    if (auto* source =
            yarvo::DynamicCast<yarvo::orvelgameobjects::cl_SoundSource>(sounds->GetChildAt(i)))
      source->Update(area);
  }
}

}  // namespace huddouble
