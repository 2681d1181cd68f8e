// The outdoor world: its life cycle, the scene and path-finding values it makes, its weathers and
// the objects that walk onto it. The render side (lights, sky, seasons, materials) is in
// TerrainRender.cpp, the record in TerrainSave.cpp.
#include "orvelgameobjects/Terrain.h"

#include "../World/KindOfName.h"
#include "TerrainShared.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/GameModule.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/Position.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Terrain, playcore::cl_ScriptSimObject, cl_Terrain::kRecordVersion)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_Terrain)

bool cl_Terrain::ms_ShowSeasons = true;
bool cl_Terrain::ms_ShowShadows = false;
bool cl_Terrain::ms_ShowDecorators = true;

kernel::cl_PropertyID const* cl_Terrain::ms_pTimeOfDay =
    kernel::cl_PropertyIDFactory::Intern("TimeOfDay");
kernel::cl_PropertyID const* cl_Terrain::ms_pAmbientR =
    kernel::cl_PropertyIDFactory::Intern("AmbientR");
kernel::cl_PropertyID const* cl_Terrain::ms_pAmbientG =
    kernel::cl_PropertyIDFactory::Intern("AmbientG");
kernel::cl_PropertyID const* cl_Terrain::ms_pAmbientB =
    kernel::cl_PropertyIDFactory::Intern("AmbientB");
kernel::cl_PropertyID const* cl_Terrain::ms_pDiffuseR =
    kernel::cl_PropertyIDFactory::Intern("DiffuseR");
kernel::cl_PropertyID const* cl_Terrain::ms_pDiffuseG =
    kernel::cl_PropertyIDFactory::Intern("DiffuseG");
kernel::cl_PropertyID const* cl_Terrain::ms_pDiffuseB =
    kernel::cl_PropertyIDFactory::Intern("DiffuseB");
kernel::cl_PropertyID const* cl_Terrain::ms_pLightDir =
    kernel::cl_PropertyIDFactory::Intern("LightDir");
kernel::cl_PropertyID const* cl_Terrain::ms_pTerrainLightDir =
    kernel::cl_PropertyIDFactory::Intern("TerrainLightDir");
kernel::cl_PropertyID const* cl_Terrain::ms_pFogColor =
    kernel::cl_PropertyIDFactory::Intern("FogColor");
kernel::cl_PropertyID const* cl_Terrain::ms_pFogDensity =
    kernel::cl_PropertyIDFactory::Intern("FogDensity");

namespace {

using terrain::Log;
using terrain::World3D;

// The scene's description when the terrain makes it from the game data's height image.
constexpr char const* kHeightMap = "textures/High_Ab.tga";
constexpr char const* kColorMap = "textures/landscape_summer.tga";
constexpr float kHeightMapScale = 10000.0f;
constexpr int kTerrainSize = 1024;
constexpr float kQuadSize = 32.0f;
// Optional: one byte per quad of ground material, terrain type and water, and the water level.
constexpr char const* kGroundLayers[] = {"MaterialMap", "TypeMap", "WaterMap"};
constexpr char const* kWaterLevel = "WaterLevel";

// The move patterns by their row names in "PathPrefPatternNames".
struct st_PatternName {
  char const* m_Name;
  en_MovePattern m_Pattern;
};
constexpr st_PatternName kPatternNames[] = {
    {"SimOutdoor", EN_MOVEPATTERN_SIM_OUTDOOR},
    {"SimIndoor", EN_MOVEPATTERN_SIM_INDOOR},
    {"Wagon", EN_MOVEPATTERN_WHEELED},
    {"OxWagon", EN_MOVEPATTERN_OX},
    {"HorseWagon", EN_MOVEPATTERN_HORSE},
    {"Fisherboat", EN_MOVEPATTERN_FISHERBOAT},
    {"CogSmall", EN_MOVEPATTERN_COG},
    {"Carrack", EN_MOVEPATTERN_CARRACK},
    {"Hulk", EN_MOVEPATTERN_HULK},
    {"CogBig", EN_MOVEPATTERN_COG_BIG},
};

// The movement values of a pattern row, in the pattern's order.
constexpr char const*
    kMoveValueColumns[playcore::cl_PathTerrainTypePreferencePattern::EN_MOVE_VALUES] = {
        "movspeedz", "movspeedzrun", "movspeedzsneak", "reachprecision", "rotspeedy", "buildtime"};

// The world's decoration elements enter the decorator's grid on every peer, shown or not:
// removing them for a building punches the path grid.
void InsertDecorations(playcore::cl_SimObject const& ground) {
  cl_OrvelWorld* world = terrain::OrvelWorldOf(ground);
  if (cl_TerrainDecorator* decorator = terrain::DecoratorOf(world))
    decorator->InsertElements(world);
}

}  // namespace

