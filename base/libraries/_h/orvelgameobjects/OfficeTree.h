// A town's offices: the office tree with its numbered office levels, each holding its offices.
// The settlement makes its tree by class name with its own object ID as "Settlement" and keeps
// it; the tree keeps its levels as children, the levels their offices. Holds what the town
// level and the office income read so far (levels, indices, holders); it grows in place.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelTime.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Office;
class cl_OfficeTree;
class cl_PollController;
class cl_Settlement;
class cl_Sim;
class cl_TreeRoot;

// The two kinds of rank an office gives its holder's dynasty; any other value is no privilege.
enum en_OfficePrivilege : int32_t {
  EN_OFFICE_PRIVILEGE_NONE = 0,
  EN_OFFICE_PRIVILEGE_KIND1 = 1,
  EN_OFFICE_PRIVILEGE_KIND2 = 2,
};

class cl_OfficeLevel : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // An election (type 0) or a re-election (type 1) of one office, waiting for its due time.
  struct st_OfficeLevelEvent {
    uint32_t type = 0;
    uint32_t officeIndex = 0;
    uint32_t level = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t simID = 0;  // who asked for the re-election
    cl_OrvelTime time;
    bool started = false;
  };
  // Bytes of an event record: six values, the time and the flag.
  static constexpr int kEventBytes = 6 * 4 + 3 * 2 + 1;
  // More events than this in one list make a record damaged: each office has one at most.
  static constexpr int kMaxEvents = 4096;

  cl_OfficeLevel();
  ~cl_OfficeLevel() override;
  cl_OfficeLevel(cl_OfficeLevel const&) = delete;
  cl_OfficeLevel& operator=(cl_OfficeLevel const&) = delete;
  char const* NameOfClass() const override { return "cl_OfficeLevel"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

  // Charges the sim the application fee first; false for a missing, blocked or full office and
  // for a sim that cannot pay.
  bool ApplyForOffice(unsigned index, cl_Sim& sim);
  // Without a fee: false for a blocked office or one of another level.
  bool ApplyForOffice(cl_Office* office, cl_Sim& sim);
  // Queues one re-election of a held office; a second request while one waits adds nothing.
  bool ReelectOffice(unsigned index, cl_Sim& sim);
  // The queued events; entries may be null.
  std::vector<st_OfficeLevelEvent*>& GetEvents() { return m_Events; }

  // One event record, and its reading (false, nothing kept, when the bytes run out).
  static void SaveEvent(kernel::cl_SerializeStream& stream, st_OfficeLevelEvent const& event);
  static bool LoadEvent(kernel::cl_SerializeStream& stream, st_OfficeLevelEvent& event);
  // A list of owned events: count, then per entry "present" and the record.
  static void SaveEvents(kernel::cl_SerializeStream& stream,
                         std::vector<st_OfficeLevelEvent*> const& events);
  static bool LoadEvents(kernel::cl_SerializeStream& stream,
                         std::vector<st_OfficeLevelEvent*>& events);
  static void ClearEvents(std::vector<st_OfficeLevelEvent*>& events);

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
  std::vector<st_OfficeLevelEvent*> m_Events;  // owned
  uint32_t m_uLevel = 0;
};

class cl_Office : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  // The measure rows of offices.
  static constexpr int kMeasureObjectKind = 9;

  cl_Office();
  ~cl_Office() override;
  cl_Office(cl_Office const&) = delete;
  cl_Office& operator=(cl_Office const&) = delete;
  char const* NameOfClass() const override { return "cl_Office"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // The privileges are not saved: the office script grants them again.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

  // The row "id" of the office in the table "Offices"; naming the office by its male title.
  unsigned GetType() const { return m_uType; }
  void SetType(unsigned type);
  // Column "officetype" of the office's row; -1 without one.
  int GetOfficeType() const;
  // "_CHARACTERS_3_OFFICES_NAME_" with the row's title and the form's suffix.
  void GetTitleLabel(kernel::cl_String& label, bool maleForm) const;
  // No applications while an election or re-election of the office runs.
  bool GetBlocked() const { return m_bBlocked; }
  void SetBlocked(bool blocked) { m_bBlocked = blocked; }
  // Office type IDs whose holders vote for this office.
  void AddVoterOfficeID(int id) { m_VoterOfficeIDs.push_back(id); }
  std::vector<int32_t> const& GetVoterOfficeIDs() const { return m_VoterOfficeIDs; }
  // The holders of the voter offices; false without a tree.
  bool GetVoters(std::vector<int>& out);
  // Runs the office script's "InitOffice" once; the privileges count from then on.
  void InitPrivileges();
  bool GetPrivilegesSet() const { return m_bPrivilegesSet; }
  // What a re-election of a level costs (the half more with a holder); -1 for no such level.
  static int GetChargeCost(int level, bool holderPresent);
  // The town hall (building type 23) of the tree's town; null without one.
  cl_Building* GetOfficeBuilding();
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
  // Looked up by its ID in the office's world: a tree replaced while the office lives is gone,
  // not dangling.
  cl_OfficeTree* GetTree() const;
  void SetTree(cl_OfficeTree* tree);

  // ---- privileges: measure names the office grants (an office script adds them) ----
  void AddPrivilege(char const* name);
  // 0 until the office script has run.
  int GetNumPrivileges() const {
    return m_bPrivilegesSet ? static_cast<int>(m_Privileges.size()) : 0;
  }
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
  // Names the object by its title label in the form.
  void NameByTitle(bool maleForm);

  uint32_t m_uType = 0;
  uint32_t m_uLevel = 0;
  uint32_t m_uLevelIdx = 0;
  uint32_t m_uSettlementLevel = static_cast<uint32_t>(-1);
  uint32_t m_uIncome = 0;
  int32_t m_iHolderID = 0;
  bool m_bBlocked = false;
  int32_t m_iTreeID = 0;  // the tree holds the office through its level: no counted pointer back
  std::vector<int32_t> m_Applicants;
  std::vector<int32_t> m_VoterOfficeIDs;
  std::vector<kernel::cl_String> m_Privileges;  // not saved: the office script grants them again
  bool m_bPrivilegesSet = false;
  unsigned m_uLoadVersion = 4;         // the record's class version, for LinkObjects
  mutable kernel::cl_String m_Script;  // GetScript's answer, read from the row each time
};

