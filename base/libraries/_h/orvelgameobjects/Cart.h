// A cart: the goods vehicle of a dynasty. Its type fixes its model, load space, radius, where its
// driver sits and how it moves; it belongs to a home building, gets a driver character made for
// it and may hire an escort of fighters that follow it. Ships derive from it.
#pragma once

#include <cstdint>
#include <vector>

#include "orvelgameobjects/Vehicle.h"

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

class cl_Cart : public cl_Vehicle {
  YARVO_DECLARE_CLASS()

 public:
  // Version 3 added the escort size, 2 the escort list.
  static constexpr unsigned kRecordVersion = 3;
  static constexpr int kLastCartType = EN_CT_CORSAIR;
  static constexpr float kLoadingDistance = 800.0f;
  static constexpr float kParkingDistance = 250.0f;
  // The most escort IDs a record may hold.
  static constexpr int kMaxEscortRecord = 4096;

  cl_Cart();
  ~cl_Cart() override;
  char const* NameOfClass() const override { return "cl_Cart"; }
  char const* NameOfBaseClass() const override { return "cl_Vehicle"; }

  // ---- inherited operations ----
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads versions 1 to 3; false for a damaged record, which then changes nothing of this
  // class's members, and for a newer version. The escort list read replaces the one held.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CleanUp() override;
  // A building command with code 10 sets the escort size, paid by the owner.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  // The driver takes its place by the cart's type.
  playcore::cl_SimObject* EnterAssignedArea(playcore::cl_SimObject* object) override;
  // The "AIDriver" answers.
  void PlayReceiveCommand(bool flag, int value) override;
  int GetOwnerSimID() override;
  cl_Sim* GetOwnerSim() override;
  // The escort goes first.
  void Kill() override;
  cl_FightCtrl* CreateFightCtrl() override;
  float GetLoadingDistance() const override { return kLoadingDistance; }
  float GetParkingDistance() const override { return kParkingDistance; }
  float GetAvoidanceRadius() override { return GetRadius(); }
  // For drawn wagons the wagon model of the movement behaviour, else the vehicle's model.
  drawcore::i_Object3D* GetAttachModel() override;

  // ---- own operations ----
  // Sets up the cart for the type: model, colour part, tilt, driver's handle, behaviour, load
  // space, radius and name. An unknown type gives a hand cart. False unless initialised with
  // its goods inventory.
  virtual bool InitByType(en_CartType type);
  virtual en_CartType GetType() const { return m_eCartType; }
  virtual drawcore::i_AnimatedObject3D* GetAnimInterface() { return GetAnimatedObject3D(); }
  // The trailer for the HUD's view of drawn wagons, which the caller takes; null for other
  // types.
  virtual drawcore::i_Object3D* GetAdditionalHudModel();

  int GetCartType() const { return m_eCartType; }
  // The type and the radius it keeps clear, without the rest of the set-up.
  void SetCartType(int type);
  // Types 4 to 8 are ships.
  static bool IsShip(int type) { return type >= EN_CT_FISHERBOOT && type <= EN_CT_CORSAIR; }
  bool IsShip() const { return IsShip(GetType()); }
  float GetTilt() const { return m_fTilt; }
  float GetHandleHeight() const { return m_fHandleHeight; }
  bool IsCartInitialized() const { return m_bCartInit; }

  // ---- prices and sizes (whole money units) ----
  // (type + 1) x 250.
  static int GetPriceBuy(int type);
  // (type + 1) x 250 x relative hit points x 0.75, cut toward zero.
  static int GetSellPrice(int type, float relativeHP);
  int GetPriceSell() const;
  // "CalcCartBuyPrice" of "Library/GamePlayFormulas.lua", cut toward zero; 0 without a result.
  // The script runs for `runner` (the object that asks).
  static int GetBuyPrice(int type, cl_OrvelObject& runner);
  // "CalcCartRepairPrice" of the same script for the type and damage; 0 without a result.
  static int GetRepairPrice(int type, float damage, cl_OrvelObject& runner);
  // The game constant "GL_COST_FOR_ESCORTGUY" x n; 0 without the constant manager.
  static int GetEscortPriceBySize(int n);
  // Goods slots: 1, 2, 3, 3 for the land carts, 0 for every other type.
  static int GetSlotsizeByType(int type);
  // The radius a cart or ship of the type keeps clear; a hand cart's for an unknown type.
  static float GetRadiusByType(int type);
  // How many escorts the type takes: 0, 1, 3, 2 for the land carts, 0 for ships.
  int GetMaxEscortCnt() const;

  // ---- escort ----
  // The paid size after the dead were dropped.
  int GetEscortSize();
  bool HasEscort() { return GetEscortSize() > 0; }
  // Shrinking is free and removes nobody; growing buys one escort at a time (with `pay`, from
  // the owner's money). Whether the size reached n.
  bool SetEscortSize(int n, bool pay);
  // Makes escort characters up to the paid size; the number there are.
  int CreateEscort();
  // Drops the missing and the dead, lowering the size for each; the last living one or null.
  cl_Sim* CheckEscort();
  // Every escort character goes; the paid size stays. True.
  bool RemoveEscort();
  // The cart, its operator or one of its escort fights.
  bool CheckFighting();
  std::vector<int32_t> const& GetEscortIDs() const { return m_EscortIDs; }

  // ---- driver and repair ----
  // A new carter of the dynasty sits in the cart (its "AIDriver"); false when none is made.
  bool CreateDriver(cl_Dynasty* dynasty);
  // The cart's measure is "RepairCart".
  bool IsRepairing();

 protected:
  // A new 3D object of "Transport/Trailer" for the HUD, which nobody holds yet; null when it
  // cannot be made.
  drawcore::i_Object3D* MakeTrailerObject();

  float m_fTilt = 0.0f;
  float m_fHandleHeight = 0.0f;
  bool m_bCartInit = false;
  en_CartType m_eCartType = EN_CT_MIDDLE;
  int32_t m_iEscortSize = 0;
  std::vector<int32_t> m_EscortIDs;
};

}  // namespace yarvo::orvelgameobjects
