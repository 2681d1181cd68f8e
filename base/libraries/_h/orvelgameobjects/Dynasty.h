// A dynasty: a family of sims with its money, titles and diplomacy.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/DynastyStatistics.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  using t_Family = std::vector<cl_SmartPointer<cl_OrvelObject>>;

  cl_Dynasty();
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
  void SetPlayer(bool player) { m_bPlayer = player; }
  // Every relative belonging to the family.
  int GetFamilyMemberCount() const { return static_cast<int>(m_Family.size()); }
  // Null for an index outside the family.
  cl_OrvelObject* GetFamilyMember(int index) const;
  t_Family& GetFamilyNode() { return m_Family; }

  // ---- members, family, titles, death, creation ----
  // Gives the dynasty its child nodes "Employees" (1), "Buildings" (3) and "Credits" (4) and makes
  // it its own owner; a second Init is refused.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool IsDead() const { return m_bDead; }
  // Nothing when already dead.
  void SetDead();
  bool IsShadowDynasty() const { return m_bShadow; }
  void SetShadowDynasty(bool shadow) { m_bShadow = shadow; }
  // Member slot `index`; null outside 0..2 or for an empty slot.
  cl_Sim* GetMember(int index) const;
  // The first empty slot takes the sim; false when all three hold others.
  bool AddMember(cl_Sim& sim);
  // Child node 3, whose links are the dynasty's buildings; null before Init.
  kernel::cl_CoreNode* GetBuildingNode() const;
  void AddBuilding(cl_Building& building);
  int GetNobilityTitle() const { return m_eNobilityTitle; }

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
  using t_Diplomacy = std::map<int32_t, std::unique_ptr<t_DiplomaticInfo>>;  // dynasty ID -> record

  // Null when there is no record about that dynasty.
  t_DiplomaticInfo* FindDiplomacy(int id);
  // The stored record; else, with `create`, a new one (about itself: favour 100 and alliance);
  // else, and always for a dead dynasty, a default record whose changes are not kept.
  t_DiplomaticInfo& GetDiplomacy(int id, bool create);
  t_Diplomacy const& GetDiplomacyTable() const { return m_Diplomacy; }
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
  // Drops the records about dead dynasties and makes the missing ones of the living.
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

 private:
  // ---- members, family, titles, death, creation ----
  bool m_bInitialised = false;
  bool m_bDead = false;
  bool m_bShadow = false;
  int32_t m_eNobilityTitle = 2;
  std::array<cl_SmartPointer<cl_Sim>, 3> m_spMembers;
  bool m_bPlayer = false;
  int32_t m_iFlagNumber = -1;
  int32_t m_iDynastyNumber = -1;
  t_Family m_Family;

  // ---- money, capital, statistics, day settlement ----
  // Values money, buildings, goods, upgrades, carts, credits and title.
  void CalcCapital();
  // The members' office income.
  void EarnOfficeIncome();
  // The links of the building node that are buildings, in link order.
  std::vector<cl_Building*> Buildings() const;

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
  // The favour toward which the favour between the two decays: 60, less for competing trades,
  // faith and offices, within 10 to 90.
  int CalcFavorCooldownBase(cl_Dynasty* other);
  int ModifyFavor(cl_OrvelObject* object, int delta);
  // The dynasty a favour request is about; null for other objects.
  cl_Dynasty* FavorDynasty(cl_OrvelObject* object);

  t_Diplomacy m_Diplomacy;
  int32_t m_iTeam = 0;
  t_DiplomaticInfo m_DefaultDiplomacy;  // handed out where no record applies; reset each time
};

}  // namespace yarvo::orvelgameobjects
