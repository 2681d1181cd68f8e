/*
 * Keeps an area as a chain of ground points and lets objects standing in the terrain scene, the
 * markers, shape it. m_Points and m_Edges run in parallel: index k names a point and its marker.
 * Update is the centre: it makes the markers after a load, copies the position of a moved marker
 * into its point, then has OnAreaAdjusted redraw the row of blocks along the sides. InsertEdge and
 * RemoveEdge change both lists, then upset one point on purpose so that Update notices. Load
 * restores points without markers and leaves flags that the next Update works off.
 */
#include "orvelgameobjects/Area.h"

#include <algorithm>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "AreaMaths.h"
#include "../World/RecordBounds.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Area, playcore::cl_SimObject, 1)

namespace {

constexpr char kMarkerModel[] = "Editor/edgemarker.nif";
constexpr char kSideBlockModel[] = "particles/Sideblocks.nif";
constexpr int kPointBytes = 12;

}  // namespace

cl_Area::cl_Area() : cl_Area(true) {}

// An area starts without points, so its markers count as created; a Load that brings points clears
// the flag.
cl_Area::cl_Area(bool closed) : m_bClosed(closed) {
  m_bMarkersCreated = true;
  m_bAdjustmentPending = false;
  cl_Area::Init();
}

cl_Area::~cl_Area() { m_bAreaInitialised = false; }

// ---- the world it lives in

cl_OrvelWorld* cl_Area::OrvelWorld() const {
  if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld)) return world;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr;
}

drawcore::i_Scene3D* cl_Area::TerrainScene() const {
  if (cl_OrvelWorld* world = OrvelWorld()) {
    if (drawcore::i_Scene3D* scene = world->GetScene3D()) return scene;
  }
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_Scene3D>(core->FindNode("\\World3D\\Terrain"))
              : nullptr;
}

// The heights are the simulation's: the world's ground, shown or not, so that walls and blocks
// stand alike on every peer; only a world of another kind takes the shown scene's.
drawcore::i_Terrain3D* cl_Area::Terrain3D() const {
  if (cl_OrvelWorld* world = OrvelWorld()) {
    if (drawcore::i_Terrain3D* ground = world->GetTerrain3D()) return ground;
  }
  drawcore::i_Scene3D* scene = TerrainScene();
  return scene ? scene->GetTerrain() : nullptr;
}

float cl_Area::HeightAt(float x, float z) const {
  drawcore::i_Terrain3D* terrain = Terrain3D();
  return terrain ? terrain->GetHeightAt(x, z) : 0.0f;
}

// An index out of range and an empty marker slot give 0, the same type that Update sets on the
// markers it loads.
int cl_Area::EdgeType(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_Edges.size() ||
      !m_Edges[static_cast<size_t>(index)])
    return 0;
  int type = 0;
  m_Edges[static_cast<size_t>(index)]->GetValueInt("AreaEdgeType", type);
  return type;
}

// ---- life cycle

bool cl_Area::Init() {
  if (m_bAreaInitialised) return false;
  m_bAdjusted = false;
  m_bVisible = true;
  m_SideColor = services::cl_Vector3(1.0f, 0.0f, 0.0f);
  m_bAreaInitialised = true;
  return true;
}

bool cl_Area::CleanUp() {
  if (!m_bAreaInitialised) return false;
  cl_SimObject::CleanUp();
  m_bAreaInitialised = false;
  return true;
}

bool cl_Area::InitPhysicsData(float time) {
  if (!cl_SimObject::InitPhysicsData(time)) return false;
  Update();
  return true;
}

// ---- showing

void cl_Area::Show() {
  m_bVisible = true;
  for (auto& edge : m_Edges) {
    if (!edge) continue;
    edge->SetValueInt("Hidden", 0);
    edge->SetScale(1.0f);
    edge->SetValueFloat("Alpha", 1.0f);
  }
  // A second Show adds a second set of blocks; the next adjustment or Hide removes them all.
  BuildSideVisualisation();
}

