// The data pack's sample world with the developer console at "\Console", the HUD's selection and
// a few sample objects to select: two citizens of one town, a building and a resource.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "HudDouble.h"
#include "SampleScriptFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/Settlement.h"
#include "services/AIDConsole.h"

namespace consoletest {

using samplescript::SampleScriptTest;
using namespace yarvo::orvelgameobjects;

// Gives tests a console, a selection and known objects of the sample world. SetUp only registers
// the console; a test then calls StartWithSelection, which attaches the HUD, makes the selection
// node and fills the object pointers that SelectAll links. Run clears the log before it executes a
// line, so what it returns belongs to that line alone. NodeName gives the text expected in console
// lines, with "(null)" for a missing node or name.
inline std::string NodeName(kernel::cl_CoreNode const* node) {
  return node && node->GetName() ? node->GetName() : "(null)";
}

class ConsoleSampleTest : public SampleScriptTest {
 protected:
  void SetUp() override {
    SampleScriptTest::SetUp();
    m_spConsole = new services::cl_AIDConsole();
    m_spConsole->SetName("Console");
    // The console is in the node tree before a test starts the sample, so the loaded world finds
    // it for its commands.
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spConsole, "\\Console"));
    m_spConsole->Init();
  }
  void TearDown() override {
    // The HUD is detached while the game still exists, before the base class takes the sample
    // down.
    Unselect();
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Console")) core->UnregisterNode("\\Console");
    m_spConsole = nullptr;
    SampleScriptTest::TearDown();
  }

  // Starts the sample with the HUD's selection and picks two citizens of one town, a building
  // and a resource.
  bool StartWithSelection(unsigned seed) {
    if (!StartSample(seed)) return false;
    m_spHud = huddouble::cl_HudDouble::Attach(*m_pGame);
    m_spSelection = new kernel::cl_CoreNode("Selection");
    m_spHud->AddChild(*m_spSelection);
    m_Citizens.clear();
    for (cl_Settlement* town : Objects<cl_Settlement>()) {
      // A town without this child leaves the node null, and the loop below then does nothing.
      kernel::cl_CoreNode* node = town->FindChild("CitizenNode");
      for (int i = 0; node && i < node->GetLinkCnt() && m_Citizens.size() < 2; ++i) {
        if (auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i))) m_Citizens.push_back(sim);
      }
      if (m_Citizens.size() == 2) break;
      // Drops a lone citizen, so that the pair never comes from two towns.
      m_Citizens.clear();
    }
    m_pMarket = nullptr;
    for (cl_Building* building : Objects<cl_Building>())
      if (!m_pMarket && building->IsMarket()) m_pMarket = building;
    cl_OrvelWorld::t_OrvelObjectList resources;
    m_pWorld->GetOrvelObjects(static_cast<int>(cl_OrvelResource::m_cs), &resources);
    m_pResource = resources.empty() ? nullptr : resources.front();
    EXPECT_EQ(m_Citizens.size(), 2u) << "the sample has a town with two citizens";
    EXPECT_NE(m_pResource, nullptr) << "the sample has a resource";
    // A missing market does not fail the start; tests that need one check m_pMarket themselves.
    return m_Citizens.size() == 2 && m_pResource;
  }
  void SelectAll() {
    m_spSelection->RemoveAllLinks();
    // The order matters to tests: the first citizen is the first selected object. The casts give
    // the list one element type.
    for (playcore::cl_SimObject* object : {static_cast<playcore::cl_SimObject*>(m_Citizens[0]),
                                           static_cast<playcore::cl_SimObject*>(m_Citizens[1]),
                                           static_cast<playcore::cl_SimObject*>(m_pBuilding),
                                           static_cast<playcore::cl_SimObject*>(m_pResource)})
      m_spSelection->AddLink(*object);
  }
  void Unselect() {
    // Tests may call this before EndSample; the call in TearDown then finds no HUD and detaches
    // nothing.
    if (m_spHud && m_pGame) m_pGame->DetachModule("Hud");
    m_spSelection = nullptr;
    m_spHud = nullptr;
  }
  std::vector<st_Line> Run(std::string const& line, bool* result = nullptr) {
    m_Log.Clear();
    bool const done = m_spConsole->ExecuteLine(line.c_str());
    if (result) *result = done;
    return ConsoleLines(m_Log);
  }

  cl_SmartPointer<services::cl_AIDConsole> m_spConsole;
  cl_SmartPointer<huddouble::cl_HudDouble> m_spHud;
  cl_SmartPointer<kernel::cl_CoreNode> m_spSelection;
  std::vector<cl_Sim*> m_Citizens;
  cl_OrvelObject* m_pResource = nullptr;
  cl_Building* m_pMarket = nullptr;  // the first market building, when the sample has one
};

}  // namespace consoletest
