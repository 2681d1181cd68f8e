// The town's court: accusations, cases, trials as polls of the judges, sentences, the records
// and the accusation command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandBytes.h"
#include "OfficeFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/CourtCase.h"
#include "orvelgameobjects/CourtCommand.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/CommandDispatcher.h"
#include "services/MemStream.h"

namespace officetest {
namespace {

// Rows of "MemoryInfoQuality": what a sim saw counts fully.
constexpr char kQualitySql[] = R"(
CREATE TABLE MemoryInfoQuality (id INTEGER PRIMARY KEY, quality INTEGER);
INSERT INTO MemoryInfoQuality VALUES (0, 100);
INSERT INTO MemoryInfoQuality VALUES (1, 75);
)";
// The key of the row with quality 100, under which the deeds below are remembered.
constexpr int kSeen = 0;

// Adds a court to the office fixture's town, with a clock at 10:00 and a world memory for deeds. A
// test files a case, moves the clock past the trial's hour, calls ProcessCases to open the trial,
// runs the trial's time out and calls ProcessCases again to carry out the sentence.
class CourtTest : public OfficeFixture {
 protected:
  // This override replaces the office fixture's SQL, so the office rows have to be named again
  // beside the quality rows.
  std::string MoreSql() const override { return std::string(kOfficesSql) + kQualitySql; }
  void SetUp() override {
    OfficeFixture::SetUp();
    // The lookups are static and would otherwise carry rows of an earlier test's database into
    // this one; TearDown drops them again for the same reason.
    cl_SimMemory::CleanUpLookUps();
    // A new game's start makes the world's memory; nothing else of a new game is wanted here.
    auto const preparer = cl_WorldPrepare::m_cs.m_CreateFunc;
    // The create function belongs to a static struct that every world in the program shares, so it
    // is put back right after the start.
    cl_WorldPrepare::m_cs.m_CreateFunc = nullptr;
    ASSERT_TRUE(m_spWorld->GameStart());
    cl_WorldPrepare::m_cs.m_CreateFunc = preparer;
    ASSERT_NE(m_spWorld->GetMemory(), nullptr);
    m_pCourt = DynamicCast<cl_Court>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Court", nullptr)));
    ASSERT_NE(m_pCourt, nullptr);
    // The link is set from both ends: the town has to know its court, and the court finds its
    // judges through its town.
    m_spTown->SetCourt(m_pCourt);
    m_pCourt->SetSettlement(m_spTown);
    // A case filed now is tried at 11:00 on the same day, which the tests' later clock times count
    // on.
    At(10, 0);
  }
  void TearDown() override {
    cl_SimMemory::CleanUpLookUps();
    OfficeFixture::TearDown();
  }

  // A deed of the actor as grave as `alignment`, known to the world and to the witness's
  // memory (his dynasty's where he has one).
  int Deed(cl_Sim* actor, int alignment, cl_Sim* witness = nullptr) {
    cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
    event->m_ActorID = actor->GetID();
    event->m_Alignment = alignment;
    event->m_Lifetime = 5.0f;
    event->m_IsEvidence = true;
    // The world's memory keeps the deed under owner 0. The witness is then given the same event
    // object, so both know it by one ID.
    EXPECT_TRUE(m_spWorld->GetMemory()->AddMemoryEvent(event, 0, kSeen));
    if (witness) {
      EXPECT_TRUE(witness->GetMemory()->AddMemoryEvent(event, witness->GetID(), kSeen));
    }
    // This reference keeps the event alive for the test even after the memories have let go of it.
    m_Deeds.push_back(event);
    return event->m_ID;
  }
  static kernel::cl_Array<int> Evidence(std::vector<int> const& ids) {
    kernel::cl_Array<int> out;
    for (int id : ids) out.Add(id);
    return out;
  }
  // A null sim becomes ID 0, so a test can build an accusation that lacks one of its sides.
  cl_SmartPointer<cl_CourtCommand> Accusation(cl_Sim* accused, cl_Sim* accuser,
                                              std::vector<int> const& evidence,
                                              int type = cl_CourtCommand::EN_ACCUSE) {
    cl_SmartPointer<cl_CourtCommand> command = new cl_CourtCommand();
    command->m_iType = type;
    command->m_iAccusedID = accused ? accused->GetID() : 0;
    command->m_iAccuserID = accuser ? accuser->GetID() : 0;
    command->m_Evidence = Evidence(evidence);
    command->SetTarget(m_pCourt->GetID());
    return command;
  }
  // Runs the trial of the slot's case out and lets the court end it.
  void RunTrial(int slot = 0) {
    cl_CourtCase* courtCase = m_pCourt->GetCase(slot);
    ASSERT_NE(courtCase, nullptr);
    At(23, 59);
    m_pCourt->ProcessCases();
    ASSERT_TRUE(courtCase->m_bStarted);
    cl_CourtCaseController* trial = courtCase->GetController();
    ASSERT_NE(trial, nullptr);
    trial->ProcessPhysicsEvent(0.0f, 25.5f);
    ASSERT_TRUE(trial->GetFinished());
    m_pCourt->ProcessCases();
  }
  // Gives an empty string when the newest HUD event is no news, so a search for a sentence's words
  // fails instead of reading a wrong object.
  std::string LastNews() const {
    cl_HUDGameEvent* last = m_Hud->Last();
    if (!last || last->m_Type != cl_HUDGameEvent::EN_TYPE_NEWS) return "";
    auto* text = DynamicCast<playcore::i_TextObject>(last->m_spObject.Get());
    return text ? text->GetLocalizedText().ToUtf8().GetBuffer() : "";
  }