void cl_Area::Hide() {
  // The flag outlasts this call: Update hides the markers again by it, and OnAreaAdjusted draws no
  // blocks while it is false.
  m_bVisible = false;
  for (auto& edge : m_Edges) {
    if (edge) edge->SetValueInt("Hidden", 1);
  }
  RemoveSideVisualisation();
}

void cl_Area::RemoveSideVisualisation() {
  drawcore::i_Scene3D* scene = TerrainScene();
  for (auto& block : m_SideBlocks) {
    if (block && scene && block->GetScene() == scene) scene->RemoveObject(block);
  }
  m_SideBlocks.clear();
}

// Side i runs from point i - 1 to point i, and side 0 closes the ring from the last point. Four
// points give four sides when closed and three when open.
void cl_Area::BuildSideVisualisation() {
  size_t const n = m_Points.size();
  for (size_t i = 0; i < n; ++i) {
    if (i == 0 && !m_bClosed) continue;
    size_t const previous = i == 0 ? n - 1 : i - 1;
    CreateSideVisualisation(m_Points[previous], m_Points[i]);
  }
}

void cl_Area::SetSideVisualisationColor(services::cl_Vector3 colour) {
  m_SideColor = colour;
  // The qualified call redraws the blocks without running an override: in cl_AreaBuildings that
  // would cut the building blocks anew for a mere colour. While the area is hidden, the colour
  // waits for the next Show.
  cl_Area::OnAreaAdjusted();
}

bool cl_Area::PointInArea(services::cl_Vector3 point) const {
  return services::PointInArea(m_Points, point);
}

// The result refers to a member that the next call overwrites, so keep a copy for longer use.
// Without a first marker it is the origin.
services::cl_Vector3 const& cl_Area::GetPosition() const {
  m_FirstEdgePosition = services::cl_Vector3();
  if (!m_Edges.empty() && m_Edges.front()) m_Edges.front()->GetPosition(m_FirstEdgePosition);
  return m_FirstEdgePosition;
}

// ---- following the markers

bool cl_Area::Update() {
  if (!m_bMarkersCreated) {
    // The old objects belong to the scene that showed them; they are not removed here.
    m_Edges.clear();
    drawcore::i_Scene3D* scene = TerrainScene();
    drawcore::i_World3D* world3D = scene ? scene->GetWorld() : nullptr;
    if (scene && world3D) {
      for (services::cl_Vector3 const& point : m_Points) {
        cl_SmartPointer<drawcore::i_Object3D> marker = world3D->LoadModel(kMarkerModel);
        if (marker) {
          marker->SetActive(1);
          marker->SetPosition(point);
          cl_SimObject::SetPosition(point);
          marker->SetValueInt("AreaEdgeType", 0);
          marker->SetName("EdgeMarker");
          scene->AddObject(marker);
        }
        // An empty slot is stored for a model that failed to load; leaving it out would pair the
        // later markers with the wrong points.
        m_Edges.push_back(marker);
      }
    }
    m_bMarkersCreated = true;
  }

  for (size_t k = 0; k < m_Edges.size() && k < m_Points.size(); ++k) {
    drawcore::i_Object3D* edge = m_Edges[k];
    if (!edge) continue;
    edge->SetValueInt("Hidden", 0);
    if (!m_bVisible) edge->SetValueInt("Hidden", 1);
    services::cl_Vector3 position;
    edge->GetPosition(position);
    // Any difference counts as a move, which InsertEdge and RemoveEdge rely on.
    if (position != m_Points[k]) {
      m_MovedEdges.push_back(static_cast<int32_t>(k));
      m_Points[k] = position;
      // ReadjustAreaEdge runs on the new point before the point goes back to the marker, so a
      // correction made there reaches the marker as well.
      ReadjustAreaEdge(static_cast<int>(k));
      edge->SetPosition(m_Points[k]);
      m_bAdjusted = true;
    }
  }

  if (m_bAdjusted || m_bAdjustmentPending) {
    // Read before OnAreaAdjusted, which clears m_bAdjusted. An adjustment left pending by a load
    // runs the same path but returns false, since no marker moved.
    bool const moved = m_bAdjusted;
    OnAreaAdjusted();
    m_MovedEdges.clear();
    m_bAdjustmentPending = false;
    return moved;
  }
  return false;
}

