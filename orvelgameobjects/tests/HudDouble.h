// The HUD module and the camera controller of the program, as recording doubles: attached to the
// probe game as "Hud" (so found at "\Application\Game\Hud") and "CameraCtrl". The HUD keeps a copy
// of every HUD event it is given, as the program's HUD keeps what it shows, and the type of every
// framework command; the camera notes every move it is told to make, and shows the area and the
// cutscene a test gives it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SoundSource.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"

namespace huddouble {

using yarvo::cl_SmartPointer;
using yarvo::orvelgameobjects::cl_HUDGameEvent;
using yarvo::orvelgameobjects::cl_HUDNewsEvent;

class cl_HudDouble : public yarvo::playcore::cl_GameModule {
 public:
  // A new double attached to the game as "Hud".
  static cl_SmartPointer<cl_HudDouble> Attach(yarvo::playcore::i_Game& game) {
    cl_SmartPointer<cl_HudDouble> hud = new cl_HudDouble();
    game.AttachModule("Hud", *hud);
    return hud;
  }

  yarvo::playcore::EventReturnType ProcessEvent(yarvo::playcore::i_GameEvent& event) override {
    // The event lives on its sender's stack: only copies are kept.
    if (auto* news = yarvo::DynamicCast<cl_HUDNewsEvent>(&event)) {
      m_Events.push_back(new cl_HUDNewsEvent(*news));
    } else if (auto* notice = yarvo::DynamicCast<cl_HUDGameEvent>(&event)) {
      m_Events.push_back(new cl_HUDGameEvent(*notice));
    } else {
      return yarvo::playcore::cl_GameModule::ProcessEvent(event);
    }
    return yarvo::playcore::EVENT_CONSUMED;
  }
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    m_CommandTypes.push_back(command.GetValueInt("Type"));
    if (m_OnCommand) m_OnCommand(command);
    return yarvo::playcore::COMMAND_CONSUMED;
  }

  // The last event kept, as a news event; null when there is none or it is a plain one.
  cl_HUDNewsEvent* LastNews() const {
    return m_Events.empty() ? nullptr : yarvo::DynamicCast<cl_HUDNewsEvent>(m_Events.back().Get());
  }
  cl_HUDGameEvent* Last() const { return m_Events.empty() ? nullptr : m_Events.back().Get(); }

  std::vector<cl_SmartPointer<cl_HUDGameEvent>> m_Events;
  std::vector<int> m_CommandTypes;
  // Run for each command after it is noted, for tests that look at the world at that moment.
  std::function<void(yarvo::playcore::cl_Command&)> m_OnCommand;
};

class cl_CameraCtrlDouble : public yarvo::orvelgameobjects::cl_OrvelCameraCtrl {
 public:
  // A new double attached to the game as "CameraCtrl".
  static cl_SmartPointer<cl_CameraCtrlDouble> Attach(yarvo::playcore::i_Game& game) {
    cl_SmartPointer<cl_CameraCtrlDouble> camera = new cl_CameraCtrlDouble();
    game.AttachModule("CameraCtrl", *camera);
    return camera;
  }

  void SetPos(yarvo::services::cl_Vector3 position) override {
    m_Position = position;
    m_Calls.push_back("SetPos");
  }
  yarvo::services::cl_Vector3 GetPos() override { return m_Position; }
  void SetZoom(float zoom) override {
    m_fZoom = zoom;
    m_Calls.push_back("SetZoom");
  }
  bool GetZoom(float& zoom) override {
    zoom = m_fZoom;
    return true;
  }
  void SetRotation(yarvo::services::cl_Vector3 rotation) override {
    m_Rotation = rotation;
    m_Calls.push_back("SetRotation");
  }
  bool GetRotation(yarvo::services::cl_Vector3& rotation) override {
    rotation = m_Rotation;
    return true;
  }

  bool EnterBuilding(yarvo::orvelgameobjects::cl_Building* building, yarvo::orvelgameobjects::cl_Room* room) override {
    m_pBuilding = building;
    m_Calls.push_back("EnterBuilding");
    return cl_OrvelCameraCtrl::EnterBuilding(building, room);
  }
  // Shows the area at once, as a flight that arrived: the room (else the terrain) becomes the
  // camera's area and the sound sources hear the building's (else the room's) ID.
  void EnterBuilding(yarvo::orvelgameobjects::cl_OrvelObject* building, yarvo::playcore::cl_SimObject* room) {
    m_pBuilding = building;
    m_Calls.push_back("EnterBuilding");
    SetValueInt("RoomID", room ? room->GetID() : 0);
    int const area = building ? building->GetID() : room ? room->GetID() : 0;
    auto* world = GetWorld();
    yarvo::playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
    yarvo::kernel::cl_CoreNode* sounds = terrain ? terrain->FindChild("SoundSources") : nullptr;
    for (int i = 0; sounds && i < sounds->GetChildCnt(); ++i) {
      if (auto* source = yarvo::DynamicCast<yarvo::orvelgameobjects::cl_SoundSource>(sounds->GetChildAt(i)))
        source->Update(area);
    }
  }
  bool EnterTerrain() override {
    bool const entered = cl_OrvelCameraCtrl::EnterTerrain();
    m_Calls.push_back("EnterTerrain");
    return entered;
  }
  bool SetTerrainCamera(yarvo::services::cl_Vector3 position, float, float) override {
    m_Position = position;
    m_Calls.push_back("SetTerrainCamera");
    return true;
  }
  // The area a test names, else the controller's own answer.
  int GetCurrentAreaID() override { return m_AreaID >= 0 ? m_AreaID : cl_OrvelCameraCtrl::GetCurrentAreaID(); }
  yarvo::orvelgameobjects::cl_Cutscene* GetCutscene() override { return m_spCutscene; }

  yarvo::services::cl_Vector3 m_Position;
  yarvo::services::cl_Vector3 m_Rotation;
  float m_fZoom = 1.0f;
  std::vector<std::string> m_Calls;
  yarvo::orvelgameobjects::cl_OrvelObject* m_pBuilding = nullptr;  // the last building entered
  int m_AreaID = -1;
  cl_SmartPointer<yarvo::orvelgameobjects::cl_Cutscene> m_spCutscene;  // set: a cutscene runs
};

}  // namespace huddouble
