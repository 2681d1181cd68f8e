// A punishment a town holds against a sim: prison or pillory, a fine, death, the loss of a title,
// or being a fugitive. The penalties are children of their town's node "PenaltyNode"; the town
// files, merges and checks them, and each kind knows what carrying it out means.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelTime.h"

namespace yarvo::orvelgameobjects {

class cl_Settlement;
class cl_MovingSimObject;
class cl_Sim;

// The kinds of penalty (scripts know the same constants).
enum en_PenaltyType : int32_t {
  PENALTY_UNKNOWN = -1,
  PENALTY_PRISON = 0,
  PENALTY_PILLORY = 1,
  PENALTY_MONEY = 2,
  PENALTY_DEATH = 3,
  PENALTY_TITLE = 4,
  PENALTY_FUGITIVE = 5,
  PENALTY_LAST = 6,  // end marker
};

class cl_Penalty : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  enum en_State : int32_t {
    PS_WANTED = 0,  // not (or no longer) served: the offender is to be caught, or the fine is open
    PS_ACTIVE = 1,  // served since the start time
    PS_FINISHED = 2,    // served
    PS_TERMINATED = 3,  // void: the offender or the town is gone
  };

  cl_Penalty();
  cl_Penalty(cl_Sim* offender, cl_Settlement* settlement);
  cl_Penalty(cl_Penalty const& other);
  cl_Penalty& operator=(cl_Penalty const& other);
  ~cl_Penalty() override;
  char const* NameOfClass() const override { return "cl_Penalty"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  virtual void Reset() { m_eState = PS_WANTED; }
  // Merges a new penalty of the same kind into this one; false when this kind keeps them apart.
  virtual bool Add(cl_Penalty* other) = 0;
  // What carrying out the kind does at once; false leaves the penalty wanted.
  virtual bool ExecutePenalty() = 0;
  // False for a void penalty; otherwise served.
  virtual bool Finish();
  // The prisoner broke out and is wanted again.
  virtual bool BreakOut();
  // A follow-up penalty to file; no kind has one.
  virtual cl_Penalty* Check() { return nullptr; }
  // Whether guards are to catch the offender.
  virtual bool IsWanted() { return false; }
  virtual void Terminate() { m_eState = PS_TERMINATED; }

  // Starts the penalty now: false for a void one, and a penalty without offender or town
  // becomes void (false). Otherwise served from now on, or wanted again when the kind cannot be
  // carried out at once; true.
  bool Execute();

  cl_Sim* GetOffender() const;
  // -1 without offender.
  int GetOffenderID() const;
  cl_Settlement* GetSettlement() const;
  en_PenaltyType GetType() const { return m_eType; }
  en_State GetState() const { return m_eState; }
  // Zero-time until the penalty is executed; a loaded penalty starts at zero-time again.
  cl_OrvelTime const& GetStartTime() const { return m_StartTime; }

  // Offender and town, so that a savegame holding a penalty holds them too.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  // After the node's record: i32 kind, i32 state, link offender, link town.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  // The kind, and the node's name after its label.
  void SetType(en_PenaltyType type);
  void SetState(en_State state) { m_eState = state; }

 private:
  // The offending sim, observed as the moving object it is.
  cl_WeakPointer<cl_MovingSimObject> m_Offender;
  cl_WeakPointer<cl_Settlement> m_Settlement;
  en_PenaltyType m_eType = PENALTY_UNKNOWN;
  en_State m_eState = PS_WANTED;
  cl_OrvelTime m_StartTime;
  bool m_bLinksRead = false;  // Load read the two links; LinkObjects binds them
};

// Prison (kind 0) or the pillory (kind 1) for a number of hours.
class cl_PenaltyPrison : public cl_Penalty {
  YARVO_DECLARE_CLASS()

 public:
  cl_PenaltyPrison() = default;
  cl_PenaltyPrison(cl_Sim* offender, cl_Settlement* settlement, int hours, en_PenaltyType kind);
  char const* NameOfClass() const override { return "cl_PenaltyPrison"; }
  char const* NameOfBaseClass() const override { return "cl_Penalty"; }

  // While wanted or served, another prison or pillory penalty adds its hours; this one keeps its
  // kind.
  bool Add(cl_Penalty* other) override;
  bool ExecutePenalty() override { return false; }
  bool IsWanted() override { return GetState() == PS_WANTED; }
  int GetTime() const { return m_iTime; }

  // The hours first, then the base record.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  int32_t m_iTime = 0;
};

// A fine, paid when the penalty is executed.
class cl_PenaltyMoney : public cl_Penalty {
  YARVO_DECLARE_CLASS()

 public:
  cl_PenaltyMoney() = default;
  cl_PenaltyMoney(cl_Sim* offender, cl_Settlement* settlement, int money);
  char const* NameOfClass() const override { return "cl_PenaltyMoney"; }
  char const* NameOfBaseClass() const override { return "cl_Penalty"; }

  // While open or served, another fine adds its amount.
  bool Add(cl_Penalty* other) override;
  // The offender pays ("Punishment", into debt if need be) and the fine is finished; an offender
  // who cannot pay leaves it open; without offender it becomes void.
  bool ExecutePenalty() override;
  int GetMoney() const { return m_iMoney; }

  // The amount first, then the base record.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  int32_t m_iMoney = 0;
};

class cl_PenaltyDeath : public cl_Penalty {
  YARVO_DECLARE_CLASS()

 public:
  cl_PenaltyDeath() = default;
  cl_PenaltyDeath(cl_Sim* offender, cl_Settlement* settlement);
  char const* NameOfClass() const override { return "cl_PenaltyDeath"; }
  char const* NameOfBaseClass() const override { return "cl_Penalty"; }

  // A second death sentence changes nothing.
  bool Add(cl_Penalty* /*other*/) override { return true; }
  bool ExecutePenalty() override { return false; }
  bool IsWanted() override { return GetState() == PS_WANTED; }
};

// Loses the offender one nobility title; two such penalties are two losses.
class cl_PenaltyTitle : public cl_Penalty {
  YARVO_DECLARE_CLASS()

 public:
  cl_PenaltyTitle() = default;
  cl_PenaltyTitle(cl_Sim* offender, cl_Settlement* settlement);
  char const* NameOfClass() const override { return "cl_PenaltyTitle"; }
  char const* NameOfBaseClass() const override { return "cl_Penalty"; }

  bool Add(cl_Penalty* /*other*/) override { return false; }
  // A title of 2 or more goes down by one; true (the penalty stays served).
  bool ExecutePenalty() override;
};

class cl_PenaltyFugitive : public cl_Penalty {
  YARVO_DECLARE_CLASS()

 public:
  cl_PenaltyFugitive() = default;
  cl_PenaltyFugitive(cl_Sim* offender, cl_Settlement* settlement);
  char const* NameOfClass() const override { return "cl_PenaltyFugitive"; }
  char const* NameOfBaseClass() const override { return "cl_Penalty"; }

  bool Add(cl_Penalty* /*other*/) override { return true; }
  bool ExecutePenalty() override { return false; }
  bool IsWanted() override { return GetState() == PS_WANTED; }
};

}  // namespace yarvo::orvelgameobjects
