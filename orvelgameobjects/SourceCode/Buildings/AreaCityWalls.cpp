#include "orvelgameobjects/AreaCityWalls.h"

#include <algorithm>
#include <string>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/Position.h"
#include "playcore/SimWorld.h"
#include "AreaMaths.h"
#include "AreaRecords.h"
#include "../World/RecordBounds.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AreaCityWalls, cl_Area, 0)

std::vector<st_AreaWallInfo> cl_AreaCityWalls::m_WallTypesVector;
std::vector<st_AreaWallInfo> cl_AreaCityWalls::m_GateTypesVector;
std::vector<st_AreaEdgeInfo> cl_AreaCityWalls::m_EdgeTypesVector;
float cl_AreaCityWalls::m_fLongestGate = 0.0f;

namespace {

constexpr char const* kSyncFile = "SourceCode\\SimObjects\\AreaCityWalls";
bool StartsWithNoCase(char const* text, char const* word) {
  std::string_view const view(text);
  std::string_view const start(word);
  return view.size() >= start.size() && kernel::EqualsNoCase(view.substr(0, start.size()), start);
}

// The decorator key of the first "Decorators" record of the model; 0 when none.
uint16_t DecoratorOf(services::cl_Table const* decorators, int model) {
  if (!decorators) return 0;
  for (services::cl_Record* row = decorators->GetNextRecord(-1); row;
       row = decorators->GetNextRecord(row->GetID())) {
    if (row->GetInt("modelid", -1) == model) return static_cast<uint16_t>(row->GetID());
  }
  return 0;
}

// Three locators' positions of a piece's model; false when one is missing.
bool PieceLocators(cl_SimDecorator& piece, int count, services::cl_Vector3 out[3]) {
  static char const* const kNames[3] = {"Walledge1", "Walledge2", "Walledge3"};
  for (int i = 0; i < count; ++i) {
    playcore::cl_Position* locator = piece.GetLocator(kNames[i]);
    if (!locator) return false;
    out[i] = locator->GetPosition();
  }
  return true;
}

}  // namespace

cl_AreaCityWalls::cl_AreaCityWalls() : cl_Area(false) {
  m_bRebuildPending = true;
  m_bExported = false;
  m_bWallVisible = true;
  m_bModelsInitialised = false;
  cl_Area::Init();
  m_bInitialised = true;
}

cl_AreaCityWalls::~cl_AreaCityWalls() {
  if (m_bAreaInitialised) cl_Area::CleanUp();
}

bool cl_AreaCityWalls::Init() {
  if (m_bInitialised) return false;
  cl_Area::Init();
  m_bRebuildPending = true;
  m_bExported = false;
  m_bWallVisible = true;
  m_bInitialised = true;
  return true;
}

bool cl_AreaCityWalls::CleanUp() {
  if (!m_bInitialised) return false;
  cl_Area::CleanUp();
  m_bInitialised = false;
  return true;
}

// ---- the piece catalogue

void cl_AreaCityWalls::ClearCatalogue() {
  m_WallTypesVector.clear();
  m_GateTypesVector.clear();
  m_EdgeTypesVector.clear();
  m_fLongestGate = 0.0f;
}

