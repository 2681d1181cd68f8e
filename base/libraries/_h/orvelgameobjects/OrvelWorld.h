// The world root of a running game: the core node "\World", parent of every game object, root
// of every savegame and receiver of every simulation command. On top of the framework's
// simulated world it keeps the game clock and its pings, the registry of game objects and the
// game's commands. The world owns its sub-objects and holds the game objects through the node
// tree and the framework's object table; the registry holds plain pointers that the objects add
// and remove themselves.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/KeptNodeLookup.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/PathtimeCalculator.h"
#include "orvelgameobjects/QuestSystem.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/SimWorld.h"
#include "services/Maths.h"
#include "services/Variant.h"

namespace yarvo::drawcore {
class i_Camera3D;
class i_Scene3D;
class i_Terrain3D;
class i_World3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {
class cl_GameModule;
class cl_Measure;
class cl_MeasureSimObject;
class cl_PathFinder;
class i_Game;
class cl_Position;
class cl_SimCommand;
class cl_SimObject;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_Action;
class cl_AILabor;
enum en_PenaltyType : int32_t;
enum en_CartType : int32_t;
enum en_CityLevel : int32_t;
class cl_AreaBuildings;
class cl_BattleCtrl;
class cl_Building;
class cl_Cart;
class cl_CharacterModelFactory;
class cl_Dynasty;
class cl_LightManager;
class cl_MovingSimObject;
class cl_OrvelObject;
class cl_OrvelResource;
class cl_OrvelTextObject;
class cl_Settlement;
class cl_Sim;
class cl_SimMemory;
struct t_BuildBuilding;
struct t_CheckPosition;

// Difficulty of the computer opponents; the settings give it as a number.
enum en_Difficulty : int32_t {};
enum en_InventoryType : int32_t;
enum en_TransferResult : int32_t;

class cl_OrvelWorld : public playcore::cl_SimWorld {
  YARVO_DECLARE_CLASS()

 public:
  // Class handle -> the attached objects of exactly that class, in attach order. Keyed by the
  // handle, the same on every peer, because pings and look-ups walk it in key order.
  using t_OrvelObjectMap = std::map<int, std::vector<cl_OrvelObject*>>;
  using t_OrvelObjectList = std::vector<cl_OrvelObject*>;

  static constexpr float LOGIC_TICKS = 1440.0f;
  static constexpr float BASE_SALARY = 100.0f;
  static constexpr float RATE_FACTOR = 10.0f;

  cl_OrvelWorld();
  ~cl_OrvelWorld() override;
  char const* NameOfClass() const override { return "cl_OrvelWorld"; }
  char const* NameOfBaseClass() const override { return "cl_SimWorld"; }

  // ---- life cycle ----
  bool Init() override;
  bool InitPhysicsData() override;
  bool Exit() override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // When the game begins, after loading; false only when preparing a new world fails.
  bool GameStart();
  virtual bool ProcessRenderFrame(float, float) { return true; }

  // The HUD game module "\Application\Game\Hud", or null.
  static playcore::cl_GameModule* GetHud();
  // Writes the user's configuration nodes as "UserConfig.ini" into the write root.
  static bool SaveUserConfig();
  static float LogicTicks() { return LOGIC_TICKS; }
  static float BaseSalary() { return BASE_SALARY; }

  // Takes the settings that change the simulation from the world, where the session fixed
  // them; a world that carries none takes this peer's settings (the host that made it) and
  // carries them on, so every peer that loads it reads the same.
  void ReadSessionSettings();
  int GetSessionInt(char const* section, char const* key, int def);
  float GetSessionFloat(char const* section, char const* key, float def);

  // ---- registry (every game object by its exact class) ----
  // A null object is ignored; there is no check for duplicates.
  void Attach(cl_OrvelObject* object);
  // False when it was not registered; otherwise its first occurrence goes.
  bool Detach(cl_OrvelObject* object);
  // `kind` and `cls` are class handles; a kind counts every class derived from it.
  int CountOrvelObjects(int kind) const;
  void GetOrvelObjects(int kind, t_OrvelObjectList* out) const;
  int CountOrvelObjectsExact(int cls) const;
  int CountOrvelObjectsExact(st_ObjectCreateStruct const* cls) const;
  t_OrvelObjectList* GetOrvelObjectsExact(int cls);
  t_OrvelObjectMap const& GetOrvelObjects() const { return m_OrvelObjects; }
  // Counts what can give the dynasties' hourly reckoning of their records work: dynasties
  // attached, and a dynasty that died or was loaded (NoteDynastyChange).
  uint64_t GetDynastyChanges() const { return m_DynastyChanges; }
  void NoteDynastyChange() { ++m_DynastyChanges; }

  // ---- look-ups ----
  // Identifiers below 1 are nobody; a kept dead sim is still found.
  playcore::cl_SimObject* GetObjectByID(int id) override;
  cl_OrvelObject* GetOrvelObjectByID(int id);
  cl_OrvelObject* GetSimByID(int id, bool searchFamilies);
  // The child "Dynasties", made when missing.
  kernel::cl_CoreNode* GetDynastyNode();
  cl_Dynasty* GetDynastyByID(int id);
  cl_Dynasty* GetDynastyByNumber(int number);
  cl_Dynasty* GetDynastyByFlagID(int flag);
  int GetLocalPlayerDynastyId();
  cl_Dynasty* GetLocalPlayerDynasty();
  void SetLocalPlayerDynastyId(int id);
  // The two dynasties swap their player flags; the local player follows when it was `from`.
  bool TakeControl(cl_Dynasty* from, cl_Dynasty* to);
  int GetSettlementCount() const;
  cl_Settlement* GetSettlement(int index) const;
  // Trading posts excluded; of equally near settlements the first attached wins.
  cl_Settlement* GetNearestSettlement(services::cl_Vector3 const& position) const;
  cl_Settlement* GetNearestSettlement(kernel::cl_CoreNode* node);
  int GetImperialCapitalId() const { return m_iImperialCapitalID; }
  cl_Settlement* GetImperialCapital();
  void SetImperialCapital(cl_Settlement* settlement);
  // A position's place: the object of its move area; a sim object's: its move area.
  playcore::cl_SimObject* GetPosition(kernel::cl_CoreNode* node, services::cl_Vector3& position);
  bool GetRotation(kernel::cl_CoreNode* node, services::cl_Vector3& rotation);
  // Where a local position lies in the world: itself on the terrain, the building's position in
  // one of its rooms; false elsewhere.
  bool GetWorldPos(services::cl_Vector3 const& local, playcore::cl_SimObject* area,
                   services::cl_Vector3& out);
  // A game object standing at the position, for use as a target at a place; null without one.
  cl_OrvelObject* Position2OrvelObject(playcore::cl_Position* position);
  // A new cart (a ship for the ship types) of the type with its driver, the dynasty's when one is
  // given; at the position, else at the origin of the terrain. Null, with a log line, when it
  // cannot be made.
  cl_Cart* CreateCart(en_CartType type, cl_Dynasty* dynasty, playcore::cl_Position* position);
  // Hands the cell and its material to the terrain's 3D object when there is one; false always.
  bool SetMaterial(int x, int y, int material);
  // Whether either of the two, the one that moves, is within loading distance of the other.
  bool CheckLoadingDistance(cl_OrvelObject* a, cl_OrvelObject* b);

