// A building: a house, workshop, stand or public building of a town, made from a prototype of
// "Buildings", owned through its dynasty and an owner sim, placed on the terrain and reached
// through its locators. It keeps what changes in play (workers, rooms, productions, upgrades,
// working hours, budget, sale state, computer-player settings, placement) and its record.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "drawcore/Effect3D.h"
#include "drawcore/Object3D.h"
#include "kernel/Array.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/Position.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Scene3D;
}  // namespace yarvo::drawcore

namespace yarvo::orvelgameobjects {

struct t_BuildingInfo;
class cl_Cart;
class cl_CreditHolder;
class cl_Cutscene;
class cl_OrvelTime;
class cl_Room;
class cl_SimDecorator;
class cl_TreeRoot;
struct t_ItemInfo;

enum en_NobilityTitle : int32_t;

// One running production.
struct t_ProductionInfo {
  int32_t m_ItemID = 0;
  int32_t m_Amount = 0;       // pieces per run: the item's "buildcount"
  float m_fTotalTime = 0.0f;  // the item's build time
  float m_fRemaining = 0.0f;  // work left
  int32_t m_Steps = 0;        // steps in the current five-minute period
  float m_fMaterialValue = 0.0f;
  float m_fWorkerMinutes = 0.0f;  // five per worker and step
};

// What the building makes of an item: bit 1 a material of one of its products, bit 2 one of
// its products.
enum en_ItemState : int32_t {
  ITEMSTATE_NONE = 0,
  ITEMSTATE_MATERIAL = 1,
  ITEMSTATE_PRODUCT = 2,
};

// The stock sorted by item state: item -> (count, slot index). Materials only; products that
// are materials too; everything else.
struct t_BuildingItems {
  using t_Map = std::multimap<int32_t, std::pair<int32_t, int32_t>>;
  t_Map m_Materials;
  t_Map m_Intermediates;
  t_Map m_Others;
};

// The vehicles a building counts: land carts, ships, or all.
enum en_VehicleType : int32_t {
  VT_CART = 1,
  VT_SHIP = 2,
  VT_ALL = 255,
};

class cl_Building : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // The newest layout of the building's record: the class version.
  static constexpr unsigned kRecordVersion = 23;
  // The y of a water or land position that is not set.
  static constexpr float kUnsetHeight = -9999.0f;

