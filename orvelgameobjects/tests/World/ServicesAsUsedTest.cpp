// What the game objects call of the services library, walked item by item with the results
// the callers rely on: database, log, sync log, timers, random numbers, maths, values, files
// and streams, the clock.
#include <cmath>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "kernel/Core.h"
#include "kernel/String.h"
#include "services/Database.h"
#include "services/Date.h"
#include "services/Entry.h"
#include "services/FileSerializeStream.h"
#include "services/IniFile.h"
#include "services/Log.h"
#include "services/Maths.h"
#include "services/MemStream.h"
#include "services/PerfLog.h"
#include "services/Random.h"
#include "services/SyncLogger.h"
#include "services/Table.h"
#include "services/Variant.h"

namespace servicestest {
namespace {

using namespace yarvo;
using namespace yarvo::services;

// Each test walks its calls in sequence, and later checks often build on values made earlier in
// the same test. The fixture base supplies the database and the directory under m_Root. The log
// system, sync logger and performance log are reached through global access, so a test that
// switches one on also switches it off before it ends.
class ServicesAsUsed : public moduletest::ModuleFixture {};

// The IDs 0 and 3 leave a gap at 1 and 2, which the tests use to see how missing rows behave. The
// list of row 0 mixes a whole number, a fraction and a string.
char const kSeasons[] = R"sql(
CREATE TABLE Seasons (id INTEGER PRIMARY KEY, name TEXT, light REAL, days LIST);
INSERT INTO Seasons VALUES (0, 'Spring', 0.8, '[1, 2.5, "dawn"]');
INSERT INTO Seasons VALUES (3, 'Winter', 0.4, '[]');
)sql";

TEST_F(ServicesAsUsed, Database) {
  // The old database has to go first, or the check for a null instance could not hold.
  // MakeDatabase then sets the global instance again.
  DropDatabase();
  EXPECT_EQ(cl_Database::GetInstance(), nullptr);
  cl_Database* database = MakeDatabase(kSeasons);
  ASSERT_EQ(cl_Database::GetInstance(), database);
  EXPECT_EQ(database->GetTable("NoSuchTable"), nullptr);
  cl_Table* seasons = database->GetTable("Seasons");
  ASSERT_NE(seasons, nullptr);
  // Rows run from 0 to the highest index; missing ones are skipped by the callers.
  EXPECT_EQ(seasons->GetMaxRecordID(), 3);
  EXPECT_EQ(seasons->GetRecord(1), nullptr);
  cl_Record* winter = seasons->GetRecord(3);
  ASSERT_NE(winter, nullptr);
  EXPECT_EQ(winter->GetInt("id"), 3);
  EXPECT_FLOAT_EQ(winter->GetFloat("light"), 0.4f);
  EXPECT_STREQ(winter->GetString("name"), "Winter");
  // A column that does not exist gives null rather than an empty string, so callers must test the
  // pointer before reading it.
  EXPECT_EQ(winter->GetString("nothing"), nullptr);
  std::vector<cl_Entry> const* days = seasons->GetRecord(0)->GetList("days");
  ASSERT_NE(days, nullptr);
  ASSERT_EQ(days->size(), 3u);
  EXPECT_EQ((*days)[0].GetInt(), 1);
  EXPECT_FLOAT_EQ((*days)[1].GetFloat(), 2.5f);
  EXPECT_STREQ((*days)[2].GetString(), "dawn");
  // FindRecord takes a column's index, not its name, so the index is looked up first. The search
  // returns the same record object that GetRecord(3) gave.
  int const nameColumn = seasons->GetRecordDesc().GetEntryID("name");
  EXPECT_GE(nameColumn, 0);
  // The fallback -1 differs from the stored 3, so a failed lookup could not pass as a hit.
  EXPECT_EQ(database->GetRecordInt("Seasons", 3, "id", -1), 3);
  EXPECT_STREQ(database->GetRecordString("Seasons", 0, "name"), "Spring");
  EXPECT_EQ(database->GetRecordString("Seasons", 1, "name"), nullptr);
  cl_Record* found = seasons->FindRecord(nameColumn, cl_Entry("Winter"));
  EXPECT_EQ(found, winter);
  std::vector<cl_Entry> ids;
  // The result is a flat list of values. With one column selected there is one entry per existing
  // row, so the gap at 1 and 2 leaves no empty entries.
  ASSERT_TRUE(database->Query("SELECT Seasons.id FROM Seasons", ids));
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].GetInt(), 0);
  EXPECT_EQ(ids[1].GetInt(), 3);
}

