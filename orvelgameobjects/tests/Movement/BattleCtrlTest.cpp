// The world's battle control: battle numbers across a save, pruning of old statistics, how the
// last leaver of a side decides a battle, termination, and the log lines of a battle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "RecordStream.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/FightCtrl.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace dynastytest {
namespace {

using recordtest::t_Bytes;

// A fight control that stands at the result a test gives it.
class cl_ResultFightCtrl : public cl_FightCtrl {
 public:
  explicit cl_ResultFightCtrl(int result) { m_eResult = static_cast<en_FightResult>(result); }
};

class cl_Member : public cl_OrvelObject {
 public:
  void FightsWith(int result) { m_spFightCtrl = new cl_ResultFightCtrl(result); }
};

class BattleCtrlTest : public DynastyFixture {
 protected:
  std::string MoreSql() const override {
    return "INSERT INTO State VALUES (6, 'unconscious', NULL);\n"
           "INSERT INTO State VALUES (7, 'fighting', NULL);\n";
  }
  cl_Member* Member(char const* name = nullptr, cl_Dynasty* dynasty = nullptr) {
    cl_SmartPointer<cl_Member> member = new cl_Member();
    member->Init(m_spWorld, nullptr);
    member->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AttachObject(*member);
    if (name) member->SetName(name);
    if (dynasty) member->SetDynasty(dynasty);
    m_Kept.push_back(member.Get());
    return member;
  }
  cl_BattleCtrl& Battles() { return *m_spWorld->GetBattleCtrl(); }
  // A battle of one aggressor and one victim, both joined.
  int Battle(cl_OrvelObject* aggressor, cl_OrvelObject* victim) {
    int const id = Battles().CreateBattle(aggressor, victim);
    EXPECT_TRUE(Battles().JoinBattle(id, victim, false, aggressor));
    return id;
  }
  cl_BattleCtrl::st_BattleStatistic Statistic(int id) {
    cl_BattleCtrl::st_BattleStatistic statistic;
    EXPECT_TRUE(Battles().GetBattleStatistic(id, statistic));
    return statistic;
  }
};

t_Bytes RecordOf(cl_BattleCtrl& control) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(0);
  out.SetStream(&memory);
  control.Save(out);
  out.SetStream(nullptr);
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// Battle numbers count from 1 and go on from the saved counter after loading; a battle read back
// keeps its sides.
TEST_F(BattleCtrlTest, BattleNumbersGoOnAfterLoading) {
  cl_Member* a = Member();
  cl_Member* b = Member();
  EXPECT_EQ(Battles().CreateBattle(a, b), 1);
  EXPECT_EQ(Battle(a, b), 2);
  EXPECT_EQ(Battles().CreateBattle(a, nullptr), -1);
  EXPECT_EQ(Battles().CreateBattle(nullptr, b), -1);
  t_Bytes const record = RecordOf(Battles());

  cl_SmartPointer<cl_BattleCtrl> loaded = new cl_BattleCtrl();
  loaded->Init(m_spWorld);
  ASSERT_TRUE(recordtest::ReadFrom(
      record, [&](kernel::cl_SerializeStream& in) { return loaded->Load(in); }));
  EXPECT_EQ(RecordOf(*loaded), record);
  EXPECT_EQ(loaded->CreateBattle(b, a), 3);
  cl_BattleCtrl::st_BattleInfo info;
  ASSERT_TRUE(loaded->GetBattleInfo(2, info));
  EXPECT_EQ(info.m_AggressorMembers, std::set<int32_t>{a->GetID()});
  EXPECT_EQ(info.m_VictimMembers, std::set<int32_t>{b->GetID()});
}

bool LoadRecord(t_Bytes const& bytes, cl_BattleCtrl& control,
                unsigned version = cl_BattleCtrl::kRecordVersion) {
  unsigned const kept = cl_BattleCtrl::m_cs.m_ClassVersion;
  cl_BattleCtrl::m_cs.m_ClassVersion = version;
  bool const loaded =
      recordtest::ReadFrom(bytes, [&](kernel::cl_SerializeStream& in) { return control.Load(in); });
  cl_BattleCtrl::m_cs.m_ClassVersion = kept;
  return loaded;
}

// The first layout kept no action with a running battle; it loads without one. A record cut
// anywhere (inside a count, a record or a set before its end mark) fails whole and leaves the
// control as it was.
TEST_F(BattleCtrlTest, TheOlderRecordAndDamagedOnes) {
  cl_Member* a = Member();
  cl_Member* b = Member();
  cl_Member* c = Member();
  int const ended = Battle(a, b);
  Battles().LeaveBattle(ended, a);
  Battles().LeaveBattle(ended, b);
  int const running = Battle(b, c);
  t_Bytes const record = RecordOf(Battles());

  // The running battle's action link stands before the world's link at the end.
  t_Bytes first = record;
  first.erase(first.end() - 8, first.end() - 4);
  cl_SmartPointer<cl_BattleCtrl> old = new cl_BattleCtrl();
  ASSERT_TRUE(LoadRecord(first, *old, 1));
  EXPECT_EQ(old->GetAction(running), nullptr);
  EXPECT_TRUE(old->IsValidBattle(running));
  EXPECT_FALSE(old->IsValidBattle(ended));
  cl_BattleCtrl::st_BattleStatistic statistic;
  ASSERT_TRUE(old->GetBattleStatistic(ended, statistic));
  EXPECT_EQ(statistic.m_AggressorMembers, std::set<int32_t>{a->GetID()});
  EXPECT_EQ(RecordOf(*old), record);

  t_Bytes const empty = RecordOf(*cl_SmartPointer<cl_BattleCtrl>(new cl_BattleCtrl()));
  for (size_t cut = empty.size() - 6; cut < record.size(); ++cut) {
    cl_SmartPointer<cl_BattleCtrl> damaged = new cl_BattleCtrl();
    EXPECT_FALSE(LoadRecord(
        t_Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut)), *damaged))
        << cut;
    EXPECT_EQ(damaged->GetLastBattleID(), 0) << cut;
    EXPECT_FALSE(damaged->GetBattleStatistic(ended, statistic)) << cut;
  }
}

