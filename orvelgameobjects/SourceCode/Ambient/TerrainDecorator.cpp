// The terrain decorator: elements in a list, found through a grid of 10000-unit cells. Removing
// elements punches the path grid, so the grid and the removal are simulation: plain float
// arithmetic, the list and the cells walked in their own order (insertion, rising keys).
#include "orvelgameobjects/TerrainDecorator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "../World/RecordBounds.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/World3D.h"
#include "kernel/FileName.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/TerrainPuncher.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_TerrainDecorator, kernel::cl_CoreNode, 2)

namespace {

services::cl_LogSystem& TerrainDecoratorLog() { return *services::cl_LogSystem::GetInstance(); }

constexpr char kTerrainDecoratorModelTable[] = "Models";
// Half the edge of a cell. ToCell moves a coordinate this far away from zero before cutting off
// the fraction, so cell n is centred on n * 10000 instead of starting there.
constexpr float kHalfCell = 5000.0f;
constexpr float kCellScale = 0.0001f;
// A cell coordinate stays well inside int, whatever a coordinate holds.
constexpr float kMaxCell = 1.0e8f;
// An element's record: model, position, twelve matrix entries, export flag.
constexpr int kElementBytes = 4 + 3 * 4 + 12 * 4 + 1;
// Bytes that must still be in the stream before Load reads the world link.
constexpr int kLinkBytes = 4;

// Always returns false, so that Load can log the damaged part and fail in one statement.
bool Damaged(char const* what) {
  TerrainDecoratorLog().LogError(
      "@TerrainDecorators the decorator record is damaged at its %s; the load fails", what);
  return false;
}

// The model file of a "Models" row: path + name, ".nif" added to a name without an ending;
// empty without row, path or name.
std::string TerrainDecoratorModelFile(services::cl_Database const& database, int model) {
  char const* path = database.GetRecordString(kTerrainDecoratorModelTable, model, "path");
  char const* name = database.GetRecordString(kTerrainDecoratorModelTable, model, "name");
  if (!path || !name) return {};
  std::string file = std::string(path) + name;
  if (file.find('.') == std::string::npos) file += ".nif";
  return file;
}

// The length is tested first because the unsigned difference of the sizes would wrap for a text
// shorter than the ending. The comparison is exact, so upper and lower case differ.
bool TerrainDecoratorEndsWith(std::string const& text, char const* ending) {
  std::string const tail(ending);
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int ToCell(float t) {
  float const cell = (t <= 0.0f ? t - kHalfCell : t + kHalfCell) * kCellScale;
  // A coordinate that is no number maps to the middle cell; far ones to the last cell.
  if (!(cell == cell)) return 0;
  // The clamp comes before the cast because converting a float outside the range of int is
  // undefined.
  return static_cast<int>(std::clamp(cell, -kMaxCell, kMaxCell));
}

void WriteVector(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& v) {
  stream << v.x << v.y << v.z;
}
void TerrainDecoratorReadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& v) {
  stream >> v.x >> v.y >> v.z;
}

// Unlike the swarms' DetachModel, a model that reports a scene is removed from it whether or not
// it also has a parent.
void TerrainDecoratorDetachModel(drawcore::i_Object3D& model) {
  if (drawcore::i_Scene3D* scene = model.GetScene()) {
    scene->RemoveObject(&model);
  } else if (model.GetParentObject()) {
    model.Detach();
  }
}

}  // namespace

cl_TerrainDecorator::cl_TerrainDecorator() = default;

cl_TerrainDecorator::~cl_TerrainDecorator() {
  // The cells hold plain pointers to elements that m_Elements owns, so the grid goes first.
  m_Cells.clear();
  m_Elements.clear();
}

bool cl_TerrainDecorator::Init() {
  if (m_bInitialised) return false;
  m_bInitialised = true;
  return true;
}

bool cl_TerrainDecorator::CleanUp() {
  if (!m_bInitialised) return false;
  // Only the grid is emptied. The elements stay in the list, and InsertElements can build the grid
  // from them again.
  m_Cells.clear();
  m_bInitialised = false;
  return true;
}

// ---- the grid

int cl_TerrainDecorator::WorldToMapX(float x) { return ToCell(x); }

int cl_TerrainDecorator::WorldToMapZ(float z) { return ToCell(z); }

