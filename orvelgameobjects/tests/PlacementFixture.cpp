// The bodies of the helpers declared in PlacementFixture.h, compiled once.
#include "PlacementFixture.h"

namespace placementtest {

// Asking for the SQL also writes the model files, so the footprints are on disk by the time the
// rows that name them are used. The base declares this hook const, which is why WriteModels is
// const too.
std::string PlacementFixture::MoreSql() const {
  WriteModels();
  return kPlacementSql;
}

void PlacementFixture::SetUp() {
  BuildingFixture::SetUp();
  MakeGround();
}

// The raw pointers go first, since they own nothing. The world then exits while the scene it was
// given still exists, and the scene is released before the m_World3D it was made from.
void PlacementFixture::TearDown() {
  m_pPresets = nullptr;
  m_pGround = nullptr;
  if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
  m_spScene = nullptr;
  m_World3D.reset();
  BuildingFixture::TearDown();
}

void PlacementFixture::MakeGround() {
  m_spScene = nullptr;
  // Resetting first destroys the old one before its successor is built. Assignment alone would
  // construct the new one while the old one was still alive.
  m_World3D.reset();
  m_World3D = std::make_unique<world3dtest::cl_World3D>();
  m_spScene = areatest::FlatScene(*m_World3D, m_Root / "data", kGrid);
  ASSERT_TRUE(m_spScene && m_spScene->GetTerrain());
  m_pGround = m_spScene->GetTerrain();
  m_spWorld->SetTerrain3D(m_spScene);
  Fill(kGround);
  m_pFinder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
  ASSERT_NE(m_pFinder, nullptr);
  m_pFinder->InformAboutTerrain(m_spScene, m_spWorld);
  ASSERT_NE(m_pFinder->CreateTerrainTypeInfo("TERRAIN", m_pTerrain->GetID()), nullptr);
  // Map 4 gets a description of its own only when the terrain object does not already have that
  // ID; otherwise the same map would be described twice.
  if (m_pTerrain->GetID() != 4) {
    ASSERT_NE(m_pFinder->CreateTerrainTypeInfo("TERRAIN", 4), nullptr);
  }
  playcore::cl_PathTerrainTypePreferencePattern* people =
      m_pFinder->GetPrefPattern(GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR));
  ASSERT_NE(people, nullptr);
  // Only the listed types are weighted here; any other type keeps the factor the pattern already
  // had.
  for (auto [type, factor] : std::vector<std::pair<unsigned char, float>>{{kGround, 1.0f},
                                                                          {2, 1.0f},
                                                                          {3, 1.0f},
                                                                          {17, 1.0f},
                                                                          {kWater, 2000.0f},
                                                                          {kF100, 100.0f},
                                                                          {kF187, 187.0f},
                                                                          {kF101, 101.0f},
                                                                          {kF1500, 1500.0f}}) {
    people->SetFactor(type, factor);
  }
  // The index files outdoor objects of the terrain's area; the preset manager joins the world.
  ASSERT_TRUE(m_spWorld->InitPhysicsData());
  m_pPresets = yarvo::DynamicCast<cl_PresetManager>(m_spWorld->GetPresetManager());
  ASSERT_NE(m_pPresets, nullptr);
}

void PlacementFixture::WriteModels() const {
  auto write = [this](char const* model, std::vector<st_Locator> const& locators) {
    locatorfile::WriteLocatorFile(m_Root / "data", model, locators);
  };
  // The walls stand at -100 and 100 on both axes, so the entry at z = -130 lies 30 outside the
  // front wall.
  std::vector<st_Locator> box = Rectangle(200, 200);
  box.push_back({"Entry1", {0, 0, -130}});
  write("buildings/Box", box);
  // The water points lie 150 to 350 behind the back.
  std::vector<st_Locator> dock = box;
  dock.insert(dock.end(), {{"wateredge1", {-100, 0, 250}},
                           {"wateredge2", {100, 0, 250}},
                           {"wateredge3", {100, 0, 450}},
                           {"wateredge4", {-100, 0, 450}}});
  write("buildings/Dock", dock);
  // From here on the footprints have wall corners only and no entry locator.
  write("buildings/Long", Rectangle(450, 150));
  write("buildings/Side400", Rectangle(400, 100));
  write("buildings/Side401", Rectangle(401, 100));
  write("buildings/Side250", Rectangle(250, 100));
  write("buildings/Row", Rectangle(1400, 190));
}

int PlacementFixture::Cells() { return m_pGround->GetMaterialMapWidth(); }

void PlacementFixture::Fill(unsigned char type) {
  for (int y = 0; y < m_pGround->GetMaterialMapHeight(); ++y)
    for (int x = 0; x < Cells(); ++x) m_pGround->SetTerrainType(x, y, type);
}

// Only x and z of the point choose the cell; z runs along the map's y axis and the height is
// ignored.
void PlacementFixture::TypeAt(cl_Vector3 const& point, unsigned char type) {
  m_pGround->SetTerrainType(m_pGround->WorldToMaterialMapX(point.x),
                            m_pGround->WorldToMaterialMapY(point.z), type);
}

