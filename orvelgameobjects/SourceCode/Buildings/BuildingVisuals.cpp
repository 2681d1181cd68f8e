// The building's model, placement and visuals: presentation only, apart from position and
// rotation. The light choices use the local generator, never the world's.
#include <cmath>
#include <set>
#include <string>

#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TerrainPuncher.h"
#include "services/Log.h"
#include "services/Random.h"

namespace yarvo::orvelgameobjects {

// A percentage, tested against Rand() % 100 in InitRenderData: at 30 the draws 0 to 29 pass. Zero
// also switches off the "Light3" light, which has no draw of its own and just needs a value above
// zero.
int cl_Building::ms_OutdoorLightProb = 30;
// Zero leaves the model's "SkipLOD" value untouched. It is read while a model is being set up, so
// a change does not reach models that already stand.
unsigned cl_Building::ms_SkipBuildingLOD = 0;

namespace {

using services::cl_Vector3;

constexpr char kFlagModel[] = "buildings/flag.nif";
constexpr char kSmokeModel[] = "particles/Schornsteinrauch.nif";
constexpr char kEmptyFieldModel[] = "buildings/resources/field_all_empty.nif";
// The same material name is looked up on the whole flag when it is attached and on its cloth child
// when it is recoloured.
constexpr char kFlagMaterial[] = "flagge1";
constexpr char kFlagCloth[] = "stoff";
// The prototypes of the empty fields, which the HUD shows as such.
constexpr int kFirstEmptyField = 635;
// Inclusive: 635, 636 and 637 all count as empty fields.
constexpr int kLastEmptyField = 637;
// The decoration that marks a wall edge in the editor.
constexpr int kWalledgeModel = 6381;
constexpr float kLightRange1 = 2500.0f;
constexpr float kLightRange2 = 2000.0f;
// A point light.
constexpr int kPointLight = 1;
// Types from here on do not show on the minimap.
constexpr int kFirstHiddenType = 30;
// Red, green, blue and alpha as fractions of one; the bytes 128 and 20 become about 0.50 and 0.08.
constexpr float kLightColour[4] = {1.0f, 128.0f / 255.0f, 20.0f / 255.0f, 1.0f};

services::cl_LogSystem& BuildingVisualsLog() { return *services::cl_LogSystem::GetInstance(); }

// False when there is no core or no game node yet, so callers then take the path of the normal
// game.
bool BuildingVisualsEditorGame() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  kernel::cl_CoreNode* game = core ? core->FindNode("\\Application\\Game") : nullptr;
  return game && game->GetValueInt("Editor") > 0;
}

// Prototypes whose flag model failed, reported once each.
std::set<int>& ReportedFlagFailures() {
  // Lives as long as the program and is shared by all buildings, so a second building of the same
  // prototype stays silent as well.
  static std::set<int> reported;
  return reported;
}

// The heading of a matrix's forward axis, its third column.
cl_Vector3 ForwardAngles(services::cl_Matrix3x4 const& matrix) {
  // A spin about the forward axis leaves this column unchanged, so the angles made from it carry
  // the direction but not that spin.
  cl_Vector3 const forward(matrix.GetEntry(0, 2), matrix.GetEntry(1, 2), matrix.GetEntry(2, 2));
  cl_Vector3 angles;
  forward.GetEulerAngles(angles.x, angles.y, angles.z);
  return angles;
}

// A file named by the data, kept under the data root.
bool Confined(std::string const& file) {
  if (kernel::IsConfinedPath(file)) return true;
  BuildingVisualsLog().LogError("#E cl_Building : model file %s leaves the data folder",
                                file.c_str());
  return false;
}

}  // namespace

