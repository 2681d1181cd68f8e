// The world root's record: a full world round-trips byte for byte, old layouts hand-built from
// their field lists load as far as they go, and a damaged or newer record fails whole.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "OrvelWorldFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/FogOfWar.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/PathtimeCalculator.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/DualMap.h"
#include "playcore/SimulationController.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "shellkit/LuaScriptMgr.h"

namespace worldtest {

using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_Vector3;
using t_Bytes = std::vector<unsigned char>;

namespace {

// A savegame as the game writes it, uncompressed so that a test finds the record's bytes.
constexpr unsigned kSavegamePlain =
    yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS;

cl_SmartPointer<cl_OrvelWorld> Load(t_Bytes const& bytes) {
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  return cl_OrvelWorld::LoadSavegame(source);
}

// An empty path-time estimate's record, as the world embeds it from version 7 on.
void SaveEstimate(cl_SerializeStream& stream) {
  cl_SmartPointer<cl_PathtimeCalculator> estimate = new cl_PathtimeCalculator();
  estimate->Save(stream);
}

bool Contains(t_Bytes const& bytes, t_Bytes const& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

void Put32(t_Bytes& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// A world whose record is written by the test: the stream names it cl_OrvelWorld, so it loads as
// one, in the class version the test gives while it saves.
class cl_HandWrittenWorld : public cl_OrvelWorld {
 public:
  bool Save(cl_SerializeStream& stream) override { return m_Write(*this, stream); }
  std::function<bool(cl_HandWrittenWorld&, cl_SerializeStream&)> m_Write;
  // The framework's part, as every layout but the oldest embeds it.
  bool SaveFramework(cl_SerializeStream& stream) { return playcore::cl_SimWorld::Save(stream); }
};

// A node class that no world holds.
class cl_StrangeNode : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_StrangeNode"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }
};
YARVO_IMPLEMENT_CLASS(cl_StrangeNode, kernel::cl_CoreNode, 1)

// The world's battle control of a later part of the game, as a double made by its class name:
// it keeps the last battle number it gave and its world in its record, as the control does.
class cl_SavedBattleCtrl : public cl_BattleCtrl {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SavedBattleCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_BattleCtrl"; }
  bool Init(cl_OrvelWorld* world) override {
    m_spWorld = world;
    return true;
  }
  bool IsValidBattle(int battleID) override { return battleID > 0 && battleID <= m_LastBattle; }
  bool TerminateBattle(int) override { return true; }
  bool Save(cl_SerializeStream& stream) override {
    if (!kernel::cl_CoreNode::Save(stream)) return false;
    stream << m_LastBattle;
    stream.WriteLinkID(m_spWorld.Get());
    return true;
  }
  bool Load(cl_SerializeStream& stream) override {
    if (!kernel::cl_CoreNode::Load(stream) || stream.BytesLeft() < 8) return false;
    stream >> m_LastBattle;
    stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(cl_SerializeStream& stream) override {
    if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
    m_spWorld = yarvo::DynamicCast<cl_OrvelWorld>(stream.LinkSerializeable());
    return true;
  }
  int m_LastBattle = 0;
  cl_WeakPointer<cl_OrvelWorld> m_spWorld;
};
YARVO_IMPLEMENT_CLASS(cl_SavedBattleCtrl, cl_BattleCtrl, 0)

class WorldSavegameTest : public OrvelWorldFixture {
 protected:
  // The build's own battle control, which a test may swap for a double.
  yarvo::fn_CreateInstance const m_MakeBattleCtrl = cl_BattleCtrl::m_cs.m_CreateFunc;
  void TearDown() override {
    cl_BattleCtrl::m_cs.m_CreateFunc = m_MakeBattleCtrl;
    playcore::cl_SimWorld::SetEditor(false);
    m_spGame->SetValueInt("Editor", 0);
    playcore::cl_DualMap::GetInstance()->SetMapType(1);
    OrvelWorldFixture::TearDown();
    shellkit::cl_LuaScriptMgr::DestroyInstance();
  }

  // The bytes of a world whose record `write` puts down, saved as class version `version`.
  // A world that is not initialised has no properties yet.
  t_Bytes HandWritten(unsigned version,
                      std::function<bool(cl_HandWrittenWorld&, cl_SerializeStream&)> write,
                      bool init = true, unsigned flags = kSavegamePlain,
                      std::function<void(cl_OrvelWorld&)> const& prepare = {}) {
    cl_SmartPointer<cl_HandWrittenWorld> world = new cl_HandWrittenWorld();
    world->SetRenderable(false);
    if (init) world->Init();
    if (prepare) prepare(*world);
    world->m_Write = std::move(write);
    unsigned const current = cl_OrvelWorld::m_cs.m_ClassVersion;
    cl_OrvelWorld::m_cs.m_ClassVersion = version;
    t_Bytes bytes = worldsave::SaveWorld(*world, flags);
    cl_OrvelWorld::m_cs.m_ClassVersion = current;
    world->Exit();
    return bytes;
  }
};

// ---- the current record

TEST_F(WorldSavegameTest, AFullWorldRoundTripsByteForByte) {
  cl_OrvelWorld& world = *m_spWorld;
  world.SetClock(cl_OrvelTime(5, 13, 47));
  world.SetClockPhase(11, 0.03125f, 0.1875f, 9);
  world.SetYearsPerRound(2);
  for (int i = 0; i < cl_OrvelWorld::kJumpPositionCount; ++i) {
    cl_OrvelWorld::t_JumpPosition& jump = *world.GetJumpPosition(i);
    jump.m_Position = cl_Vector3(static_cast<float>(i), 0.5f, -1.0f * static_cast<float>(i));
    jump.m_Rotation = cl_Vector3(0.0f, 0.25f * static_cast<float>(i), 0.0f);
    for (int k = 0; k < i % 3; ++k) jump.m_ObjectIDs.push_back(100 + i * 3 + k);
    jump.m_fZoom = 1.0f + static_cast<float>(i);
    jump.m_bStored = i % 2 == 0;
  }
  for (int id : {40, 41, 42}) {
    cl_OrvelObject* dead = Enter(cl_SmartPointer<cl_OrvelObject>(new cl_OrvelObject()), id);
    world.AddDeadMan(dead, 5.0f);
  }
  // The capital is kept by its identifier; the town itself is no part of this test.
  cl_SmartPointer<cl_Settlement> capital = new cl_Settlement();
  capital->SetID(77);
  world.SetImperialCapital(capital);
  for (int i = 0; i < cl_OrvelWorld::kKontorGoodCount; ++i) {
    t_KontorGoodInfo& good = *world.GetKontorGoodInfo(i);
    good = {100 + i, 0.25f * static_cast<float>(i), 3 * i, 7 + i, i % 2 ? 77 : -1};
  }
  cl_Vector3 camera(4.0f, 5.0f, 6.0f);
  world.MemorizeTerrainCamera(camera, 0.75f, 1.25f);

  t_Bytes const first = worldsave::SaveWorld(world, kSavegamePlain);
  // The dead men: the tagged count 3, then three identifiers each with its link.
  t_Bytes deadMen;
  Put32(deadMen, 0xCA000003u);
  Put32(deadMen, 40);
  EXPECT_TRUE(Contains(first, deadMen));

  cl_SmartPointer<cl_OrvelWorld> loaded = Load(first);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetTime(), cl_OrvelTime(5, 13, 47));
  EXPECT_EQ(loaded->GetTick(), 11);
  EXPECT_EQ(loaded->GetTickTime(), 0.03125f);
  EXPECT_EQ(loaded->GetAITime(), 0.1875f);
  EXPECT_EQ(loaded->GetAISlot(), 9);
  EXPECT_EQ(loaded->GetYearsPerRound(), 2);
  EXPECT_EQ(loaded->GetImperialCapitalId(), 77);
  EXPECT_EQ(loaded->GetJumpPosition(21)->m_Position, cl_Vector3(21.0f, 0.5f, -21.0f));
  EXPECT_EQ(loaded->GetJumpPosition(20)->m_ObjectIDs, (std::vector<int32_t>{160, 161}));
  EXPECT_EQ(loaded->GetJumpPosition(20)->m_fZoom, 21.0f);
  EXPECT_TRUE(loaded->GetJumpPosition(20)->m_bStored);
  ASSERT_EQ(loaded->GetDeadMen().size(), 3u);
  EXPECT_EQ(loaded->GetDeadMen().at(41)->GetID(), 41);
  EXPECT_EQ(loaded->GetKontorGoodInfo(14)->demand, 3.5f);
  EXPECT_EQ(loaded->GetKontorGoodInfo(13)->settlement, 77);
  cl_Vector3 position;
  float zoom = 0.0f;
  float rotation = 0.0f;
  loaded->RetrieveTerrainCamera(position, zoom, rotation);
  EXPECT_EQ(position, camera);
  EXPECT_EQ(rotation, 1.25f);
  EXPECT_EQ(worldsave::SaveWorld(*loaded, kSavegamePlain), first);
}

// The world's battle control goes into the savegame and comes back as the world's own, bound to
// the loaded world; a world that never made one loads without one and makes it when asked.
TEST_F(WorldSavegameTest, TheBattleControlComesBackWithItsWorld) {
  cl_BattleCtrl::m_cs.m_CreateFunc = &cl_SavedBattleCtrl::CreateInstance;
  t_Bytes const none = worldsave::SaveWorld(*m_spWorld, kSavegamePlain);
  auto* battles = yarvo::DynamicCast<cl_SavedBattleCtrl>(m_spWorld->GetBattleCtrl());
  ASSERT_NE(battles, nullptr);
  battles->m_LastBattle = 12;
  t_Bytes const first = worldsave::SaveWorld(*m_spWorld, kSavegamePlain);

  cl_SmartPointer<cl_OrvelWorld> loaded = Load(first);
  ASSERT_TRUE(loaded);
  auto* copy = yarvo::DynamicCast<cl_SavedBattleCtrl>(loaded->GetBattleCtrl());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, battles);
  EXPECT_EQ(copy->m_LastBattle, 12);
  EXPECT_EQ(copy->m_spWorld.Get(), loaded.Get());
  EXPECT_EQ(worldsave::SaveWorld(*loaded, kSavegamePlain), first);
  loaded->Exit();

  cl_SmartPointer<cl_OrvelWorld> without = Load(none);
  ASSERT_TRUE(without);
  auto* made = yarvo::DynamicCast<cl_SavedBattleCtrl>(without->GetBattleCtrl());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_LastBattle, 0);
  EXPECT_EQ(made->m_spWorld.Get(), without.Get());
  without->Exit();
}

// The record starts with the section 42 and the editor flag; a savegame then names its map type,
// an editor's world file goes on with the start year.
TEST_F(WorldSavegameTest, OnlyASavegameNamesItsMapType) {
  playcore::cl_DualMap::GetInstance()->SetMapType(7);
  t_Bytes savegame = {0x2A, 0, 0, 0, /* editor */ 0, /* map type */ 7, 0, 0, 0, /* 1400 */ 0x78,
                      0x05, 0, 0};
  EXPECT_TRUE(Contains(worldsave::SaveWorld(*m_spWorld, kSavegamePlain), savegame));
  EXPECT_FALSE(m_spWorld->IsLoadedFromEditor());

  m_spGame->SetValueInt("Editor", 1);
  t_Bytes const editorBytes = worldsave::SaveWorld(*m_spWorld, kSavegamePlain);
  EXPECT_TRUE(Contains(editorBytes, {0x2A, 0, 0, 0, /* editor */ 1, /* 1400 */ 0x78, 0x05, 0, 0}));
  EXPECT_TRUE(m_spWorld->IsLoadedFromEditor());
  playcore::cl_DualMap::GetInstance()->SetMapType(3);
  cl_SmartPointer<cl_OrvelWorld> loaded = Load(editorBytes);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->IsLoadedFromEditor());
  EXPECT_EQ(playcore::cl_DualMap::GetInstance()->GetMapType(), 3);  // an editor's file keeps it
}