void cl_Area::OnAreaAdjusted() {
  m_bAdjusted = false;
  if (!m_bVisible) return;
  RemoveSideVisualisation();
  BuildSideVisualisation();
}

bool cl_Area::CreateSideVisualisation(services::cl_Vector3 from, services::cl_Vector3 to) {
  services::cl_Vector3 step = to - from;
  float const length = step.Scalar();
  step.Normalize(200.0f);
  // L / 200 rounded to the nearest whole block, exact halves down.
  int const count = areamaths::WholeUnits(length, 0.005f, 0.5f);
  if (count <= 0) return false;
  drawcore::i_Terrain3D* terrain = Terrain3D();
  drawcore::i_Scene3D* scene = TerrainScene();
  drawcore::i_World3D* world3D = scene ? scene->GetWorld() : nullptr;
  if (!terrain || !scene) return false;
  services::cl_Vector3 const rotation(0.0f, step.GetEulerAngleY(), 0.0f);
  // Blocks begin one step in, leaving the start point free: a side of 900 gives 4.5, rounded down
  // to 4, with blocks at 200, 400 and 600. A side of 300 counts 1 and shows none, yet returns
  // true.
  for (int j = 1; j < count && world3D; ++j) {
    cl_SmartPointer<drawcore::i_Object3D> block = world3D->LoadModel(kSideBlockModel);
    if (!block) continue;
    m_SideBlocks.push_back(block);
    block->SetScale(50.0f);
    block->SetActive(1);
    block->SetValueFloat("Alpha", 0.5f);
    block->SetValueInt("ZTest", 0);
    drawcore::cl_VectorProperty::SetValueVector(*block, "Emissive", m_SideColor);
    drawcore::cl_VectorProperty::SetValueVector(*block, "Ambient", m_SideColor);
    services::cl_Vector3 position = from + step * static_cast<float>(j);
    position.y = terrain->GetHeightAt(position.x, position.z);
    block->SetPosition(position);
    block->SetRotation(rotation);
    scene->AddObject(block);
  }
  return true;
}

// ---- editing

void cl_Area::InsertEdge(drawcore::i_Object3D* edge, drawcore::i_Object3D const* after) {
  if (!edge) return;
  edge->SetValueInt("Hidden", 0);
  if (!m_bVisible) edge->SetValueInt("Hidden", 1);
  size_t index = m_Edges.size();
  for (size_t i = 0; i < m_Edges.size(); ++i) {
    if (m_Edges[i].Get() == after) {
      index = i + 1;
      break;
    }
  }
  m_Edges.insert(m_Edges.begin() + static_cast<std::ptrdiff_t>(index),
                 cl_SmartPointer<drawcore::i_Object3D>(edge));
  // The new point is a placeholder that Update replaces with the marker's position, reporting it
  // as moved. When after is not in the list, marker and point go to the end.
  m_Points.insert(m_Points.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_Points.size())),
                  services::cl_Vector3(0.0f, 1.0f, 0.0f));
  Update();
}