// Loads a model for a prototype but neither places it nor adds it to the scene; Setup3DModel and
// GetHUDModel do their own placing. Null covers an unknown prototype, a missing scene, an empty or
// refused path and a failed load, so callers must test the result.
drawcore::i_Object3D* cl_Building::GetBuildingModelInstance(drawcore::i_Scene3D* scene, int proto) {
  t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
  if (!info || !scene) return nullptr;
  // A prototype the data gives no model (a herb patch) is shown by nothing; that is no error.
  if (info->modelPath.IsEmpty()) return nullptr;
  // The data names the model without its extension: "buildings/x" becomes "buildings/x.nif".
  std::string const file =
      std::string(info->modelPath.GetBuffer() ? info->modelPath.GetBuffer() : "") + ".nif";
  if (!Confined(file)) return nullptr;
  if (cl_OrvelWorld::s_bUseCollisionBuildings) {
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    auto* camera =
        core ? yarvo::DynamicCast<drawcore::i_Object3D>(core->FindNode("\\Renderer\\MainCam"))
             : nullptr;
    // This is the scene the main camera is in, which need not be the one passed in. The collision
    // object is made for the camera's scene, and if none can be made the ordinary model below is
    // loaded instead.
    drawcore::i_Scene3D* viewed = camera ? camera->GetScene() : nullptr;
    if (viewed && viewed->GetValueInt("GameObj") == 4) {
      if (drawcore::i_Object3D* collision =
              cl_TerrainCollisionPuncher::CreateCMFCollisionObject(viewed, info->modelPath))
        return collision;
    }
  }
  drawcore::i_World3D* world3D = scene->GetWorld();
  drawcore::i_Object3D* model = world3D ? world3D->LoadModel(file.c_str()) : nullptr;
  // A scene without a world ends here as well as a file that fails to load, which is why the
  // message names both.
  if (!model) {
    BuildingVisualsLog().LogError(
        "#E cl_Building : Object not found %s, or World in Terrain not found", file.c_str());
    return nullptr;
  }
  model->SetScale(1.0f);
  return model;
}

// The path comes back as the data holds it, without ".nif"; an unknown prototype gives an empty
// string.
kernel::cl_String cl_Building::GetModelFilename(int proto) {
  t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
  return info ? info->modelPath : kernel::cl_String("");
}

// Points into the building info's own string, so the caller must neither free nor change it. Null
// without an info.
char const* cl_Building::GetFilename() const {
  t_BuildingInfo const* info = GetInfo();
  return info ? info->modelPath.GetBuffer() : nullptr;
}

// Does nothing once a model exists, so InitRenderData may call it repeatedly. If the load fails,
// m_spModel stays null and the next call tries again.
void cl_Building::Setup3DModel() {
  if (m_spModel || !m_pWorld) return;
  drawcore::i_Scene3D* scene = m_pWorld->GetScene3D();
  m_spModel = GetBuildingModelInstance(scene, m_Proto);
  if (!m_spModel) return;
  m_spModel->SetPosition(GetPosition());
  // SetRotation keeps this matrix up to date even while there is no model, so a building turned
  // earlier appears with the right tilt.
  m_spModel->SetRotationMatrix(m_PlacementMatrix);
  if (ms_SkipBuildingLOD > 0)
    m_spModel->SetValueInt("SkipLOD", static_cast<int>(ms_SkipBuildingLOD));
  m_spModel->Prepare();
  // Links both ways: the model carries the building's ID, and the building keeps the model's
  // unique ID until CleanUpRenderData sets it back to 0.
  m_spModel->SetValueInt("GameObj", GetID());
  SetObject3DID(m_spModel->GetUniqueID());
  if (scene) scene->AddObject(m_spModel);
}

