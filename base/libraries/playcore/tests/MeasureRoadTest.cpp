// Measures on their road with real scripts: the definition from "Measures", Init, Run and
// CleanUp by driver, the default script, Restart, Stop, Kill, exceptions and deaths.
#include "MeasureRoadFixture.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/SimCommands.h"
#include "kernel/Ascii.h"
#include "services/Log.h"

namespace roadtest {

YARVO_IMPLEMENT_CLASS(cl_Walker, cl_MeasureSimObject, 0)

namespace {

using yarvo::services::cl_LogCapture;

bool Logged(cl_LogCapture const& capture, char const* text) {
  for (auto level : {yarvo::services::EN_LOG_LEVEL_ERROR, yarvo::services::EN_LOG_LEVEL_WARNING,
                     yarvo::services::EN_LOG_LEVEL_INFO, yarvo::services::EN_LOG_LEVEL_DEBUG}) {
    if (capture.Contains(level, text)) return true;
  }
  return false;
}

// A data pack of its own: the columns of "Measures" and the rows given.
std::string MeasuresWith(char const* rows) {
  return std::string(R"(
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT, classscript TEXT, type INTEGER,
  runtype INTEGER, interruptvalue INTEGER, icon_path TEXT, panel TEXT, panelparam TEXT, guiorder INTEGER,
  basexp INTEGER, notargetattach INTEGER);
)") + rows;
}

TEST_F(RoadFixture, DefinitionFromTheMeasuresTable) {
  struct {
    int id;
    char const* script;
    char const* classScript;
    char const* caption;
    int runtype;
    bool hasRun;
    bool noTargetAttach;
  } const cases[] = {
      // "\" becomes "/"; Run comes from the class script.
      {1, "Measures/Test/NoRun.lua", "Measures/Test/Road.lua", "@L_MEASURE_Road_NAME_+0", 0, true,
       false},
      // An item's label key drops the "It_" prefix.
      {2, "Measures/Test/Road.lua", "Measures/", "@L_ITEM_Apple_NAME_+0", 1, true, false},
      // A two-letter item name has an empty key, not a read past its end; a class script name
      // under two characters is none.
      {3, "Measures/Test/NoRun.lua", "", "@L_ITEM__NAME_+0", 0, false, true},
  };
  for (auto const& c : cases) {
    cl_SmartPointer<cl_Measure> measure = Make(c.id);
    EXPECT_EQ(measure->GetEntryId(), c.id);
    EXPECT_STREQ(measure->GetScriptName().GetBuffer(), c.script) << c.id;
    EXPECT_STREQ(
        measure->GetClassScriptName().GetBuffer() ? measure->GetClassScriptName().GetBuffer() : "",
        c.classScript)
        << c.id;
    EXPECT_STREQ(measure->GetCaption().GetBuffer(), c.caption) << c.id;
    EXPECT_EQ(measure->GetRuntype(), c.runtype) << c.id;
    EXPECT_TRUE(measure->HasInit()) << c.id;
    EXPECT_EQ(measure->HasRun(), c.hasRun) << c.id;
    EXPECT_EQ(measure->HasNoTargetAttach(), c.noTargetAttach) << c.id;
    EXPECT_EQ(measure->GetCurrentState(), EN_MEASURE_STATE_READY);
    EXPECT_STREQ(measure->GetName(), measure->GetMeasureName().GetBuffer());
  }
  cl_SmartPointer<cl_Measure> road = Make(1);
  EXPECT_EQ(road->GetInterruptValue(), 10);
  EXPECT_STREQ(road->GetIconPath().GetBuffer(), "road.tga");
  EXPECT_EQ(road->GetDataFloat("BaseXP"), 7.0f);

  // A missing name or record leaves the measure as it was.
  cl_SmartPointer<cl_Measure> none = new cl_Measure();
  EXPECT_FALSE(none->Init("Nowhere"));
  EXPECT_FALSE(none->InitByDatabaseID(99));
  EXPECT_EQ(none->GetCurrentState(), EN_MEASURE_STATE_IDLE);
  EXPECT_EQ(none->GetEntryId(), -1);
}

TEST_F(RoadFixture, DefinitionFromScriptsAlone) {
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  EXPECT_TRUE(measure->Init("Test/NoRun.lua", "Test/Road.lua", 3));
  EXPECT_STREQ(measure->GetMeasureName().GetBuffer(), "Measures/Test/NoRun.lua");
  EXPECT_STREQ(measure->GetValueString("Caption"), "Ingame");
  EXPECT_TRUE(measure->HasRun());
  EXPECT_EQ(measure->GetInterruptValue(), 3);
  EXPECT_FALSE(cl_SmartPointer<cl_Measure>(new cl_Measure())->Init("Test/Missing.lua", nullptr, 0));

  cl_SmartPointer<cl_Measure> small = new cl_Measure();
  EXPECT_TRUE(small->InitSmall("Test\\NoRun.lua", "Small", 1));  // no Run, but a CleanUp
  EXPECT_FALSE(small->HasRun());
  EXPECT_STREQ(small->GetScriptName().GetBuffer(), "Measures/Test/NoRun.lua");
  EXPECT_EQ(small->GetRuntype(), 1);
  EXPECT_FALSE(
      cl_SmartPointer<cl_Measure>(new cl_Measure())->InitSmall("Test/Missing.lua", "Small", 1));
}

// Every idle character makes a measure from its row each game minute, so rows are read once and
// kept: a database made anew, a row of another table and a run-time table's changed cell must
// each be seen all the same.
TEST_F(RoadFixture, TheDefinitionFollowsTheTableItIsReadFrom) {
  using yarvo::services::cl_Database;
  using yarvo::services::cl_Table;
  EXPECT_STREQ(Make(1)->GetScriptName().GetBuffer(), "Measures/Test/NoRun.lua");
  EXPECT_STREQ(Make(1)->GetCaption().GetBuffer(), "@L_MEASURE_Road_NAME_+0");

  // The data pack loaded again, with row 1 changed; the old database lives on.
  cl_SmartPointer<cl_Database> const before = cl_Database::GetInstance();
  Close();
  DropDatabase();
  Open(MeasuresWith("INSERT INTO Measures VALUES "
                    "(1, 'It_Pear', 'Test/Road.lua', NULL, 12, 1, 4, NULL, NULL, NULL, 1, 3, 1);")
           .c_str());
  cl_SmartPointer<cl_Measure> const reloaded = Make(1);
  EXPECT_STREQ(reloaded->GetScriptName().GetBuffer(), "Measures/Test/Road.lua");
  EXPECT_STREQ(reloaded->GetCaption().GetBuffer(), "@L_ITEM_Pear_NAME_+0");
  EXPECT_EQ(reloaded->GetInterruptValue(), 4);
  EXPECT_EQ(reloaded->GetRuntype(), 1);
  EXPECT_TRUE(reloaded->HasNoTargetAttach());
  EXPECT_EQ(reloaded->GetDataFloat("BaseXP"), 3.0f);
  EXPECT_TRUE(reloaded->GetIconPath().IsEmpty());

  // A row of the old table, handed over directly, reads as that row, and the new one's rows
  // are still those of the new table after it.
  cl_SmartPointer<cl_Measure> const old = new cl_Measure();
  ASSERT_TRUE(old->Init(before->GetTable("Measures")->GetRecord(1)));
  EXPECT_STREQ(old->GetScriptName().GetBuffer(), "Measures/Test/NoRun.lua");
  EXPECT_STREQ(old->GetIconPath().GetBuffer(), "road.tga");
  EXPECT_STREQ(Make(1)->GetScriptName().GetBuffer(), "Measures/Test/Road.lua");

  // A run-time "Measures": each cell set is seen by the next measure made.
  Close();
  DropDatabase();
  Open("CREATE TABLE Other (id INTEGER PRIMARY KEY);");
  cl_Table* table = cl_Database::GetInstance()->CreateTable("Measures");
  ASSERT_TRUE(table);
  int const name = table->AddColumn("name", yarvo::services::EN_COLUMN_TEXT, -1, 0);
  int const script = table->AddColumn("script", yarvo::services::EN_COLUMN_TEXT, -1, 0);
  yarvo::services::cl_Record* row = table->AddRecord();
  ASSERT_TRUE(row);
  for (char const* file : {"Test/Road.lua", "Test/NoRun.lua"}) {
    ASSERT_TRUE(table->SetRecordEntry(row, name, file));
    ASSERT_TRUE(table->SetRecordEntry(row, script, file));
    cl_SmartPointer<cl_Measure> const measure = Make(row->GetID());
    EXPECT_STREQ(measure->GetScriptName().GetBuffer(), (std::string("Measures/") + file).c_str());
    EXPECT_STREQ(measure->GetMeasureName().GetBuffer(), file);
  }
}

// A kept row's definition is not copied into a scratch definition, but an Init takes the object
// IDs that scratch's strings took all the same: whatever is made after it carries the same ID
// whether the row was kept or read again (a row without a name, whose reading makes no string).
TEST_F(RoadFixture, AnInitTakesTheSameObjectIDsWhetherItsRowIsKeptOrRead) {
  auto const taken = [](cl_Measure& measure, int id) {
    uint32_t const before = yarvo::cl_Root::CreateOID();
    EXPECT_TRUE(measure.InitByDatabaseID(id)) << id;
    return yarvo::cl_Root::CreateOID() - before;
  };
  Close();
  DropDatabase();
  Open(MeasuresWith("INSERT INTO Measures VALUES "
                    "(1, NULL, 'Test/Road.lua', NULL, 1, 0, 5, NULL, NULL, NULL, 1, 0, 0);")
           .c_str());
  Make(1);  // the row kept, the script's chunk loaded
  cl_SmartPointer<cl_Measure> const kept = new cl_Measure();
  uint32_t const fromKept = taken(*kept, 1);

  // A run-time table's row is read into the scratch definition at every Init.
  Close();
  DropDatabase();
  Open("CREATE TABLE Other (id INTEGER PRIMARY KEY);");
  yarvo::services::cl_Table* table =
      yarvo::services::cl_Database::GetInstance()->CreateTable("Measures");
  ASSERT_TRUE(table);
  int const script = table->AddColumn("script", yarvo::services::EN_COLUMN_TEXT, -1, 0);
  yarvo::services::cl_Record* row = table->AddRecord();
  ASSERT_TRUE(row);
  ASSERT_TRUE(table->SetRecordEntry(row, script, "Test/Road.lua"));
  Make(row->GetID());
  cl_SmartPointer<cl_Measure> const read = new cl_Measure();
  EXPECT_EQ(taken(*read, row->GetID()), fromKept);
  EXPECT_STREQ(read->GetScriptName().GetBuffer(), kept->GetScriptName().GetBuffer());
}

// The road by driver, step by step: what the scripts noted and the state after the start and
// after each frame.
TEST_F(RoadFixture, StepsByDriver) {
  struct st_Step {
    char const* trace;
    EN_MEASURE_STATE state;
  };
  struct {
    char const* what;
    int id;
    EN_MEASURE_DRIVER driver;
    bool initResult;
    std::vector<st_Step> steps;  // after the start, then after each frame
  } const cases[] = {
      {"computer: Init at once, Run (from the class script) in the next frame",
       1,
       EN_MEASURE_DRIVER_AI,
       true,
       {{"NoRun.Init;", EN_MEASURE_STATE_RUN},
        {"NoRun.Init;Run;NoRun.CleanUp;", EN_MEASURE_STATE_IDLE}}},
      {"player: Init waits for its frame; the default script's Run",
       4,
       EN_MEASURE_DRIVER_GUI,
       true,
       {{"", EN_MEASURE_STATE_INIT},
        {"NoRun.Init;", EN_MEASURE_STATE_RUN},
        {"NoRun.Init;NoRun.CleanUp;", EN_MEASURE_STATE_IDLE}}},
      {"Init returning false stops the measure",
       2,
       EN_MEASURE_DRIVER_AI,
       false,
       {{"Init;CleanUp;", EN_MEASURE_STATE_IDLE}, {"Init;CleanUp;", EN_MEASURE_STATE_IDLE}}},
      {"state: straight to Run",
       2,
       EN_MEASURE_DRIVER_STATE,
       true,
       {{"", EN_MEASURE_STATE_RUN}, {"Run;CleanUp;", EN_MEASURE_STATE_IDLE}}},
      {"player, destination to choose: InitTarget first",
       8,
       EN_MEASURE_DRIVER_GUI,
       true,
       {{"", EN_MEASURE_STATE_SELECTTARGET},
        {"InitTarget;", EN_MEASURE_STATE_INIT},
        {"InitTarget;Init;", EN_MEASURE_STATE_RUN},
        {"InitTarget;Init;Run;CleanUp;", EN_MEASURE_STATE_IDLE}}},
  };
  for (auto const& c : cases) {
    RunLua(c.initResult ? "simtrace = '' road_init_result = nil"
                        : "simtrace = '' road_init_result = false");
    cl_SmartPointer<cl_Measure> measure = Make(c.id);
    ASSERT_TRUE(m_spWalker->StartMeasure(*measure, nullptr, -1, c.driver, nullptr, false))
        << c.what;
    for (size_t step = 0; step < c.steps.size(); ++step) {
      if (step > 0) Frame();
      EXPECT_EQ(Trace(), c.steps[step].trace) << c.what << ", step " << step;
      EXPECT_EQ(measure->GetCurrentState(), c.steps[step].state) << c.what << ", step " << step;
    }
    // The measure ended and told its object.
    EXPECT_FALSE(measure->IsStarted()) << c.what;
    EXPECT_EQ(m_spWalker->GetCurrentMeasure(), nullptr) << c.what;
    EXPECT_EQ(m_spWalker->GetInitMeasure(), nullptr) << c.what;
  }
}

TEST_F(RoadFixture, SlotsAndTheDefaultScriptOnTheWay) {
  cl_SmartPointer<cl_Measure> computer = Make(1);
  ASSERT_TRUE(
      m_spWalker->StartMeasure(*computer, nullptr, -1, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_EQ(m_spWalker->GetCurrentMeasure(), computer.Get());
  EXPECT_EQ(m_spWalker->m_Started, 1);
  EXPECT_EQ(computer->GetAlias("Owner"), m_spWalker.Get());
  Frame();

  cl_SmartPointer<cl_Measure> player = Make(4);
  ASSERT_TRUE(
      m_spWalker->StartMeasure(*player, nullptr, -1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  EXPECT_EQ(m_spWalker->GetInitMeasure(), player.Get());
  ASSERT_NE(m_spWalker->GetInitScript(), nullptr);
  Frame();  // Init has ended: the walker makes the measure current and Run starts
  EXPECT_EQ(m_spWalker->GetCurrentMeasure(), player.Get());
  EXPECT_EQ(m_spWalker->GetInitMeasure(), nullptr);
  ASSERT_NE(m_spWalker->GetCurrentScript(), nullptr);
  EXPECT_TRUE(yarvo::kernel::EqualsNoCase(m_spWalker->GetCurrentScript()->GetFile().GetBuffer(),
                                          "scripts/Measures/ms_Default.lua"));
}

TEST_F(RoadFixture, StartFunctionRunsAtOnceAndGivesItsValue) {
  cl_SmartPointer<cl_Measure> measure = Make(2);
  ASSERT_TRUE(measure->Start(*m_spWalker, nullptr, EN_MEASURE_DRIVER_STATE, "Greet"));
  yarvo::services::cl_Variant value;
  ASSERT_TRUE(measure->GetReturnValue(value));
  double number = 0;
  EXPECT_TRUE(value.GetDouble(number));
  EXPECT_EQ(number, 7.0);
  // The start function was the measure's one running script: its end stopped the measure.
  EXPECT_EQ(Trace(), "Greet;CleanUp;");
  EXPECT_FALSE(cl_SmartPointer<cl_Measure>(Make(2))->Start(*m_spWalker, nullptr,
                                                           EN_MEASURE_DRIVER_STATE, "Nope"));
}

TEST_F(RoadFixture, RestartKeepsTheHolderAndGoesStraightToRun) {
  cl_SmartPointer<cl_Measure> measure = Make(8);
  measure->SetDataString("Note", "kept");
  ASSERT_TRUE(measure->Restart(*m_spWalker, EN_MEASURE_DRIVER_AI, "not used"));
  EXPECT_EQ(measure->GetCurrentState(), EN_MEASURE_STATE_RUN);
  EXPECT_EQ(measure->GetDriver(), EN_MEASURE_DRIVER_AI);
  EXPECT_STREQ(measure->GetDataString("Note"), "kept");
  cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.5f);
  EXPECT_EQ(Trace(), "Run;");  // no InitTarget, no Init
}

TEST_F(RoadFixture, AGivenTargetIsTheDestination) {
  cl_SmartPointer<cl_Walker> other = new cl_Walker();
  other->SetName("other");
  ASSERT_TRUE(other->Init(m_spWorld, nullptr));
  m_spWorld->AttachObject(*other);

  // A given target becomes "Destination".
  cl_SmartPointer<cl_Measure> given = Make(8);
  ASSERT_TRUE(m_spWalker->StartMeasure(*given, other, -1, EN_MEASURE_DRIVER_AI, nullptr, false));
  EXPECT_EQ(given->GetAlias("Destination"), other.Get());
  EXPECT_EQ(Trace(), "Init;");

  // Without one, the holder gets what the selection needs before InitTarget runs.
  cl_SmartPointer<cl_Measure> chosen = Make(8);
  ASSERT_TRUE(other->StartMeasure(*chosen, nullptr, -1, EN_MEASURE_DRIVER_GUI, nullptr, false));
  EXPECT_EQ(chosen->GetCurrentState(), EN_MEASURE_STATE_SELECTTARGET);
  EXPECT_STREQ(chosen->GetDataString("TargetFlag"), "Sim");
  EXPECT_STREQ(chosen->GetDataString("TargetFilterID"), "0");
  EXPECT_STREQ(chosen->GetDataString("PanelName"), "");
}

TEST_F(RoadFixture, StopAndKill) {
  // Not started: nothing runs.
  cl_SmartPointer<cl_Measure> idle = Make(2);
  EXPECT_TRUE(idle->Stop());
  EXPECT_EQ(Trace(), "");
  EXPECT_EQ(idle->GetCurrentState(), EN_MEASURE_STATE_READY);

  // Inside "OnInterrupt" a stop does nothing; afterwards it runs CleanUp.
  cl_SmartPointer<cl_Measure> measure = Make(2);
  ASSERT_TRUE(
      m_spWalker->StartMeasure(*measure, nullptr, -1, EN_MEASURE_DRIVER_AI, nullptr, false));
  cl_SmartPointer<cl_MeasureException> interrupt = new cl_MeasureException("Interrupt");
  EXPECT_TRUE(measure->ProcessSimEvent(interrupt));
  EXPECT_EQ(Trace(), "Init;OnInterrupt;");
  EXPECT_TRUE(measure->IsStarted());
  EXPECT_EQ(measure->GetCurrentState(), EN_MEASURE_STATE_RUN);
  EXPECT_TRUE(measure->Stop());
  EXPECT_EQ(Trace(), "Init;OnInterrupt;CleanUp;");
  EXPECT_EQ(measure->GetCurrentState(), EN_MEASURE_STATE_IDLE);

  // Kill stops the scripts and runs no CleanUp.
  RunLua("simtrace = ''");
  cl_SmartPointer<cl_Measure> sleeper = Make(5);
  ASSERT_TRUE(
      m_spWalker->StartMeasure(*sleeper, nullptr, -1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  Frame();
  EXPECT_EQ(Trace(), "Sleep.Run;Sleep.nap;");
  cl_SmartPointer<cl_LuaScript> run = m_spWalker->GetCurrentScript();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(sleeper->Kill());
  EXPECT_EQ(run->GetState(), i_Script::EN_SCRIPT_STOPPED);
  EXPECT_EQ(sleeper->GetCurrentState(), EN_MEASURE_STATE_RUN);
  EXPECT_TRUE(sleeper->IsStarted());
  EXPECT_EQ(Trace(), "Sleep.Run;Sleep.nap;");
}

// The end of a measure reaches every object its aliases name once, however many there are,
// and only those.
TEST_F(RoadFixture, TheEndReachesEveryAliasedObjectOnce) {
  cl_SmartPointer<cl_Measure> measure = Make(2);
  ASSERT_TRUE(
      m_spWalker->StartMeasure(*measure, nullptr, -1, EN_MEASURE_DRIVER_AI, nullptr, false));
  std::vector<cl_SmartPointer<cl_Walker>> named;
  for (int i = 0; i < 11; ++i) {
    named.emplace_back(new cl_Walker());
    named.back()->ReplaceCurrentMeasure(*measure);
    measure->AddAlias(("Named" + std::to_string(i)).c_str(), named.back());
  }
  measure->AddAlias("Again", named[9]);
  measure->AddAlias("World", m_spWorld);
  cl_SmartPointer<cl_Walker> unnamed = new cl_Walker();
  unnamed->ReplaceCurrentMeasure(*measure);

  EXPECT_TRUE(measure->Stop());
  EXPECT_EQ(measure->GetCurrentState(), EN_MEASURE_STATE_IDLE);
  for (size_t i = 0; i < named.size(); ++i) {
    EXPECT_EQ(named[i]->GetCurrentMeasure(), nullptr) << i;
  }
  EXPECT_EQ(unnamed->GetCurrentMeasure(), measure.Get());
  // Nothing the end gathered is held beyond it.
  for (size_t i = 0; i < named.size(); ++i) {
    EXPECT_EQ(named[i]->GetRefCnt(), 1) << i;
  }
}

TEST_F(RoadFixture, ExceptionsAndDeathsFindTheirHandlers) {
  cl_LogCapture capture;
  cl_SmartPointer<cl_Measure> measure = Make(2);
  ASSERT_TRUE(
      m_spWalker->StartMeasure(*measure, nullptr, -1, EN_MEASURE_DRIVER_AI, nullptr, false));
  RunLua("simtrace = ''");
  struct {
    char const* exception;
    char const* alias;
    char const* trace;  // what the measure's own script noted
    char const* log;    // what the default script logged, or null
  } const cases[] = {
      {"Rejected", "Bob", "OnRejected Bob;", nullptr},
      // No "OnCustom" anywhere: "OnException" of the default script.
      {"Custom", "Bob", "", "exception without a handler (Bob)"},
      // A death handler missing everywhere: the default "OnDeath".
      {"Death", "", "", "death without a handler ()"},
      {"DeathByFire", "Ann", "", "death without a handler (Ann)"},
  };
  for (auto const& c : cases) {
    capture.Clear();
    RunLua("simtrace = ''");
    cl_SmartPointer<cl_MeasureException> event = new cl_MeasureException(c.exception);
    event->SetAlias(c.alias);
    EXPECT_TRUE(measure->ProcessSimEvent(event)) << c.exception;
    EXPECT_EQ(Trace(), c.trace) << c.exception;
    if (c.log) {
      EXPECT_TRUE(Logged(capture, c.log)) << c.exception;
    }
  }
  // Other events and null are passed over.
  EXPECT_TRUE(measure->ProcessSimEvent(nullptr));
  EXPECT_TRUE(measure->ProcessSimEvent(cl_SmartPointer<i_SimEvent>(new cl_SimException())));

  // A dead object is handled under the alias the measure knows it by.
  cl_SmartPointer<cl_Walker> friendly = new cl_Walker();
  cl_SmartPointer<cl_Walker> stranger = new cl_Walker();
  measure->AddAlias("Friend", friendly);
  RunLua("simtrace = ''");
  capture.Clear();
  measure->NotifyObjectDead(*friendly);
  EXPECT_EQ(Trace(), "OnDeath_Friend Friend;");
  measure->NotifyObjectDead(*stranger);
  EXPECT_TRUE(Logged(capture, "death without a handler ()"));
}

TEST_F(RoadFixture, MessagesWakeTheFirstScriptThatAccepts) {
  cl_SmartPointer<cl_Measure> measure = Make(6);
  ASSERT_TRUE(
      m_spWalker->StartMeasure(*measure, nullptr, -1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  Frame();
  cl_LuaScript* run = m_spWalker->GetCurrentScript();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->GetState(), i_Script::EN_SCRIPT_WAITING);
  // The object's identifier is appended to the message.
  measure->SignalMessage("WaitFor", m_spWalker);
  EXPECT_EQ(run->GetState(), i_Script::EN_SCRIPT_WAITING);
  measure->SignalMessage("WaitForTask", nullptr);
  EXPECT_EQ(run->GetState(), i_Script::EN_SCRIPT_SIGNALED);
  measure->NotifyAnimationEnd(nullptr);
}

}  // namespace
}  // namespace roadtest