// Unsigned arithmetic: the key wraps as the grid's keys do, never overflows.
unsigned cl_TerrainDecorator::ModelMapKey(int cellX, int cellZ) {
  // Cell (2, 3) has the key 20003 and cell (1, -1) the key 9999, while (0, -1) wraps round to
  // 4294967295. Negative cells therefore do not come in the order of their coordinates when keys
  // are compared.
  return static_cast<unsigned>(cellX) * 10000u + static_cast<unsigned>(cellZ);
}

// Null for a cell without elements. The array belongs to the grid, so the pointer is good only
// until that cell is erased, which RemoveElement does with the last element, or until the grid is
// cleared.
kernel::cl_Array<st_TerrainDecorator*>* cl_TerrainDecorator::GetModelVector(int cellX, int cellZ) {
  auto it = m_Cells.find(ModelMapKey(cellX, cellZ));
  return it == m_Cells.end() ? nullptr : &it->second.m_Elements;
}

// The first element creates the cell and records its coordinates, which the wide search in
// GetNearCells compares directly instead of taking them back out of the key. Later elements are
// appended, so a cell keeps the order of insertion.
void cl_TerrainDecorator::InsertModel(int cellX, int cellZ, st_TerrainDecorator& element) {
  st_Cell& cell = m_Cells[ModelMapKey(cellX, cellZ)];
  if (cell.m_Elements.IsEmpty()) {
    cell.m_X = cellX;
    cell.m_Z = cellZ;
  }
  cell.m_Elements.Add(&element);
}

// Writes the occupied cells around a point to `out`, at most `max` of them, and returns how many.
// These are candidates only: a cell is taken whole, so callers must still test the distance of
// each element. Cells come by rising z and then rising x, which decides which ones are left out
// when `max` is reached.
int cl_TerrainDecorator::GetNearCells(float x, float z, float r,
                                      kernel::cl_Array<st_TerrainDecorator*>** out, unsigned max) {
  if (!out || max == 0 || m_Cells.empty()) return 0;
  // The range is half a cell wider than the radius on each side. With x = 0 and r = 1000 it runs
  // from -6000 to 6000, which gives cells -1 to 1.
  int const x0 = WorldToMapX(x - r - kHalfCell), x1 = WorldToMapX(x + r + kHalfCell);
  int const z0 = WorldToMapZ(z - r - kHalfCell), z1 = WorldToMapZ(z + r + kHalfCell);
  if (x1 < x0 || z1 < z0) return 0;
  unsigned found = 0;
  // Counted in 64 bits, since cell coordinates can reach a hundred million either way and the
  // product would overflow an int. Looking up each cell is used only when the range has no more
  // cells than the grid: a 3 by 3 range is 9 lookups, so a grid of 5 cells is walked instead.
  long long const span =
      (static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1);
  if (span <= static_cast<long long>(m_Cells.size())) {
    for (int cz = z0; cz <= z1 && found < max; ++cz) {
      for (int cx = x0; cx <= x1 && found < max; ++cx) {
        if (kernel::cl_Array<st_TerrainDecorator*>* cell = GetModelVector(cx, cz))
          out[found++] = cell;
      }
    }
    return static_cast<int>(found);
  }
  // A range wider than the grid holds cells: the existing cells inside it, in the same order.
  std::vector<st_Cell*> inside;
  for (auto& [key, cell] : m_Cells) {
    if (cell.m_X >= x0 && cell.m_X <= x1 && cell.m_Z >= z0 && cell.m_Z <= z1)
      inside.push_back(&cell);
  }
  // The grid is not kept in this order, so without the sort a full `out` could hold other cells
  // than the lookup branch would have chosen.
  std::sort(inside.begin(), inside.end(), [](st_Cell const* a, st_Cell const* b) {
    return a->m_Z != b->m_Z ? a->m_Z < b->m_Z : a->m_X < b->m_X;
  });
  for (st_Cell* cell : inside) {
    if (found == max) break;
    out[found++] = &cell->m_Elements;
  }
  return static_cast<int>(found);
}

// ---- elements

void cl_TerrainDecorator::AddElement(std::unique_ptr<st_TerrainDecorator> element) {
  // The reference is taken before the move, which leaves `element` empty. The object itself stays
  // where it is on the heap, so the grid's pointers survive when the list grows.
  st_TerrainDecorator& added = *element;
  m_Elements.push_back(std::move(element));
  // An element added before InsertElements or ShowElements only joins the list; those calls pick
  // it up later. Afterwards it has to enter the grid and the scene here.
  if (m_bInserted)
    InsertModel(WorldToMapX(added.m_Position.x), WorldToMapZ(added.m_Position.z), added);
  if (m_bShown) ShowElement(added);
}

