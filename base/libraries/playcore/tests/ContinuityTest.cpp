// A world saved at frame N and loaded in a fresh process runs on exactly as the world that was
// never saved: movers walking paths whose searches run over many frames, repeating timers whose
// script callbacks draw from the world's generator, simulation events heard by scripts and
// events nobody hears, and measures asleep in their scripts. One process runs the world
// straight to N+600; another builds the same world, runs it to N and saves it; a third loads
// that savegame and runs it on. Both end in the same savegame bytes.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "../SourceCode/Simulation/DispatcherWire.h"
#include "MeasureRoadFixture.h"
#include "PathFixture.h"
#include "playcore/PathSession.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/SimEvent.h"
#include "os/ByteOrder.h"
#include "services/MemStream.h"
#include "services/NetMessage.h"

namespace continuity {

namespace dispatch = yarvo::playcore::dispatch;

using namespace yarvo::playcore;
using roadtest::cl_LuaScriptMgr;
using roadtest::cl_RoadSavegame;
using roadtest::cl_Walker;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;
using Cell = yarvo::services::tc_Vector2<int>;
namespace fs = std::filesystem;

// Heard by every mover through its script.
class cl_ArrivalEvent : public i_SimEvent {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ArrivalEvent"; }
  char const* NameOfBaseClass() const override { return "i_SimEvent"; }
};
YARVO_IMPLEMENT_CLASS(cl_ArrivalEvent, i_SimEvent, 0)

// Heard by nobody: such events wait in the event manager, and travel with the world.
class cl_UnheardEvent : public i_SimEvent {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_UnheardEvent"; }
  char const* NameOfBaseClass() const override { return "i_SimEvent"; }
};
YARVO_IMPLEMENT_CLASS(cl_UnheardEvent, i_SimEvent, 0)

constexpr int kMapID = 1;
constexpr int kMapSide = 64;

// Walks a path two cells a frame; on arrival (or when the search fails) it tells the world and
// asks for a path to a cell the world's generator picks. Searches get a small step budget, so
// they run over several frames.
class cl_Mover : public cl_Walker {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_Mover"; }
  char const* NameOfBaseClass() const override { return "cl_Walker"; }

  bool ProcessPhysicsEvent(float time, float length) override {
    if (!cl_Walker::ProcessPhysicsEvent(time, length)) return false;
    Walk();
    return true;
  }
  bool CollectObjects(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_Walker::CollectObjects(stream)) return false;
    if (m_spSession) m_spSession->CollectObjects(stream);
    return true;
  }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_Walker::Save(stream)) return false;
    stream.WriteLinkID(m_spSession);
    return true;
  }
  bool Load(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_Walker::Load(stream)) return false;
    stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_Walker::LinkObjects(stream)) return false;
    m_spSession = yarvo::DynamicCast<cl_PathSession>(stream.LinkSerializeable());
    return true;
  }

 private:
  void Walk() {
    auto* finder =
        m_pWorld ? yarvo::DynamicCast<cl_PathFinder>(m_pWorld->GetPathFinder()) : nullptr;
    cl_PathTerrainTypeMap* map = finder ? finder->GetMap(kMapID) : nullptr;
    if (!map) return;
    if (!m_spSession) {
      Cell const target{m_pWorld->WorldRand(kMapSide, __FILE__, __LINE__),
                        m_pWorld->WorldRand(kMapSide, __FILE__, __LINE__)};
      m_spSession =
          finder->CreatePath(GetID(), GetPosition(), kMapID, map->Convert2DTo3D(target), kMapID, 0);
      if (m_spSession) m_spSession->StartProcessing(40);
      return;
    }
    for (int cell = 0; cell < 2; ++cell) {
      en_PathProcessingState state = EN_PATHSTATE_IDLE;
      int mapID = kMapID;
      cl_Vector3 position;
      int const left = m_spSession->GetNextPathElement(state, mapID, position, false);
      if (state == EN_PATHSTATE_NEXT_ELEMENT) {
        SetPosition(position);
        continue;
      }
      if ((state == EN_PATHSTATE_FINISHED && left == 0) || IsPathError(state)) {
        m_spSession->Finalize();
        m_spSession = nullptr;
        SetValueInt("Arrivals", GetValueInt("Arrivals") + 1);
        m_pWorld->DispatchSimEvent(cl_SmartPointer<i_SimEvent>(new cl_ArrivalEvent()));
      }
      break;
    }
  }

  cl_SmartPointer<cl_PathSession> m_spSession;
};
YARVO_IMPLEMENT_CLASS(cl_Mover, cl_Walker, 0)