TEST_F(ServicesAsUsed, LogSyncLogAndTimers) {
  // The capture must exist before the messages are logged. LogMessage with only a channel and a
  // format arrives at the info level.
  cl_LogCapture log;
  cl_LogSystem* system = cl_LogSystem::GetInstance();
  ASSERT_NE(system, nullptr);
  system->LogError("@test error %d", 1);
  system->LogWarning("@test warning %s", "two");
  system->LogInfo("@test info %.1f", 3.0);
  system->LogMessage("test", "message %d", 4);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "error 1"));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "warning two"));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_INFO, "info 3.0"));
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_INFO, "message 4"));

  // Entries are written only while the sync log is active.
  cl_SyncLogger* sync = cl_SyncLogger::GetInstance();
  ASSERT_NE(sync, nullptr);
  // Recording needs the global switch and the logger's own one: with only the global one on,
  // AddLog leaves the last ID at 0. The reset makes numbering start afresh, so the first accepted
  // entry has ID 1.
  sync->Reset();
  cl_SyncLogger::SetGlobalActive(true);
  sync->SetActive(false);
  EXPECT_FALSE(sync->IsActive());
  sync->AddLog(13, 2, "OrvelWorld", 252);
  EXPECT_EQ(sync->GetLastID(), 0);
  sync->SetActive(true);
  sync->AddLog(13, 2, "OrvelWorld", 252);
  int type = 0, value = 0, line = 0;
  char const* file = nullptr;
  ASSERT_TRUE(sync->GetLog(1, type, value, file, line));
  // Type and value are checked in one number: 13 * 1000 + 2 = 13002. Swapped, they would give
  // 2013.
  EXPECT_EQ(type * 1000 + value, 13002);
  EXPECT_EQ(line, 252);
  sync->SetActive(false);
  cl_SyncLogger::SetGlobalActive(false);
  sync->Reset();

  cl_PerfLog::SetEnabled(true);
  // The tree is static and may already hold nodes, so the test compares with the count taken
  // before instead of a fixed number.
  int const before = PERFORMACELOGGER::ms_LogTree.GetNodeCount();
  { PERFORMACELOGGER("ServicesAsUsed"); }
  EXPECT_EQ(PERFORMACELOGGER::ms_LogTree.GetNodeCount(), before + 1);
  cl_PerfLog::SetEnabled(false);
}

TEST_F(ServicesAsUsed, RandomNumbersRepeatFromTheirSeed) {
  // Both generators must make the same calls in the same order to stay in step, so each draw from
  // the first is matched by one from the second. The upper bound is excluded for whole numbers and
  // floats alike.
  cl_Random first, second;
  first.Seed(77);
  second.Seed(77);
  for (int i = 0; i < 20; ++i) {
    int const n = first.Rand(10);
    EXPECT_EQ(n, second.Rand(10));
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 10);
    float const f = first.Randf(2.0f);
    EXPECT_EQ(f, second.Randf(2.0f));
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 2.0f);
  }
}

