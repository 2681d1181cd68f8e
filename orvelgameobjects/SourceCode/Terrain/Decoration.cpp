/*
 * Puts a model from the "Models" table into the world and keeps its place in the scene, its blob
 * shadow and its height above the ground in step. Init stores model number, position and rotation,
 * then InitModel loads the file named by GetFilename and adds it to the outdoor scene.
 * CleanUpRenderData can drop that visible part and InitRenderData build it again from the stored
 * values while the object lives on. In the editor the decoration also follows the terrain, for
 * which SetPosition and SetupRenderData share a height offset and the last height. Locators are
 * read separately, at the first call of GetLocator.
 */
#include "orvelgameobjects/Decoration.h"

#include <cmath>
#include <string>
#include <string_view>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/Position.h"
#include "playcore/SimWorld.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimDecorator, playcore::cl_SimObject, 0)

unsigned cl_SimDecorator::ms_ShowDecoratorLevel = 256;

namespace {

services::cl_LogSystem& DecorationLog() { return *services::cl_LogSystem::GetInstance(); }

constexpr char kModelTable[] = "Models";

bool EndsWith(std::string const& text, std::string_view ending) {
  // The size test comes first because the subtraction is unsigned and would wrap around for a text
  // shorter than the ending.
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The editor runs the same objects; the game object says which program this is.
bool IsEditor() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  kernel::cl_CoreNode* game = core ? core->FindNode("\\Application\\Game") : nullptr;
  // Without a core or the game node the answer is no, so the object behaves as in the game.
  return game && game->GetValueInt("Editor") > 0;
}

drawcore::i_World3D* World3DOf(playcore::cl_SimWorld* world) {
  // A game world knows its own 3D world. The search by node name serves worlds of another kind and
  // gives null if the node is absent.
  if (auto* orvel = yarvo::DynamicCast<cl_OrvelWorld>(world)) return orvel->GetWorld3D();
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_World3D>(core->FindNode("\\World3D")) : nullptr;
}

// The outdoor scene the decorations stand in.
drawcore::i_Scene3D* SceneOf(playcore::cl_SimWorld* world) {
  if (auto* orvel = yarvo::DynamicCast<cl_OrvelWorld>(world)) return orvel->GetScene3D();
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<drawcore::i_Scene3D>(core->FindNode("\\World3D\\Terrain"))
              : nullptr;
}

// The terrain of the shown scene: where blob shadows are drawn.
drawcore::i_Terrain3D* TerrainOf(playcore::cl_SimWorld* world) {
  drawcore::i_Scene3D* scene = SceneOf(world);
  return scene ? scene->GetTerrain() : nullptr;
}

// The ground heights come from the simulation's ground, shown or not, so that a decoration
// stands alike on a peer with a display and on one without; only a world of another kind falls
// back on the shown scene.
drawcore::i_Terrain3D* GroundOf(playcore::cl_SimWorld* world) {
  if (auto* orvel = yarvo::DynamicCast<cl_OrvelWorld>(world)) {
    if (drawcore::i_Terrain3D* ground = orvel->GetTerrain3D()) return ground;
  }
  return TerrainOf(world);
}

}  // namespace

cl_SimDecorator::cl_SimDecorator() = default;

cl_SimDecorator::~cl_SimDecorator() {
  m_pLocators.reset();
  // The flag is false after CleanUp, so the base class is not cleaned up a second time here.
  if (m_bInitialised) cl_SimObject::CleanUp();
  m_spModel = nullptr;
}

// ---- life cycle

bool cl_SimDecorator::Init(playcore::cl_SimWorld* world,
                           kernel::cl_PropertyHolder const* properties) {
  // A second Init is refused until CleanUp has run.
  if (m_bInitialised) return false;
  cl_SimObject::Init(world, nullptr);
  int model = 0;
  // Without a property holder model 0 is used. A holder that lacks "Model" leaves the property
  // unset, and InitModel then removes the decoration.
  if (!properties || properties->GetValueInt("Model", model)) SetValueInt("Model", model);
  services::cl_Vector3 position, rotation;
  if (properties) {
    drawcore::cl_VectorProperty::GetValueVector(*properties, "Pos", position);
    drawcore::cl_VectorProperty::GetValueVector(*properties, "Rot", rotation);
  }
  SetPosition(position);
  SetRotation(rotation);
  m_bInitialised = true;
  // The result is left aside on purpose: in the game InitModel returns false even when the model
  // has been loaded.
  InitModel();
  return true;
}

bool cl_SimDecorator::CleanUp() {
  m_pLocators.reset();
  if (!m_bInitialised) return false;
  cl_SimObject::CleanUp();
  m_bInitialised = false;
  return true;
}

void cl_SimDecorator::SetWorld(playcore::cl_SimWorld* world) {
  // A null world is ignored, so the decoration keeps the one it has.
  if (world) cl_SimObject::SetWorld(world);
}

// ---- the "Models" row

int cl_SimDecorator::ModelInt(char const* column, int fallback) const {
  int model = 0;
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database || !GetValueInt("Model", model)) return fallback;
  return database->GetRecordInt(kModelTable, model, column, fallback);
}