  // ---- searches near a node (outdoors through the spatial index, indoors over the sims of
  // the building). `flags` names a class by its handle (0 or -1: any). ----
  void _Find(std::vector<playcore::cl_SimObject*>* out, kernel::cl_CoreNode& where, int range,
             int maxCount, int typeFilter, int flags);
  // As _Find, without hidden objects of other dynasties than the viewer's.
  void Find(std::vector<playcore::cl_SimObject*>* out, kernel::cl_CoreNode& where,
            int viewerDynastyID, int range, int maxCount, int typeFilter, int flags);
  int FindNearMovingSimObjects(kernel::cl_CoreNode* where,
                               std::vector<playcore::cl_SimObject*>* out, float range,
                               int viewerDynastyID);
  int FindNearShips(kernel::cl_CoreNode* where, std::vector<playcore::cl_SimObject*>* out,
                    float range, int viewerDynastyID);
  // The terrain type at the position in the path finder's map `terrainTypeIndex`; 0 when unknown.
  static uint8_t GetTerrainType(playcore::cl_PathFinder* pathFinder,
                                services::cl_Vector3 const& position, int terrainTypeIndex);
  // How people outdoors weigh walking there; -1.0 when unknown.
  static float GetOutdoorSimMoveWeight(playcore::cl_PathFinder* pathFinder,
                                       services::cl_Vector3 const& position, int terrainTypeIndex);
  static float GetOutdoorSimMoveWeight(playcore::cl_PathFinder* pathFinder, int unused,
                                       int terrainType);

  playcore::cl_SimObject* GetFollowMe();
  void SetFollowMe(playcore::cl_SimObject* object);

  // ---- character models: the main camera ----
  // The main camera "\Renderer\MainCam", kept once found (a miss looks again next time);
  // null where the game shows nothing.
  drawcore::i_Camera3D* GetMainCamera();

  // ---- terrain and 3D caches (filled on first use; a miss looks again next time) ----
  // Every mover's filing in the spatial index asks (a world without a ground keeps its miss
  // until its children change): the kept answer is read in line.
  playcore::cl_SimObject* GetTerrain() {
    if (!m_spTerrain)
      if (kernel::cl_CoreNode* child = m_TerrainLookup.Find(*this)) TakeTerrain(child);
    return m_spTerrain;
  }
  int GetTerrainID();
  drawcore::i_World3D* GetWorld3D();
  drawcore::i_Scene3D* GetScene3D();
  void SetTerrain3D(drawcore::i_Scene3D* scene);
  // The terrain of the outdoor scene; null without scene.
  virtual drawcore::i_Terrain3D* GetTerrain3D();
  static drawcore::i_Scene3D* GetScene3D(playcore::cl_SimObject* object);
  static drawcore::i_World3D* GetWorld3D(playcore::cl_SimObject* object);

  // ---- models every peer makes (movement) ----
  // Animation lengths and events steer movement, so the models that carry them are made on
  // every peer, shown or not: by the shown 3D world, else by a model world of the renderer
  // kept for this world alone. Null where neither exists.
  drawcore::i_World3D* GetModelWorld3D();

  // ---- character looks ----
  // The process's character model factory, bound to this world while it is bound to none; the
  // world lets go of it when it ends.
  cl_CharacterModelFactory* GetCharacterModelFactory();

  kernel::cl_CoreNode* GetResourceNode();
  playcore::cl_SimObject* GetAI() const { return m_spAI; }
  // The computer player's labour planner, its child "AILabor"; null without either.
  cl_AILabor* GetAILabor() const;
  // The memory that holds every event and ages them; made when a new game starts.
  cl_SimMemory* GetMemory() const { return m_spMemory; }

  // ---- quests ----
  // The running campaign's quests; null while none runs. Not in the savegame yet: quests come
  // with their campaign.
  cl_QuestSystem* GetQuestSystem() const { return m_spQuestSystem; }
  void SetQuestSystem(cl_QuestSystem* quests) { m_spQuestSystem = quests; }

  // ---- resources ----
  // A resource of the prototype where `where` stands (a position object or a game object);
  // null for anything else or when it cannot be made.
  cl_OrvelResource* CreateResource(kernel::cl_CoreNode* where, int proto);

  // ---- campaign (world creation) ----
  // Binds the world to the campaign: a new quest system for the campaign's name and path.
  void SetCampaign(char const* name, char const* path);
  // Empty while no campaign is bound.
  kernel::cl_String GetCampaignName() const;
  kernel::cl_String GetCampaignPath() const;

  // ---- cutscenes ----
  // The world's cutscene manager, made on first use and bound to this world. Not in the
  // savegame yet: its record comes with the cutscenes' own.
  cl_CutsceneMgr* GetCutsceneMgr();
  // The travel-time estimate, bound to this world from its making; never null.
  cl_PathtimeCalculator* GetPathtimeCalculator() const { return m_spPathtimeCalculator; }
  kernel::cl_CoreNode* GetPresetManager() const { return m_spPresetManager; }
  kernel::cl_CoreNode* GetDecoratorManager() const { return m_spDecoratorManager; }
  // The battle control, made by class name on first use and bound to this world; null, with
  // one log line, while the build has none.
  cl_BattleCtrl* GetBattleCtrl();

