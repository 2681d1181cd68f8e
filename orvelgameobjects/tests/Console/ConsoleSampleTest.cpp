// The inspection commands on the data pack's sample world: a loaded world registers them, each
// runs on a few sims, a building and a resource, its lines carry the sample objects' values, and
// a world that ran them all saves the same bytes as its twin that did not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleSampleFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"

namespace consoletest {
namespace {

// Every inspection command, as a developer types them; "show" comes last as it changes the
// selection.
std::vector<std::string> InspectionLines(playcore::cl_SimObject* shown) {
  // The list and classlist commands appear twice, bare and with a name, so that both forms run.
  // The caller passes the object for "show", whose ID must exist in the running sample.
  return {"info",           "list",
          "list Sim",       "find world",
          "search a",       "select",
          "classlist",      "classlist cl_Sim",
          "memory",         "cityinfo",
          "ShowFamilyTree", "battleinfo 0",
          "battlestat 0",   "show " + std::to_string(shown->GetID())};
}

// The names come from the command table itself, so a command added there is checked without a
// change here.
TEST_F(ConsoleSampleTest, TheLoadedWorldRegistersItsCommandsAndEndsWithoutThem) {
  ASSERT_TRUE(StartSample(94));
  for (auto const& row : cl_OrvelConsole::GetCommandTable())
    EXPECT_TRUE(m_spConsole->HasCommand(row.m_Name)) << row.m_Name;
  // Takes the HUD off the game before the sample ends. The console belongs to the fixture and is
  // still there to be asked afterwards.
  Unselect();
  EndSample();
  EXPECT_FALSE(m_spConsole->HasCommand("info"));
}

// First every line only has to succeed, then single commands are run again and their lines
// compared with the objects' own values.
TEST_F(ConsoleSampleTest, EveryInspectionCommandPrintsTheSampleObjects) {
  ASSERT_TRUE(StartWithSelection(94));
  SelectAll();
  cl_Sim* first = m_Citizens[0];
  std::string const firstName = first->GetName() ? first->GetName() : "(null)";

  // Each runs to its end and reports success on this selection.
  for (std::string const& line : InspectionLines(m_pBuilding)) {
    // Selected anew for each line, so that none depends on what the one before left selected.
    SelectAll();
    bool done = false;
    Run(line, &done);
    EXPECT_TRUE(done) << line;
  }

  // The loop ended with "show", which left the building as the only selected object.
  SelectAll();
  std::vector<std::string> info = Texts(Run("info"));
  int names = 0;
  // Adds 1 for each text that begins with "Name: ", as the comparison yields true or false; four
  // selected objects give 4.
  for (std::string const& text : info) names += text.rfind("Name: ", 0) == 0;
  EXPECT_EQ(names, 4) << "two sims, a building and a resource";
  EXPECT_EQ(info.at(0), "Name: " + firstName);
  EXPECT_GE(IndexOf(info, "ID: " + std::to_string(first->GetID())), 0);
  EXPECT_GE(IndexOf(info, std::string("Class: ") + m_pBuilding->NameOfClass() + " / "), 0);
  EXPECT_GE(IndexOf(info, "Position: x="), 0);

  std::vector<std::string> const list = Texts(Run("list Sim"));
  // The last line carries the total, which must match the world's count for the class cl_Sim,
  // though the command was given "Sim".
  EXPECT_EQ(list.back(),
            "total objects: " + std::to_string(m_pWorld->CountOrvelObjectsExact(&cl_Sim::m_cs)));

  std::vector<std::string> const select = Texts(Run("select"));
  ASSERT_EQ(select.size(), 4u);
  EXPECT_EQ(select[0], firstName + " (" + std::to_string(first->GetID()) + ":cl_Sim)");

  // Both citizens live in one town: its statistics twice, alike.
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*m_Citizens[0]);
  m_spSelection->AddLink(*m_Citizens[1]);
  std::vector<std::string> const city = Texts(Run("cityinfo"));
  std::vector<std::string> totals;
  for (std::string const& text : city)
    if (text.rfind("Total Sims ", 0) == 0) totals.push_back(text);
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0], totals[1]);

  SelectAll();
  std::vector<std::string> const family = Texts(Run("ShowFamilyTree"));
  ASSERT_FALSE(family.empty());
  // The row of 49 stars, the line break and the name are one record, so they are compared as one
  // text.
  EXPECT_EQ(family[0], std::string(49, '*') + "\nName: " + firstName + ",Root");

  bool shown = false;
  std::vector<std::string> const show =
      Texts(Run("show " + std::to_string(m_pBuilding->GetID()), &shown));
  EXPECT_TRUE(shown);
  std::string const buildingName = m_pBuilding->GetName() ? m_pBuilding->GetName() : "(null)";
  EXPECT_EQ(show.at(0),
            "Show: " + buildingName + " (" + std::to_string(m_pBuilding->GetID()) + ")");
  // Of the four links that SelectAll made, only the shown building may remain.
  ASSERT_EQ(m_spSelection->GetLinkCnt(), 1);
  EXPECT_EQ(m_spSelection->GetLinkAt(0), static_cast<cl_RootRef*>(m_pBuilding));
}

