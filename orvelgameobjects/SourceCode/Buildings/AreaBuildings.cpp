/*
 * Cuts the sides of an area into blocks of ground and keeps buildings standing on them.
 * m_Buildings lists the attached buildings, and an occupant in m_SideBlocksVector marks a block as
 * taken. AttachBuilding adds an entry and places it through PositionBuilding; Update drops entries
 * of destroyed buildings, places those again whose position no longer matches the stored one, and
 * frees blocks without an attached occupant. A moved corner leads through OnAreaAdjusted to new
 * blocks and a new placing. Load restores the record without its objects, and LinkObjects must
 * follow to fill in buildings, walls and occupants.
 */
#include "orvelgameobjects/AreaBuildings.h"

#include <algorithm>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimWorld.h"
#include "AreaMaths.h"
#include "AreaRecords.h"
#include "../World/RecordBounds.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AreaBuildings, cl_Area, 3)

namespace {

constexpr char kAreaBuildingsSideBlockModel[] = "particles/Sideblocks.nif";
// Link ID, last position, first block and end block: 24 bytes for an entry, without the texts of
// older records.
constexpr int kBuildingBytes = 4 + 12 + 4 + 4;
constexpr int kWallEdgePointBytes = 2 + 12;
constexpr int kOldTextBytes = 4096;

}  // namespace

cl_AreaBuildings::cl_AreaBuildings() : cl_Area(true) {
  m_bInitialised = true;
  m_bFresh = true;
}

cl_AreaBuildings::~cl_AreaBuildings() {
  if (m_bAreaInitialised) cl_Area::CleanUp();
}

bool cl_AreaBuildings::Init() {
  if (m_bInitialised) return false;
  cl_Area::Init();
  m_bFresh = true;
  m_bInitialised = true;
  return true;
}

bool cl_AreaBuildings::CleanUp() {
  if (!m_bInitialised) return false;
  cl_Area::CleanUp();
  m_bInitialised = false;
  return true;
}

bool cl_AreaBuildings::InitPhysicsData(float time) { return cl_Area::InitPhysicsData(time); }

// The mean of the corners, so corners set close together pull it their way: x values 0, 0, 0 and
// 400 give 100. The result lies in a member that the next call overwrites, and an area without
// points gives the origin.
services::cl_Vector3 const& cl_AreaBuildings::GetPosition() const {
  m_Centroid = services::cl_Vector3();
  if (m_Points.empty()) return m_Centroid;
  for (services::cl_Vector3 const& point : m_Points) m_Centroid += point;
  m_Centroid = m_Centroid * (1.0f / static_cast<float>(m_Points.size()));
  return m_Centroid;
}

void cl_AreaBuildings::SetMinCityLevels(int32_t first, int32_t second, int32_t third) {
  m_MinCityLevels[0] = first;
  m_MinCityLevels[1] = second;
  m_MinCityLevels[2] = third;
}

void cl_AreaBuildings::GetMinCityLevels(int32_t& first, int32_t& second, int32_t& third) const {
  first = m_MinCityLevels[0];
  second = m_MinCityLevels[1];
  third = m_MinCityLevels[2];
}

std::vector<cl_Building*> cl_AreaBuildings::GetBuildings() const {
  std::vector<cl_Building*> buildings;
  buildings.reserve(m_Buildings.size());
  // An entry whose building was destroyed gives a null pointer until the next Update drops it.
  for (st_AreaBuilding const& entry : m_Buildings) buildings.push_back(entry.building.Get());
  return buildings;
}

void cl_AreaBuildings::HideAllBuildingEdgeLocators() {
  if (m_bEdgeLocatorsShown) {
    for (st_AreaBuilding const& entry : m_Buildings) {
      if (cl_Building* building = entry.building.Get()) building->HideWalledges();
    }
  }
  m_bEdgeLocatorsShown = false;
}

void cl_AreaBuildings::DumpEdgePositions() const {
  services::cl_LogSystem& log = *services::cl_LogSystem::GetInstance();
  log.LogInfo("@LETZTERBUG ------------");
  log.LogInfo("@LETZTERBUG Begin Dump");
  log.LogInfo("@LETZTERBUG ------------");
  for (size_t i = 0; i < m_Points.size(); ++i) {
    log.LogInfo("@LETZTERBUG Edge %i - X: %f, Z: %f", static_cast<int>(i),
                static_cast<double>(m_Points[i].x), static_cast<double>(m_Points[i].z));
  }
}

// ---- showing the blocks