class cl_OfficeTree : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  // The epic offices sit at 6 and 7; no tree has more levels.
  static constexpr int kMaxLevelNumber = 7;

  // What every application costs.
  static constexpr int kApplianceFee = 500;
  // The bits of GetOfficeAccessRight.
  static constexpr unsigned kMayApply = 8;
  static constexpr unsigned kNotAboveHeld = 4;
  static constexpr unsigned kFirstOffice = 2;

  cl_OfficeTree();
  ~cl_OfficeTree() override;
  cl_OfficeTree(cl_OfficeTree const&) = delete;
  cl_OfficeTree& operator=(cl_OfficeTree const&) = delete;
  char const* NameOfClass() const override { return "cl_OfficeTree"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Office commands: apply, leave office, ask for a re-election.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;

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
  // The first office, same order, whose row "id" is the type.
  cl_Office* GetOfficeByID(unsigned typeID);
  // False when the office does not exist.
  bool GetOfficeLabel(unsigned level, unsigned index, kernel::cl_String& label, bool maleForm);
  int GetApplianceFee(unsigned /*level*/, unsigned /*index*/) const { return kApplianceFee; }
  // Whether the sim may apply for the office, as bits (kMayApply, kNotAboveHeld, kFirstOffice);
  // each refusal leaves its text with the filter manager.
  unsigned GetOfficeAccessRight(unsigned level, unsigned index, cl_Sim& sim);
  // The position of the first office the sim applies for.
  bool AppliesForOffice(cl_Sim& sim, unsigned& level, unsigned& index);
  // False for a sim holding an office, a missing level and whatever the level refuses.
  bool ApplyForOffice(unsigned level, unsigned index, cl_Sim& sim);
  // The holder (whoever it is: the sim is not asked) leaves the office.
  bool RemoveFromOffice(unsigned level, unsigned index, cl_Sim* sim);
  bool ReelectOffice(unsigned level, unsigned index, cl_Sim& sim);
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
  unsigned GetOfficeServantTypeCount() const {
    return static_cast<unsigned>(m_OfficeServants.size());
  }
  // False outside the entries.
  bool GetOfficeServantInfo(unsigned index, unsigned& count, char const*& name, unsigned& group,
                            int& officeID) const;
  void ClearOfficeServants() { m_OfficeServants.clear(); }
  // The lowest rank of the privilege: 1 for kind 1, 100 for kind 2, 0 for any other.
  static int GetMinOfficePrivilege(en_OfficePrivilege privilege);
  // The rank an office of the level gives: the top level - level + 1 (kind 1) or + 2 (kind 2),
  // at least 1; -1 for any other privilege. Every office of a level gives the same.
  int GetOfficePrivilege(unsigned level, unsigned index, en_OfficePrivilege privilege) const;
  // The town's five-minute step of its offices, called by a settlement that is no trading
  // post: the daily income at 23:55, the event queue and the end of a finished poll.
  void Ping5Minutes();

  // The planes and nodes the HUD shows for the offices, the highest level in plane 0.
  void UpdateGUIOfficeTree(cl_TreeRoot& root);
  void GenerateTooltip(kernel::cl_UnicodeString& out, cl_Office* office, int level, int index);

  std::vector<cl_OfficeLevel::st_OfficeLevelEvent*> const& GetRunningEvents() const {
    return m_RunningEvents;
  }
  cl_PollController* GetCurrentPoll() const;

 protected:
  friend class cl_Office;
  // Gives new events their due time; moves one due event to the running events.
  void StartEvents();
  // Turns a running event into a poll and starts it; the event leaves the running events.
  void CreateNewEvent(cl_OfficeLevel::st_OfficeLevelEvent* event);
  // The poll of the office, when it has finished: its end, and it leaves the world.
  void EndFinishedPoll();

 private:
  uint32_t m_uMaxOfficeLevel = 0;
  std::vector<cl_OfficeLevel::st_OfficeLevelEvent*> m_RunningEvents;  // owned
  cl_SmartPointer<cl_PollController> m_spCurrentPoll;
  cl_Settlement* m_pSettlement = nullptr;  // not counted: the settlement holds the tree
  std::vector<st_Entry> m_OfficeServants;
};

}  // namespace yarvo::orvelgameobjects
