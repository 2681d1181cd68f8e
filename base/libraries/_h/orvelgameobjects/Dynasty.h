// A dynasty: a family of sims with its money, titles and diplomacy. It lives in the world's
// dynasty node, owns its child nodes "Employees", "Buildings" (links: it does not own those) and
// "Credits" (its credits, by slot), its members' and family's references, its memory and its
// computer-player objects.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/AIDynasty.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/DynastyStatistics.h"
#include "orvelgameobjects/NobilityTitle.h"
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/AIStrategy.h"

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Credit;
class cl_MovingSimObject;
class cl_OrvelResource;
class cl_Sim;
class cl_SimMemory;
class cl_SimTradeCommand;
struct t_BuildingInfo;
enum en_OfficePrivilege : int32_t;

class cl_Dynasty : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  using t_Family = std::vector<cl_SmartPointer<cl_OrvelObject>>;

  static constexpr int kMaxMembers = 3;
  // Child indices of the dynasty's nodes; 0 and 2 stay empty.
  static constexpr int kEmployeeNode = 1;
  static constexpr int kBuildingNode = 3;
  static constexpr int kCreditNode = 4;
  // Colour number of a dynasty whose "DynastyColors" row is missing.
  static constexpr int kGreyColor = 32;

  cl_Dynasty();
  // Copying is not supported: a copy is an empty dynasty.
  cl_Dynasty(cl_Dynasty const& other);
  cl_Dynasty& operator=(cl_Dynasty const&) = delete;
  ~cl_Dynasty() override;
  char const* NameOfClass() const override { return "cl_Dynasty"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // The day's settlement, which the world's clock calls once a round: nothing for a dead dynasty;
  // else debts (a warning, then bankruptcy), wages, taxes, office income and, for a player's
  // dynasty, the statistics and capital of the day roll over.
  virtual void PingDay();

  int GetDynastyNumber() const { return m_iDynastyNumber; }
  void SetDynastyNumber(int number) { m_iDynastyNumber = number; }
  int GetFlagNumber() const { return m_iFlagNumber; }
  void SetFlagNumber(int flag) { m_iFlagNumber = flag; }
  // A player's dynasty, local or remote.
  bool IsPlayer() const { return m_bPlayer; }
  // The player flag; the computer runs the dynasty when it is not a player's, or for every
  // dynasty while the session's "DEBUG"/"TotalControl" is set.
  void SetPlayer(bool player);
  // Every relative belonging to the family.
  int GetFamilyMemberCount() const { return static_cast<int>(m_Family.size()); }
  // Null for an index outside the family.
  cl_OrvelObject* GetFamilyMember(int index) const;
  t_Family& GetFamilyNode() { return m_Family; }

  // ---- members, family, titles, death, creation ----

  // Makes a dynasty through the world (sync-log entries 312, 313, 313), chooses a free colour
  // for -1, files it under the world's dynasty node and makes the diplomacy records of every
  // pair. Null without a world or when the object cannot be made.
  static cl_Dynasty* Create(cl_OrvelWorld* world, int color, bool player, bool shadow);
  // A second initialisation is refused.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // False when not initialised.
  bool CleanUp() override;

  // The colour of row `number` of "DynastyColors"; grey and number 32 without the row.
  void SetColor(int number);
  int GetColorNumber() const { return m_iColorNumber; }
  // Red, green, blue, alpha, each 0.0 to 1.0.
  std::array<float, 4> const& GetColor() const { return m_Color; }
  // The dynasty number, its mask, and the input controller told again.
  void SetFlagMask(int number);
  uint32_t GetDynastyMask() const { return m_uDynastyMask; }
  // A player's dynasty that is the world's local player.
  bool IsLocalPlayer();
  void UseAI(bool computer);
  bool IsComputer() const { return m_bComputer; }
  cl_AIDynasty* GetAI() { return &m_AIDynasty; }
  playcore::cl_AIStrategy& GetAIStrategy() { return m_AIStrategy; }
  bool IsShadowDynasty() const { return m_bShadow; }
  void SetShadowDynasty(bool shadow) { m_bShadow = shadow; }
  bool IsDead() const { return m_bDead; }
  void SetNetworkPeerID(uint32_t peer) { m_uNetworkPeerID = peer; }
  uint32_t GetNetworkPeerID() const { return m_uNetworkPeerID; }
  // Tells the program's input controller ("GeneralInputCtrl") about the dynasty: a command of
  // "Type" 1 with "DynastyID" and the world's node path "WorldPath". Nothing without the module.
  void SetupCheatKey();

  // Members: three slots, packed from slot 0. A dying or dead sim and a fourth member are
  // refused; a member already in a slot is accepted again.
  bool AddMember(cl_Sim& sim);
  // Packs the slots behind it; a dynasty left without members takes the first living family
  // member over 15 that accepts. False when the sim was no member.
  bool RemoveMember(cl_Sim& sim);
  // Null outside 0..2 and for an empty slot.
  cl_Sim* GetMember(int index) const;
  int GetMemberCount() const;
  // A member drawn from the world's generator; null without members.
  cl_Sim* GetMemberRandom();
  void AddToFamily(cl_Sim* sim);
  void RemoveFromFamily(cl_Sim* sim);
  void SetFamilyRoot(cl_Sim* sim);
  int GetFamilyRootID() const { return m_iFamilyRootID; }
  cl_Sim* GetFamilyRoot();

  // Employees and buildings: the links of the child nodes 1 and 3.
  void AddEmployee(cl_Sim& sim);
  void RemoveEmployee(cl_Sim& sim);
  kernel::cl_CoreNode* GetEmployeeNode() const;
  kernel::cl_CoreNode* GetBuildingNode() const;
  // The dynasty's buildings, in link order, for walks that may change the links.
  std::vector<cl_Building*> Buildings() const;
  // Employees that are sims, of the profession unless it is -1.
  int GetWorkerCount(int profession);
  cl_Sim* GetWorker(int profession, int index);
  // The first employee the dynasty may control, in no squad, that is idle or, with `maxPriority`
  // above 0, runs a measure of at most that priority; of the profession unless it is 0.
  cl_Sim* FindIdleWorker(int profession, int maxPriority);
  // The squad of the first member, else of the first employee, that still needs the sim; null
  // when none does.
  cl_AISquad* GetSquad(cl_Sim* sim);
  void AddBuilding(cl_Building& building);
  // A shadow dynasty left without workshops dies unless a member holds an office.
  void RemoveBuilding(cl_Building& building);
  // Class and type -1 match any; with a settlement, only its buildings.
  int GetBuildingCount(int cls, int type, cl_Settlement* settlement);
  // A living building of the class and type drawn from the world's generator; null when none.
  cl_Building* GetRandomBuilding(int cls, int type);
  void KickOthersFromBuildings();
  // The first member that may own the building, else member slot 0 (possibly nobody).
  void FindNewOwner(cl_Building* building);
  int GetMaxWorkshopCount() const;
  bool CanBuildWorkshop();
  bool CanBuildBuilding(t_BuildingInfo const* info);
  bool CanBuildBuilding(int proto);
  // The computer players' choice of where to gather the item near `position`: the resource that
  // is nearest for what it is expected to yield, or, when `convertible`, one without item yet
  // that may be turned to it. `count` gets the pieces expected there (0 when none is found).
  cl_OrvelResource* ResourceFind(services::cl_Vector3 const& position, int item, bool convertible,
                                 int& count);

  // Credits: the children of node "Credits" by slot; a slot may be empty.
  // Starts the credit in the first empty slot below the limit where it starts.
  bool CreditStart(cl_Credit* credit);
  // Pays the credit of the slot back and empties the slot.
  bool CreditStop(int slot);
  cl_Credit* CreditGet(int slot) const;
  kernel::cl_CoreNode* CreditGet() const;
  int CreditCount() const;
  int CreditGetRunningCount() const;
  int GetMaxCredits() const;

  // Titles.
  en_NobilityTitle GetNobilityTitle() const {
    return static_cast<en_NobilityTitle>(m_eNobilityTitle);
  }
  // Not immediate: the title is granted at the twelfth following five-minute ping (false);
  // immediate: accepted at once.
  bool SetNobilityTitle(en_NobilityTitle title, bool immediate, int applicantID);
  // Runs the titles' scripts rank by rank ("LooseTitle" from the higher down, "TakeTitle" up)
  // and tells the player. False for title 0.
  bool AcceptNobilityTitle(en_NobilityTitle title);
  bool GrantInProgress() const { return m_iGrantCountdown > 0; }
  int GetGrantCountdown() const { return m_iGrantCountdown; }
  en_NobilityTitle GetPendingTitle() const {
    return static_cast<en_NobilityTitle>(m_ePendingTitle);
  }
  int GetTitleApplicantID() const { return m_iTitleApplicantID; }
  // "@L_CHARACTERS_3_TITLES_NAME_+%i" of title x 2 - 2 + gender (-1 for title -1).
  static void GetNobilityTitleLabel(kernel::cl_String& out, int title, int gender);
  // The highest rank of the privilege the members' offices give, at least its lowest rank; an
  // office counts through the tree of its holder's town.
  int GetOfficePrivilege(en_OfficePrivilege privilege);
  cl_SimMemory* GetMemory() override { return m_spMemory; }
  // Unused evidence against the sim in the dynasty's memory.
  bool CanCharge(cl_Sim* sim);

  // Death: marks the dynasty dead, sells or kills its buildings, fires its employees, lets its
  // members and family go. Dead dynasties ignore every ping.
  void SetDead();
  int GetDeathCountdown() const { return m_iDeathCountdown; }

  // Pings: a dynasty without members dies at its minute ping; a computer dynasty without
  // residence or workshop at the ninth hourly check.
  void PingMinute() override;
  void Ping5Minutes() override;
  void PingHour() override;
  // The lines of cl_OrvelObject::AskMinuteLines (AskFiveMinuteLines) and those of the dynasty's
  // own ping: hints only, for the clock's walks (OrvelWorldClock.cpp).
  void AskMinuteLines() const;
  void AskFiveMinuteLines() const;
  // A trade or dynasty command; always handled (DynastyCommand.cpp).
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  // Moves the goods the trade names through the world's transfer on the dynasty's behalf and
  // keeps the outcome in the command: 2 (illegal) and false when a party is missing.
  bool ProcessTrade(cl_SimTradeCommand* trade);

  // ---- money, capital, statistics, day settlement ----
  using t_Taxes = std::map<int32_t, int32_t>;  // settlement ID -> whole Taler owed, by ascending ID

  float GetMoney() override { return m_fMoney; }
  // Books `amount` under `category`. An amount of exactly 0.0 changes nothing (true); a payment
  // that would overdraw without `allowDebt`, and an amount that is not finite, are refused (false).
  bool ChangeMoney(float amount, char const* category, bool allowDebt) override;
  bool IsBankrupt() const { return m_bBankrupt; }
  bool IsDebtWarned() const { return m_bDebtWarned; }
  float GetDayStartMoney() const { return m_fDayStartMoney; }
  int GetCapital() const { return m_Capital.GetTotal(); }
  int GetCapital(t_Capital& out) const;
  int GetCapitalThisRound(t_Capital& out) const;
  int GetCapitalLastRound(t_Capital& out) const;
  st_DynastyStatistics& GetThisRoundStats() { return m_ThisRoundStats; }
  st_DynastyStatistics& GetLastRoundStats() { return m_LastRoundStats; }
  st_DynastyStatistics& GetTotalStats() { return m_TotalStats; }
  // Adds the hour's wages of every building to its account "WagesToPay"; the account of the last
  // building (0.0 without buildings).
  float PayWages();
  // Nothing for settlement 0.
  void AddTax(int settlementID, int amount);
  t_Taxes const& GetTaxes() const { return m_Taxes; }
  // Pays what is owed in each town, 3 % of it to the holder of the town's tax office, and empties
  // the table.
  void PayTaxes();
  // Values the capital and makes it the start of both history records.
  void PostCreateScript();

  // ---- diplomacy and favour ----
  using t_Diplomacy = cl_DiplomacyTable;  // dynasty ID -> record, in ascending IDs

  // Null when there is no record about that dynasty. The caller may write the record: the next
  // reckoning (CalcDiplomacy) looks at every record again, so a state written later than that
  // waits for the reckoning after the next change.
  t_DiplomaticInfo* FindDiplomacy(int id);
  // The stored record; else, with `create`, a new one (about itself: favour 100 and alliance);
  // else, and always for a dead dynasty, a default record whose changes are not kept. The caller
  // may write it, as FindDiplomacy says.
  t_DiplomaticInfo& GetDiplomacy(int id, bool create);
  // For reading: a record written through it is not told to the reckoning.
  t_Diplomacy const& GetDiplomacyTable() const { return m_Diplomacy; }
  // Adds the entry to the record about that dynasty (made when missing); a timed entry puts the
  // relation on the list the minute counts down.
  void AddDiplomacyImpact(int id, cl_GImpact const& impact);
  // Counts the timed entries on relations down by a game minute, visiting only the relations that
  // hold them.
  void CountDownDiplomacyImpacts();
  // Alliance about itself, neutrality without a record.
  en_DiplomaticState GetDiplomaticState(int id);
  en_DiplomaticState GetDiplomaticOffer(int id);
  // Sets this dynasty's state about the other only; a player is told of a change.
  void SetDiplomaticState(cl_Dynasty* other, en_DiplomaticState state);
  // The effective state is the lower of both offers; it is set in both directions.
  void OfferDiplomaticState(cl_Dynasty* other, en_DiplomaticState state);
  // State, offer and the band's favour in both directions, unless they share a team; false for
  // itself.
  bool ForceDiplomaticState(cl_Dynasty* other, en_DiplomaticState state);
  // The impacts 60 and 61 of the record about the other (made when missing), cut toward zero.
  en_DiplomaticState GetMinDiplomacyState(cl_Dynasty* other);
  en_DiplomaticState GetMaxDiplomacyState(cl_Dynasty* other);
  // Offers the state held within the record's limits in both directions when it left them.
  void CheckDynastyState(cl_Dynasty* other);
  // Drops the records about dead dynasties and makes the missing ones of the living. A living
  // dynasty whose records were not handed out or written since its last reckoning, in a world
  // whose dynasties did not change since (GetDynastyChanges), has nothing to do.
  void CalcDiplomacy();
  // Dynasties of one team of 1 or more are allied for good, with favour 100.
  void SetTeam(int team);
  int GetTeam() const { return m_iTeam; }
  // The favour towards a dynasty, or towards the dynasty of one of its members; 50 for others.
  int GetFavor(cl_OrvelObject* object);
  int GetFavor(cl_OrvelObject& object) { return GetFavor(&object); }
  // Sets the favour in both directions (0 to 100; between players fixed by their teams) and
  // returns the favour stored.
  int SetFavor(cl_OrvelObject* object, int favor);
  int SetFavor(cl_OrvelObject& object, int favor) { return SetFavor(&object, favor); }
  // Changes the favour by `delta` as SetFavor sets it; the favour stored.
  int ModifyFavor(cl_OrvelObject* object, int delta);
  // Sets the favour between the two to 50; 50.0.
  float CalcFavor(cl_Dynasty* other);
  static void CropFavorValues(int& value);
  // The hour ping's favour decay: at an hour of the dynasty ID's parity, the favour towards each
  // dynasty of a higher ID sinks by 1 toward the base their rivalry sets.
  void DecayFavors(int hour);
  // A dynasty drawn with weights from the gaps between state and offer; null when none.
  cl_Dynasty* FindTargetDynasty(bool better);
  // A dynasty drawn with weights from the gaps (threshold 0) or from the favour below (above 0)
  // or above (below 0) the threshold; players weigh more at higher difficulty. Null when none.
  cl_Dynasty* GetRandomVictim(int threshold);
  // Fills `list` with every dynasty this one holds the state towards; their number.
  int GetAllDynastiesWithState(en_DiplomaticState state, std::vector<cl_Dynasty*>& list);
  void DebugOutputFavors();

  // ---- savegame ----
  // Adds the members, the memory and the family.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads every class version from 3 on; fails whole on a negative diplomacy count or a count
  // the bytes left cannot hold, and on a damaged part.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // A dynasty without number takes the world's next; the input controller is told again, the
  // capital valued, and the child nodes of older builds ("Carts", "Ships") removed.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // ---- members, family, titles, death, creation ----
  // Private: a homeless computer dynasty counts its hourly checks down to its death.
  bool CheckForDeath();
  kernel::cl_CoreNode* Node(int index) const;
  // The title's row field "script" of "NobilityTitle"; empty without it.
  static kernel::cl_String TitleScript(int title);
  // Runs a function of a title script on the dynasty with "TitleHolder" set to it.
  void RunTitleScript(int title, char const* function);

  // What the clock's minute reads of the dynasty's own, together after the common object's
  // fields: the dead mark, the members (their count) and the relations whose timed entries it
  // counts down.
  bool m_bDead = false;
  // The members, sims only, held as the moving objects they are so that code without the
  // sim's class (the savegame's) can hold and link them.
  std::array<cl_SmartPointer<cl_MovingSimObject>, kMaxMembers> m_spMembers;
  // The IDs of the relations holding timed entries, ascending: the minute visits only these.
  // Not saved: the records say which they are.
  std::vector<int32_t> m_TimedDiplomacy;
  cl_AIDynasty m_AIDynasty;
  bool m_bPlayer = false;
  bool m_bComputer = false;
  int32_t m_iFlagNumber = -1;
  bool m_bShadow = false;
  int32_t m_iColorNumber = -1;
  std::array<float, 4> m_Color = {1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t m_uDynastyMask = 0;
  int32_t m_iDynastyNumber = -1;
  playcore::cl_AIStrategy m_AIStrategy;
  t_Family m_Family;
  int32_t m_iDeathCountdown = -1;
  int32_t m_iFamilyRootID = 0;
  int32_t m_iTitleApplicantID = -1;
  int32_t m_eNobilityTitle = NOBILITY_GEMEINER;
  int32_t m_ePendingTitle = NOBILITY_NONE;
  int32_t m_iGrantCountdown = -1;
  cl_SmartPointer<cl_SimMemory> m_spMemory;
  bool m_bInitialised = false;
  uint32_t m_uNetworkPeerID = 0xFFFFFFFFu;

  // ---- money, capital, statistics, day settlement ----
  // Values money, buildings, goods, upgrades, carts, credits and title.
  void CalcCapital();
  // The members' office income.
  void EarnOfficeIncome();
  // The sim holding the tax office of the settlement; null when there is none.
  cl_Sim* TaxOfficeHolder(int settlementID) const;

  float m_fMoney = 0.0f;
  float m_fDayStartMoney = 0.0f;
  st_DynastyStatistics m_LastRoundStats;
  st_DynastyStatistics m_ThisRoundStats;
  st_DynastyStatistics m_TotalStats;
  t_Capital m_Capital;
  t_Capital m_CapitalLastRound;
  t_Capital m_CapitalThisRound;
  bool m_bDebtWarned = false;
  bool m_bBankrupt = false;
  t_Taxes m_Taxes;

  // ---- diplomacy and favour ----
  // Unless both share a team, this dynasty's record about the other gets state, offer and favour.
  void _ForceDiplomaticState(cl_Dynasty* other, en_DiplomaticState state, int favor);
  void _CheckTeams();
  // What the favour decay of one hour reads of the world and of this dynasty, found once for all
  // its pairs.
  struct st_FavorDecay;
  // The favour toward which the favour between the two decays: 60, less for competing trades,
  // faith and offices, within 10 to 90.
  int CalcFavorCooldownBase(cl_Dynasty* other, st_FavorDecay const& decay);
  // The relations whose records hold timed entries, made again from the records (after a load).
  void FindTimedDiplomacy();
  // The dynasty a favour request is about; null for other objects.
  cl_Dynasty* FavorDynasty(cl_OrvelObject* object);
  // The record about that dynasty; null when there is none. For this dynasty's own reads and
  // writes, which tell the reckoning themselves when they write a state.
  t_DiplomaticInfo* Record(int id) const;
  // GetDiplomacy for this dynasty's own use: a record it makes is told to the reckoning.
  t_DiplomaticInfo& RecordFor(int id, bool create);
  // SetFavor's last step for a pair of neither one team nor two players: `mine` (this dynasty's
  // record about `dynasty`) and that dynasty's record about this one take `favor` within 0 to 100.
  void WriteFavorPair(t_DiplomaticInfo& mine, cl_Dynasty& dynasty, int favor);

  t_Diplomacy m_Diplomacy;
  int32_t m_iTeam = 0;
  t_DiplomaticInfo m_DefaultDiplomacy;  // handed out where no record applies; reset each time
  // The last full reckoning: in which world, at which count of its dynasty changes; and whether
  // a record was made, handed out or had its state written since (so the next one looks again).
  cl_OrvelWorld const* m_pReckonedIn = nullptr;
  uint64_t m_uReckonedAt = 0;
  bool m_bRecordsTouched = true;

  // ---- savegame ----
  // What Load read for LinkObjects to resolve, after the members and the memory.
  int m_iLoadedFamilyLinks = 0;
  bool m_bLinksRead = false;
  bool m_bLoadedCapital = false;  // the record held the capital: the post-load step keeps it
};

}  // namespace yarvo::orvelgameobjects