drawcore::i_Object3D* cl_Area::RemoveEdge(drawcore::i_Object3D* edge) {
  if (!edge) return nullptr;
  // Holds the object while the list and the scene let go of it, since edge is still used below.
  cl_SmartPointer<drawcore::i_Object3D> hold(edge);
  auto found = std::find_if(m_Edges.begin(), m_Edges.end(),
                            [edge](auto const& e) { return e.Get() == edge; });
  size_t const k = static_cast<size_t>(found - m_Edges.begin());
  if (found != m_Edges.end()) {
    m_Edges.erase(found);
    if (k < m_Points.size()) m_Points.erase(m_Points.begin() + static_cast<std::ptrdiff_t>(k));
  }
  if (drawcore::i_Scene3D* scene = edge->GetScene()) scene->RemoveObject(edge);
  edge->Remove();
  if (m_Points.empty()) return nullptr;
  // The side that ended at the removed point now ends at the one before it: that point is
  // read again from its marker (the last point for the first, closed or not).
  size_t const previous = (k == 0 || k > m_Points.size()) ? m_Points.size() - 1 : k - 1;
  // Zeroing the point makes a marker that stands anywhere else read as moved, which is what starts
  // the adjustment of the shortened chain.
  m_Points[previous] = services::cl_Vector3();
  Update();
  return previous < m_Edges.size() ? m_Edges[previous].Get() : nullptr;
}

drawcore::i_Object3D* cl_Area::GetPreviousEdge(drawcore::i_Object3D* edge) {
  if (!edge || m_Points.size() < 2) return nullptr;
  for (size_t k = 0; k < m_Edges.size(); ++k) {
    if (m_Edges[k].Get() == edge) return k == 0 ? m_Edges.back().Get() : m_Edges[k - 1].Get();
  }
  return nullptr;
}

void cl_Area::ForgetMarkers() {
  for (auto& edge : m_Edges) {
    if (edge) edge->Remove();
  }
  m_Edges.clear();
  m_Points.clear();
  m_MovedEdges.clear();
}

// ---- savegame

bool cl_Area::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::Save(stream)) return false;
  // Load reads this same order, so a change here needs a new class version and a branch there.
  stream << m_bClosed << m_SideColor.x << m_SideColor.y << m_SideColor.z;
  stream << static_cast<int32_t>(m_Points.size());
  for (services::cl_Vector3 const& point : m_Points) stream << point.x << point.y << point.z;
  return true;
}

bool cl_Area::Load(kernel::cl_SerializeStream& stream) {
  m_iDiscardedLinks = 0;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (!cl_SimObject::Load(stream)) return false;
  if (!record::Holds(stream, 1, 1 + 3 * 4 + 4)) return false;
  bool closed = true;
  services::cl_Vector3 colour;
  int32_t count = 0;
  stream >> closed >> colour.x >> colour.y >> colour.z >> count;
  // Version 0 wrote a link before each point's three floats; it names nothing now.
  int const pointBytes = version == 0 ? 4 + kPointBytes : kPointBytes;
  // The count comes from the stream and is checked before it sizes the vector; ten points need 120
  // bytes now and 160 in version 0.
  if (!record::Holds(stream, count, pointBytes)) return false;
  std::vector<services::cl_Vector3> points(static_cast<size_t>(count));
  for (services::cl_Vector3& point : points) {
    if (version == 0) stream.ReadLinkID();
    stream >> point.x >> point.y >> point.z;
  }
  // LinkObjects has to take one link for each ID read here, or later links would go to the wrong
  // owners.
  if (version == 0) m_iDiscardedLinks = count;

  m_bClosed = closed;
  m_SideColor = colour;
  m_Points.insert(m_Points.end(), points.begin(), points.end());
  m_bAdjusted = false;
  // A loaded area is hidden and has points but no markers yet. The pending flag and the cleared
  // m_bMarkersCreated make the next Update load markers and run one adjustment though nothing
  // moved.
  m_bVisible = false;
  m_bAreaInitialised = true;
  m_bAdjustmentPending = true;
  if (version == 0 || count > 0) m_bMarkersCreated = false;
  return true;
}

bool cl_Area::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::LinkObjects(stream)) return false;
  for (int32_t i = 0; i < m_iDiscardedLinks; ++i) stream.LinkSerializeable();
  m_iDiscardedLinks = 0;
  return true;
}

}  // namespace yarvo::orvelgameobjects
