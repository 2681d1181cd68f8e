// A town's calendar and its events in the savegame: they round-trip through a world byte for
// byte, the records older builds wrote load as their versions say, and a damaged record fails
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "playcore/SimObject.h"
#include "services/MemStream.h"

namespace objtest {

// An event that writes its record as builds of an older class version did, or damaged, while
// `ms_Layout` asks for it; otherwise the event's own record. Every hand-made record carries
// reserved values (1, 2), (), (3), which nothing in the game fills.
class cl_OldSettlementEvent : public cl_SettlementEvent {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Layout {
    EN_OWN,
    EN_VERSION_1,
    EN_VERSION_2,
    EN_VERSION_3,
    EN_COUNT_PAST_THE_END,
    EN_COUNT_UNTAGGED,
    EN_TEXT_PAST_THE_END
  };
  char const* NameOfClass() const override { return "cl_OldSettlementEvent"; }
  char const* NameOfBaseClass() const override { return "cl_SettlementEvent"; }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    if (ms_Layout == EN_OWN) return cl_SettlementEvent::Save(stream);
    if (!cl_OrvelObject::Save(stream)) return false;
    // Version 1 kept values of its own, which no later build reads.
    if (ms_Layout == EN_VERSION_1) {
      stream << int32_t{77};
      return true;
    }
    GetDate().Save(stream);
    stream.WriteLinkID(GetSchedule());
    stream.WriteLinkID(GetCutscene());
    stream << GetCutsceneEvent();
    if (ms_Layout == EN_VERSION_2) {
      stream << yarvo::kernel::cl_String("Trial of the baker");  // 8-bit text
    } else if (ms_Layout == EN_TEXT_PAST_THE_END) {
      stream << int32_t{0x100000};  // units the record does not hold
      return true;
    } else {
      stream << GetText();
    }
    stream._LocalMapSaveSize(2);
    stream << int32_t{1} << int32_t{2};
    stream._LocalMapSaveSize(0);
    if (ms_Layout == EN_COUNT_PAST_THE_END) {
      stream._LocalMapSaveSize(0x0FFFFF);
    } else if (ms_Layout == EN_COUNT_UNTAGGED) {
      stream << int32_t{-1};
    } else {
      stream._LocalMapSaveSize(1);
    }
    stream << int32_t{3};
    return true;
  }
  static en_Layout ms_Layout;
};
YARVO_IMPLEMENT_CLASS(cl_OldSettlementEvent, cl_SettlementEvent, 0)
cl_OldSettlementEvent::en_Layout cl_OldSettlementEvent::ms_Layout = cl_OldSettlementEvent::EN_OWN;

// A calendar whose record ends after its last date while `ms_bCut` is set.
class cl_OldSettlementSchedule : public cl_SettlementSchedule {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldSettlementSchedule"; }
  char const* NameOfBaseClass() const override { return "cl_SettlementSchedule"; }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!ms_bCut) return cl_SettlementSchedule::Save(stream);
    if (!cl_OrvelObject::Save(stream)) return false;
    GetLastDate().Save(stream);
    return true;
  }
  static bool ms_bCut;
};
YARVO_IMPLEMENT_CLASS(cl_OldSettlementSchedule, cl_SettlementSchedule, 0)
bool cl_OldSettlementSchedule::ms_bCut = false;

namespace {

using t_Bytes = std::vector<unsigned char>;

constexpr unsigned kPlain =
    yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS;

// Sets a registered class version while it lives: streams record the version their classes had.
class cl_ClassVersion {
 public:
  cl_ClassVersion(yarvo::st_ObjectCreateStruct& cs, unsigned version)
      : m_CS(cs), m_Kept(cs.m_ClassVersion) {
    cs.m_ClassVersion = version;
  }
  ~cl_ClassVersion() { m_CS.m_ClassVersion = m_Kept; }