void cl_AreaCityWalls::TryLoadWallsAndEdges(bool force) {
  if (!force &&
      (!m_WallTypesVector.empty() || !m_GateTypesVector.empty() || !m_EdgeTypesVector.empty()))
    return;
  ClearCatalogue();
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* models = database ? database->GetTable("Models") : nullptr;
  if (!models) return;
  services::cl_Table* decorators = database->GetTable("Decorators");

  enum en_Kind { EN_WALL, EN_GATE, EN_EDGE };
  struct st_Kind {
    char const* m_Word;
    en_Kind m_Kind;
  } const kinds[] = {{"wall", EN_WALL}, {"gate", EN_GATE}, {"edge", EN_EDGE}};
  for (st_Kind const& kind : kinds) {
    std::vector<int> ids;
    for (services::cl_Record* row = models->GetNextRecord(-1); row;
         row = models->GetNextRecord(row->GetID())) {
      char const* path = row->GetString("path");
      char const* name = row->GetString("name");
      if (!path || !name || !kernel::EqualsNoCase(path, kPieceFolder) ||
          !StartsWithNoCase(name, kind.m_Word))
        continue;
      // A piece's model and locators stay in the city-wall folder.
      if (!kernel::IsPlainFileName(name)) {
        services::cl_LogSystem::GetInstance()->LogError(
            "#E cl_AreaCityWalls : piece %d (%s) leaves %s", row->GetID(), name, kPieceFolder);
        continue;
      }
      ids.push_back(row->GetID());
    }
    for (int id : ids) {
      cl_SmartPointer<kernel::cl_PropertyHolder> properties = new kernel::cl_PropertyHolder();
      drawcore::cl_VectorProperty::SetValueVector(*properties, "Pos", services::cl_Vector3());
      drawcore::cl_VectorProperty::SetValueVector(*properties, "Rot", services::cl_Vector3());
      properties->SetValueInt("Model", id);
      properties->SetValueInt("Proto", id);
      // The catalogue is the process's: its probe stays outside every world, so that loading
      // it takes no object ID on one peer that another, which loaded it earlier, does not take.
      cl_SmartPointer<cl_SimDecorator> probe = new cl_SimDecorator();
      probe->Init(nullptr, properties);
      services::cl_Vector3 locators[3];
      if (!PieceLocators(*probe, kind.m_Kind == EN_EDGE ? 1 : 3, locators)) continue;
      uint16_t const decorator = DecoratorOf(decorators, id);
      if (kind.m_Kind == EN_EDGE) {
        m_EdgeTypesVector.push_back({properties, decorator, locators[0]});
        continue;
      }
      st_AreaWallInfo info{
          properties, decorator, locators[0], locators[1] - locators[0], locators[2] - locators[0],
          0};
      info.blocks = areamaths::WholeUnits(info.extent.Scalar(), 0.01f, 0.5f);
      if (kind.m_Kind == EN_GATE) {
        m_fLongestGate = std::max(m_fLongestGate, static_cast<float>(info.blocks) * kBlockLength);
        m_GateTypesVector.push_back(info);
      } else {
        m_WallTypesVector.push_back(info);
      }
    }
  }
}

// ---- the blocks and the wall on them

void cl_AreaCityWalls::RebuildSideBlocksVector() {
  m_SideBlocksVector.clear();
  size_t const n = m_Points.size();
  for (size_t i = 0; i < n; ++i) {
    if (i == 0 && !m_bClosed) continue;
    services::cl_Vector3 const start = m_Points[i == 0 ? n - 1 : i - 1];
    services::cl_Vector3 step = m_Points[i] - start;
    step.y = 0.0f;
    float const length = step.Scalar();
    step.Normalize(kBlockLength);
    int const count = areamaths::WholeUnits(length, 0.01f, 0.5f);
    for (int j = 0; j < count; ++j) {
      st_SideBlock block;
      block.position = start + step * static_cast<float>(j);
      block.position.y = HeightAt(block.position.x, block.position.z);
      block.direction = step;
      block.side = static_cast<uint32_t>(i);
      m_SideBlocksVector.push_back(block);
    }
  }
}

bool cl_AreaCityWalls::IsGateBlock(int32_t block) const {
  if (block < 0 || static_cast<size_t>(block) >= m_SideBlocksVector.size()) return false;
  return EdgeType(static_cast<int>(m_SideBlocksVector[static_cast<size_t>(block)].side)) == 2;
}

void cl_AreaCityWalls::FillWithWalls() {
  if (m_SideBlocksVector.empty()) return;
  if (!m_Walls.empty()) RemoveWalls();
  m_bRebuildPending = false;
  TryLoadWallsAndEdges(false);
  int32_t const blocks = static_cast<int32_t>(m_SideBlocksVector.size());
  BuildEdge(0);
  BuildWall(0, blocks);
  if (!m_bClosed && blocks > 1) BuildEdge(blocks - 1);
}

