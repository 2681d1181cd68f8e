/*
 * Checks how polls count votes, how elections and re-elections turn favour into votes, and what
 * happens to offices, savegames and network commands around them. The fixture builds a poll
 * through the world by class name, fills in results and voters, then starts it, which computes one
 * row of cells per voter and one column per result. Commands then change favour or pin a row, and
 * ending the poll acts on the office it points to. Rows and results are addressed by index, so the
 * order in which a test adds voters and candidates decides what its expected numbers mean.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OfficeFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/OfficeCommand.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/PollController.h"
#include "playcore/CommandDispatcher.h"
#include "services/MemStream.h"

namespace officetest {
namespace {

// Gives the protected vote writing to the tests, on a poll of the game's own class (a poll is
// never cast to a class it is not).
class cl_VoteWriter : public cl_PollController {
 public:
  // Naming the protected member through the derived class satisfies the access check, yet the
  // pointer has the type of a cl_PollController member, since it is declared there. It can
  // therefore be applied to a plain poll without a cast.
  static void UpdateMatrix(cl_PollController& poll) { (poll.*&cl_VoteWriter::UpdateVoteMatrix)(); }
  static void SetVote(cl_PollController& poll, unsigned voter, unsigned result, float value) {
    (poll.*&cl_VoteWriter::SetVoteValue)(voter, result, value);
  }
};

// Builders shared by the tests below. They set a poll up but do not start it, so a test can still
// change favour or properties before StartEvent computes the votes.
class PollTest : public OfficeFixture {
 protected:
  template <class T>
  T* NewPoll(char const* className) {
    return DynamicCast<T>(static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  }
  // A poll of the base class with `results` results and one voter per row of cells.
  cl_PollController* Poll(int results, std::vector<std::vector<float>> const& cells) {
    // Steps run in a fixed order: results and voters first, then the matrix update, then the
    // cells. A cell written outside the matrix is dropped, so the matrix must already cover the
    // rows and columns.
    auto* poll = NewPoll<cl_PollController>("cl_PollController");
    // Result IDs equal their index, so a winner can be compared directly with a column number of
    // the cells.
    for (int r = 0; r < results; ++r) poll->AddResult(static_cast<unsigned>(r));
    // Voter IDs start at 1000 and stand for no sim created here; the votes are written by hand, so
    // no favour is needed.
    for (size_t v = 0; v < cells.size(); ++v) poll->AddVoter(static_cast<int>(v) + 1000, 1);
    cl_VoteWriter::UpdateMatrix(*poll);
    for (size_t v = 0; v < cells.size(); ++v)
      for (size_t r = 0; r < cells[v].size(); ++r)
        cl_VoteWriter::SetVote(*poll, static_cast<unsigned>(v), static_cast<unsigned>(r),
                               cells[v][r]);
    return poll;
  }
  static cl_SmartPointer<cl_EventCommand> Command(
      int type, std::vector<std::pair<char const*, int>> const& values) {
    cl_SmartPointer<cl_EventCommand> command = new cl_EventCommand();
    command->SetType(type);
    // Properties are stored by name. A test leaves one out of the list to get an incomplete
    // command.
    for (auto const& [name, value] : values) command->SetValueInt(name, value);
    return command;
  }
  // An election of two candidates voted by two voters.
  cl_ElectionController* Election(cl_Sim* a, cl_Sim* b, std::vector<cl_Sim*> const& voters) {
    auto* poll = NewPoll<cl_ElectionController>("cl_ElectionController");
    for (cl_Sim* candidate : {a, b}) {
      // The participant count is read before the candidate is added, so result and participant get
      // the same number: the first candidate is 0 and the second is 1.
      poll->AddResult(static_cast<unsigned>(poll->GetParticipantCnt()));
      poll->AddParticipant(candidate->GetID());
    }
    // Voters follow the candidates in the participant list, so the first voter is voter 0 but
    // participant 2. Commands such as EN_FIX_VOTE use the voter index.
    for (cl_Sim* voter : voters) {
      poll->AddVoter(voter->GetID(), 1);
      poll->AddParticipant(voter->GetID());
    }
    poll->SetTree(m_pTree);
    poll->SetOfficeLevel(1);
    poll->SetOfficeID(0);
    return poll;
  }
};

TEST_F(PollTest, StartRunningTimeAndWinner) {
  auto* poll = NewPoll<cl_ElectionController>("cl_ElectionController");
  ASSERT_NE(poll, nullptr);
  EXPECT_TRUE(poll->StartEvent());
  ASSERT_NE(m_Hud->Last(), nullptr);
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_EVENT_START);
  int id = 0;
  // The start event carries the poll's ID as a property, which ties the HUD message to this poll.
  EXPECT_TRUE(m_Hud->Last()->GetValueInt("ID", id));
  EXPECT_EQ(id, poll->GetID());
  EXPECT_FLOAT_EQ(poll->GetEventLength(), 25.0f);
  EXPECT_FLOAT_EQ(poll->GetEventFullLength(), 25.0f);
  // Finished only once the time falls below zero.
  for (int minute = 0; minute < 25; ++minute) poll->ProcessPhysicsEvent(0.0f, 1.0f);
  // Twenty-five steps of 1.0 use up the length of 25 exactly, and zero still counts as running.
  // The next quarter step takes it to -0.25 and finishes the poll.
  EXPECT_FLOAT_EQ(poll->GetEventLength(), 0.0f);
  EXPECT_FALSE(poll->GetFinished());
  poll->ProcessPhysicsEvent(0.0f, 0.25f);
  EXPECT_TRUE(poll->GetFinished());

  // Each inner list is one voter, who backs the result with the highest positive cell. Votes are
  // counted, not summed: in the tie case result 1 sums to 0.3 and result 2 to 0.4, but each has
  // one vote, so 1 wins. With no votes at all the winner is 0, as the row of -0.5 and -0.1 shows.
  struct st_Case {
    char const* what;
    int results;
    std::vector<std::vector<float>> cells;
    int winner;
  } const cases[] = {
      {"one result", 1, {{-1.0f}}, 0},
      {"no voters", 3, {}, 0},
      {"a tie goes to the lower index", 3, {{0.0f, 0.2f, 0.1f}, {0.0f, 0.1f, 0.3f}}, 1},
      {"the first of equal cells", 2, {{0.4f, 0.4f}, {0.0f, 0.5f}, {0.0f, 0.5f}}, 1},
      {"0.0 abstains", 2, {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.1f}}, 1},
      {"negative cells abstain", 2, {{-0.5f, -0.1f}}, 0},
      {"the largest tally", 3, {{0.1f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.9f}, {0.0f, 0.0f, 0.2f}}, 2},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Poll(c.results, c.cells)->GetWinner(), c.winner);
  }
}

TEST_F(PollTest, ReadsOutsideTheMatrixAreZeroAndWritesIgnored) {
  cl_PollController* poll = Poll(2, {{0.5f, 0.25f}});
  // The poll has voter 0 and results 0 and 1. This write misses by voter and the next by result;
  // both must leave the existing cells alone.
  cl_VoteWriter::SetVote(*poll, 1, 0, 1.0f);
  cl_VoteWriter::SetVote(*poll, 0, 7, 1.0f);
  EXPECT_FLOAT_EQ(poll->GetVoteValue(0, 1), 0.25f);
  EXPECT_FLOAT_EQ(poll->GetVoteValue(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(poll->GetVoteValue(0, 2), 0.0f);
  // Zero is also a valid result ID, so this return value alone does not tell a caller that the
  // index was out of range. GetVoter answers null instead.
  EXPECT_EQ(poll->GetResult(5), 0u);
  EXPECT_EQ(poll->GetVoter(1), nullptr);
  EXPECT_EQ(poll->GetParticipant(-1), 0);
  // A poll takes at most 32 voters: no two share a fixed-vote bit.
  for (int v = 1; v < 32; ++v) EXPECT_TRUE(poll->AddVoter(v, 1));
  // Poll() added one voter and the loop 31 more, so this would be the 33rd. It is refused and the
  // count stays at 32.
  EXPECT_FALSE(poll->AddVoter(99, 1));
  EXPECT_EQ(poll->GetVoterCnt(), 32);
}

TEST_F(PollTest, ElectionAndReelectionCellsFollowFavour) {
  cl_Sim* a = Citizen();
  cl_Sim* b = Citizen();
  cl_Sim* v1 = Citizen();
  cl_Sim* v2 = Citizen();
  v1->GetCharacterSystem()->SetFavor(*a, 75);
  v1->GetCharacterSystem()->SetFavor(*b, 40);
  v2->GetCharacterSystem()->SetFavor(*a, 50);
  v2->GetCharacterSystem()->SetFavor(*b, 61);
  cl_ElectionController* election = Election(a, b, {v1, v2});
  // Favour must be set before this call, because starting the election computes the cells from it.
  election->StartEvent();
  // A favour of 50 is neutral and gives 0.0, which is an abstention. Here 75 gives 0.5 and 40
  // gives -0.2, so the first voter backs the first candidate; 61 gives 0.22, so the second voter
  // backs the other.
  EXPECT_FLOAT_EQ(election->GetVoteValue(0, 0), (75 - 50) * 0.02f);
  EXPECT_FLOAT_EQ(election->GetVoteValue(0, 1), (40 - 50) * 0.02f);
  EXPECT_FLOAT_EQ(election->GetVoteValue(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(election->GetVoteValue(1, 1), (61 - 50) * 0.02f);
  EXPECT_EQ(election->GetWinner(), 0) << "one vote each: the lower index";

  // x = fh - (fi - 50) / 2, truncated toward zero.
  struct st_Case {
    // Result 0 deposes and result 1 keeps, with opposite cells of (x - 50) * 0.02. For 70 and 53,
    // 3 / 2 truncates to 1, x is 69 and keep is 0.38. For 70 and 47, -3 / 2 truncates to -1, x is
    // 71 and keep is 0.42. Rounding down instead would give -2 and 0.44.
    int fh, fi;
    float depose, keep;
    int winner;
  } const cases[] = {
      {70, 50, -0.4f, 0.4f, 1},  // the holder liked, the initiator indifferent: kept
      {70, 53, -0.38f, 0.38f, 1}, {70, 47, -0.42f, 0.42f, 1},
      {50, 75, 0.24f, -0.24f, 0}, {50, 50, 0.0f, 0.0f, 0},  // nobody votes: deposed
  };
  cl_Sim* holder = Citizen();
  cl_Sim* initiator = Citizen();
  for (st_Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.fh) + " " + std::to_string(c.fi));
    // The three sims are reused, but each case gets a new poll and sets both favours again before
    // starting it, so no case inherits votes from the previous one.
    auto* poll = NewPoll<cl_ReelectionController>("cl_ReelectionController");
    poll->AddResult(0);
    poll->AddResult(1);
    poll->AddVoter(v1->GetID(), 1);
    poll->SetHolderID(holder->GetID());
    poll->SetInitiatorID(initiator->GetID());
    v1->GetCharacterSystem()->SetFavor(*holder, c.fh);
    v1->GetCharacterSystem()->SetFavor(*initiator, c.fi);
    poll->StartEvent();
    EXPECT_NEAR(poll->GetVoteValue(0, 0), c.depose, 1e-6);
    EXPECT_NEAR(poll->GetVoteValue(0, 1), c.keep, 1e-6);
    EXPECT_EQ(poll->GetWinner(), c.winner);
  }
}

TEST_F(PollTest, CommandsBribeRecomputeAndFixVotes) {
  cl_Sim* a = Citizen();
  cl_Sim* b = Citizen();
  cl_Sim* v1 = Citizen();
  cl_Sim* v2 = Citizen();
  cl_Sim* briber = Citizen(999.0f);
  cl_ElectionController* poll = Election(a, b, {v1, v2});
  poll->StartEvent();

  // A bribe of 1000 with 999 changes no favour, but the votes are recomputed.
  v1->GetCharacterSystem()->SetFavor(*a, 60);
  // The favour for the first candidate became 60 after the poll had started, so the 0.2 expected
  // below can come only from a recomputation, which must happen even though the bribe itself
  // fails.
  poll->ProcessCommand(*Command(cl_EventCommand::EN_BRIBE,
                                {{"TargetID", v1->GetID()}, {"InitiatorID", briber->GetID()}}));
  EXPECT_FLOAT_EQ(Money(briber), 999.0f);
  EXPECT_EQ(v1->GetCharacterSystem()->GetFavor(*briber), 50);
  EXPECT_FLOAT_EQ(poll->GetVoteValue(0, 0), 0.2f);
  // With the money the voter likes the briber 10 more.
  briber->GetDynasty()->ChangeMoney(1.0f, "IncomeOther", false);
  poll->ProcessCommand(*Command(cl_EventCommand::EN_BRIBE,
                                {{"TargetID", v1->GetID()}, {"InitiatorID", briber->GetID()}}));
  EXPECT_FLOAT_EQ(Money(briber), 0.0f);
  EXPECT_EQ(v1->GetCharacterSystem()->GetFavor(*briber), 60);

  // A fixed vote: 1.0 for the result, -1.0 for the others, kept by later recomputations.
  poll->ProcessCommand(*Command(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", 1}, {"ResultID", 1}}));
  // VoterID is the index in the poll, so 1 means v2, and the mask has bit 1 set, giving 2.
  EXPECT_FLOAT_EQ(poll->GetVoteValue(1, 0), -1.0f);
  EXPECT_FLOAT_EQ(poll->GetVoteValue(1, 1), 1.0f);
  EXPECT_EQ(poll->GetFixedVotes(), 2u);
  // Without the fixed vote this favour would turn cell (1, 0) into 0.5 at the next recomputation.
  v2->GetCharacterSystem()->SetFavor(*a, 75);
  poll->ProcessCommand(*Command(cl_EventCommand::EN_RECOMPUTE, {{"TargetID", a->GetID()}}));
  EXPECT_FLOAT_EQ(poll->GetVoteValue(1, 1), 1.0f) << "a fixed row keeps its values";
  EXPECT_FLOAT_EQ(poll->GetVoteValue(1, 0), -1.0f);
  // A voter index outside the poll fixes nothing (33 would share bit 1).
  poll->ProcessCommand(*Command(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", 33}, {"ResultID", 0}}));
  // Negative indexes need refusing as well: -31 and 33 have the same low five bits, so both would
  // land on bit 1 if used as a shift count modulo 32.
  poll->ProcessCommand(*Command(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", -31}, {"ResultID", 0}}));
  EXPECT_EQ(poll->GetFixedVotes(), 2u);
  // Without its properties a command does nothing.
  poll->ProcessCommand(*Command(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", 0}}));
  // ResultID is missing, so voter 0 stays unfixed and keeps the 0.2 that comes from a favour of
  // 60.
  EXPECT_FLOAT_EQ(poll->GetVoteValue(0, 0), 0.2f);
}

TEST_F(PollTest, AnElectionWithoutResultsOrOfficeChangesNoHolder) {
  auto* empty = NewPoll<cl_ElectionController>("cl_ElectionController");
  empty->SetTree(m_pTree);
  empty->SetOfficeLevel(1);
  // The office is blocked by hand so that the check after EndEvent proves that ending the election
  // releases it, even with no result to install.
  m_pTree->GetOffice(1, 0)->SetBlocked(true);
  EXPECT_TRUE(empty->EndEvent());
  EXPECT_FALSE(m_pTree->GetOffice(1, 0)->GetBlocked());
  EXPECT_EQ(m_pTree->GetOffice(1, 0)->GetHolderID(), 0);
  // This poll has neither a tree nor an existing office to look up. Ending must still succeed, so
  // EndEvent has to cope with a null tree.
  auto* nowhere = NewPoll<cl_ElectionController>("cl_ElectionController");
  nowhere->SetOfficeLevel(5);
  EXPECT_TRUE(nowhere->EndEvent());
}

TEST_F(PollTest, AReelectionThatDeposesTellsTheTown) {
  cl_Sim* holder = Holder(2, 0);
  auto* poll = NewPoll<cl_ReelectionController>("cl_ReelectionController");
  poll->AddResult(0);
  poll->AddResult(1);
  poll->SetTree(m_pTree);
  poll->SetOfficeLevel(2);
  poll->SetOfficeID(0);
  poll->SetHolderID(holder->GetID());
  // The poll has no voters and was not started, so the winner falls back to result 0, which
  // deposes the holder. The office then reports holder 0, meaning it is free.
  EXPECT_TRUE(poll->EndEvent());
  EXPECT_FALSE(holder->HasOffice());
  EXPECT_EQ(m_pTree->GetOffice(2, 0)->GetHolderID(), 0);
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_NEWS);
  auto* text = DynamicCast<playcore::i_TextObject>(m_Hud->Last()->m_spObject.Get());
  EXPECT_TRUE(Shows(text, "was reelected from"))
      << (text ? text->GetLocalizedText().ToUtf8().GetBuffer() : "");
}

TEST_F(PollTest, APollRoundTripsByteForByte) {
  cl_Sim* holder = Holder(2, 0);
  cl_Sim* v1 = Citizen();
  auto* poll = NewPoll<cl_ReelectionController>("cl_ReelectionController");
  poll->AddResult(0);
  poll->AddResult(1);
  poll->AddVoter(v1->GetID(), 1);
  poll->AddParticipant(v1->GetID());
  poll->SetTree(m_pTree);
  poll->SetOfficeLevel(2);
  poll->SetHolderID(holder->GetID());
  poll->SetInitiatorID(v1->GetID());
  poll->SetBuildingID(77);
  poll->StartEvent();
  // The vote is fixed after the start and some time is used up, so the save holds a pinned row, a
  // set mask bit and a partly elapsed length (25 - 3.5 = 21.5) rather than defaults.
  poll->ProcessCommand(*Command(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", 0}, {"ResultID", 0}}));
  poll->ProcessPhysicsEvent(0.0f, 3.5f);
  bool ok = false;
  cl_SmartPointer<playcore::cl_SimWorld> world =
      worldsave::LoadWorld(worldsave::SaveWorld(*m_spWorld), &ok);
  ASSERT_TRUE(ok);
  ASSERT_NE(world, nullptr);
  auto* loaded = Find<cl_ReelectionController>(*world, poll->GetID());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetHolderID(), holder->GetID());
  EXPECT_EQ(loaded->GetInitiatorID(), v1->GetID());
  EXPECT_FLOAT_EQ(loaded->GetEventLength(), 21.5f);
  EXPECT_FLOAT_EQ(loaded->GetVoteValue(0, 0), 1.0f);
  EXPECT_EQ(loaded->GetFixedVotes(), 1u);
  EXPECT_EQ(loaded->GetBuildingID(), 77);
  // The tree reference must lead to the tree inside the loaded world, not back to the original.
  // The null check that follows matters because two failed lookups would compare equal.
  EXPECT_EQ(loaded->GetTree(), Find<cl_OfficeTree>(*world, m_pTree->GetID()));
  EXPECT_NE(loaded->GetTree(), nullptr);
  // Comparing the whole records also covers fields that have no check of their own above.
  EXPECT_EQ(Record(*loaded), Record(*poll));
  world->Exit();
}

TEST_F(PollTest, TheEventCommandTravelsWithItsOwnPropertiesOnly) {
  struct st_Case {
    char const* what;
    std::vector<std::pair<char const*, int>> values;
  } const cases[] = {
      {"a bribe", {{"TargetID", 12}, {"InitiatorID", -7}}},
      {"a fixed vote", {{"VoterID", 3}, {"ResultID", 1}}},
      {"nothing set", {}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_SmartPointer<cl_EventCommand> command = Command(4, c.values);
    // NetSave must leave this property out, so the copy is expected not to know it, while the poll
    // properties, including the negative -7, arrive unchanged.
    command->SetValueInt("Other", 5);  // not one of the four: stays home
    command->SetTarget(321);
    services::cl_MemStream out;
    ASSERT_TRUE(command->NetSave(out));
    services::cl_MemStream in(out.GetData(), out.GetSize(), false);
    cl_SmartPointer<playcore::cl_SimCommand> copy = playcore::cl_SimCommand::NetLoadObject(in);
    auto* event = DynamicCast<cl_EventCommand>(copy.Get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(playcore::cl_CommandDispatcher::GetNetClassIdx(cl_EventCommand::m_cs), 19);
    EXPECT_EQ(event->GetType(), 4);
    EXPECT_EQ(event->GetTarget(), 321);
    int value = 0;
    EXPECT_FALSE(event->GetValueInt("Other", value));
    for (auto const& [name, expected] : c.values) {
      EXPECT_TRUE(event->GetValueInt(name, value)) << name;
      EXPECT_EQ(value, expected);
    }
  }
  // A name that is none of the four, or one named twice, makes no command.
  std::vector<unsigned char> bytes = {19, 0,   0,   0,   0,   4,   0, 0, 0, 1,
                                      5,  'O', 't', 'h', 'e', 'r', 1, 0, 0, 0};
  // The name spelled in these bytes is Other, which NetSave would not write. The loader has to
  // reject it itself, since the bytes do not come from NetSave here.
  services::cl_MemStream bad(bytes.data(), static_cast<int>(bytes.size()), false);
  EXPECT_EQ(playcore::cl_SimCommand::NetLoadObject(bad), nullptr);
  std::vector<unsigned char> twice = {19,  0,   0,   0,   0,   4,   0, 0, 0, 2, 7, 'V',
                                      'o', 't', 'e', 'r', 'I', 'D', 1, 0, 0, 0, 7, 'V',
                                      'o', 't', 'e', 'r', 'I', 'D', 2, 0, 0, 0};
  // VoterID is an accepted name, so the repetition alone must make the load return null.
  services::cl_MemStream doubled(twice.data(), static_cast<int>(twice.size()), false);
  EXPECT_EQ(playcore::cl_SimCommand::NetLoadObject(doubled), nullptr);
}

TEST_F(PollTest, OnlyThePlayersOwnSimsActInPolitics) {
  cl_Sim* mine = Citizen();
  cl_Sim* theirs = Citizen();
  cl_Sim* holder = Holder(2, 0);
  int const me = mine->GetDynasty()->GetID();
  auto* poll = NewPoll<cl_ElectionController>("cl_ElectionController");
  poll->AddResult(0);
  // The order matters for the fixed-vote cases below: voter 0 belongs to the other dynasty and
  // voter 1 to the player.
  poll->AddVoter(theirs->GetID(), 1);
  poll->AddVoter(mine->GetID(), 1);
  // Builds an office command aimed at the tree. Level and index matter to the cases that name an
  // office; applying leaves them at zero.
  auto const office = [this](int type, cl_Sim* sim, unsigned level = 0, unsigned index = 0) {
    cl_SmartPointer<cl_OfficeCommand> command = new cl_OfficeCommand();
    command->m_iType = type;
    command->m_iSimID = sim->GetID();
    command->m_uLevel = level;
    command->m_uIndex = index;
    command->SetTarget(m_pTree->GetID());
    return command;
  };
  // Command is static, so capturing the poll is enough. The target is the poll's ID, through which
  // the permission check can find the voters.
  auto const event = [poll](int type, std::vector<std::pair<char const*, int>> const& values) {
    cl_SmartPointer<cl_EventCommand> command = Command(type, values);
    command->SetTarget(poll->GetID());
    return command;
  };
  // The base command type lets office and event commands share one table. They are only checked
  // for permission, not carried out, so the cases do not affect each other.
  struct st_Case {
    char const* what;
    cl_SmartPointer<playcore::cl_SimCommand> command;
    bool allowed;
  } const cases[] = {
      {"applying with the own sim", office(cl_OfficeCommand::EN_APPLY, mine), true},
      {"applying with another's sim", office(cl_OfficeCommand::EN_APPLY, theirs), false},
      {"a re-election asked by the own sim", office(cl_OfficeCommand::EN_REELECT, mine, 2, 0),
       true},
      {"removing another dynasty's holder", office(cl_OfficeCommand::EN_REMOVE, mine, 2, 0), false},
      {"removing from a free office", office(cl_OfficeCommand::EN_REMOVE, mine, 1, 0), false},
      {"bribing with the own sim",
       event(cl_EventCommand::EN_BRIBE,
             {{"TargetID", theirs->GetID()}, {"InitiatorID", mine->GetID()}}),
       true},
      {"bribing with another's sim",
       event(cl_EventCommand::EN_BRIBE,
             {{"TargetID", mine->GetID()}, {"InitiatorID", theirs->GetID()}}),
       false},
      {"fixing the own voter",
       event(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", 1}, {"ResultID", 0}}), true},
      {"fixing another's voter",
       event(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", 0}, {"ResultID", 0}}), false},
      {"fixing a voter outside the poll",
       event(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", 33}, {"ResultID", 0}}), false},
      {"fixing a negative voter",
       event(cl_EventCommand::EN_FIX_VOTE, {{"VoterID", -31}, {"ResultID", 0}}), false},
      {"a recomputation", event(cl_EventCommand::EN_RECOMPUTE, {{"TargetID", 1}}), true},
      {"an unknown type", event(9, {}), false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The rule depends on the command: bribes look at the initiator, fixed votes at the sim behind
    // the voter index, and removals at the office's holder. A recomputation is open to the player,
    // while an unknown type is refused.
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, me, *c.command), c.allowed);
  }
  // The holder's own dynasty may take him out of office.
  EXPECT_TRUE(
      cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, holder->GetDynasty()->GetID(),
                                             *office(cl_OfficeCommand::EN_REMOVE, holder, 2, 0)));
}

}  // namespace
}  // namespace officetest
