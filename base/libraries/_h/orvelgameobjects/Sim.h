// A sim: a person of the world, the dynasties' members, workers and office holders.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include <memory>

#include "kernel/SmartPointer.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/MovingSimObject.h"

namespace yarvo::orvelgameobjects {

class cl_Office;

class cl_Sim : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Sim();
  ~cl_Sim() override;
  char const* NameOfClass() const override { return "cl_Sim"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }

  // ---- what settlements ask (offices) ----
  // Gives the sim the office (null: takes its office away): a held office loses its holder, the
  // office's former holder gives it up. False when the sim holds that office already.
  bool SetOffice(cl_Office* office, bool flag);
  // The held office through its town's tree; null when there is none.
  cl_Office* GetOffice();
  void GetOffice(int& settlementID, int& level, int& index) const {
    settlementID = m_iOfficeSettlementID;
    level = m_iOfficeLevel;
    index = m_iOfficeIndex;
  }
  bool HasOffice() const { return m_iOfficeLevel != -1; }
  // The highest office level the sim ever held.
  int GetMaxOfficeLevel() const { return m_iMaxOfficeLevel; }

  // ---- what dynasties ask (members, family, employees, titles) ----
  // A sim pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // A member under the player's direct control.
  void SetPartyMember(bool member) { m_bPartyMember = member; }
  bool IsPartyMember() const { return m_bPartyMember; }
  // A sim of a dynasty's family.
  void MakeDynastySim(bool dynastySim) { m_bDynastySim = dynastySim; }
  bool IsDynastySim() const { return m_bDynastySim; }
  kernel::cl_UnicodeString const& GetLastName() const { return m_LastName; }
  void SetLastName(kernel::cl_UnicodeString const& name) { m_LastName = name; }
  // Null for a sim without one.
  cl_CharacterSystem* GetCharacterSystem() const { return m_pCharacterSystem.get(); }
  // Gives the sim a character system (a new one) when it has none; the sim's.
  cl_CharacterSystem* MakeCharacterSystem();
  // 0 for none.
  int GetProfession() const { return m_iProfession; }
  void SetProfession(int profession) { m_iProfession = profession; }
  // The character class type, 0 for none.
  int GetCharacterClass() const { return m_iCharacterClass; }
  void SetCharacterClass(int cls) { m_iCharacterClass = cls; }
  // The sim leaves its employer: false for a dynasty sim; otherwise its dynasty removes it from
  // its employees.
  virtual bool Fire(bool lowerFavor);

  // ---- what markets ask ----

  // ---- what work asks (production) ----
  // Stand-in until the sims work: what the sim produces (-1: nothing), at which working place and
  // up to which stock (-1: no target). Nothing changes when the item is the one set already.
  void SetProduceItemID(int workplaceID, int item, int target);
  int GetProduceItemID() const { return m_iProduceItemID; }
  int GetProduceWorkplaceID() const { return m_iProduceWorkplaceID; }
  int GetProduceTarget() const { return m_iProduceTarget; }
  // A production command makes a sim in a world take over the production it names; any other
  // command as for every game object.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;

  // ---- what the world's view asks (character model) ----
  // Null while the sim has no model.
  cl_CharacterModel* GetCharacterModel() const { return m_spCharacterModel; }
  void SetCharacterModel(cl_CharacterModel* model) { m_spCharacterModel = model; }

 private:
  // ---- what settlements ask (offices) ----
  int32_t m_iOfficeSettlementID = -1;
  int32_t m_iOfficeIndex = -1;
  int32_t m_iOfficeLevel = -1;  // -1: no office
  int32_t m_iMaxOfficeLevel = 0;

  // ---- what dynasties ask (members, family, employees, titles) ----
  bool m_bPartyMember = false;
  bool m_bDynastySim = false;
  kernel::cl_UnicodeString m_LastName;
  std::unique_ptr<cl_CharacterSystem> m_pCharacterSystem;
  int32_t m_iProfession = 0;
  int32_t m_iCharacterClass = 0;

  // ---- what work asks (production) ----
  int32_t m_iProduceItemID = -1;
  int32_t m_iProduceWorkplaceID = -1;
  int32_t m_iProduceTarget = -1;

  // ---- what the world's view asks (character model) ----
  cl_SmartPointer<cl_CharacterModel> m_spCharacterModel;
};

}  // namespace yarvo::orvelgameobjects