  cl_Court* m_pCourt = nullptr;
  std::vector<cl_SmartPointer<cl_SimMemoryEvent>> m_Deeds;
};

TEST_F(CourtTest, ACaseHasTheJudgesOfLevelsOneThenZeroButNeverTheAccusedAndTheLastEvidenceFound) {
  cl_Sim* constable = Holder(0, 0);
  cl_Sim* scribe = Holder(0, 1);
  // The treasurer takes office before the alderman, yet the lists below name the alderman first:
  // judges follow the index of their office and not the order of appointment.
  cl_Sim* treasurer = Holder(1, 1);
  cl_Sim* alderman = Holder(1, 0);
  cl_Sim* accuser = Citizen();
  // A deed's severity is its alignment less 50, so this one counts 135 and the next one 10.
  int const grave = Deed(scribe, 185);
  int const light = Deed(scribe, 60);
  struct st_Case {
    char const* what;
    cl_Sim* accused;
    std::vector<int> evidence;
    int severity;
    std::vector<int> judges;
  } const cases[] = {
      {"no evidence", constable, {}, 0, {alderman->GetID(), treasurer->GetID(), scribe->GetID()}},
      {"the last found decides",
       scribe,
       {grave, light},
       10,
       {alderman->GetID(), treasurer->GetID(), constable->GetID()}},
      {"an unknown event is passed over",
       scribe,
       {light, grave, 999},
       135,
       {alderman->GetID(), treasurer->GetID(), constable->GetID()}},
      {"a judge of level 1 accused",
       alderman,
       {},
       0,
       {treasurer->GetID(), constable->GetID(), scribe->GetID()}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    st_Case const& c = cases[i];
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_pCourt->AddCase(c.accused, accuser, Evidence(c.evidence)));
    // No case is processed in this test, so no slot becomes free and the loop index is also the
    // slot number.
    cl_CourtCase* courtCase = m_pCourt->GetCase(static_cast<int>(i));
    ASSERT_NE(courtCase, nullptr);
    EXPECT_EQ(courtCase->m_iAccusedID, c.accused->GetID());
    EXPECT_EQ(courtCase->m_iAccuserID, accuser->GetID());
    EXPECT_EQ(courtCase->m_iSeverity, c.severity);
    EXPECT_EQ(courtCase->m_Judges, c.judges);
    // The case keeps the evidence as it was handed in, even the ID 999 that matches no event and
    // adds nothing to the severity.
    EXPECT_EQ(courtCase->m_Evidence, std::vector<int32_t>(c.evidence.begin(), c.evidence.end()));
    EXPECT_FALSE(courtCase->m_bStarted);
    EXPECT_EQ(courtCase->m_TrialTime, cl_OrvelTime(0, 11, 0));
  }
}

TEST_F(CourtTest, TheTrialOpensAfterItsHourAsAPollOfTheJudges) {
  cl_Sim* judge = Holder(1, 0);
  cl_Sim* accused = Citizen();
  cl_Sim* accuser = Citizen();
  At(23, 30);
  ASSERT_TRUE(m_pCourt->AddCase(accused, accuser, Evidence({})));
  cl_CourtCase* courtCase = m_pCourt->GetCase(0);
  // The trial is set one hour after the filing, here across midnight: 23:30 on day 0 becomes 0:30
  // on day 1.
  EXPECT_EQ(courtCase->m_TrialTime, cl_OrvelTime(1, 0, 30));
  // The second time is the trial's exact minute, and the trial must still be closed then: it opens
  // only once the clock is later than its time.
  for (auto [hour, minute] : {std::pair{23, 35}, std::pair{0, 30}}) {
    m_spWorld->SetClock(cl_OrvelTime(hour == 0 ? 1 : 0, hour, minute));
    m_pCourt->ProcessCases();
    EXPECT_FALSE(courtCase->m_bStarted) << "not before its time has passed";
  }
  m_spWorld->SetClock(cl_OrvelTime(1, 0, 35));
  m_pCourt->ProcessCases();
  ASSERT_TRUE(courtCase->m_bStarted);
  cl_CourtCaseController* trial = courtCase->GetController();
  ASSERT_NE(trial, nullptr);
  EXPECT_STREQ(trial->GetName(), "CourtCase");
  EXPECT_EQ(trial->GetPollType(), cl_PollController::EN_POLL_COURTCASE);
  std::vector<unsigned> results;
  for (int r = 0; r < trial->GetResultCnt(); ++r) results.push_back(trial->GetResult(r));
  // The position is the column of the poll and the value is the sentence code. Columns 2 and 4
  // hold codes 4 and 2, so a winning column has to go through GetResult before it is used as a
  // sentence.
  EXPECT_EQ(results, (std::vector<unsigned>{0, 1, 4, 3, 2, 5}));
  std::vector<int> participants;
  for (int p = 0; p < trial->GetParticipantCnt(); ++p)
    participants.push_back(trial->GetParticipant(p));
  // The accused and the accuser come first and the judges after them, but only the judge is a
  // voter.
  EXPECT_EQ(participants, (std::vector<int>{accused->GetID(), accuser->GetID(), judge->GetID()}));
  ASSERT_EQ(trial->GetVoterCnt(), 1);
  EXPECT_EQ(trial->GetVoter(0)->simID, judge->GetID());
  EXPECT_EQ(trial->GetVoter(0)->weight, 1u);
  EXPECT_EQ(trial->GetCourt(), m_pCourt);
  EXPECT_EQ(trial->GetCourtCase(), courtCase);
  EXPECT_FLOAT_EQ(trial->GetEventLength(), 25.0f);
  ASSERT_NE(m_Hud->Last(), nullptr);
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_EVENT_START);
}