// Beyond 25 statistics a new battle drops those of finished battles, lowest first, until
// (count - 12) have gone; running battles keep theirs. With 25 nothing goes.
TEST_F(BattleCtrlTest, PruningDropsOnlyFinishedBattlesLowestFirst) {
  cl_Member* a = Member();
  cl_Member* b = Member();
  for (int i = 1; i <= 25; ++i) Battles().CreateBattle(a, b);
  auto finish = [&](int id) { EXPECT_TRUE(Battles().LeaveBattle(id, a)); };
  for (int id = 1; id <= 20; ++id) {
    if (id != 3 && id != 5) finish(id);
  }
  Battles().CreateBattle(a, b);  // the 26th: 25 stored before it, nothing goes
  cl_BattleCtrl::st_BattleStatistic statistic;
  for (int id = 1; id <= 26; ++id) EXPECT_TRUE(Battles().GetBattleStatistic(id, statistic)) << id;

  Battles().CreateBattle(a, b);  // 26 stored: 14 finished ones go
  std::vector<int> kept;
  for (int id = 1; id <= 27; ++id) {
    if (Battles().GetBattleStatistic(id, statistic)) kept.push_back(id);
  }
  EXPECT_EQ(kept, (std::vector<int>{3, 5, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}));
}

// The last member of a side to leave decides the battle by its fight result: 1 and 2 lose, 3, 4
// and 5 win, anything else is logged and decides nothing; a dead or unconscious leaver's side
// loses whatever its result.
TEST_F(BattleCtrlTest, TheLastLeaverOfASideDecides) {
  struct st_Case {
    char const* name;
    bool aggressorLeaves;
    int result;  // 0: no fight control
    uint64_t* state;
    bool aggressorsWon;
    bool strange;
  } const cases[] = {
      {"aggressor goes on", true, 1, nullptr, false, false},
      {"aggressor lost", true, 2, nullptr, false, false},
      {"aggressor broke off", true, 3, nullptr, true, false},
      {"aggressor undecided", true, 4, nullptr, true, false},
      {"aggressor won", true, 5, nullptr, true, false},
      {"aggressor without fight", true, 6, nullptr, false, true},
      {"victim won", false, 5, nullptr, false, false},
      {"victim lost", false, 2, nullptr, true, false},
      {"victim strange", false, 7, nullptr, false, true},
      {"aggressor won but dead", true, 5, &STATE_DEAD, false, false},
      {"victim won but unconscious", false, 5, &STATE_UNCONSCIOUS, true, false},
      {"victim without control, dead", false, 0, &STATE_DEAD, true, false},
      {"victim without control", false, 0, nullptr, false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    cl_Member* aggressor = Member();
    cl_Member* victim = Member();
    int const id = Battle(aggressor, victim);
    cl_Member* leaver = c.aggressorLeaves ? aggressor : victim;
    if (c.result) leaver->FightsWith(c.result);
    if (c.state) leaver->SetState(*c.state, true);
    services::cl_LogCapture log;
    EXPECT_TRUE(Battles().LeaveBattle(id, leaver));
    cl_BattleCtrl::st_BattleStatistic const statistic = Statistic(id);
    EXPECT_TRUE(statistic.m_bDecided);
    EXPECT_EQ(statistic.m_bAggressorsWon, c.aggressorsWon);
    std::string const line = "@STATEMACHINE cl_BattleCtrl::LeaveBattle, left Battle " +
                             std::to_string(id) + " with strange Result " +
                             std::to_string(c.result);
    EXPECT_EQ(log.Contains(services::EN_LOG_LEVEL_ERROR, line.c_str()), c.strange);

    // The second leaver changes nothing, even dead; the battle then ends and its statistic stays.
    cl_Member* other = c.aggressorLeaves ? victim : aggressor;
    other->FightsWith(5);
    other->SetState(STATE_DEAD, true);
    EXPECT_TRUE(Battles().IsValidBattle(id));
    EXPECT_TRUE(Battles().LeaveBattle(id, other));
    EXPECT_EQ(Statistic(id).m_bAggressorsWon, c.aggressorsWon);
    EXPECT_FALSE(Battles().IsValidBattle(id));
    EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_INFO,
                             ("BattleStatistic of Battle " + std::to_string(id)).c_str()));
  }
}

