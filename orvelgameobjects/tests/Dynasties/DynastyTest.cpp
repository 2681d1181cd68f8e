// Dynasties: creation and colours, members and succession, family, employees, buildings and who
// owns them, the workshop and credit tables, titles and their scripts, death.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/SimulationController.h"
#include "SyncLogSwitch.h"
#include "services/SyncLogger.h"

namespace dynastytest {
namespace {

// A credit whose start fails a number of times first, and which can change the dynasty's title
// while it starts.
class cl_TestCredit : public cl_Credit {
 public:
  // A count of 0 makes the first start succeed, and NOBILITY_NONE leaves the dynasty's title alone
  // when a start fails.
  cl_TestCredit(int failures, en_NobilityTitle titleOnFailure)
      : cl_Credit(1000, 10, 3), m_Failures(failures), m_TitleOnFailure(titleOnFailure) {}
  // Every call is counted, refused ones too, so m_Starts tells whether the dynasty tried this
  // credit at all. With one failure the first call sees 1 and refuses, the second sees 0 and
  // succeeds.
  bool Start(cl_Dynasty* dynasty) override {
    ++m_Starts;
    if (m_Failures-- > 0) {
      // The title changes while the dynasty's CreditStart is still looking for a slot, which is
      // how a test moves the credit limit in the middle of that search.
      if (m_TitleOnFailure != NOBILITY_NONE) dynasty->AcceptNobilityTitle(m_TitleOnFailure);
      return false;
    }
    return true;
  }
  // With m_PayBack false the credit cannot be settled, so CreditStop has to report failure and
  // keep it.
  bool PayBack(cl_Dynasty* /*dynasty*/) override { return m_PayBack; }
  int m_Failures;
  en_NobilityTitle m_TitleOnFailure;
  int m_Starts = 0;
  bool m_PayBack = true;
};

// Adds sync-log recording to the dynasty world. A test switches the log on just around the calls
// whose entries it compares, so that entries from elsewhere don't shift the indices.
class DynastyTest : public DynastyFixture {
 protected:
  static void StartSyncLog() { synclogtest::Start(); }
  static void StopSyncLog() { synclogtest::Stop(); }
  // (type, value) of every sync-log entry.
  static std::vector<std::pair<int, int>> SyncEntries() {
    std::vector<std::pair<int, int>> entries;
    auto* log = services::cl_SyncLogger::GetInstance();
    // Both ends are included. An ID that GetLog cannot deliver is left out, so an index in the
    // result is a position among the readable entries, not a log ID.
    for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      // GetLog also hands out the source file and line. They are dropped, so moving the logging
      // code does not change what the tests compare.
      char const* file = nullptr;
      if (log->GetLog(id, type, value, file, line)) entries.emplace_back(type, value);
    }
    return entries;
  }
  // Runs after every test, including those that never started the log or stopped it themselves, so
  // Stop has to bear such calls. It is needed because a failed ASSERT leaves the test before its
  // own StopSyncLog, and the log would stay on for the next test.
  void TearDown() override {
    StopSyncLog();
    DynastyFixture::TearDown();
  }
};

// ---- creation and colours ----

TEST_F(DynastyTest, CreationLogsItselfNumbersTheDynastyAndTakesTheFirstFreeColour) {
  StartSyncLog();
  cl_Dynasty* first = NewDynasty(true);
  ASSERT_NE(first, nullptr);
  std::vector<std::pair<int, int>> const entries = SyncEntries();
  StopSyncLog();
  // Fatal, because the three checks below index the entries without looking at the size again.
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0], std::make_pair(312, 1));
  // The order matters: under type 313 a -1 is logged first, and the new dynasty's own ID comes
  // only after it.
  EXPECT_EQ(entries[1], std::make_pair(313, -1));
  EXPECT_EQ(entries[2], std::make_pair(313, first->GetID()));

  cl_Dynasty* second = NewDynasty();
  cl_Dynasty* shadow = NewDynasty(false, -1, true);
  cl_Dynasty* chosen = NewDynasty(false, 7);
  cl_Dynasty* afterChosen = NewDynasty();
  // Ordinary dynasties take the lowest free colour from 0, shadow ones start at 16. Choosing 7
  // does not move the search on: the next dynasty gets 2, as 0 and 1 are taken. Numbers simply
  // count creations, shadow dynasties included, and the mask is the bit of that number, so number
  // 3 gives 8.
  struct st_Case {
    cl_Dynasty* dynasty;
    int color;
    int number;
    bool computer;
  } const cases[] = {
      {first, 0, 0, false}, {second, 1, 1, true},      {shadow, 16, 2, true},
      {chosen, 7, 3, true}, {afterChosen, 2, 4, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("dynasty number " + std::to_string(c.number));
    EXPECT_EQ(c.dynasty->GetColorNumber(), c.color);
    EXPECT_EQ(c.dynasty->GetFlagNumber(), c.color);
    EXPECT_EQ(c.dynasty->GetDynastyNumber(), c.number);
    EXPECT_EQ(c.dynasty->GetDynastyMask(), 1u << c.number);
    EXPECT_EQ(c.dynasty->IsComputer(), c.computer);
    EXPECT_EQ(c.dynasty->GetParent(), m_spWorld->GetDynastyNode());
  }
  // Components are bytes divided by 255: colour 1 is 8, 51, 255 with full alpha.
  EXPECT_FLOAT_EQ(second->GetColor()[0], 8.0f / 255.0f);
  EXPECT_FLOAT_EQ(second->GetColor()[1], 51.0f / 255.0f);
  EXPECT_FLOAT_EQ(second->GetColor()[2], 1.0f);
  EXPECT_FLOAT_EQ(second->GetColor()[3], 1.0f);
}

