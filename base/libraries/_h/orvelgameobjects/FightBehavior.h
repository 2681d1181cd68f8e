// What differs between kinds of fighters: which weapon to use, how long drawing, stowing and
// striking take, what an attack carries, how a hit or a block looks, and what winning and losing
// do. The fight controller makes one behaviour by class name and owns it (counted); characters
// are animated by their fight script, buildings and ships only run visual effects.
#pragma once

#include <cstdint>

#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"

namespace yarvo::kernel {
class cl_SerializeStream;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Cart;
class cl_FightCtrl;
class cl_MovementCtrl;
class cl_OrvelObject;
class cl_OrvelWorld;
class cl_Ship;
class cl_Sim;
class i_Projectile;

// Weapon IDs the behaviours use as fixed values; their values come from "Weapons" like any other.
enum en_FixedWeapon : int32_t {
  EN_WEAPON_FISTS = 0,
  EN_WEAPON_TORCH = 81,  // the thrown torch: a character's ranged weapon by default
  EN_WEAPON_BUILDING_VS_SHIP = 502,
  EN_WEAPON_SHIP_CANNONS = 503,
  EN_WEAPON_BUILDING = 504,  // a building's weapon against everything but ships
};

// One weapon, filled from its row of the table "Weapons" (cl_FightCtrl::GetWeaponData).
struct st_WeaponValues {
  int32_t m_WeaponID = -1;
  float m_fDamage = 0.0f;
  bool m_bRanged = false;  // "weapontype" 2; 1 is a melee weapon
  int32_t m_MinRange = -1;
  int32_t m_MaxRange = -1;
  float m_fReload = 0.0f;  // seconds
  int32_t m_SoundType = -1;
  kernel::cl_String m_Model;  // "weapons/" and the row's "model"

  // Everything but the model back to the values of a new record.
  void Clear();
  // ID, damage, ranged, minimum and maximum range, reload, sound type, model; in that order.
  bool Save(kernel::cl_SerializeStream& stream) const;
  // Reads what Save wrote; false (the record unchanged) when the stream is short.
  bool Load(kernel::cl_SerializeStream& stream);
};

class i_FightBehavior : public kernel::cl_Serializeable {
  YARVO_DECLARE_INTERFACE()

