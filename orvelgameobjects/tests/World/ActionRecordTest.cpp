// The world's running actions in savegames: the registry and its actions round-trip with the
// world and the battles that name them, older action records load (alone and in a stream of an
// older world), damaged ones fail whole, and action identifiers count per world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DynastyFixture.h"
#include "ObjectWorldFixture.h"
#include "OldVersionStream.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BattleCtrl.h"

namespace dynastytest {
namespace {

class ActionRecord : public DynastyFixture {
 protected:
  std::string MoreSql() const override {
    return "INSERT INTO State VALUES (7, 'fighting', NULL);\n" + objtest::ReadData("db/Action.sql");
  }
};

// The fields a record holds, as one comparable line.
std::string Fields(cl_ActionData const& action) {
  std::string line =
      std::to_string(action.m_ID) + " " + action.m_Name.GetBuffer() + " actor " +
      std::to_string(action.m_ActorID) + " measure " + std::to_string(action.m_MeasureID) +
      " victim " + std::to_string(action.m_VictimID) + "/" +
      std::to_string(action.m_VictimObjectID) + " event " + std::to_string(action.m_MemoryEventID) +
      " reserved " + std::to_string(action.m_Reserved) + " lock " + std::to_string(action.m_Lock) +
      " left " + std::to_string(action.m_TimeLeft) + (action.m_Flag ? " flag" : "") +
      (action.m_Stopped ? " stopped" : "") + " observers";
  for (int32_t id : action.m_Observers) line += " " + std::to_string(id);
  for (auto const& [name, value] : action.m_Values)
    line += std::string(" ") + name.GetBuffer() + "=" + std::to_string(value);
  return line;
}

TEST_F(ActionRecord, RunningActionsAndTheBattlesDeedRoundTripWithTheWorld) {
  auto object = [&] {
    return DynamicCast<cl_OrvelObject>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OrvelObject", nullptr)));
  };
  cl_OrvelObject* attacker = object();
  cl_OrvelObject* victim = object();
  ASSERT_TRUE(attacker && victim);
  cl_Action* actions = m_spWorld->GetActionClass();
  cl_ActionData* theft = actions->CommitAction(attacker, attacker, victim, nullptr, "theft");
  ASSERT_NE(theft, nullptr);
  // Identifiers count in this world alone, whatever other worlds of the process did.
  EXPECT_EQ(theft->m_ID, 1);
  theft->m_Lock = 2;
  theft->m_Observers = {9, 4};
  theft->m_Values[kernel::cl_String("Gold")] = -40;
  actions->StopAction(theft, EN_ACTION_STOP);
  int const battle = attacker->BattleJoin(victim, false, false);
  ASSERT_GT(battle, 0);
  cl_ActionData* deed = m_spWorld->GetBattleCtrl()->GetAction(battle);
  ASSERT_NE(deed, nullptr);
  EXPECT_EQ(deed->m_ID, 2);
  ASSERT_EQ(actions->GetRunningActions().size(), 2u);

  // Saved, read into a fresh world and saved again: the same bytes.
  cl_SmartPointer<playcore::cl_SimWorld> fresh = worldsave::SaveLoadSame(*m_spWorld);
  ASSERT_NE(fresh, nullptr);
  auto* world = DynamicCast<cl_OrvelWorld>(fresh.Get());
  ASSERT_NE(world, nullptr);

  cl_Action* read = world->GetActionClass();
  ASSERT_EQ(read->GetRunningActions().size(), 2u);
  EXPECT_EQ(Fields(*read->GetRunningActions()[0]), Fields(*theft));
  EXPECT_EQ(Fields(*read->GetRunningActions()[1]), Fields(*deed));
  EXPECT_EQ(read->GetRunningActions()[0]->m_wpPlace.Get(),
            world->GetOrvelObjectByID(attacker->GetID()));
  EXPECT_EQ(world->GetBattleCtrl()->GetAction(battle), read->GetRunningActions()[1].Get());
  // The next deed takes the identifier after the last one loaded.
  EXPECT_EQ(read->GetNextActionID(), 3);
  cl_OrvelObject* copy = world->GetOrvelObjectByID(victim->GetID());
  EXPECT_EQ(read->CommitAction(copy, copy, nullptr, nullptr, "murder")->m_ID, 3);
  world->Exit();
}

// Hand-written records of the layouts before the current one. Worlds before version 24 did not
// save the object acted upon; records from version 3 on end with the place's link.
void WriteOldRecord(kernel::cl_SerializeStream& stream, int version, bool victimObject = true) {
  if (version > 0) {
    stream << int32_t{version};
    cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode();
    node->Save(stream);
  }
  stream << int32_t{77} << int32_t{5} << int32_t{9} << int32_t{12} << int32_t{4}
         << int32_t{0};  // actor .. reserved
  stream << true << kernel::cl_String("theft");
  if (version >= 1) stream << int32_t{2} << (version == 1);  // lock, stopped
  if (version >= 2) stream << int32_t{500};                  // time left
  stream << int32_t{2} << int32_t{3} << int32_t{8};          // observers
  stream._LocalMapSaveSize(1);
  stream << kernel::cl_String("Gold");
  unsigned char const value[4] = {0x28, 0, 0, 0};  // 40, four raw bytes
  stream.WriteBuffer(const_cast<unsigned char*>(value), 4);
  if (victimObject) stream << int32_t{13};        // the object acted upon
  if (version >= 3) stream.WriteLinkID(nullptr);  // no place
}

recordtest::t_Bytes OldRecord(int version) {
  return recordtest::Written([version](kernel::cl_SerializeStream& stream) {
    // A record read alone is read without member tables: it is written so.
    stream.SetSerializeFlags(0);
    WriteOldRecord(stream, version);
  });
}

// An action whose record the test writes in an older layout; the stream names it cl_ActionData.
class cl_HandWrittenAction : public cl_ActionData {
 public:
  bool Save(kernel::cl_SerializeStream& stream) override {
    WriteOldRecord(stream, m_RecordVersion, m_VictimObject);
    return true;
  }
  int m_RecordVersion = kRecordVersion;
  bool m_VictimObject = true;
};

TEST_F(ActionRecord, OlderRecordsLoad) {
  struct st_Case {
    int version;
    char const* fields;
  } const cases[] = {
      {0,
       "9 theft actor 77 measure 5 victim 12/13 event 4 reserved 0 lock 0 left 360 flag observers "
       "3 8 Gold=40"},
      {1,
       "9 theft actor 77 measure 5 victim 12/13 event 4 reserved 0 lock 2 left 60 flag stopped "
       "observers 3 8 Gold=40"},
      {2,
       "9 theft actor 77 measure 5 victim 12/13 event 4 reserved 0 lock 2 left 500 flag observers "
       "3 8 Gold=40"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.version);
    recordtest::t_Bytes const bytes = OldRecord(c.version);
    cl_SmartPointer<cl_ActionData> action = new cl_ActionData();
    std::size_t used = 0;
    ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](kernel::cl_SerializeStream& stream) {
      bool const ok = action->Load(stream);
      used = bytes.size() - static_cast<std::size_t>(stream.BytesLeft());
      return ok;
    }));
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(Fields(*action), c.fields);
  }
}