TEST_F(DynastyTest, WithAllSixteenColoursTakenTheColourIsDrawnFromTheWorldsGenerator) {
  // Fills colours 0 to 15 for ordinary dynasties and 16 to 30 for shadow ones, leaving exactly one
  // shadow colour, 31, free.
  for (int color = 0; color < 16; ++color) ASSERT_NE(NewDynasty(false, color), nullptr);
  for (int color = 16; color < 31; ++color) ASSERT_NE(NewDynasty(false, color, true), nullptr);
  // Seeded only after the filling, so nothing drawn during it counts. The twin world gets the same
  // seed, and its first two draws from 16 foretell what this world will draw.
  m_spWorld->SetRandomSeed(99);
  cl_SmartPointer<cl_OrvelWorld> twin = new cl_OrvelWorld();
  twin->SetRenderable(false);
  ASSERT_TRUE(twin->Init());
  twin->SetRandomSeed(99);
  int const first = twin->WorldRand(16, "twin", 1);
  int const second = twin->WorldRand(16, "twin", 2);
  twin->Exit();

  cl_Dynasty* drawn = NewDynasty();
  EXPECT_EQ(drawn->GetColorNumber(), first);
  // The free colour 31 is taken without a draw. If it used one up, the next shadow dynasty would
  // get the third number instead of 16 plus the second.
  EXPECT_EQ(NewDynasty(false, -1, true)->GetColorNumber(), 31);
  EXPECT_EQ(NewDynasty(false, -1, true)->GetColorNumber(), 16 + second);
}

TEST_F(DynastyTest, AMissingColourRowGivesGreyAndNumber32) {
  // Only the colour falls back. The flag keeps the 40 that was asked for, so the two numbers
  // differ here, while they are equal for dynasties whose colour row exists.
  cl_Dynasty* dynasty = NewDynasty(false, 40);
  EXPECT_EQ(dynasty->GetColorNumber(), 32);
  EXPECT_EQ(dynasty->GetFlagNumber(), 40);
  EXPECT_EQ(dynasty->GetColor(), (std::array<float, 4>{0.3f, 0.3f, 0.3f, 1.0f}));
}

TEST_F(DynastyTest, TheSessionsTotalControlMakesEveryDynastyComputerRun) {
  // Must be set before the dynasties are created, and on the world, under the name the controller
  // builds from section and key. The game's own setting is then given the opposite value to show
  // which of the two is read.
  m_spWorld->SetValueInt(
      playcore::cl_SimulationController::SessionPropertyName("DEBUG", "TotalControl").c_str(), 1);
  // This peer's own setting says otherwise: the session's value holds.
  m_spGame->SetSettingInt("DEBUG", "TotalControl", 0);
  EXPECT_TRUE(NewDynasty(true)->IsComputer());
  EXPECT_TRUE(NewDynasty(false)->IsComputer());
}

TEST_F(DynastyTest, InitIsRefusedTwiceAndMakesTheChildNodesAndTheMemory) {
  cl_Dynasty* dynasty = NewDynasty();
  // NewDynasty has initialised it already, so this second call must be turned down without
  // disturbing the nodes checked below.
  EXPECT_FALSE(dynasty->Init(m_spWorld, nullptr));
  ASSERT_NE(dynasty->GetEmployeeNode(), nullptr);
  EXPECT_STREQ(dynasty->GetEmployeeNode()->GetName(), "Employees");
  EXPECT_STREQ(dynasty->GetBuildingNode()->GetName(), "Buildings");
  EXPECT_STREQ(dynasty->CreditGet()->GetName(), "Credits");
  EXPECT_EQ(dynasty->GetChildAt(0), nullptr);
  EXPECT_EQ(dynasty->GetChildAt(2), nullptr);
  EXPECT_EQ(dynasty->GetDynasty(), dynasty);
  EXPECT_EQ(dynasty->GetAI()->GetDynasty(), dynasty);
  ASSERT_NE(dynasty->GetMemory(), nullptr);
  EXPECT_EQ(dynasty->GetMemory()->GetOwnerID(), dynasty->GetID());
  // The first clean-up succeeds and cuts the AI's link back to the dynasty, the second reports
  // that there is nothing left to do. The AI object itself is still there afterwards, as the last
  // check goes through it.
  EXPECT_TRUE(dynasty->CleanUp());
  EXPECT_FALSE(dynasty->CleanUp());
  EXPECT_EQ(dynasty->GetAI()->GetDynasty(), nullptr);
}