void cl_AreaBuildings::Show() {
  // The editor shows the base class's blocks along the sides; the game puts markers on the
  // building blocks, red until MarkBlock recolours them.
  if (playcore::cl_SimWorld::IsEditor()) {
    cl_Area::Show();
    return;
  }
  cl_OrvelWorld* world = OrvelWorld();
  drawcore::i_Scene3D* scene = world ? world->GetScene3D() : nullptr;
  drawcore::i_World3D* world3D = world ? world->GetWorld3D() : nullptr;
  if (!scene || !world3D) return;
  services::cl_Vector3 const red(1.0f, 0.0f, 0.0f);
  for (st_SideBlock const& block : m_SideBlocksVector) {
    cl_SmartPointer<drawcore::i_Object3D> marker = world3D->LoadModel(kAreaBuildingsSideBlockModel);
    if (!marker) continue;
    marker->SetActive(1);
    marker->SetScale(20.0f);
    marker->SetValueInt("ZTest", 0);
    marker->SetValueFloat("Alpha", 0.5f);
    marker->SetPosition(block.position);
    marker->SetRotation(services::cl_Vector3(0.0f, block.direction.GetEulerAngleY(), 0.0f));
    drawcore::cl_VectorProperty::SetValueVector(*marker, "Emissive", red);
    drawcore::cl_VectorProperty::SetValueVector(*marker, "Ambient", red);
    scene->AddObject(marker);
    m_BlockMarkers.push_back(marker);
  }
}

void cl_AreaBuildings::Hide() {
  if (playcore::cl_SimWorld::IsEditor()) {
    cl_Area::Hide();
    return;
  }
  for (drawcore::i_Object3D* marker : m_BlockMarkers) {
    if (drawcore::i_Scene3D* scene = marker->GetScene()) scene->RemoveObject(marker);
  }
  m_BlockMarkers.clear();
}

void cl_AreaBuildings::MarkBlock(int32_t block, bool usable) {
  // Show adds markers in the order of m_SideBlocksVector, so a block's number serves as the
  // marker's index. With no markers shown, as before Show or in the editor, the range test ends
  // the call.
  if (block < 0 || static_cast<size_t>(block) >= m_BlockMarkers.size()) return;
  services::cl_Vector3 const colour =
      usable ? services::cl_Vector3(0.0f, 1.0f, 0.0f) : services::cl_Vector3(1.0f, 0.0f, 0.0f);
  drawcore::i_Object3D* marker = m_BlockMarkers[static_cast<size_t>(block)];
  drawcore::cl_VectorProperty::SetValueVector(*marker, "Emissive", colour);
  drawcore::cl_VectorProperty::SetValueVector(*marker, "Ambient", colour);
}

// ---- the blocks and the buildings on them

void cl_AreaBuildings::RebuildSideBlocksVector() {
  // New blocks have no occupant, so a caller has to get the buildings placed again, as
  // OnAreaAdjusted does by zeroing their last positions.
  m_SideBlocksVector.clear();
  size_t const n = m_Points.size();
  for (size_t i = 0; i < n; ++i) {
    // Every side counts here, also the one from the last point of an open area.
    services::cl_Vector3 const start = m_Points[i == 0 ? n - 1 : i - 1];
    services::cl_Vector3 step = m_Points[i] - start;
    step.y = 0.0f;
    float const length = step.Scalar();
    step.Normalize(kBlockLength);
    int const count = areamaths::WholeUnits(length, 0.005f, 0.5f);
    // The first block sits on the start corner itself: a side of 1090 gives 5.45, rounded to 5
    // blocks at steps 0 to 4, and the end corner belongs to the next side.
    for (int j = 0; j < count; ++j) {
      st_SideBlock block;
      block.side = static_cast<uint32_t>(i);
      block.direction = step;
      block.position = start + step * static_cast<float>(j);
      block.position.y = HeightAt(block.position.x, block.position.z);
      m_SideBlocksVector.push_back(block);
    }
  }
}