cl_Terrain::cl_Terrain() {
  SetValueFloat(ms_pAmbientR, 0.6f);
  SetValueFloat(ms_pAmbientG, 0.6f);
  SetValueFloat(ms_pAmbientB, 0.6f);
  SetValueFloat(ms_pDiffuseR, 1.036f);
  SetValueFloat(ms_pDiffuseG, 0.69f);
  SetValueFloat(ms_pDiffuseB, 0.57f);
  drawcore::cl_VectorProperty::SetValueVector(*this, ms_pLightDir,
                                              services::cl_Vector3(-0.307f, -0.6f, 0.5f));
  drawcore::cl_VectorProperty::SetValueVector(*this, ms_pTerrainLightDir,
                                              services::cl_Vector3(-0.2f, -0.3f, 0.7f));
  drawcore::cl_VectorProperty::SetValueVector(*this, ms_pFogColor,
                                              services::cl_Vector3(165.75f, 114.75f, 114.75f));
  SetValueFloat(ms_pFogDensity, 0.85f);
  // The light's time of day too, which setting up the render data sets again: a shown terrain
  // then carries no property that an unshown one lacks.
  SetValueFloat(ms_pTimeOfDay, 0.0f);
  ms_ShowSeasons = true;
  ms_ShowShadows = false;
  InitCallbacks();
  // Held from the start, so that a terrain saves alike whether or not it was set up, and a
  // loaded one (which makes a missing one) saves as it was saved.
  CreateMembers();
}

cl_Terrain::~cl_Terrain() {
  if (m_bInitialised) cl_Terrain::CleanUp();
}

void cl_Terrain::CreateCallbacks(t_CallbackMap& map) {
  cl_ScriptSimObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pTimeOfDay, &cl_Terrain::ChangeTimeOfDay);
  RegisterChangePropertyCallback(map, ms_pAmbientR, &cl_Terrain::ChangeAmbient);
  RegisterChangePropertyCallback(map, ms_pAmbientG, &cl_Terrain::ChangeAmbient);
  RegisterChangePropertyCallback(map, ms_pAmbientB, &cl_Terrain::ChangeAmbient);
  RegisterChangePropertyCallback(map, ms_pDiffuseR, &cl_Terrain::ChangeDiffuse);
  RegisterChangePropertyCallback(map, ms_pDiffuseG, &cl_Terrain::ChangeDiffuse);
  RegisterChangePropertyCallback(map, ms_pDiffuseB, &cl_Terrain::ChangeDiffuse);
  RegisterChangePropertyCallback(map, ms_pLightDir, &cl_Terrain::ChangeLightDir);
  RegisterChangePropertyCallback(map, ms_pTerrainLightDir, &cl_Terrain::ChangeTerrainLightDir);
  RegisterChangePropertyCallback(map, ms_pFogColor, &cl_Terrain::ChangeFogColor);
  RegisterChangePropertyCallback(map, ms_pFogDensity, &cl_Terrain::ChangeFogDensity);
}

// ---- life cycle

bool cl_Terrain::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (m_bInitialised || !cl_ScriptSimObject::Init(world, properties)) return false;
  m_spScene = nullptr;
  m_bInitialised = true;
  CreateMembers();
  return true;
}

bool cl_Terrain::CleanUp() {
  cl_ScriptSimObject::CleanUp();
  if (m_spWaterPlane && m_spScene) m_spScene->RemoveEffect(m_spWaterPlane);
  m_spWaterPlane = nullptr;
  m_spScene = nullptr;
  m_spGround = nullptr;
  m_spGroundWorld = nullptr;
  m_bInitialised = false;
  return true;
}

void cl_Terrain::CreateMembers() {
  if (!m_spLightManager) m_spLightManager = new cl_LightManager();
}

bool cl_Terrain::IsEditorWorld() const { return GetWorld() && playcore::cl_SimWorld::IsEditor(); }

drawcore::i_Terrain3D* cl_Terrain::TerrainGeometry() const {
  return m_spScene ? m_spScene->GetTerrain() : nullptr;
}