// Makes a separate instance for display. It is not stored in m_spModel and not added to the scene,
// so the building in the world is untouched.
drawcore::i_Object3D* cl_Building::GetHUDModel(bool /*flag*/) {
  drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  if (!scene) return nullptr;
  drawcore::i_Object3D* model = nullptr;
  if (m_Proto >= kFirstEmptyField && m_Proto <= kLastEmptyField) {
    drawcore::i_World3D* world3D = scene->GetWorld();
    model = world3D ? world3D->LoadModel(kEmptyFieldModel) : nullptr;
  } else {
    model = GetBuildingModelInstance(scene, m_Proto);
  }
  if (!model) return nullptr;
  model->SetScale(1.0f);
  // The instance is set to the origin without rotation, whatever the building's own place and
  // tilt.
  model->SetPosition(cl_Vector3(0.0f, 0.0f, 0.0f));
  model->SetRotation(cl_Vector3(0.0f, 0.0f, 0.0f));
  return model;
}

bool cl_Building::InitRenderData() {
  // Read before the base call, which may change the answer. The lights below depend on it: without
  // it a repeated call would create them again.
  bool const first = !IsRenderDataInit();
  if (!cl_OrvelObject::InitRenderData()) return false;
  Setup3DModel();
  drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  // Having no scene, or running in the editor, just means no lights; the call still counts as a
  // success.
  if (!first || !scene || BuildingVisualsEditorGame()) return true;
  // The lights are a visual extra: the local generator chooses them, never the world's.
  if (services::cl_LocalRand::Rand() % 100 < ms_OutdoorLightProb) {
    // One of two places with even odds. If the building lacks the chosen locator there is no light
    // here; the other name is not tried.
    char const* name = services::cl_LocalRand::Rand() % 2 == 1 ? "Light1" : "Light2";
    if (playcore::cl_Position* locator = m_LocatorCarrier.GetLocator(name)) {
      cl_Vector3 const at = locator->GetPosition();
      m_spLight1 = scene->CreateLight(kPointLight, kLightColour, &at);
      if (m_spLight1) {
        m_spLight1->SetValueFloat("Range", kLightRange1);
        m_bLightsLit = true;
        // A draw of 0 to 99 becomes 0 to 0.099, for example 57 gives 0.057.
        m_fLightOffset = static_cast<float>(services::cl_LocalRand::Rand() % 100) * 0.001f;
        // The light is created switched off.
        m_spLight1->SetValueInt("On", 0);
      }
    }
  }
  if (ms_OutdoorLightProb > 0) {
    if (playcore::cl_Position* locator = m_LocatorCarrier.GetLocator("Light3")) {
      cl_Vector3 const at = locator->GetPosition();
      m_spLight2 = scene->CreateLight(kPointLight, kLightColour, &at);
      if (m_spLight2) {
        m_spLight2->SetValueFloat("Range", kLightRange2);
        m_bLightsLit = true;
        // Both lights share this one offset, so when a building has both, the draw made here
        // replaces the earlier one.
        m_fLightOffset = static_cast<float>(services::cl_LocalRand::Rand() % 100) * 0.001f;
        m_spLight2->SetValueInt("On", 0);
      }
    }
  }
  return true;
}

// Brings the visuals in line with the building's state: editor markers first, then the base class,
// then flags and a pending model once the building is ready, and last the smoke.
bool cl_Building::SetupRenderData(float time, float length) {
  bool const editor = BuildingVisualsEditorGame();
  if (editor) PositionWalledges();
  cl_OrvelObject::SetupRenderData(time, length);
  if (IsReady()) {
    cl_Dynasty* dynasty = GetDynasty();
    // A pending model holds the flags back. The pending mark is cleared further down, after this
    // test, so the flags follow on a later call. When AttachFlags gives up with -1 the attached
    // mark stays off and it is tried again.
    if (!editor && dynasty && !DynastyIsShadow(dynasty) && !m_bFlagsAttached && !m_bModelPending)
      AttachFlags();
    if (m_bModelPending && m_spModel) {
      drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
      // A model already in this scene is not added a second time.
      if (scene && m_spModel->GetScene() != scene) scene->AddObject(m_spModel);
      m_bModelPending = false;
    }
  }
  // Runs on each call, so the smoke starts and stops with m_bProduced. SetFunnel itself makes
  // repeated calls with the same value harmless.
  SetFunnel(m_bProduced, false);
  return true;
}