// ---- the current layout, by hand

// The current record up to the dead men, with `deadMen` as their count.
bool WriteUpToDeadMen(cl_HandWrittenWorld& w, cl_SerializeStream& s, unsigned deadMen) {
  s << 42 << true << 1400 << 0;
  s << 1u << 0;  // an empty schedule
  SaveEstimate(s);
  for (int i = 0; i < 22; ++i)
    s << 0.0f << 0.0f << 0.0f << 0 << 0.0f << 0.0f << 0.0f << 0.0f << false;
  s << static_cast<short>(0) << static_cast<short>(0) << static_cast<short>(0);
  s.WriteLinkID(nullptr);
  if (!w.SaveFramework(s)) return false;
  s.WriteLinkID(nullptr);
  s << true << 4;
  s.WriteLinkID(nullptr);
  s.WriteLinkID(nullptr);
  for (int i = 0; i < 4; ++i) s << 0.0f << 0.0f << 0.0f;
  s << false << 0.0f << 0;
  s.WriteLinkID(nullptr);
  s << 0.0f << 0.0f << 0.0f << -1.0f << -1.0f << 2 << -1.0f << 0 << true;
  s._LocalMapSaveSize(deadMen);
  return true;
}

// After the dead men: the tick, AI clock and slot, the capital, the statistics flag and the
// trading posts' block size (`block` bytes follow, none here when it is 0).
void WriteTail(cl_SerializeStream& s, int statistics, int block) {
  s << 0 << 0.0f << 0.0f << 0 << -1 << statistics << block;
}