TEST_F(DynastyTest, TheCheatKeyNamesTheWorldByItsPathNotByAnAddress) {
  // The path has to be registered before the dynasty is made, because the command is sent during
  // creation and names the world by the path it has then.
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  cl_SmartPointer<huddouble::cl_HudDouble> input = new huddouble::cl_HudDouble();
  m_spGame->AttachModule("GeneralInputCtrl", *input);
  std::string path;
  int dynastyID = 0;
  // Starts as true so that the check fails if no command ever arrives; the callback has to turn it
  // to false.
  bool hasAddress = true;
  // The command is only lent for the call, so its values are copied out here and compared later.
  input->m_OnCommand = [&](playcore::cl_Command& command) {
    kernel::cl_String text;
    command.GetValueString("WorldPath", text);
    path = text.GetBuffer();
    dynastyID = command.GetValueInt("DynastyID");
    int address = 0;
    hasAddress = command.GetValueInt("WorldAdress", address);
  };
  cl_Dynasty* dynasty = NewDynasty();
  // The core is shared beyond this test, so the path is taken back before the checks; they use
  // only copied values.
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
  EXPECT_EQ(input->m_CommandTypes, std::vector<int>{1});
  EXPECT_EQ(dynastyID, dynasty->GetID());
  EXPECT_EQ(path, "\\World");
  EXPECT_FALSE(hasAddress);
}

// ---- members and family ----

TEST_F(DynastyTest, MembersFillThreeSlotsAndStayPackedWhenOneLeaves) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* a = NewSim();
  cl_Sim* b = NewSim();
  cl_Sim* c = NewSim();
  cl_Sim* d = NewSim();
  // Only the first member gets a name, so the dynasty's object name checked below can come from
  // nobody else.
  a->SetLastName(kernel::cl_UnicodeString("Fugger"));
  EXPECT_TRUE(dynasty->AddMember(*a));
  EXPECT_TRUE(dynasty->AddMember(*b));
  EXPECT_TRUE(dynasty->AddMember(*b)) << "a member is accepted again";
  EXPECT_TRUE(dynasty->AddMember(*c));
  EXPECT_FALSE(dynasty->AddMember(*d)) << "no fourth member";
  EXPECT_EQ(dynasty->GetMemberCount(), 3);
  EXPECT_EQ(dynasty->GetFamilyRootID(), a->GetID());
  EXPECT_EQ(dynasty->GetFamilyRoot(), a);
  EXPECT_EQ(dynasty->GetObjectName(), kernel::cl_UnicodeString("Fugger"));
  EXPECT_TRUE(a->IsPartyMember());
  EXPECT_TRUE(a->IsDynastySim());
  EXPECT_EQ(a->GetDynasty(), dynasty);
  // Becoming a member also enters the sim into the family, and adding b a second time did not
  // enter it twice.
  EXPECT_EQ(dynasty->GetFamilyMemberCount(), 3);

  // The others move down: b goes from slot 1 to 0 and c from 2 to 1, so the empty slot is at the
  // end. Code that walks the members while removing them must expect this shift.
  EXPECT_TRUE(dynasty->RemoveMember(*a));
  EXPECT_FALSE(a->IsPartyMember());
  EXPECT_EQ(dynasty->GetMember(0), b);
  EXPECT_EQ(dynasty->GetMember(1), c);
  EXPECT_EQ(dynasty->GetMember(2), nullptr);
  // Indices outside 0 to 2 answer null, so a caller may probe them without checking the range.
  EXPECT_EQ(dynasty->GetMember(3), nullptr);
  EXPECT_EQ(dynasty->GetMember(-1), nullptr);
  EXPECT_FALSE(dynasty->RemoveMember(*a));
  EXPECT_EQ(dynasty->GetFamilyMemberCount(), 3) << "a former member stays in the family";

  // Two slots of three are filled at this point, so the refusal comes from the dying state and not
  // from lack of room.
  d->SetState(STATE_DYING, true);
  EXPECT_FALSE(dynasty->AddMember(*d));
}

