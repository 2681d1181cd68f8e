/*
 * Checks a town's office tree through its public calls: the table it is built from, who may apply
 * and what it costs, reelection and election polls, commands, servants, the HUD view and save
 * records. The tests lean on OfficeFixture for the town, the tree in m_pTree and helpers such as
 * Citizen, Holder, At and Money. Time does not run by itself: a test sets the clock with At and
 * calls Ping5Minutes, and an open poll is moved on with ProcessPhysicsEvent. The last tests save
 * under lowered class versions or take the tree out of the world, to pin what old records and
 * orphaned offices give.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "OfficeFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/OfficeCommand.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/PollController.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/TreeData.h"
#include "playcore/FilterManager.h"
#include "services/MemStream.h"

namespace officetest {
namespace {

// GoogleTest builds a new fixture object for each TEST_F, so members like m_pTree do not carry
// over from one test to the next. Static state does, such as the filter message and the class
// versions, so tests that touch it must reset or restore it themselves.
class OfficeTreeTest : public OfficeFixture {};

TEST_F(OfficeTreeTest, TheTreeIsBuiltInRowOrderForTheTownsLevel) {
  EXPECT_EQ(m_pTree->GetMaxOfficeLevel(), 7u);
  // One expected office per row. Levels 4 and 5 have no row, which is why the tree reports 7 as
  // its highest level and still returns null for level 4. Voter 99 belongs to none of these
  // offices, yet it has to stay in the list as configured.
  struct st_Row {
    unsigned level, index, type;
    std::vector<int32_t> voters;
  } const rows[] = {{0, 0, 11, {}},           {0, 1, 12, {}},       {1, 0, 13, {11, 12}},
                    {1, 1, 14, {11, 12, 99}}, {2, 0, 15, {13, 14}}, {3, 0, 36, {15}},
                    {6, 0, 60, {}},           {7, 0, 70, {}}};
  for (st_Row const& row : rows) {
    SCOPED_TRACE(row.type);
    cl_Office* office = m_pTree->GetOffice(row.level, row.index);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->GetType(), row.type);
    EXPECT_EQ(office->GetLevelIdx(), row.index);
    EXPECT_EQ(office->GetVoterOfficeIDs(), row.voters);
    EXPECT_EQ(office->GetMeasureObjectDBID(), 9);
    EXPECT_TRUE(office->GetPrivilegesSet());
    EXPECT_EQ(m_pTree->GetOfficeByID(row.type), office);
  }
  EXPECT_EQ(m_pTree->GetOfficeLevel(4), nullptr);
  EXPECT_EQ(m_pTree->GetOfficeLevel(3)->GetName(), std::string("Level 3"));
  // This lookup takes a different number from GetOfficeByID: 4 finds the office whose ID is 13.
  EXPECT_EQ(m_pTree->GetOfficeByOfficeType(4), m_pTree->GetOffice(1, 0));
  // The title label drops a leading "C" of the row's title; the form comes last.
  kernel::cl_String label;
  ASSERT_TRUE(m_pTree->GetOfficeLabel(0, 1, label, false));
  EXPECT_STREQ(label.GetBuffer(), "_CHARACTERS_3_OFFICES_NAME_Scribe_+1");
  EXPECT_STREQ(m_pTree->GetOffice(1, 0)->GetName(), "_CHARACTERS_3_OFFICES_NAME_Alderman_+0");
  EXPECT_FALSE(m_pTree->GetOfficeLabel(4, 0, label, true));
  // Voters: the holders of the voter offices that exist and are held.
  cl_Sim* constable = Holder(0, 0);
  std::vector<int> voters;
  EXPECT_TRUE(m_pTree->GetOffice(1, 1)->GetVoters(voters));
  EXPECT_EQ(voters, std::vector<int>{constable->GetID()});
}

TEST_F(OfficeTreeTest, AccessRights) {
  cl_Settlement* elsewhere = Town();
  cl_Sim* heir = Holder(3, 0);
  cl_Sim* alderman = Holder(1, 0);
  cl_Sim* retired = Holder(2, 0);
  // The sim loses its office but the level it reached still counts: the table below gives it right
  // 8 at level 2, where a sim that never held an office gets 0.
  retired->SetOffice(nullptr, false);  // held level 2 once
  cl_Sim* banned = Citizen();
  SetImpact(banned, "banned", 1.0f);
  cl_Sim* prebanned = Citizen();
  SetImpact(prebanned, "prebanned", 1.0f);
  cl_Sim* stranger = Citizen(1000.0f, elsewhere);
  cl_Sim* fresh = Citizen();
  (void)heir;
  // The full office: four applicants at level 1.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(m_pTree->ApplyForOffice(1, 1, *Citizen()));

  // The right and the stored text are checked separately because neither follows from the other:
  // the full office still grants 2 and stores a text, while a missing office gives 0 and stores
  // none.
  struct st_Case {
    char const* what;
    cl_Sim* sim;
    unsigned level, index, right;
    char const* text;  // the start of the stored refusal; empty: none
  } const cases[] = {
      {"no such office", fresh, 4, 0, 0, ""},
      {"another town", stranger, 1, 0, 0, "@L_FILTER_OFFICE_FALSE_SETTLEMENT_+0"},
      {"the held heritable office", fresh, 3, 0, 0, "@L_FILTER_OFFICE_NOT_FREE_+0"},
      {"banned", banned, 0, 0, 0, "@L_ONSCREENHELP_9_ACTION_IMPACT_banned_NAME_+0"},
      {"prebanned", prebanned, 1, 0, 0, "@L_ONSCREENHELP_9_ACTION_IMPACT_banned_NAME_+0"},
      {"first office at level 1", fresh, 1, 0, 10, ""},
      {"first office at level 1, full", fresh, 1, 1, 2,
       "@L_FILTER_OFFICE_APPLICANTS_FULL_+0@TZu viele Bewerber"},
      {"no office, level 2 above what it held", fresh, 2, 0, 0,
       "@L_FILTER_OFFICE_LEVEL_TO_HIGH_+0@TZu hohe Amtsebene"},
      {"no office, level 2 held before", retired, 2, 0, 8, ""},
      {"no office, level 0", fresh, 0, 0, 8, ""},
      {"holder, a lower level", alderman, 0, 1, 12, ""},
      {"holder, a higher level", alderman, 3, 0, 0, "@L_FILTER_OFFICE_NOT_FREE_+0"},
      {"holder, the level above", alderman, 2, 0, 8, ""},
      {"epic 6 without the right", fresh, 6, 0, 0,
       "@L_FILTER_OFFICE_NOT_ALLOWED_FOR_EPIC_OFFICE_+0"},
      {"epic 7, holder without the right", alderman, 7, 0, 0,
       "@L_FILTER_OFFICE_NOT_ALLOWED_FOR_EPIC_OFFICE_+0"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The message is static and outlives a call, so it is cleared first. Otherwise a case that
    // expects no text could see the refusal of the case before it.
    playcore::cl_FilterManager::SetErrorMessage("");
    EXPECT_EQ(m_pTree->GetOfficeAccessRight(c.level, c.index, *c.sim), c.right);
    // Building a std::string from a null pointer is undefined, so a null buffer is turned into an
    // empty string first.
    std::string const stored = playcore::cl_FilterManager::GetErrorMessage().GetBuffer()
                                   ? playcore::cl_FilterManager::GetErrorMessage().GetBuffer()
                                   : "";
    if (*c.text) {
      // rfind with start position 0 can match only at the front, which makes this a prefix test.
      // Whatever the stored message carries after the expected start is ignored.
      EXPECT_EQ(stored.rfind(c.text, 0), 0u) << stored;
    } else {
      EXPECT_EQ(stored, "");
    }
  }
}

TEST_F(OfficeTreeTest, ApplicationsPayOnceAndAFullOrDuplicateListIsRefusedBeforeTheFee) {
  cl_Office* office = m_pTree->GetOffice(1, 0);
  std::vector<cl_Sim*> sims;
  // Citizens start with 1000 here and the application costs 500, so a balance of 500 means one
  // payment and 1000 means none.
  for (int i = 0; i < 5; ++i) sims.push_back(Citizen());
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(m_pTree->ApplyForOffice(1, 0, *sims[static_cast<size_t>(i)]));
    EXPECT_FLOAT_EQ(Money(sims[static_cast<size_t>(i)]), 500.0f);
  }
  EXPECT_EQ(office->GetApplicantCnt(), 4);
  EXPECT_FALSE(m_pTree->ApplyForOffice(1, 0, *sims[4])) << "a fifth";
  EXPECT_FLOAT_EQ(Money(sims[4]), 1000.0f);

  cl_Office* other = m_pTree->GetOffice(0, 0);
  cl_Sim* twice = Citizen();
  EXPECT_TRUE(m_pTree->ApplyForOffice(0, 0, *twice));
  EXPECT_FALSE(m_pTree->ApplyForOffice(0, 0, *twice)) << "already applying";
  EXPECT_FLOAT_EQ(Money(twice), 500.0f) << "the second application costs nothing";
  // Both start at 9, which is no valid position in this tree, so the zeros checked below must have
  // been written by AppliesForOffice.
  unsigned level = 9, index = 9;
  EXPECT_TRUE(m_pTree->AppliesForOffice(*twice, level, index));
  EXPECT_EQ(std::make_pair(level, index), std::make_pair(0u, 0u));
  EXPECT_EQ(Applicants(other), std::vector<int>{twice->GetID()});

  // Nobody who cannot pay, who holds an office, or for a blocked office.
  cl_Sim* poor = Citizen(499.0f);
  EXPECT_FALSE(m_pTree->ApplyForOffice(0, 1, *poor));
  EXPECT_FLOAT_EQ(Money(poor), 499.0f);
  // A holder cannot apply even for a lower office, although GetOfficeAccessRight returns a nonzero
  // right in such a case.
  cl_Sim* holder = Holder(2, 0);
  EXPECT_FALSE(m_pTree->ApplyForOffice(0, 1, *holder));
  m_pTree->GetOffice(0, 1)->SetBlocked(true);
  cl_Sim* late = Citizen();
  EXPECT_FALSE(m_pTree->ApplyForOffice(0, 1, *late));
  EXPECT_FLOAT_EQ(Money(late), 1000.0f);
  // Two ways for an office to be missing: level 4 is a gap inside the tree and level 8 lies above
  // its maximum of 7. Both must be refused without a crash.
  EXPECT_FALSE(m_pTree->ApplyForOffice(4, 0, *late));
  EXPECT_FALSE(m_pTree->ApplyForOffice(8, 0, *late));
}

TEST_F(OfficeTreeTest, AHolderDefendsAndTheDeadAreDropped) {
  // The first challenge to a held office also enters its holder, ahead of the challenger. When the
  // last challenger leaves, the holder's entry goes too and the list is empty again.
  cl_Sim* holder = Holder(1, 0);
  cl_Office* office = m_pTree->GetOffice(1, 0);
  cl_Sim* challenger = Citizen();
  ASSERT_TRUE(m_pTree->ApplyForOffice(1, 0, *challenger));
  EXPECT_EQ(Applicants(office), (std::vector<int>{holder->GetID(), challenger->GetID()}));
  m_pTree->RemoveApplicant(challenger->GetID());
  EXPECT_TRUE(Applicants(office).empty()) << "the holder alone challenges nobody";

  cl_Office* free = m_pTree->GetOffice(0, 1);
  cl_Sim* dying = Citizen();
  cl_Sim* living = Citizen();
  // AddApplicant works on the office directly, without the checks and the fee of ApplyForOffice.
  // That is how an ID with no sim behind it can get into the list.
  ASSERT_TRUE(free->AddApplicant(dying->GetID()));
  ASSERT_TRUE(free->AddApplicant(living->GetID()));
  ASSERT_TRUE(free->AddApplicant(12345));  // nobody in the world
  // Death alone is not expected to change the list; the next AddApplicant is what clears it. From
  // dying, living and 12345 only living remains, and then the new sim is appended.
  dying->SetState(STATE_DEAD, true);
  cl_Sim* next = Citizen();
  EXPECT_TRUE(free->AddApplicant(next->GetID()));
  EXPECT_EQ(Applicants(free), (std::vector<int>{living->GetID(), next->GetID()}));
}

TEST_F(OfficeTreeTest, FeesIncomeAndTheDailyPay) {
  // Cost by level and by whether the office is held. At level 1 the cost rises from 250 to 375,
  // one and a half times, when it is held. Levels -1, 0 and 8 give -1, meaning no price rather
  // than a free office. This charge is separate from the appliance fee of 500 checked after the
  // loop.
  struct st_Fee {
    int level;
    bool held;
    int cost;
  } const fees[] = {{0, false, -1},   {8, true, -1},    {1, false, 250},
                    {1, true, 375},   {3, false, 1000}, {4, true, 3750},
                    {6, false, 7500}, {7, true, 15000}, {-1, false, -1}};
  for (st_Fee const& fee : fees)
    EXPECT_EQ(cl_Office::GetChargeCost(fee.level, fee.held), fee.cost) << fee.level;
  EXPECT_EQ(m_pTree->GetApplianceFee(0, 0), 500);

  cl_Sim* heir = Holder(3, 0);
  cl_Sim* constable = Holder(0, 0);
  // Income is paid on the 23:55 ping and not at 23:50. The balance is read first so that the check
  // rests on the 750 gained, whatever the holder started with.
  float const before = Money(heir);
  At(23, 50);
  m_pTree->Ping5Minutes();
  EXPECT_FLOAT_EQ(Money(heir), before);
  At(23, 55);
  m_pTree->Ping5Minutes();
  EXPECT_FLOAT_EQ(Money(heir), before + 750.0f);
  EXPECT_FLOAT_EQ(Money(constable), 1000.0f) << "level 0 pays nothing";
}

TEST_F(OfficeTreeTest, OneReelectionPerOfficeRunsAsAPollAndEndsThroughTheSim) {
  cl_Sim* mayor = Holder(2, 0);
  cl_Sim* alderman = Holder(1, 0);
  cl_Sim* treasurer = Holder(1, 1);
  cl_Sim* initiator = Citizen();
  cl_OfficeLevel* level = m_pTree->GetOfficeLevel(2);
  EXPECT_FALSE(m_pTree->ReelectOffice(0, 1, *initiator)) << "a free office";
  // Both requests return true, but the second adds no event: the level keeps one entry, and it
  // still names the first initiator.
  EXPECT_TRUE(m_pTree->ReelectOffice(2, 0, *initiator));
  EXPECT_TRUE(m_pTree->ReelectOffice(2, 0, *alderman));
  ASSERT_EQ(level->GetEvents().size(), 1u);
  EXPECT_EQ(level->GetEvents()[0]->simID, static_cast<uint32_t>(initiator->GetID()));

  // The first update gives the event its hour; an hour later it turns into a poll.
  At(10, 0);
  // The first ping at 10:00 marks the event as started and sets it for 11:00. The ping at exactly
  // 11:00 does nothing, since the time must have passed, so the poll opens on the next one at
  // 11:05.
  m_pTree->Ping5Minutes();
  EXPECT_TRUE(level->GetEvents()[0]->started);
  EXPECT_EQ(level->GetEvents()[0]->time, cl_OrvelTime(0, 11, 0));
  At(11, 0);
  m_pTree->Ping5Minutes();
  EXPECT_EQ(m_pTree->GetCurrentPoll(), nullptr) << "due only after its time";
  At(11, 5);
  m_pTree->Ping5Minutes();
  cl_PollController* poll = m_pTree->GetCurrentPoll();
  ASSERT_NE(poll, nullptr);
  // The event is used up when its poll opens, and the office stays blocked until the poll has been
  // settled.
  EXPECT_TRUE(level->GetEvents().empty());
  EXPECT_TRUE(m_pTree->GetRunningEvents().empty());
  EXPECT_STREQ(poll->GetName(), "Reelection");
  EXPECT_EQ(poll->GetPollType(), cl_PollController::EN_POLL_REELECTION);
  EXPECT_TRUE(m_pTree->GetOffice(2, 0)->GetBlocked());
  // The voters of office (2, 0) are offices 13 and 14, held here by the alderman and the
  // treasurer.
  EXPECT_EQ(poll->GetVoterCnt(), 2);
  EXPECT_TRUE(poll->IsParticipant(initiator->GetID()));
  EXPECT_FLOAT_EQ(poll->GetEventLength(), 25.0f);
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_EVENT_START);

  // Both voters like the mayor and are indifferent to the initiator: he stays.
  alderman->GetCharacterSystem()->SetFavor(*mayor, 70);
  treasurer->GetCharacterSystem()->SetFavor(*mayor, 70);
  // The favours were changed after the poll had opened, so the poll is told to work out its values
  // for the mayor again before it runs.
  cl_SmartPointer<cl_EventCommand> recompute = new cl_EventCommand();
  recompute->SetType(cl_EventCommand::EN_RECOMPUTE);
  recompute->SetValueInt("TargetID", mayor->GetID());
  poll->ProcessCommand(*recompute);
  // Each step advances the poll by 1, so 26 steps carry it past its length of 25. A finished poll
  // stays current until the next ping, which settles it and unblocks the office. The old pointer
  // must not be used after that, so the second round fetches its own.
  for (int minute = 0; minute < 26; ++minute) poll->ProcessPhysicsEvent(0.0f, 1.0f);
  ASSERT_TRUE(poll->GetFinished());
  m_pTree->Ping5Minutes();
  EXPECT_EQ(m_pTree->GetCurrentPoll(), nullptr);
  EXPECT_FALSE(m_pTree->GetOffice(2, 0)->GetBlocked());
  EXPECT_EQ(m_pTree->GetOffice(2, 0)->GetHolderID(), mayor->GetID());
  EXPECT_TRUE(mayor->HasOffice());

  // A second request, nobody votes: the mayor is deposed, his own record follows.
  EXPECT_TRUE(m_pTree->ReelectOffice(2, 0, *initiator));
  // Same rhythm as before: the ping at 12:00 sets the event for 13:00 and the one at 13:05 opens
  // the poll.
  At(12, 0);
  m_pTree->Ping5Minutes();
  At(13, 5);
  m_pTree->Ping5Minutes();
  poll = m_pTree->GetCurrentPoll();
  ASSERT_NE(poll, nullptr);
  // A favour of 50 is the neutral point. The election test counts favour as (favour - 50) * 0.02,
  // which is 0 here, so neither voter backs the mayor. The recompute command can be reused because
  // its target is still the mayor.
  alderman->GetCharacterSystem()->SetFavor(*mayor, 50);
  treasurer->GetCharacterSystem()->SetFavor(*mayor, 50);
  poll->ProcessCommand(*recompute);
  for (int minute = 0; minute < 26; ++minute) poll->ProcessPhysicsEvent(0.0f, 1.0f);
  m_pTree->Ping5Minutes();
  // A holder ID of 0 means the office is vacant. The sim's own record is checked as well, because
  // office and sim each keep their side of the link.
  EXPECT_EQ(m_pTree->GetOffice(2, 0)->GetHolderID(), 0);
  EXPECT_FALSE(mayor->HasOffice());
}

TEST_F(OfficeTreeTest, AnElectionGivesTheOfficeToTheFavouriteApplicant) {
  cl_Sim* constable = Holder(0, 0);
  cl_Sim* scribe = Holder(0, 1);
  cl_Sim* liked = Citizen();
  cl_Sim* disliked = Citizen();
  // The order of application fixes the columns of the poll: disliked is 0 and liked is 1. The
  // favourite applies second so that winning cannot come from merely being first.
  ASSERT_TRUE(m_pTree->ApplyForOffice(1, 1, *disliked));
  ASSERT_TRUE(m_pTree->ApplyForOffice(1, 1, *liked));
  // Set before the poll opens, so no recompute command is needed here, unlike in the reelection
  // test.
  constable->GetCharacterSystem()->SetFavor(*liked, 75);
  scribe->GetCharacterSystem()->SetFavor(*liked, 60);
  // An election event as the town makes one; it runs at once.
  auto* event = new cl_OfficeLevel::st_OfficeLevelEvent();
  event->type = 0;
  event->level = 1;
  event->officeIndex = 1;
  m_pTree->GetOfficeLevel(1)->GetEvents().push_back(event);
  At(8, 0);
  m_pTree->Ping5Minutes();
  At(9, 5);
  m_pTree->Ping5Minutes();
  cl_PollController* poll = m_pTree->GetCurrentPoll();
  ASSERT_NE(poll, nullptr);
  EXPECT_STREQ(poll->GetName(), "Poll");
  EXPECT_EQ(poll->GetResultCnt(), 2);
  // The poll takes over both applicants and the office's own list is emptied, so new applications
  // do not mix with the running vote.
  EXPECT_EQ(m_pTree->GetOffice(1, 1)->GetApplicantCnt(), 0);
  // The first argument is the voter and the second the applicant. The constable's favour of 75
  // gives (75 - 50) * 0.02 = 0.5, the scribe's 60 gives 0.2, and the applicant with no favour set
  // gets 0.
  EXPECT_FLOAT_EQ(poll->GetVoteValue(0, 1), 0.5f);
  EXPECT_FLOAT_EQ(poll->GetVoteValue(1, 1), (60 - 50) * 0.02f);
  EXPECT_FLOAT_EQ(poll->GetVoteValue(0, 0), 0.0f);
  for (int minute = 0; minute < 26; ++minute) poll->ProcessPhysicsEvent(0.0f, 1.0f);
  m_pTree->Ping5Minutes();
  EXPECT_EQ(m_pTree->GetOffice(1, 1)->GetHolderID(), liked->GetID());
  EXPECT_TRUE(liked->HasOffice());
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_NEWS);
}

TEST_F(OfficeTreeTest, OfficeCommandsActOnTheTree) {
  cl_Sim* sim = Citizen();
  cl_Sim* holder = Holder(2, 0);
  // The order matters: a reelection needs a held office, so it has to come before the step that
  // removes the holder of (2, 0). Type 9 is no known command; it must still be accepted and change
  // nothing.
  struct st_Step {
    int type;
    unsigned level, index;
    cl_Sim* sim;
  } const steps[] = {{cl_OfficeCommand::EN_APPLY, 0, 0, sim},
                     {cl_OfficeCommand::EN_REELECT, 2, 0, sim},
                     {cl_OfficeCommand::EN_REMOVE, 2, 0, sim},
                     {9, 0, 0, sim}};
  for (st_Step const& step : steps) {
    cl_SmartPointer<cl_OfficeCommand> command = new cl_OfficeCommand();
    command->m_iType = step.type;
    command->m_uLevel = step.level;
    command->m_uIndex = step.index;
    command->m_iSimID = step.sim->GetID();
    command->SetTarget(m_pTree->GetID());
    // Each travels with its four fields.
    services::cl_MemStream out;
    ASSERT_TRUE(command->NetSave(out));
    services::cl_MemStream in(out.GetData(), out.GetSize(), false);
    // The command is read back through its base class and then cast, which proves that the stream
    // names the concrete type. The copy, not the original, is what the tree executes below.
    cl_SmartPointer<playcore::cl_SimCommand> copy = playcore::cl_SimCommand::NetLoadObject(in);
    auto* read = DynamicCast<cl_OfficeCommand>(copy.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(
        std::make_tuple(read->m_iType, read->m_uLevel, read->m_uIndex, read->m_iSimID,
                        read->GetTarget()),
        std::make_tuple(step.type, step.level, step.index, step.sim->GetID(), m_pTree->GetID()));
    EXPECT_TRUE(m_pTree->ProcessCommand(*read));
  }
  EXPECT_EQ(Applicants(m_pTree->GetOffice(0, 0)), std::vector<int>{sim->GetID()});
  // The reelection request outlives the removal of the holder: the event is still queued although
  // the office is now vacant.
  EXPECT_EQ(m_pTree->GetOfficeLevel(2)->GetEvents().size(), 1u);
  EXPECT_FALSE(holder->HasOffice());
  EXPECT_EQ(m_pTree->GetOffice(2, 0)->GetHolderID(), 0);
}

TEST_F(OfficeTreeTest, ServantsAreMergedByName) {
  int const first = m_pTree->GetOffice(0, 0)->GetID();
  int const second = m_pTree->GetOffice(1, 0)->GetID();
  // Three calls give two entries, since both guard calls share one. The counts are not summed: the
  // entry keeps count 2 and group 5 from the first call but takes the office of the second.
  EXPECT_TRUE(m_pTree->SetOfficeServants(first, "guard", 2, 5));
  EXPECT_TRUE(m_pTree->SetOfficeServants(second, "guard", 1, 7));
  EXPECT_TRUE(m_pTree->SetOfficeServants(second, "bailiff", 3, 8));
  ASSERT_EQ(m_pTree->GetOfficeServantTypeCount(), 2u);
  unsigned count = 0, group = 0;
  char const* name = nullptr;
  int office = 0;
  ASSERT_TRUE(m_pTree->GetOfficeServantInfo(0, count, name, group, office));
  EXPECT_STREQ(name, "guard");
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(group, 5u);
  EXPECT_EQ(office, second);
  // Two entries exist, so index 2 is the first one past the end.
  EXPECT_FALSE(m_pTree->GetOfficeServantInfo(2, count, name, group, office));
}

TEST_F(OfficeTreeTest, TheHudTreeFillsPlanesFromTheHighestIndexDown) {
  cl_Sim* mayor = Holder(2, 0);
  cl_SmartPointer<cl_TreeRoot> root = new cl_TreeRoot();
  m_pTree->UpdateGUIOfficeTree(*root);
  // Levels 0, 1, 2, 3, 6, 7 in planes 7, 6, 5, 4, 1, 0.
  struct st_Plane {
    int plane, nodes, level;
  } const planes[] = {{7, 2, 0}, {6, 2, 1}, {5, 1, 2}, {4, 1, 3}, {1, 1, 6}, {0, 1, 7}};
  for (st_Plane const& p : planes) {
    SCOPED_TRACE(p.plane);
    cl_PlaneNode* plane = root->GetPlane(p.plane);
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->GetNodeCnt(), p.nodes);
    // A node carries its office's position: the type holds the level and the ID holds the index
    // within that level. The last node of a plane therefore has ID nodes - 1.
    EXPECT_EQ(plane->GetNode(0)->GetGamelogicType(), p.level);
    EXPECT_EQ(plane->GetNode(p.nodes - 1)->GetGamelogicId(), p.nodes - 1);
  }
  // The plane is 7 minus the level, so plane 2 would be level 5, which has no offices and gets no
  // plane. A held office shows its holder as the icon, as the mayor does in plane 5.
  EXPECT_EQ(root->GetPlane(2), nullptr);
  EXPECT_EQ(root->GetPlane(5)->GetNode(0)->GetGameObjectIconID(), mayor->GetID());

  kernel::cl_UnicodeString tooltip;
  m_pTree->GenerateTooltip(tooltip, m_pTree->GetOffice(1, 0), 1, 0);
  std::string const text = tooltip.ToUtf8().GetBuffer();
  EXPECT_NE(text.find("Office_Charge"), std::string::npos) << text;
  EXPECT_NE(text.find("NoPrivileges"), std::string::npos) << text;
}

TEST_F(OfficeTreeTest, TheTreeRoundTripsThroughItsWorld) {
  // The setup puts something into every part compared later: a holder, an applicant, a queued
  // event, servants and a blocked office. An empty part would round-trip even if it were never
  // saved.
  Holder(2, 0);
  cl_Sim* applicant = Citizen();
  ASSERT_TRUE(m_pTree->ApplyForOffice(1, 0, *applicant));
  ASSERT_TRUE(m_pTree->ReelectOffice(2, 0, *applicant));
  m_pTree->SetOfficeServants(m_pTree->GetOffice(0, 0)->GetID(), "guard", 2, 5);
  m_pTree->GetOffice(0, 1)->SetBlocked(true);
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool ok = false;
  cl_SmartPointer<playcore::cl_SimWorld> loaded = worldsave::LoadWorld(first, &ok);
  ASSERT_TRUE(ok);
  ASSERT_NE(loaded, nullptr);
  cl_OfficeTree* tree = nullptr;
  // The loaded world holds its own objects, so the tree is looked up by type there rather than
  // through m_pTree.
  for (auto const& [id, object] : loaded->GetObjects())
    if (auto* found = DynamicCast<cl_OfficeTree>(static_cast<cl_Root*>(object.Get()))) tree = found;
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetMaxOfficeLevel(), 7u);
  ASSERT_NE(tree->GetSettlement(), nullptr);
  EXPECT_EQ(tree->GetSettlement()->GetOfficeTree(), tree);
  EXPECT_EQ(tree->GetOfficeServantTypeCount(), 1u);
  EXPECT_TRUE(tree->GetOffice(0, 1)->GetBlocked());
  EXPECT_EQ(tree->GetOffice(1, 0)->GetApplicantCnt(), 1);
  EXPECT_EQ(tree->GetOffice(1, 1)->GetVoterOfficeIDs(), (std::vector<int32_t>{11, 12, 99}));
  // The back pointer must lead to the loaded tree, not to the one the record was written from.
  EXPECT_EQ(tree->GetOffice(1, 1)->GetTree(), tree);
  EXPECT_EQ(tree->GetOfficeLevel(2)->GetEvents().size(), 1u);
  // Every record reads back to the same bytes.
  EXPECT_EQ(Record(*tree), Record(*m_pTree));
  for (unsigned level = 0; level <= 7; ++level) {
    cl_OfficeLevel* before = m_pTree->GetOfficeLevel(level);
    // Levels 4 and 5 do not exist in the original tree, so there is nothing to compare.
    if (!before) continue;
    ASSERT_NE(tree->GetOfficeLevel(level), nullptr);
    EXPECT_EQ(Record(*tree->GetOfficeLevel(level)), Record(*before)) << level;
    for (unsigned index = 0; index < before->GetOfficeCnt(); ++index)
      EXPECT_EQ(Record(*tree->GetOffice(level, index)), Record(*before->GetOffice(index)))
          << level << " " << index;
  }
  loaded->Exit();
}

}  // namespace
}  // namespace officetest

namespace officetest {
namespace {

// Writes and reads records as the class version `version` of the class while it lives.
class cl_ClassVersion {
 public:
  // Changes the shared class description, so the version applies to all objects of that class at
  // once. The old value is kept before the body overwrites it. The destructor puts it back even
  // when a failed ASSERT leaves the test early, which keeps later tests on the current layout.
  cl_ClassVersion(st_ObjectCreateStruct& cs, unsigned version)
      : m_Class(cs), m_Kept(cs.m_ClassVersion) {
    cs.m_ClassVersion = version;
  }
  ~cl_ClassVersion() { m_Class.m_ClassVersion = m_Kept; }

 private:
  st_ObjectCreateStruct& m_Class;
  unsigned m_Kept;
};

TEST_F(OfficeTreeTest, EveryOfficeLayoutReadsWhatItHolds) {
  // The holder counts as an applicant once challenged, which is why the loaded office reports 2
  // applicants although one sim applied.
  cl_Sim* holder = Holder(1, 1);
  cl_Office* office = m_pTree->GetOffice(1, 1);
  cl_Sim* applicant = Citizen();
  ASSERT_TRUE(m_pTree->ApplyForOffice(1, 1, *applicant));
  // Blocked only after the application, because a blocked office refuses applicants.
  office->SetBlocked(true);
  for (unsigned version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    recordtest::t_Bytes bytes;
    {
      // Alone: the tree stays home.
      cl_ClassVersion const as(cl_Office::m_cs, version);
      office->SetTree(nullptr);
      bytes = recordtest::Savegame(*office);
      office->SetTree(m_pTree);
    }
    ASSERT_FALSE(bytes.empty());
    cl_SmartPointer<cl_Office> loaded;
    {
      // The layout is chosen by the class version at the time of reading, so the version used for
      // writing must be in force again here.
      cl_ClassVersion const as(cl_Office::m_cs, version);
      loaded = recordtest::LoadedFrom<cl_Office>(bytes);
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), 14u);
    EXPECT_EQ(loaded->GetLevel(), 1u);
    EXPECT_EQ(loaded->GetLevelIdx(), 1u);
    EXPECT_EQ(loaded->GetIncome(), 100u);
    EXPECT_EQ(loaded->GetHolderID(), holder->GetID());
    EXPECT_TRUE(loaded->GetBlocked());
    EXPECT_EQ(loaded->GetApplicantCnt(), 2);
    // Fields missing from an older layout keep their defaults: the settlement level comes with
    // version 2 and reads as -1 before that, and the voter list comes with version 4 and is empty
    // before that.
    EXPECT_EQ(loaded->GetSettlementLevel(), version >= 2 ? 3u : static_cast<unsigned>(-1));
    EXPECT_EQ(loaded->GetVoterOfficeIDs(),
              version >= 4 ? (std::vector<int32_t>{11, 12, 99}) : std::vector<int32_t>{});
    EXPECT_TRUE(loaded->GetPrivilegesSet()) << "the office script runs again after loading";
    // Lives to the end of the loop body, so the save below is written in the same version as the
    // bytes it is compared with.
    cl_ClassVersion const as(cl_Office::m_cs, version);
    loaded->SetTree(nullptr);
    if (version >= 4) {
      EXPECT_EQ(recordtest::Savegame(*loaded), bytes);
    }
  }
}

TEST_F(OfficeTreeTest, ATreeOfTheFirstVersionLoadsWithoutServants) {
  // Servants are set before saving, so the count of 0 after loading shows that the old layout
  // leaves them out, not that there were none.
  m_pTree->SetOfficeServants(m_pTree->GetOffice(0, 0)->GetID(), "guard", 2, 5);
  Holder(2, 0);
  std::vector<unsigned char> bytes;
  {
    // Only the save runs as version 0. The world is loaded after this block, with the current
    // version back in place, as when a newer program opens an old save.
    cl_ClassVersion const as(cl_OfficeTree::m_cs, 0);
    bytes = worldsave::SaveWorld(*m_spWorld);
  }
  bool ok = false;
  cl_SmartPointer<playcore::cl_SimWorld> loaded = worldsave::LoadWorld(bytes, &ok);
  ASSERT_TRUE(ok);
  ASSERT_NE(loaded, nullptr);
  cl_OfficeTree* tree = nullptr;
  for (auto const& [id, object] : loaded->GetObjects())
    if (auto* found = DynamicCast<cl_OfficeTree>(static_cast<cl_Root*>(object.Get()))) tree = found;
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetOfficeServantTypeCount(), 0u);
  EXPECT_EQ(tree->GetMaxOfficeLevel(), 7u);
  EXPECT_NE(tree->GetOffice(2, 0)->GetHolderID(), 0);
  loaded->Exit();
}

TEST_F(OfficeTreeTest, AnOfficeWhoseTreeLeftTheWorldHasNoTree) {
  // The smart pointer keeps the office alive after its tree has gone, so the calls at the end
  // still act on a live object.
  cl_SmartPointer<cl_Office> office = m_pTree->GetOffice(1, 0);
  ASSERT_NE(office, nullptr);
  EXPECT_EQ(office->GetTree(), m_pTree);
  // The town's link is cleared before the tree leaves the world, and the fixture's own pointer is
  // cleared after it, so that nothing reaches the removed tree.
  m_spTown->SetOfficeTree(nullptr);
  m_spWorld->DetachObject(*m_pTree);
  m_spWorld->RemoveObjects();
  m_pTree = nullptr;
  EXPECT_EQ(office->GetTree(), nullptr);
  std::vector<int> voters;
  // Voters are found through the tree, so without one the call reports failure.
  EXPECT_FALSE(office->GetVoters(voters));
}

}  // namespace
}  // namespace officetest