// Finds the cell again from the element's position, so that position must not change while the
// element is in the grid; otherwise the lookup could miss and leave a pointer to a deleted element
// behind. The model and the shadow are not taken out of the scene here; RemoveNearElements does
// that beforehand.
void cl_TerrainDecorator::RemoveElement(st_TerrainDecorator* element) {
  auto cell = m_Cells.find(
      ModelMapKey(WorldToMapX(element->m_Position.x), WorldToMapZ(element->m_Position.z)));
  if (cell != m_Cells.end()) {
    kernel::cl_Array<st_TerrainDecorator*>& elements = cell->second.m_Elements;
    // The others keep their order: searches find them as before.
    int kept = 0;
    for (int i = 0; i < elements.GetSize(); ++i) {
      if (elements[i] != element) elements[kept++] = elements[i];
    }
    elements.Shrink(kept);
    if (elements.IsEmpty()) m_Cells.erase(cell);
  }
  // This destroys the element, so it comes after the grid has dropped its pointer and its position
  // has been read.
  std::erase_if(m_Elements, [element](std::unique_ptr<st_TerrainDecorator> const& e) {
    return e.get() == element;
  });
}

// Builds the grid anew from the list and remembers the world that ShowElement takes its scene
// from, so it has to run before ShowElements unless a load has already linked the world. A null
// world changes nothing.
bool cl_TerrainDecorator::InsertElements(cl_OrvelWorld* world) {
  if (!world) return false;
  m_pWorld = world;
  m_bInserted = true;
  // Without this a second call would enter each element twice.
  m_Cells.clear();
  for (std::unique_ptr<st_TerrainDecorator> const& element : m_Elements) {
    InsertModel(WorldToMapX(element->m_Position.x), WorldToMapZ(element->m_Position.z), *element);
  }
  return true;
}

bool cl_TerrainDecorator::ShowElements(cl_OrvelWorld*) {
  m_bShown = true;
  for (std::unique_ptr<st_TerrainDecorator> const& element : m_Elements) ShowElement(*element);
  // Remembered for RemoveNearElements, which takes back blob shadows only if they were switched on
  // at this point.
  m_bShadowsShown = cl_Terrain::ms_ShowShadows;
  return false;
}

// Loads the element's model, places it in the scene and gives it a shadow if its row asks for one.
// Each early return before the model is stored leaves m_spModel null, so a later ShowElements
// tries the element again.
void cl_TerrainDecorator::ShowElement(st_TerrainDecorator& element) {
  // Shown once: a second set-up keeps the model (and shadow) it has.
  if (element.m_spModel) return;
  services::cl_Database* database = services::cl_Database::GetInstance();
  drawcore::i_World3D* world3D = m_pWorld ? m_pWorld->GetWorld3D() : nullptr;
  drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  if (!world3D || !scene || !database) return;
  int const flags =
      database->GetRecordInt(kTerrainDecoratorModelTable, element.m_ModelID, "flags", 0);
  // At level 0 only models with bit 2 in their flags are shown: flags 2 and 3 pass, 0 and 1 are
  // left out.
  if (cl_SimDecorator::ms_ShowDecoratorLevel == 0 && (flags & 2) == 0) return;
  std::string const file = TerrainDecoratorModelFile(*database, element.m_ModelID);
  if (file.empty()) {
    TerrainDecoratorLog().LogError("@TerrainDecorators: Model %i existiert nicht in der db",
                                   element.m_ModelID);
    return;
  }
  // Model files come from the data table and stay inside the data root.
  if (!kernel::IsConfinedPath(file)) {
    TerrainDecoratorLog().LogError("@TerrainDecorators model file %s leaves the data folder",
                                   file.c_str());
    return;
  }
  cl_SmartPointer<drawcore::i_Object3D> model = world3D->LoadModel(file.c_str());
  if (!model) return;
  if (database->GetRecordInt(kTerrainDecoratorModelTable, element.m_ModelID, "dynamic", 0) != 0)
    model->SetActive(1);
  model->SetPosition(element.m_Position);
  model->SetRotationMatrix(element.m_Transform);
  scene->AddObject(model);
  model->SetValueInt("Model", element.m_ModelID);
  element.m_spModel = model;
  int const shadow =
      database->GetRecordInt(kTerrainDecoratorModelTable, element.m_ModelID, "shadow", 0);
  drawcore::i_Terrain3D* terrain = scene->GetTerrain();
  // Zero in the "shadow" column means no shadow, so the kinds count from 1 there and from 0 in the
  // call: a 1 in the table is passed as 0.
  if (cl_Terrain::ms_ShowShadows && shadow != 0 && terrain) {
    element.m_Shadow = terrain->AddBlobShadow(
        element.m_Position,
        static_cast<float>(database->GetRecordInt(kTerrainDecoratorModelTable, element.m_ModelID,
                                                  "shadowwidth", 0)),
        static_cast<float>(database->GetRecordInt(kTerrainDecoratorModelTable, element.m_ModelID,
                                                  "shadowheight", 0)),
        shadow - 1);
  }
}