bool cl_Building::CleanUpRenderData() {
  cl_OrvelObject::CleanUpRenderData();
  SetObject3DID(0);
  if (m_spModel) {
    // The scene is asked of the model itself, and the removal comes before the reference is
    // dropped, since afterwards there would be nothing left to remove it by.
    if (drawcore::i_Scene3D* scene = m_spModel->GetScene()) scene->RemoveObject(m_spModel);
    m_spModel = nullptr;
  }
  if (m_spFunnel) {
    if (drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr)
      scene->RemoveObject(m_spFunnel);
    m_spFunnel = nullptr;
  }
  // Must fall together with m_spFunnel; left set, it would keep SetFunnel from adding a newly
  // loaded smoke model to the scene.
  m_bFunnelShown = false;
  RemoveFlags();
  return true;
}

// Puts a flag in the dynasty's colour at the locators "Flag1", "Flag2" and so on. Returns the
// number of flags held, or -1 without a dynasty or a world. It appends to m_Flags, so callers
// check m_bFlagsAttached first, as SetupRenderData does.
int cl_Building::AttachFlags() {
  cl_Dynasty* dynasty = GetDynasty();
  drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  drawcore::i_World3D* world3D = scene ? scene->GetWorld() : nullptr;
  if (!dynasty || !world3D) return -1;
  std::array<float, 4> const& colour = DynastyColor(*dynasty);
  for (int n = 1;; ++n) {
    std::string const name = "Flag" + std::to_string(n);
    playcore::cl_Position* locator = GetLocator(name.c_str());
    // The first missing number ends the search: with "Flag1" and "Flag3" but no "Flag2", one flag
    // is made.
    if (!locator) break;
    cl_SmartPointer<drawcore::i_Object3D> flag = world3D->LoadModel(kFlagModel);
    if (!flag) {
      // insert reports true the first time a prototype goes in, so a building with several flags
      // logs one line.
      if (ReportedFlagFailures().insert(m_Proto).second) {
        BuildingVisualsLog().LogError("#E @CMF cl_Building : Could not create flag object for %s",
                                      GetName());
      }
      continue;
    }
    if (drawcore::i_Material3D* material = flag->GetMaterial(kFlagMaterial)) {
      material->SetDiffuseColor(services::cl_RGBA(colour[0], colour[1], colour[2], colour[3]));
    }
    flag->SetPosition(locator->GetPosition());
    services::cl_Matrix3x4 own;
    flag->GetRotationMatrix(own);
    // The half turn is multiplied onto the rotation the model was loaded with, instead of
    // replacing it.
    services::cl_Matrix3x4 turn;
    turn.RotateY(180.0f);
    flag->SetRotationMatrix(own * turn);
    scene->AddObject(flag);
    m_Flags.push_back(flag);
  }
  // Set even if no locator was found, so a building without flag places is not searched again on
  // each SetupRenderData.
  m_bFlagsAttached = true;
  return static_cast<int>(m_Flags.size());
}

bool cl_Building::RemoveFlags() {
  drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  if (!m_bFlagsAttached || !scene) return false;
  for (cl_SmartPointer<drawcore::i_Object3D> const& flag : m_Flags) scene->RemoveObject(flag);
  m_Flags.clear();
  m_bFlagsAttached = false;
  return true;
}

// Counts from 1, so n = 1 is m_Flags[0]; 0, negative numbers and numbers past the end give null.
// The number is the place in the list: if the model for "Flag1" failed to load, the flag at
// "Flag2" is number 1.
drawcore::i_Object3D* cl_Building::GetFlagObject(int n) const {
  return n >= 1 && n <= static_cast<int>(m_Flags.size()) ? m_Flags[static_cast<size_t>(n - 1)].Get()
                                                         : nullptr;
}