// One theft is put into the memories of the world, a dynasty and a sim without a dynasty. The last
// argument of AddMemoryEvent decides the group here: 0 for the dynasty leads to quality 100, 1 for
// the sim to 75.
TEST_F(ConsoleSampleTest, MemoryGroupsOwnersByQualityAndSkipsBribery) {
  ASSERT_TRUE(StartWithSelection(94));
  cl_SimMemory* world = m_pWorld->GetMemory();
  ASSERT_NE(world, nullptr);
  cl_Sim* actor = m_Citizens[0];
  cl_Sim* witness = m_Citizens[1];
  cl_Sim* loner = nullptr;
  // Takes the last sim without a dynasty that is neither actor nor witness, so its memory is apart
  // from the dynasty's and its line shows -1 as the dynasty.
  for (cl_Sim* sim : Objects<cl_Sim>())
    if (sim->GetDynastyId() == -1 && sim != actor && sim != witness) loner = sim;
  std::vector<cl_Dynasty*> const dynasties = Objects<cl_Dynasty>();
  ASSERT_TRUE(loner && !dynasties.empty());

  cl_SmartPointer<cl_SimMemoryEvent> theft = new cl_SimMemoryEvent();
  ASSERT_TRUE(theft->Init(1, actor->GetID(), witness->GetID(), -1, 0));
  ASSERT_TRUE(world->AddMemoryEvent(theft, witness->GetID(), 0));
  ASSERT_TRUE(loner->GetMemory() && loner->GetMemory()->AddMemoryEvent(theft, witness->GetID(), 1));
  ASSERT_TRUE(dynasties[0]->GetMemory()->AddMemoryEvent(theft, witness->GetID(), 0));
  // Made with the same arguments as the theft, so that the name set below is what tells the two
  // apart when one is listed and the other is not.
  cl_SmartPointer<cl_SimMemoryEvent> bribe = new cl_SimMemoryEvent();
  ASSERT_TRUE(bribe->Init(1, actor->GetID(), witness->GetID(), -1, 0));
  bribe->m_Name = "BRIBERY";
  ASSERT_TRUE(world->AddMemoryEvent(bribe, witness->GetID(), 0));

  bool done = false;
  std::vector<st_Line> const lines = Run("memory", &done);
  EXPECT_TRUE(done);
  std::vector<std::string> const texts = Texts(lines);
  // The event's ID is part of the searched text, so another theft in the sample cannot be mistaken
  // for this one.
  int const header = IndexOf(texts, "Event Theft (" + std::to_string(theft->m_ID) + "):");
  ASSERT_GE(header, 0);
  EXPECT_EQ(lines[static_cast<size_t>(header)].m_Colour, 0xFF0000u);
  EXPECT_EQ(IndexOf(texts, "Event BRIBERY"), -1);
  std::string const actorName = actor->GetName() ? actor->GetName() : "(null)";
  EXPECT_EQ(texts.at(static_cast<size_t>(header) + 1), "Actor: " + actorName + " (cl_Sim)");

  // The dynasty saw it (100), the loner heard it (75): two groups, the better first.
  int const best = IndexOf(texts, "Memory with quality: 100");
  int const worse = IndexOf(texts, "Memory with quality: 75");
  ASSERT_GT(best, header);
  // Finding the 75 after the 100 proves the order as well as the presence, since a missing line
  // would give -1.
  ASSERT_GT(worse, best);
  EXPECT_EQ(lines[static_cast<size_t>(best)].m_Colour, 0xFFA500u);
  std::string const witnessName = witness->GetName() ? witness->GetName() : "(null)";
  // Builds the owner's line from its name, its ID, its dynasty, the dynasty it serves and the
  // witness it heard from.
  std::string const lonerLine =
      " * " + std::string(loner->GetName() ? loner->GetName() : "(null)") + "(" +
      std::to_string(loner->GetID()) + " / -1 / " + std::to_string(loner->GetServantDynastyId()) +
      ")(from " + witnessName + ")";
  EXPECT_EQ(texts.at(static_cast<size_t>(worse) + 1), lonerLine);
}

// Both runs use the same seed and the same selection, so a difference in the saved bytes can only
// come from the commands.
TEST_F(ConsoleSampleTest, AWorldThatRanEveryInspectionSavesLikeItsTwin) {
  auto save = [this](bool inspect) {
    std::vector<unsigned char> bytes;
    // A failed start gives an empty result, which the check after both runs catches.
    if (!StartWithSelection(94)) return bytes;
    if (inspect) {
      for (std::string const& line : InspectionLines(m_Citizens[0])) {
        SelectAll();
        Run(line);
      }
    }
    // Saved while the sample still runs; EndSample then clears the way for the second start in the
    // same test.
    bytes = MaskedSave();
    Unselect();
    EndSample();
    return bytes;
  };
  std::vector<unsigned char> const inspected = save(true);
  std::vector<unsigned char> const untouched = save(false);
  // Two empty saves would compare as equal, so the first must hold something. An empty second one
  // then fails the comparison.
  ASSERT_FALSE(inspected.empty());
  EXPECT_TRUE(inspected == untouched) << datapackday::FirstDifference(inspected, untouched);
}

}  // namespace
}  // namespace consoletest
