// The character commands: hit points, age, state bits, titles, impacts, marriage, children,
// penalties and memory events of the selected sims.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "ConsoleSampleFixture.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/SimMemory.h"

namespace consoletest {
namespace {

using ConsoleCharacters = ConsoleFixture;
using ConsoleCharactersOnTheSample = ConsoleSampleTest;

// Types the character commands at the console and checks both the lines they write and what they
// change in the sims. A command works on the current selection, so each test fills or empties that
// before it runs one. The first tests make their own sims, and Run returns whether the command
// succeeded; the later ones start the sample game, where Run returns the written lines and reports
// success through a pointer. The texts read after a run belong to that run alone, so they are
// checked or copied before the next.
TEST_F(ConsoleCharacters, HitPointsShowAndSet) {
  cl_Sim* anna = Named("Anna");
  ASSERT_NE(anna, nullptr);
  Select({anna});
  char expected[64];
  std::snprintf(expected, sizeof expected, "Anna: %.2f/%.2f hp", static_cast<double>(anna->GetHP()),
                static_cast<double>(anna->GetMaxHP()));
  EXPECT_TRUE(Run("hp"));
  EXPECT_EQ(Texts(), std::vector<std::string>{expected});
  // Guards the next step: with no hit points to begin with, "hp 0" would pass without doing
  // anything.
  ASSERT_GT(anna->GetHP(), 0.0f);
  // A value of 0 lowers the hit points by all they are.
  EXPECT_TRUE(Run("hp 0"));
  EXPECT_EQ(anna->GetHP(), 0.0f);
  Select({});
  EXPECT_FALSE(Run("hp 10"));
  EXPECT_TRUE(Has("Error - no object specified"));
}

TEST_F(ConsoleCharacters, AgeStateAndTitle) {
  cl_Sim* anna = Named("Anna");
  ASSERT_NE(anna, nullptr);
  // A start value other than 0 makes the next check tell: "setage" without a number sets the age
  // to 0 rather than leaving it.
  anna->GetCharacterSystem()->SetAge(30);
  Select({anna});
  EXPECT_TRUE(Run("setage"));
  EXPECT_EQ(anna->GetCharacterSystem()->GetAge(), 0);
  EXPECT_TRUE(Run("setage 41"));
  EXPECT_EQ(anna->GetCharacterSystem()->GetAge(), 41);

  // The command finds a state by its text name, so the test takes the name from the same
  // conversion instead of spelling it out.
  char const* name = cl_OrvelObject::en_State2String(STATE_SICK);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(Run(std::string("state ") + name + " 1"));
  EXPECT_TRUE(anna->GetState(STATE_SICK));
  ASSERT_EQ(m_Lines.size(), 1u);
  EXPECT_EQ(m_Lines[0].m_Text, std::string("Anna: set ") + name + " to true");
  // The confirmation is written at error level although the command succeeds, so a line's level
  // does not tell whether a state command failed.
  EXPECT_EQ(m_Lines[0].m_Level, services::EN_LOG_LEVEL_ERROR);
  EXPECT_TRUE(Run(std::string("state ") + name + " 0"));
  EXPECT_FALSE(anna->GetState(STATE_SICK));
  EXPECT_FALSE(Run("state NoSuchState 1"));
  ASSERT_FALSE(Texts().empty());
  // Only the first line is compared, because the console adds the usage text after a command that
  // fails.
  EXPECT_EQ(Texts().front(), "State NoSuchState not found");
  EXPECT_FALSE(Run(std::string("state ") + name));

  EXPECT_TRUE(Run("title 4"));
  EXPECT_TRUE(Run("title"));
  static char const* const kTitles[] = {"Unfreier (1)",  "Gemeiner (2)", "Buerger (3)",
                                        "Patrizier (4)", "Edelmann (5)", "Landgraf (6)",
                                        "Freiherr (7)"};
  // The expected title is read back from the sim. Titles count from 1 and the array from 0, so
  // title 4 is kTitles[3]; the range check below keeps the index within the seven names.
  int const title = static_cast<int>(anna->GetNobilityTitle());
  ASSERT_TRUE(title >= 1 && title <= 7);
  EXPECT_EQ(Texts(),
            std::vector<std::string>{std::string("Anna\u00b4s current nobility title is: ") +
                                     kTitles[title - 1]});
}

// The command has three outcomes: without arguments it lists, with a name, a value and a time it
// adds, and with anything unknown or missing it returns false.
TEST_F(ConsoleCharacters, ImpactsAreListedAddedOrRefusedSilently) {
  cl_Sim* anna = Named("Anna");
  ASSERT_NE(anna, nullptr);
  Select({anna});
  int const impact = 1;
  char const* impactName = playcore::lookup::impact::ID2Name(impact);
  ASSERT_TRUE(impactName && *impactName);

  // A name that is neither an impact nor a number: false, nothing written.
  EXPECT_FALSE(Run("impact NoSuchImpact 1 2"));
  // The usage text comes from the console itself, so any other line would mean that the command
  // had written a message of its own.
  for (st_Line const& line : m_Lines) EXPECT_EQ(line.m_Text.rfind("Usage: ", 0), 0u) << line.m_Text;
  EXPECT_FALSE(Run(std::string("impact ") + impactName + " 2"));

  // Value 2 and time 3 must come back as 2.00 and 3.00 in the list, which shows that the
  // conversion to minutes is undone on output.
  EXPECT_TRUE(Run(std::string("impact ") + impactName + " 2 3"));
  EXPECT_TRUE(Run("impact"));
  std::vector<std::string> const listed = Texts();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0], "Impact's for Anna");
  // The timer is kept in minutes and shown in its own units again.
  EXPECT_GE(IndexOf(listed, std::string(impactName) + " Value:2.00 Time:3.00 DependID: 0"), 0);
}

