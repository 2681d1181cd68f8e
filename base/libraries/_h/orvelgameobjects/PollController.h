// Timed town events and the polls among them: an election of a free office's holder, the
// re-election (keep or depose) of a holder, and the court's verdict. A poll counts its running
// time down in the simulation frames, keeps one row of vote values per voter and one column
// per result, and when its owner ends it applies the winning result.
#pragma once

#include <cstdint>
#include <vector>

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_OfficeTree;

class cl_EventController : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_EventController();
  ~cl_EventController() override;
  cl_EventController(cl_EventController const&) = delete;
  cl_EventController& operator=(cl_EventController const&) = delete;
  char const* NameOfClass() const override { return "cl_EventController"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // Tells the HUD the event started; true.
  virtual bool StartEvent();
  // Applies the event's outcome; true.
  virtual bool EndEvent() { return true; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Counts the running time down; finished once it falls below zero.
  bool ProcessPhysicsEvent(float time, float frameLength) override;

  int GetBuildingID() const { return m_iBuildingID; }
  void SetBuildingID(int id) { m_iBuildingID = id; }
  // No ID twice.
  void AddParticipant(int id);
  // 0 out of range.
  int GetParticipant(int index) const;
  int GetParticipantCnt() const { return static_cast<int>(m_Participants.size()); }
  bool IsParticipant(int id) const;
  bool GetFinished() const { return m_bFinished; }
  float GetEventLength() const { return m_fEventLength; }
  void SetEventLength(float length) { m_fEventLength = length; }
  float GetEventFullLength() const { return m_fEventFullLength; }
  void SetEventFullLength(float length) { m_fEventFullLength = length; }
  // A news message (HUD event 7) with the label's text; nothing for null.
  void ShowHudMessage(char const* label);

 protected:
  // Hands the HUD a news message made from the source and its arguments.
  static void SendNews(char const* source, int simID, kernel::cl_String const& label,
                       char const* town);

 private:
  int32_t m_iBuildingID = 0;
  std::vector<int32_t> m_Participants;
  bool m_bFinished = false;
  float m_fEventLength = 0.0f;
  float m_fEventFullLength = 0.0f;
};

class cl_PollController : public cl_EventController {
  YARVO_DECLARE_CLASS()

 public:
  enum en_PollType : int32_t {
    EN_POLL_ELECTION = 0,
    EN_POLL_REELECTION = 1,
    EN_POLL_COURTCASE = 2
  };
  struct st_Voter {
    int32_t simID = 0;
    uint32_t weight = 1;
  };
  // The running time of every poll, in game minutes.
  static constexpr float kPollLength = 25.0f;
  // A poll takes at most this many voters: one fixed-vote bit each.
  static constexpr int kMaxVoters = 32;
  // The tallies count this many results at most.
  static constexpr int kMaxResults = 16;

  cl_PollController();
  ~cl_PollController() override;
  char const* NameOfClass() const override { return "cl_PollController"; }
  char const* NameOfBaseClass() const override { return "cl_EventController"; }

  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Event commands: a bribe, a recomputation, a fixed vote.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;
  bool ProcessPhysicsEvent(float time, float frameLength) override;
  // Runs 25 minutes from now; the votes are computed.
  bool StartEvent() override;
  // The result index with the largest tally (ties: the lower index).
  virtual int GetWinner();

  // Looked up by its ID in the poll's world: a tree replaced while the poll runs is gone, not
  // dangling.
  cl_OfficeTree* GetTree() const;
  void SetTree(cl_OfficeTree* tree);
  unsigned GetOfficeLevel() const { return m_uOfficeLevel; }
  void SetOfficeLevel(unsigned level) { m_uOfficeLevel = level; }
  unsigned GetOfficeID() const { return m_uOfficeID; }
  void SetOfficeID(unsigned id) { m_uOfficeID = id; }
  en_PollType GetPollType() const { return m_ePollType; }
  void SetPollType(en_PollType type) { m_ePollType = type; }
  // False, nothing added, once the poll has kMaxVoters voters.
  bool AddVoter(int simID, unsigned weight);
  st_Voter const* GetVoter(int index) const;
  int GetVoterCnt() const { return static_cast<int>(m_Voters.size()); }
  void AddResult(unsigned value) { m_Results.push_back(value); }
  unsigned GetResult(int index) const;
  int GetResultCnt() const { return static_cast<int>(m_Results.size()); }
  float GetVoteValue(unsigned voter, unsigned result) const;
  uint32_t GetFixedVotes() const { return m_uFixedVotes; }
  bool IsFixed(unsigned voter) const { return (m_uFixedVotes >> (voter % kMaxVoters)) & 1u; }

 protected:
  // The matrix sized to voters x results; every row not fixed is 0.0.
  virtual void UpdateVoteMatrix();
  void SetVoteValue(unsigned voter, unsigned result, float value);

 private:
  int32_t m_iTreeID = 0;  // the tree owns its current poll: no counted pointer back
  uint32_t m_uOfficeLevel = 0;
  uint32_t m_uOfficeID = 0;
  en_PollType m_ePollType = EN_POLL_ELECTION;
  std::vector<st_Voter> m_Voters;
  std::vector<uint32_t> m_Results;
  std::vector<float> m_VoteMatrix;
  uint32_t m_uFixedVotes = 0;
};

class cl_ElectionController : public cl_PollController {
  YARVO_DECLARE_CLASS()

 public:
  cl_ElectionController();
  ~cl_ElectionController() override;
  char const* NameOfClass() const override { return "cl_ElectionController"; }
  char const* NameOfBaseClass() const override { return "cl_PollController"; }
  // The winner holds the office.
  bool EndEvent() override;

 protected:
  // Each voter's favour towards each candidate, 50 being indifference.
  void UpdateVoteMatrix() override;
};

class cl_ReelectionController : public cl_PollController {
  YARVO_DECLARE_CLASS()

 public:
  cl_ReelectionController();
  ~cl_ReelectionController() override;
  char const* NameOfClass() const override { return "cl_ReelectionController"; }
  char const* NameOfBaseClass() const override { return "cl_PollController"; }
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Result 0 deposes the holder.
  bool EndEvent() override;

  int GetInitiatorID() const { return m_iInitiatorID; }
  void SetInitiatorID(int id) { m_iInitiatorID = id; }
  int GetHolderID() const { return m_iHolderID; }
  void SetHolderID(int id) { m_iHolderID = id; }

 protected:
  void UpdateVoteMatrix() override;

 private:
  int32_t m_iInitiatorID = 0;
  int32_t m_iHolderID = 0;
};

}  // namespace yarvo::orvelgameobjects