 private:
  yarvo::st_ObjectCreateStruct& m_CS;
  unsigned m_Kept;
};

// A town on the terrain, as the world's set-up places it, with its calendar; the clock at
// round 5, 03:30.
class SettlementScheduleSaveTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open("");
    m_spTerrain = AddTerrain();
    m_pTown = Make<cl_Settlement>("cl_Settlement");
    ASSERT_NE(m_pTown, nullptr);
    m_pTown->SetMoveArea(m_spTerrain, true);
    m_pSchedule = m_pTown->GetSchedule();
    m_spWorld->SetClock(cl_OrvelTime(5, 3, 30));
  }
  void TearDown() override {
    cl_OldSettlementEvent::ms_Layout = cl_OldSettlementEvent::EN_OWN;
    m_spTerrain = nullptr;
    ObjectWorldFixture::TearDown();
  }

  // An event of the calendar made as scripts make it, dated on the first free day at 09:00.
  template <class T = cl_SettlementEvent>
  T* AddEvent(char16_t const* text, cl_Cutscene* cutscene, char const* eventName,
              char const* className = "cl_SettlementEvent") {
    auto* event = yarvo::DynamicCast<T>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
    EXPECT_NE(event, nullptr);
    if (!event) return nullptr;
    m_pSchedule->AddChild(*event);
    event->SetSchedule(m_pSchedule);
    event->SetText(yarvo::kernel::cl_UnicodeString(text));
    event->SetCutscene(cutscene, eventName);
    EXPECT_TRUE(m_pSchedule->SetNextPossibleDate(event, 9, 8));
    return event;
  }

  // The town as the loaded world holds it.
  cl_Settlement* TownOf(yarvo::playcore::cl_SimWorld& world) const {
    return yarvo::DynamicCast<cl_Settlement>(
        static_cast<yarvo::cl_Root*>(world.GetObjectByID(m_pTown->GetID())));
  }

  cl_SmartPointer<yarvo::playcore::cl_SimObject> m_spTerrain;
  cl_Settlement* m_pTown = nullptr;
  cl_SettlementSchedule* m_pSchedule = nullptr;
};

// Save, load into a fresh world, save: the same bytes from the first save on; the loaded
// calendar holds its events in order with their dates, texts, cutscenes and links.
TEST_F(SettlementScheduleSaveTest, TheCalendarRoundTripsThroughAWorld) {
  auto* cutscene = Make<cl_Cutscene>("cl_Cutscene");
  ASSERT_NE(cutscene, nullptr);
  cl_SettlementEvent* trial = AddEvent(u"Trial of the baker", cutscene, "StartTrial");
  cl_SettlementEvent* feast = AddEvent(u"Feast", nullptr, "");
  ASSERT_NE(trial, nullptr);
  ASSERT_NE(feast, nullptr);
  ASSERT_EQ(trial->GetDate().GetTotal(), cl_OrvelTime(6, 9, 0).GetTotal());
  ASSERT_EQ(feast->GetDate().GetTotal(), cl_OrvelTime(7, 9, 0).GetTotal());

  t_Bytes const original = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(original, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*again), original);

  cl_Settlement* town = TownOf(*again);
  ASSERT_NE(town, nullptr);
  cl_SettlementSchedule* schedule = town->GetSchedule();
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(schedule->GetSettlement(), town);
  EXPECT_EQ(schedule->GetNextDate().GetTotal(), cl_OrvelTime(6, 9, 0).GetTotal());
  EXPECT_EQ(schedule->GetLastDate().GetTotal(), cl_OrvelTime(7, 9, 0).GetTotal());
  ASSERT_EQ(schedule->GetNumEvents(), 2);
  cl_SettlementEvent* first = schedule->GetEvent(0);
  cl_SettlementEvent* second = schedule->GetEvent(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetDate().GetTotal(), trial->GetDate().GetTotal());
  EXPECT_TRUE(schedule->GetEventText(0) == u"Trial of the baker");
  EXPECT_EQ(first->GetCutsceneEvent(), "StartTrial");
  ASSERT_NE(first->GetCutscene(), nullptr);
  EXPECT_EQ(first->GetCutscene()->GetID(), cutscene->GetID());
  EXPECT_EQ(first->GetSchedule(), schedule);
  EXPECT_EQ(second->GetDate().GetTotal(), feast->GetDate().GetTotal());
  EXPECT_TRUE(schedule->GetEventText(1) == u"Feast");
  EXPECT_EQ(second->GetCutscene(), nullptr);
  again->Exit();
}