// The judge's score is severity / 3, less his favour for the accused above 50, plus half his
// favour for the accuser above 50, held between 0 and 45. Severity 90 with a favour of 70 for the
// accused gives 30 - 20 = 10, which wins column 3; a favour of 72 gives 8 and wins column 4.
TEST_F(CourtTest, EachJudgeVotesForTheSentenceNearestHisScore) {
  struct st_Case {
    char const* what;
    int severity, towardsAccused, towardsAccuser;
    int column;
    unsigned sentence;
  } const cases[] = {
      {"neutral, nothing grave", 0, 50, 50, 5, 5},
      {"severity 90", 90, 50, 50, 1, 1},
      {"severity 135", 135, 50, 50, 0, 0},
      {"severity 300", 300, 50, 50, 0, 0},
      {"score 9: offices before the nearer-by-index acquittal", 27, 50, 50, 3, 3},
      {"score 20: the fine", 60, 50, 50, 2, 4},
      {"a liked accused", 90, 70, 50, 3, 3},
      {"a well liked accused", 90, 72, 50, 4, 2},
      {"a liked accuser", 0, 50, 90, 2, 4},
      {"a hated accused", 0, 5, 50, 0, 0},
  };
  cl_Sim* judge = Holder(1, 0);
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* accused = Citizen();
    cl_Sim* accuser = Citizen();
    // Both favours are set outright, so that the score depends on the row alone. 50 is neutral and
    // adds nothing.
    judge->GetCharacterSystem()->SetFavor(*accused, c.towardsAccused);
    judge->GetCharacterSystem()->SetFavor(*accuser, c.towardsAccuser);
    // The 50 that the severity leaves out is added back: a row with severity 27 needs a deed of
    // alignment 77.
    int const deed = Deed(accused, c.severity + 50);
    ASSERT_TRUE(m_pCourt->AddCase(accused, accuser, Evidence({deed})));
    cl_CourtCase* courtCase = m_pCourt->GetCase(0);
    At(23, 59);
    m_pCourt->ProcessCases();
    cl_CourtCaseController* trial = courtCase->GetController();
    ASSERT_NE(trial, nullptr);
    EXPECT_EQ(trial->GetSeverity(), c.severity);
    EXPECT_EQ(trial->GetWinner(), c.column);
    EXPECT_EQ(trial->GetResult(trial->GetWinner()), c.sentence);
    // The value falls by one fifteenth for each point between the score and the column's ideal, so
    // a column 15 points away is worth about 0. The divisions in the score are integer divisions,
    // as the row numbers assume.
    EXPECT_FLOAT_EQ(trial->GetVoteValue(0, static_cast<unsigned>(c.column)),
                    1.0f - 0.06666667f * static_cast<float>(std::abs(
                                             std::clamp(c.severity / 3 - (c.towardsAccused - 50) +
                                                            (c.towardsAccuser - 50) / 2,
                                                        0, 45) -
                                             cl_CourtCaseController::kIdealScores[c.column])));
    // 26 is more than the trial's length of 25, so the trial is finished and the next ProcessCases
    // closes it. The following round relies on that, since it looks for its case in slot 0 again.
    trial->ProcessPhysicsEvent(0.0f, 26.0f);
    m_pCourt->ProcessCases();
    EXPECT_EQ(m_pCourt->GetCase(0), nullptr);
    // A case filed at 23:59 would be set for 0:59 the next day and would not open at 23:59, so the
    // clock goes back before the next round.
    At(10, 0);
  }
}