  // ---- plain values ----
  en_Difficulty GetDifficulty() const { return m_eDifficulty; }
  // Stores the difficulty and recomputes the item prices.
  void SetDifficulty(en_Difficulty difficulty);
  int GetNextDynastyNumber() { return m_iNextDynastyNumber++; }
  int GetMaxDynastyNumber() const { return m_iNextDynastyNumber; }
  int GetCreateAITodo() const { return m_iCreateAITodo; }
  bool IsSinglePlayer() const { return m_bSinglePlayer; }
  void SetSinglePlayer(bool single) { m_bSinglePlayer = single; }
  bool IsLoadedFromEditor() const { return m_bLoadedFromEditor; }
  void SetLoadedFromEditor(bool editor) { m_bLoadedFromEditor = editor; }
  bool IsWorldPrepared() const { return m_bWorldPrepared; }
  void SetWorldPrepared(bool prepared) { m_bWorldPrepared = prepared; }
  bool IsCameraIndoor() const { return m_bCameraIsIndoor; }
  void SetCameraIsIndoor(bool indoor) { m_bCameraIsIndoor = indoor; }
  unsigned GetShowAnimalLevel() const { return m_uShowAnimalLevel; }
  // The animal detail a world load takes from GFX "ShowAnimals"; 0 shows no fish.
  void SetShowAnimalLevel(unsigned level) { m_uShowAnimalLevel = level; }
  services::cl_Vector3 const* GetOutdoorScrollBoundaries() const {
    return m_OutdoorScrollBoundaries;
  }
  void SetOutdoorScrollBoundaries(services::cl_Vector3 const corners[4]);
  bool UseOutdoorScrollBoundaries() const { return m_bUseOutdoorScrollBoundaries; }
  void SetUseOutdoorScrollBoundaries(bool use) { m_bUseOutdoorScrollBoundaries = use; }
  // Dead sims kept reachable by identifier until their time-out.
  std::map<int, cl_SmartPointer<playcore::cl_SimObject>>& GetDeadMen() { return m_DeadMen; }

  // ---- profession look-ups (table "Professions") ----
  // The profession's character class, 0 without table or row.
  static int Profession2Class(int profession);
  // Hours of work and the hour it starts, as the table gives them.
  static int ProfessionGetWorkingTime(int profession);
  static int ProfessionGetWorkingStart(int profession);
  // The profession's base value of the skill (1..10) plus `bonus`, limited to 1..10; 1 for any
  // other skill.
  static int ProfessionGetSkill(int profession, int skill, int bonus);

  // ---- switches of the session, read by the game objects ----
  static bool s_bCollisionAvoidance;
  static bool s_bVehiclesNeedDriver;
  static bool s_bUseCollisionBuildings;
  static bool s_bInstantOfficeDates;
  static bool s_bExtendedGoodTooltips;
  // Above 0: every game object's maximum hit points.
  static float s_fObjectsHaveXHitpoints;
  // Every object can be controlled by every player. Never taken from a peer's settings: one
  // peer's ini would let it command everyone's objects.
  static bool s_bPlayerHasTotalControl;
  static bool s_bShowIndoorMaterialMap;
  static bool s_bShowIndoorHeightMap;
  // Dialog timing of the HUD messages, read by every construction.
  static float m_TimePerChar;
  static float m_TimePerCharInteractive;
  static float m_MinDialogTime;
  static int32_t m_NextOverheadSymbolID;

 private:
  cl_OrvelWorld(cl_OrvelWorld const&) = delete;
  cl_OrvelWorld& operator=(cl_OrvelWorld const&) = delete;

  // A child of this world that is a kind of the class registered under `className`; null
  // when there is no such child or no such class in this build.
  kernel::cl_CoreNode* FindChildOfClass(char const* name, char const* className) const;
  // The first dynasty of exactly class cl_Dynasty, in attach order, whose field has the value.
  cl_Dynasty* FindDynasty(int (cl_Dynasty::*field)() const, int value);

  int32_t m_iNextDynastyNumber = 0;
  float m_fReserved = -1.0f;
  int32_t m_iCreateAITodo = 0;
  services::cl_Vector3 m_OutdoorScrollBoundaries[4];
  bool m_bUseOutdoorScrollBoundaries = false;
  en_Difficulty m_eDifficulty = en_Difficulty(2);
  cl_SmartPointer<cl_SimMemory> m_spMemory;
  cl_SmartPointer<cl_QuestSystem> m_spQuestSystem;
  cl_SmartPointer<cl_CutsceneMgr> m_spCutsceneMgr;  // cutscenes
  cl_SmartPointer<cl_PathtimeCalculator> m_spPathtimeCalculator = new cl_PathtimeCalculator();
  bool m_bSinglePlayer = true;
  std::map<int, cl_SmartPointer<playcore::cl_SimObject>> m_DeadMen;
  int32_t m_iImperialCapitalID = -1;
  bool m_bLoadedFromEditor = false;
  bool m_bWorldPrepared = false;
  int32_t m_iFollowMeID = 1;
  uint32_t m_uShowAnimalLevel = 256;
  cl_SmartPointer<playcore::cl_SimObject> m_spAI;
  cl_SmartPointer<cl_BattleCtrl> m_spBattleCtrl;
  bool m_bNoBattleCtrl = false;  // the build has none: said once
  cl_SmartPointer<kernel::cl_CoreNode> m_spDynastyNode;
  cl_SmartPointer<playcore::cl_SimObject> m_spTerrain;
  kernel::cl_KeptChildLookup m_TerrainLookup{"Terrain"};
  // Keeps the child "Terrain" as the ground where it is a terrain.
  void TakeTerrain(kernel::cl_CoreNode* child);
  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene3D;
  cl_SmartPointer<drawcore::i_World3D> m_spModelWorld3D;  // models of a peer that shows nothing
  bool m_bModelWorldMissing = false;                      // reported once
  cl_SmartPointer<drawcore::i_Camera3D> m_spMainCamera;
  t_OrvelObjectMap m_OrvelObjects;
  // A tick's minute pings go to the objects whose identifier falls into its bucket (the
  // identifier modulo the ticks of a minute). Each bucket holds their places in the registry in
  // the order of its walk, so a tick reads its sixteenth of the objects and not every one; the
  // buckets are sorted out again at the first tick after the registry changed.
  struct st_MinuteBucketEntry {
    int m_Class;
    uint32_t m_Index;
    cl_OrvelObject* m_pObject;
  };
  std::vector<std::vector<st_MinuteBucketEntry>> m_MinuteBuckets;
  uint64_t m_RegistryChanges = 0;           // objects attached and detached
  uint64_t m_DynastyChanges = 0;            // see GetDynastyChanges
  uint64_t m_MinuteBucketsAt = UINT64_MAX;  // m_RegistryChanges when they were sorted out
  void SortMinuteBuckets();
  void PingMinuteBucket(int tick);
  // The five-minute pings go by the framework's object table (every peer holds the same one),
  // not by the registry. Their buckets hold the game objects of the table by identifier modulo
  // the ticks, in ascending identifier as the table holds them, and are sorted out again at the
  // first walk after the table changed (its count of changes, not the registry's).
  struct st_FiveMinuteEntry {
    int m_ID;
    int m_Class;  // the object's class handle, as the registry files it
    cl_OrvelObject* m_pObject;
  };
  std::vector<std::vector<st_FiveMinuteEntry>> m_FiveMinuteBuckets;
  uint64_t m_FiveMinuteBucketsAt = UINT64_MAX;  // the table's count of changes when sorted out
  void SortFiveMinuteBuckets();
  // The table's own walk over the bucket of `tick`, from the identifier `first` on.
  void Ping5MinutesInTable(int tick, int first);
  cl_SmartPointer<kernel::cl_CoreNode> m_spDecoratorManager;
  cl_SmartPointer<kernel::cl_CoreNode> m_spPresetManager;
  bool m_bCameraIsIndoor = false;