// A calendar's record may name its town as the calendar's own settlement (the game object's
// link), and the town holds its calendar: when the world ends, neither keeps the other alive.
TEST_F(SettlementScheduleSaveTest, ATownAndACalendarThatNamesItAreFreedWhenTheWorldEnds) {
  static_cast<cl_OrvelObject*>(m_pSchedule)->SetSettlement(m_pTown);
  t_Bytes const bytes = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
  ASSERT_TRUE(loaded);
  yarvo::cl_WeakPointer<cl_Settlement> town = TownOf(*again);
  ASSERT_NE(town.Get(), nullptr);
  yarvo::cl_WeakPointer<cl_SettlementSchedule> schedule = town->GetSchedule();
  ASSERT_NE(schedule.Get(), nullptr);
  ASSERT_EQ(static_cast<cl_OrvelObject const*>(schedule.Get())->GetSettlement(), town.Get());
  again->Exit();
  again = nullptr;
  EXPECT_EQ(town.Get(), nullptr);
  EXPECT_EQ(schedule.Get(), nullptr);
}

// Event records of every older version, and the current one with reserved values: what each
// held loads, the rest keeps its default; the reserved values are kept and written again.
TEST_F(SettlementScheduleSaveTest, OlderEventRecordsLoadAsTheirVersionsWrote) {
  struct st_Case {
    char const* what;
    unsigned version;
    cl_OldSettlementEvent::en_Layout layout;
    bool read;  // anything read at all
    bool text;  // the text kept
  } const cases[] = {
      {"version 0: nothing read", 0, cl_OldSettlementEvent::EN_VERSION_1, false, false},
      {"version 1: nothing read", 1, cl_OldSettlementEvent::EN_VERSION_1, false, false},
      {"version 2: the 8-bit text is read and dropped", 2, cl_OldSettlementEvent::EN_VERSION_2,
       true, false},
      {"version 3", 3, cl_OldSettlementEvent::EN_VERSION_3, true, true},
  };
  auto* cutscene = Make<cl_Cutscene>("cl_Cutscene");
  ASSERT_NE(cutscene, nullptr);
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    m_pSchedule->RemoveAllChilds();
    auto* event = AddEvent<cl_OldSettlementEvent>(u"Trial of the baker", cutscene, "StartTrial",
                                                  "cl_OldSettlementEvent");
    ASSERT_NE(event, nullptr);
    t_Bytes bytes;
    {
      cl_ClassVersion const as(cl_SettlementEvent::m_cs, c.version);
      cl_OldSettlementEvent::ms_Layout = c.layout;
      bytes = worldsave::SaveWorld(*m_spWorld, kPlain);
      cl_OldSettlementEvent::ms_Layout = cl_OldSettlementEvent::EN_OWN;
    }
    bool loaded = false;
    cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
    ASSERT_TRUE(loaded);
    auto* copy = yarvo::DynamicCast<cl_SettlementEvent>(
        static_cast<yarvo::cl_Root*>(again->GetObjectByID(event->GetID())));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDate().GetTotal(), c.read ? cl_OrvelTime(6, 9, 0).GetTotal() : 0);
    EXPECT_EQ(copy->GetCutsceneEvent(), c.read ? "StartTrial" : "");
    EXPECT_EQ(copy->GetCutscene() != nullptr, c.read);
    EXPECT_TRUE(copy->GetText() == (c.text ? u"Trial of the baker" : u""));

    // Written again in the current layout, the reserved values the record held come along.
    t_Bytes const plain = worldsave::SaveWorld(*again, kPlain);
    t_Bytes const reserved = {0x02, 0x00, 0x00, 0xCA, 0x01, 0x00, 0x00, 0x00,
                              0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCA,
                              0x01, 0x00, 0x00, 0xCA, 0x03, 0x00, 0x00, 0x00};
    EXPECT_EQ(
        std::search(plain.begin(), plain.end(), reserved.begin(), reserved.end()) != plain.end(),
        c.read);
    again->Exit();
  }
}

