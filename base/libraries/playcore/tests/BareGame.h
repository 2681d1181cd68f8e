// A game without its start-up: the controller module on a world, its events queued by the game
// and handed to the controller by Turn as the main loop would, and settings the caller sets. The
// lockstep tests and the campaign benchmarks play their games on it.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/SimulationController.h"

namespace lockstep {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;

class cl_BareGame : public i_Game {
 public:
  cl_BareGame() : i_Game(false) { SetIsActive(true); }
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
  bool DispatchEvent(i_GameEvent& event) override {
    m_Events.emplace_back(&event);
    return true;
  }
  int GetSettingInt(char const* section, char const* key, int def) override {
    auto found = m_Settings.find(std::string(section) + "/" + key);
    return found == m_Settings.end() ? def : found->second;
  }
  float GetSettingFloat(char const* section, char const* key, float def) override {
    auto found = m_FloatSettings.find(std::string(section) + "/" + key);
    return found == m_FloatSettings.end() ? def : found->second;
  }
  char const* GetSettingString(char const* section, char const* key, char const* def) override {
    auto found = m_StringSettings.find(std::string(section) + "/" + key);
    return found == m_StringSettings.end() ? def : found->second.c_str();
  }
  // Commands the game would offer its modules (a state change among them), noted.
  bool DispatchCommand(cl_Command& command) override {
    m_Commands.emplace_back(&command);
    return true;
  }
  // Hands the queued events to the module, as the event dispatcher does after the idle event.
  void Deliver(cl_GameModule& module) {
    while (!m_Events.empty()) {
      cl_SmartPointer<i_GameEvent> event = m_Events.front();
      m_Events.pop_front();
      module.ProcessEvent(*event);
    }
  }
  // One turn of the main loop: the idle event, then the events it raised.
  void Turn(cl_SimulationController& controller, float elapsed) {
    controller.Idle(elapsed);
    Deliver(controller);
  }
  int CountEvents(yarvo::st_ObjectCreateStruct const& cs) const {
    int count = 0;
    for (auto const& event : m_Events) count += event->GetCreateStruct() == &cs ? 1 : 0;
    return count;
  }

  std::deque<cl_SmartPointer<i_GameEvent>> m_Events;
  std::map<std::string, int> m_Settings;
  std::map<std::string, float> m_FloatSettings;
  std::map<std::string, std::string> m_StringSettings;
  std::vector<cl_SmartPointer<cl_Command>> m_Commands;
};

}  // namespace lockstep
