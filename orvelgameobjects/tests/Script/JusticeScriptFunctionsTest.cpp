// The justice functions on the sample campaign's world: penalties, the evidence sims remember,
// charges and the trials they start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Inventory.h"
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

// The scanner's town looks for the wanted within the scanner's reach: a sim (level + 5) x 200, a
// building its level x 500 + 750; never one who may not be arrested.
TEST_F(JusticeScriptFunctions, TheGuardsScanReachesAsFarAsTheScanner) {
  ASSERT_TRUE(StartSample());
  cl_Settlement* town = Objects<cl_Settlement>().front();
  cl_Building* hall = nullptr;
  for (cl_Building* building : Objects<cl_Building>())
    if (!hall && building->GetSettlement() == town && building->GetInfo()) hall = building;
  ASSERT_NE(hall, nullptr);
  cl_Sim* guard = NewSim("Guard", hall);
  cl_Sim* wanted = NewSim("Wanted");
  ASSERT_TRUE(guard && wanted);
  ASSERT_EQ(guard->GetSettlement(), town);
  Name("Hall", hall);
  guard->GetCharacterSystem()->SetLevel(3);
  RunLua("CityAddPenalty('Settlement', 'Wanted', PENALTY_FUGITIVE, 0)");
  ASSERT_TRUE(town->IsWanted(wanted));
  yarvo::playcore::cl_SimObject* terrain = m_pWorld->GetTerrain();
  yarvo::services::cl_Vector3 const at = hall->GetPosition();
  guard->SetMoveArea(terrain, true);
  guard->SetPosition(at);
  wanted->SetMoveArea(terrain, true);
  struct st_Case {
    char const* m_Scanner;
    float m_Reach;
  };
  st_Case const cases[] = {
      {"Guard", 8 * 200.0f},
      {"Hall", static_cast<float>(hall->GetInfo()->level) * 500.0f + 750.0f},
  };
  for (st_Case const& c : cases) {
    std::string const scan = std::string("CityGuardScan('") + c.m_Scanner + "', 'Found')";
    wanted->SetPosition(at + yarvo::services::cl_Vector3(c.m_Reach - 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Eval(scan + " and PenaltyGetOffender('Found', 'Offender') and GetID('Offender')"),
              std::to_string(wanted->GetID()))
        << c.m_Scanner;
    wanted->SetPosition(at + yarvo::services::cl_Vector3(c.m_Reach + 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Eval(scan), "false") << c.m_Scanner;
  }
  wanted->SetPosition(at);
  EXPECT_EQ(Eval("CityGuardScan('Guard', 'Found')"), "true");
  wanted->SetStateImpact(1, "no_arrestable");
  EXPECT_EQ(Eval("CityGuardScan('Guard', 'Found')"), "false");
  EXPECT_EQ(ScriptErrors(), "");
}

// The crimes the computer dynasties remember, listed afresh on each call; where a crime was
// committed, from the dynasty's memory, the sim's own, or for a town the world's.
TEST_F(JusticeScriptFunctions, CrimeReportsAndCrimeScenes) {
  ASSERT_TRUE(StartSample());
  cl_Sim* thief = NewSim("Thief");
  cl_Sim* witness = NewSim("Witness");
  NewSim("Blank");
  ASSERT_TRUE(thief && witness && witness->GetMemory());
  cl_Dynasty* computer = m_pOther->GetDynasty();
  cl_Dynasty* player = m_pSim->GetDynasty();
  ASSERT_TRUE(computer->GetMemory() && player->GetMemory() && m_pWorld->GetMemory());
  cl_Settlement* town = Objects<cl_Settlement>().front();
  std::vector<cl_Building*> scenes;
  for (cl_Building* building : Objects<cl_Building>())
    if (building->GetSettlement() == town) scenes.push_back(building);
  ASSERT_GE(scenes.size(), 3u);
  // A deed of the thief at a scene, usable as evidence, in a memory.
  auto deed = [&](cl_SimMemory& memory, cl_Building& scene, int weight) {
    cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
    event->m_ID = cl_SimMemoryEvent::CreateMemoryEventID();
    event->m_ActorID = thief->GetID();
    event->m_VictimID = m_pSim->GetID();
    event->m_CrimeSceneID = scene.GetID();
    event->m_Lifetime = 10.0f;
    event->m_Alignment = 70;
    event->m_Weight = weight;
    event->m_IsEvidence = true;
    memory.AddMemoryEvent(event, -1, 0);
  };
  deed(*computer->GetMemory(), *scenes[0], 5);
  deed(*player->GetMemory(), *scenes[1], 5);
  deed(*witness->GetMemory(), *scenes[2], 5);

  RunLua(
      "ListCrimeReport('Report') first = ListSize('Report') "
      "ListCrimeReport('Report') second = ListSize('Report')");
  EXPECT_EQ(LuaNumber("first"), LuaNumber("second"));
  auto* report = yarvo::DynamicCast<yarvo::kernel::cl_CoreNode>(m_spHolder->GetAlias("Report"));
  ASSERT_NE(report, nullptr);
  bool listed = false;
  for (int i = 0; i < report->GetLinkCnt(); ++i) {
    auto* crime = yarvo::DynamicCast<yarvo::kernel::cl_CoreNode>(report->GetLinkAt(i));
    ASSERT_NE(crime, nullptr);
    EXPECT_NE(crime->GetValueInt("DynastyID"), player->GetID());
    listed = listed || (crime->GetValueInt("DynastyID") == computer->GetID() &&
                        crime->GetValueInt("ActorID") == thief->GetID());
  }
  EXPECT_TRUE(listed);

  // One scene in each memory: the one drawn is that scene.
  deed(*m_pWorld->GetMemory(), *scenes[1], 5);
  struct st_Case {
    char const* m_Object;
    cl_Building* m_Scene;  // null: none
  };
  st_Case const cases[] = {
      {"Other", scenes[0]},       // the computer dynasty's memory
      {"Witness", scenes[2]},     // a sim of no dynasty: its own memory
      {"Settlement", scenes[1]},  // the world's, in this town
      {"Blank", nullptr},
  };
  for (st_Case const& c : cases) {
    std::string const where = std::string("GetCrimeLocation('") + c.m_Object + "', 'Scene')";
    EXPECT_EQ(Eval(where + " and GetID('Scene')"),
              c.m_Scene ? std::to_string(c.m_Scene->GetID()) : "false")
        << c.m_Object;
  }
  // Drawing from the world's generator, it changes the world: only inside the step.
  TakeWarnings();
  RunLua("outside = GetCrimeLocation('Witness', 'Scene')", false);
  EXPECT_EQ(LuaText("outside"), "false");
  EXPECT_NE(TakeWarnings().find("GetCrimeLocation: changes the world outside the simulation step"),
            std::string::npos);
  EXPECT_EQ(ScriptErrors(), "");
}

// A committed deed counts as evidence while its remembered event says so; plunder takes the
// most valuable kinds of goods first, one kind a pass, and by default every kind there is.
TEST_F(JusticeScriptFunctions, DeedsAsEvidenceAndPlunder) {
  ASSERT_TRUE(StartSample());
  RunLua("CommitAction('theft', 'Sim', 'Other', 'Sim', nil, 'Deed')");
  auto* deed = yarvo::DynamicCast<cl_ActionData>(m_spHolder->GetAlias("Deed"));
  cl_Action* actions = m_pWorld->GetActionClass();
  ASSERT_TRUE(deed && actions);
  for (bool evidence : {true, false}) {
    ASSERT_TRUE(actions->SetEvidence(deed, evidence));
    EXPECT_EQ(Eval("ActionIsEvidence('Deed')"), evidence ? "true" : "false");
  }

  cl_Sim* robber = NewSim("Robber");
  cl_Sim* victim = NewSim("Victim");
  ASSERT_TRUE(robber && victim);
  // Each has a stock of goods of four slots.
  auto stock = [](cl_Sim& sim) {
    if (!sim.GetInventory(INVENTORY_STD)) {
      cl_SmartPointer<cl_Inventory> made = new cl_Inventory();
      made->SetMaxSlotCnt(4);
      made->SetSlotCapacity(EN_CAPACITY_COUNT, 10);
      sim.AddInventory(made, INVENTORY_STD);
    }
    return sim.GetInventory(INVENTORY_STD);
  };
  cl_Inventory* goods = stock(*victim);
  cl_Inventory* loot = stock(*robber);
  ASSERT_TRUE(goods && loot);
  ASSERT_EQ(goods->AddItems(3, 1, 0.0f), 1);
  ASSERT_EQ(goods->AddItems(4, 1, 0.0f), 1);
  int const richer = goods->GetMostValuableItemID();
  int const poorer = richer == 3 ? 4 : 3;
  // One pass: the most valuable kind only.
  EXPECT_GT(std::stoi(Eval("Plunder('Robber', 'Victim', 1)")), 0);
  EXPECT_EQ(goods->GetItemCnt(richer), 0);
  EXPECT_EQ(goods->GetItemCnt(poorer), 1);
  EXPECT_EQ(loot->GetItemCnt(richer), 1);
  // By default as many passes as there are kinds.
  ASSERT_EQ(goods->AddItems(richer, 1, 0.0f), 1);
  EXPECT_GT(std::stoi(Eval("Plunder('Robber', 'Victim')")), 0);
  EXPECT_EQ(goods->GetItemCnt(richer), 0);
  EXPECT_EQ(goods->GetItemCnt(poorer), 0);
  EXPECT_EQ(Eval("Plunder('Robber', 'Victim')"), "0");
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace justicescriptfunctionstest
