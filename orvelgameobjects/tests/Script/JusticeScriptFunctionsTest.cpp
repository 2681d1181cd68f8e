// The justice functions on the sample campaign's world: penalties, the evidence sims remember,
// charges and the trials they start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/SimMemory.h"

namespace justicescriptfunctionstest {
namespace {

using namespace samplescript;

class JusticeScriptFunctions : public SampleScriptTest {
 protected:
  // An event of the actor's deed with the severity, usable as evidence, in the sim's memory.
  cl_SimMemoryEvent* Remember(cl_Sim& sim, cl_Sim& actor, int severity, int weight = 10) {
    cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
    event->m_ID = cl_SimMemoryEvent::CreateMemoryEventID();
    event->m_ActorID = actor.GetID();
    event->m_Lifetime = 10.0f;
    event->m_Alignment = severity;
    event->m_Weight = weight;
    event->m_IsEvidence = true;
    EXPECT_NE(sim.GetMemory(), nullptr);
    if (sim.GetMemory()) sim.GetMemory()->AddMemoryEvent(event, -1, 0);
    return event;
  }
  // A building of the first town the sim stands in.
  cl_Building* PutInTown(cl_Sim& sim) {
    cl_Settlement* town = Objects<cl_Settlement>().front();
    for (cl_Building* building : Objects<cl_Building>()) {
      if (building->GetSettlement() == town) {
        sim.SetAssignedArea(building);
        return building;
      }
    }
    return nullptr;
  }
};

TEST_F(JusticeScriptFunctions, CaseTableOfFailureValues) {
  ASSERT_TRUE(StartSample());
  AddGone();
  EXPECT_EQ(RunCases("Test/Game/Justice.lua"), "");
  std::string const warnings = TakeWarnings();
  for (char const* line :
       {"AddEvidence: too few arguments (2 given, 4 expected)", "CityGetPenalty: wrong parameter 4",
        "PenaltyFinish: the object of the alias Gone has left the world"})
    EXPECT_NE(warnings.find(line), std::string::npos) << line << "\nin:\n" << warnings;
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(JusticeScriptFunctions, EvidenceSumsAndTheBestEvidence) {
  ASSERT_TRUE(StartSample());
  cl_Sim* witness = NewSim("Witness");
  cl_Sim* thief = NewSim("Thief");
  ASSERT_TRUE(witness && thief && witness->GetMemory());
  Remember(*witness, *thief, 40, 5);
  cl_SimMemoryEvent* grave = Remember(*witness, *thief, 70, 7);
  EXPECT_EQ(Eval("GetEvidenceAlignmentSum('Witness', 'Thief')"), "10");
  EXPECT_EQ(Eval("GetEvidenceValues('Witness', 'Thief')"), "12");

  // Of two events of equal severity the later one.
  grave->m_Alignment = 60;
  cl_SimMemoryEvent* later = Remember(*witness, *thief, 60);
  Name("Later", later);
  EXPECT_EQ(Eval("SimGetBestEvidence('Witness', 50, 'Best') and GetID('Best') == GetID('Later')"),
            "true");
  EXPECT_EQ(Eval("EvidenceGetSeverity('Best')"), "60");
  EXPECT_EQ(Eval("EvidenceGetActor('Best', 'Who') and GetID('Who')"),
            std::to_string(thief->GetID()));
  // Forfeited events no longer count; with none left there is no evidence.
  RunLua("CrimeForfeit('Best', 1)");
  EXPECT_EQ(later->m_Used, 1);
  grave->m_Used = 1;
  EXPECT_EQ(Eval("SimGetBestEvidence('Witness', 50, 'Best2')"), "false");
  grave->m_Used = 0;
  // A shielded actor is refused: "no_charge", or impact 204 without 345.
  thief->SetStateImpact(1, "no_charge");
  EXPECT_EQ(Eval("SimGetBestEvidence('Witness', 50, 'Best3')"), "false");
  thief->ClearStateImpact(1, "no_charge");
  EXPECT_EQ(Eval("SimGetBestEvidence('Witness', 50, 'Best3')"), "true");
  EXPECT_EQ(Eval("SimCanBeCharged('Thief')"), "0");

  // Removing the evidence against the thief.
  RunLua("RemoveEvidences('Witness', 'Thief')");
  EXPECT_EQ(Eval("GetEvidenceValues('Witness', 'Thief')"), "0");
}

TEST_F(JusticeScriptFunctions, AddEvidenceReachesEveryWitnessUntilANil) {
  ASSERT_TRUE(StartSample());
  cl_Sim* actor = NewSim("Actor");
  cl_Sim* victim = NewSim("Victim");
  std::vector<cl_Sim*> witnesses;
  for (char const* name : {"W0", "W1", "W2", "W3", "W4", "W5", "W6"})
    witnesses.push_back(NewSim(name));
  ASSERT_TRUE(actor && victim);
  auto knows = [&](cl_Sim* sim) {
    std::vector<st_MemoryEntry*> events;
    return sim->GetMemory() &&
           sim->GetMemory()->GetMemoryEventsByActor(actor->GetID(), events, false) &&
           !events.empty();
  };
  RunLua("AddEvidence('W0', 'Actor', 'Victim', 1, 'W1', 'W2', 'W3', 'W4', 'W5')");
  for (int i = 0; i <= 5; ++i) EXPECT_TRUE(knows(witnesses[i])) << i;
  EXPECT_FALSE(knows(witnesses[6]));
  RunLua(
      "RemoveEvidences('W1', 'Actor') RemoveEvidences('W2', 'Actor') "
      "AddEvidence('W0', 'Actor', 'Victim', 1, 'W1', nil, 'W2')");
  EXPECT_TRUE(knows(witnesses[1]));
  EXPECT_FALSE(knows(witnesses[2]));
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(JusticeScriptFunctions, PenaltiesChargesAndTrials) {
  ASSERT_TRUE(StartSample());
  cl_Settlement* town = Objects<cl_Settlement>().front();
  cl_Sim* accuser = NewSim("Accuser");
  cl_Sim* accused = NewSim("Accused");
  ASSERT_TRUE(accuser && accused);

  // Wanted: 1 or 0, never a time.
  EXPECT_EQ(Eval("CityGetWantedTime('Settlement', 'Accused')"), "0");
  RunLua("CityAddPenalty('Settlement', 'Accused', PENALTY_PRISON, 5)");
  EXPECT_EQ(Eval("CityGetWantedTime('Settlement', 'Accused')"),
            town->IsWanted(accused) ? "1" : "0");
  EXPECT_EQ(Eval("CityGetPenalty('Settlement', 'Accused', -1, false, 'Penalty') and "
                 "PenaltyGetType('Penalty')"),
            Eval("PENALTY_PRISON"));
  EXPECT_EQ(Eval("PenaltyGetPrisonTime('Penalty')"), "5");
  EXPECT_EQ(Eval("PenaltyGetOffender('Penalty', 'Offender') and GetID('Offender')"),
            std::to_string(accused->GetID()));

  // A charge in a building of the town opens a trial with its four roles and starts it.
  cl_Building* court = PutInTown(*accuser);
  ASSERT_NE(court, nullptr);
  ASSERT_NE(accuser->GetMemory(), nullptr);
  EXPECT_EQ(Eval("SimChargeCharacter('Accuser', 'Accused')"), "true");
  cl_Cutscene* trial = m_pWorld->GetCutsceneMgr()->GetCutscene("Trial", "accused", accused);
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->GetAlias("accuser"), accuser);
  EXPECT_EQ(trial->GetAlias("settlement"), court->GetSettlement());
  EXPECT_EQ(trial->GetAlias("courtbuilding"), court);
  EXPECT_STREQ(trial->GetDataString("Called"), "Start");
  // On trial, and shielded too: 1.
  accused->SetStateImpact(1, "no_charge");
  EXPECT_EQ(Eval("SimCanBeCharged('Accused')"), "1");
  cl_Sim* shielded = NewSim("Shielded");
  shielded->SetStateImpact(1, "no_charge");
  EXPECT_EQ(Eval("SimCanBeCharged('Shielded')"), "2");
  // The accused's own memory gives no evidence while on trial.
  Remember(*accused, *accuser, 90);
  EXPECT_EQ(Eval("SimGetBestEvidence('Accused', 50, 'Against')"), "false");
  // Outside any building no trial.
  EXPECT_EQ(Eval("SimChargeCharacter('Shielded', 'Accused')"), "false");

  EXPECT_EQ(Eval("GetHoursToNextTrial('Settlement')"),
            std::to_string(town->GetSchedule()->GetTimeToNextDate(9, 8)));
  Name("Trial", trial);
  EXPECT_EQ(Eval("CityAssignTrialRoles('Trial', 'Settlement')"), "true");
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace justicescriptfunctionstest
