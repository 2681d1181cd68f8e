// A building: a house, workshop, shop or public building of a town, with its owner and workers.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

struct t_BuildingInfo;

// How a building changes hands: bought or sold at its price, for nothing, or at the start.
enum en_BuyMode : int32_t {
  BM_NORMAL = 0,
  BM_NOPAY = 1,
  BM_STARTUP = 2,
};

class cl_Building : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Building();
  ~cl_Building() override;
  char const* NameOfClass() const override { return "cl_Building"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- what settlements ask (record, level, owner, sellers) ----
  // Takes the prototype from the integer property "Proto" (0: none).
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // The prototype: a row of "Buildings", 0 for none.
  int GetProto() const { return m_iProto; }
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
  // The sim (null: nobody) becomes the owner character; true.
  bool SetOwnerSim(cl_Sim* sim);
  // The building's dynasty controls it and its owner may own it.
  bool CanBeFullyControlled();
  // Sends the visitors out.
  void EvacuateBuilding(bool /*all*/) {}
  // Normal and start-up sales pay the dynasty the building's price ("BuildingSold"); then the
  // dynasty loses the building and its owner, and without a buyer it is put up for sale.
  void Sell(en_BuyMode mode, cl_Sim* buyer);
  // A building pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // The wages the building owes for the current hour.
  virtual float CalcWages() { return 0.0f; }
  // Relative hit points x the record's price (1500 without a record), cut toward zero.
  int GetBuildingBasePrice() const;
  // The prices of the upgrades the building has; it has none before upgrades are built.
  int GetUpgradesValue() const { return 0; }
  // A building given a budget (not -1.0) by its computer player keeps that money as its own.
  bool HasBudget() const { return m_fBudget != -1.0f; }
  void SetBudget(float budget) { m_fBudget = budget; }
  // The budget when the building has one, else its dynasty's money.
  float GetMoney() override;
  // The node "People", whose links are the people and carts stationed at the building; null
  // when none.
  kernel::cl_CoreNode* GetPeopleNode() const;
  // For a workshop, the character class of the profession of its type; 0 otherwise.
  int GetCharacterClassType() const;

  // ---- what markets ask (stands) ----

  // ---- what resources ask (the prototype of the selected type) ----
 protected:
  void SetProto(int proto) { m_iProto = proto; }

 private:
  // ---- what settlements ask (record, level, owner, sellers) ----
  int32_t m_iProto = 0;

  // ---- what dynasties ask (owner, workers, taxes) ----
  int32_t m_iOwnerSimID = -1;
  float m_fBudget = -1.0f;

  // ---- what markets ask (stands) ----
};

}  // namespace yarvo::orvelgameobjects