  cl_Building();
  ~cl_Building() override;
  char const* NameOfClass() const override { return "cl_Building"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- life cycle (creation, readiness, owner, death, record) ----
  // Creates, initialises and readies a building of the prototype at the place; with a settlement
  // the building joins its "Buildings". Null when the world cannot create it.
  static cl_Building* Create(services::cl_Vector3 const& position,
                             services::cl_Vector3 const& rotation, cl_OrvelWorld* world,
                             cl_Settlement* settlement, int proto);
  // Whether a building of the class and type needs an owner sim.
  static bool NeedOwner(int cls, int type);
  // False when already initialised, when the base refuses, when the world is no game world, or
  // when a building without move area finds no "Terrain". Properties: "Pos", "Rot", "Proto".
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // Binds the prototype; an unknown one leaves the building named as such with prototype -1.
  bool InitProto(int proto);
  // The nodes "Peoples" and "Rooms" and the four-slot standard inventory.
  void CreateMembers();
  // Once: the HUD is told, the sale state set by class, Setup, the prototype's "OnLevelUp" and
  // "Setup" run.
  void SetReady() override;
  // The first equipment of an owned building; false without dynasty.
  bool Setup();
  void GameStart() override;
  void SetWorld(playcore::cl_SimWorld* world) override;
  void SetDynasty(cl_Dynasty* dynasty) override;
  bool CleanUp() override;
  void InternalRemove() override;
  bool InternalDie() override;
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // The prototype's record, the model file name (null without prototype).
  char const* GetFilename() const;
  int GetMaxWorkers() const { return m_MaxWorkers; }
  void SetMaxWorkers(int count) { m_MaxWorkers = count; }
  float GetProductivity() const { return m_fProductivity; }
  std::set<uint16_t> const& GetProduction() const { return m_Production; }
  bool HasGatheringResources() const { return m_bGathering; }
  int GetWorkingStart() const { return m_WorkingStart; }
  int GetWorkingEnd() const { return m_WorkingEnd; }
  float GetBudget() const { return m_fBudget; }
  bool IsCurrentlyViewed() const { return m_bCurrentlyViewed; }
  t_AISettings const& GetAISettings() const { return m_AISettings; }
  cl_Cutscene* GetCutscene() const;
  std::map<int32_t, t_ProductionInfo> const& GetProductions() const { return m_Productions; }
  std::set<int32_t> const& GetUpgrades() const { return m_Upgrades; }
  int GetValueBase() const { return m_ValueBase; }
  int GetSaleCountdown() const { return m_SaleCountdown; }
  bool IsSavedInEditor() const { return m_bSavedInEditor; }
  bool IsInitialised() const { return m_bInitialised; }
  bool AreLightsLit() const { return m_bLightsLit; }
  float GetLightOffset() const { return m_fLightOffset; }
  bool HasBasement() const { return m_bBasement; }
  bool IsRotatedByBuildmode() const { return m_bRotationByBuildmode; }
  kernel::cl_CoreNode* GetRoomsNode() const;
  // ---- rooms ----
  // Child 0 of the rooms node as a room; null when absent or not a room.
  cl_Room* GetMainRoom() const { return GetRoom(0); }
  int GetRoomCnt() const;
  // Child i of the rooms node as a room, or null.
  cl_Room* GetRoom(int i) const;

  // ---- production shown ----
  // Whether a production step worked in the current five-minute period; the smoke funnel shows it.
  void SetProduced(bool produced) { m_bProduced = produced; }
  bool HasProduced() const { return m_bProduced; }

  // ---- placement and visuals ----
  // ms_OutdoorLightProb: percent chance of a night light at a light locator.
  static int ms_OutdoorLightProb;
  // Above 0: given to every building model as its "SkipLOD".
  static unsigned ms_SkipBuildingLOD;
  static drawcore::i_Object3D* GetBuildingModelInstance(drawcore::i_Scene3D* scene, int proto);
  // The prototype's model file name without ".nif"; empty without prototype.
  static kernel::cl_String GetModelFilename(int proto);
  drawcore::i_Object3D* GetHUDModel(bool flag) override;
  bool InitRenderData() override;
  bool SetupRenderData(float time, float length) override;
  bool CleanUpRenderData() override;
  // The number of flags; -1 without dynasty, scene or render world.
  int AttachFlags();
  bool RemoveFlags();
  // Flag n, counting from 1; null outside the flags.
  drawcore::i_Object3D* GetFlagObject(int n) const;
  drawcore::i_Object3D* GetFlagModel(int n) const;
  bool SetFlagColor(std::array<float, 4> const& colour, int n);
  void SetFunnel(bool show, bool onlyMove);
  bool IsFunnelShown() const { return m_bFunnelShown; }
  drawcore::i_Object3D* GetFunnel() const { return m_spFunnel; }
  drawcore::i_Light* GetLight(int n) const {
    return n == 1 ? m_spLight1.Get() : n == 2 ? m_spLight2.Get() : nullptr;
  }
  void ShowWalledges();
  void HideWalledges();
  // The editor's marker of wall edge k (1 to 4); null when it is not shown.
  playcore::cl_SimObject* GetWalledge(int k) const {
    return k >= 1 && k <= 4 ? m_Walledges[static_cast<size_t>(k - 1)].Get() : nullptr;
  }
  void PositionWalledges();
  bool SetPosition(services::cl_Vector3 const& position) override;
  bool SetRotation(services::cl_Vector3 const& angles) override;
  bool SetRotation(services::cl_Matrix3x4 const& matrix);
  virtual services::cl_Matrix3x4& GetPlacementMatrix() { return m_PlacementMatrix; }
  bool IsPlacementMatrixValid() const { return m_bPlacementValid; }
  bool ShowInMinimap() override;
  void SetIsViewed(bool viewed) { m_bCurrentlyViewed = viewed; }
  // Whether a street is painted around a building of the class and type.
  static bool DoBuildStreet(int cls, int type);
  // Callback of the property "Selected": the model's highlight colour.
  bool ChangeSelection(kernel::cl_Property const& property);
  bool IsModelPending() const { return m_bModelPending; }

  // ---- locators, path data and arrival spots ----
  // The named locator, cached by name without regard to case (misses too); "Entry1" falls back
  // to the building's own position.
  playcore::cl_Position* GetLocator(char const* name);
  playcore::cl_Position* GetRandomIndoorLocator(kernel::cl_CoreNode* room);
  // The first free locator of base + i for i from `from` to `to` (base alone for -1).
  playcore::cl_Position* GetFreeLocatorByName(char const* base, int from, int to);
  bool IsLocatorFree(char const* name);
  playcore::cl_LocatorCarrier* GetLocatorCarrier() { return &m_LocatorCarrier; }
  // Reads the outdoor locators from "Objects/<collision>.cmf" and places them.
  void SetupPathData();
  bool InitPhysicsData(float time) override;
  // Cuts the footprint into the terrain's path grid and textures.
  bool SetupBasementMaterial();
  services::cl_Vector3 GetMoveToVector(cl_MovingSimObject* mover, float radius,
                                       float angle) override;
  bool IsInLoadingDistance(cl_OrvelObject* other) override;
  void SetWaterPosition(services::cl_Vector3 const& water, services::cl_Vector3 const& land);
  services::cl_Vector3 const& GetWaterPosition(bool water) const {
    return water ? m_WaterPos : m_LandPos;
  }
  bool HasWaterPosition(bool water) const { return GetWaterPosition(water).y != kUnsetHeight; }
  static bool FindWaterPos(cl_OrvelWorld* world, playcore::cl_Position* centre,
                           playcore::cl_Position* start, services::cl_Vector3& out);

  // ---- what settlements ask (record, level, owner, sellers) ----
  // The prototype: a row of "Buildings", 0 for none, -1 for one the table does not know.
  int GetProto() const { return m_Proto; }
  // The prototype's record; null for a building without one.
  t_BuildingInfo const* GetInfo() const;
  // The record's class, type, level and sublevel; 0, 0, 1 and 0 without a record.
  int GetClass() const;
  int GetType() const;
  int GetLevel() const;
  int GetSubLevel() const;
  // For sale while its impact 296 is above 0.
  bool GetForSale() const;
  // Puts the building up for sale (impact 296 at 1.0 without time limit) or withdraws it.
  void SetForSale(bool forSale);
  // Not dead and for sale.
  bool IsBuyable() const;

  // ---- what dynasties ask (owner, workers, taxes) ----
  // The owner character, looked up by ID through the world; null for nobody.
  cl_Sim* GetOwnerSim() override;
  int GetOwnerSimID() override { return m_iOwnerSimID; }
  // Whether the sim may own a building of the class, type and level (always while the session
  // gives everyone total control).
  static bool CanBeOwnedBy(cl_Sim* sim, int cls, int type, int level);
  // The sim (null: nobody) becomes the owner character; the old owner's dependent impacts leave
  // the building and its people, the new owner's abilities reach the building, then its people.
  // True.
  bool SetOwnerSim(cl_Sim* sim);
  // The building's dynasty controls it and its owner may own it.
  bool CanBeFullyControlled();
  // Relative hit points x the record's price (1500 without a record), cut toward zero.
  int GetBuildingBasePrice() const;
  // A building given a budget (not -1.0) by its computer player keeps that money as its own.
  bool HasBudget() const { return m_fBudget != -1.0f; }
  // The node "Peoples", whose links are the people and carts stationed at the building; null
  // when none.
  kernel::cl_CoreNode* GetPeopleNode() const;
  // How many people the building takes: 1 without a record, a workshop's maximum of workers,
  // else the record's base population (while levelling up, that of the target prototype).
  int GetMaxPopulation() const;
  // For a workshop, the character class of the profession of its type; 0 otherwise.
  int GetCharacterClassType() const;

  // ---- what markets ask (stands) ----
  // A stand answers with its market's standard inventory.
  cl_Inventory const* GetInventory(en_InventoryType type) const override;
  cl_Inventory* GetInventory(en_InventoryType type) override;

  // ---- what resources ask (the prototype of the selected type) ----
  // Sets the prototype number only; InitProto binds it.
  void SetProto(int proto) { m_Proto = proto; }

  // ---- upgrades and level-up (BuildingUpgrades.cpp, BuildingLevelUp.cpp) ----
  // One row of "BuildingUpgrades" as every building of its type sees it.
  struct st_UpgradeInfo {
    int32_t ID = 0;
    uint32_t room = 0;            // an upgrade that must be owned first; 0 none
    uint32_t level = 0;           // lowest building level that may have it
    int32_t sublevel = 0;         // 0 any, else the building's sublevel must equal it
    int32_t impact = 0;           // 0 none
    int32_t indoorscene = 0;      // non-zero: the upgrade adds a room of this scene
    int32_t impact_receiver = 0;  // en_UpgradeReceiver bits
    float impactvalue = 0.0f;
    float cost = 0.0f;
    bool standard = false;  // given free to every qualifying building, never sold
    char name[32] = {};
  };
  // Who an upgrade's impact reaches.
  enum en_UpgradeReceiver : int32_t {
    EN_RECEIVER_BUILDING = 1,
    EN_RECEIVER_WORKERS = 2,  // the non-dynasty sims of the building's dynasty among its people
    EN_RECEIVER_CARTS = 4,    // land carts among its people
    EN_RECEIVER_SHIPS = 8,
  };
  // The impacts a building itself answers to.
  enum en_UpgradeImpactType : int32_t {
    EN_UPGRADEIMPACT_MAXWORKERS = 1,
    EN_UPGRADEIMPACT_SLOTS = 2,     // slots of the stock
    EN_UPGRADEIMPACT_SLOTSIZE = 3,  // pieces a slot of the stock and the sale inventory holds
    EN_UPGRADEIMPACT_PRODUCTIVITY = 4,
    EN_UPGRADEIMPACT_PRODUCT = 6,      // value: an item made (negative: no longer made)
    EN_UPGRADEIMPACT_VALUES = 15,      // value: a number kept (negative: removed)
    EN_UPGRADEIMPACT_SALEFREEZE = 32,  // a market stand's sales stop while above 0
  };
  using t_UpgradeLookup = std::map<unsigned int, std::unique_ptr<kernel::cl_Array<st_UpgradeInfo>>>;

  // Reads "BuildingUpgrades" into the lookup, once; a missing table leaves it empty for good.
  static void UpdateBuildingUpgradeLookup();
  // The type's upgrades in record order (filled first when needed); empty for a type without.
  static kernel::cl_Array<st_UpgradeInfo>& GetBuildingTypeUpgrades(unsigned int type);
  // Frees every array; the keys stay. The library's exit calls it.
  static void FreeTypeUpgradeLookup();
  // Empties the lookup so that the next use reads "BuildingUpgrades" again: every load of the
  // building tables calls it, since the lookup holds levels read from "Buildings".
  static void ResetUpgradeLookup();
  static st_UpgradeInfo* GetBuildingUpgradeByType(int type, int id);
  // The first upgrade for sale of the type that makes the item; 0 when none.
  static unsigned int UpgradeToProduce(unsigned int type, unsigned int item);
  // The lowest row of "BuildingUpgrades" of that name (ASCII case folded); -1 when none.
  static int GetUpgradeIDFromName(kernel::cl_String const& name);
  // The title a residence of the level asks of its owner; 0 for anything else.
  static en_NobilityTitle GetNeededTitle(en_BuildingType type, int level);

  // The upgrade is added, paid from the building's money with `pay`; its impact reaches its
  // receivers, its room is made and the HUD told. False when owned, unknown or not paid.
  virtual bool BuildUpgrade(int upgradeID, bool pay);
  // Whether the upgrade is for sale here now and the building's money covers it.
  bool CanUpgrade(int id);
  // Appends the upgrades offered for sale, whatever the money.
  void GetUpgradeList(kernel::cl_Array<st_UpgradeInfo const*>& out) const;
  // The first upgrade for sale with the impact; -1 when none.
  int FindUpgrade(en_UpgradeImpactType impact) const;
  bool HasUpgrade(int id) const { return m_Upgrades.count(id) != 0; }
  bool HasUpgrade(kernel::cl_String const& name) const;
  // The costs of the owned upgrades that were bought, each cut toward zero.
  int GetUpgradesValue() const;
  // The main room when missing, then every standard upgrade the building qualifies for.
  virtual void CreateStdUpgrades();
  // Back to the prototype's values: no workers, productivity 1.0, nothing producible, an empty
  // stock without slots.
  virtual void ResetUpgradeImpacts();
  void ProcessImpactEffect(int impactID, float value) override;

  // The first prototype the building levels up into; -1 when none.
  int GetLevelUpBuilding() const;
  // Whether the building may level up (into `proto`, or anywhere for -1).
  bool CanLevelUp(int proto);
  // Starts the state "levelingup" toward `proto` (-1: the first level-up); its script ends it.
  bool LevelMeUp(int proto);
  // Switches the prototype (0 or less: the first level-up) and rebuilds what it shapes.
  bool InternalLevelUp(int proto, bool rebuildRooms);
  // The HUD's tree of the building's line: a plane per level from its first level on.
  cl_SmartPointer<cl_TreeRoot> CreateLevelUpTree();

  // ---- battle (BuildingBattle.cpp) ----
  // Whether the sim may fight inside: never without a sim or in a town hall; always for the
  // owner's dynasty; for others once the building is down to 0.3 of its hit points.
  bool IsFightingAllowed(cl_Sim* sim);

  // ---- areas ----

  // ---- workers (BuildingWorkers.cpp) ----
  // The sim becomes an employee of the building's dynasty, is linked once from the people node
  // and gets the owner's and the owned upgrades' worker impacts; residence, town hall and church
  // add their own.
  void HireWorker(cl_Sim* sim) override;
  // Undoes the hire: the employee, the link and every impact the building or its owner caused.
  void FireWorker(cl_Sim* sim) override;
  // "NoSpace" when the people fill the workplaces (even for null), "WrongGender" when the sim
  // does not suit the profession; null otherwise.
  char const* CanHire(cl_Sim* sim) override;
  // Whether the sim may work in this workshop now (inside it, with `mustBeInside`).
  bool CanWorkHere(cl_Sim* sim, bool mustBeInside);
  // Up to `count` candidates of the settlement for the type's profession; false without one.
  bool FindWorker(int count, std::vector<cl_OrvelObject*>& out);
  // The profession of the building type; 0 without type record.
  int GetProfession() const;
  // For a workshop prototype with a type record, the class of its profession; else 0.
  static int GetCharacterClassType(t_BuildingInfo const* info);
  // The owner first when it may work here, then the other people in link order.
  virtual void GetAllWorkers(std::vector<cl_Sim*>& workers);
  // The people working here on the item, then the dynasty members who do; their number.
  int GetWorkerByItem(int item, std::vector<cl_Sim*>& workers);
  // The people working here on the production (type 0 an item, 1 a measure), and the owner.
  int GetWorkerCountByProduction(int type, int id);
  // The owned upgrades' impacts for a sim (receiver bit 2), land cart (4) or ship (8), caused
  // by the building so that they leave with it.
  void UpdateWorkerImpacts(cl_OrvelObject* object);
  // Calls the people the building's dynasty may command to it; true.
  bool RallyWorkers();
  // Plane 1 of the root: a node for each hire candidate.
  void CreateHireTree(cl_TreeRoot* root);
  // The people who are not dynasty sims and neither dead nor dying.
  int GetPeopleCount() const;

  // ---- production and stock (BuildingProduction.cpp, BuildingStock.cpp) ----
  // A run of the item: the materials leave the stock and a slot waits for the product. Null
  // without stock, materials or room (with news unless `silent` or an item of type 9).
  t_ProductionInfo* StartProduction(t_ItemInfo const* item, bool silent);
  // The running production of the item, or a new one started; null when the item is unknown or
  // the start fails (`silent`: no news).
  t_ProductionInfo* StartOrGetProduction(int item, bool silent);
  // Removes the item's running production, returning nothing; false when there is none.
  bool StopProduction(int item);
  t_ProductionInfo* GetProductionByItem(int item);
  // One five-minute step of the item by its workers, in their order: completed runs go into the
  // stock and the surplus starts the next run. False when the item is unknown or no run could go
  // on.
  virtual bool NotifyProductionStep(int item, std::vector<cl_Sim*> const& workers);
  // Cancels the productions that no worker serves; their materials return to the stock.
  void CheckProduction();
  // When the item's workers would finish `buildtime` of work; false when nobody works on it or
  // a whole day of steps would do nothing.
  bool ProductionBuildtime2Gametime(int item, float buildtime, cl_OrvelTime& out);
  // The item is producible here; with `checkStock` its product fits and its materials lie ready.
  bool IsProducibleItem(int item, bool checkStock);
  // Adds, per produced item, the number of workers producing it.
  void GetCurrentProduction(std::map<int, int>& counts);
  // Estimated daily materials in and goods out of the current work.
  void GetProductionInOut(int& in, int& out);
  en_ItemState GetItemState(int item) const;
  // Sorts the stock by item state; false without stock.
  bool GetItems(t_BuildingItems& out) const;
  // The first materials of a new workshop, with free storage upgrades where they do not fit.
  void FillStock();
  // One storage upgrade for free (impact 2, else 3); false when none is offered.
  bool IncrementStorage();

  // ---- commands and the clock (BuildingClock.cpp) ----
  // A cl_BuildingCommand (that class exactly) runs its code, then the base's handling answers;
  // a credit taken (code 6 with both properties) answers with CreditTake's result instead.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  // False for a schedule command, true for any other; changes nothing.
  bool ProcessDirectCommand(playcore::cl_Command& command) override;
  // Owned buildings expel the sims that may not stay.
  void PingMinute() override;
  // The sale countdown, function NPCs, a workshop's production step and the lights.
  void Ping5Minutes() override;
  // The lines of cl_OrvelObject::AskMinuteLines (AskFiveMinuteLines) and those of the building's
  // own ping: hints only, for the clock's walks (OrvelWorldClock.cpp).
  void AskMinuteLines() const;
  void AskFiveMinuteLines() const;
  // A ready building checks its state and runs its prototype's "PingHour".
  void PingHour() override;
  // A damaged building (not a living room or workshop, not a buildable resource) starts
  // repairing below 0.9 of its hit points; one without hit points dies.
  void ProcessStatus();
  // Working hours from the profession of the building's type; 24 hours or more: always.
  void CreateWorkingtimeEvents();
  // -1: the world's hour; any other hour modulo 24.
  bool IsWorkingTime(int hour);
  // Open views of the rooms (codes 7 and 8); never below 0, never saved.
  int GetPhysicsViewCount() const { return m_PhysicsViewCount; }
  // Five-minute periods until a buyer is made for a building for sale; -1 for none.
  void SetSaleCountdown(int periods) { m_SaleCountdown = periods; }
  // No room was left for a production's output in the current period.
  void SetSpaceBlocked(bool blocked) { m_bSpaceBlocked = blocked; }
  bool IsSpaceBlocked() const { return m_bSpaceBlocked; }

  // ---- purchase and what the world's construction asks ----
  // Workshops and market stands keep an inventory.
  bool HasInventory() const {
    return GetClass() == EN_BUILDINGCLASS_WORKSHOP || GetClass() == EN_BUILDINGCLASS_MARKET;
  }
  // The buyer's dynasty takes the building: at its price in BM_NORMAL, for nothing otherwise;
  // the buyer becomes the owner sim. False without a dynasty buyer or when the dynasty cannot pay.
  bool Buy(cl_Sim* buyer, en_BuyMode mode);
  // The building leaves its dynasty; normal and start-up sales pay the former owner the
  // building's value ("BuildingSold", with news). Without a buyer it is put up for sale.
  void Sell(en_BuyMode mode, cl_Sim* buyer);

  // ---- economy (BuildingEconomy.cpp): prices, budget, money, wages, credits ----
  // Relative hit points x price plus the upgrades and stock (carts not counted).
  int BuildingGetBuyPrice() const;
  // (1 - relative hit points) x price x 0.25, cut toward zero.
  int GetRepairPrice() const;
  // The value base plus the additions (carts counted for an owned building).
  int GetBuildingValue() const;
  // The upgrades' value and the stock, and unless `withoutCarts` the carts with their loads.
  int GetBuildingPriceAdds(bool withoutCarts) const;
  // What the computer players reckon a building of the type and level costs.
  static int GetAIPrice(int type, int level);
  // Taking goods: a stand asks its market; others are free for the own dynasty, sell their
  // sales shelf at the owner's price to dynasties not at war, refuse otherwise (-1).
  int GetAccessPriceTake(int item, int count, cl_OrvelObject* taker,
                         en_InventoryType type) const override;
  // Giving goods: a stand is paid by its market; only the own dynasty may put goods in (0).
  int GetAccessPriceGive(int item, int count, cl_OrvelObject* giver,
                         en_InventoryType type) const override;
  bool IsMarket() override { return GetClass() == EN_BUILDINGCLASS_MARKET; }
  // Sets (pay: the dynasty pays or gets the difference) or, with -1.0, removes the budget,
  // whose money goes back to the dynasty. False without dynasty, below -1.0, or when the
  // dynasty cannot pay.
  bool SetBudget(float budget, bool pay);
  float GetBudgetMoney() const { return m_fBudgetMoney; }
  // The budget's money; without a budget the dynasty's, and an unowned stand or public
  // building has all the money it needs.
  float GetMoney() override;
  // Books on the budget (a forced overdraft is settled from the dynasty at once), else on the
  // dynasty; an unowned stand takes any booking without keeping it.
  bool ChangeMoney(float amount, char const* category, bool force) override;
  // The building with a budget pays for itself, else its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // The daily wages of the hired workers of the building's dynasty.
  float GetWagesTotal();
  // The wages due for the current hour: nothing outside a workshop's hours (not a warehouse);
  // each ship's crew, each worker at work for an hour of its profession's day.
  virtual float CalcWages();
  // What running the building costs a day, as the computer players reckon it.
  float GetFixedCosts();
  // A bank's (type 26) credit holder, its child "CreditHolder", made on first use; null for
  // other buildings.
  cl_CreditHolder* GetCreditHolder();
  // A bank's credit offers for the sim, and the sim taking one of them.
  virtual bool CreditGenerateOffer(int simID);
  virtual bool CreditTake(int simID, int creditNumber);

  // ---- carts and ships (BuildingCarts.cpp) ----
  // Buys a cart or ship of the type (0 to 8); with `pay` the building pays its price. Null for
  // a type outside the table, for a building that may not have one, when the payment fails or
  // the cart cannot be made.
  virtual cl_Cart* BuyCart(int cartType, bool pay);
  // Sells (`sell`: the dynasty gets its price) or only removes the building's cart; false for
  // a cart of another home.
  virtual bool SellCart(cl_Cart* cart, bool sell);
  // The carts of the people node: 1 land carts, 2 ships, 255 all.
  int GetCartCount(int vehicleType) const;
  // The index-th cart of the people node, counting carts only; null out of range.
  cl_Cart* GetCart(int index) const;
  // The cart types the building may buy now; the limit of such vehicles (-1: none).
  int GetAvaiableCartTypes(int vehicleType, std::vector<int>& out) const;

  // ---- occupants, function NPCs, fighting and evacuation (BuildingOccupants.cpp) ----
  // A walk's callback over the sims of a building: (building, data).
  using t_SimFunction = void (cl_Sim::*)(cl_Building*, void*);
  // The n-th (from 0) person of the people node that is no dynasty sim, in link order; null
  // when there are fewer.
  cl_Sim* GetPeople(int n) const;
  // Empties `out`, then appends every sim of the sims node assigned to the building.
  void GetSimsInBuilding(std::vector<cl_Sim*>& out);
  // Calls `fn` on the sims of the people node (`usePeople`) or of the sims node, in link order;
  // children only with `includeChildren`, only those assigned here with `onlyAssigned`, and
  // without the friendlier-than-neutral with `skipFriends`.
  void ExecuteOnAllSims(t_SimFunction fn, void* data, bool usePeople, bool skipFriends,
                        bool onlyAssigned, bool includeChildren);
  // A living room lets go of the sim's link from its people.
  void RemoveSim(cl_Sim& sim);
  // Lets go of the people node's links when the building is sold: carts die, workers are
  // fired, residents look for a new home; the links of sims of `keepDynasty` (1 or more) stay.
  void ReleaseAttachedMovingSims(int keepDynasty);
  // The sims of the building's own dynasty inside, counted on first use; 0 without dynasty.
  int GetOpenCount();
  // Sims of the building's dynasty entering and leaving keep the open count.
  playcore::cl_SimObject* EnterAssignedArea(playcore::cl_SimObject* object) override;
  bool LeaveAssignedArea(playcore::cl_SimObject* object) override;
  // The base's entry, then the main room's; false without indoor scene or main room.
  bool EnterMoveArea(playcore::cl_SimObject* object, bool check) override;
  // The HUD hears that the object left, then the base's leave.
  bool LeaveMoveArea(playcore::cl_SimObject* object) override;
  // The player looks into the room (null: the main room); false without indoor scene or room.
  bool Enter(cl_Room* room);
  // The player looks out again: no room stays viewed. True.
  bool Exit();
  // Whether the sim may stay inside; PingMinute expels the others.
  virtual bool CanStay(cl_Sim* sim);
  // Whether the mover may come in: a sim the building lets stay.
  virtual bool CanBeEntered(cl_MovingSimObject* mover);
  // Whether the camera may look inside.
  bool CanBeEnteredCamera(cl_Dynasty* dynasty);
  // Total control, or the building's own dynasty while it is not under construction.
  bool CanBeControlled(cl_Dynasty const* dynasty) override;
  // The building's fight control, made and kept on first use; null (logged) when it cannot be.
  cl_FightCtrl* CreateFightCtrl() override;
  float GetArmorValue() override { return 75.0f; }
  // 1 for the evangelic church, 0 for the catholic one, -1 for any other building.
  int GetReligion() const;
  // The first sim inside held hijacked; null when none.
  cl_Sim* GetHijackedPrisoner();
  // The sims inside take part in the cutscene (null: they leave the one they were in).
  void LockForCutscene(cl_Cutscene* cutscene);
  // Sends the sims assigned to the building out, children included; with `skipFriends` the
  // friendlier-than-neutral stay. True.
  bool EvacuateBuilding(bool skipFriends);
  // The function NPC of the "BuildingNPC" record, re-made first when gone; null when none.
  cl_Sim* GetBuildingNPC(int record);
  // The computer player leaves the building alone.
  void DisableAI() { m_AISettings[0] = 0; }
  // The records of "BuildingNPC" of the building's type, -1 until counted.
  int GetFunctionNPCCount() const { return m_FunctionNPCCount; }

 protected:
  // Re-makes, from "BuildingNPC", the function NPCs that are gone or dead.
  virtual void RespawnFunctionNPCs();
  // A room of the type (0: the main room) named `name`; not yet under the rooms node, so the
  // caller holds it. Attached to the world when the building's physics data is set up.
  cl_SmartPointer<cl_Room> CreateRoom(int roomTypeID, char const* name);
  // A room for every owned upgrade with an indoor scene that has none yet.
  void UpdateRooms();
  // The first room's unique locator of the name, else the carrier's; null.
  playcore::cl_Position* _GetLocator(char const* name);
  void MoveLocators(services::cl_Vector3 const& delta);
  void RotateLocators(services::cl_Vector3 const& angles);
  void Setup3DModel();

 private:
  // Tests of the workers and the production set what upgrades would give (workers, productivity,
  // producible items, owned upgrades) without building them.
  friend struct st_BuildingTestAccess;

  // ---- life cycle ----
  // The settlement nearest to the position (trading posts only in the editor); null for none.
  cl_Settlement* NearestSettlement(services::cl_Vector3 const& position) const;
  // The session's cart size for a first cart: 0 to 2, else 1.
  int CartSize() const;
  // The prototype's collision name ("" without prototype).
  char const* CollisionName() const;
  // The sims assigned to the building leave it at once.
  void EvacuateAssigned();

  // ---- occupants: a function NPC's record of "BuildingNPC" and its sim (empty for none) ----
  struct st_FunctionNPC {
    int32_t m_Record = 0;
    cl_WeakPointer<cl_Sim> m_wpSim;
  };
  int32_t m_FunctionNPCCount = -1;
  std::vector<st_FunctionNPC> m_FunctionNPCs;
  std::array<cl_SmartPointer<playcore::cl_SimObject>, 4> m_Walledges;
  services::cl_Vector3 m_WalledgeVector;
  std::map<int32_t, t_ProductionInfo> m_Productions;
  std::set<int32_t> m_Upgrades;
  int32_t m_MaxWorkers = 0;
  float m_fProductivity = 1.0f;
  std::set<uint16_t> m_Production;
  bool m_bGathering = false;
  int32_t m_iOwnerSimID = -1;
  int32_t m_Proto = 0;
  // Working hours, lights and their offset start defined: readers compare with them before
  // the building is bought or a light made.
  int32_t m_WorkingStart = 0;
  int32_t m_WorkingEnd = 0;
  float m_fBudget = -1.0f;
  float m_fBudgetMoney = 0.0f;
  std::set<int32_t> m_Impact15Values;
  cl_WeakPointer<cl_Cutscene> m_wpCutscene;
  services::cl_Matrix3x4 m_PlacementMatrix;
  bool m_bPlacementValid = false;
  bool m_bNoCameraEntry = false;
  int32_t m_SaleCountdown = -1;
  bool m_bBasement = false;
  services::cl_Vector3 m_WaterPos{0.0f, kUnsetHeight, 0.0f};
  services::cl_Vector3 m_LandPos{0.0f, kUnsetHeight, 0.0f};
  bool m_bRotationByBuildmode = false;
  playcore::cl_LocatorCarrier::LocatorMap m_Locators;
  kernel::cl_CoreNode* m_pPeopleNode = nullptr;  // children of the building
  kernel::cl_CoreNode* m_pRoomsNode = nullptr;
  playcore::cl_LocatorCarrier m_LocatorCarrier;
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> m_Flags;
  bool m_bFlagsAttached = false;
  cl_SmartPointer<drawcore::i_Object3D> m_spFunnel;
  bool m_bFunnelShown = false;
  bool m_bProduced = false;
  bool m_bCurrentlyViewed = false;
  bool m_bInitialised = false;
  bool m_bModelPending = true;
  bool m_bSavedInEditor = false;
  int32_t m_PhysicsViewCount = 0;
  int32_t m_OpenCount = -1;
  bool m_bLightsLit = false;
  float m_fLightOffset = 0.0f;
  int32_t m_ValueBase = 0;
  cl_SmartPointer<drawcore::i_Light> m_spLight1;
  cl_SmartPointer<drawcore::i_Light> m_spLight2;
  t_AISettings m_AISettings = {0, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 2, 1, 2};
  bool m_bSpaceBlocked = false;
  // The link the record read, bound in LinkObjects.
  bool m_bCutsceneLinkRead = false;
  // Set by a record that holds the placement: the first InitPhysicsData keeps the rotation and
  // placement matrix read instead of deriving them from each other again.
  bool m_bPlacementLoaded = false;

  // ---- upgrades and level-up ----
  // Building type -> its upgrades in record order; one array shared by all prototypes of a type.
  static t_UpgradeLookup ms_UpgradeLookup;
  static bool ms_UpgradeLookupInitialized;
  // The receivers of an upgrade's impact among the building's people, in link order.
  void CollectImpactReceivers(int receiverBits, std::vector<cl_OrvelObject*>& out);

  // ---- commands and the clock ----
  // Every room's path-data detail, by the room-view orders.
  void SetRoomsPhysicViewed(bool viewed);
  // Both lights to the intensity (the light's float "Intensity").
  void SetLightIntensity(float intensity);
  void UpdateLights();
  void ProductionStep();

  // ---- production and stock ----
  // Hours of walking to and from the nearest resource of a gathered item (three when none is
  // found); 0.0 without the outdoor path pattern.
  float GatheringHours(int item);
  // A buyer for a building whose sale countdown ran out: a shadow dynasty of its settlement.
  void MakeShadowBuyer();

  // ---- areas ----
};

}  // namespace yarvo::orvelgameobjects