  // Clock and pings
 public:
  // Sixteen ticks make one game minute; the computer players get a slot every 0.3 s.
  static constexpr float kTickLength = 0.0625f;
  static constexpr int kTicksPerMinute = 16;
  static constexpr float kAISlotLength = 0.3f;
  static constexpr int kAISlots = 16;

  // Advances the clock by the frame's ticks and runs their pings, then the framework's update.
  bool ProcessUpdate(float time, float length) override;
  // The pings of tick `tick` (0..15): the minute pings of its bucket of objects, in a minute
  // divisible by five their five-minute pings, and at the last tick of minute 0 the hour and
  // day pings.
  virtual void TimeCheck(int tick);
  void Ping5Minutes(int tick);
  void PingHour();
  void PingDay();

  cl_OrvelTime const& GetTime() const { return m_Time; }
  // Puts the clock at a time as it stands (a loaded game, a scenario's start).
  void SetClock(cl_OrvelTime const& time) { m_Time = time; }
  int Minute() const { return m_Time.Minute(); }
  int Hour() const { return m_Time.Hour(); }
  int Round() const { return m_Time.Round(); }
  // Round 0 at hour:minute, in the given season and year.
  void SetTime(en_Season season, int year, int hour, int minute);
  int Year() const { return Year(m_Time); }
  int Year(cl_OrvelTime const& time) const {
    return time.Round() * m_iYearsPerRound + m_iStartYear;
  }
  // The year counting the years already passed within the round.
  int GetExactYear() const { return GetExactYear(m_Time); }
  int GetExactYear(cl_OrvelTime const& time) const;
  en_Season Season() const { return Season(m_Time); }
  en_Season Season(cl_OrvelTime const& time) const;
  en_Season GetStartSeason() const { return m_eStartSeason; }
  int GetStartYear() const { return m_iStartYear; }
  int GetYearsPerRound() const { return m_iYearsPerRound; }
  void SetYearsPerRound(int years) { m_iYearsPerRound = years; }
  float Years2Rounds(float years) const { return years / static_cast<float>(m_iYearsPerRound); }
  float Rounds2Years(float rounds) const { return rounds * static_cast<float>(m_iYearsPerRound); }
  int Year2Round(int year) const { return (year - m_iStartYear) / m_iYearsPerRound; }
  // Game hours to seconds of simulation time and back.
  static float Gametime2Realtime(float hours) { return hours * 60.0f; }
  static float Realtime2Gametime(float seconds) { return seconds * 0.016666668f; }
  // Game minutes to game hours.
  static float LogicTicks2Time(float minutes) { return minutes / 1440.0f * 24.0f; }
  // The clock in game hours since round 0, as the game time is computed (not exactly 1/60).
  float ClockHours() const;
  float GetGametime() const { return m_fGameTime; }
  float GetStarttime() const { return m_fStartTime; }
  void SetStarttime(float hours) { m_fStartTime = hours; }
  float GetTimePlayed() const { return m_fGameTime - m_fStartTime; }
  // Sunrise and sunset hour of the terrain's light in the clock's season; 6 and 22 without one.
  int GetSunrise() const;
  int GetSunset() const;
  // Before sunrise or after sunset of the clock's season; never without a terrain's light.
  bool IsNight() const;
  // The terrain's light manager, or null.
  cl_LightManager* GetLightManager() const;
  bool GetStaticWorld() const { return m_bStaticWorld; }
  void SetStaticWorld(bool isStatic) { m_bStaticWorld = isStatic; }
  // The sub-minute phase: the tick, the time gathered towards the next tick, and the same for
  // the computer players' slots. A new game starts them at 0; a savegame keeps them.
  int GetTick() const { return m_iTick; }
  float GetTickTime() const { return m_fTickTime; }
  float GetAITime() const { return m_fAITime; }
  int GetAISlot() const { return m_iAISlot; }
  void SetClockPhase(int tick, float tickTime, float aiTime, int aiSlot);
  // Keeps a dead object reachable by its identifier until `hours` of game time have passed.
  void AddDeadMan(playcore::cl_SimObject* object, float hours);
  // Lets go of the dead sims whose time-out has passed.
  void DeadManKilling();

 private:
  cl_OrvelTime m_Time;
  en_Season m_eStartSeason = EN_SEASON_SPRING;
  int32_t m_iStartYear = 1400;
  int32_t m_iYearsPerRound = 4;
  int32_t m_iTick = 0;
  float m_fTickTime = 0.0f;
  float m_fAITime = 0.0f;
  int32_t m_iAISlot = 0;
  float m_fGameTime = 0.0f;  // game hours since round 0, at the start of the frame's ticks
  float m_fStartTime = 0.0f;
  bool m_bStaticWorld = false;
  cl_SmartPointer<cl_SimSchedule> m_spSchedule = new cl_SimSchedule();

  // Commands and scheduled script calls
 public:
  // The world's timer of dated events, which fires each at its time.
  cl_SimSchedule* GetSchedule() const { return m_spSchedule; }
  // Puts another timer in its place (tests that watch what is filed).
  void SetSchedule(cl_SimSchedule* schedule) { m_spSchedule = schedule; }
  // Build orders and remote key commands are the world's own; everything else goes to the
  // framework and on to the addressed object.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;