drawcore::i_Object3D* cl_Building::GetFlagModel(int n) const {
  drawcore::i_Object3D* flag = GetFlagObject(n);
  return flag ? flag->FindChild(kFlagCloth) : nullptr;
}

// True means the cloth was found. A cloth without the flag material keeps its colour and still
// gives true.
bool cl_Building::SetFlagColor(std::array<float, 4> const& colour, int n) {
  drawcore::i_Object3D* cloth = GetFlagModel(n);
  if (!cloth) return false;
  if (drawcore::i_Material3D* material = cloth->GetMaterial(kFlagMaterial)) {
    material->SetDiffuseColor(services::cl_RGBA(colour[0], colour[1], colour[2], colour[3]));
  }
  return true;
}

// With onlyMove set, show is ignored and an existing smoke model just follows its locator.
// Otherwise show loads the model when first needed and adds it to the scene, or takes it out and
// drops it.
void cl_Building::SetFunnel(bool show, bool onlyMove) {
  playcore::cl_Position* smoke = GetLocator("Smoke1");
  drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  if (onlyMove) {
    if (smoke && m_spFunnel) m_spFunnel->SetPosition(smoke->GetPosition());
    return;
  }
  if (show) {
    drawcore::i_World3D* world3D = scene ? scene->GetWorld() : nullptr;
    // A building without a "Smoke1" locator never gets past this test, so it has no smoke.
    if (!m_spFunnel && smoke && world3D) {
      m_spFunnel = world3D->LoadModel(kSmokeModel);
      if (!m_spFunnel) {
        BuildingVisualsLog().LogError("#E cl_Building : Could not create smoke object for %s",
                                      GetName());
        return;
      }
      m_spFunnel->SetPosition(smoke->GetPosition());
      m_spFunnel->SetValueFloat("Alpha", 0.5f);
    }
    // m_bFunnelShown keeps the model from being added to the scene again on repeated calls.
    if (m_spFunnel && !m_bFunnelShown && scene) {
      scene->AddObject(m_spFunnel);
      m_bFunnelShown = true;
    }
    return;
  }
  if (m_bFunnelShown) {
    if (scene && m_spFunnel) scene->RemoveObject(m_spFunnel);
    // The model is dropped, not kept hidden, so the next show loads a new one and places it at the
    // locator's current position.
    m_spFunnel = nullptr;
    m_bFunnelShown = false;
  }
}

// Creates a marker for each of the locators "Walledge1" to "Walledge4" that exists, in slots 0 to
// 3. The markers get their move area here and their position from PositionWalledges.
void cl_Building::ShowWalledges() {
  if (!m_pWorld) return;
  for (int k = 1; k <= 4; ++k) {
    std::string const name = "Walledge" + std::to_string(k);
    if (!GetLocator(name.c_str())) continue;
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Model", kWalledgeModel);
    playcore::cl_SimObject* marker = m_pWorld->CreateNewObject("cl_SimDecorator", &properties);
    m_Walledges[static_cast<size_t>(k - 1)] = marker;
    if (marker) marker->SetMoveArea(GetMoveArea(), true);
  }
}

void cl_Building::HideWalledges() {
  for (cl_SmartPointer<playcore::cl_SimObject>& marker : m_Walledges) {
    if (!marker) continue;
    // The marker leaves its world before it is removed. Empty slots are skipped, so hiding twice
    // does no harm.
    if (playcore::cl_SimWorld* world = marker->GetWorld()) world->DetachObject(*marker);
    marker->Remove();
    marker = nullptr;
  }
}