// Calls ExecuteSentence directly, without a trial, so that each code is tested alone. Codes 1, 2
// and 5 all acquit. A death sentence sets the dead state but does not by itself take the office
// away, as the first row expects.
TEST_F(CourtTest, SentencesAreCarriedOutAndTold) {
  struct st_Case {
    char const* what;
    unsigned sentence;
    bool dead, office;
    float money;
    char const* news;
  } const cases[] = {
      {"death", 0, true, true, 1500.0f, "was sentenced to death."},
      {"loss of offices", 3, false, false, 1500.0f, "was sentenced to loose all charges."},
      {"a fine", 4, false, true, 500.0f, "was sentenced to a fine of 1000."},
      {"acquittal", 1, false, true, 1500.0f, "was one of acquittal."},
      {"acquittal too", 2, false, true, 1500.0f, "was one of acquittal."},
      {"acquittal, code 5", 5, false, true, 1500.0f, "was one of acquittal."},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* accused = Citizen(1500.0f);
    ASSERT_TRUE(accused->SetOffice(m_pTree->GetOffice(2, 0), false));
    m_pCourt->ExecuteSentence(c.sentence, accused);
    EXPECT_EQ(accused->GetState(STATE_DEAD), c.dead);
    EXPECT_EQ(accused->HasOffice(), c.office);
    // The office is checked from its own side as well, because the sim and the office each record
    // the holding.
    EXPECT_EQ(m_pTree->GetOffice(2, 0)->GetHolderID() == accused->GetID(), c.office);
    EXPECT_FLOAT_EQ(Money(accused), c.money);
    EXPECT_NE(LastNews().find(c.news), std::string::npos) << LastNews();
    // The office has a single holder, so it is given up here for the next row's accused.
    accused->SetOffice(nullptr, true);
  }
  // A fine the dynasty cannot pay is not taken.
  cl_Sim* poor = Citizen(999.0f);
  // The fine is 1000 and the dynasty has one less. The full 999 must remain, so there is no part
  // payment.
  m_pCourt->ExecuteSentence(cl_Court::EN_SENTENCE_FINE, poor);
  EXPECT_FLOAT_EQ(Money(poor), 999.0f);
}