  // ---- building placement ----
 public:
  // Where a prototype may stand and how it is built there. Runs inside lockstep commands on every
  // peer: it draws no random numbers and walks fixed orders (settlements, areas, the spatial
  // index, corners, yaw 1 to 360).
  static constexpr float kPlotReach = 600.0f;  // a plot farther from the request is refused
  static constexpr float kNearBuildingRange = 3000.0f;  // nearby buildings looked at
  static constexpr float kNearBuildingCentre = 1500.0f;
  static constexpr float kAreaExtension = 750.0f;  // how far beyond a corner no area may lie
  static constexpr float kSampleSpacing = 200.0f;
  static constexpr float kMaxSlope = 16.0f;  // degrees
  static constexpr float kEntryAboveGround = 20.0f;

  // The whole check of a build order: fills `check`; false when the prototype has no record (then
  // `check` is untouched) or the place is refused.
  bool CheckPosition(cl_Dynasty* dynasty, services::cl_Vector3 const& position,
                     services::cl_Vector3 const& rotation, int proto, t_CheckPosition& check);
  // Snaps onto a plot of the building area holding the position, or tests the free place (a
  // refusal is shown to the building dynasty's player).
  bool _CheckPosition(t_CheckPosition& check);
  // The footprint corners on the ground and the tilt (or a water-side building's height).
  void _CheckPositionRotate(t_BuildingInfo const* info, t_CheckPosition& check);
  // Tests a free place; on failure `reason` holds the text for the player (untouched when the
  // terrain, path finder or record is missing). A water-side prototype gets its yaw written to
  // `rotation`.
  bool IsBuildingPlaceValid(cl_Dynasty* dynasty, int proto, services::cl_Vector3 const& position,
                            services::cl_Vector3& rotation, kernel::cl_String& reason,
                            bool& alignToTerrain);
  // Whether the point 750 beyond b on the line from a through b lies in the area.
  bool CheckPoints(services::cl_Vector3 const& a, services::cl_Vector3 const& b,
                   cl_AreaBuildings* area);
  // The sample points of a footprint, at most `spacing` apart, on the plane through its corners.
  void CalcDistributedPoints(services::cl_Vector3 const& position,
                             services::cl_Vector3 const& rotation, int proto, float spacing,
                             std::vector<services::cl_Vector3>& out);

  // Constructs a building of the prototype: the builder (may be null: no payment, no owner) pays
  // when `pay` is set, the ground is cleared, the building made, movers sent out of its way, its
  // plot and road set, and it is handed over. Null on failure; a price paid for a building that
  // could not be made is refunded.
  cl_Building* BuildNewBuilding(int proto, cl_Settlement* settlement, cl_AreaBuildings* area,
                                cl_Sim* builder, services::cl_Vector3 const& position,
                                services::cl_Vector3 const& rotation, bool pay);
  cl_Building* BuildNewBuilding(t_BuildBuilding const& order, cl_Sim* builder, bool pay);
  // Clears the ground of a footprint (ground marks, presets of the neighbours, decorations, wood,
  // grass); appends the footprint's sample points; the sample spacing, 0.0 without a 3D terrain.
  float RemoveNearObjects(t_BuildingInfo const& info, services::cl_Vector3 const& rotation,
                          services::cl_Vector3 const& position,
                          std::vector<services::cl_Vector3>& points);
  // The building the mover is in, or the nearest it could load at; null for none.
  cl_Building* GetNearestBuildingInLoadingDistance(cl_MovingSimObject* mover);
  // The terrain's outdoor locators of the name (without regard to case), in child order; `out`
  // is left as it was without a terrain object.
  void GetOutdoorLocator(char const* name, std::vector<playcore::cl_Position*>* out);

 private:
  // The presets of the buildings near a new building, then its own.
  void RefreshPresets(cl_Building* building, services::cl_Vector3 const& position);
  // Runs the prototype's "CheckPosition" for the place: 0 when there is no script or function,
  // or the run fails or errs; 1 for a text (in `answer`); 2 for any other result.
  int RunPositionScript(t_BuildingInfo const& info, cl_Dynasty* dynasty,
                        services::cl_Vector3 const& position, services::cl_Vector3 const& rotation,
                        kernel::cl_String& answer);

  // HUD messages and overhead symbols
 public:
  // The arguments the text system puts into a message's label.
  using t_Arguments = std::vector<services::cl_Variant>;
  using t_Argument = services::cl_Variant;