// The command goes through the selected sims in order and stops at the first marriage, so the
// order given to Select decides who marries.
TEST_F(ConsoleCharacters, MarryWalksTheSelectionToTheFirstUnmarriedSim) {
  cl_Sim* anna = NewSim(-1, 0);
  cl_Sim* bert = NewSim(-1, 1);
  cl_Sim* carl = NewSim(-1, 1);
  ASSERT_TRUE(anna && bert && carl);
  for (cl_Sim* sim : {anna, bert, carl}) sim->GetCharacterSystem()->SetAge(25);
  anna->SetName("Anna");
  bert->SetName("Bert");
  carl->SetName("Carl");
  // Only a sim of a dynasty marries, and never into its own dynasty.
  cl_Dynasty* family = cl_Dynasty::Create(m_spWorld, -1, false, false);
  ASSERT_NE(family, nullptr);
  // Only Bert joins the family. Anna stays outside it and can therefore be his match.
  ASSERT_TRUE(family->AddMember(*bert));

  // An ID naming no sim hands the turn to the next selected sim, which tries the same ID.
  Select({anna, bert});
  // Finding nobody still counts as success; the two equal lines, one for each selected sim, are
  // what shows that the walk went on.
  EXPECT_TRUE(Run("marry 999999"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"could not find a sim with the id 999999",
                                               "could not find a sim with the id 999999"}));

  // Without an ID the first unmarried sim marries the first sim of the world that will have it;
  // the walk ends there.
  Select({bert, carl});
  EXPECT_TRUE(Run("marry"));
  EXPECT_TRUE(bert->IsMarried());
  // Carl was selected too but comes after Bert, so he stays single once Bert has married.
  EXPECT_FALSE(carl->IsMarried());
  EXPECT_EQ(bert->GetSpouseId(), anna->GetID());
  EXPECT_TRUE(Run("marry"));
  EXPECT_TRUE(Has("Bert is already married"));
}