// Relatives are tried in the order they joined the family. The child of 15 fails because the age
// must be above 15, the dead one for its state, the one of 9 for its age; the heir of 16 is taken,
// and the relative of 30 is never reached.
TEST_F(DynastyTest, TheLastMemberIsSucceededByTheFirstLivingRelativeOver15) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* head = NewSim(50);
  cl_Sim* child = NewSim(15);
  cl_Sim* dead = NewSim(40);
  cl_Sim* young = NewSim(9);
  cl_Sim* heir = NewSim(16);
  cl_Sim* later = NewSim(30);
  EXPECT_NE(later, nullptr);
  ASSERT_TRUE(dynasty->AddMember(*head));
  for (cl_Sim* relative : {child, dead, young, heir, later}) dynasty->AddToFamily(relative);
  dead->SetState(STATE_DEAD, true);
  EXPECT_TRUE(dynasty->RemoveMember(*head));
  EXPECT_EQ(dynasty->GetMember(0), heir);
  EXPECT_EQ(dynasty->GetMemberCount(), 1);

  // Removing from the family takes the member out too, and the first living relative over 15
  // follows: the former head, who is still of the family.
  dynasty->RemoveFromFamily(heir);
  EXPECT_FALSE(heir->IsDynastySim());
  EXPECT_EQ(heir->GetDynasty(), nullptr);
  EXPECT_EQ(dynasty->GetMember(0), head);
  // Six joined, the head and five relatives, and only the heir was removed. The former head kept
  // his place in the family, which is why he could return.
  EXPECT_EQ(dynasty->GetFamilyMemberCount(), 5);
}

TEST_F(DynastyTest, BuildingOwnersAreChosenAgainWhenMembersComeAndGo) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* artisan = NewSim();
  artisan->SetCharacterClass(2);
  cl_Sim* patron = NewSim();
  patron->SetCharacterClass(1);
  // Both buildings join before there is any member, so each owner seen below was chosen by
  // AddMember or RemoveMember and not when the building was added.
  cl_Building* bakery = NewBuilding(kBakery, dynasty);  // a patron's workshop
  cl_Building* smithy = NewBuilding(kSmithy, dynasty);  // an artisan's
  EXPECT_EQ(bakery->GetDynasty(), dynasty);

  ASSERT_TRUE(dynasty->AddMember(*artisan));
  EXPECT_EQ(smithy->GetOwnerSim(), artisan);
  EXPECT_EQ(bakery->GetOwnerSim(), artisan) << "nobody may own it: member slot 0 holds it";
  ASSERT_TRUE(dynasty->AddMember(*patron));
  EXPECT_EQ(bakery->GetOwnerSim(), patron) << "the new member may fully control it";
  EXPECT_EQ(smithy->GetOwnerSim(), artisan);

  // The patron moves from slot 1 to slot 0 and so receives the smithy, although his class does not
  // fit it. A building is left with an unfitting owner rather than none as long as there is a
  // member.
  ASSERT_TRUE(dynasty->RemoveMember(*artisan));
  EXPECT_EQ(smithy->GetOwnerSim(), patron) << "slot 0 again, as nobody may own it";
  EXPECT_EQ(bakery->GetOwnerSim(), patron);
}

// ---- employees and buildings ----

TEST_F(DynastyTest, EmployeesAndBuildingsAreCountedAndFound) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* baker = NewSim();
  baker->SetProfession(4);
  cl_Sim* smith = NewSim();
  smith->SetProfession(5);
  cl_Sim* busy = NewSim();
  busy->SetProfession(4);
  for (cl_Sim* sim : {baker, smith, busy}) dynasty->AddEmployee(*sim);
  EXPECT_EQ(baker->GetDynasty(), dynasty);
  EXPECT_EQ(dynasty->GetWorkerCount(-1), 3);
  EXPECT_EQ(dynasty->GetWorkerCount(4), 2);
  // The index counts only workers of the profession, in the order they were added: baker is 0,
  // busy is 1 and the smith between them is skipped.
  EXPECT_EQ(dynasty->GetWorker(4, 1), busy);
  EXPECT_EQ(dynasty->GetWorker(4, 2), nullptr);
  baker->SetState(STATE_IDLE, true);
  // Total control hands the local player every worker of its dynasty.
  dynasty->SetPlayer(true);
  m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
  // A static flag shared by all worlds. It has to be reset in the same test, or later tests would
  // run with total control.
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  EXPECT_EQ(dynasty->FindIdleWorker(4, 0), baker);
  EXPECT_EQ(dynasty->FindIdleWorker(5, 0), nullptr);
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  dynasty->RemoveEmployee(*smith);
  EXPECT_EQ(smith->GetDynasty(), nullptr);
  EXPECT_EQ(dynasty->GetWorkerCount(-1), 2);

  NewBuilding(kBakery, dynasty);
  NewBuilding(kBakery2, dynasty);
  cl_Building* residence = NewBuilding(kResidence, dynasty);
  cl_Building* ruin = NewBuilding(kFarm, dynasty);
  ruin->SetState(STATE_DEAD, true);
  // A dead building still counts: the ruin is one of the four, and with the two bakeries one of
  // the three workshops. Only the random draw below leaves it out.
  EXPECT_EQ(dynasty->GetBuildingCount(-1, -1, nullptr), 4);
  EXPECT_EQ(dynasty->GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, -1, nullptr), 3);
  EXPECT_EQ(dynasty->GetBuildingCount(EN_BUILDINGCLASS_WORKSHOP, EN_BUILDINGTYPE_BAKERY, nullptr),
            2);
  EXPECT_EQ(dynasty->GetRandomBuilding(-1, EN_BUILDINGTYPE_RESIDENCE), residence);
  EXPECT_EQ(dynasty->GetRandomBuilding(-1, EN_BUILDINGTYPE_FARM), nullptr)
      << "a dead building is never drawn";
}