  // Whether a message about `object` (a quest: its actor), caused by `measure`, is meant for the
  // local player: caused by one of the player's objects, about nobody, or about one of them.
  static bool IsPlayerMessage(cl_OrvelObject* object, playcore::cl_Measure* measure);
  // A news entry (a "messageClass" such as "politics"), shown for `displayTime` game hours (-1.0:
  // as the HUD likes). Never about an object that serves a dynasty. False without a world or
  // for a message not meant for the player; true otherwise, also when there is no HUD.
  static bool ShowHudNewsMessageScript(playcore::cl_MeasureSimObject* receiver,
                                       cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                       char const* panelParameter, bool waitForAnswer,
                                       char const* messageClass, float displayTime,
                                       uint32_t answerID, char const* headerLabel,
                                       char const* bodyLabel, t_Arguments& arguments);
  static bool ShowHudNewsMessage(cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                 char const* panelParameter, char const* messageClass,
                                 float displayTime, char const* headerLabel, char const* bodyLabel,
                                 t_Arguments& arguments);
  static bool ShowHudNewsMessage(cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                 char const* panelParameter, char const* messageClass,
                                 float displayTime, char const* headerLabel, char const* bodyLabel,
                                 t_Argument const& p1, t_Argument const& p2, t_Argument const& p3,
                                 t_Argument const& p4, t_Argument const& p5);
  // As the news, shown as long as its body takes to read or speak; `displayTime` is not used.
  static bool ShowHudQuestMessageScript(playcore::cl_MeasureSimObject* receiver,
                                        cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                        char const* panelParameter, bool waitForAnswer,
                                        char const* messageClass, float displayTime,
                                        uint32_t answerID, char const* headerLabel,
                                        char const* bodyLabel, t_Arguments& arguments);
  static bool ShowHudMessageBoxScript(playcore::cl_MeasureSimObject* receiver,
                                      cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                      char const* panelParameter, bool waitForAnswer,
                                      uint32_t answerID, char const* headerLabel,
                                      char const* bodyLabel, t_Arguments& arguments);
  static bool ShowHudMessageBox(cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                char const* panelParameter, char const* headerLabel,
                                char const* bodyLabel, t_Arguments& arguments);
  static bool ShowHudMessageBox(cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                char const* panelParameter, char const* headerLabel,
                                char const* bodyLabel, t_Argument const& p1, t_Argument const& p2,
                                t_Argument const& p3, t_Argument const& p4, t_Argument const& p5);
  // A dialog line of `speaker` to `addressee`. `textIndex` gets the variant spoken, `fadeTime`
  // the seconds the caller waits (0.0 when it waits for the answer instead). A line the player's
  // sim is to answer while the camera shows another place becomes a "politics" news entry.
  // A line about another player's object is not shown and still reports true.
  static bool ShowHudDialogMessageScript(playcore::cl_MeasureSimObject* receiver,
                                         cl_OrvelObject* addressee, cl_OrvelObject* speaker,
                                         playcore::cl_Measure* measure,
                                         kernel::cl_CoreNode* subject, char const* panelParameter,
                                         bool waitForAnswer, uint32_t answerID, int& textIndex,
                                         float& fadeTime, char const* label,
                                         t_Arguments& arguments);
  static bool ShowHudDialogMessage(cl_OrvelObject* addressee, cl_OrvelObject* speaker,
                                   kernel::cl_CoreNode* subject, char const* panelParameter,
                                   int& textIndex, char const* label, t_Arguments& arguments);
  static bool ShowHudDialogMessage(cl_OrvelObject* addressee, cl_OrvelObject* speaker,
                                   kernel::cl_CoreNode* subject, char const* panelParameter,
                                   int& textIndex, char const* label, t_Argument const& p1,
                                   t_Argument const& p2, t_Argument const& p3, t_Argument const& p4,
                                   t_Argument const& p5);
  // The text becomes the measure's message, which the HUD's measure panel shows.
  static bool ShowHudMeasureMessage(cl_OrvelObject* object, playcore::cl_Measure* measure,
                                    char const* label, t_Arguments& arguments);
  static bool ShowHudMeasureMessage(cl_OrvelObject* object, playcore::cl_Measure* measure,
                                    char const* label, t_Argument const& p1, t_Argument const& p2,
                                    t_Argument const& p3, t_Argument const& p4,
                                    t_Argument const& p5);
  static bool ShowHudQuickMessage(cl_OrvelObject* object, char const* label,
                                  t_Arguments& arguments);
  static bool ShowHudQuickMessage(cl_OrvelObject* object, char const* label, t_Argument const& p1,
                                  t_Argument const& p2, t_Argument const& p3, t_Argument const& p4,
                                  t_Argument const& p5);
  static bool ShowHudSystemMessage(cl_OrvelObject* object, char const* label,
                                   t_Arguments& arguments);
  static bool ShowHudSystemMessage(cl_OrvelObject* object, char const* label, t_Argument const& p1,
                                   t_Argument const& p2, t_Argument const& p3, t_Argument const& p4,
                                   t_Argument const& p5);
  // A symbol of `kind` above the object; its number, -1 when refused (no object or label, or,
  // unless `always`, not the player's), 0 without a world. A refusal uses no number.
  static int ShowOverheadSymbol(playcore::cl_Measure* measure, playcore::cl_SimObject* object,
                                int kind, char const* label, bool fixedTime, bool fixedPosition,
                                bool always, t_Arguments& arguments);
  static int ShowOverheadSymbol(playcore::cl_Measure* measure, playcore::cl_SimObject* object,
                                int kind, char const* label, bool fixedTime, bool fixedPosition,
                                bool always, t_Argument const& p1, t_Argument const& p2,
                                t_Argument const& p3, t_Argument const& p4, t_Argument const& p5);
  static bool RemoveOverheadSymbol(int id);
  static bool RemoveOverheadSymbolsByObject(playcore::cl_SimObject* object);
  // False without a HUD.
  static bool RemoveDialogBoxBySpeaker(cl_OrvelObject* speaker);
  static bool RemoveDialogBoxByEventReceiver(playcore::cl_MeasureSimObject* receiver);
  static bool ShowMapHighlight(cl_OrvelObject* object, bool showInMinimap, bool showInMap);
  // Seconds a dialog text stays on screen: from its speech sample's length in the sample data,
  // fixed in a multiplayer game, else its own fade-out time or its length. -1.0 without a text.
  static float CalcDialogFadeoutTime(cl_OrvelTextObject* text, bool interactive,
                                     cl_OrvelWorld* world, playcore::i_Game* game, bool useSample);
  // Hands out the next overhead symbol number.
  static int GetNextOverheadSymbolID() { return m_NextOverheadSymbolID++; }

  // Item table and prices
 public:
  // Item ID -> record, walked in ascending ID.
  using t_ItemInfoList = std::map<int16_t, t_ItemInfo>;
  static constexpr int kKontorGoodCount = 15;
  // The first record that InitKontorGoods writes; the need list writes those before it.
  static constexpr int kFirstKontorGood = 10;
  // The labour factor of every price computation of the game, whatever the difficulty.
  static constexpr float kStandardLabourFactor = 7.0f;

  // Loads the building-type, building and item tables from the game database and computes the
  // item prices. Every world load calls it; the tables are the process's, shared by all worlds.
  // The settings that shape the building table (test models, locators) are the session values
  // of `session`; without a world, this peer's settings.
  static void FillProductInfo(cl_OrvelWorld* session = nullptr);
  static bool IsItemDataInitialized() { return m_ItemDataInitialized; }

  // Null for an ID the table does not hold (IDs outside 16 bits included).
  static t_ItemInfo const* GetItemInfo(int id);
  static int GetItemIdCount();
  // The ID of the n-th item in ascending ID, from 0; -1 outside the table.
  static int GetItemIdByNumber(int n);
  // -1 for an empty table.
  static int GetMaxItemId();
  // ITEM_CATEGORY_RESOURCE for an unknown item.
  static en_ItemCategory Item2Category(int id);
  // Game hours of one run; -1.0 for an unknown item.
  static float GetProductionTime(int id);
  static cl_Recipe const* GetComponents(int id);
  // "_ITEM_<name>_NAME_+0" (singular) or "_NAME_+1" into `out`, returned as its buffer; "@L???"
  // alone, `out` untouched, for an unknown item.
  static char const* ItemID2Label(int id, bool singular, kernel::cl_String& out);
  static t_ItemInfoList const& GetItenInfoList() { return m_Recipe; }
  // Names and text labels of the enumerations; "@L???" for a value without one.
  static char const* en_ItemType2String(en_ItemType type);
  static char const* en_ItemCategory2Label(en_ItemCategory category);
  static char const* en_Need2Label(en_Need need);
  static char const* en_Rank2Label(en_Rank rank);
  // The label of a penalty's kind ("@LPENALTY_PRISON" ...); "@L???" for -1, 6 and beyond.
  static char const* en_Penalty2Label(en_PenaltyType type);