// Places the markers from the model's pose, not the building's, so nothing moves until a model
// exists.
void cl_Building::PositionWalledges() {
  t_BuildingInfo const* info = GetInfo();
  if (!info || !m_spModel) return;
  services::cl_Matrix3x4 rotation;
  m_spModel->GetRotationMatrix(rotation);
  cl_Vector3 const angles = ForwardAngles(rotation);
  cl_Vector3 position;
  m_spModel->GetPosition(position);
  for (size_t k = 0; k < m_Walledges.size(); ++k) {
    if (!m_Walledges[k]) continue;
    // The data gives the corner relative to the model. With zero angles, a corner of (2, 0, 0) and
    // a model at (10, 0, 5) put the marker at (12, 0, 5).
    cl_Vector3 corner = info->wallEdge[k];
    corner.RotateXYZ(angles.x, angles.y, angles.z);
    m_Walledges[k]->SetPosition(position + corner);
  }
}

bool cl_Building::SetPosition(cl_Vector3 const& position) {
  // Must come before the base call, while GetPosition still gives the old place: going from x = 10
  // to x = 12 moves the locators by 2.
  MoveLocators(position - GetPosition());
  if (!cl_OrvelObject::SetPosition(position)) return false;
  // The angles stay the same, but the tilt depends on the ground under the locators, which have
  // just moved, so the placement is worked out again.
  SetRotation(cl_Vector3(GetRotation()));
  if (m_spModel) {
    if (drawcore::i_Scene3D* scene = m_spModel->GetScene()) {
      scene->RemoveObject(m_spModel);
      m_spModel->SetPosition(position);
      scene->AddObject(m_spModel);
    }
  }
  return true;
}

// Turns the building to the angles and fits it to the ground: the four wall-edge locators give the
// slope, which is combined with the turn about the vertical axis. In build mode, or when a locator
// is missing, it stands upright. Without a terrain the result is false.
bool cl_Building::SetRotation(cl_Vector3 const& angles) {
  if (!cl_OrvelObject::SetRotation(angles)) return false;
  RotateLocators(GetRotation() - angles);
  drawcore::i_Terrain3D* ground = m_pWorld ? m_pWorld->GetTerrain3D() : nullptr;
  if (!ground) return false;
  std::array<cl_Vector3, 4> corners;
  bool all = true;
  for (int k = 1; k <= 4; ++k) {
    std::string const name = "Walledge" + std::to_string(k);
    playcore::cl_Position* edge = GetLocator(name.c_str());
    if (!edge) {
      all = false;
      break;
    }
    cl_Vector3 corner = edge->GetPosition();
    // The locator supplies x and z; the height is that of the terrain below it.
    corner.y = ground->GetHeightAt(corner.x, corner.z);
    corners[static_cast<size_t>(k - 1)] = corner;
  }
  services::cl_Matrix3x4 upright;
  upright.Unit();
  upright.RotateY(-angles.y);
  if (all && !m_bRotationByBuildmode) {
    // Makes both normals point up. Otherwise two triangles wound in opposite directions could
    // cancel each other out in the average.
    auto upward = [](cl_Vector3 normal) {
      normal.Normalize();
      return normal.y < 0.0f ? -normal : normal;
    };
    // Four ground points need not lie in one plane, so the quad is split along the line between
    // corners 1 and 3, and the normals of the two triangles are averaged.
    cl_Vector3 const first = upward((corners[1] - corners[0]).Cross(corners[3] - corners[0]));
    cl_Vector3 const second = upward((corners[3] - corners[2]).Cross(corners[1] - corners[2]));
    cl_Vector3 n = (first + second) * 0.5f;
    // Scales the normal to a height of 1. Ground rising 1 in 4 along x has a normal near (-0.243,
    // 0.970, 0), which gives n.x = -0.25; the sign change below makes that 0.25, the rise per unit
    // of x. A zero height yields 0 instead of a division by zero.
    float const f = n.y != 0.0f ? 1.0f / n.y : 0.0f;
    n.x *= f;
    n.z *= f;
    if (std::fabs(n.x) < 1.0f) n.x = -n.x;
    if (std::fabs(n.z) < 1.0f) n.z = -n.z;
    n.y = 1.0f;
    services::cl_Matrix3x4 tilt;
    tilt.Unit();
    // The x and z vectors stay as they are and the middle one carries the slope, so this is a skew
    // and not a pure rotation.
    tilt.SetVectors(cl_Vector3(1.0f, 0.0f, 0.0f), n, cl_Vector3(0.0f, 0.0f, 1.0f));
    m_PlacementMatrix = tilt * upright;
  } else {
    m_PlacementMatrix = upright;
  }
  m_bPlacementValid = !m_bRotationByBuildmode;
  if (m_spModel) {
    if (drawcore::i_Scene3D* scene = m_spModel->GetScene()) {
      scene->RemoveObject(m_spModel);
      // Without a usable ground fit the model takes the plain angles, not the matrix.
      if (all && m_bPlacementValid) {
        m_spModel->SetRotationMatrix(m_PlacementMatrix);
      } else {
        m_spModel->SetRotation(angles);
      }
      scene->AddObject(m_spModel);
    }
  }
  return true;
}