// A reserved count that the bytes cannot hold or that is no count, or a text longer than the
// record: the event's load fails, and nothing of it is taken.
TEST_F(SettlementScheduleSaveTest, ADamagedEventRecordFailsWhole) {
  for (auto layout :
       {cl_OldSettlementEvent::EN_COUNT_PAST_THE_END, cl_OldSettlementEvent::EN_COUNT_UNTAGGED,
        cl_OldSettlementEvent::EN_TEXT_PAST_THE_END}) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    m_pSchedule->RemoveAllChilds();
    auto* event =
        AddEvent<cl_OldSettlementEvent>(u"Trial", nullptr, "StartTrial", "cl_OldSettlementEvent");
    ASSERT_NE(event, nullptr);
    cl_OldSettlementEvent::ms_Layout = layout;
    t_Bytes const bytes = worldsave::SaveWorld(*m_spWorld, kPlain);
    cl_OldSettlementEvent::ms_Layout = cl_OldSettlementEvent::EN_OWN;
    bool loaded = true;
    cl_SmartPointer<yarvo::playcore::cl_SimWorld> broken = worldsave::LoadWorld(bytes, &loaded);
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(loaded);
    auto* copy = yarvo::DynamicCast<cl_SettlementEvent>(
        static_cast<yarvo::cl_Root*>(broken->GetObjectByID(event->GetID())));
    if (copy) {
      EXPECT_EQ(copy->GetDate().GetTotal(), 0);
      EXPECT_EQ(copy->GetCutsceneEvent(), "");
      EXPECT_TRUE(copy->GetText() == u"");
    }
    broken->Exit();
  }
}

// The calendar's record read as the versions say: from world 23 and calendar 2 on its dates
// and town (the town is linked in a world: see the round trip); from older worlds or calendars
// nothing at all, not even the game object's record. A record that ends within its dates fails
// whole.
TEST_F(SettlementScheduleSaveTest, OlderCalendarRecordsReadNothingAndADamagedOneFailsWhole) {
  cl_SmartPointer<cl_OldSettlementSchedule> calendar = new cl_OldSettlementSchedule();
  calendar->SetName("Calendar");
  calendar->Init(m_pTown);
  cl_SmartPointer<cl_SettlementEvent> event = new cl_SettlementEvent();
  calendar->AddChild(*event);
  ASSERT_TRUE(calendar->SetNextPossibleDate(event, 9, 8));
  // The calendar alone with what it links, as a savegame holds it.
  auto save = [&](unsigned version) {
    cl_ClassVersion const as(cl_SettlementSchedule::m_cs, version);
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kPlain);
    out.AddSerializeable(*calendar);
    yarvo::services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  };
  auto load = [](t_Bytes const& bytes, unsigned worldVersion,
                 bool& ok) -> cl_SmartPointer<cl_SettlementSchedule> {
    cl_ClassVersion const world(cl_OrvelWorld::m_cs, worldVersion);
    yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    yarvo::kernel::cl_SerializeStream in;
    ok = in.Load(source);
    return in.GetSerializeableCnt() > 0
               ? yarvo::DynamicCast<cl_SettlementSchedule>(in.GetSerializeable(0))
               : nullptr;
  };
  struct st_Case {
    char const* what;
    unsigned version;
    unsigned world;
    bool read;
  } const cases[] = {
      {"calendar 2 in world 23", 2, 23, true},
      {"calendar 2 in world 22", 2, 22, false},
      {"calendar 1 in world 23", 1, 23, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = false;
    cl_SmartPointer<cl_SettlementSchedule> copy = load(save(c.version), c.world, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNextDate().GetTotal(), c.read ? event->GetDate().GetTotal() : 0);
    EXPECT_EQ(copy->GetLastDate().GetTotal(), c.read ? event->GetDate().GetTotal() : 0);
    EXPECT_EQ(copy->GetName() && std::string(copy->GetName()) == "Calendar", c.read);
    cl_SmartPointer<yarvo::kernel::cl_CoreNode> town = copy->GetSettlement();
    if (town) town->RemoveAllChilds();  // the town and its calendar hold each other
    copy->RemoveAllChilds();
  }

  // A record that ends within its next date: the calendar is not made.
  cl_OldSettlementSchedule::ms_bCut = true;
  t_Bytes const cut = save(2);
  cl_OldSettlementSchedule::ms_bCut = false;
  bool ok = true;
  EXPECT_EQ(load(cut, 23, ok), nullptr);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace objtest
