// The outdoor world, the world root's child "Terrain": it owns the outdoor scene made from the
// height image, the sun and ambient lights, the sky box, the fog, the ground materials,
// decorators and trees, the running weathers and the light manager. Each render frame it applies
// the light of the game time, season and weather; each physics frame it advances the weathers
// and the sky's cross-fade. Movers that walk outdoors become its children and enter its scene.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/Weather.h"
#include "playcore/ScriptSimObject.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Effect3D;
class i_Light;
class i_Material3D;
class i_Object3D;
class i_Scene3D;
class i_Terrain3D;
class i_World3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {
class cl_Position;
}

namespace yarvo::orvelgameobjects {

class cl_LightManager;

class cl_Terrain : public playcore::cl_ScriptSimObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  static constexpr int kRecordVersion = 6;
  // Season looks: which textures the ground, plants and trees show (1 spring .. 4 winter).
  static constexpr int kWinterLook = 4;
  static constexpr int kSummerLook = 2;
  // Fades, in simulation seconds.
  static constexpr float kSkyFadeTime = 15.0f;
  static constexpr float kDayChangeFadeTime = 0.1f;

  cl_Terrain();
  ~cl_Terrain() override;
  char const* NameOfClass() const override { return "cl_Terrain"; }
  char const* NameOfBaseClass() const override { return "cl_ScriptSimObject"; }

  // ---- record: the scene, the light manager, the weathers (links) after the base's ----
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A record cut short, or a weather count the bytes cannot hold, fails whole.
  bool Load(kernel::cl_SerializeStream& stream) override;
  // A linked weather that is no cl_Weather, or whose name leaves the weather folder, fails.
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  // ---- life cycle ----
  // False when already initialised or when the base fails.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CleanUp() override;
  bool ProcessPhysicsEvent(float time, float length) override;
  // Makes the scene from the height image (or takes the loaded one) and the path-finding
  // values. Without "\World3D" only the ground and the path-finding values are made, in a 3D
  // world that is not shown. False when the ground cannot be made.
  bool InitPhysicsData(float time) override;
  // The light of the moment, sky, particles and wind; every render frame.
  bool SetupRenderData(float time, float length) override;
  // Lights, sky box, water, fog, materials, decorators; false without "\World3D".
  bool InitRenderData() override;
  bool CleanUpRenderData() override;
  // Movers become children of the terrain and enter its scene; other objects are only indexed.
  bool EnterMoveArea(playcore::cl_SimObject* object, bool flag) override;
  bool LeaveMoveArea(playcore::cl_SimObject* object) override;

  // ---- property callbacks (return false only for the time of day) ----
  virtual bool ChangeTimeOfDay(kernel::cl_Property const& property);
  virtual bool ChangeDiffuse(kernel::cl_Property const& property);
  virtual bool ChangeAmbient(kernel::cl_Property const& property);
  virtual bool ChangeLightDir(kernel::cl_Property const& property);
  virtual bool ChangeTerrainLightDir(kernel::cl_Property const& property);
  virtual bool ChangeFogColor(kernel::cl_Property const& property);
  virtual bool ChangeFogDensity(kernel::cl_Property const& property);

  drawcore::i_Scene3D* GetScene() const { return m_spScene; }
  // The ground the path maps are read from: the shown scene, or without a display the ground
  // made in a world nobody draws; null before the physics data are set up.
  drawcore::i_Scene3D* GetGround() const { return m_spScene ? m_spScene.Get() : m_spGround.Get(); }
  cl_LightManager* GetLightManager() const { return m_spLightManager; }
  // The child "OutdoorLocators\<name>" as a position; null when there is none.
  playcore::cl_Position* GetOutdoorLocator(char const* name);
  // Makes the light manager when the terrain holds none.
  void CreateMembers();
  // The path finder's outdoor map, the move patterns' identifiers and values, their factors
  // per terrain type; with `preCalculate` also the segment weights. False when not all ran.
  bool InitPathfindingValues(bool preCalculate);
  void InitTerrainMaterials();

  // ---- weather ----
  // Every running weather fades out over `fadeTime`; a new one of the name fades in. A name
  // that would leave the weather folder is refused with a log line.
  bool SetWeather(char const* name, float fadeTime);
  // The level-weighted mean of one value over the running weathers; 0.0 without any.
  float GetWeatherValue(int index) const;
  std::vector<cl_SmartPointer<cl_Weather>> const& GetWeathers() const { return m_Weathers; }

  // Look 1..4 (world season + 1); with seasons off always summer's.
  void SetSeason(unsigned look);
  int GetSeasonLook() const { return m_iSeasonLook; }
  void SetShowShadows(bool on);
  void SetShowOceanWater(bool on);
  void SetShowWaterReflection(bool on);
  void ToggleFog(bool on) { m_bFogEnabled = on; }
  // Once a game day: nothing changes by day.
  void PingDay() {}

  // ---- lights, colours 0..1 ----
  void SetAmbientLight(float r, float g, float b, float percent);
  void SetAmbientObjectsLight(float r, float g, float b);
  void SetAmbientLandscapeLight(float r, float g, float b);
  void SetTerrainLight(float r, float g, float b);
  void SetDiffuseLight(float r, float g, float b);
  void SetDiffuseLightDir(float x, float y, float z);
  void SetTerrainLightDir(float x, float y, float z);
  void SetShadowLight(float, float, float) {}
  void SetShadowLightDir(float, float, float) {}
  void SetShadowIntensity(float value);
  void SetSkyboxAngle(float angle);
  void SetFogLight(float r, float g, float b, float density);
  void SetSkyBoxTexture(char const* stage0, char const* stage1, float blend);