playcore::cl_Position* cl_Terrain::GetOutdoorLocator(char const* name) {
  if (!name) return nullptr;
  kernel::cl_CoreNode* locators = FindChild("OutdoorLocators");
  return locators ? yarvo::DynamicCast<playcore::cl_Position>(locators->FindChild(name)) : nullptr;
}

bool cl_Terrain::InitPhysicsData(float time) {
  if (IsPhysicsDataInit()) return true;
  drawcore::i_World3D* world3D = World3D();
  if (!world3D) return InitGroundWithoutDisplay(time);
  if (!m_spScene) {
    kernel::cl_PropertyHolder description;
    GroundDescription(description);
    m_spScene = world3D->CreateScene(description, 0, 0);
  }
  if (!m_spScene) {
    Log().LogError("@subsystem cl_Terrain : Scene creation failed");
    return false;
  }
  world3D->AddObject(m_spScene);
  m_spScene->SetName("Terrain");
  m_spScene->SetValueInt("GameObj", GetID());
  // A loaded scene came back as a child already.
  if (m_spScene->GetParent() != this) AddChild(*m_spScene);
  InitPathfindingValues(false);
  if (auto* world = terrain::OrvelWorldOf(*this)) world->SetTerrain3D(m_spScene);
  bool const result = cl_ScriptSimObject::InitPhysicsData(time);
  InsertDecorations(*this);
  RestoreGroundCells();
  return result;
}

void cl_Terrain::GroundDescription(kernel::cl_PropertyHolder& description) {
  for (kernel::cl_PropertyHolder* holder :
       {static_cast<kernel::cl_PropertyHolder*>(this), &description}) {
    holder->SetValueString("HeightMap", kHeightMap);
    holder->SetValueString("ColorMap", kColorMap);
    holder->SetValueFloat("HeightMapScale", kHeightMapScale);
    holder->SetValueInt("TerrainSize", kTerrainSize);
    holder->SetValueFloat("QuadSize", kQuadSize);
    holder->SetValueInt("Terrain", 1);
  }
  // A map's ground layers and water level, drawn with its height image, come as the terrain's
  // own properties and go with the description.
  for (char const* layer : kGroundLayers) {
    if (char const* file = GetValueString(layer)) description.SetValueString(layer, file);
  }
  float waterLevel = 0.0f;
  if (GetValueFloat(kWaterLevel, waterLevel)) description.SetValueFloat(kWaterLevel, waterLevel);
}

// Without a display there is no "\World3D", yet the ground is the simulation's as much as the
// picture's: the path map every mover walks is read from it. It is then made from the same data
// files in a 3D world of the renderer's kind that nobody draws, so that a peer without a display
// walks the grids a displayed one walks. Nothing is shown in that ground and it is not handed to
// the world as its scene, but it is saved as the scene is: a save does not tell the peers apart.
bool cl_Terrain::InitGroundWithoutDisplay(float time) {
  if (!m_spScene && !m_spGround) {
    if (!m_spGroundWorld) {
      cl_Root* made = cl_ClassRegistrar::CreateInterface("i_World3D");
      m_spGroundWorld = yarvo::DynamicCast<drawcore::i_World3D>(made);
      if (!m_spGroundWorld) {
        delete made;
        Log().LogError("@subsystem cl_Terrain : no 3D world can be made, the ground is not set up");
        return false;
      }
      Log().LogInfo(
          "@subsystem cl_Terrain : no display, the ground is made in a world that is not shown");
    }
    kernel::cl_PropertyHolder description;
    GroundDescription(description);
    m_spGround = m_spGroundWorld->CreateScene(description, 0, 0);
    if (!m_spGround) {
      Log().LogError("@subsystem cl_Terrain : Scene creation failed");
      return false;
    }
  }
  // Named, tagged and held as a shown scene is, so that the terrain's record (and the world's
  // save) is the same on a peer with a display and on one without.
  if (m_spGround) {
    m_spGround->SetName("Terrain");
    m_spGround->SetValueInt("GameObj", GetID());
    if (m_spGround->GetParent() != this) AddChild(*m_spGround);
  }
  if (!InitPathfindingValues(false)) return false;
  bool const result = cl_ScriptSimObject::InitPhysicsData(time);
  InsertDecorations(*this);
  RestoreGroundCells();
  return result;
}

