// The world's cutscenes in the savegame: the manager and its cutscenes round-trip through a world
// byte for byte, funerals do not survive a load, the records older builds wrote load as their
// versions say, and a damaged record fails whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimsFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"

namespace simfixture {

// A cutscene that writes its record as builds of an older class version did, or damaged, while
// `ms_Layout` asks for it; otherwise its own record.
class cl_OldCutscene : public cl_Cutscene {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Layout {
    EN_OWN,
    EN_VERSION_2,
    EN_VERSION_3,
    EN_VERSION_4,
    EN_VERSION_5,
    EN_VERSION_6,
    EN_COUNT_PAST_THE_END
  };
  char const* NameOfClass() const override { return "cl_OldCutscene"; }
  char const* NameOfBaseClass() const override { return "cl_Cutscene"; }
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (ms_Layout == EN_OWN) return cl_Cutscene::Save(stream);
    if (!cl_OrvelObject::Save(stream)) return false;
    stream << GetScriptFile() << kernel::cl_String(GetName()) << kernel::cl_String("Cutscenes");
    stream << 5u;  // the input counter
    if (ms_Layout == EN_COUNT_PAST_THE_END) {
      stream << 0x0FFFFFu;  // waiters the record does not hold
      return true;
    }
    stream << 1u;  // one waiter: no script, receiver 3
    stream.WriteLinkID(nullptr);
    stream << 3u;
    stream << 0u;  // no started script
    if (ms_Layout == EN_VERSION_2) return true;
    stream.WriteLinkID(nullptr);  // the camera
    if (ms_Layout == EN_VERSION_3) return true;
    if (ms_Layout == EN_VERSION_4) {
      // The sims themselves, and nothing after them.
      stream << 1u;
      stream.WriteLinkID(ms_pSim);
      return true;
    }
    stream << 1u << static_cast<int32_t>(ms_pSim->GetID());  // the participants by identifier
    if (ms_Layout == EN_VERSION_6) stream << 1.5f;           // the measure lock
    return true;
  }
  static en_Layout ms_Layout;
  static cl_Sim* ms_pSim;
};
YARVO_IMPLEMENT_CLASS(cl_OldCutscene, cl_Cutscene, 0)
cl_OldCutscene::en_Layout cl_OldCutscene::ms_Layout = cl_OldCutscene::EN_OWN;
cl_Sim* cl_OldCutscene::ms_pSim = nullptr;

namespace {

using t_Bytes = std::vector<unsigned char>;

// Sets a registered class version while it lives: streams record the version their classes had.
class cl_CutsceneClassVersion {
 public:
  cl_CutsceneClassVersion(st_ObjectCreateStruct& cs, unsigned version)
      : m_CS(cs), m_Kept(cs.m_ClassVersion) {
    cs.m_ClassVersion = version;
  }
  ~cl_CutsceneClassVersion() { m_CS.m_ClassVersion = m_Kept; }

 private:
  st_ObjectCreateStruct& m_CS;
  unsigned m_Kept;
};

class CutsceneSaveTest : public SimFixture {
 protected:
  void TearDown() override {
    cl_OldCutscene::ms_Layout = cl_OldCutscene::EN_OWN;
    cl_OldCutscene::ms_pSim = nullptr;
    SimFixture::TearDown();
  }
  static cl_Cutscene* Named(cl_CutsceneMgr& manager, char const* name) {
    for (int i = 0; i < manager.GetChildCnt(); ++i) {
      auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(manager.GetChildAt(i));
      if (cutscene && std::string(cutscene->GetName()) == name) return cutscene;
    }
    return nullptr;
  }
  static std::vector<std::string> Names(cl_CutsceneMgr& manager) {
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetChildCnt(); ++i) {
      if (auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(manager.GetChildAt(i)))
        names.push_back(cutscene->GetName());
    }
    return names;
  }
};

// Save, load into a fresh world, save: the same bytes. The loaded world holds its manager, bound
// to it, with the cutscene's script, participants (who know their cutscene), aliases and lock.
TEST_F(CutsceneSaveTest, TheManagerAndItsCutscenesRoundTripThroughAWorld) {
  cl_Sim* bride = NewSim();
  cl_Sim* groom = NewSim();
  cl_Cutscene* wedding = m_spWorld->GetCutsceneMgr()->CreateCutscene("Wedding");
  ASSERT_NE(wedding, nullptr);
  ASSERT_TRUE(wedding->AddSim(bride));
  ASSERT_TRUE(wedding->AddSim(groom));
  wedding->AddAlias("Bride", bride);
  wedding->SetMeasureLockTime(2.5f);
  ASSERT_NE(m_spWorld->GetCutsceneMgr()->CreateCutscene("Trial"), nullptr);

  t_Bytes const original = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(original, &loaded);
  ASSERT_TRUE(loaded);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(again.Get());
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(worldsave::SaveWorld(*world), original);

  cl_CutsceneMgr* manager = world->GetCutsceneMgr();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetWorld(), world);
  EXPECT_EQ(Names(*manager), (std::vector<std::string>{"Wedding", "Trial"}));
  cl_Cutscene* copy = Named(*manager, "Wedding");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(world->GetObjectByID(wedding->GetID()), copy);
  EXPECT_STREQ(copy->GetScriptFile().GetBuffer(), "Cutscenes\\Wedding.lua");
  EXPECT_EQ(copy->GetParticipants(), (std::vector<int32_t>{bride->GetID(), groom->GetID()}));
  EXPECT_FLOAT_EQ(copy->GetMeasureLockTime(), 2.5f);
  EXPECT_EQ(copy->GetAlias("owner"), copy);
  auto* loadedBride = yarvo::DynamicCast<cl_Sim>(world->GetObjectByID(bride->GetID()));
  ASSERT_NE(loadedBride, nullptr);
  EXPECT_EQ(copy->GetAlias("Bride"), loadedBride);
  EXPECT_EQ(loadedBride->GetCutscene(), copy);
  EXPECT_EQ(manager->GetCutscene("wedding", "Bride", loadedBride), copy);
  // The loaded manager makes cutscenes in its world.
  EXPECT_NE(manager->CreateCutscene("Feast"), nullptr);
  world->Exit();
}