namespace {

constexpr char const* kSaveVariable = "ORVELII_CONTINUITY_SAVE";
constexpr char const* kLoadVariable = "ORVELII_CONTINUITY_LOAD";
constexpr char const* kSendVariable = "ORVELII_CONTINUITY_SEND";
constexpr char const* kJoinVariable = "ORVELII_CONTINUITY_JOIN";
constexpr int kSavedFrame = 40;
constexpr int kFramesOn = 600;
constexpr float kFrameLength = 0.1f;

// Measure 10 runs for ever, asleep between its rounds.
std::string const kSql =
    std::string(roadtest::kRoadSql) +
    "INSERT INTO Measures VALUES (10, 'Loop', 'Test/Loop.lua', NULL, 1, 0, 10, NULL, NULL, "
    "NULL, 1, 0, 0);";

char const kLoopScript[] = R"(
function Run()
  local rounds = 0
  while true do
    rounds = rounds + 1
    TestCount("Rounds", rounds)
    Sleep(0.7)
  end
end
)";

// The counters are globals: the chunk sets them to where they started whenever it runs again,
// as it does when a game is loaded and the first time a joiner needs it.
char const kMoverScript[] = R"(
Timers = 0
Heard = { count = 0 }

function OnTimerEvent()
  Timers = Timers + 1
  TestCount("Timers", Timers)
end

function OnArrivalEvent(event)
  Heard.count = Heard.count + 1
  TestCount("Heard", Heard.count)
end
)";

// TestCount(key, amount): adds the amount and a draw of the world's generator to the property
// `key` of the script's object (a measure script's object through its run context).
int TestCount(lua_State* state) {
  cl_LuaScriptMgr* scripts = cl_LuaScriptMgr::GetInstance();
  yarvo::shellkit::cl_LuaScript* script = scripts->GetRunningScript();
  auto* object = script ? yarvo::DynamicCast<cl_SimObject>(script->GetThis()) : nullptr;
  if (!object) {
    cl_ScriptRunContext* context = roadtest::RunningContext();
    object = context ? yarvo::DynamicCast<cl_SimObject>(context->GetObject()) : nullptr;
  }
  char const* key = lua_tostring(state, 1);
  if (!object || !key || !object->GetWorld()) return 0;
  int const amount = static_cast<int>(lua_tointeger(state, 2));
  object->SetValueInt(key, object->GetValueInt(key) + amount +
                               object->GetWorld()->WorldRand(100, __FILE__, __LINE__));
  return 0;
}

bool ContinuityBinding(void* state) {
  lua_register(static_cast<lua_State*>(state), "TestCount", TestCount);
  return true;
}