 public:
  i_FightBehavior();
  ~i_FightBehavior() override;
  char const* NameOfClass() const override { return "i_FightBehavior"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Binds the behaviour to its controller and the controller's fighter; false when the fighter
  // is not of the behaviour's kind or lacks what it needs.
  virtual bool Init(cl_FightCtrl* controller) = 0;
  // Draws the weapon and fills `out` from its row; seconds to wait, -1.0 when refused.
  virtual float DrawWeapon(int weaponID, st_WeaponValues& out);
  // Stows the drawn weapon; seconds to wait, -1.0 when refused.
  virtual float UnDrawWeapon();
  // One close strike: its animation, value, damage and length out; seconds to wait.
  virtual float AttackMelee(int& anim, float& value, float& damage, float& length);
  // One shot: its animation and direct damage out, and the projectile that carries the payload.
  virtual float AttackRanged(int& anim, float& damage, cl_WeakPointer<i_Projectile>* projectile);
  // Answers a close strike of `attacker`; `damage` comes back as what gets through.
  virtual float DefendMelee(cl_OrvelObject* attacker, int anim, float length, float value,
                            float& damage);
  virtual bool IsReadyToStrike();
  // How a hit looks; seconds to wait.
  virtual float GotHit(int attackAnim, int soundType, float damage, float length) = 0;
  virtual void Win() = 0;
  virtual void Lose() = 0;
  // The weapon to fight `target` with, -1 for none.
  virtual int ChooseWeapon(cl_OrvelObject* target);
  // One step of `dt` seconds; false when not initialised.
  virtual bool Update(float dt) = 0;
  // Looks up what the fighter's model offers (animation indices).
  virtual void InitRenderData();
  // 1 once the wait has just run out, -1 while waiting, 0 when idle (characters; others 0).
  virtual int GetAnimationByState();

  void SetFightCtrl(cl_FightCtrl* controller) { m_pFightCtrl = controller; }
  int GetCurrentTargetID() const { return m_TargetID; }
  float GetWaitTime() const { return m_fWaitTime; }
  // The controller's world, null without controller.
  cl_OrvelWorld* GetOrvelWorld() const;

  cl_FightCtrl* GetFightCtrl() const { return m_pFightCtrl; }
  cl_OrvelObject* GetFightingObject() const { return m_pFightingObject; }
  bool IsInitialised() const { return m_bInitialised; }
  bool IsWeaponDrawn() const { return m_bWeaponDrawn; }
  // The experience a won fight grants (characters); what earns it is up to the game.
  float GetFightExperience() const { return m_fFightExperience; }
  void SetFightExperience(float experience) { m_fFightExperience = experience; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  // Bytes of the base's record, for the subclasses' checks before they read.
  static constexpr int kRecordBytes = 4 + 4 + 4 + 4 + 4 + 1 + 1 + 4 + 4;
  // reload × 0.5 + a draw in [0, reload × 0.5): how long buildings and ships take to ready a gun.
  float GunDelay(st_WeaponValues const& weapon) const;
  // The draw and stow that buildings and ships share; `able` is false while their fighter cannot
  // handle a gun (dead, for ships also unconscious).
  float DrawGun(bool able, int weaponID, st_WeaponValues& out, char const* scriptFile);
  float UnDrawGun(bool able, char const* scriptFile);
  // The current target of the controller, null without one.
  cl_OrvelObject* CurrentTarget() const;
  // Seconds left of the one-shot animation the fighter plays, 0.0 without one.
  float AnimationLength() const;

  float m_fWaitTime = 0.0f;
  int32_t m_TargetID = -1;
  int32_t m_Reserved = 0;
  cl_FightCtrl* m_pFightCtrl = nullptr;         // the owner
  cl_OrvelObject* m_pFightingObject = nullptr;  // the controller's fighter, not counted
  float m_fFightExperience = 0.0f;
  bool m_bWeaponDrawn = false;
  bool m_bInitialised = false;
};

// A character's fight, animated by "Library/anims_fight_sim.lua".
class cl_SimFightBehavior : public i_FightBehavior {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimFightBehavior();
  ~cl_SimFightBehavior() override;
  char const* NameOfClass() const override { return "cl_SimFightBehavior"; }
  char const* NameOfBaseClass() const override { return "i_FightBehavior"; }

  // Needs the controller's fighter and the fighter's movement controller.
  bool Init(cl_FightCtrl* controller) override;
  float DrawWeapon(int weaponID, st_WeaponValues& out) override;
  float UnDrawWeapon() override;
  float AttackMelee(int& anim, float& value, float& damage, float& length) override;
  float AttackRanged(int& anim, float& damage, cl_WeakPointer<i_Projectile>* projectile) override;
  float DefendMelee(cl_OrvelObject* attacker, int anim, float length, float value,
                    float& damage) override;
  bool IsReadyToStrike() override;
  float GotHit(int attackAnim, int soundType, float damage, float length) override;
  void Win() override;
  void Lose() override;
  int ChooseWeapon(cl_OrvelObject* target) override;
  bool Update(float dt) override;
  void InitRenderData() override;
  int GetAnimationByState() override;
  // The weapon for a preference of ranged and melee (0 none, 1 weak, 2 strong); mode 2 is the
  // fallback to what every character has (the torch or fists). -1 for none.
  virtual int SimChooseWeapon(int rangedPreference, int meleePreference, int mode);

  // Fists or the thrown torch: the "Unarmed" script functions and the unarmed activity.
  bool IsUnarmed() const { return m_bUnarmed; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // A visual script of the character's fight script, run only while the character is drawn.
  template <class... Args>
  void RunVisual(char const* function, char const* format, Args... args);

  bool m_bUnarmed = true;
  int32_t m_AttackTopAnim = -1;  // "attack_top"
  int32_t m_ThrowAnim = -1;      // "throw"
  cl_Sim* m_pSim = nullptr;      // the fighter as a character, not counted
  cl_SmartPointer<cl_MovementCtrl> m_spMoveCtrl;
};

// A cart does not strike; losing ends its battle and tells its driver.
class cl_CartFightBehavior : public i_FightBehavior {
  YARVO_DECLARE_CLASS()

 public:
  cl_CartFightBehavior();
  ~cl_CartFightBehavior() override;
  char const* NameOfClass() const override { return "cl_CartFightBehavior"; }
  char const* NameOfBaseClass() const override { return "i_FightBehavior"; }

  bool Init(cl_FightCtrl* controller) override;
  float GotHit(int attackAnim, int soundType, float damage, float length) override;
  void Win() override;
  void Lose() override;
  bool Update(float dt) override;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_Cart* m_pCart = nullptr;  // not counted
};

// A building's guns, visualised by "Library/anims_fight_building.lua".
class cl_BuildingFightBehavior : public i_FightBehavior {
  YARVO_DECLARE_CLASS()

 public:
  cl_BuildingFightBehavior();
  ~cl_BuildingFightBehavior() override;
  char const* NameOfClass() const override { return "cl_BuildingFightBehavior"; }
  char const* NameOfBaseClass() const override { return "i_FightBehavior"; }

  bool Init(cl_FightCtrl* controller) override;
  int ChooseWeapon(cl_OrvelObject* target) override;
  float DrawWeapon(int weaponID, st_WeaponValues& out) override;
  float UnDrawWeapon() override;
  float AttackRanged(int& anim, float& damage, cl_WeakPointer<i_Projectile>* projectile) override;
  bool IsReadyToStrike() override;
  float GotHit(int attackAnim, int soundType, float damage, float length) override;
  void Win() override;
  void Lose() override;
  bool Update(float dt) override;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_Building* m_pBuilding = nullptr;  // not counted
};

// A ship's cannons, visualised by "Library/anims_fight_ship.lua".
class cl_ShipFightBehavior : public i_FightBehavior {
  YARVO_DECLARE_CLASS()

 public:
  cl_ShipFightBehavior();
  ~cl_ShipFightBehavior() override;
  char const* NameOfClass() const override { return "cl_ShipFightBehavior"; }
  char const* NameOfBaseClass() const override { return "i_FightBehavior"; }

  bool Init(cl_FightCtrl* controller) override;
  int ChooseWeapon(cl_OrvelObject* target) override;
  float DrawWeapon(int weaponID, st_WeaponValues& out) override;
  float UnDrawWeapon() override;
  float AttackRanged(int& anim, float& damage, cl_WeakPointer<i_Projectile>* projectile) override;
  bool IsReadyToStrike() override;
  float GotHit(int attackAnim, int soundType, float damage, float length) override;
  void Win() override;
  void Lose() override;
  bool Update(float dt) override;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_Ship* m_pShip = nullptr;                     // not counted
  cl_SmartPointer<cl_MovementCtrl> m_spMoveCtrl;  // not saved: Init takes it again
};

}  // namespace yarvo::orvelgameobjects