cl_SimDecorator* cl_AreaCityWalls::MakeWallObject(kernel::cl_PropertyHolder const& pieceProperties,
                                                  char const* name) {
  cl_OrvelWorld* world = OrvelWorld();
  if (!world) return nullptr;
  kernel::cl_PropertyHolder properties(pieceProperties);
  kernel::cl_String path;
  GetPath(path);
  // The world takes paths beneath itself: without "\\World" and without the leading separator.
  std::string beneath = path.GetBuffer() ? path.GetBuffer() : "";
  for (size_t at = beneath.find("\\World"); at != std::string::npos;
       at = beneath.find("\\World", at))
    beneath.erase(at, 6);
  beneath.erase(0, beneath.find_first_not_of('\\'));
  properties.SetValueString("Path", beneath.c_str());
  properties.SetValueString("Name", name);
  auto* piece =
      yarvo::DynamicCast<cl_SimDecorator>(world->CreateNewObject("cl_SimDecorator", &properties));
  // In the game a piece stands still as every decoration does once its model is set up: the
  // world attached it to the physics frames after its model was made, and it leaves them here,
  // so that a wall built now and one loaded (whose models are set up by the next Update) are
  // alike in the world's event manager, with a display and without.
  if (piece && !playcore::cl_SimWorld::IsEditor()) world->UnregisterPhysicsEventReceiver(piece);
  return piece;
}

void cl_AreaCityWalls::BuildWall(int32_t from, int32_t to) {
  if (from >= to) return;
  st_SideBlock const& first = m_SideBlocksVector[static_cast<size_t>(from)];
  services::cl_Vector3 const direction = first.direction;
  bool const gate = IsGateBlock(from);
  for (int32_t i = from + 1; i < to; ++i) {
    st_SideBlock const& block = m_SideBlocksVector[static_cast<size_t>(i)];
    if (block.direction != direction || IsGateBlock(i) != gate) {
      BuildEdge(i);
      BuildWall(i, to);
      to = i;
      break;
    }
  }

  std::vector<st_AreaWallInfo> const& pieces = gate ? m_GateTypesVector : m_WallTypesVector;
  // The longest piece that fits the run, the first of the list of that length.
  auto pieceOf = [&pieces](int32_t length) -> st_AreaWallInfo const* {
    auto found = std::find_if(pieces.begin(), pieces.end(),
                              [length](st_AreaWallInfo const& p) { return p.blocks == length; });
    return found != pieces.end() ? &*found : nullptr;
  };
  int32_t length = to - from;
  st_AreaWallInfo const* piece = nullptr;
  while (length >= 1 && !(piece = pieceOf(length))) --length;
  if (!piece) return;
  BuildWall(from + length, to);

  size_t const blocks = m_SideBlocksVector.size();
  services::cl_Vector3 start = m_SideBlocksVector[static_cast<size_t>(from)].position;
  services::cl_Vector3 end;
  if (static_cast<size_t>(from + length) < blocks) {
    end = m_SideBlocksVector[static_cast<size_t>(from + length)].position;
  } else if (m_bClosed || m_Points.empty()) {
    // The span that ends with the last block of a closed wall ends at block 0, the last point.
    end = m_SideBlocksVector[0].position;
  } else {
    // An open wall's last span ends at the area's last point.
    end = m_Points.back();
  }
  start.y = HeightAt(start.x, start.z);
  end.y = HeightAt(end.x, end.z);
  services::cl_Vector3 const rise = end - start;

  services::cl_Vector3 rotation(0.0f, direction.GetEulerAngleY() - piece->heading.GetEulerAngleY(),
                                0.0f);
  services::cl_Vector3 anchor = piece->w1;
  anchor.RotateY(rotation.y);
  services::cl_Vector3 origin = start - anchor;
  services::cl_Vector3 farEnd = piece->extent;
  farEnd.RotateY(rotation.y);
  if (!PointInArea(start + farEnd)) {
    // Turned round, the piece hangs from the end of its span.
    anchor.RotateY(180.0f);
    rotation.y += 180.0f;
    origin = end - anchor;
  }
  origin.y = start.y + rise.y * 0.5f;
  services::cl_Vector3 normal = rise.Cross(services::cl_Vector3(0.0f, 1.0f, 0.0f)).Cross(rise);
  // A span without length has no slope.
  if (!normal.Normalize() || normal.y == 0.0f) normal = services::cl_Vector3(0.0f, 1.0f, 0.0f);

  if (piece->decoratorID != 0) {
    auto point = std::make_unique<st_AreaWallPoint>();
    point->position = origin;
    point->value = piece->decoratorID;
    services::cl_Vector3 tilt = normal;
    tilt.RotateY(-rotation.y);
    if (drawcore::i_Terrain3D* terrain = Terrain3D()) {
      terrain->AddDecorationInstance(origin.x, origin.y, origin.z, 0.0f, rotation.y,
                                     piece->decoratorID, 1.0f, -tilt.x / tilt.y);
    }
    for (int32_t b = from; b < from + length; ++b)
      m_SideBlocksVector[static_cast<size_t>(b)].wallPoint = point.get();
    m_WallPoints.push_back(std::move(point));
    return;
  }

  cl_SimDecorator* wall = MakeWallObject(*piece->properties, "Wall");
  if (!wall) return;
  if (drawcore::i_Object3D* model = wall->GetDecoratorObject()) model->SetActive(1);
  if (playcore::cl_SimWorld::IsEditor()) wall->SetValueInt("IsSelectable", 0);
  for (int32_t b = from; b < from + length; ++b)
    m_SideBlocksVector[static_cast<size_t>(b)].occupant = wall;
  services::cl_Matrix3x4 matrix;
  matrix.SetVectors(services::cl_Vector3(1.0f, 0.0f, 0.0f),
                    services::cl_Vector3(-normal.x / normal.y, 1.0f, -normal.z / normal.y),
                    services::cl_Vector3(0.0f, 0.0f, 1.0f));
  services::cl_Matrix3x4 turn;
  turn.RotateY(-rotation.y);
  matrix *= turn;
  wall->SetPosition(origin);
  wall->SetRotation(matrix);
  m_Walls.push_back(wall);
}