// Titles 1 to 9 and beyond, compared unsigned: the workshop and the credit limits. Title 0 is
// never accepted.
TEST_F(DynastyTest, TheTitleSetsTheWorkshopAndCreditLimits) {
  // The top row is the fallback for whatever lies above 9. Read as unsigned, -1 is a huge number
  // and so lands there as well, with 999 workshops, and not below title 1.
  struct st_Case {
    int title;
    int workshops;
    int credits;
  } const cases[] = {
      {1, 1, 0},  {2, 1, 1},  {3, 2, 1},  {4, 4, 2},    {5, 7, 2},    {6, 10, 3},
      {7, 15, 3}, {8, 30, 3}, {9, 45, 3}, {10, 999, 3}, {-1, 999, 3}, {20, 999, 3},
  };
  cl_Dynasty* dynasty = NewDynasty();
  for (st_Case const& c : cases) {
    SCOPED_TRACE("title " + std::to_string(c.title));
    EXPECT_TRUE(dynasty->AcceptNobilityTitle(static_cast<en_NobilityTitle>(c.title)));
    EXPECT_EQ(dynasty->GetMaxWorkshopCount(), c.workshops);
    EXPECT_EQ(dynasty->GetMaxCredits(), c.credits);
  }
  EXPECT_FALSE(dynasty->AcceptNobilityTitle(NOBILITY_NONE));
  // The refused title left the last one of the table in place.
  EXPECT_EQ(dynasty->GetNobilityTitle(), 20);
  dynasty->AcceptNobilityTitle(NOBILITY_UNFREIER);
  NewBuilding(kBakery, dynasty);
  // One bakery already fills the lowest title's limit of 1. The limit is worked out from the
  // current title, so raising the title makes room at once.
  EXPECT_FALSE(dynasty->CanBuildWorkshop());
  dynasty->AcceptNobilityTitle(NOBILITY_BUERGER);
  EXPECT_TRUE(dynasty->CanBuildWorkshop());
}

TEST_F(DynastyTest, CreditsTakeTheFirstEmptySlotBelowALimitReadAgainAtEveryStep) {
  cl_Dynasty* dynasty = NewDynasty();
  dynasty->AcceptNobilityTitle(NOBILITY_PATRIZIER);  // two credits
  cl_SmartPointer<cl_TestCredit> first = new cl_TestCredit(0, NOBILITY_NONE);
  cl_SmartPointer<cl_TestCredit> second = new cl_TestCredit(0, NOBILITY_NONE);
  cl_SmartPointer<cl_TestCredit> third = new cl_TestCredit(0, NOBILITY_NONE);
  EXPECT_TRUE(dynasty->CreditStart(first));
  EXPECT_TRUE(dynasty->CreditStart(second));
  EXPECT_FALSE(dynasty->CreditStart(third));
  // The limit stops the search before the credit is touched: a refused credit was never started.
  EXPECT_EQ(third->m_Starts, 0);
  EXPECT_EQ(dynasty->CreditGet(1), second);
  EXPECT_EQ(dynasty->CreditGetRunningCount(), 2);

  // A credit that cannot be paid back stays in slot 1, while the one in slot 0 can be stopped and
  // leaves a gap behind.
  second->m_PayBack = false;
  EXPECT_FALSE(dynasty->CreditStop(1));
  EXPECT_TRUE(dynasty->CreditStop(0));
  EXPECT_EQ(dynasty->CreditGet(0), nullptr);
  EXPECT_EQ(dynasty->CreditCount(), 2) << "the emptied slot stays";
  EXPECT_FALSE(dynasty->CreditStop(0));

  // The start fails at slot 0 and the title falls to one credit meanwhile: slot 2 is never
  // tried, though the limit was two when the search began.
  cl_SmartPointer<cl_TestCredit> failing = new cl_TestCredit(1, NOBILITY_GEMEINER);
  // The credit would have started at a second try, so false together with a single start shows
  // that the search ended after slot 0.
  EXPECT_FALSE(dynasty->CreditStart(failing));
  EXPECT_EQ(failing->m_Starts, 1);
  EXPECT_EQ(dynasty->CreditGet(0), nullptr);
}