bool cl_Terrain::InitPathfindingValues(bool preCalculate) {
  cl_OrvelWorld* world = terrain::OrvelWorldOf(*this);
  auto* finder =
      world ? yarvo::DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder()) : nullptr;
  // A loaded scene serves as the ground also without a display.
  drawcore::i_Scene3D* ground = GetGround();
  if (!finder || !ground || !ground->GetTerrain()) return false;
  finder->InformAboutTerrain(ground, world);
  playcore::cl_PathTerrainTypeInfo* info = finder->CreateTerrainTypeInfo("TERRAIN", GetID());
  if (!info) return false;
  info->SetLowLod(false);

  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* names = database ? database->GetTable("PathPrefPatternNames") : nullptr;
  services::cl_Table const* factors = database ? database->GetTable("PathPrefPatterns") : nullptr;
  if (!names || !factors) return false;

  // The ships' switches change where ships go: session values, alike on every peer.
  SetMoveSwitch(EN_MOVESWITCH_SHIPS_USE_WIND, world->GetSessionInt("GAME", "ShipsUseWind", 0) != 0);
  SetMoveSwitch(EN_MOVESWITCH_SHIPS_ARCADE_BATTLE,
                world->GetSessionInt("GAME", "ShipsArcadeBattle", 0) != 0);

  // Rows 0 up to and including the reported row count; rows that do not exist are passed.
  int const nameRows = names->GetRecordCount();
  for (int row = 0; row <= nameRows; ++row) {
    services::cl_Record const* record = names->GetRecord(row);
    if (!record) continue;
    if (char const* name = record->GetString("name")) {
      for (st_PatternName const& known : kPatternNames) {
        if (std::string_view(name) == known.m_Name) SetMovePatternID(known.m_Pattern, row);
      }
    }
    playcore::cl_PathTerrainTypePreferencePattern* pattern = finder->GetPrefPattern(row);
    if (!pattern) continue;
    for (int value = 0; value < playcore::cl_PathTerrainTypePreferencePattern::EN_MOVE_VALUES;
         ++value) {
      pattern->SetMoveValue(
          static_cast<playcore::cl_PathTerrainTypePreferencePattern::en_MoveValue>(value),
          record->GetFloat(kMoveValueColumns[value]));
    }
  }
  int const factorRows = factors->GetRecordCount();
  for (int row = 0; row <= factorRows; ++row) {
    services::cl_Record const* record = factors->GetRecord(row);
    if (!record) continue;
    int const material = record->GetInt("material_id", -1);
    if (material < 0 || material > 255) continue;
    if (playcore::cl_PathTerrainTypePreferencePattern* pattern =
            finder->GetPrefPattern(record->GetInt("pattern_id"))) {
      pattern->SetFactor(static_cast<unsigned char>(material), record->GetFloat("weight"));
    }
  }

  if (preCalculate) {
    finder->CleanUpCaretakers();
    kernel::cl_String const map("TERRAIN");
    for (en_MovePattern pattern : {EN_MOVEPATTERN_SIM_OUTDOOR, EN_MOVEPATTERN_FISHERBOAT}) {
      int const id = GetMovePatternID(pattern);
      if (playcore::cl_PathSegmentCaretaker* caretaker = finder->GetCaretaker(map, id, false)) {
        caretaker->PreCalculateSegmentNodeWeight(GetID(), id);
      }
    }
  }
  return true;
}

// ---- weather

bool cl_Terrain::ProcessPhysicsEvent(float time, float length) {
  bool const result = cl_ScriptSimObject::ProcessPhysicsEvent(time, length);
  SetupWeather(time, length);
  return result;
}

