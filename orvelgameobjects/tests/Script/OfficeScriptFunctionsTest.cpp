// The office binding's functions on the sample campaign's world: the office tree of the first
// town, its holders and applicants, the council session and elections.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/OfficeTree.h"

namespace officescriptfunctionstest {
namespace {

using namespace samplescript;

class OfficeScriptFunctions : public SampleScriptTest {
 protected:
  // The sample world with "Office" the first office of the first town's tree, its holders gone.
  bool Start() {
    if (!StartSample()) return false;
    m_pTown = Objects<cl_Settlement>().front();
    m_pTree = m_pTown->GetOfficeTree();
    if (!m_pTree) return false;
    for (unsigned l = 0; l <= m_pTree->GetMaxOfficeLevel(); ++l) {
      cl_OfficeLevel* level = m_pTree->GetOfficeLevel(l);
      for (unsigned i = 0; level && i < level->GetOfficeCnt(); ++i) {
        cl_Office* office = level->GetOffice(i);
        if (cl_Sim* holder = Holder(office)) holder->SetOffice(nullptr, true);
        office->ClearApplicants();
        m_Offices.push_back(office);
      }
    }
    Name("Office", m_Offices.front());
    return true;
  }
  cl_Sim* Holder(cl_Office* office) {
    return yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(office->GetHolderID()));
  }
  // The IDs of the list alias's entries, in order, as "a b c".
  std::string ListIDs(char const* alias) { return Eval(std::string("ListIDs('") + alias + "')"); }
  void DefineListIDs() {
    RunLua(
        "function ListIDs(name) local text = '' for i = 0, ListSize(name) - 1 do "
        "ListGetElement(name, i, 'Entry') if text ~= '' then text = text .. ' ' end "
        "text = text .. GetID('Entry') end return text end",
        false);
  }
  std::string IDs(std::vector<cl_Sim*> const& objects) {
    std::string text;
    for (auto* object : objects)
      text += (text.empty() ? "" : " ") + std::to_string(object->GetID());
    return text;
  }
  // An office with voters: the first office whose row names voter offices.
  cl_Office* OfficeWithVoters() {
    for (cl_Office* office : m_Offices)
      if (!office->GetVoterOfficeIDs().empty()) return office;
    return nullptr;
  }