  // ---- enumeration labels ----
  // The one fallback "@L???" of every converter below and above: callers tell an unknown value
  // by comparing the pointer they get with this one, so no converter returns an equal copy.
  static char const* UnknownLabel();
  static char const* en_CityLevel2Label(en_CityLevel level);
  // Cart types 0 to 3 are land carts, 4 to 8 ships.
  static char const* en_CartType2Label(en_CartType type);
  static char const* en_CartType2String(en_CartType type);
  static char const* en_Season2Label(en_Season season);
  // Professions (en_ProfessionType) by their internal names; 3, 8, 12 and 14 have none.
  static char const* en_ProfessionType2String(int32_t profession);
  // "@L_CHARACTERS_2_PROFESSIONS_<name>_NAME_+0", "+1" for gender 0, built in `out` and returned
  // as its buffer; an unknown profession puts the fallback in place of the name.
  static char const* en_ProfessionType2Label(int32_t profession, int32_t gender,
                                             kernel::cl_String& out);
  // "@L_CHARACTERS_1_CLASSES_<word>_NAME_+1" for gender 0, "+0" otherwise, built in `out`; a
  // class outside 1..5 gives the fallback and leaves `out` as the bare prefix.
  static char const* en_CharacterClassType2Label(en_CharacterClassType cls, int32_t gender,
                                                 kernel::cl_String& out);

  // The item's price, computing it (and its ingredients') first when it is not yet computed.
  static float _CalcPrice(t_ItemInfo* info, float factor);
  // Recomputes every price that is not fixed. The setting "GAME"/"LogItemPrices" may name a
  // file of the write root's folder "logs" that gets one line per item.
  static void RecalcItemPrices(float factor);
  // The same with the labour factor of this world's difficulty.
  void RecalcItemPrices();
  static float DifficultyLabourFactor(en_Difficulty difficulty);
  // Replaces an item's editable fields and recipe (three entries, amount 0 for none), logging
  // each change on "ECONOMY", and recomputes every price; false for an unknown item.
  static bool UpdateItem(int id, float buildtime, int count, int const* counts, int const* ids,
                         en_ItemType type, en_ItemCategory category, en_Need need, en_Rank rank);
  // Records 10 to 14: the goods of need NEED_LUXORY, offered by the trading posts in turn.
  void InitKontorGoods();
  static int GetKontorGoodCount() { return kKontorGoodCount; }
  // Null outside 0..14.
  t_KontorGoodInfo* GetKontorGoodInfo(int index);
  // The citizens' need model of this world.
  cl_Need* GetNeedClass() const { return m_spNeed; }

  // Needs: the world's need list
  // Ranks the goods scarce across the towns (the market's need capacity against the stock of
  // markets and shops), logs the first ten on "NeedList", and hands up to ten of them to the
  // trading posts in records 0 to 9. Every game hour, before the objects' hourly pings.
  void CalcNeedList();
  // The market's transfer of goods against money, without its result counters.
  static en_TransferResult Transfer(cl_OrvelObject* actor, cl_OrvelObject* buyer,
                                    cl_OrvelObject* seller, en_InventoryType sourceType,
                                    en_InventoryType destType, int item, int count,
                                    bool allOrNothing, bool checkRange);

 private:
  // Fills the item table from "Items" and the producers from "BuildingUpgrades"; false when
  // "Items" is missing.
  static bool LoadItemTable();
  // False when "BuildingUpgrades" is missing.
  static bool LoadItemProducers();
  static t_ItemInfo* FindItem(int id);

  static t_ItemInfoList m_Recipe;
  // Item ID -> its record in m_Recipe (null for a gap), for the IDs from 0 up.
  static std::vector<t_ItemInfo*> m_ItemIndex;
  static bool m_ItemDataInitialized;
  t_KontorGoodInfo m_KontorGoods[kKontorGoodCount];
  cl_SmartPointer<cl_Need> m_spNeed = new cl_Need();

  // Names of measure repeat timers
 public:
  // "_MRT_" and the measure ID, with a target also "_" and its object ID; false (the name
  // untouched) for a measure ID below 1.
  static bool GetMeasureRepeatTimerName(int measureID, playcore::cl_SimObject* target,
                                        kernel::cl_String& name);
  // The game hours left (of the whole wait) of the object's repeat timer of the measure against
  // the target; -1.0 without an object or for a measure ID below 1.
  static float GetMeasureRepeatTimerLeft(cl_OrvelObject* object, int measureID,
                                         playcore::cl_SimObject* target);
  static float GetMeasureRepeatTimerTotal(cl_OrvelObject* object, int measureID,
                                          playcore::cl_SimObject* target);

  // Building tables
 public:
  // Prototype ID -> record, and type -> record: the process's tables, walked in ascending key
  // order so that every search gives the match with the lowest key on every peer. ID 0 is never
  // a prototype.
  using t_BuildingMap = std::map<int32_t, t_BuildingInfo>;
  using t_BuildingTypeMap = std::map<int32_t, t_BuildingTypeInfo>;

  // Null when the prototype (or type) is not in the table. Records stay valid until the next
  // world load.
  static t_BuildingInfo const* GetBuildingInfo(int proto);
  static t_BuildingTypeInfo const* GetBuildingTypeInfo(en_BuildingType type);
  // The highest prototype ID; -1 for an empty table.
  static int GetBuildingMaxProto();
  // The first type whose name equals `name` by ASCII case folding; 0 when none does.
  static en_BuildingType String2BuildingType(char const* name);
  // Internal names; "@L???" for values without one.
  static char const* en_BuildingClass2String(en_BuildingClass cls);
  static char const* en_BuildingType2String(en_BuildingType type);

  // Searches. Class and type 0 match any, level and sublevel -1 match any.
  // The first match in ascending ID; -1 when none.
  static int FindBuildingProto(en_BuildingClass cls, en_BuildingType type, int level, int sublevel);
  // Replaces `out` by every match in ascending ID.
  void GetBuildingProtos(std::vector<int>& out, en_BuildingClass cls, en_BuildingType type,
                         int level);
  // One match drawn from the world's generator; -1, without a draw, when none.
  int GetBuildingProtoRandom(en_BuildingClass cls, en_BuildingType type, int level);
  // Appends the buildable workshops that a character of the class (0: any) may build, of the
  // religion (-1: any) where the type is a church.
  void FindBuildingProtos(en_CharacterClassType charClass, int level, int sublevel,
                          en_Religion religion, std::vector<int>& out);
  // Appends the prototypes that a building of `proto` levels up into: the next level of its
  // class and type, and of its variant unless it has none (sublevel 0).
  static void GetLevelUpBuilding(int proto, std::vector<int>& out);
  // The lowest level-1 prototype of the same class and type; 0 when none.
  int GetStartBuildingProto(int proto);