TEST_F(DynastyTest, WhatADynastyMayBuildGoesByTheBuildingsClass) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* patron = NewSim();
  patron->SetCharacterClass(1);
  ASSERT_TRUE(dynasty->AddMember(*patron));
  // Judged for a dynasty whose only member is a patron: the bakery fits his class, the smithy does
  // not. An unknown prototype, 999, is refused like a forbidden one.
  struct st_Case {
    int proto;
    bool allowed;
  } const cases[] = {
      {kResidence, true},     {kWorkerHousing, false}, {kBakery, true},       {kBakery2, false},
      {kSmithy, false},       {kTownHall, false},      {kMarketStand, false}, {kQuarry, true},
      {kFarmResource, false}, {kTower, true},          {kUnbuildable, false}, {999, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("prototype " + std::to_string(c.proto));
    EXPECT_EQ(dynasty->CanBuildBuilding(c.proto), c.allowed);
  }
  EXPECT_FALSE(dynasty->CanBuildBuilding(nullptr));
  // A member allowed to build public buildings.
  patron->GetImpactHolder().AddImpact(cl_GImpact(8, 1.0f, -1.0f));
  EXPECT_TRUE(dynasty->CanBuildBuilding(kTownHall));
  // Total control overrides even a prototype marked as not buildable. The check is an EXPECT, so a
  // failure still reaches the line that resets the static flag.
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  EXPECT_TRUE(dynasty->CanBuildBuilding(kUnbuildable));
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
}

// ---- titles ----

TEST_F(DynastyTest, ARequestedTitleIsGrantedAtTheTwelfthFiveMinutePing) {
  UseTitleScripts();
  cl_Dynasty* dynasty = NewDynasty(true);
  m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
  cl_Sim* applicant = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*applicant));
  // False means only that the title was not granted at once. The request is pending, as
  // GrantInProgress shows.
  EXPECT_FALSE(dynasty->SetNobilityTitle(NOBILITY_PATRIZIER, false, applicant->GetID()));
  EXPECT_TRUE(dynasty->GrantInProgress());
  // Eleven pings, 55 minutes, change nothing; the twelfth completes the hour and grants the title.
  for (int ping = 1; ping < 12; ++ping) dynasty->Ping5Minutes();
  EXPECT_EQ(dynasty->GetNobilityTitle(), NOBILITY_GEMEINER);
  dynasty->Ping5Minutes();
  EXPECT_EQ(dynasty->GetNobilityTitle(), NOBILITY_PATRIZIER);
  EXPECT_FALSE(dynasty->GrantInProgress());
  // The climb from title 2 to 4 runs the script for each rank on the way, 3 and then 4, and the
  // applicant gains experience for each of them.
  EXPECT_EQ(Trail(*dynasty), "take3 xp75:4 take4 xp75:4 ");
  auto* deed = m_Hud->LastNews();
  ASSERT_NE(deed, nullptr);
  EXPECT_TRUE(Shows(deed->m_spBodyText, "DOCUMENT_HIGH"));
}

TEST_F(DynastyTest, LosingTwoRanksRunsLooseTitleFromTheHigherDown) {
  UseTitleScripts();
  cl_Dynasty* dynasty = NewDynasty(true);
  m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
  ASSERT_TRUE(dynasty->AcceptNobilityTitle(NOBILITY_PATRIZIER));
  EXPECT_EQ(Trail(*dynasty), "take3 take4 ") << "no applicant: no experience";
  // Counted after the rise, so that news about gaining the title is not mistaken for news about
  // losing it.
  size_t const before = m_Hud->m_Events.size();
  ASSERT_TRUE(dynasty->AcceptNobilityTitle(NOBILITY_GEMEINER));
  EXPECT_EQ(Trail(*dynasty), "loose4 loose3 ");
  // Two ranks are lost and two scripts run, yet the player gets a single message.
  ASSERT_EQ(m_Hud->m_Events.size(), before + 1);
  EXPECT_TRUE(Shows(m_Hud->LastNews()->m_spHeaderText, "LOOSE_TITLE_HEAD"));
}