// The angles are turned into a matrix and handed to the overload below, so an element stores only
// the matrix and the angles themselves are not kept.
bool cl_TerrainDecorator::ExportElement(int modelID, services::cl_Vector3 const& position,
                                        services::cl_Vector3 const& rotation, bool exported) {
  // Heading first, then pitch, then roll, each the other way round.
  services::cl_Matrix3x4 transform, turn;
  transform.RotateY(-rotation.y);
  turn.RotateX(-rotation.x);
  transform *= turn;
  turn.RotateZ(-rotation.z);
  transform *= turn;
  return ExportElement(modelID, position, transform, exported);
}

// Going through AddElement lets the new element appear at once when the grid and the scene are
// already set up. Neither the model ID nor the position is checked; an ID without a usable row
// shows up later, as a logged error in ShowElement.
bool cl_TerrainDecorator::ExportElement(int modelID, services::cl_Vector3 const& position,
                                        services::cl_Matrix3x4 const& rotation, bool exported) {
  auto element = std::make_unique<st_TerrainDecorator>();
  element->m_ModelID = modelID;
  element->m_Position = position;
  element->m_Transform = rotation;
  element->m_bExported = exported;
  AddElement(std::move(element));
  return true;
}

// Works in two passes: it first collects the elements in reach, then takes each out of the scene,
// restores the ground below it and deletes it. Without a database nothing is removed and the
// result is false; otherwise it is true even if nothing was near.
bool cl_TerrainDecorator::RemoveNearElements(cl_OrvelWorld* world,
                                             services::cl_Vector3 const& position, float distance) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database) return false;
  kernel::cl_Array<st_TerrainDecorator*>* cells[kMaxNearCells];
  int const count = GetNearCells(position.x, position.z, distance, cells, kMaxNearCells);
  std::vector<st_TerrainDecorator*> near;
  for (int c = 0; c < count; ++c) {
    for (st_TerrainDecorator* element : *cells[c]) {
      // The reach is a square and height is ignored: with a distance of 500, an element 400 away
      // on both axes counts, though it is about 566 away. Written with the negations, a coordinate
      // that is no number is skipped too.
      if (!(std::fabs(element->m_Position.x - position.x) < distance) ||
          !(std::fabs(element->m_Position.z - position.z) < distance))
        continue;
      int const flags =
          database->GetRecordInt(kTerrainDecoratorModelTable, element->m_ModelID, "flags", 0);
      // Elements that belong to the place stay whatever is built.
      if (flags == 2 || flags == 3) continue;
      // Only noted here, because RemoveElement rewrites the array this loop is walking and erases
      // the cell once it is empty.
      near.push_back(element);
    }
  }
  // The ground under a removed element becomes ground again, as under a removed building.
  st_PunchParams const restore{-1, -1, 4, 5, 128, 4, false};
  cl_OrvelWorld* shownIn = world ? world : m_pWorld;
  drawcore::i_Terrain3D* terrain = shownIn ? shownIn->GetTerrain3D() : nullptr;
  for (st_TerrainDecorator* element : near) {
    // Models and shadows exist only after ShowElements, while the path grid below is restored
    // whether or not anything was shown.
    if (m_bShown) {
      if (element->m_spModel) TerrainDecoratorDetachModel(*element->m_spModel);
      if (m_bShadowsShown && element->m_Shadow > 0 && terrain)
        terrain->RemoveBlobShadow(element->m_Shadow);
    }
    std::string file = TerrainDecoratorModelFile(*database, element->m_ModelID);
    if (!file.empty()) {
      // Models ending in ".spt" restore a circle of fixed radius; the others use a collision map
      // named after the model. An element without a file name, or with a path that leaves the data
      // folder, is removed without touching the path grid.
      if (TerrainDecoratorEndsWith(file, ".spt")) {
        cl_TerrainCollisionPuncher::PunchCircleToTerrain(world, element->m_Position, kTreeRadius,
                                                         restore, false);
      } else if (kernel::IsConfinedPath(file)) {
        // The collision map is named as the model, without its ending.
        if (file.size() >= 4) file.resize(file.size() - 4);
        cl_TerrainCollisionPuncher::PunchMapToTerrain(
            world, element->m_Position, services::cl_Vector3(), file.c_str(), restore, false);
      }
    }
    // Last, since it deletes the element whose position and model ID the steps above use.
    RemoveElement(element);
  }
  return true;
}