void cl_AreaCityWalls::BuildEdge(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_SideBlocksVector.size() ||
      m_EdgeTypesVector.empty())
    return;
  cl_OrvelWorld* world = OrvelWorld();
  if (!world) return;
  // The post is a world object saved with the world: it is drawn from the world's generator,
  // alike on every peer.
  int const pick =
      world->WorldRand(static_cast<int>(m_EdgeTypesVector.size()), kSyncFile, __LINE__);
  st_AreaEdgeInfo const& post = m_EdgeTypesVector[static_cast<size_t>(pick)];
  services::cl_Vector3 position = m_SideBlocksVector[static_cast<size_t>(index)].position - post.w1;
  position.y = HeightAt(position.x, position.z);
  if (post.decoratorID != 0) {
    auto point = std::make_unique<st_AreaWallPoint>();
    point->position = position;
    point->value = post.decoratorID;
    if (drawcore::i_Terrain3D* terrain = Terrain3D())
      terrain->AddDecorationInstance(position.x, position.y, position.z, 0.0f, 0.0f,
                                     post.decoratorID, 1.0f, 0.0f);
    m_WallPoints.push_back(std::move(point));
    return;
  }
  cl_SimDecorator* edge = MakeWallObject(*post.properties, "WallEdge");
  if (!edge) return;
  edge->SetPosition(position);
  m_Walls.push_back(edge);
}

void cl_AreaCityWalls::RemoveWalls() {
  m_bRebuildPending = true;
  if (m_Walls.empty() && m_WallPoints.empty()) return;
  cl_OrvelWorld* world = OrvelWorld();
  for (auto& wall : m_Walls) {
    if (!wall) continue;
    for (st_SideBlock& block : m_SideBlocksVector) {
      if (block.occupant.Get() == wall.Get()) block.occupant = nullptr;
    }
    if (world) world->DetachObject(*wall);
    // A removed piece leaves the scene and the node tree too: left there, it would be saved
    // beside the pieces built in its place, and every load would add a wall.
    wall->CleanUpRenderData();
    wall->cl_CoreNode::Remove();
  }
  m_Walls.clear();
  drawcore::i_Terrain3D* terrain = Terrain3D();
  for (auto& point : m_WallPoints) {
    for (st_SideBlock& block : m_SideBlocksVector) {
      if (block.wallPoint == point.get()) block.wallPoint = nullptr;
    }
    if (terrain)
      terrain->RemoveDecorationInstances(point->position.x, point->position.z, 5.0f, point->value,
                                         0, 0);
  }
  m_WallPoints.clear();
}