TEST_F(DynastyTest, AnImmediateTitleTellsOnlyAnApplicantAnEarlierRequestRecorded) {
  cl_Dynasty* dynasty = NewDynasty(true);
  m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
  cl_Sim* applicant = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*applicant));
  size_t const before = m_Hud->m_Events.size();
  EXPECT_TRUE(dynasty->SetNobilityTitle(NOBILITY_EDELMANN, true, applicant->GetID()));
  EXPECT_EQ(dynasty->GetNobilityTitle(), NOBILITY_EDELMANN);
  EXPECT_EQ(m_Hud->m_Events.size(), before) << "the immediate call records no applicant";
  // The dynasty holds this title already; the request is made only because a delayed call records
  // the applicant, which the immediate one above did not do.
  dynasty->SetNobilityTitle(NOBILITY_EDELMANN, false, applicant->GetID());
  // The -5 names no sim, so the message that follows must be for the applicant recorded before.
  EXPECT_TRUE(dynasty->SetNobilityTitle(NOBILITY_FREIHERR, true, -5));
  EXPECT_EQ(m_Hud->m_Events.size(), before + 1);
  // Below title 4 the applicant needs a settlement for the document.
  dynasty->AcceptNobilityTitle(NOBILITY_UNFREIER);
  // Taken after the title was lowered, since that step may send news of its own.
  size_t const lowered = m_Hud->m_Events.size();
  EXPECT_TRUE(dynasty->AcceptNobilityTitle(NOBILITY_BUERGER));
  EXPECT_EQ(m_Hud->m_Events.size(), lowered);
}

TEST_F(DynastyTest, TheTitleLabelCountsTwoPerTitleAndGender) {
  kernel::cl_String label;
  cl_Dynasty::GetNobilityTitleLabel(label, 3, 1);
  EXPECT_STREQ(label.GetBuffer(), "@L_CHARACTERS_3_TITLES_NAME_+5");
  // The step of two per title does not go on below zero: four titles under 3 would give 5 - 8 =
  // -3, but the label ends in -1.
  cl_Dynasty::GetNobilityTitleLabel(label, -1, 1);
  EXPECT_STREQ(label.GetBuffer(), "@L_CHARACTERS_3_TITLES_NAME_+-1");
}

// ---- death ----

TEST_F(DynastyTest, AHomelessComputerDynastyDiesAtTheNinthHourlyCheck) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* member = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*member));
  NewBuilding(kResidence, dynasty);  // a home, but no workshop
  // The first check starts the countdown at 8 and each later one takes one off, so after eight
  // checks it stands at 1 and the ninth would be fatal.
  for (int hour = 1; hour <= 8; ++hour) dynasty->PingHour();
  EXPECT_FALSE(dynasty->IsDead());
  EXPECT_EQ(dynasty->GetDeathCountdown(), 1);
  // A workshop again resets the count.
  cl_Building* bakery = NewBuilding(kBakery, dynasty);
  dynasty->PingHour();
  EXPECT_EQ(dynasty->GetDeathCountdown(), -1);
  // Losing the workshop again begins a whole new count. Had the old one gone on from 1, the
  // dynasty would die at the next check instead of after nine.
  dynasty->RemoveBuilding(*bakery);
  for (int hour = 1; hour <= 8; ++hour) dynasty->PingHour();
  EXPECT_FALSE(dynasty->IsDead());
  dynasty->PingHour();
  EXPECT_TRUE(dynasty->IsDead());

  // Players and dynasties marked "NoDeath" never count.
  cl_Dynasty* player = NewDynasty(true);
  cl_Dynasty* kept = NewDynasty();
  kept->SetValueInt("NoDeath", 1);
  // Twenty checks are more than twice what kills an ordinary computer dynasty.
  for (int hour = 0; hour < 20; ++hour) {
    player->PingHour();
    kept->PingHour();
  }
  EXPECT_FALSE(player->IsDead());
  EXPECT_FALSE(kept->IsDead());
  EXPECT_EQ(kept->GetDeathCountdown(), -1);
}

