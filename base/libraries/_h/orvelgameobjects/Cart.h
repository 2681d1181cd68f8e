// A cart: a vehicle of a dynasty that carries goods between buildings and markets; ships derive
// from it. Holds what the dynasties, markets and buildings ask of it so far (its type, prices,
// set-up by type, driver and money); it grows in place with the vehicles.
#pragma once

#include <vector>

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_Sim;

// The cart types: 0 to 3 land carts, 4 to 8 ships.
enum en_CartType : int32_t {
  EN_CT_SMALL = 0,
  EN_CT_MIDDLE = 1,
  EN_CT_OX = 2,
  EN_CT_HORSE = 3,
  EN_CT_FISHERBOOT = 4,
  EN_CT_MERCHANTMAN_SMALL = 5,
  EN_CT_MERCHANTMAN_BIG = 6,
  EN_CT_WARSHIP = 7,
  EN_CT_CORSAIR = 8,
};

class cl_Cart : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int kLastCartType = EN_CT_CORSAIR;

  cl_Cart();
  ~cl_Cart() override;
  char const* NameOfClass() const override { return "cl_Cart"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  int GetCartType() const { return m_iCartType; }
  int GetType() const { return m_iCartType; }
  void SetCartType(int type) { m_iCartType = type; }
  // Types 4 to 8 are ships.
  static bool IsShip(int type) { return type >= EN_CT_FISHERBOOT && type <= EN_CT_CORSAIR; }
  bool IsShip() const { return IsShip(m_iCartType); }
  // The object radius of the cart's type, which moves to a cart or ship keep as their distance;
  // a hand cart's for a type out of range.
  float GetRadius() const;

  // ---- prices ----
  // (type + 1) x 250.
  static int GetPriceBuy(int type) { return (type + 1) * 250; }
  // (type + 1) x 250 x relative hit points x 0.75, cut toward zero.
  static int GetSellPrice(int type, float relativeHP);
  int GetPriceSell() const;
  // The scripted price of "Library/GamePlayFormulas.lua" "CalcCartBuyPrice", cut toward zero;
  // 0 without a result. The script runs for `runner` (the object that asks).
  static int GetBuyPrice(int type, cl_OrvelObject& runner);

  // ---- set-up ----
  // Sets up the cart for the type: its goods inventory's slots and capacity. An unknown type
  // gives a hand cart. False without the goods inventory.
  virtual bool InitByType(int type);
  // A new character of the dynasty drives the cart (its "AIDriver"); false when none is made.
  bool CreateDriver(cl_Dynasty* dynasty);
  // A cart pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // The character who drives it: the first link of its child node "Sims", null without one.
  cl_Sim* GetOperator();

  // ---- escort: fighters who follow the cart, hired for its dynasty's money ----
  // "GL_COST_FOR_ESCORTGUY" x n, cut toward zero; 0 without the constant manager.
  static int GetEscortPriceBySize(int n);
  // How many escorts the type takes: 1 cart, 3 ox wagon, 2 horse wagon, none for the others.
  int GetMaxEscortCnt() const;
  // The escorts paid for, after the dead have left (CheckEscort).
  int GetEscortSize();
  bool HasEscort() { return GetEscortSize() > 0; }
  // The escorts to pay for, held to 0 .. GetMaxEscortCnt: a peer's order may ask any number.
  // Shrinking is free and sends nobody away; growing hires one at a time, each paid by the
  // owner first when `pay` ("LaborDavere"), and stops at the first refused payment. Whether the
  // size reached the (held) target.
  bool SetEscortSize(int n, bool pay);
  // Makes characters until there are as many as paid for; the number there is.
  int CreateEscort();
  // Drops the escorts who are gone, dead or dying (each one paid place less; the dead are
  // removed); the last living escort, null for none.
  cl_Sim* CheckEscort();
  // Every escort dies and is removed; the size paid for stays, so CreateEscort hires them
  // again. True.
  bool RemoveEscort();
  // The cart, its driver or one of its escorts fights.
  bool CheckFighting();
  // The object IDs of the escorts, in the order they were hired.
  std::vector<int32_t> const& GetEscortIDs() const { return m_EscortIDs; }
  // Code 10 of a building order sets the escort size, the owner paying; others go to the base.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  // The escort leaves with the cart.
  void Kill() override;

 private:
  int32_t m_iCartType = 0;

  // ---- escort ----
  int32_t m_iEscortSize = 0;
  std::vector<int32_t> m_EscortIDs;
};

}  // namespace yarvo::orvelgameobjects