std::vector<unsigned char> ReadBytes(std::string const& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(std::string const& path, std::vector<unsigned char> const& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

class Continuity : public roadtest::RoadFixture {
 public:
  void SetUp() override {
    Open(kSql.c_str());
    // Path maps are read from the data root: the test's own folder is both roots.
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(m_User.c_str(), m_User.c_str(),
                                                                    m_User.c_str()));
    cl_LuaScriptMgr::GetInstance()->RegisterBinding("continuity", &ContinuityBinding);
    pathtest::WriteText(m_User / "scripts/Measures/Test/Loop.lua", kLoopScript);
    pathtest::WriteText(m_User / "scripts/SimObjects/Mover.lua", kMoverScript);
    auto rows = std::vector<std::string>(kMapSide, std::string(kMapSide, '.'));
    for (int y = 0; y < 56; ++y) rows[static_cast<size_t>(y)][33] = '#';
    for (int x = 8; x < 30; ++x) rows[20][static_cast<size_t>(x)] = '~';
    pathtest::WriteBytes(m_User / "m1.bmp", cl_PathTerrainTypeMap::EncodeTypeBitmap(
                                                kMapSide, kMapSide, pathtest::Raster(rows)));
    m_Terrain.Make(m_User);
    // Where the game keeps its world: measures draw their unique identifiers from it.
    ASSERT_TRUE(yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  }
  void TearDown() override {
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    roadtest::RoadFixture::TearDown();
    m_Terrain.Drop();
  }

  // The maps and patterns, which a game sets up again after loading: they are not saved.
  void SetUpMaps(cl_SimWorld& world) {
    auto* finder = yarvo::DynamicCast<cl_PathFinder>(world.GetPathFinder());
    ASSERT_NE(finder, nullptr);
    finder->InformAboutTerrain(m_Terrain.m_spScene, &world);
    cl_PathTerrainTypePreferencePattern* pattern = finder->GetPrefPattern(0);
    pattern->SetFactor(1, 1.0f);
    pattern->SetFactor(6, 5.0f);
    pattern->SetFactor(12, 0.0f);
    cl_PathTerrainTypeInfo* info = finder->CreateTerrainTypeInfo("BITMAPm1.bmp", kMapID);
    ASSERT_NE(info, nullptr);
    info->GetMap()->AllowSegmenting(true);
  }

  // Five movers, each with its timer, its ear for arrivals and its endless measure.
  void Build() {
    SetUpMaps(*m_spWorld);
    Cell const starts[] = {{2, 2}, {60, 4}, {10, 50}, {40, 40}, {20, 30}};
    for (int i = 0; i < 5; ++i) AddMover(i, starts[i]);
  }
  void AddMover(int number, Cell const& start) {
    auto* finder = yarvo::DynamicCast<cl_PathFinder>(m_spWorld->GetPathFinder());
    cl_SmartPointer<cl_Mover> mover = new cl_Mover();
    mover->SetName(("mover" + std::to_string(number)).c_str());
    cl_SmartPointer<yarvo::kernel::cl_PropertyHolder> properties =
        new yarvo::kernel::cl_PropertyHolder();
    properties->SetValueString("ScriptName", "SimObjects/Mover.lua");
    ASSERT_TRUE(mover->Init(m_spWorld, properties));
    m_spWorld->AttachObject(*mover);
    mover->SetPosition(finder->GetMap(kMapID)->Convert2DTo3D(start));
    ASSERT_TRUE(mover->RegisterForTimerEvent(0.3f + 0.2f * static_cast<float>(number), false));
    ASSERT_TRUE(mover->RegisterForSimEvent(static_cast<int>(cl_ArrivalEvent::m_cs), number));
    cl_SmartPointer<cl_Measure> loop = Make(10);
    ASSERT_TRUE(mover->StartMeasure(*loop, nullptr, -1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  }

  // One frame as the simulation runs it: the scheduled scripts, then the world. Every 50th
  // frame an event nobody hears comes in beforehand, as from a command.
  // Mover 1 leaves before the save and mover 5 comes after it, into the physics slot mover 1
  // left free.
  void Frame() {
    ++m_Frame;
    if (m_Frame % 50 == 0)
      m_spWorld->DispatchSimEvent(cl_SmartPointer<i_SimEvent>(new cl_UnheardEvent()));
    if (m_Frame == 20) m_spWorld->DetachObject(*m_spWorld->GetObjectByName("mover1"));
    if (m_Frame == 100) AddMover(5, {50, 60});
    float const time = static_cast<float>(m_Frame) * kFrameLength;
    cl_LuaScriptMgr::GetInstance()->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                          kFrameLength);
    m_spWorld->ProcessUpdate(time, kFrameLength);
  }
  void RunTo(int frame) {
    while (m_Frame < frame) Frame();
  }

  // The game's savegame: the script manager's chunk table and the world; the frame in front.
  std::vector<unsigned char> Save() {
    cl_SmartPointer<cl_RoadSavegame> root = new cl_RoadSavegame();
    root->m_spWorld = m_spWorld;
    yarvo::kernel::cl_SerializeStream out;
    // Uncompressed, so that the place of a first difference says which record differs.
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                          ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(*root);
    yarvo::services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    size_t const size = static_cast<size_t>(memory.GetSize());
    std::vector<unsigned char> bytes(4 + size);
    yarvo::platform::os::PutLE32(bytes.data(), static_cast<uint32_t>(m_Frame));
    if (size > 0) std::memcpy(bytes.data() + 4, memory.GetData(), size);
    return bytes;
  }
  bool Load(std::vector<unsigned char> const& bytes) {
    if (bytes.size() < 4) return false;
    m_Frame = static_cast<int>(yarvo::platform::os::GetLE32(bytes.data()));
    m_spWalker = nullptr;
    m_spWorld->Exit();
    yarvo::services::cl_MemStream source(bytes.data() + 4, static_cast<int>(bytes.size() - 4));
    yarvo::kernel::cl_SerializeStream in;
    if (!in.Load(source)) return false;
    auto* root = in.GetSerializeableCnt() > 0
                     ? yarvo::DynamicCast<cl_RoadSavegame>(in.GetSerializeable(0))
                     : nullptr;
    if (!root || !root->m_spWorld) return false;
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    m_spWorld = root->m_spWorld;
    if (!yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World")) return false;
    SetUpMaps(*m_spWorld);
    return true;
  }

  // The world as the host sends it to a joiner, behind the frame: the scripts' next order ID,
  // their state (chunks and globals), then the world in the wire form.
  std::vector<unsigned char> Send() {
    cl_SmartPointer<yarvo::services::cl_NetMessage> message = new yarvo::services::cl_NetMessage();
    *message << m_Frame << static_cast<int>(cl_LuaScriptMgr::GetInstance()->GetNextOrderID());
    std::vector<unsigned char> state;
    EXPECT_TRUE(cl_LuaScriptMgr::GetInstance()->WriteJoinState(state));
    *message << static_cast<int>(state.size());
    message->WriteBuffer(state.data(), static_cast<int>(state.size()));
    EXPECT_TRUE(dispatch::WriteObject(*message, *m_spWorld));
    auto const* data = static_cast<unsigned char const*>(message->GetData());
    return {data, data + message->GetSize()};
  }
  // ...and as the joiner takes it: only the classes a world may hold, as a peer's stream.
  bool Join(std::vector<unsigned char> const& bytes) {
    cl_SmartPointer<yarvo::services::cl_NetMessage> message =
        new yarvo::services::cl_NetMessage(bytes.data(), static_cast<int>(bytes.size()), true);
    int nextOrderID = 0;
    int stateSize = 0;
    *message >> m_Frame >> nextOrderID >> stateSize;
    if (stateSize < 0 || stateSize > message->GetSize() - message->Tell()) return false;
    std::vector<unsigned char> state(static_cast<size_t>(stateSize));
    if (message->ReadBuffer(state.data(), stateSize) != stateSize) return false;
    m_spWalker = nullptr;
    m_spWorld->Exit();
    cl_SmartPointer<yarvo::kernel::cl_Serializeable> object = dispatch::ReadObject(
        *message, dispatch::WorldClasses(), dispatch::kMaxWorldInflate, m_Gate, 0);
    auto* world = yarvo::DynamicCast<cl_SimWorld>(object.Get());
    if (!world || !cl_LuaScriptMgr::GetInstance()->TakeJoinState(state.data(), state.size()))
      return false;
    cl_LuaScriptMgr::GetInstance()->SetNextOrderID(static_cast<uint32_t>(nextOrderID));
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    m_spWorld = world;
    if (!yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World")) return false;
    SetUpMaps(*m_spWorld);
    return true;
  }

  void WriteAtTheFrame(char const* path, std::vector<unsigned char> (Continuity::*write)());
  void TakeAndRunOn(char const* path, bool (Continuity::*take)(std::vector<unsigned char> const&));

  pathtest::st_TerrainScene m_Terrain;
  int m_Frame = 0;
  yarvo::kernel::cl_LineGate m_Gate;  // the lines of a stream the world is read from
};

// Runs this world straight to N+600 and compares its savegame with the one the process that
// took the world at N (`ran`) wrote. On a failure the savegames are left behind, to show where
// they differ.
void ExpectTheSameSavegame(std::string const& base, std::vector<unsigned char> const& straight) {
  std::vector<unsigned char> const loaded = ReadBytes(base + ".ran");
  EXPECT_EQ(loaded.size(), straight.size());
  size_t differ = 0;
  while (differ < loaded.size() && differ < straight.size() && loaded[differ] == straight[differ])
    ++differ;
  EXPECT_TRUE(loaded == straight) << "first difference at byte " << differ;
  if (loaded == straight) {
    fs::remove(base + ".sav");
    fs::remove(base + ".ran");
  } else {
    WriteBytes(base + ".straight", straight);
  }
}

std::string TemporaryBase(char const* what) {
  return (fs::temp_directory_path() /
          ("orvelii-continuity-" + std::string(what) + std::to_string(getpid())))
      .string();
}

TEST_F(Continuity, ASavedWorldRunsOnAsTheWorldNeverSaved) {
  std::string const base = TemporaryBase("load-");
  ASSERT_TRUE(
      roadtest::RunInFreshProcess("Continuity.SaveAtTheFrame", kSaveVariable, base + ".sav"));
  ASSERT_TRUE(roadtest::RunInFreshProcess("Continuity.LoadAndRunOn", kLoadVariable, base + ".sav"));

  Build();
  RunTo(kSavedFrame + kFramesOn);
  // The world did all it should: movers arrived, heard each other, timers and measures ran.
  for (auto const& [id, object] : m_spWorld->GetObjects()) {
    if (!yarvo::DynamicCast<cl_Mover>(object.Get())) continue;
    for (char const* key : {"Arrivals", "Heard", "Timers", "Rounds"}) {
      EXPECT_GT(object->GetValueInt(key), 0) << object->GetName() << " " << key;
    }
  }
  ExpectTheSameSavegame(base, Save());
}

// A joiner receives the world at frame N as the host sends it, in a process that never ran the
// world's scripts: it goes on exactly as the host, whose world was never sent anywhere.
TEST_F(Continuity, AJoinerRunsOnAsTheHost) {
  std::string const base = TemporaryBase("join-");
  ASSERT_TRUE(
      roadtest::RunInFreshProcess("Continuity.SendAtTheFrame", kSendVariable, base + ".sav"));
  ASSERT_TRUE(roadtest::RunInFreshProcess("Continuity.JoinAndRunOn", kJoinVariable, base + ".sav"));
  Build();
  RunTo(kSavedFrame + kFramesOn);
  ExpectTheSameSavegame(base, Save());
}

// The halves that run in processes of their own, each taking the savegame's path from its
// variable: the world built, run to frame N and written by `write`; or taken at frame N by
// `take`, run on to N+600 and its savegame written beside the path.
void Continuity::WriteAtTheFrame(char const* path,
                                 std::vector<unsigned char> (Continuity::*write)()) {
  Build();
  RunTo(kSavedFrame);
  WriteBytes(path, (this->*write)());
}

void Continuity::TakeAndRunOn(char const* path,
                              bool (Continuity::*take)(std::vector<unsigned char> const&)) {
  ASSERT_TRUE((this->*take)(ReadBytes(path)));
  ASSERT_EQ(m_Frame, kSavedFrame);
  RunTo(kSavedFrame + kFramesOn);
  WriteBytes(std::string(path, std::strlen(path) - 4) + ".ran", Save());
}

TEST_F(Continuity, SendAtTheFrame) {
  char const* path = std::getenv(kSendVariable);
  if (!path) GTEST_SKIP() << "runs inside AJoinerRunsOnAsTheHost";
  WriteAtTheFrame(path, &Continuity::Send);
}

TEST_F(Continuity, JoinAndRunOn) {
  char const* path = std::getenv(kJoinVariable);
  if (!path) GTEST_SKIP() << "runs inside AJoinerRunsOnAsTheHost";
  TakeAndRunOn(path, &Continuity::Join);
}

TEST_F(Continuity, SaveAtTheFrame) {
  char const* path = std::getenv(kSaveVariable);
  if (!path) GTEST_SKIP() << "runs inside ASavedWorldRunsOnAsTheWorldNeverSaved";
  WriteAtTheFrame(path, &Continuity::Save);
}

TEST_F(Continuity, LoadAndRunOn) {
  char const* path = std::getenv(kLoadVariable);
  if (!path) GTEST_SKIP() << "runs inside ASavedWorldRunsOnAsTheWorldNeverSaved";
  TakeAndRunOn(path, &Continuity::Load);
}

}  // namespace
}  // namespace continuity