bool cl_AreaBuildings::Update() {
  if (!m_pWorld) {
    if (cl_OrvelWorld* world = OrvelWorld()) SetWorld(world);
  }
  // The base runs first because a moved corner makes it call OnAreaAdjusted, which cuts new
  // blocks; the placing below must work on those.
  bool const moved = cl_Area::Update();
  if (m_SideBlocksVector.empty()) RebuildSideBlocksVector();

  // A destroyed building leaves its entry; of two entries of one building the later stays.
  std::vector<st_AreaBuilding> kept;
  for (size_t i = 0; i < m_Buildings.size(); ++i) {
    cl_Building* building = m_Buildings[i].building.Get();
    if (!building) continue;
    bool const later = std::any_of(
        m_Buildings.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_Buildings.end(),
        [building](st_AreaBuilding const& other) { return other.building.Get() == building; });
    // Entries A, B, A become B, A, so entry numbers taken before this point no longer hold.
    if (!later) kept.push_back(m_Buildings[i]);
  }
  m_Buildings = std::move(kept);

  for (size_t i = 0; i < m_Buildings.size(); ++i) {
    cl_Building* building = m_Buildings[i].building.Get();
    // The stored position matches until the building moves or OnAreaAdjusted zeroes it.
    if (!building || building->GetPosition() == m_Buildings[i].lastPosition) continue;
    // A dead building or one under construction is left where it stands, and the blocks it holds
    // stay taken.
    if (building->GetState(STATE_DEAD) || building->GetState(STATE_BUILDING)) continue;
    // Its old blocks are freed before the placing, so it leaves none behind when it ends up on
    // others.
    for (st_SideBlock& block : m_SideBlocksVector) {
      if (block.occupant.Get() == building) block.occupant = nullptr;
    }
    if (PositionBuilding(static_cast<uint32_t>(i)))
      m_Buildings[i].lastPosition = building->GetPosition();
  }

  // An occupant must be an attached building; others, for instance some node that a loaded record
  // named, lose the block here.
  for (st_SideBlock& block : m_SideBlocksVector) {
    kernel::cl_CoreNode* occupant = block.occupant.Get();
    if (!occupant) continue;
    bool const attached = std::any_of(
        m_Buildings.begin(), m_Buildings.end(), [occupant](st_AreaBuilding const& entry) {
          return static_cast<kernel::cl_CoreNode*>(entry.building.Get()) == occupant;
        });
    if (!attached) block.occupant = nullptr;
  }
  // Without a load the result is true at each call; a loaded area reports whether a marker moved.
  return m_bFresh ? true : moved;
}

void cl_AreaBuildings::OnAreaAdjusted() {
  // The adjustment a load leaves pending, with no corner moved, keeps the loaded blocks, their
  // occupants and the buildings' last places: cut anew they would lose their occupants, and
  // Update places no building under construction or dead again, so those would stand on free
  // blocks that a later building could take.
  bool const keepBlocks = m_bKeepLoadedBlocks && !m_bAdjusted && !m_SideBlocksVector.empty();
  // keepBlocks is worked out before the base call because that clears m_bAdjusted; the flag itself
  // serves a single adjustment.
  m_bKeepLoadedBlocks = false;
  cl_Area::OnAreaAdjusted();
  if (keepBlocks) return;
  RebuildSideBlocksVector();
  // A zeroed position differs from where the building stands, so the loop in Update places it
  // again.
  for (st_AreaBuilding& entry : m_Buildings) entry.lastPosition = services::cl_Vector3();
}

bool cl_AreaBuildings::PositionBuilding(uint32_t index) {
  if (index >= m_Buildings.size()) return false;
  cl_Building* building = m_Buildings[index].building.Get();
  if (!building) return false;
  services::cl_Vector3 position = building->GetPosition();
  services::cl_Vector3 rotation;
  if (PositionBuilding(building->GetProto(), position, rotation, static_cast<int32_t>(index),
                       building, false)) {
    building->SetPosition(position);
    building->SetRotation(rotation);
  }
  // True also when no place was taken: the building stays put, Update records its position and
  // does not search again until it or a corner moves. False means there was no building.
  return true;
}

bool cl_AreaBuildings::AttachBuilding(playcore::cl_SimObject* object,
                                      st_AreaBuildingBaseData baseData) {
  if (!object) return false;
  st_AreaBuilding entry;
  entry.baseData = std::move(baseData);
  // An object that is no cl_Building leaves this empty; PositionBuilding then returns false and
  // the entry is taken out again.
  entry.building = yarvo::DynamicCast<cl_Building>(object);
  // The entry must be in the list before the placing, which works by its index. A building
  // attached twice keeps one entry, as the Update below drops the earlier.
  m_Buildings.push_back(entry);
  size_t const index = m_Buildings.size() - 1;
  if (!PositionBuilding(static_cast<uint32_t>(index))) {
    m_Buildings.erase(m_Buildings.begin() + static_cast<std::ptrdiff_t>(index));
    return false;
  }
  cl_Building* building = entry.building.Get();
  building->InitRenderData();
  Update();
  // The area's object ID: valid in every process and on every peer, unlike its address.
  building->SetValueInt("Area", GetID());
  return true;
}