TEST_F(ConsoleCharactersOnTheSample, PenaltiesAreAddedInTheSimsTownOrListed) {
  ASSERT_TRUE(StartWithSelection(94));
  cl_Sim* sim = m_Citizens[0];
  cl_Settlement* town = sim->GetSettlement();
  ASSERT_NE(town, nullptr);
  // The sample starts with a selection of its own. It is replaced by one sim, so that exactly one
  // line is expected.
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*sim);
  bool done = false;
  std::vector<std::string> texts = Texts(Run("penalty pillory 3", &done));
  EXPECT_TRUE(done);
  EXPECT_EQ(texts, std::vector<std::string>{"add PENALTY_PILLORY (3) to " + NodeName(sim)});
  // The penalty is kept by the town and looked up by sim and kind, which is why the sim needs a
  // settlement.
  EXPECT_NE(town->PenaltyGet(sim, PENALTY_PILLORY, false), nullptr);
  // A name no penalty carries lists the sim's penalties instead.
  texts = Texts(Run("penalty nothing", &done));
  EXPECT_TRUE(done);
  ASSERT_EQ(texts.size(), 1u);
  // rfind from position 0 tests for a prefix only; what follows the bracket is left open.
  EXPECT_EQ(
      texts[0].rfind(
          "Penalty for " + NodeName(sim) + " in " + NodeName(town) + " : @LPENALTY_PILLORY (", 0),
      0u)
      << texts[0];

  m_spSelection->RemoveAllLinks();
  std::vector<st_Line> const none = Run("penalty", &done);
  EXPECT_FALSE(done);
  texts = Texts(none);
  // Must stop the test on too few lines, since the checks below index up to 3. With nobody
  // selected the command fails, but still lists the known penalties, numbered from 0.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[1], "Error - no object specified");
  EXPECT_EQ(texts[2], "Known penalty are:");
  EXPECT_EQ(texts[3], "0) PENALTY_PRISON");
}

TEST_F(ConsoleCharactersOnTheSample, AMemoryEventWithoutArgumentsIsTheFirstSelectedSimsOwn) {
  ASSERT_TRUE(StartWithSelection(94));
  cl_Sim* sim = m_Citizens[0];
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*sim);
  cl_SimMemory* memory = sim->GetMemory();
  ASSERT_NE(memory, nullptr);
  // Counted before the first command, so both later checks compare with the same starting number.
  size_t const remembered = memory->GetMemoryEventContainer().size();
  bool done = false;
  std::vector<std::string> texts = Texts(Run("evadd", &done));
  EXPECT_TRUE(done);
  std::string const name = NodeName(sim);
  // Actor and victim each fall back to the first selected sim with a line of their own. Both runs
  // below leave them out, so both expect these two lines.
  std::vector<std::string> const defaults = {
      "Invalid argument #2: using first selected object " + name + ".",
      "Invalid argument #3: using first selected object " + name + "."};
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "Invalid argument #1: using default MemoryEventID 7.", defaults[0], defaults[1],
                "Adding evidence, evidencetype=7 actor=" + name + " victim=" + name}));
  // The sample's events have no type 7: nothing half made is remembered.
  EXPECT_EQ(memory->GetMemoryEventContainer().size(), remembered);

  // With the type given, the line about argument 1 disappears. Type 1 exists in the sample, so
  // this time the event is remembered and the container grows.
  texts = Texts(Run("evadd 1", &done));
  EXPECT_TRUE(done);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       defaults[0], defaults[1],
                       "Adding evidence, evidencetype=1 actor=" + name + " victim=" + name}));
  EXPECT_GT(memory->GetMemoryEventContainer().size(), remembered);
}

TEST_F(ConsoleCharactersOnTheSample, GetChildWithoutTheHomesExitMakesNoChild) {
  ASSERT_TRUE(StartWithSelection(94));
  // The player's character, married through the console when the sample has not yet.
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*m_pSim);
  // Whether this marriage succeeds is not checked; the search below takes another sim if it did
  // not.
  if (!m_pSim->IsMarried()) Run("marry");
  // The player's character is preferred, but needs both a spouse and a home. Otherwise the loop
  // takes the first sim that has both.
  cl_Sim* married = m_pSim->IsMarried() && m_pSim->GetHome() ? m_pSim : nullptr;
  for (cl_Sim* sim : Objects<cl_Sim>())
    if (!married && sim->IsMarried() && sim->GetHome()) married = sim;
  ASSERT_NE(married, nullptr) << "the sample has a married sim with a home";
  // The case depends on this gap: in a home with that locator the command could get past the point
  // tested here.
  ASSERT_EQ(married->GetHome()->GetLocator("Exit1"), nullptr) << "the sample's homes lack Exit1";
  size_t const sims = Objects<cl_Sim>().size();
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*married);
  bool done = false;
  Run("getchild", &done);
  // The command reports success even though no child appears, so only the unchanged number of sims
  // shows the result.
  EXPECT_TRUE(done);
  EXPECT_EQ(Objects<cl_Sim>().size(), sims);
}

}  // namespace
}  // namespace consoletest