// Both edges count as inside. A rectangle that covers no cell centre changes nothing, so a narrow
// strip has to be placed over one.
void PlacementFixture::TypeIn(float x0, float z0, float x1, float z1, unsigned char type) {
  for (int y = 0; y < m_pGround->GetMaterialMapHeight(); ++y) {
    for (int x = 0; x < Cells(); ++x) {
      float const cx = m_pGround->MaterialMapToWorldX(x), cz = m_pGround->MaterialMapToWorldY(y);
      if (cx >= x0 && cx <= x1 && cz >= z0 && cz <= z1) m_pGround->SetTerrainType(x, y, type);
    }
  }
}

void PlacementFixture::Tilt(float slope) {
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x)
      m_pGround->SetGridHeight(x, y, slope * m_pGround->GridToWorldX(float(x)));
}

void PlacementFixture::Lake(float x0, float z0, float x1, float z1, float level) {
  // The level is handed to the terrain as a whole, while the loop below marks water cell by cell.
  m_pGround->SetWaterLevel(level, 0.0f, 0.0f);
  for (int y = 0; y < m_pGround->GetMaterialMapHeight(); ++y) {
    for (int x = 0; x < Cells(); ++x) {
      float const cx = m_pGround->MaterialMapToWorldX(x), cz = m_pGround->MaterialMapToWorldY(y);
      if (cx >= x0 && cx <= x1 && cz >= z0 && cz <= z1) m_pGround->SetWaterAt(cx, cz, true);
    }
  }
}

// `depth` is the new height itself and is not subtracted from the old one: a hollow needs a
// negative value, and sinking twice to -50 still leaves -50.
void PlacementFixture::Sink(float x0, float z0, float x1, float z1, float depth) {
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      float const wx = m_pGround->GridToWorldX(float(x)), wz = m_pGround->GridToWorldY(float(y));
      if (wx >= x0 && wx <= x1 && wz >= z0 && wz <= z1) m_pGround->SetGridHeight(x, y, depth);
    }
  }
}

// The file has to exist before the manager builds its pairs, because this call is what makes the
// new preset known.
void PlacementFixture::PlainPreset(char const* model) {
  presetfile::WritePreset(m_Root / "data", std::string(model) + "_preset1", {-50, 0, -50},
                          {50, 0, 50}, {});
  m_pPresets->ConstructPresetPairs();
}

areatest::cl_PlotProbe* PlacementFixture::Plot(cl_Settlement& settlement,
                                               std::vector<cl_Vector3> const& points,
                                               cl_OrvelWorld* in) {
  // The ID, the object table and Init all use this one world, so a plot for a second world takes
  // nothing from the fixture's own.
  cl_OrvelWorld* world = in ? in : m_spWorld.Get();
  kernel::cl_CoreNode* areas = settlement.GetAreaBuildingsNode();
  if (!areas) {
    cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode("BuildAreas");
    settlement.AddChild(*node);
    areas = node;
  }
  cl_SmartPointer<areatest::cl_PlotProbe> area = new areatest::cl_PlotProbe();
  area->Init(world, nullptr);
  // The ID comes before the name, which is built from it, and before the area is attached to the
  // world.
  area->SetID(world->GetNextObjectID());
  area->SetName(("Plot" + std::to_string(area->GetID())).c_str());
  areas->AddChild(*area);
  world->AttachObject(*area);
  // The points are written straight into the area, so Update has to follow for it to work with
  // them.
  area->Points() = points;
  area->Update();
  return area;
}

cl_MovingSimObject* PlacementFixture::Mover(cl_Vector3 const& position, int flags,
                                            char const* className) {
  auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  // A function that returns a value cannot use ASSERT, so the failure is recorded here and the
  // null return stops the rest.
  EXPECT_NE(mover, nullptr);
  if (!mover) return nullptr;
  mover->SetTypeFlags(flags);
  mover->SetMoveArea(m_pTerrain, true);
  mover->SetPosition(position);
  return mover;
}

cl_Sim* PlacementFixture::Builder(float money, bool local) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* sim = NewSim();
  EXPECT_TRUE(dynasty->AddMember(*sim));
  // ChangeMoney takes a difference: a dynasty that starts with 200 and should have 1000 is given
  // 800.
  dynasty->ChangeMoney(money - dynasty->GetMoney(), "IncomeOther", false);
  if (local) m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
  return sim;
}

// The front is the side of negative z. Rectangle(450, 150) puts the corners at x = -225 and 225
// and at z = -75 and 75.
std::vector<st_Locator> Rectangle(float front, float depth) {
  return {{"walledge1", {-front / 2, 0, -depth / 2}},
          {"walledge2", {front / 2, 0, -depth / 2}},
          {"walledge3", {front / 2, 0, depth / 2}},
          {"walledge4", {-front / 2, 0, depth / 2}}};
}

}  // namespace placementtest