TEST_F(DynastyTest, ADynastyDiesInTheOrderItsDeathTakes) {
  // Starts at 4 and not 0, so the 5 expected later proves that the count is raised rather than
  // set.
  m_spWorld->SetValueInt("DynastyKillCount", 4);
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* a = NewSim();
  cl_Sim* b = NewSim();
  cl_Sim* relative = NewSim();
  cl_Sim* worker = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*a));
  ASSERT_TRUE(dynasty->AddMember(*b));
  dynasty->AddToFamily(relative);
  dynasty->AddEmployee(*worker);
  cl_Building* bakery = NewBuilding(kBakery, dynasty);
  cl_Building* tower = NewBuilding(kTower, dynasty);
  // Buildings changing owner tell the HUD too; the news are what counts here.
  auto news = [&] {
    size_t n = 0;
    for (auto const& event : m_Hud->m_Events)
      n += DynamicCast<cl_HUDNewsEvent>(event.Get()) ? 1 : 0;
    return n;
  };
  size_t const before = news();

  dynasty->SetDead();
  EXPECT_TRUE(dynasty->IsDead());
  ASSERT_EQ(news(), before + 1);
  cl_HUDNewsEvent* wipedOut = nullptr;
  for (auto const& event : m_Hud->m_Events) {
    if (auto* message = DynamicCast<cl_HUDNewsEvent>(event.Get())) wipedOut = message;
  }
  ASSERT_NE(wipedOut, nullptr);
  EXPECT_TRUE(Shows(wipedOut->m_spBodyText, "DYNASTY_WIPED_OUT_BODY"));
  // Buildings end in two ways: the bakery lives on without a dynasty and is put up for sale, the
  // tower dies. Neither stays linked under the dynasty.
  EXPECT_TRUE(bakery->GetForSale());
  EXPECT_EQ(bakery->GetDynasty(), nullptr);
  EXPECT_TRUE(tower->GetState(STATE_DEAD));
  EXPECT_EQ(dynasty->GetBuildingNode()->GetLinkCnt(), 0);
  EXPECT_EQ(worker->GetDynasty(), nullptr);
  EXPECT_EQ(dynasty->GetEmployeeNode()->GetLinkCnt(), 0);
  EXPECT_EQ(dynasty->GetMemberCount(), 0);
  EXPECT_EQ(a->GetValueInt("MissionEnd"), 1);
  EXPECT_EQ(b->GetValueInt("MissionEnd"), 1);
  EXPECT_FALSE(relative->IsDynastySim());
  EXPECT_EQ(relative->GetDynasty(), nullptr);
  EXPECT_EQ(dynasty->GetFamilyMemberCount(), 0);
  EXPECT_EQ(dynasty->GetFamilyRootID(), 0);
  EXPECT_EQ(m_spWorld->GetValueInt("DynastyKillCount"), 5);

  // Dead: nothing happens any more, not even a second death.
  dynasty->SetDead();
  EXPECT_EQ(m_spWorld->GetValueInt("DynastyKillCount"), 5);
  // For a living dynasty this request would be granted by the twelve pings that follow.
  dynasty->SetNobilityTitle(NOBILITY_BUERGER, false, -1);
  for (int ping = 0; ping < 12; ++ping) dynasty->Ping5Minutes();
  EXPECT_EQ(dynasty->GetNobilityTitle(), NOBILITY_GEMEINER);
}

TEST_F(DynastyTest, ADynastyWithoutMembersDiesAtItsMinutePingAndAShadowOneWithItsLastWorkshop) {
  cl_Dynasty* empty = NewDynasty();
  // A single ping is enough: having no members is fatal at once, without the hourly countdown.
  empty->PingMinute();
  EXPECT_TRUE(empty->IsDead());

  // It has no members either, but gets no minute ping here, so only the loss of its workshops can
  // end it.
  cl_Dynasty* shadow = NewDynasty(false, -1, true);
  auto news = [&] {
    size_t n = 0;
    for (auto const& event : m_Hud->m_Events)
      n += DynamicCast<cl_HUDNewsEvent>(event.Get()) ? 1 : 0;
    return n;
  };
  size_t const before = news();
  cl_Building* first = NewBuilding(kBakery, shadow);
  cl_Building* second = NewBuilding(kBakery, shadow);
  shadow->RemoveBuilding(*first);
  EXPECT_FALSE(shadow->IsDead());
  // The death happens inside RemoveBuilding, with no ping in between, so callers must expect the
  // dynasty to be dead when it returns.
  shadow->RemoveBuilding(*second);
  EXPECT_TRUE(shadow->IsDead());
  EXPECT_EQ(news(), before) << "a shadow dynasty's death is no news";
}

TEST_F(DynastyTest, AComputerDynastySellsABuildableResourceWithoutAFarmNearby) {
  cl_Dynasty* dynasty = NewDynasty();
  ASSERT_TRUE(dynasty->AddMember(*NewSim()));
  cl_Building* far = NewBuilding(kQuarry, dynasty);
  cl_Building* near = NewBuilding(kQuarry, dynasty);
  cl_Building* farm = NewBuilding(kFarm, dynasty);
  // The farm stands at the origin, so the quarries are 4000 and 3000 away from it, along different
  // axes. The limit lies between the two. Positions must be set before the ping, which is where
  // the distance is judged.
  far->SetPosition(services::cl_Vector3(4000.0f, 0.0f, 0.0f));
  near->SetPosition(services::cl_Vector3(0.0f, 0.0f, 3000.0f));
  farm->SetPosition(services::cl_Vector3(0.0f, 0.0f, 0.0f));
  dynasty->Ping5Minutes();
  EXPECT_EQ(far->GetDynasty(), nullptr);
  EXPECT_TRUE(far->GetForSale());
  EXPECT_EQ(near->GetDynasty(), dynasty);
}

}  // namespace
}  // namespace dynastytest