// Inside a savegame the world's class version in the stream decides whether the object acted
// upon was saved: only from version 24 on. The stream holds no world of its own (oldstream).
TEST_F(ActionRecord, RecordsOfAWorldBeforeVersion24HoldNoObjectActedUpon) {
  struct st_Case {
    unsigned world;
    int record;
    char const* fields;
  } const cases[] = {
      {23, 3,
       "9 theft actor 77 measure 5 victim 12/0 event 4 reserved 0 lock 2 left 500 flag observers 3 "
       "8 Gold=40"},
      {23, 0,
       "9 theft actor 77 measure 5 victim 12/0 event 4 reserved 0 lock 0 left 360 flag observers 3 "
       "8 Gold=40"},
      {24, 3,
       "9 theft actor 77 measure 5 victim 12/13 event 4 reserved 0 lock 2 left 500 flag observers "
       "3 8 Gold=40"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("world " + std::to_string(c.world) + ", record " + std::to_string(c.record));
    cl_SmartPointer<cl_HandWrittenAction> written = new cl_HandWrittenAction();
    written->m_RecordVersion = c.record;
    written->m_VictimObject = c.world >= 24;
    std::vector<unsigned char> const bytes = oldstream::InWorldOfVersion(c.world, {written.Get()});
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    kernel::cl_SerializeStream in;
    EXPECT_TRUE(in.Load(source));
    EXPECT_EQ(in.GetClassVersion(cl_OrvelWorld::m_cs), c.world);
    // Read to its end and no further: no record ended elsewhere.
    kernel::cl_String error;
    EXPECT_EQ(in.GetLastError(error), kernel::EN_STREAMERR_POSITION);
    EXPECT_EQ(error.GetBuffer() ? std::string(error.GetBuffer()) : std::string(), "");
    cl_ActionData const* action = nullptr;
    for (int i = 0; i < in.GetSerializeableCnt() && !action; ++i)
      action = DynamicCast<cl_ActionData>(in.GetSerializeable(i));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(Fields(*action), c.fields);
  }
}

TEST_F(ActionRecord, ADamagedRecordFailsWholeAndChangesNothing) {
  cl_SmartPointer<cl_ActionData> written = new cl_ActionData();
  written->m_ID = 4;
  written->m_Name = "attack";
  written->m_ActorID = 31;
  written->m_Observers = {1, 2};
  written->m_Values[kernel::cl_String("Count")] = 3;
  recordtest::t_Bytes const bytes = recordtest::Written([&](kernel::cl_SerializeStream& stream) {
    stream.SetSerializeFlags(0);
    written->Save(stream);
  });
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    recordtest::t_Bytes const cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    cl_SmartPointer<cl_ActionData> action = new cl_ActionData();
    action->m_Name = "before";
    std::string const before = Fields(*action);
    EXPECT_FALSE(recordtest::ReadFrom(
        cut, [&](kernel::cl_SerializeStream& stream) { return action->Load(stream); }));
    EXPECT_EQ(Fields(*action), before);
  }
  // Counts beyond the bytes left. From the end: the place's link, the object acted upon, the
  // value, its name ("Count"), the value count, two observers and their count.
  struct st_Count {
    char const* name;
    std::size_t fromEnd;
    uint32_t value;
  } const counts[] = {
      {"observers", 4 + 4 + 4 + 9 + 4 + 8 + 4, 0x40000000u},
      {"negative observers", 4 + 4 + 4 + 9 + 4 + 8 + 4, 0xFFFFFFFFu},
      {"values", 4 + 4 + 4 + 9 + 4, 0xCA7FFFFFu},
      {"values without their mark", 4 + 4 + 4 + 9 + 4, 0x00000001u},
  };
  for (auto const& c : counts) {
    SCOPED_TRACE(c.name);
    recordtest::t_Bytes damaged = bytes;
    std::size_t const at = bytes.size() - c.fromEnd;
    for (int i = 0; i < 4; ++i) damaged[at + i] = static_cast<unsigned char>(c.value >> (8 * i));
    cl_SmartPointer<cl_ActionData> action = new cl_ActionData();
    EXPECT_FALSE(recordtest::ReadFrom(
        damaged, [&](kernel::cl_SerializeStream& stream) { return action->Load(stream); }));
    EXPECT_TRUE(action->m_Observers.empty());
  }
  cl_SmartPointer<cl_ActionData> whole = new cl_ActionData();
  EXPECT_TRUE(recordtest::ReadFrom(
      bytes, [&](kernel::cl_SerializeStream& stream) { return whole->Load(stream); }));
  EXPECT_EQ(Fields(*whole), Fields(*written));
}

}  // namespace
}  // namespace dynastytest