TEST_F(CourtTest, AClosedTrialUsesItsEvidenceUpAndFreesItsSlotForTheNextCase) {
  cl_Sim* judge = Holder(1, 0);
  cl_Sim* accused = Citizen(1500.0f);
  cl_Sim* accuser = Citizen();
  // With neutral favours only the severity counts: 60 / 3 = 20 wins column 2, whose sentence code
  // 4 is the fine.
  judge->GetCharacterSystem()->SetFavor(*accused, 50);
  judge->GetCharacterSystem()->SetFavor(*accuser, 50);
  int const deed = Deed(accused, 110, accuser);  // severity 60: the fine
  // This case is filed by command, which also checks that the accuser knows the deed; the one
  // after it is added directly and takes slot 1.
  ASSERT_TRUE(m_pCourt->ProcessCommand(*Accusation(accused, accuser, {deed})));
  ASSERT_TRUE(m_pCourt->AddCase(Citizen(), accuser, Evidence({})));
  ASSERT_EQ(m_pCourt->GetCaseSlotCnt(), 2);
  // The trial's ID is read while the case is open, because closing the case takes away the way to
  // its controller. ProcessCases opens both trials here, but only the first is run to its end, so
  // slot 1 must stay filled.
  int const trialID = [&] {
    At(23, 59);
    m_pCourt->ProcessCases();
    return m_pCourt->GetCase(0)->GetController()->GetID();
  }();
  m_pCourt->GetCase(0)->GetController()->ProcessPhysicsEvent(0.0f, 26.0f);
  m_pCourt->ProcessCases();
  // The world's removals are carried out before the trial's ID is looked up, since the check below
  // expects it to be gone from the object table.
  m_spWorld->RemoveObjects();
  EXPECT_FLOAT_EQ(Money(accused), 500.0f);
  EXPECT_EQ(m_spWorld->GetMemory()->GetEventById(deed, 0), nullptr) << "the evidence has expired";
  EXPECT_EQ(m_pCourt->GetCase(0), nullptr);
  EXPECT_NE(m_pCourt->GetCase(1), nullptr);
  EXPECT_EQ(m_spWorld->GetObjectByID(trialID), nullptr) << "the trial left the world";
  // The used evidence accuses nobody again; the next case takes the empty slot.
  m_pCourt->ProcessCommand(*Accusation(accused, accuser, {deed}));
  EXPECT_EQ(m_pCourt->GetCase(0), nullptr);
  cl_Sim* next = Citizen();
  ASSERT_TRUE(m_pCourt->AddCase(next, accuser, Evidence({})));
  // The count is still 2: a new case fills the first empty slot before the list grows.
  ASSERT_EQ(m_pCourt->GetCaseSlotCnt(), 2);
  ASSERT_NE(m_pCourt->GetCase(0), nullptr);
  EXPECT_EQ(m_pCourt->GetCase(0)->m_iAccusedID, next->GetID());
}

// The three rows reach a trial without a counted vote in different ways: nobody holds a judge's
// office, the only judge has his vote fixed on no column, or the court has no town to take judges
// from.
TEST_F(CourtTest, ATrialWithoutAVotingJudgeAcquits) {
  struct st_Case {
    char const* what;
    bool judge;
    bool town;
  } const cases[] = {{"a town without judges", false, true},
                     {"every judge abstains", true, true},
                     {"a court of no town", true, false}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* judge = c.judge ? Holder(1, 0) : nullptr;
    m_pCourt->SetSettlement(c.town ? m_spTown.Get() : nullptr);
    cl_Sim* accused = Citizen();
    cl_Sim* accuser = Citizen();
    // The deed has severity 250, and 250 / 3 is capped at 45, which at neutral favour is a vote
    // for death. An acquittal therefore shows that no vote was counted.
    ASSERT_TRUE(m_pCourt->AddCase(accused, accuser, Evidence({Deed(accused, 300)})));
    At(23, 59);
    m_pCourt->ProcessCases();
    cl_CourtCaseController* trial = m_pCourt->GetCase(0)->GetController();
    ASSERT_NE(trial, nullptr);
    // A judge in office is not enough: without its town the court finds no voters, and the
    // participants are then only the accused and the accuser.
    bool const judged = c.judge && c.town;
    EXPECT_EQ(trial->GetVoterCnt(), judged ? 1 : 0);
    EXPECT_EQ(trial->GetParticipantCnt(), judged ? 3 : 2);
    if (judged) {
      // A vote fixed on no column at all.
      cl_SmartPointer<cl_EventCommand> fix = new cl_EventCommand();
      fix->SetType(cl_EventCommand::EN_FIX_VOTE);
      fix->SetValueInt("VoterID", 0);
      // The poll has six columns, 0 to 5, so 99 names none of them and the voter supports no
      // result.
      fix->SetValueInt("ResultID", 99);
      trial->ProcessCommand(*fix);
    }
    EXPECT_EQ(trial->GetResult(trial->GetWinner()),
              static_cast<unsigned>(cl_Court::EN_SENTENCE_ACQUITTAL));
    trial->ProcessPhysicsEvent(0.0f, 26.0f);
    m_pCourt->ProcessCases();
    EXPECT_FALSE(accused->GetState(STATE_DEAD));
    EXPECT_NE(LastNews().find("was one of acquittal."), std::string::npos) << LastNews();
    EXPECT_EQ(m_pCourt->GetCase(0), nullptr);
    // The office is freed so that the next row can seat a new judge in it.
    if (judge) judge->SetOffice(nullptr, true);
    At(10, 0);
  }
}