// The towns' need records from version 43 on: a town's demand by need and rank not yet bought,
// and from version 44 its last census by rank.
TEST_F(WorldSavegameTest, ATownsDemandLoadsFromVersion43AndItsCensusFrom44) {
  constexpr int kTown = 77;
  auto demandOf = [](int need, int rank) {
    return 0.25f * static_cast<float>(need) + 0.01f * static_cast<float>(rank);
  };
  int32_t const census[cl_Need::kRankCount] = {0, 3, 5, 7, 9, 11};
  for (unsigned const v : {42u, 43u, 44u}) {
    SCOPED_TRACE(testing::Message() << "version " << v);
    cl_SmartPointer<cl_OrvelWorld> world =
        Load(HandWritten(v, [&](cl_HandWrittenWorld& w, cl_SerializeStream& s) {
          if (!WriteUpToDeadMen(w, s, 0)) return false;
          WriteTail(s, 0, 0);
          if (v >= 43) {
            s << 1 << kTown;
            for (int need = 0; need < cl_Need::kNeedCount; ++need) {
              for (int rank = 0; rank < cl_Need::kRankCount; ++rank) s << demandOf(need, rank);
            }
            if (v >= 44) {
              for (int32_t const count : census) s << count;
            }
          }
          return shellkit::cl_LuaScriptMgr::GetInstance()->Save(s);
        }));
    ASSERT_TRUE(world);
    ASSERT_NE(world->GetNeedClass(), nullptr);
    cl_Need::t_SettlementRecord const* town = world->GetNeedClass()->GetSettlementRecord(kTown);
    if (v < 43) {
      EXPECT_EQ(town, nullptr) << "no demand kept before 43";
      world->Exit();
      continue;
    }
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->demand[NEED_FOOD][RANK_MIDDLE], demandOf(NEED_FOOD, RANK_MIDDLE));
    EXPECT_EQ(town->demand[cl_Need::kNeedCount - 1][RANK_WEALTHY],
              demandOf(cl_Need::kNeedCount - 1, RANK_WEALTHY));
    // A version-43 town has no census until the next hourly count.
    std::vector<int32_t> const expected =
        v >= 44 ? std::vector<int32_t>(census, census + cl_Need::kRankCount)
                : std::vector<int32_t>(cl_Need::kRankCount, 0);
    EXPECT_EQ(std::vector<int32_t>(town->citizens, town->citizens + cl_Need::kRankCount), expected);
    world->Exit();
  }
}

