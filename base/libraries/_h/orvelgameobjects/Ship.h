// A ship: the cart of the water. It sails on the pattern of its type, carries a crew and cannons
// on both sides (two banks) that fire salvos of cl_Shot, counts as anchored near a harbour and
// pays and earns through its dynasty. The world holds it like every game object.
#pragma once

#include <array>
#include <cstdint>

#include "kernel/WeakPointer.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_Ship : public cl_Cart {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  // Version 1 added the banks (state, timer, shot count, aim), the cannons per side and the fire
  // flag, so that a world saved mid-salvo fires on as it would have; version 0 held only the
  // ship's own type member.
  static constexpr unsigned kRecordVersion = 1;
  // A bank's states.
  enum en_BankState : int32_t {
    EN_BANK_READY = 1,
    EN_BANK_FIRING = 2,
    EN_BANK_RELOADING = 3,
  };
  static constexpr int kBankCount = 2;
  // GetFireTime when no bank faces the target, and for a bank in an unknown state.
  static constexpr float kNoBankFireTime = 99999.0f;
  static constexpr float kUnknownBankFireTime = 9999.0f;
  // A salvo's pace: one shot (two above kDoubleShotCannons a side) per kShotInterval, then
  // kReloadTime before the bank is ready again.
  static constexpr float kShotInterval = 0.1f;
  static constexpr float kReloadTime = 6.0f;
  static constexpr int kDoubleShotCannons = 10;
  // Beyond this a shot falls short, scattered, and damages nobody.
  static constexpr float kMaxRange = 8000.0f;
  static constexpr float kShipLoadingDistance = 2500.0f;

  // How a ship type looks and sails.
  struct st_ShipType {
    char const* m_Model;
    float m_fRadius;
    en_MovePattern m_ePattern;
  };

  cl_Ship();
  ~cl_Ship() override;
  char const* NameOfClass() const override { return "cl_Ship"; }
  char const* NameOfBaseClass() const override { return "cl_Cart"; }

  // ---- inherited operations ----
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads versions 0 and 1; false for a damaged record (the banks then stay as they were) and
  // for a newer version.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // False when already initialised; "SteerSkill" and "DamageLevel" become 1.0 and the ship
  // carries type flag 8.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CleanUp() override;
  // Crew and fire orders (cl_ShipCommand) and upgrades (a set-impact command, paid before it
  // applies); other commands as for a cart.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  // Both banks run their salvo, then the game object's step.
  bool ProcessPhysicsEvent(float time, float dt) override;
  // The "AIDriver" answers with the value 2.
  void PlayReceiveCommand(bool flag, int value) override;
  // The game camera's fade manager holds a hidden ship faded and releases a shown one.
  bool SetInvisible(bool invisible) override;
  // A "cl_ShipFightBehavior" controller; one that flees when "ShipCannonCntBase" is below 1.
  cl_FightCtrl* CreateFightCtrl() override;
  // Impact 2 sets the hold's slots, 3 the capacity per slot, 348 (not 0) scales the maximum hit
  // points; every other goes to the moving object.
  void ProcessImpactEffect(int impactID, float value) override;
  float GetLoadingDistance() const override { return kShipLoadingDistance; }
  float GetParkingDistance() const override { return 2.0f * GetRadius(); }
  float GetAvoidanceRadius() override { return 3.0f * GetRadius(); }
  // Types 4 to 8: model, radius, sailing pattern, name, "Ships/InitShip.lua", hit points. False
  // for any other type or without a hold.
  bool InitByType(en_CartType type) override;
  // A ship pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;

  // ---- own operations ----
  // Not moving, and within the loading distance of a harbour building (types 13, 34, 36, 38)
  // within 5000.
  virtual bool IsAnchored();

  // The set-up of a ship type; null for a type that is no ship.
  static st_ShipType const* GetShipType(int type);
  // A man's daily wage.
  static int GetWagePerMan() { return 50; }
  // trunc("ShipCannonCntBase" x impact "ShipCannonMod").
  int GetCannonCount();
  // The int property "DamageState", 0 when absent.
  int GetDamageState();
  // The bank facing the target exists and is ready.
  bool CanFire(services::cl_Vector3 const& target);
  // 99999 when no bank faces the target; else 0 ready, 6 firing, the rest of the reload.
  float GetFireTime(services::cl_Vector3 const& target);
  // Orders a salvo from the bank that faces the target (the object, else `pos`) when it is
  // ready; nothing otherwise.
  void Fire(cl_OrvelObject* target, services::cl_Vector3 const& pos);
  // An aim point in 32 bits: x and z at a resolution of 4 units, y dropped.
  static int FireTargetToInt(services::cl_Vector3 const& pos);
  static services::cl_Vector3 IntToFireTarget(int value);
  // One physics step of a bank's salvo.
  void ProcessFiring(float time, float dt, int bank);

  // The player's fire order: while it stands, the ship counts as positioned to strike whatever
  // its heading. An ordered salvo sets it; StopFightPlayerControlled clears it.
  bool GetFightPlayerControlled() const { return m_bFightPlayerControlled; }
  void SetFightPlayerControlled() { m_bFightPlayerControlled = true; }
  void StopFightPlayerControlled() { m_bFightPlayerControlled = false; }

  // ---- the banks, as the HUD and the tests read them ----
  int GetBankState(int bank) const { return ValidBank(bank) ? m_BankState[bank] : 0; }
  float GetBankTimer(int bank) const { return ValidBank(bank) ? m_BankTimer[bank] : 0.0f; }
  int GetBankShotCount(int bank) const { return ValidBank(bank) ? m_BankShotCount[bank] : 0; }
  int GetCannonsPerSide() const { return m_iCannonsPerSide; }
  // 0 or 1 for the bank that faces the target object (else `pos`), -1 for none.
  int GetBankByTarget(cl_OrvelObject* target, services::cl_Vector3 const& pos) const;
  // Row 2 of the rotation about y: the ship's bow direction; a bank's outward side.
  services::cl_Vector3 GetForward() const;
  services::cl_Vector3 GetSide(int bank) const;
  // The hit chance of a shot over `dist` along the unit vector `dir` at the target, before the
  // world's draw: a draw of 0..99 at most this hits.
  static int HitChance(cl_OrvelObject* target, float dist, services::cl_Vector3 const& dir);

 private:
  static bool ValidBank(int bank) { return bank >= 0 && bank < kBankCount; }
  // One shot of the bank's salvo.
  void DoFire(int bank, int shot);

  std::array<int32_t, kBankCount> m_BankState{EN_BANK_READY, EN_BANK_READY};
  std::array<float, kBankCount> m_BankTimer{0.0f, 0.0f};
  std::array<int32_t, kBankCount> m_BankShotCount{0, 0};
  int32_t m_iCannonsPerSide = 0;
  std::array<services::cl_Vector3, kBankCount> m_BankTargetPos{};
  std::array<cl_WeakPointer<cl_OrvelObject>, kBankCount> m_BankTarget{};
  bool m_bFightPlayerControlled = false;
  // The bank targets' object IDs a load read, bound in LinkObjects.
  std::array<int32_t, kBankCount> m_LoadedTargetID{0, 0};
};

}  // namespace yarvo::orvelgameobjects