 private:
  // Fills the building-type and building tables; false when a table is missing, which ends
  // the whole load there.
  static bool LoadBuildingTables(cl_OrvelWorld* session);

  static t_BuildingMap m_Building;
  static t_BuildingTypeMap m_BuildingType;

  // World savegame
 public:
  // The world's own section marker, written first; a file with a newer section is refused.
  static constexpr int32_t kSaveSection = 42;
  // How many bytes the trading posts' goods take in the record: 15 records of five 4-byte fields.
  static constexpr int32_t kKontorBlockSize = kKontorGoodCount * 20;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged part, a newer section or data of a class this build cannot read fails the load.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // The classes a savegame may create: the framework's world classes and the game's own. A
  // savegame is outside input, so a stream naming any other class is refused.
  static std::vector<kernel::cl_SerializeStream::st_AllowedClass> SavegameClasses();
  // Loads a savegame (or a world file) whose root is a world; null, with a log line, when the
  // stream fails or holds no world.
  static cl_SmartPointer<cl_OrvelWorld> LoadSavegame(kernel::i_DataStream& source);

 private:
  // Reads the parts of the record after the framework's into `record`; false when one is damaged.
  struct st_LoadedRecord;
  bool LoadAfterFramework(kernel::cl_SerializeStream& stream, unsigned version,
                          st_LoadedRecord& record);

  // What Load found, for LinkObjects and PostLoadObjects: the stream's class version of the world
  // (and whether the record held the framework's part only), whether it read the action's link
  // before the framework's part, and the identifiers of the dead men whose links follow.
  unsigned m_LoadVersion = 0;
  bool m_bLoadedFrameworkOnly = false;
  bool m_bLinkBeforeFramework = false;
  std::vector<int32_t> m_LoadedDeadMen;
  bool m_bLoadedScripts = false;

  // World debug views
 public:
  // Developer views: markers on locators, a marker grid over the spatial index, and two
  // process-wide switches (at most one on) that make rooms show their material or height map.
  static void ShowIndoorMaterialMap();
  static void ShowIndoorHeightMap();
  static bool IsIndoorMaterialMapShown() { return s_bShowIndoorMaterialMap; }
  static bool IsIndoorHeightMapShown() { return s_bShowIndoorHeightMap; }
  // Marks the locators of the one selected building (outdoors) or of the room the main camera
  // looks into, 50 above each, with its name overhead; the next call removes the markers. The
  // markers are objects made from one player's view: a multiplayer game refuses the view.
  void DebugToggleShowLocators();
  // Marks the spatial index's cell grid every 5000 through the illustrator.
  void ShowCellGrid();
  bool AreLocatorsShown() const { return m_bLocatorsShown; }
  // The unique node IDs of the marker decorations, in the order they were made.
  std::vector<int> const& GetLocatorMarkers() const { return m_LocatorMarkers; }

 private:
  // Takes every marker out of the world and its overhead symbols off.
  void RemoveLocatorMarkers();

  bool m_bLocatorsShown = false;
  std::vector<int> m_LocatorMarkers;
  // In step with the markers: the overhead symbol shown above each.
  std::vector<int> m_LocatorMarkerSymbols;

  // Camera jump positions and view state
 public:
  // One player's view of the world, kept with it and saved in its record: the jump positions,
  // the remembered outdoor camera and the followed object. Peers differ here by design (each
  // stores and recalls for its own player), so no simulation code reads any of it, and a
  // comparison of two peers' saves masks it.
  static constexpr int kJumpPositionCount = 22;
  struct t_JumpPosition {
    services::cl_Vector3 m_Position;
    services::cl_Vector3 m_Rotation;
    std::vector<int32_t> m_ObjectIDs;  // empty: a camera view
    bool m_bStored = false;
    float m_fZoom = 0.0f;
  };

  // Every record at position (-1, -1, -1) and not stored; the rest is kept.
  void InitJumpPositions();
  // Stores the HUD's selection, or (with `cameraView`, or without a selection) the camera view.
  void SetJumpPositions(int index, bool cameraView);
  // Selects the remembered objects, or moves the camera to them or to the remembered view.
  void RecallJumpPosition(int index);
  // Null outside 0..21.
  t_JumpPosition const* GetJumpPosition(int index) const;
  t_JumpPosition* GetJumpPosition(int index);
  void MemorizeTerrainCamera(services::cl_Vector3& position, float zoom, float rotation);
  void RetrieveTerrainCamera(services::cl_Vector3& position, float& zoom, float& rotation);
  // The camera controller's position; false, `position` untouched, without the controller.
  bool GetCameraPosition(services::cl_Vector3& position);
  // The HUD's selection node "\Application\Game\Hud" child "Selection", or null.
  static kernel::cl_CoreNode* GetSelectionNode();
  bool AddSelection(playcore::cl_SimObject* object, bool clear);
  bool HudSelect(cl_OrvelObject* object);
  // Locks or frees the mouse at (x, y) through the input library, showing or hiding the cursors.
  void LockMousePos(bool lock, bool hideCursor, int x, int y);
  // The outdoor scene came back into view: the sims' character models are set up again.
  bool ProcessCameraSceneChange(drawcore::i_Scene3D* scene);

 private:
  // Moves the camera to the first remembered object that exists; true when that ends the recall.
  bool MoveCameraToJumpPosition(t_JumpPosition const& record);
  void SelectJumpPosition(t_JumpPosition const& record);

  t_JumpPosition m_JumpPositions[kJumpPositionCount];
  services::cl_Vector3 m_TerrainCameraPos;
  float m_fTerrainCameraZoom = -1.0f;
  float m_fTerrainCameraRotation = -1.0f;
  // ---- battle ----
 public:
  // The registry of running actions, made on first use and bound to this world.
  cl_Action* GetActionClass();

 private:
  cl_SmartPointer<cl_Action> m_spActionClass;
  // ---- console ----
 public:
  // The developer console's commands for this world, registered once it has loaded.
  cl_OrvelConsole& GetConsole() { return m_Console; }

 private:
  cl_OrvelConsole m_Console;
};

}  // namespace yarvo::orvelgameobjects