// ---- old layouts

struct st_OldLayout {
  unsigned m_Version;
  int32_t m_KontorBlock = 300;  // the trading posts' block size (version 40 on)
};

// Distinct values for every field, written in the order the version had them.
bool WriteOldRecord(cl_HandWrittenWorld& world, cl_SerializeStream& s, st_OldLayout const& layout) {
  unsigned const v = layout.m_Version;
  s << static_cast<int32_t>(v);  // the section marker of the older layouts: below 42
  if (v < 14) {
    s << 111 << 222;
  } else {
    s << 1450 << 2;
  }
  if (v >= 6) s << 1u << 0;  // an empty schedule
  // The path-time estimate: its cache alone in version 6, its node's record first from 7 on.
  if (v >= 7) {
    SaveEstimate(s);
  } else if (v >= 6) {
    s << 0;
  }
  for (int i = 0; i < (v >= 33 ? 22 : 10); ++i) {
    s << static_cast<float>(i + 1) << 2.0f << 3.0f;
    if (v >= 4) s << 1 << 500 + i;
    if (v >= 38) s << 0.0f << static_cast<float>(i) << 0.0f << 1.5f << true;
  }
  s << static_cast<short>(3) << static_cast<short>(7) << static_cast<short>(20);
  s.WriteLinkID(nullptr);  // the action
  if (!world.SaveFramework(s)) return false;
  if (v >= 26) s.WriteLinkID(nullptr);  // the cutscene manager
  if (v >= 8) s << true;
  if (v >= 14) s << 3;
  if (v < 11) s << 333;
  if (v >= 7) s.WriteLinkID(nullptr);   // the memory
  if (v >= 10) s.WriteLinkID(nullptr);  // the quest system
  if (v >= 16) {
    for (int i = 0; i < 4; ++i) s << static_cast<float>(i) << 0.0f << static_cast<float>(i);
    s << true;
  }
  if (v >= 17) s << 12.5f;
  if (v >= 18) s << 9;
  if (v >= 19) s.WriteLinkID(nullptr);  // the battle control
  if (v >= 20) s << 4.0f << 5.0f << 6.0f << 0.75f << 1.25f;
  if (v >= 25) s << 3 << 0.5f << 2;
  if (v >= 30) s << false;
  if (v >= 31) s._LocalMapSaveSize(0);
  if (v >= 36) s << 7 << 0.01f;
  if (v >= 37) s << 0.2f << 5;
  if (v >= 39) s << 77;
  if (v >= 35) s << 0;
  if (v >= 40) {
    s << layout.m_KontorBlock;
    std::vector<unsigned char> block(static_cast<size_t>(layout.m_KontorBlock), 0);
    for (int i = 0; i < layout.m_KontorBlock / 20; ++i)
      block[static_cast<size_t>(i) * 20] = static_cast<unsigned char>(100 + i);
    s.WriteBuffer(block.data(), layout.m_KontorBlock);
  }
  if (v >= 41) shellkit::cl_LuaScriptMgr::GetInstance()->Save(s);
  return true;
}

