// A world with a few sims, the HUD's selection node and the developer console at "\Console"
// with the world's commands registered; the lines the console's channel received.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "HudDouble.h"
#include "SimsFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "services/AIDConsole.h"
#include "services/Log.h"

namespace consoletest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

class ConsoleFixture : public simfixture::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));
    m_Hud = huddouble::cl_HudDouble::Attach(*m_spGame);
    m_spSelection = new kernel::cl_CoreNode("Selection");
    m_Hud->AddChild(*m_spSelection);
    m_spConsole = new services::cl_AIDConsole();
    m_spConsole->SetName("Console");
    ASSERT_TRUE(core->RegisterNode(*m_spConsole, "\\Console"));
    m_spConsole->Init();
    cl_OrvelConsole::OfWorld(m_spWorld).RegisterConsoleCommands(m_spWorld);
  }
  void TearDown() override {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    if (core->FindNode("\\Console")) core->UnregisterNode("\\Console");
    m_spConsole = nullptr;
    m_spSelection = nullptr;
    m_spGame->DetachModule("Hud");
    m_Hud = nullptr;
    if (core->FindNode("\\World")) core->UnregisterNode("\\World");
    SimFixture::TearDown();
  }

  // A sim of the world with a known name.
  cl_Sim* Named(char const* name) {
    cl_Sim* sim = NewSim();
    if (sim) sim->SetName(name);
    return sim;
  }
  void Select(std::vector<playcore::cl_SimObject*> const& objects) {
    m_spSelection->RemoveAllLinks();
    for (playcore::cl_SimObject* object : objects) m_spSelection->AddLink(*object);
  }
  // Runs the line in the console; its lines replace the last ones.
  bool Run(std::string const& line) {
    m_Log.Clear();
    bool const done = m_spConsole->ExecuteLine(line.c_str());
    m_Lines = ConsoleLines(m_Log);
    return done;
  }
  std::vector<std::string> Texts() const { return consoletest::Texts(m_Lines); }
  bool Has(std::string const& text) const {
    for (st_Line const& line : m_Lines)
      if (line.m_Text == text) return true;
    return false;
  }

  services::cl_LogCapture m_Log;
  std::vector<st_Line> m_Lines;
  cl_SmartPointer<huddouble::cl_HudDouble> m_Hud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
  cl_SmartPointer<services::cl_AIDConsole> m_spConsole;
};

}  // namespace consoletest