void cl_Terrain::SetupWeather(float /*time*/, float length) {
  cl_OrvelWorld* world = terrain::OrvelWorldOf(*this);
  if (!world) return;
  int const day = world->Round();
  if (m_iLastDay == -1) {
    m_iLastDay = day;
  } else if (day != m_iLastDay) {
    // A new day starts the newest weather again; the older ones fade out.
    kernel::cl_String const name =
        m_Weathers.empty() ? kernel::cl_String("Fine") : m_Weathers.back()->GetWeatherName();
    SetWeather(name.GetBuffer(), kDayChangeFadeTime);
    m_iLastDay = day;
  }
  bool const editor = playcore::cl_SimWorld::IsEditor();
  for (std::size_t i = 0; i < m_Weathers.size();) {
    m_Weathers[i]->ProcessUpdate(length, editor);
    if (m_Weathers[i]->GetState() == cl_Weather::EN_STATE_FINISHED) {
      // In order: the newest weather stays last, the one a new day starts again.
      m_Weathers.erase(m_Weathers.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  m_fWeatherParticles = GetWeatherValue(cl_Weather::EN_VALUE_PARTICLES);
  m_fWeatherCloudFactor = GetWeatherValue(cl_Weather::EN_VALUE_CLOUD_FACTOR);
  m_fWeatherLight = GetWeatherValue(cl_Weather::EN_VALUE_LIGHT);
  m_fWeatherWind = GetWeatherValue(cl_Weather::EN_VALUE_WIND);
  if (m_fSkyBlendRemaining > 0.0f) {
    m_fSkyBlendRemaining -= length;
    if (m_fSkyBlendRemaining < 0.0f) m_CurrentSkyBox = m_NextSkyBox;
  }
}

bool cl_Terrain::SetWeather(char const* name, float fadeTime) {
  if (!cl_Weather::IsValidName(name)) {
    Log().LogError(
        "@subsystem cl_Terrain::SetWeather: \"%s\" names no weather of the folder \"%s\"",
        name ? name : "(null)", cl_Weather::kScriptFolder);
    return false;
  }
  for (cl_SmartPointer<cl_Weather> const& weather : m_Weathers) weather->FadeOut(fadeTime);
  cl_SmartPointer<cl_Weather> weather = new cl_Weather();
  float const values[cl_Weather::EN_VALUE_COUNT] = {m_fWeatherParticles, m_fWeatherCloudFactor,
                                                    m_fWeatherLight, m_fWeatherWind};
  weather->SetStartValues(values);
  weather->SetWeatherName(name);
  weather->SetOwner(this);
  bool const editor = terrain::OrvelWorldOf(*this) && playcore::cl_SimWorld::IsEditor();
  weather->RunWeatherScript(fadeTime, editor);
  m_Weathers.push_back(weather);
  return true;
}

float cl_Terrain::GetWeatherValue(int index) const {
  if (m_Weathers.empty()) return 0.0f;
  float sum = 0.0f, levels = 0.0f;
  for (cl_SmartPointer<cl_Weather> const& weather : m_Weathers) {
    float const level = weather->GetLevel();
    sum += weather->GetValue(index) * level;
    levels += level;
  }
  // Levels that add up to nothing leave the sum as it is: 0 when every level is 0.
  return levels > 0.0f ? sum / levels : sum;
}

// ---- the outdoor area

bool cl_Terrain::EnterMoveArea(playcore::cl_SimObject* object, bool flag) {
  // Filing the object in the world's index is the move itself's (SetMoveArea re-files it).
  if (!object || !cl_ScriptSimObject::EnterMoveArea(object, flag)) return false;
  if (!IsKindOfName(object, "cl_MovingSimObject")) return true;
  auto* mover = yarvo::DynamicCast<cl_OrvelObject>(object);
  if (mover) {
    // A character model goes into the outdoor scene, shown while the camera sees it; a plain
    // model moves there.
    drawcore::i_Object3D* model = mover->GetModel();
    if (cl_CharacterModel* character = mover->GetCharModel()) {
      character->SetScene(m_spScene);
      character->SetInTerrain(true);
    } else if (model && m_spScene) {
      model->Detach();
      m_spScene->AddObject(model);
      model->SetRotation(object->GetRotation());
    }
  }
  if (terrain::OrvelWorldOf(*this)) {
    cl_HUDGameEvent appeared(cl_HUDGameEvent::EN_TYPE_OBJECT_APPEARED);
    appeared.m_ObjectID = object->GetID();
    appeared.SendToHud();
  }
  if (object->GetParent() != this) AddChild(*object);
  return true;
}

// Any object may leave; only a mover that the terrain adopted is given back. (Refusing every
// other object, as a plain "false" would, keeps crates and towns outdoors for good, since the
// framework leaves an object in an area that does not let it go.)
bool cl_Terrain::LeaveMoveArea(playcore::cl_SimObject* object) {
  if (!object || !cl_ScriptSimObject::LeaveMoveArea(object)) return false;
  st_ObjectCreateStruct const* self = &m_cs;
  if (object->GetNearestAncestorByType(static_cast<int>(*self)) != this) return true;
  if (!IsKindOfName(object, "cl_MovingSimObject")) return true;
  if (terrain::OrvelWorldOf(*this)) {
    cl_HUDGameEvent left(cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
    left.m_ObjectID = object->GetID();
    left.SendToHud();
  }
  cl_SmartPointer<playcore::cl_SimObject> keep = object;
  RemoveChild(*object);
  if (cl_CharacterModel* character = SimCharacterModel(AsSim(object))) {
    character->SetScene(nullptr);
    character->SetInTerrain(false);
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
