// A town's offices: the office tree with its numbered office levels, each holding its offices.
// The settlement makes its tree by class name with its own object ID as "Settlement" and keeps
// it; the tree keeps its levels as children, the levels their offices. Holds what the town
// level and the office income read so far (levels, indices, holders); it grows in place.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

class cl_Office;
class cl_OfficeTree;
class cl_Settlement;
class cl_Sim;

// The two kinds of rank an office gives its holder's dynasty; any other value is no privilege.
enum en_OfficePrivilege : int32_t {
  EN_OFFICE_PRIVILEGE_NONE = 0,
  EN_OFFICE_PRIVILEGE_KIND1 = 1,
  EN_OFFICE_PRIVILEGE_KIND2 = 2,
};

class cl_OfficeLevel : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_OfficeLevel();
  ~cl_OfficeLevel() override;
  char const* NameOfClass() const override { return "cl_OfficeLevel"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The offices in index order; null for a missing index.
  cl_Office* GetOffice(unsigned index);
  unsigned GetOfficeCnt();
  unsigned GetOfficeLevel() const { return m_uLevel; }
  void SetOfficeLevel(unsigned level) { m_uLevel = level; }

 protected:
  friend class cl_OfficeTree;
  // The office's level index becomes the level's office count before it is added last.
  void AddOffice(cl_Office& office);

 private:
  uint32_t m_uLevel = 0;
};

class cl_Office : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Office();
  ~cl_Office() override;
  char const* NameOfClass() const override { return "cl_Office"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // The row "id" of the office in the table "Offices".
  unsigned GetType() const { return m_uType; }
  void SetType(unsigned type) { m_uType = type; }
  unsigned GetLevel() const { return m_uLevel; }
  void SetLevel(unsigned level) { m_uLevel = level; }
  unsigned GetLevelIdx() const { return m_uLevelIdx; }
  void SetLevelIdx(unsigned index) { m_uLevelIdx = index; }
  // The town level the office's row belongs to.
  unsigned GetSettlementLevel() const { return m_uSettlementLevel; }
  void SetSettlementLevel(unsigned level) { m_uSettlementLevel = level; }
  unsigned GetIncome() const { return m_uIncome; }
  void SetIncome(unsigned income) { m_uIncome = income; }
  // The holder's object ID; 0 for none.
  int GetHolderID() const { return m_iHolderID; }
  void SetHolderID(int id) { m_iHolderID = id; }
  // Stores the holder's object ID (0 for null); true.
  bool SetHolder(cl_Sim* sim);
  // The script file of the office's row of "Offices"; null when the row names none.
  kernel::cl_String const* GetScript() const;
  cl_OfficeTree* GetTree() const { return m_pTree; }
  void SetTree(cl_OfficeTree* tree) { m_pTree = tree; }

  // ---- fees ----
  // The fee for an office of the level (1 to 7), half as much again when it has a holder,
  // truncated; -1 for any other level.
  static int GetChargeCost(int level, bool holderPresent);

  // ---- privileges: measure names the office grants (an office script adds them) ----
  void AddPrivilege(char const* name);
  int GetNumPrivileges() const { return static_cast<int>(m_Privileges.size()); }
  // Empty outside the list.
  kernel::cl_String GetPrivilegeName(int index) const;

  // The sims applying for the office, at most kMaxApplicants; a holder defends the office as
  // the first entry once someone applies.
  static constexpr int kMaxApplicants = 4;
  int GetApplicantCnt() const { return static_cast<int>(m_Applicants.size()); }
  // 0 outside the list.
  int GetApplicant(int index) const;
  void ClearApplicants() { m_Applicants.clear(); }
  // Drops applicants that died or left the world first; false for a sim already applying and
  // for a full list.
  bool AddApplicant(int simID);
  // A list left holding only the holder is emptied: nobody challenges him any more.
  void RemoveApplicant(int simID);

 private:
  uint32_t m_uType = 0;
  uint32_t m_uLevel = 0;
  uint32_t m_uLevelIdx = 0;
  uint32_t m_uSettlementLevel = static_cast<uint32_t>(-1);
  uint32_t m_uIncome = 0;
  int32_t m_iHolderID = 0;
  cl_OfficeTree* m_pTree = nullptr;  // not counted: the tree holds the office through its level
  std::vector<int32_t> m_Applicants;
  std::vector<kernel::cl_String> m_Privileges;  // not saved: the office script grants them again
  mutable kernel::cl_String m_Script;  // GetScript's answer, read from the row each time
};

class cl_OfficeTree : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  // The epic offices sit at 6 and 7; no tree has more levels.
  static constexpr int kMaxLevelNumber = 7;

  cl_OfficeTree();
  ~cl_OfficeTree() override;
  char const* NameOfClass() const override { return "cl_OfficeTree"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Builds the levels and offices of the table "Offices" for the town level of the settlement
  // named by the integer property "Settlement"; false without the table or the settlement.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;

  cl_Settlement* GetSettlement() const { return m_pSettlement; }
  void SetSettlement(cl_Settlement* settlement) { m_pSettlement = settlement; }
  // The highest level number; the levels run from 0 to it.
  unsigned GetMaxOfficeLevel() const { return m_uMaxOfficeLevel; }
  // Null when the level or the office does not exist.
  cl_OfficeLevel* GetOfficeLevel(unsigned level);
  cl_Office* GetOffice(unsigned level, unsigned index);
  // The first office, level by level from 0 up and in order within a level, whose row of
  // "Offices" has the "officetype"; null when none.
  cl_Office* GetOfficeByOfficeType(int type);
  // The first office, level by level from 0 up and in order within a level, that grants the
  // privilege; null when none.
  cl_Office* GetOfficeByPrivilege(char const* name);
  // Takes the sim out of the applicants of every office; nothing for ID 0.
  void RemoveApplicant(int simID);
  // The office changed its holder (null: it was lost): the servants the office commands follow
  // the new holder's dynasty.
  void ProcessOfficeHolderChanges(cl_Office* office, cl_Sim* newHolder);

  // ---- office servants (least forms; the politics complete the tree) ----
  // One kind of servant an office commands: how many, under which behaviour name and group
  // (the profession the town hires them under).
  struct st_Entry {
    int32_t officeID = 0;
    kernel::cl_String name;
    uint32_t count = 0;
    uint32_t group = 0;
  };
  // A kind named already takes the larger count and the office; a new one is appended; true.
  bool SetOfficeServants(int officeID, char const* name, unsigned count, unsigned group);
  unsigned GetOfficeServantTypeCount() const { return static_cast<unsigned>(m_OfficeServants.size()); }
  // False outside the entries.
  bool GetOfficeServantInfo(unsigned index, unsigned& count, char const*& name, unsigned& group,
                            int& officeID) const;
  void ClearOfficeServants() { m_OfficeServants.clear(); }
  // The lowest rank of the privilege: 1 for kind 1, 100 for kind 2, 0 for any other.
  static int GetMinOfficePrivilege(en_OfficePrivilege privilege);
  // The rank an office of the level gives: the top level - level + 1 (kind 1) or + 2 (kind 2),
  // at least 1; -1 for any other privilege. Every office of a level gives the same.
  int GetOfficePrivilege(unsigned level, unsigned index, en_OfficePrivilege privilege) const;
  // The town's five-minute step of its offices; called by a settlement that is no trading post.
  void Ping5Minutes() {}

 private:
  uint32_t m_uMaxOfficeLevel = 0;
  cl_Settlement* m_pSettlement = nullptr;  // not counted: the settlement holds the tree
  std::vector<st_Entry> m_OfficeServants;
};

}  // namespace yarvo::orvelgameobjects