// Funerals do not survive a load: they leave the manager and the world; the others stay.
TEST_F(CutsceneSaveTest, AFuneralIsGoneAfterLoading) {
  cl_Cutscene* funeral = m_spWorld->GetCutsceneMgr()->CreateCutscene("Funeral");
  cl_Cutscene* wedding = m_spWorld->GetCutsceneMgr()->CreateCutscene("Wedding");
  ASSERT_NE(funeral, nullptr);
  ASSERT_NE(wedding, nullptr);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again =
      worldsave::LoadWorld(worldsave::SaveWorld(*m_spWorld), &loaded);
  ASSERT_TRUE(loaded);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(again.Get());
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(Names(*world->GetCutsceneMgr()), std::vector<std::string>{"Wedding"});
  world->RemoveObjects();
  EXPECT_EQ(world->GetObjectByID(funeral->GetID()), nullptr);
  EXPECT_NE(world->GetObjectByID(wedding->GetID()), nullptr);
  world->Exit();
}

// Older records load what their versions held; the rest keeps its default. A count the record
// cannot hold fails the load.
TEST_F(CutsceneSaveTest, OlderRecordsLoadAsTheirVersionsWroteAndADamagedOneFails) {
  struct st_Case {
    char const* what;
    unsigned version;
    cl_OldCutscene::en_Layout layout;
    bool loads;
    bool participant;  // the sim is a participant after the load
    float lock;
  };
  st_Case const cases[] = {
      {"version 2: waiters and started scripts, no camera", 2, cl_OldCutscene::EN_VERSION_2, true,
       false, 0.0f},
      {"version 3: the camera, no participants", 3, cl_OldCutscene::EN_VERSION_3, true, false,
       0.0f},
      {"version 4: the sims as links, dropped", 4, cl_OldCutscene::EN_VERSION_4, true, false, 0.0f},
      {"version 5: participants, no measure lock", 5, cl_OldCutscene::EN_VERSION_5, true, true,
       0.0f},
      {"version 6: the measure lock, no lent contexts", 6, cl_OldCutscene::EN_VERSION_6, true, true,
       1.5f},
      {"a waiter count past the end", 7, cl_OldCutscene::EN_COUNT_PAST_THE_END, false, false, 0.0f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_SmartPointer<cl_OrvelWorld> world = NewWorld(1);
    cl_OldCutscene::ms_pSim = NewSimIn(*world);
    kernel::cl_PropertyHolder properties;
    properties.SetValueString("Dir", "Cutscenes");
    properties.SetValueString("File", "Trial");
    auto* old = yarvo::DynamicCast<cl_OldCutscene>(
        static_cast<cl_Root*>(world->CreateNewObject("cl_OldCutscene", &properties)));
    ASSERT_NE(old, nullptr);
    int const id = old->GetID();
    cl_OldCutscene::ms_Layout = c.layout;
    t_Bytes bytes;
    {
      cl_CutsceneClassVersion const as(cl_Cutscene::m_cs, c.version);
      bytes = worldsave::SaveWorld(*world);
    }
    cl_OldCutscene::ms_Layout = cl_OldCutscene::EN_OWN;
    bool loaded = false;
    cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
    EXPECT_EQ(loaded, c.loads);
    if (c.loads) {
      ASSERT_NE(again, nullptr);
      auto* copy = yarvo::DynamicCast<cl_Cutscene>(again->GetObjectByID(id));
      ASSERT_NE(copy, nullptr);
      EXPECT_STREQ(copy->GetName(), "Trial");
      EXPECT_STREQ(copy->GetScriptFile().GetBuffer(), "Cutscenes\\Trial.lua");
      EXPECT_EQ(copy->GetParticipants(),
                c.participant ? std::vector<int32_t>{cl_OldCutscene::ms_pSim->GetID()}
                              : std::vector<int32_t>{});
      EXPECT_FLOAT_EQ(copy->GetMeasureLockTime(), c.lock);
      EXPECT_TRUE(copy->CheckUserInputReceiver(3)) << "the waiter's receiver";
    }
    if (again) again->Exit();
    world->Exit();
  }
}

}  // namespace
}  // namespace simfixture