bool cl_AreaBuildings::DetachBuilding(playcore::cl_SimObject* object,
                                      st_AreaBuildingBaseData& baseData) {
  cl_Building* building = object ? yarvo::DynamicCast<cl_Building>(object) : nullptr;
  if (!building) return false;
  auto found = std::find_if(
      m_Buildings.begin(), m_Buildings.end(),
      [building](st_AreaBuilding const& entry) { return entry.building.Get() == building; });
  if (found == m_Buildings.end()) return false;
  // Handed back before erase destroys the entry; when the call returns false the caller's data is
  // untouched.
  baseData = found->baseData;
  m_Buildings.erase(found);
  for (st_SideBlock& block : m_SideBlocksVector) {
    if (block.occupant.Get() == building) block.occupant = nullptr;
  }
  Update();
  building->RemoveProperty("Area");
  return true;
}

// ---- savegame

bool cl_AreaBuildings::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Area::CollectObjects(stream)) return false;
  // A building is passed on for its entry and again for each block it occupies. LinkObjects looks
  // the same objects up again after a load.
  for (st_AreaBuilding& entry : m_Buildings) {
    if (cl_Building* building = entry.building.Get()) building->CollectObjects(stream);
  }
  for (auto& wall : m_Walls) {
    if (wall) wall->CollectObjects(stream);
  }
  for (auto& edge : m_WallEdges) {
    if (edge) edge->CollectObjects(stream);
  }
  for (st_SideBlock& block : m_SideBlocksVector) {
    if (kernel::cl_CoreNode* occupant = block.occupant.Get()) occupant->CollectObjects(stream);
  }
  return true;
}

bool cl_AreaBuildings::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Area::Save(stream)) return false;
  // Load reads in this order, and a new field needs a higher class version. Entries of destroyed
  // buildings are written as well; their links lead nowhere and LinkObjects drops them.
  stream << static_cast<int32_t>(m_Buildings.size());
  for (st_AreaBuilding const& entry : m_Buildings) {
    stream.WriteLinkID(entry.building.Get());
    arearecord::WriteVector(stream, entry.lastPosition);
    stream << entry.firstBlock << entry.endBlock;
  }
  arearecord::WriteWalls(stream, m_Walls);
  arearecord::WriteWallPoints(stream, m_WallPoints);
  stream << static_cast<int32_t>(m_WallEdges.size());
  for (auto const& edge : m_WallEdges) stream.WriteLinkID(edge.Get());
  stream << static_cast<int32_t>(m_WallEdgePoints.size());
  for (auto const& point : m_WallEdgePoints) {
    stream << point->value;
    arearecord::WriteVector(stream, point->position);
  }
  arearecord::WriteSideBlocks(stream, m_SideBlocksVector, m_WallPoints);
  stream << m_MinCityLevels[0] << m_MinCityLevels[1] << m_MinCityLevels[2];
  return true;
}