// Joins path and name and cuts the ending: "props/" and "bench" become "props/bench.nif" and then
// "props/bench", while "trees/" and "oak.spt" stay whole. InitModel adds ".nif" again where no dot
// is left. An empty result means there is no database, model number, path or name.
kernel::cl_String cl_SimDecorator::GetFilename() const {
  int model = 0;
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!database || !GetValueInt("Model", model)) return kernel::cl_String();
  char const* path = database->GetRecordString(kModelTable, model, "path");
  char const* name = database->GetRecordString(kModelTable, model, "name");
  if (!path || !name) return kernel::cl_String();
  std::string file = std::string(path) + name;
  if (file.find('.') == std::string::npos) file += ".nif";
  // A tree keeps its ending; every other file is named without its four-character ending.
  if (EndsWith(file, ".spt") || file.size() < 4) return kernel::cl_String(file.c_str());
  file.resize(file.size() - 4);
  return kernel::cl_String(file.c_str());
}

// ---- the model

bool cl_SimDecorator::InitModel() {
  // Init and InitRenderData both come here; a model already loaded is kept.
  if (m_spModel) return true;
  if (!m_pWorld) {
    Remove();
    return false;
  }
  drawcore::i_World3D* world3D = World3DOf(m_pWorld);
  // Unlike a missing world or "Model" property, a missing 3D world doesn't remove the decoration:
  // it may simply run without a display.
  if (!world3D) return false;
  if (!GetProperty("Model")) {
    Remove();
    return false;
  }

  kernel::cl_String const name = GetFilename();
  // Level 0 loads no models at all; the object itself and its editor height handling remain.
  if (ms_ShowDecoratorLevel != 0 && name.GetLength() > 0) {
    std::string file(name.GetBuffer());
    if (file.find('.') == std::string::npos) file += ".nif";
    // Model files come from the data table and stay inside the data root.
    if (!kernel::IsConfinedPath(file)) {
      DecorationLog().LogError("#E cl_Decorator : model file %s leaves the data folder",
                               file.c_str());
    } else if (cl_SmartPointer<drawcore::i_Object3D> model = world3D->LoadModel(file.c_str())) {
      // Remembered for SetPosition, which leaves a dynamic model in its scene while moving it.
      m_bModelStaysAttached = ModelInt("dynamic", 0) != 0;
      if (m_bModelStaysAttached) model->SetActive(1);
      // The decoration may have been moved or turned while it had no model, so the stored place is
      // applied here. Of the two kinds of rotation, the one set last counts.
      model->SetPosition(m_Position);
      if (m_bRotByMatrix)
        model->SetRotationMatrix(m_RotMatrix);
      else
        model->SetRotation(m_Rotation);
      model->Prepare();
      // Links both ways: the model carries the game object's id, and the object keeps the model's.
      model->SetValueInt("GameObj", GetID());
      SetObject3DID(model->GetUniqueID());
      m_spModel = model;
      drawcore::i_Scene3D* scene = SceneOf(m_pWorld);
      if (scene) scene->AddObject(model);
      // The column counts from 1 and 0 means no shadow, so a value of 3 asks the terrain for
      // shadow 2.
      int const shadow = ModelInt("shadow", 0);
      drawcore::i_Terrain3D* terrain = TerrainOf(m_pWorld);
      if (cl_Terrain::ms_ShowShadows && shadow > 0 && terrain)
        m_BlobShadow =
            terrain->AddBlobShadow(m_Position, static_cast<float>(ModelInt("shadowwidth", 0)),
                                   static_cast<float>(ModelInt("shadowheight", 0)), shadow - 1);
    } else {
      DecorationLog().LogError("#E cl_Decorator : Object not found %s", file.c_str());
    }
  }

  if (IsEditor()) {
    m_bFollowTerrain = true;
    m_spTerrain = GroundOf(m_pWorld);
    if (m_spTerrain) {
      // Height above the ground at the start: a decoration at 12 over ground at 10 gets the offset
      // 2, which SetupRenderData then keeps.
      m_fHeightOffset = m_Position.y - m_spTerrain->GetHeightAt(m_Position.x, m_Position.z);
      // Must precede SetPosition, which adds the rise since the last height to the offset. With
      // both equal it adds 0.
      m_fLastHeight = m_Position.y;
      SetPosition(m_Position);
    }
    return true;
  }
  // In the game a decoration stands still: it needs no physics frames.
  m_pWorld->UnregisterPhysicsEventReceiver(this);
  return false;
}

bool cl_SimDecorator::InitRenderData() {
  // Render data that already exists is left alone; after CleanUpRenderData this loads the model
  // anew.
  if (IsRenderDataInit()) return false;
  cl_SimObject::InitRenderData();
  InitModel();
  return true;
}