// Only the last member of its side decides; members that leave before it leave the statistic
// as it was, and the statistic keeps every member that ever joined.
TEST_F(BattleCtrlTest, LeavingBeforeTheLastDecidesNothing) {
  cl_Member* a = Member();
  cl_Member* a2 = Member();
  cl_Member* v = Member();
  int const id = Battle(a, v);
  EXPECT_TRUE(Battles().JoinBattle(id, a2, true, v));
  a->FightsWith(5);
  EXPECT_TRUE(Battles().LeaveBattle(id, a));
  EXPECT_FALSE(Statistic(id).m_bDecided);
  cl_BattleCtrl::st_BattleInfo info;
  ASSERT_TRUE(Battles().GetBattleInfo(id, info));
  EXPECT_EQ(info.m_AggressorMembers, std::set<int32_t>{a2->GetID()});
  EXPECT_EQ(Statistic(id).m_AggressorMembers, (std::set<int32_t>{a->GetID(), a2->GetID()}));
  EXPECT_FALSE(Battles().LeaveBattle(id + 1, a2)) << "no such battle";
  EXPECT_FALSE(Battles().LeaveBattle(-1, a2));
  EXPECT_FALSE(Battles().LeaveBattle(id, nullptr));
}

// Termination takes the battle and its statistic away and resets only the members whose current
// battle it is.
TEST_F(BattleCtrlTest, TerminationResetsOnlyItsOwnMembers) {
  cl_Member* a = Member();
  cl_Member* v = Member();
  cl_Member* elsewhere = Member();
  int const id = Battle(a, v);
  EXPECT_TRUE(Battles().JoinBattle(id, elsewhere, true, v));
  for (cl_Member* m : {a, v}) m->SetBattleID(id);
  elsewhere->SetBattleID(id + 7);
  for (cl_Member* m : {a, v, elsewhere}) ASSERT_TRUE(m->GetState(STATE_FIGHTING));

  Battles().TerminateBattle(id);
  for (cl_Member* m : {a, v}) {
    EXPECT_FALSE(m->GetState(STATE_FIGHTING));
    EXPECT_EQ(m->GetBattleID(), -1);
  }
  EXPECT_TRUE(elsewhere->GetState(STATE_FIGHTING));
  EXPECT_EQ(elsewhere->GetBattleID(), id + 7);
  cl_BattleCtrl::st_BattleStatistic statistic;
  EXPECT_FALSE(Battles().GetBattleStatistic(id, statistic));
  EXPECT_FALSE(Battles().IsValidBattle(id));
}