TEST_F(CourtTest, ACaseWhoseTrialCannotBeMadeIsClosed) {
  ASSERT_TRUE(m_pCourt->AddCase(Citizen(), Citizen(), Evidence({})));
  auto const make = cl_CourtCaseController::m_cs.m_CreateFunc;
  // Without a create function the controller cannot be made when the trial's hour has passed. The
  // case must then be dropped, or it would hold its slot with no trial to end it.
  cl_CourtCaseController::m_cs.m_CreateFunc = nullptr;
  At(23, 59);
  m_pCourt->ProcessCases();
  // The struct is shared by the whole program, so the function is put back before anything is
  // checked.
  cl_CourtCaseController::m_cs.m_CreateFunc = make;
  EXPECT_EQ(m_pCourt->GetCase(0), nullptr);
}

// The commands are built before the loop but run in the order of the table, and that order
// matters: the second row is refused only because the first row's trial has used the deed up.
TEST_F(CourtTest, AnAccusationNeedsBothSimsAndDeedsOfTheAccusedTheAccuserKnows) {
  cl_Sim* accused = Citizen();
  cl_Sim* accuser = Citizen();
  cl_Sim* other = Citizen();
  int const known = Deed(accused, 100, accuser);
  // A second deed the accuser knows is needed because `known` is spent by the first row. Paired
  // with an unknown one, it shows that a single bad piece of evidence refuses the whole
  // accusation.
  int const knownToo = Deed(accused, 100, accuser);
  int const unknown = Deed(accused, 100);
  int const othersDeed = Deed(other, 100, accuser);
  int const knownToOther = Deed(accused, 100, other);
  struct st_Case {
    char const* what;
    cl_SmartPointer<cl_CourtCommand> command;
    bool filed;
  } const cases[] = {
      {"a known deed", Accusation(accused, accuser, {known}), true},
      {"a deed used up by that trial", Accusation(accused, accuser, {known}), false},
      {"no evidence", Accusation(accused, accuser, {}), true},
      {"a deed the accuser does not know", Accusation(accused, accuser, {knownToo, unknown}),
       false},
      {"another's deed", Accusation(accused, accuser, {othersDeed}), false},
      {"a deed known to someone else", Accusation(accused, accuser, {knownToOther}), false},
      {"no such event", Accusation(accused, accuser, {4711}), false},
      {"no accused", Accusation(nullptr, accuser, {}), false},
      {"no accuser", Accusation(accused, nullptr, {}), false},
      {"another type", Accusation(accused, accuser, {known}, 2), false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The command counts as processed even when the accusation is refused, so only slot 0 tells
    // whether a case was filed.
    EXPECT_TRUE(m_pCourt->ProcessCommand(*c.command));
    EXPECT_EQ(m_pCourt->GetCase(0) != nullptr, c.filed);
    // A filed case is tried at once, which empties slot 0 for the next row and uses up its
    // evidence.
    if (m_pCourt->GetCase(0)) {
      At(23, 59);
      m_pCourt->ProcessCases();
      m_pCourt->GetCase(0)->GetController()->ProcessPhysicsEvent(0.0f, 26.0f);
      m_pCourt->ProcessCases();
      At(10, 0);
    }
  }
}

TEST_F(CourtTest, OnlyThePlayersOwnSimAccuses) {
  cl_Sim* mine = Citizen();
  cl_Sim* theirs = Citizen();
  // The player is known to the server by the ID of his dynasty, so a sim is his own when it
  // belongs to that dynasty. A sim without a dynasty is nobody's.
  int const me = mine->GetDynasty()->GetID();
  // The sims are those of the allowed row and only the target differs, so the target alone must
  // cause the refusal.
  cl_SmartPointer<cl_CourtCommand> atTheTree = Accusation(theirs, mine, {});
  atTheTree->SetTarget(m_pTree->GetID());
  struct st_Case {
    char const* what;
    cl_SmartPointer<cl_CourtCommand> command;
    bool allowed;
  } const cases[] = {
      {"the own sim accuses", Accusation(theirs, mine, {}), true},
      {"another's sim accuses", Accusation(mine, theirs, {}), false},
      {"a sim of nobody accuses", Accusation(theirs, NewSim(), {}), false},
      {"an unknown type", Accusation(theirs, mine, {}, 7), false},
      {"before something that is no court", atTheTree, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // This only asks for permission and files nothing, so the rows do not affect each other.
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, me, *c.command), c.allowed);
  }
}