// Collects the models of shown elements within the same kind of square as RemoveNearElements, at
// most `maxCount`. The cells are found by the stored positions, but the distance is measured to
// where each model stands now. The pointers in `out` hold no reference of their own, so they last
// only as long as something else keeps the models.
unsigned int cl_TerrainDecorator::GetNearElements(cl_OrvelWorld*,
                                                  services::cl_Vector3 const& position,
                                                  float distance, drawcore::i_Object3D** out,
                                                  unsigned int maxCount) {
  if (!out || maxCount == 0) return 0;
  kernel::cl_Array<st_TerrainDecorator*>* cells[kMaxNearCells];
  int const count = GetNearCells(position.x, position.z, distance, cells, kMaxNearCells);
  unsigned int found = 0;
  for (int c = 0; c < count && found < maxCount; ++c) {
    for (st_TerrainDecorator* element : *cells[c]) {
      if (found == maxCount) break;
      if (!element->m_spModel) continue;
      services::cl_Vector3 at;
      element->m_spModel->GetPosition(at);
      if (std::fabs(at.x - position.x) < distance && std::fabs(at.z - position.z) < distance)
        out[found++] = element->m_spModel;
    }
  }
  return found;
}

// ---- record

bool cl_TerrainDecorator::Save(kernel::cl_SerializeStream& stream) {
  // Load reads the fields in this same order, and kElementBytes counts them: 4 + 12 + 48 + 1 = 65
  // bytes an element. Models, shadows and the grid are not written, so they have to be set up
  // again after loading.
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << static_cast<int32_t>(m_Elements.size());
  for (std::unique_ptr<st_TerrainDecorator> const& element : m_Elements) {
    stream << element->m_ModelID;
    WriteVector(stream, element->m_Position);
    for (auto const& row : element->m_Transform.m)
      for (float entry : row) stream << entry;
    stream << element->m_bExported;
  }
  stream.WriteLinkID(m_pWorld);
  return true;
}

// Reads into a separate list and appends it to m_Elements only at the end, so a record found
// damaged on the way adds no elements. The loaded elements are neither in the grid nor shown until
// InsertElements and ShowElements run.
bool cl_TerrainDecorator::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > m_cs.m_ClassVersion) return Damaged("version (newer than this build)");
  int32_t count = 0;
  if (!record::ReadInt(stream, count)) return Damaged("element count");
  // Tested before the count is used for the reserve and the loop: 1000 elements need 65000 bytes.
  if (!record::Holds(stream, count, kElementBytes)) return Damaged("element count");
  std::vector<std::unique_ptr<st_TerrainDecorator>> loaded;
  loaded.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto element = std::make_unique<st_TerrainDecorator>();
    stream >> element->m_ModelID;
    TerrainDecoratorReadVector(stream, element->m_Position);
    for (auto& row : element->m_Transform.m)
      for (float& entry : row) stream >> entry;
    stream >> element->m_bExported;
    loaded.push_back(std::move(element));
  }
  // Version 1 kept no world: the terrain's set-up gives it.
  m_bLinkWorld = version >= 2;
  if (m_bLinkWorld && !record::Holds(stream, 1, kLinkBytes)) return Damaged("world link");
  if (m_bLinkWorld) stream.ReadLinkID();
  for (std::unique_ptr<st_TerrainDecorator>& element : loaded)
    m_Elements.push_back(std::move(element));
  return true;
}

bool cl_TerrainDecorator::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  // A link is resolved only if Load read one, which keeps the two calls in pairs. The world
  // becomes null if the linked object is not a cl_OrvelWorld; for version 1 it stays as it was.
  if (m_bLinkWorld) m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(stream.LinkSerializeable());
  m_bLinkWorld = false;
  return true;
}

}  // namespace yarvo::orvelgameobjects