bool cl_AreaCityWalls::Update() {
  if (!playcore::cl_SimWorld::IsEditor() && !m_bModelsInitialised) {
    cl_OrvelWorld* world = OrvelWorld();
    for (auto& wall : m_Walls) {
      if (!wall) continue;
      wall->SetWorld(world);
      wall->InitModel();
    }
    m_bModelsInitialised = true;
  }
  if (m_bExported) return false;
  bool moved = cl_Area::Update();
  if (m_SideBlocksVector.empty()) RebuildSideBlocksVector();
  if (m_bRebuildPending && !moved) {
    FillWithWalls();
    moved = true;
  }
  return moved;
}

// ---- savegame

bool cl_AreaCityWalls::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Area::CollectObjects(stream)) return false;
  for (auto& wall : m_Walls) {
    if (wall) wall->CollectObjects(stream);
  }
  for (st_SideBlock& block : m_SideBlocksVector) {
    if (kernel::cl_CoreNode* occupant = block.occupant.Get()) occupant->CollectObjects(stream);
  }
  return true;
}

bool cl_AreaCityWalls::Save(kernel::cl_SerializeStream& stream) {
  stream << m_bExported;
  // An exported wall keeps no editing state: the simulation object's record alone.
  if (!(m_bExported ? playcore::cl_SimObject::Save(stream) : cl_Area::Save(stream))) return false;
  stream << m_bWallVisible;
  arearecord::WriteWalls(stream, m_Walls);
  arearecord::WriteWallPoints(stream, m_WallPoints);
  if (!m_bExported) arearecord::WriteSideBlocks(stream, m_SideBlocksVector, m_WallPoints);
  return true;
}

bool cl_AreaCityWalls::Load(kernel::cl_SerializeStream& stream) {
  m_bLinksRead = false;
  if (stream.BytesLeft() < 1) return false;
  bool exported = false;
  stream >> exported;
  if (!(exported ? playcore::cl_SimObject::Load(stream) : cl_Area::Load(stream))) return false;

  // Everything is read into locals and taken only when the whole record has been read.
  bool visible = true;
  if (stream.BytesLeft() < 1) return false;
  stream >> visible;
  std::vector<services::cl_Matrix3x4> rotations;
  std::vector<std::unique_ptr<st_AreaWallPoint>> points;
  std::map<int32_t, st_AreaWallPoint*> keys;
  std::vector<st_SideBlock> blocks;
  if (!arearecord::ReadWalls(stream, rotations) ||
      !arearecord::ReadWallPoints(stream, points, keys))
    return false;
  if (!exported && !arearecord::ReadSideBlocks(stream, blocks, keys)) return false;

  m_bExported = exported;
  m_bWallVisible = visible;
  m_Walls.clear();
  m_WallPoints = std::move(points);
  m_WallKeys = std::move(keys);
  m_SideBlocksVector = std::move(blocks);
  m_PendingRotations = std::move(rotations);
  m_PendingOccupants = static_cast<int32_t>(m_SideBlocksVector.size());
  m_bLinksRead = true;
  m_bRebuildPending = false;
  // The first update after a load adjusts the area; a wall that was built when it was saved is
  // kept through it instead of built anew: a new build would draw the edge posts again and make
  // new pieces under new IDs, and the loaded world would run apart from the one never saved.
  m_bKeepLoadedWall = !exported && (!m_PendingRotations.empty() || !m_WallPoints.empty());
  m_bInitialised = true;
  return true;
}

bool cl_AreaCityWalls::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Area::LinkObjects(stream)) return false;
  if (!m_bLinksRead) return true;
  for (services::cl_Matrix3x4 const& rotation : m_PendingRotations) {
    // A link that names no decoration is passed over.
    auto* wall = yarvo::DynamicCast<cl_SimDecorator>(stream.LinkSerializeable());
    if (!wall) continue;
    if (!m_bWallVisible) wall->FakeInitRenderData();
    wall->SetRotation(rotation);
    m_Walls.push_back(wall);
  }
  for (int32_t i = 0; i < m_PendingOccupants && static_cast<size_t>(i) < m_SideBlocksVector.size();
       ++i) {
    m_SideBlocksVector[static_cast<size_t>(i)].occupant =
        yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable());
  }
  m_PendingRotations.clear();
  m_PendingOccupants = 0;
  m_bLinksRead = false;
  return true;
}

}  // namespace yarvo::orvelgameobjects