// The info and statistic lines, word for word; a member that is gone shows as "unknown".
TEST_F(BattleCtrlTest, TheLogLinesOfABattle) {
  cl_Dynasty* red = NewDynasty();
  cl_Dynasty* blue = NewDynasty();
  red->SetName("Red");
  blue->SetName("Blue");
  cl_Member* knight = Member("Knight", red);
  cl_Member* squire = Member("Squire", red);
  cl_Member* farmer = Member("Farmer", blue);
  int const id = Battle(knight, farmer);
  EXPECT_TRUE(Battles().JoinBattle(id, squire, true, farmer));
  int const gone = squire->GetID();
  m_spWorld->DetachObject(*squire);
  m_spWorld->RemoveObjects();

  auto lines = [](services::cl_LogCapture const& log) {
    std::vector<std::string> texts;
    for (auto const& record : log.GetRecords()) {
      EXPECT_EQ(record.m_Channel, "STATEMACHINE");
      texts.push_back(record.m_Text);
    }
    return texts;
  };
  std::string const k = std::to_string(knight->GetID()), f = std::to_string(farmer->GetID()),
                    s = std::to_string(gone);
  std::string const r = std::to_string(red->GetID()), b = std::to_string(blue->GetID());
  std::string const rule = "--------------------------------";
  {
    services::cl_LogCapture log;
    EXPECT_TRUE(Battles().LogBattleInfo(id, nullptr));
    EXPECT_EQ(lines(log), (std::vector<std::string>{
                              rule, "BattleInfo of Battle " + std::to_string(id),
                              "AggressorMembers: / Knight (" + k + ") / unknown (" + s + ") / ",
                              "VictimMembers: / Farmer (" + f + ") / ", rule}));
  }
  {
    services::cl_LogCapture log;
    EXPECT_TRUE(Battles().LogBattleStatistic(id, "STATEMACHINE"));
    EXPECT_EQ(
        lines(log),
        (std::vector<std::string>{
            rule, "BattleStatistic of Battle " + std::to_string(id), "Aggressors won 0",
            "Initial Aggressor Dynasty Red (" + r + ")", "Initial Victim Dynasty Blue (" + b + ")",
            "AggressorDynasties: / Red (" + r + ") / ", "VictimDynasties: / Blue (" + b + ") / ",
            "AggressorMembers: / Knight (" + k + ") / unknown (" + s + ") / ",
            "VictimMembers: / Farmer (" + f + ") / ", rule}));
  }
  services::cl_LogCapture quiet;
  EXPECT_FALSE(Battles().LogBattleInfo(-1, nullptr));
  EXPECT_FALSE(Battles().LogBattleInfo(id + 1, nullptr));
  EXPECT_FALSE(Battles().LogBattleStatistic(id + 1, nullptr));
  cl_SmartPointer<cl_BattleCtrl> unbound = new cl_BattleCtrl();
  EXPECT_FALSE(unbound->LogBattleStatistic(1, nullptr)) << "no world";
  EXPECT_TRUE(quiet.GetRecords().empty());
}

}  // namespace
}  // namespace dynastytest
