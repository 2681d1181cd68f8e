// The bodies of the helpers declared in MoveCtrlFixture.h, compiled once.
#include "MoveCtrlFixture.h"

namespace movetest {

// Builds a small world in which movement controllers walk over bitmap maps, and steps them frame
// by frame. SetUp has to come first because it fetches the path finder that the other helpers use.
// A map and its area object must exist before AddMover places a mover there, as both are looked up
// by the same ID. Run then alternates finder updates with Step, which copies the new position to
// the object.
void MoveCtrlFixture::SetUp() {
  OrvelWorldFixture::SetUp();
  MakeDatabase(ReadData("db/State.sql") + ReadData("db/Impacts.sql"));
  // Lookups are emptied once the new database is in place and before InitState, so values from an
  // earlier test are not carried over.
  i_GLImpactHolder::ResetDefaultLookup();
  playcore::lookup::ClearGameLookups();
  cl_OrvelObject::InitState();
  cl_PlainMoveBehavior::Struct();
  m_Terrain.Make(m_Root / "data");
  m_pFinder = DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
  ASSERT_NE(m_pFinder, nullptr);
  // The finder searches for the world it is told about with the terrain scene.
  m_pFinder->InformAboutTerrain(m_Terrain.m_spScene, m_spWorld);
  SetUpPattern();
}

void MoveCtrlFixture::SetUpPattern() {
  playcore::cl_PathTerrainTypePreferencePattern* pattern = m_pFinder->GetPrefPattern(kPattern);
  // Types 1 and 12 are what AddMap writes for open and blocked cells.
  pattern->SetFactor(1, 1.0f);
  pattern->SetFactor(12, 0.0f);
  using Value = playcore::cl_PathTerrainTypePreferencePattern;
  pattern->SetMoveValue(Value::EN_WALK, kWalk);
  pattern->SetMoveValue(Value::EN_RUN, kRun);
  pattern->SetMoveValue(Value::EN_SNEAK, kSneak);
  pattern->SetMoveValue(Value::EN_REACH_PRECISION, kReach);
  pattern->SetMoveValue(Value::EN_TURN, kTurn);
}

void MoveCtrlFixture::TearDown() {
  // Movers hold references to objects and controllers, so they go before the world is closed and
  // the terrain dropped.
  m_Movers.clear();
  // Skipped when the world was never made or is already closed.
  if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
  m_Terrain.Drop();
  playcore::lookup::ClearGameLookups();
  i_GLImpactHolder::ResetDefaultLookup();
  OrvelWorldFixture::TearDown();
}

playcore::cl_PathTerrainTypeInfo* MoveCtrlFixture::AddMap(int id,
                                                          std::vector<std::string> const& rows,
                                                          char const* areaClass) {
  // Cells are stored row by row: {"..#", "..."} gives 1, 1, 12, 1, 1, 1 at 3 by 2. The width is
  // taken from the first row, so there must be one and the rest must match it.
  std::vector<unsigned char> types;
  for (std::string const& row : rows)
    for (char c : row) types.push_back(c == '#' ? 12 : 1);
  std::string const file = "m" + std::to_string(id) + ".bmp";
  std::vector<unsigned char> const bytes = playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(
      static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), types);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the finder is asked for it.
  std::ofstream(m_Root / "data" / file, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  playcore::cl_PathTerrainTypeInfo* info =
      m_pFinder->CreateTerrainTypeInfo(("BITMAP" + file).c_str(), id);
  EXPECT_NE(info, nullptr);
  // Searched over cells: the small maps are not cut into navigation-mesh segments.
  if (info && info->GetMap()) info->GetMap()->AllowSegmenting(false);
  if (!areaClass) return info;  // the caller makes the area
  auto* area = DynamicCast<cl_OrvelObject>(
      static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject(areaClass)));
  EXPECT_NE(area, nullptr);
  if (area) Enter(cl_SmartPointer<cl_OrvelObject>(area), id);
  return info;
}

cl_Vector3 MoveCtrlFixture::At(int map, int x, int y) {
  return m_pFinder->GetMap(map)->Convert2DTo3D(Cell{x, y});
}

MoveCtrlFixture::st_Mover& MoveCtrlFixture::AddMover(int map, int x, int y, int id) {
  st_Mover& mover = m_Movers.emplace_back();
  mover.object = DynamicCast<cl_MovingSimObject>(
      static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_MovingSimObject")));
  EXPECT_NE(mover.object, nullptr);
  // An ID of 0 means the world's next free one.
  Enter(mover.object, id ? id : m_spWorld->GetNextObjectID());
  mover.object->SetMoveArea(m_spWorld->GetObjectByID(map), true);
  mover.position = At(map, x, y);
  mover.object->SetPosition(mover.position);
  cl_SmartPointer<cl_PlainMoveBehavior> behavior = new cl_PlainMoveBehavior();
  // This plain pointer does not own the behaviour; tests use it to read the counters and set the
  // flags.
  mover.behavior = behavior;
  mover.ctrl = new cl_MovementCtrl();
  EXPECT_TRUE(
      mover.ctrl->Init(cl_SmartPointer<i_MovementBehavior>(behavior.Get()), mover.object, nullptr));
  return mover;
}

Status MoveCtrlFixture::Step(st_Mover& mover, float dt) {
  Status const status = mover.ctrl->ProcessUpdate(dt, mover.position, mover.rotation);
  mover.object->SetPosition(mover.position);
  return status;
}

Status MoveCtrlFixture::Run(st_Mover& mover, int frames, float dt) {
  // With `frames` at 0 the current state is returned unchanged.
  Status status = mover.ctrl->GetState();
  for (int i = 0; i < frames; ++i) {
    m_pFinder->Update();
    status = Step(mover, dt);
    // The comparison relies on the enum order, with EN_MOVESTATUS_PATHERROR_OTHER the lowest
    // status that ends a run as an error.
    if (status == Status::EN_MOVESTATUS_REACHED || status >= Status::EN_MOVESTATUS_PATHERROR_OTHER)
      break;
  }
  return status;
}

std::vector<std::string> Open(int w, int h) {
  // Width is the row length, height the number of rows: Open(3, 2) gives {"...", "..."}.
  return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
}

std::string ReadData(char const* relative) {
  // A file that cannot be opened yields an empty string, with no failure raised here.
  std::ifstream in(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace movetest