// Takes the matrix as the finished placement, without reading the ground. The base class receives
// angles, taken from the forward axis alone, so the full tilt survives in m_PlacementMatrix.
bool cl_Building::SetRotation(services::cl_Matrix3x4 const& matrix) {
  cl_Vector3 const angles = ForwardAngles(matrix);
  if (!cl_OrvelObject::SetRotation(angles)) return false;
  RotateLocators(GetRotation() - angles);
  m_PlacementMatrix = matrix;
  m_bPlacementValid = !m_bRotationByBuildmode;
  if (m_spModel) {
    if (drawcore::i_Scene3D* scene = m_spModel->GetScene()) {
      scene->RemoveObject(m_spModel);
      // In build mode the model shows the plain angles, although the matrix is stored above for
      // later use.
      if (m_bRotationByBuildmode) {
        m_spModel->SetRotation(angles);
      } else {
        m_spModel->SetRotationMatrix(m_PlacementMatrix);
      }
      scene->AddObject(m_spModel);
    }
  }
  return true;
}

// A building without an info is shown.
bool cl_Building::ShowInMinimap() {
  t_BuildingInfo const* info = GetInfo();
  return !info || info->type < kFirstHiddenType;
}

// Decides from class and type alone: living rooms always, workshops and public buildings except
// the listed types, other classes never. A workshop of undefined type counts as excluded.
bool cl_Building::DoBuildStreet(int cls, int type) {
  switch (cls) {
    case EN_BUILDINGCLASS_LIVINGROOM:
      return true;
    case EN_BUILDINGCLASS_WORKSHOP:
      return type != EN_BUILDINGTYPE_UNDEFINED && type != EN_BUILDINGTYPE_FARM &&
             type != EN_BUILDINGTYPE_MINE && type != EN_BUILDINGTYPE_ROBBER &&
             type != EN_BUILDINGTYPE_RANGERHUT && type != EN_BUILDINGTYPE_THIEF;
    case EN_BUILDINGCLASS_PUBLICBUILDING:
      return type != EN_BUILDINGTYPE_WELL && type != EN_BUILDINGTYPE_EXECUTION_PLACE &&
             type != EN_BUILDINGTYPE_GRAVEYARD && type != 31 && type != 32;
    default:
      return false;
  }
}

// The argument is ignored; the "Selected" value is read from the building itself. The result is
// false on both paths, so it says nothing about whether the colour changed.
bool cl_Building::ChangeSelection(kernel::cl_Property const& /*property*/) {
  if (!m_spModel) return false;
  int selected = 0;
  GetValueInt("Selected", selected);
  // Halving green gives the selected model a pink tint; all ones sets the colour back to white.
  cl_Vector3 const colour =
      selected >= 1 ? cl_Vector3(1.0f, 0.5f, 1.0f) : cl_Vector3(1.0f, 1.0f, 1.0f);
  drawcore::cl_VectorProperty::SetValueVector(*m_spModel, "Color", colour);
  return false;
}

}  // namespace yarvo::orvelgameobjects