TEST_F(ServicesAsUsed, Maths) {
  // The lengths follow the 3-4-5 triangle: 5, and 25 squared. Normalize(10.0f) changes the vector
  // in place to length 10, doubling it to (6, 8, 0), so the checks on the old values come before
  // it.
  cl_Vector3 a(3.0f, 4.0f, 0.0f);
  cl_Vector3 const copy(a);
  EXPECT_EQ(a + copy, cl_Vector3(6.0f, 8.0f, 0.0f));
  EXPECT_EQ(a - copy, cl_Vector3());
  EXPECT_EQ(a * 2.0f, cl_Vector3(6.0f, 8.0f, 0.0f));
  EXPECT_FLOAT_EQ(a.Scalar(), 5.0f);
  EXPECT_FLOAT_EQ(a.ScalarSquared(), 25.0f);
  EXPECT_EQ(cl_Vector3(1, 0, 0).Cross(cl_Vector3(0, 1, 0)), cl_Vector3(0, 0, 1));
  ASSERT_TRUE(a.Normalize(10.0f));
  EXPECT_NEAR(a.GetX(), 6.0f, 1e-5);
  EXPECT_NEAR(a.GetY(), 8.0f, 1e-5);
  EXPECT_EQ(a.GetZ(), 0.0f);
  cl_Vector3 turned(1.0f, 0.0f, 0.0f);
  turned.RotateY(90.0f);
  // The absolute value leaves the direction of the turn open: X may land on either end of the Z
  // axis.
  EXPECT_NEAR(std::fabs(turned.GetZ()), 1.0f, 1e-5);
  EXPECT_NEAR(turned.GetX(), 0.0f, 1e-5);
  cl_Vector3 xyz(1.0f, 0.0f, 0.0f);
  xyz.RotateXYZ(0.0f, 90.0f, 0.0f);
  cl_Vector3 byAngles(1.0f, 0.0f, 0.0f);
  byAngles.Rotate(cl_Vector3(0.0f, 90.0f, 0.0f));
  EXPECT_NEAR((xyz - byAngles).Scalar(), 0.0f, 1e-5);
  float pitch = 0.0f, heading = 0.0f, roll = 0.0f;
  cl_Vector3(0.0f, 0.0f, 1.0f).GetEulerAngles(pitch, heading, roll);
  EXPECT_NEAR(heading, cl_Vector3(0.0f, 0.0f, 1.0f).GetEulerAngleY(), 1e-5);
  cl_Vector3 set;
  set.Set(1.0f, 2.0f, 3.0f);
  set.SetY(5.0f);
  EXPECT_EQ(set, cl_Vector3(1.0f, 5.0f, 3.0f));
  set.Clear();
  EXPECT_EQ(set, cl_Vector3());

  cl_MemStream stream;
  cl_Vector3(1.5f, -2.0f, 7.0f).Save(stream);
  // A second stream over the written bytes reads from their start. One vector uses them up, so a
  // second Load reports failure.
  cl_MemStream source(stream.GetData(), stream.GetSize());
  cl_Vector3 loaded;
  ASSERT_TRUE(loaded.Load(source));
  EXPECT_EQ(loaded, cl_Vector3(1.5f, -2.0f, 7.0f));
  EXPECT_FALSE(loaded.Load(source));  // nothing left

  cl_Matrix3x4 m;
  m.SetVectors(cl_Vector3(1, 0, 0), cl_Vector3(0, 1, 0), cl_Vector3(0, 0, 1));
  cl_Matrix3x4 const mCopy(m);
  cl_Matrix3x4 r;
  r.RotateY(90.0f);
  // The three axis vectors make an identity matrix, so multiplying by it must leave the rotation
  // unchanged.
  EXPECT_TRUE(mCopy * r == r);

  // The second square shares only the edge at x = 10 with the first, which does not count as
  // overlapping. The third is shifted by 5 both ways and covers the corner from 5 to 10.
  std::vector<cl_Vector3> const square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  std::vector<cl_Vector3> const beside = {{10, 0, 0}, {20, 0, 0}, {20, 0, 10}, {10, 0, 10}};
  std::vector<cl_Vector3> const over = {{5, 0, 5}, {15, 0, 5}, {15, 0, 15}, {5, 0, 15}};
  EXPECT_TRUE(PointInArea(square, cl_Vector3(5, 99, 5)));  // the height is ignored
  EXPECT_FALSE(PointInArea(square, cl_Vector3(11, 0, 5)));
  EXPECT_FALSE(AreasOverlapping(square, beside));  // plots may abut
  EXPECT_TRUE(AreasOverlapping(square, over));
}