TEST_F(CourtTest, TheAccusationTravelsInItsOwnBytes) {
  cl_SmartPointer<cl_CourtCommand> command = new cl_CourtCommand();
  command->m_iType = 1;
  command->m_iAccusedID = 0x11;
  command->m_iAccuserID = -2;
  // The second ID has four different bytes, so a wrong byte order would show.
  command->m_Evidence = Evidence({7, 0x01020304});
  command->SetTarget(0x55);
  int const index = playcore::cl_CommandDispatcher::GetNetClassIdx(cl_CourtCommand::m_cs);
  // The index is the first byte on the wire. Registering the network classes in another order
  // would change it and break the exchange with peers that use the old order.
  EXPECT_EQ(index, 12);
  commandbytes::t_Bytes golden{static_cast<unsigned char>(index)};
  commandbytes::PutLE32(golden, 0x55);        // target: the court
  commandbytes::PutLE32(golden, 1);           // type: accuse
  commandbytes::PutLE32(golden, 0x11);        // accused
  // This is -2 as a 32-bit two's complement number, and the read below must give the sign back.
  commandbytes::PutLE32(golden, 0xFFFFFFFE);  // accuser
  commandbytes::PutLE32(golden, 2);           // evidence count
  commandbytes::PutLE32(golden, 7);           // the memory events
  commandbytes::PutLE32(golden, 0x01020304);
  services::cl_MemStream out;
  ASSERT_TRUE(command->NetSave(out));
  EXPECT_EQ(commandbytes::t_Bytes(out.GetData(), out.GetData() + out.GetSize()), golden);
  services::cl_MemStream in(golden.data(), static_cast<int>(golden.size()), false);
  cl_SmartPointer<playcore::cl_SimCommand> read = playcore::cl_SimCommand::NetLoadObject(in);
  auto* copy = DynamicCast<cl_CourtCommand>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTarget(), 0x55);
  EXPECT_EQ(copy->m_iAccuserID, -2);
  EXPECT_EQ(std::vector<int>(copy->m_Evidence.begin(), copy->m_Evidence.end()),
            (std::vector<int>{7, 0x01020304}));

  // Short bytes, a negative count and more evidence than a peer may send make no command.
  struct st_Bad {
    char const* what;
    commandbytes::t_Bytes bytes;
  };
  // The missing byte is the last one of the second evidence ID, so the count promises more than
  // the stream holds.
  commandbytes::t_Bytes shortOne(golden.begin(), golden.end() - 1);
  // The first 17 bytes are the class index and four 32-bit fields, 1 + 4 * 4, which leaves the
  // count as the next thing to write.
  commandbytes::t_Bytes negative(golden.begin(), golden.begin() + 17);
  commandbytes::PutLE32(negative, 0xFFFFFFFF);
  commandbytes::t_Bytes many(golden.begin(), golden.begin() + 17);
  commandbytes::PutLE32(many, cl_CourtCommand::kMaxEvidence + 1);
  // The loop includes its upper bound, so as many IDs follow as the count says. The bytes are
  // complete, and only the limit can refuse them.
  for (int i = 0; i <= cl_CourtCommand::kMaxEvidence; ++i) commandbytes::PutLE32(many, i);
  for (st_Bad const& bad :
       {st_Bad{"one byte short", shortOne}, st_Bad{"a negative count", negative},
        st_Bad{"too much evidence", many}}) {
    SCOPED_TRACE(bad.what);
    services::cl_MemStream stream(bad.bytes.data(), static_cast<int>(bad.bytes.size()), false);
    EXPECT_EQ(playcore::cl_SimCommand::NetLoadObject(stream), nullptr);
  }
  // The same limit holds for the sender: with one ID too many, NetSave has to fail.
  command->m_Evidence = Evidence(std::vector<int>(cl_CourtCommand::kMaxEvidence + 1, 3));
  services::cl_MemStream refused;
  EXPECT_FALSE(command->NetSave(refused)) << "what no peer would read is not sent";
}