TEST_F(WorldSavegameTest, OldLayoutsLoadTheFieldsTheirVersionHad) {
  st_OldLayout const layouts[] = {{3},  {5},  {29}, {30}, {31}, {32},     {35},
                                  {36}, {37}, {38}, {39}, {40}, {40, 12}, {41}};
  for (st_OldLayout const& layout : layouts) {
    unsigned const v = layout.m_Version;
    SCOPED_TRACE(testing::Message() << "version " << v << ", block " << layout.m_KontorBlock);
    cl_SmartPointer<cl_OrvelWorld> world =
        Load(HandWritten(v, [&](cl_HandWrittenWorld& w, cl_SerializeStream& s) {
          return WriteOldRecord(w, s, layout);
        }));
    ASSERT_TRUE(world);
    EXPECT_TRUE(world->IsLoadedFromEditor());  // every layout before section 42
    EXPECT_EQ(world->GetStartYear(), v >= 14 ? 1450 : 1400);
    EXPECT_EQ(world->GetPathtimeCalculator()->GetWorld(), world.Get());
    // Ten jump positions before version 33; the others keep what they held.
    EXPECT_EQ(world->GetJumpPosition(9)->m_Position, cl_Vector3(10.0f, 2.0f, 3.0f));
    EXPECT_EQ(world->GetJumpPosition(21)->m_Position,
              v >= 33 ? cl_Vector3(22.0f, 2.0f, 3.0f) : cl_Vector3());
    EXPECT_EQ(world->GetJumpPosition(9)->m_ObjectIDs,
              v >= 4 ? std::vector<int32_t>{509} : std::vector<int32_t>{});
    EXPECT_EQ(world->GetJumpPosition(9)->m_fZoom, v >= 38 ? 1.5f : 0.0f);
    EXPECT_EQ(world->GetJumpPosition(9)->m_Rotation,
              v >= 38 ? cl_Vector3(0.0f, 9.0f, 0.0f) : cl_Vector3());
    EXPECT_EQ(world->GetJumpPosition(9)->m_bStored, v >= 38);
    EXPECT_EQ(world->GetTime(), v >= 6 ? cl_OrvelTime(3, 7, 20) : cl_OrvelTime());
    EXPECT_EQ(world->IsWorldPrepared(), v >= 8);
    EXPECT_EQ(world->GetYearsPerRound(), v >= 14 ? 3 : 4);
    EXPECT_EQ(world->UseOutdoorScrollBoundaries(), v >= 16);
    EXPECT_EQ(world->GetStarttime(), v >= 17 ? 12.5f : 0.0f);
    EXPECT_EQ(world->GetMaxDynastyNumber(), v >= 18 ? 9 : 0);
    cl_Vector3 camera;
    float zoom = 0.0f;
    float rotation = 0.0f;
    world->RetrieveTerrainCamera(camera, zoom, rotation);
    EXPECT_EQ(zoom, v >= 20 ? 0.75f : -1.0f);
    EXPECT_EQ(static_cast<int>(world->GetDifficulty()), v >= 25 ? 3 : 2);
    EXPECT_EQ(world->GetCreateAITodo(), v >= 25 ? 2 : 0);
    EXPECT_EQ(world->IsSinglePlayer(), v < 30);
    EXPECT_EQ(world->GetTick(), v >= 36 ? 7 : 0);
    EXPECT_EQ(world->GetAISlot(), v >= 37 ? 5 : 0);
    EXPECT_EQ(world->GetImperialCapitalId(), v >= 39 ? 77 : -1);
    // A block of another size than 300 is passed over without a change.
    bool const goods = v >= 40 && layout.m_KontorBlock == 300;
    EXPECT_EQ(world->GetKontorGoodInfo(14)->item, goods ? 114 : -1);
    world->Exit();
  }
}