  // What the terrain last sent, for the frame's "only on change" rules.
  float GetAppliedViewRange() const { return m_fAppliedViewRange; }
  int GetParticleType() const { return m_iParticleType; }
  kernel::cl_String const& GetCurrentSkyBox() const { return m_CurrentSkyBox; }
  kernel::cl_String const& GetNextSkyBox() const { return m_NextSkyBox; }
  float GetSkyBlendRemaining() const { return m_fSkyBlendRemaining; }
  bool IsDayNightCycle() const { return m_bDayNightCycle; }
  // The sun and the ambient light of the scene; null before the render data are set up.
  drawcore::i_Light* GetSunLight() const { return m_spSunLight; }
  drawcore::i_Light* GetAmbientLight() const { return m_spAmbientLight; }

  static bool ms_ShowSeasons;
  static bool ms_ShowShadows;
  static bool ms_ShowDecorators;

  static kernel::cl_PropertyID const* ms_pTimeOfDay;
  static kernel::cl_PropertyID const* ms_pAmbientR;
  static kernel::cl_PropertyID const* ms_pAmbientG;
  static kernel::cl_PropertyID const* ms_pAmbientB;
  static kernel::cl_PropertyID const* ms_pDiffuseR;
  static kernel::cl_PropertyID const* ms_pDiffuseG;
  static kernel::cl_PropertyID const* ms_pDiffuseB;
  static kernel::cl_PropertyID const* ms_pLightDir;
  static kernel::cl_PropertyID const* ms_pTerrainLightDir;
  static kernel::cl_PropertyID const* ms_pFogColor;
  static kernel::cl_PropertyID const* ms_pFogDensity;

 protected:
  // The fallback light of a time of day (minutes of an hour as the cycle's 60 steps).
  void SetTimeOfDay(float time);
  void SetNextSkyBox(char const* name, float fadeTime);
  void SetupSkyBox();
  // Day change, the weathers' fades, their values, the sky's cross-fade.
  void SetupWeather(float time, float length);
  void InitWeatherRenderData() {}

 private:
  drawcore::i_Terrain3D* TerrainGeometry() const;
  // The scene's description from the game data's height image and the map's ground layers;
  // the height image and its scales are also kept as the terrain's own properties.
  void GroundDescription(kernel::cl_PropertyHolder& description);
  // Without "\World3D": the ground (or the loaded scene) in a 3D world that is not shown, and
  // the path-finding values on it.
  bool InitGroundWithoutDisplay(float time);
  bool IsEditorWorld() const;
  void SendFog(services::cl_Vector3 const& colour255, float density);

  bool m_bInitialised = false;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  // Without a display: the unshown world and the ground made in it.
  cl_SmartPointer<drawcore::i_World3D> m_spGroundWorld;
  cl_SmartPointer<drawcore::i_Scene3D> m_spGround;
  bool m_bDayNightCycle = true;
  bool m_bFogEnabled = true;
  int32_t m_iSeasonLook = kSummerLook;
  bool m_bUpdateTerrainTextures = false;
  std::vector<cl_SmartPointer<cl_Weather>> m_Weathers;
  cl_SmartPointer<drawcore::i_Light> m_spSunLight;
  cl_SmartPointer<drawcore::i_Light> m_spAmbientLight;
  cl_SmartPointer<drawcore::i_Object3D> m_spSkyBox;
  cl_SmartPointer<drawcore::i_Material3D> m_spSkyMaterial;
  int32_t m_iParticleType = 0;
  float m_fParticleIntensity = 0.0f;
  float m_fWeatherLight = 0.0f;
  float m_fWeatherParticles = 0.0f;
  float m_fWeatherWind = 0.0f;
  float m_fWeatherCloudFactor = 0.0f;
  kernel::cl_String m_CurrentSkyBox;
  kernel::cl_String m_NextSkyBox;
  float m_fSkyBlendRemaining = -1.0f;
  float m_fSkyBlendLength = -1.0f;
  kernel::cl_String m_SkyStageTextures[2];
  float m_fSkyBlendSent = 0.0f;
  cl_SmartPointer<drawcore::i_Effect3D> m_spWaterPlane;
  int32_t m_iLastDay = -1;
  float m_fRangeOfSight = 40000.0f;
  float m_fAppliedViewRange = 40000.0f;
  cl_SmartPointer<cl_LightManager> m_spLightManager;

  // Load's weather count, for LinkObjects.
  int32_t m_iLoadedWeathers = 0;
  bool m_bLoadedLightManagerLink = false;

  // The ground's cells as the game left them (terrain types and materials of the material grid):
  // the ground is made again from its images on load, while buildings, roads and presets cut
  // into it over the game and not every cut is made again. Read by Load, laid over the ground
  // once the load's set-up has cut what it cuts (RestoreGroundCells).
  struct st_GroundCells {
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::vector<unsigned char> m_Types;
    std::vector<int32_t> m_Materials;
  };
  void WriteGroundCells(kernel::cl_SerializeStream& stream);
  bool ReadGroundCells(kernel::cl_SerializeStream& stream);
  void RestoreGroundCells();
  std::unique_ptr<st_GroundCells> m_pLoadedCells;
};

}  // namespace yarvo::orvelgameobjects