  cl_Settlement* m_pTown = nullptr;
  cl_OfficeTree* m_pTree = nullptr;
  std::vector<cl_Office*> m_Offices;
};

TEST_F(OfficeScriptFunctions, CaseTableOfFailureValues) {
  ASSERT_TRUE(Start());
  AddGone();
  EXPECT_EQ(RunCases("Test/Game/Offices.lua"), "");
  std::string const warnings = TakeWarnings();
  for (char const* line :
       {"SettlementGetOfficeCnt: too few arguments (1 given, 2 expected)",
        "CityGetHighestOfficeLevel: no alias object with the name Nobody found",
        "OfficeGetApplicantCount: the object of the alias Gone has left the world",
        "OfficeSetBlock: wrong parameter 2",
        "CityEndOfficeElection: no alias object with the name Nobody found"})
    EXPECT_NE(warnings.find(line), std::string::npos) << line << "\nin:\n" << warnings;
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(OfficeScriptFunctions, TheTreeItsOfficesAndHolders) {
  ASSERT_TRUE(Start());
  unsigned const top = m_pTree->GetMaxOfficeLevel();
  EXPECT_EQ(Eval("SettlementGetOfficeLevelCnt('Settlement')"), std::to_string(top + 1));
  EXPECT_EQ(Eval("CityGetHighestOfficeLevel('Settlement')"), std::to_string(top));
  for (unsigned l = 0; l <= top; ++l) {
    std::string const count = std::to_string(m_pTree->GetOfficeLevel(l)->GetOfficeCnt());
    EXPECT_EQ(Eval("SettlementGetOfficeCnt('Settlement', " + std::to_string(l) + ")"), count);
    EXPECT_EQ(Eval("CityGetOfficeCountAtLevel('Settlement', " + std::to_string(l) + ")"), count);
  }
  EXPECT_EQ(Eval("SettlementGetOfficeCnt('Settlement', " + std::to_string(top + 1) + ")"), "0");

  // The last office of the top level, held by the computer's head.
  cl_Office* last = m_Offices.back();
  std::string const at =
      std::to_string(last->GetLevel()) + ", " + std::to_string(last->GetLevelIdx());
  EXPECT_EQ(Eval("SettlementGetOffice('Settlement', " + at + ", 'Got') and GetID('Got')"),
            std::to_string(last->GetID()));
  EXPECT_EQ(Eval("CityGetOffice('Settlement', " + at + ", 'Got2') and GetID('Got2')"),
            std::to_string(last->GetID()));
  EXPECT_EQ(Eval("SettlementGetOfficeHolder('Settlement', " + at + ", 'H')"), "false");
  m_pOther->SetOffice(last, true);
  ASSERT_EQ(m_pOther->GetOffice(), last);
  EXPECT_EQ(Eval("SettlementGetOfficeHolder('Settlement', " + at + ", 'H') and GetID('H')"),
            std::to_string(m_pOther->GetID()));
  EXPECT_EQ(Eval("GetOfficeTypeHolder('Settlement', " + std::to_string(last->GetOfficeType()) +
                 ", 'T') and GetID('T')"),
            m_pTree->GetOfficeByOfficeType(last->GetOfficeType()) == last
                ? std::to_string(m_pOther->GetID())
                : "false");

  // The holder stands for its office where the row says so; elsewhere only an office does.
  EXPECT_EQ(Eval("OfficeGetLevel('Other')"), std::to_string(last->GetLevel()));
  EXPECT_EQ(Eval("OfficeGetIdx('Other')"), "-1");
  EXPECT_EQ(Eval("SimGetOffice('Other', 'Held') and OfficeGetIdx('Held')"),
            std::to_string(last->GetLevelIdx()));
  EXPECT_EQ(Eval("OfficeGetHolderId('Held')"), std::to_string(m_pOther->GetID()));
  EXPECT_EQ(Eval("OfficeGetHolder('Held', 'Who') and GetID('Who')"),
            std::to_string(m_pOther->GetID()));
  EXPECT_EQ(Eval("SimGetOfficeID('Other')"), std::to_string(last->GetType()));
  EXPECT_EQ(Eval("SimGetOfficeLevel('Other')"), std::to_string(last->GetLevel()));
  EXPECT_EQ(Eval("SimGetOfficeIndex('Other')"), std::to_string(last->GetLevelIdx()));
  EXPECT_EQ(Eval("SimGetMaxOfficeLevel('Other')"), std::to_string(m_pOther->GetMaxOfficeLevel()));
  EXPECT_EQ(Eval("SimGetCityOfOffice('Other', 'Town') and GetID('Town')"),
            std::to_string(m_pTown->GetID()));

  // Titles: the office's own (the male form) and a row's by number in either form.
  yarvo::kernel::cl_String label;
  last->GetTitleLabel(label, true);
  EXPECT_EQ(Eval("OfficeGetTextLabel('Held')"), label.GetBuffer());
  EXPECT_EQ(Eval("OfficeGetTextLabel(3)"), "_CHARACTERS_3_OFFICES_NAME_Mayor_+0");
  EXPECT_EQ(Eval("OfficeGetTextLabel(3, 0)"), "_CHARACTERS_3_OFFICES_NAME_Mayor_+1");

  // The chairmen from the top down; a list holding entries answers true though none is held.
  EXPECT_EQ(Eval("CityGetChairmanList('Settlement', 'Chairs')"), "true");
  DefineListIDs();
  EXPECT_EQ(ListIDs("Chairs"), std::to_string(m_pOther->GetID()));
  m_pOther->SetOffice(nullptr, true);
  EXPECT_EQ(Eval("CityGetChairmanList('Settlement', 'Chairs')"), "true");
  EXPECT_EQ(Eval("CityGetChairmanList('Settlement', 'Empty')"), "false");

  // Taking the office and giving it back through the script.
  EXPECT_EQ(Eval("SimGetOfficeID('Other')"), "-1");
  RunLua("SimSetOffice('Other', 'Got')");
  EXPECT_EQ(m_pOther->GetOffice(), last);
  RunLua("CityRemoveFromOffice('Settlement', 'Other')");
  EXPECT_EQ(m_pOther->GetOffice(), nullptr);
  EXPECT_EQ(last->GetHolderID(), 0);
}

TEST_F(OfficeScriptFunctions, FeesByLevelAndHolder) {
  ASSERT_TRUE(Start());
  cl_Office* office = m_Offices.front();
  unsigned const level = office->GetLevel();
  int const fees[] = {-1, 250, 500, 1000, 2500, 5000, 7500, 10000, -1};
  for (int l = 0; l <= 8; ++l) {
    office->SetLevel(static_cast<unsigned>(l));
    EXPECT_EQ(Eval("OfficeGetChargeCost('Office')"), std::to_string(fees[l])) << "level " << l;
  }
  office->SetLevel(3);
  office->SetHolderID(m_pOther->GetID());
  EXPECT_EQ(Eval("OfficeGetChargeCost('Office')"), "1500");
  office->SetHolderID(0);
  office->SetLevel(level);
}

TEST_F(OfficeScriptFunctions, BlocksApplicantsPrivilegesAndServants) {
  ASSERT_TRUE(Start());
  cl_Office* office = m_Offices.front();
  // The block flag is set and the call says so.
  EXPECT_EQ(Eval("OfficeSetBlock('Office', true)"), "true");
  EXPECT_TRUE(office->GetBlocked());
  EXPECT_EQ(Eval("OfficeSetBlock('Office', false)"), "true");
  EXPECT_FALSE(office->GetBlocked());
  // World changes refused outside the simulation step, the office unchanged.
  m_Log.Clear();
  RunLua("outside = OfficeSetBlock('Office', true)", false);
  EXPECT_EQ(LuaText("outside"), "false");
  EXPECT_FALSE(office->GetBlocked());
  EXPECT_NE(Refusals().find("OfficeSetBlock"), std::string::npos);

  // Applicants, one of a shadow dynasty.
  cl_Sim* shadow = NewSim("Shadowed");
  ASSERT_NE(shadow, nullptr);
  cl_Dynasty* shade = cl_Dynasty::Create(m_pWorld, -1, false, true);
  ASSERT_NE(shade, nullptr);
  shade->AddMember(*shadow);
  ASSERT_TRUE(office->AddApplicant(m_pSim->GetID()));
  ASSERT_TRUE(office->AddApplicant(shadow->GetID()));
  EXPECT_EQ(Eval("OfficeGetApplicantCount('Office')"), "2");
  EXPECT_EQ(Eval("OfficeGetShadowApplicantCount('Office')"), "1");
  EXPECT_EQ(Eval("SimIsAppliedForOffice('Sim')"),
            m_pSim->GetSettlement() == m_pTown ? "true" : "false");
  EXPECT_EQ(Eval("OfficeRemoveApplicant('Office', 'Shadowed')"), "true");
  EXPECT_EQ(office->GetApplicantCnt(), 1);

  // Privileges: every further text.
  EXPECT_EQ(Eval("SetOfficePrivileges('Office', 'Alpha', 'Beta')"), "true");
  office->InitPrivileges();
  EXPECT_NE(m_pTree->GetOfficeByPrivilege("Beta"), nullptr);

  // Servants: an entry of that name keeps the larger count; the profession defaults to 17.
  m_pTree->ClearOfficeServants();
  EXPECT_EQ(Eval("SetOfficeServants('Office', 'Guard', 3)"), "true");
  EXPECT_EQ(Eval("SetOfficeServants('Office', 'Guard', 2, 5)"), "true");
  ASSERT_EQ(m_pTree->GetOfficeServantTypeCount(), 1u);
  unsigned count = 0, group = 0;
  char const* name = nullptr;
  int officeID = 0;
  ASSERT_TRUE(m_pTree->GetOfficeServantInfo(0, count, name, group, officeID));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(officeID, office->GetID());
  EXPECT_STREQ(name, "Guard");

  // The access rights asked for must all be granted.
  unsigned const granted =
      m_pTree->GetOfficeAccessRight(office->GetLevel(), office->GetLevelIdx(), *m_pOther);
  EXPECT_EQ(Eval("OfficeGetAccessRights('Office', 'Other', " + std::to_string(granted) + ")"),
            "true");
  EXPECT_EQ(Eval("OfficeGetAccessRights('Office', 'Other', " + std::to_string(granted | 16u) + ")"),
            "false");
  EXPECT_EQ(Eval("OfficeGetAccessRights('Office', 'Other', 0)"), "true");
}

TEST_F(OfficeScriptFunctions, SessionMembersVotesAndElections) {
  ASSERT_TRUE(Start());
  DefineListIDs();
  cl_Office* office = OfficeWithVoters();
  ASSERT_NE(office, nullptr);
  cl_Office* voterOffice =
      m_pTree->GetOfficeByID(static_cast<unsigned>(office->GetVoterOfficeIDs()[0]));
  ASSERT_NE(voterOffice, nullptr);
  Name("Voted", office);
  Name("VoterOffice", voterOffice);
  cl_Sim* holder = NewSim("Holder");
  cl_Sim* voter = NewSim("Voter");
  cl_Sim* runner = NewSim("Runner");
  ASSERT_TRUE(holder && voter && runner);
  holder->SetOffice(office, true);
  voter->SetOffice(voterOffice, true);
  ASSERT_TRUE(office->AddApplicant(runner->GetID()));
  ASSERT_TRUE(office->AddApplicant(voter->GetID()));
  ASSERT_EQ(office->GetHolderID(), holder->GetID());

  // A holder defends the office as its first applicant once someone applies.
  std::string const applicants = IDs({holder, runner, voter});
  ASSERT_EQ(office->GetApplicant(0), holder->GetID());
  // One office: Mode 2 only the applicants, Mode 1 only its voters that do not apply; the list
  // is appended to.
  EXPECT_EQ(Eval("OfficePrepareSessionMembers('Voted', 'Two', 2)"), "3");
  EXPECT_EQ(ListIDs("Two"), applicants);
  EXPECT_EQ(Eval("OfficePrepareSessionMembers('Voted', 'Two', 1)"), "3");
  office->RemoveApplicant(voter->GetID());
  EXPECT_EQ(Eval("OfficePrepareSessionMembers('Voted', 'Voters', 1)"), "1");
  EXPECT_EQ(ListIDs("Voters"), IDs({voter}));
  EXPECT_EQ(Eval("OfficePrepareSessionMembers('Voted', 'All', 0)"), "3");
  EXPECT_EQ(ListIDs("All"), IDs({holder, runner, voter}));
  ASSERT_TRUE(office->AddApplicant(voter->GetID()));

  // The session on one tree: the voted office (holder, runner, voter applying) and the voter's
  // own office, up for election too (voter defending, challenger). Mode 0: holders, voters and
  // the applicants not up for election themselves; Mode 1: holders and voters; Mode 2: every
  // applicant. Each sim once, the offices in level order.
  cl_Sim* challenger = NewSim("Challenger");
  ASSERT_TRUE(voterOffice->AddApplicant(challenger->GetID()));
  bool const votedFirst = std::find(m_Offices.begin(), m_Offices.end(), office) <
                          std::find(m_Offices.begin(), m_Offices.end(), voterOffice);
  // The voter office's own voters are not up for election unless they are these sims.
  std::vector<int> others;
  voterOffice->GetVoters(others);
  ASSERT_TRUE(others.empty() || others == std::vector<int>{holder->GetID()} ||
              others == std::vector<int>{voter->GetID()})
      << "the sample's voter office has voters of its own";
  std::vector<cl_Sim*> const voted0 = {holder, runner};
  std::vector<cl_Sim*> const voter0 = {voter, challenger};
  std::vector<cl_Sim*> const voted1 = {holder};
  std::vector<cl_Sim*> const voter1 = {voter};
  std::vector<cl_Sim*> const voted2 = {holder, runner, voter};
  std::vector<cl_Sim*> const voter2 = {voter, challenger};
  auto joined = [&](std::vector<cl_Sim*> a, std::vector<cl_Sim*> b) {
    if (!votedFirst) std::swap(a, b);
    std::vector<cl_Sim*> out;
    for (auto const* part : {&a, &b})
      for (cl_Sim* sim : *part)
        if (std::find(out.begin(), out.end(), sim) == out.end()) out.push_back(sim);
    return IDs(out);
  };
  std::string const expected[3] = {joined(voted0, voter0), joined(voted1, voter1),
                                   joined(voted2, voter2)};
  for (int mode = 0; mode < 3; ++mode) {
    std::string const list = "M" + std::to_string(mode);
    EXPECT_EQ(Eval("CityGetOfficeSessionMemberList('Settlement', '" + list + "', " +
                   std::to_string(mode) + ")"),
              std::to_string(std::count(expected[mode].begin(), expected[mode].end(), ' ') + 1));
    EXPECT_EQ(ListIDs(list.c_str()), expected[mode]) << "mode " << mode;
  }

  // The offices to vote on, blocked; then the election of one office ends.
  EXPECT_EQ(Eval("CityPrepareOfficesToVote('Settlement', 'Vote', true)"), "2");
  EXPECT_TRUE(office->GetBlocked());
  EXPECT_TRUE(voterOffice->GetBlocked());
  EXPECT_EQ(Eval("CityEndOfficeElection('Settlement', 'Voted', 'Runner')"), "true");
  EXPECT_EQ(office->GetHolderID(), runner->GetID());
  EXPECT_EQ(holder->GetOffice(), nullptr);
  EXPECT_EQ(office->GetApplicantCnt(), 0);
  EXPECT_FALSE(office->GetBlocked());
  // An object that is no office: every office's applicants and blocks cleared, false, no report.
  m_Log.Clear();
  EXPECT_EQ(Eval("CityEndOfficeElection('Settlement', 'Sim')"), "false");
  EXPECT_EQ(voterOffice->GetApplicantCnt(), 0);
  EXPECT_FALSE(voterOffice->GetBlocked());
  EXPECT_EQ(TakeWarnings().find("CityEndOfficeElection"), std::string::npos);
  EXPECT_EQ(runner->GetOffice(), office);

  // Applying through the settlement, and leaving every application.
  EXPECT_EQ(Eval("CitySetOfficeApplicant('Settlement', 'Challenger', 'Voted')"), "true");
  EXPECT_EQ(Eval("GetOfficeByApplicant('Challenger', 'Applied') and GetID('Applied')"),
            challenger->GetSettlement() == m_pTown ? std::to_string(office->GetID()) : "false");
  RunLua("CityRemoveApplicant('Settlement', 'Challenger')");
  EXPECT_EQ(office->GetApplicantCnt(), 0);
}

TEST_F(OfficeScriptFunctions, ApplicationsAndDepositionsGoThroughOneCouncilSession) {
  ASSERT_TRUE(Start());
  cl_Building* hall = m_Offices.front()->GetOfficeBuilding();
  cl_Building* inTown = hall;
  if (!inTown) {
    for (cl_Building* building : Objects<cl_Building>())
      if (building->GetSettlement() == m_pTown) inTown = building;
  }
  ASSERT_NE(inTown, nullptr);
  cl_Sim* first = NewSim("First");
  cl_Sim* second = NewSim("Second");
  ASSERT_TRUE(first && second);
  first->SetAssignedArea(inTown);
  second->SetAssignedArea(inTown);
  cl_Office* office = m_Offices.front();
  cl_CutsceneMgr* sessions = m_pWorld->GetCutsceneMgr();
  auto session = [&] { return sessions->GetCutscene("OfficeSession", "settlement", m_pTown); };

  // A blocked office: false, no session.
  office->SetBlocked(true);
  EXPECT_EQ(Eval("SimRunForAnOffice('First', 'Office')"), "false");
  EXPECT_EQ(session(), nullptr);
  office->SetBlocked(false);
  // Standing in no building: false, no session.
  ASSERT_NE(NewSim("Outside"), nullptr);
  EXPECT_EQ(Eval("SimRunForAnOffice('Outside', 'Office')"), "false");
  EXPECT_EQ(session(), nullptr);

  // Twice in one town: one session, started once, answering through "AddApplicant".
  EXPECT_EQ(Eval("SimRunForAnOffice('First', 'Office')"), "true");
  EXPECT_EQ(Eval("SimRunForAnOffice('Second', 'Office')"), "true");
  cl_Cutscene* made = session();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetAlias("councilbuilding"), inTown);
  EXPECT_EQ(made->GetDataFloat("Started"), 1.0f);
  EXPECT_EQ(made->GetDataFloat("Applications"), 2.0f);
  EXPECT_EQ(office->GetApplicantCnt(), 2);
  // "AddApplicant" refusing (already applying) is the function's answer.
  EXPECT_EQ(Eval("SimRunForAnOffice('First', 'Office')"), "false");

  // A deposition names the defender and its office; the answer is "AddDeposition"'s.
  cl_Sim* defender = NewSim("Defender");
  cl_Office* held = m_Offices.back();
  defender->SetOffice(held, true);
  EXPECT_EQ(Eval("SimApplyDeposition('First', 'Defender')"), "true");
  EXPECT_EQ(made->GetAlias("defender"), defender);
  EXPECT_EQ(made->GetAlias("office"), held);
  EXPECT_EQ(made->GetDataFloat("Depositions"), 1.0f);
  // Asked again, the session refuses the applicant already standing: false.
  EXPECT_EQ(Eval("SimApplyDeposition('First', 'Defender')"), "false");
  EXPECT_EQ(made->GetDataFloat("Depositions"), 2.0f);
  // A blocked office takes no deposition; the session is not asked.
  held->SetBlocked(true);
  EXPECT_EQ(Eval("SimApplyDeposition('Second', 'Defender')"), "false");
  EXPECT_EQ(made->GetDataFloat("Depositions"), 2.0f);
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace officescriptfunctionstest