// The oldest files hold the framework's part alone: its first value is no section marker. Our
// framework's part starts with the link to its properties, 0 for a world that has none (in a
// stream without member tables, which would put the link's size first).
TEST_F(WorldSavegameTest, AFirstValueBelowTwoIsTheFrameworkPartAlone) {
  t_Bytes const bytes = HandWritten(
      2,
      [](cl_HandWrittenWorld& w, cl_SerializeStream& s) {
        for (int i = 0; i < 5; ++i) w.GetNextObjectID();
        return w.SaveFramework(s);
      },
      false, yarvo::kernel::EN_SERIALIZE_WIRE);
  cl_SmartPointer<cl_OrvelWorld> world = Load(bytes);
  ASSERT_TRUE(world);
  EXPECT_EQ(world->PeekNextObjectID(), 6);
  EXPECT_TRUE(world->IsInitialized());
  world->Exit();
}

// After every object is loaded the world takes the state table, the session's switches (never
// this peer's settings), drops what was to be deleted and keeps the computer players' node of the
// layouts that had it.
TEST_F(WorldSavegameTest, AfterLoadingTheWorldTakesStatesSwitchesAndItsComputerPlayers) {
  MakeDatabase(
      "CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);\n"
      "INSERT INTO State VALUES (3, 'sick', '');\n");
  auto nodes = [](cl_OrvelWorld& world) {
    for (char const* name : {"AIDelete", "AI", "AIDelete"}) {
      cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode(name);
      world.AddChild(*node);
    }
    world.SetValueInt(
        playcore::cl_SimulationController::SessionPropertyName("GAME", "CollisionAvoidance")
            .c_str(),
        0);
    world.SetValueInt(
        playcore::cl_SimulationController::SessionPropertyName("DEBUG", "InstantOfficeDates")
            .c_str(),
        1);
    world.SetValueInt(
        playcore::cl_SimulationController::SessionPropertyName("GAME", "ShortCreditTime").c_str(),
        1);
  };
  nodes(*m_spWorld);
  m_spGame->SetSettingInt("GAME", "CollisionAvoidance", 1);
  m_spGame->SetSettingInt("DEBUG", "InstantOfficeDates", 0);
  cl_SmartPointer<cl_OrvelWorld> loaded = Load(worldsave::SaveWorld(*m_spWorld, kSavegamePlain));
  ASSERT_TRUE(loaded);
  EXPECT_NE(cl_OrvelObject::FindState("sick"), 0u);
  EXPECT_FALSE(cl_OrvelWorld::s_bCollisionAvoidance);
  EXPECT_TRUE(cl_OrvelWorld::s_bInstantOfficeDates);
  EXPECT_TRUE(cl_Credit::s_bShortCreditTime);
  EXPECT_FALSE(loaded->FindChild("AIDelete"));
  EXPECT_TRUE(loaded->FindChild("AI"));
  loaded->Exit();

  // Before version 9 the node "AI" was of an older kind and goes.
  st_OldLayout const layout{5};
  loaded = Load(HandWritten(
      5,
      [&](cl_HandWrittenWorld& w, cl_SerializeStream& s) { return WriteOldRecord(w, s, layout); },
      true, kSavegamePlain, nodes));
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->FindChild("AI"));
  EXPECT_FALSE(loaded->FindChild("AIDelete"));
  loaded->Exit();
  cl_OrvelWorld::s_bCollisionAvoidance = true;
  cl_OrvelWorld::s_bInstantOfficeDates = false;
  cl_Credit::s_bShortCreditTime = false;
}