TEST_F(ServicesAsUsed, ValuesFilesStreamsAndTheClock) {
  cl_Variant number;
  number.SetInt32(4);
  float f = 0.0f;
  EXPECT_EQ(number.GetType(), EN_VT_INT32);
  EXPECT_TRUE(number.GetFloat(f));
  EXPECT_EQ(f, 4.0f);
  cl_Variant text;
  text.SetString("Taler");
  kernel::cl_String s;
  EXPECT_EQ(text.GetType(), EN_VT_STRING);
  EXPECT_TRUE(text.GetString(s));
  EXPECT_STREQ(s.GetBuffer(), "Taler");
  // A whole number converts to a float on request but not to a string; the return value tells the
  // caller so.
  EXPECT_FALSE(number.GetString(s));
  EXPECT_EQ(cl_Variant().GetType(), EN_VT_EMPTY);

  cl_SmartPointer<kernel::cl_CoreNode> options = new kernel::cl_CoreNode("OPTIONS");
  options->SetValueInt("OpponentDifficulty", 3);
  cl_IniFile ini;
  // The node's name becomes the section and its property the key. The bare file name is resolved
  // to the user folder under the root, and difficulty starts at 0, so the 3 can only come from the
  // file.
  ASSERT_TRUE(ini.GetProperties(*options));
  ASSERT_TRUE(ini.Save("probe.ini"));
  EXPECT_TRUE(std::filesystem::exists(m_Root / "user" / "probe.ini"));
  cl_IniFile back;
  ASSERT_TRUE(back.Load("probe.ini"));
  int difficulty = 0;
  EXPECT_TRUE(back.GetValue("OPTIONS", "OpponentDifficulty", difficulty));
  EXPECT_EQ(difficulty, 3);

  cl_FileSerializeStream missing;
  EXPECT_FALSE(missing.Load("NoSuchSavegame.sav"));
  EXPECT_STRNE(missing.GetLastError(), "");

  cl_Clock const noon(12, 30);
  EXPECT_EQ(noon.Hour, 12);
  EXPECT_EQ(noon.Minute, 30);
}

// What the sims, characters and buildings rely on beyond the above: the character system's log
// line on its channel with the error colour, records found by ID, floats in one call, and the
// matrix operations of placement and models with their records.
TEST_F(ServicesAsUsed, WhatSimsAndBuildingsRelyOn) {
  cl_LogCapture log;
  // This form takes a message kind between channel and format, and the error kind puts the line at
  // the error level.
  cl_LogSystem::GetInstance()->LogMessage("SUBSYSTEM", EN_LOG_MESSAGE_ERROR,
                                          "error writing %s to mem", "cl_CharacterSystem");
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "error writing cl_CharacterSystem to mem"));

  cl_Database* database = MakeDatabase(kSeasons);
  EXPECT_FLOAT_EQ(database->GetRecordFloat("Seasons", 0, "light"), 0.8f);
  EXPECT_EQ(database->GetRecordInt("Seasons", 1, "id", -7), -7)
      << "a missing record keeps the default";
  // The step from row 0 passes over the missing rows 1 and 2.
  EXPECT_EQ(database->GetTable("Seasons")->GetNextRecord(0)->GetID(), 3)
      << "records in ascending index";

  cl_Matrix3x4 x, z, xyz;
  x.RotateX(90.0f);
  z.RotateZ(90.0f);
  xyz.RotateXYZ(90.0f, 0.0f, 0.0f);
  EXPECT_TRUE(x == xyz);
  cl_Vector3 up(0.0f, 1.0f, 0.0f);
  up.ApplyMatrix3x4NoTranslate(z);
  EXPECT_NEAR(std::fabs(up.x), 1.0f, 1e-5f);
  cl_Matrix3x4 placed;
  placed.Unit();
  // On the identity, the first index picks the vector and the second its component, so vx becomes
  // (1, 0.5, 0). The translation is held apart from the three vectors.
  placed.SetEntry(0, 1, 0.5f);
  EXPECT_FLOAT_EQ(placed.GetEntry(0, 1), 0.5f);
  placed.SetTranslation(cl_Vector3(1.0f, 2.0f, 3.0f));
  cl_Vector3 vx, vy, vz;
  placed.GetVectors(vx, vy, vz);
  EXPECT_EQ(vx, cl_Vector3(1.0f, 0.5f, 0.0f));
  EXPECT_EQ(placed.GetTranslation(), cl_Vector3(1.0f, 2.0f, 3.0f));
  cl_Matrix3x4 blend;
  blend.Unit();
  // The weighted matrix is added to what is already there, without scaling that down: 1 + 0.5 * 1
  // = 1.5.
  blend.AddWeighted(placed, 0.5f);
  EXPECT_FLOAT_EQ(blend.GetEntry(0, 0), 1.5f);
  cl_MemStream stream;
  placed.Save(stream);
  cl_MemStream source(stream.GetData(), stream.GetSize());
  cl_Matrix3x4 loaded;
  ASSERT_TRUE(loaded.Load(source));
  EXPECT_TRUE(loaded == placed);
  EXPECT_FALSE(loaded.Load(source)) << "nothing left";
}

}  // namespace
}  // namespace servicestest