bool cl_SimDecorator::CleanUpRenderData() {
  cl_SimObject::CleanUpRenderData();
  SetObject3DID(0);
  if (m_spModel) {
    // Asks the model for its scene, as SetPosition does, so a model that stands in none needs no
    // removal.
    if (auto* scene = m_spModel->GetScene()) scene->RemoveObject(m_spModel);
    m_spModel = nullptr;
  }
  if (m_BlobShadow != 0) {
    if (drawcore::i_Terrain3D* terrain = TerrainOf(m_pWorld))
      terrain->RemoveBlobShadow(m_BlobShadow);
    // Forgotten even if the terrain is gone, so that a later move doesn't address an old shadow.
    m_BlobShadow = 0;
  }
  return true;
}

bool cl_SimDecorator::ShowModel(bool show) {
  if (!m_spModel) return false;
  // Hides by a property and leaves the model in the scene. The setting belongs to the model, so
  // one loaded later starts without it.
  m_spModel->SetValueInt("Hidden", show ? 0 : 1);
  return true;
}

// ---- placing

bool cl_SimDecorator::SetPosition(services::cl_Vector3 const& position) {
  cl_SimObject::SetPosition(position);
  if (m_spModel) {
    // A model that does not stay attached is taken out of its scene while it moves.
    auto* scene = m_bModelStaysAttached ? nullptr : m_spModel->GetScene();
    if (scene) scene->RemoveObject(m_spModel);
    m_spModel->SetPosition(position);
    if (scene) scene->AddObject(m_spModel);
  }
  if (m_BlobShadow != 0) {
    if (drawcore::i_Terrain3D* terrain = TerrainOf(m_pWorld))
      terrain->MoveBlobShadow(m_BlobShadow, position);
  }
  if (m_bFollowTerrain) {
    // A rise or fall given from outside changes the wanted height above the ground: with offset 2
    // at height 12, a move to 15 makes the offset 5. Sideways moves leave it alone.
    m_fHeightOffset += position.y - m_fLastHeight;
    m_fLastHeight = position.y;
  }
  return true;
}

bool cl_SimDecorator::SetRotation(services::cl_Vector3 const& rotation) {
  // If the base class refuses, a matrix set earlier stays in force.
  if (!cl_SimObject::SetRotation(rotation)) return false;
  m_bRotByMatrix = false;
  if (m_spModel) m_spModel->SetRotation(rotation);
  return true;
}

bool cl_SimDecorator::SetRotation(services::cl_Matrix3x4 const& rotation) {
  m_bRotByMatrix = true;
  // Kept here so that InitModel can give it to a model loaded later; the angles in the base class
  // are not changed.
  m_RotMatrix = rotation;
  if (m_spModel) m_spModel->SetRotationMatrix(rotation);
  return true;
}

bool cl_SimDecorator::SetupRenderData(float time, float length) {
  // In a game world this does nothing outside the editor. Worlds of another kind go on and may
  // follow the terrain.
  if (yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld) && !IsEditor()) return false;
  if (!cl_SimObject::SetupRenderData(time, length)) return false;
  if (m_bFollowTerrain && m_spTerrain) {
    float const ground = m_spTerrain->GetHeightAt(m_Position.x, m_Position.z);
    // How far the decoration would move to keep its height above the ground.
    if (std::fabs(ground + m_fHeightOffset - m_fLastHeight) > kFollowHysteresis) {
      float const height = ground + m_fHeightOffset;
      // SetPosition adds the rise to the offset again, so it stays as it was.
      m_fHeightOffset -= height - m_fLastHeight;
      SetPosition(services::cl_Vector3(m_Position.x, height, m_Position.z));
    }
  }
  return true;
}

// ---- locators

playcore::cl_Position* cl_SimDecorator::GetLocator(char const* name) {
  if (!m_bLocatorsLoaded) {
    // Set before the attempt, so a missing or broken file is not looked for again at each call.
    m_bLocatorsLoaded = true;
    int model = 0;
    services::cl_Database* database = services::cl_Database::GetInstance();
    char const* path = database && GetValueInt("Model", model)
                           ? database->GetRecordString(kModelTable, model, "path")
                           : nullptr;
    char const* file = path ? database->GetRecordString(kModelTable, model, "name") : nullptr;
    if (file) {
      std::string const locators = std::string(path) + file + ".cmf";
      std::string const cmf = "Objects/" + locators;
      // The path is tested without the "Objects/" prefix, so the locators have to stay below that
      // folder.
      if (!kernel::IsConfinedPath(locators)) {
        DecorationLog().LogError("#E cl_Decorator : locator file %s leaves the data folder",
                                 locators.c_str());
      } else if (services::cl_FileSystem::GetInstance()->GetFileSize(
                     cmf.c_str(), services::cl_FileSystem::EN_LOCATION_DATA) < 0) {
        // Most decorations have no locators: a missing file is no fault, only a broken one is.
      } else {
        m_pLocators = std::make_unique<playcore::cl_LocatorCarrier>();
        // A carrier that fails to load is dropped, and from then on GetLocator returns null as for
        // a decoration without locators.
        if (!m_pLocators->InitByCMF(kernel::cl_String(cmf.c_str()),
                                    static_cast<float>(GetMoveAreaID())))
          m_pLocators.reset();
      }
    }
  }
  return m_pLocators && name ? m_pLocators->GetLocator(name) : nullptr;
}

}  // namespace yarvo::orvelgameobjects