// ---- damaged and unknown records

TEST_F(WorldSavegameTest, ADamagedOrNewerRecordFailsTheWholeLoad) {
  services::cl_LogCapture log;
  struct st_Case {
    char const* m_Name;
    unsigned m_Version;
    std::function<bool(cl_HandWrittenWorld&, cl_SerializeStream&)> m_Write;
    char const* m_Logged;
  };
  auto const upToDeadMen = WriteUpToDeadMen;
  auto const tail = WriteTail;
  st_Case const cases[] = {
      {"a newer section", 42,
       [](cl_HandWrittenWorld&, cl_SerializeStream& s) {
         s << 43 << true;
         return true;
       },
       "newer than this build reads"},
      {"dead men beyond the bytes", 42,
       [&](cl_HandWrittenWorld& w, cl_SerializeStream& s) {
         return upToDeadMen(w, s, 1000) && (s << 5, true);
       },
       "at its dead men"},
      {"a trading-post block beyond the bytes", 42,
       [&](cl_HandWrittenWorld& w, cl_SerializeStream& s) {
         if (!upToDeadMen(w, s, 0)) return false;
         tail(s, 0, 100000);
         return true;
       },
       "at its trading posts"},
      {"statistics cut short", 42,
       [&](cl_HandWrittenWorld& w, cl_SerializeStream& s) {
         if (!upToDeadMen(w, s, 0)) return false;
         tail(s, 1, 0);
         return true;
       },
       "at its statistics"},
      {"a schedule count beyond the bytes", 42,
       [](cl_HandWrittenWorld&, cl_SerializeStream& s) {
         s << 42 << true << 1400 << 0 << 1u << 1000;
         return true;
       },
       "at its schedule"},
      {"a path-time estimate beyond the bytes", 42,
       [](cl_HandWrittenWorld&, cl_SerializeStream& s) {
         s << 42 << true << 1400 << 0 << 1u << 0;
         cl_SmartPointer<cl_PathtimeCalculator> estimate = new cl_PathtimeCalculator();
         estimate->kernel::cl_CoreNode::Save(s);
         s << 0x00FFFFFF << 5 << 0;
         return true;
       },
       "at its path-time estimate"},
      {"a damaged framework part", 42,
       [](cl_HandWrittenWorld&, cl_SerializeStream& s) {
         s << 42 << true << 1400 << 0 << 1u << 0;
         SaveEstimate(s);
         for (int i = 0; i < 22; ++i)
           s << 0.0f << 0.0f << 0.0f << 0 << 0.0f << 0.0f << 0.0f << 0.0f << false;
         s << static_cast<short>(0) << static_cast<short>(0) << static_cast<short>(0) << 0 << 0;
         return true;
       },
       "at its framework part"},
      {"an action kept in place", 20,
       [](cl_HandWrittenWorld&, cl_SerializeStream& s) {
         s << 20 << 1450 << 2 << 1u << 0;
         SaveEstimate(s);
         for (int i = 0; i < 10; ++i) s << 0.0f << 0.0f << 0.0f << 0;
         s << static_cast<short>(0) << static_cast<short>(0) << static_cast<short>(0) << 1 << 2;
         return true;
       },
       "cannot read"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    log.Clear();
    EXPECT_FALSE(Load(HandWritten(c.m_Version, c.m_Write)));
    EXPECT_TRUE(moduletest::Logged(log, c.m_Logged));
  }
}

// A savegame may make only the framework's and the game's own classes; the fog of war node, which
// carries nothing, is one of the world's own.
TEST_F(WorldSavegameTest, ASavegameMakesOnlyWorldClasses) {
  cl_SmartPointer<cl_FogOfWar> fog = new cl_FogOfWar();
  fog->SetName("FogOfWar");
  m_spWorld->AddChild(*fog);
  cl_SmartPointer<cl_OrvelWorld> withFog = Load(worldsave::SaveWorld(*m_spWorld, kSavegamePlain));
  ASSERT_TRUE(withFog);
  // Not even its name is kept: it is one child of its class among the world's.
  int fogs = 0;
  for (int i = 0; i < withFog->GetChildCnt(); ++i)
    fogs += yarvo::DynamicCast<cl_FogOfWar>(withFog->GetChildAt(i)) ? 1 : 0;
  EXPECT_EQ(fogs, 1);
  withFog->Exit();

  cl_SmartPointer<kernel::cl_CoreNode> stranger = new cl_StrangeNode();
  stranger->SetName("Stranger");
  m_spWorld->AddChild(*stranger);
  t_Bytes const bytes = worldsave::SaveWorld(*m_spWorld, kSavegamePlain);
  EXPECT_TRUE(worldsave::LoadWorld(bytes));  // an unlimited stream would make it
  EXPECT_FALSE(Load(bytes));
}

// Only a load that succeeds takes the script manager over: it drops the chunks the game had and
// takes the savegame's. A load that fails, here for a class no savegame may make, leaves the
// manager as it was: its chunk stays, the savegame's is not kept (nor run).
TEST_F(WorldSavegameTest, OnlyAWholeLoadResetsTheScriptsAndTakesTheSavedChunksAndNumbering) {
  using shellkit::cl_LuaScriptMgr;
  auto addChunk = [](char const* file, char const* source) {
    shellkit::cl_ScriptVersion* chunk =
        cl_LuaScriptMgr::GetInstance()->GetScriptVersion(file, true);
    chunk->m_File = file;
    chunk->m_Source = source;
  };
  addChunk("Saved.lua", "g_Saved = 1");
  cl_LuaScriptMgr::GetInstance()->SetNextOrderID(40);
  t_Bytes const whole = worldsave::SaveWorld(*m_spWorld, kSavegamePlain);
  cl_SmartPointer<kernel::cl_CoreNode> stranger = new cl_StrangeNode();
  m_spWorld->AddChild(*stranger);
  t_Bytes const refused = worldsave::SaveWorld(*m_spWorld, kSavegamePlain);

  // The running game numbers its scripts on from 7; the failed load leaves it so.
  cl_LuaScriptMgr::DestroyInstance();
  addChunk("Mine.lua", "");
  cl_LuaScriptMgr::GetInstance()->SetNextOrderID(7);
  {
    services::cl_LogCapture log;
    EXPECT_FALSE(Load(refused));
  }
  EXPECT_NE(cl_LuaScriptMgr::GetInstance()->GetScriptVersion("Mine.lua"), nullptr);
  EXPECT_EQ(cl_LuaScriptMgr::GetInstance()->GetScriptVersion("Saved.lua"), nullptr);
  EXPECT_EQ(cl_LuaScriptMgr::GetInstance()->GetNextOrderID(), 7u);

  cl_SmartPointer<cl_OrvelWorld> loaded = Load(whole);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(cl_LuaScriptMgr::GetInstance()->GetScriptVersion("Mine.lua"), nullptr);
  EXPECT_NE(cl_LuaScriptMgr::GetInstance()->GetScriptVersion("Saved.lua"), nullptr);
  EXPECT_EQ(cl_LuaScriptMgr::GetInstance()->GetNextOrderID(), 40u);
  loaded->Exit();
}

TEST(FogOfWar, WritesAndReadsNothing) {
  cl_SmartPointer<cl_FogOfWar> fog = new cl_FogOfWar();
  fog->SetName("Fog");
  EXPECT_TRUE(
      recordtest::Written([&](cl_SerializeStream& s) { EXPECT_TRUE(fog->Save(s)); }).empty());
  EXPECT_TRUE(recordtest::ReadFrom({1, 2, 3, 4}, [&](cl_SerializeStream& s) {
    return fog->Load(s) && fog->PostLoadObjects(s) && s.BytesLeft() == 4;
  }));
  EXPECT_STREQ(fog->GetName(), "Fog");
  cl_SmartPointer<kernel::cl_CoreNode> made =
      yarvo::DynamicCast<kernel::cl_CoreNode>(cl_ClassRegistrar::CreateObject("cl_FogOfWar"));
  EXPECT_TRUE(yarvo::DynamicCast<cl_FogOfWar>(made.Get()));
}

}  // namespace
}  // namespace worldtest