TEST_F(CourtTest, TheCommandRecordRoundTrips) {
  cl_SmartPointer<cl_CourtCommand> command = Accusation(Citizen(), Citizen(), {3, 4, 5});
  recordtest::t_Bytes const bytes = recordtest::Savegame(*command);
  cl_SmartPointer<cl_CourtCommand> copy = recordtest::LoadedFrom<cl_CourtCommand>(bytes);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_iType, cl_CourtCommand::EN_ACCUSE);
  EXPECT_EQ(copy->m_iAccusedID, command->m_iAccusedID);
  EXPECT_EQ(copy->m_iAccuserID, command->m_iAccuserID);
  EXPECT_EQ(copy->GetTarget(), m_pCourt->GetID());
  EXPECT_EQ(std::vector<int>(copy->m_Evidence.begin(), copy->m_Evidence.end()),
            (std::vector<int>{3, 4, 5}));
  // Saving the copy again covers the whole record, including what the checks above do not name.
  EXPECT_EQ(recordtest::Savegame(*copy), bytes);
}

TEST_F(CourtTest, ACourtWithCasesAndARunningTrialRoundTripsByteForByte) {
  cl_Sim* judge = Holder(1, 0);
  cl_Sim* accused = Citizen();
  cl_Sim* accuser = Citizen();
  int const deed = Deed(accused, 140, accuser);
  ASSERT_TRUE(m_pCourt->AddCase(accused, accuser, Evidence({deed})));
  ASSERT_TRUE(m_pCourt->AddCase(accuser, accused, Evidence({})));
  // Both cases were filed at 10:00 and are due at 11:00, so 11:05 opens them. The case added
  // afterwards is set for 12:05 and stays unopened through the next ProcessCases.
  At(11, 5);
  m_pCourt->ProcessCases();  // both open
  ASSERT_TRUE(m_pCourt->AddCase(judge, accuser, Evidence({})));
  // The second slot closed: an empty slot between two cases.
  m_pCourt->GetCase(1)->GetController()->ProcessPhysicsEvent(0.0f, 26.0f);
  // The first trial has used 3 of its 25, so 22 must be left after loading.
  m_pCourt->GetCase(0)->GetController()->ProcessPhysicsEvent(0.0f, 3.0f);
  m_pCourt->ProcessCases();
  ASSERT_EQ(m_pCourt->GetCaseSlotCnt(), 3);
  ASSERT_EQ(m_pCourt->GetCase(1), nullptr);

  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  // Through the savegame's own loader, which takes only the classes a savegame may hold.
  services::cl_MemStream source(first.data(), static_cast<int>(first.size()), false);
  cl_SmartPointer<cl_OrvelWorld> world = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_NE(world, nullptr);
  // The loaded world has to write the same bytes again, so a field lost or reordered in loading
  // would show here.
  EXPECT_EQ(worldsave::SaveWorld(*world), first);
  // The copies keep their IDs, so the originals' IDs find them in the loaded world.
  auto* court = Find<cl_Court>(*world, m_pCourt->GetID());
  ASSERT_NE(court, nullptr);
  EXPECT_EQ(court->GetSettlement(), Find<cl_Settlement>(*world, m_spTown->GetID()));
  ASSERT_EQ(court->GetCaseSlotCnt(), 3);
  EXPECT_EQ(court->GetCase(1), nullptr);
  cl_CourtCase* open = court->GetCase(0);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->m_Evidence, std::vector<int32_t>{deed});
  // The deed's alignment of 140 less 50.
  EXPECT_EQ(open->m_iSeverity, 90);
  EXPECT_EQ(open->m_Judges, std::vector<int32_t>{judge->GetID()});
  cl_CourtCaseController* trial = open->GetController();
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->GetCourtCase(), open);
  EXPECT_EQ(trial->GetCourt(), court);
  EXPECT_EQ(trial->GetSeverity(), 90);
  EXPECT_FLOAT_EQ(trial->GetEventLength(), 22.0f);
  cl_CourtCase* filed = court->GetCase(2);
  ASSERT_NE(filed, nullptr);
  EXPECT_FALSE(filed->m_bStarted);
  EXPECT_EQ(filed->m_TrialTime, cl_OrvelTime(0, 12, 5));
  // Links read 0 in these records, so objects of two different worlds can be compared directly.
  EXPECT_EQ(Record(*court), Record(*m_pCourt));
  EXPECT_EQ(Record(*open), Record(*m_pCourt->GetCase(0)));
  EXPECT_EQ(Record(*trial), Record(*m_pCourt->GetCase(0)->GetController()));
  // The loaded trial runs on to its sentence.
  trial->ProcessPhysicsEvent(0.0f, 23.0f);
  court->ProcessCases();
  EXPECT_EQ(court->GetCase(0), nullptr);
  // The loaded world belongs to this test and not to the fixture's m_spWorld, so it is shut down
  // here.
  world->Exit();
}

}  // namespace
}  // namespace officetest