bool cl_AreaBuildings::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so that after a failed load LinkObjects finds nothing to link.
  m_Pending = st_PendingLinks();
  unsigned const version = stream.GetClassVersion(m_cs);
  if (!cl_Area::Load(stream)) return false;

  // Everything is read into locals and taken only when the whole record has been read.
  st_PendingLinks pending;
  int32_t count = 0;
  if (!arearecord::ReadCount(stream, count, kBuildingBytes)) return false;
  for (int32_t i = 0; i < count; ++i) {
    // Checked again at each entry, because the texts in older records use up bytes that the check
    // on the count did not cover.
    if (!record::Holds(stream, 1, kBuildingBytes)) return false;
    st_AreaBuilding entry;
    stream.ReadLinkID();
    arearecord::ReadVector(stream, entry.lastPosition);
    stream >> entry.firstBlock >> entry.endBlock;
    // Before version 3 six texts followed each entry; they name nothing now.
    for (int text = 0; version < 3 && text < 6; ++text) {
      kernel::cl_String discarded;
      if (!record::ReadText(stream, discarded, kOldTextBytes)) return false;
    }
    pending.buildings.push_back(entry);
  }

  std::vector<std::unique_ptr<st_AreaWallPoint>> wallPoints;
  // The keys lead to points owned by wallPoints. Moving the vector later does not move the points
  // themselves, so these pointers and copies of them stay good.
  std::map<int32_t, st_AreaWallPoint*> wallKeys;
  if (!arearecord::ReadWalls(stream, pending.wallRotations) ||
      !arearecord::ReadWallPoints(stream, wallPoints, wallKeys))
    return false;
  if (!arearecord::ReadCount(stream, pending.wallEdges, 4)) return false;
  for (int32_t i = 0; i < pending.wallEdges; ++i) stream.ReadLinkID();
  std::vector<std::unique_ptr<st_AreaWallPoint>> wallEdgePoints;
  if (!arearecord::ReadCount(stream, count, kWallEdgePointBytes)) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto point = std::make_unique<st_AreaWallPoint>();
    stream >> point->value;
    arearecord::ReadVector(stream, point->position);
    wallEdgePoints.push_back(std::move(point));
  }

  // Before version 3 a block of presets followed: links, then points; they name nothing now.
  int32_t presetLinks = 0;
  if (version < 3) {
    if (!arearecord::ReadCount(stream, presetLinks, 4)) return false;
    // LinkObjects must later step over as many links before it reaches the occupants, so their
    // number is kept in m_PresetLinks.
    for (int32_t i = 0; i < presetLinks; ++i) stream.ReadLinkID();
    if (!arearecord::ReadCount(stream, count, kWallEdgePointBytes)) return false;
    for (int32_t i = 0; i < count; ++i) {
      uint16_t value = 0;
      services::cl_Vector3 position;
      stream >> value;
      arearecord::ReadVector(stream, position);
    }
  }

  std::vector<st_SideBlock> blocks;
  if (!arearecord::ReadSideBlocks(stream, blocks, wallKeys)) return false;

  // The minimum town levels came with version 2; older areas keep 1, 1, 1.
  int32_t levels[3] = {m_MinCityLevels[0], m_MinCityLevels[1], m_MinCityLevels[2]};
  if (version >= 2) {
    if (!record::Holds(stream, 3, 4)) return false;
    stream >> levels[0] >> levels[1] >> levels[2];
  }

  m_Buildings.clear();
  m_Walls.clear();
  m_WallEdges.clear();
  m_WallPoints = std::move(wallPoints);
  m_WallKeys = std::move(wallKeys);
  m_WallEdgePoints = std::move(wallEdgePoints);
  m_SideBlocksVector = std::move(blocks);
  m_bFresh = false;
  // Makes the adjustment that cl_Area::Load left pending keep these blocks.
  m_bKeepLoadedBlocks = true;
  m_bInitialised = true;
  std::copy(std::begin(levels), std::end(levels), m_MinCityLevels);
  pending.read = true;
  m_Pending = std::move(pending);
  m_PresetLinks = presetLinks;
  return true;
}

bool cl_AreaBuildings::LinkObjects(kernel::cl_SerializeStream& stream) {
  // The calls follow the order in which Load read the IDs: base, buildings, walls, wall edges, old
  // presets, block occupants. A changed order would hand objects to the wrong owners.
  if (!cl_Area::LinkObjects(stream)) return false;
  if (!m_Pending.read) return true;
  // An entry whose building is gone (or is none) is dropped.
  for (st_AreaBuilding& entry : m_Pending.buildings) {
    entry.building = yarvo::DynamicCast<cl_Building>(stream.LinkSerializeable());
    if (entry.building.Get()) m_Buildings.push_back(entry);
  }
  for (services::cl_Matrix3x4 const& rotation : m_Pending.wallRotations) {
    // The link is taken before the test, so a wall that is gone uses up its link and the next
    // rotation still meets its own wall.
    auto* wall = yarvo::DynamicCast<cl_SimDecorator>(stream.LinkSerializeable());
    if (!wall) continue;
    wall->SetRotation(rotation);
    m_Walls.push_back(wall);
  }
  for (int32_t i = 0; i < m_Pending.wallEdges; ++i) {
    if (auto* edge = yarvo::DynamicCast<cl_SimDecorator>(stream.LinkSerializeable()))
      m_WallEdges.push_back(edge);
  }
  for (int32_t i = 0; i < m_PresetLinks; ++i) stream.LinkSerializeable();
  for (st_SideBlock& block : m_SideBlocksVector)
    block.occupant = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable());
  // Emptied so that a second call returns early instead of taking links again.
  m_Pending = st_PendingLinks();
  m_PresetLinks = 0;
  return true;
}

}  // namespace yarvo::orvelgameobjects
