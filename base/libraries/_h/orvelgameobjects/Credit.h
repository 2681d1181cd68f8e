// A bank credit: an offer of a bank to one sim (in the bank's credit holder) or a credit its
// dynasty took (a child of the dynasty's node "Credits" in its slot). The sum is paid out when the
// credit is taken, interest is paid once a period (a game day, or a game hour under short credit
// time) and the sum with any outstanding interest is paid back at the end of the term or earlier.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "orvelgameobjects/OrvelTime.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_Sim;

// The kind of a credit: the three offers a bank makes (from the smallest sum to the largest) and
// an offer whose terms a script set.
enum en_CreditType : int32_t {
  EN_CREDIT_NONE = -1,
  EN_CREDIT_SMALL = 0,    // 3 % for 4 periods
  EN_CREDIT_MEDIUM = 1,   // 6 % for 2 periods
  EN_CREDIT_LARGE = 2,    // 12 % for 1 period
  EN_CREDIT_SCRIPTED = 3  // terms as a script set them
};

class cl_Credit : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Set from "GAME"/"ShortCreditTime": runtimes and interest periods count in game hours instead
  // of game days.
  static bool s_bShortCreditTime;

  cl_Credit() = default;
  // An offer with the terms and no sim: the sum, its interest in percent per period and the
  // number of periods.
  cl_Credit(int sum, int interest, int runtime);
  cl_Credit(cl_Credit const& other);
  // The credit's own fields; the node stays as it is.
  cl_Credit& operator=(cl_Credit const& other);
  char const* NameOfClass() const override { return "cl_Credit"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The terms of a generated offer of the type for the sim: the share of its dynasty's capital by
  // charisma and rhetoric, the interest lowered by bargaining. False without the sim's dynasty.
  bool Init(en_CreditType type, cl_Sim& sim);
  // An offer of the script's terms (type 3).
  void Init(cl_Sim& sim, int sum, int interest, int runtime);
  // The percent of the capital, cut to two or three significant digits (200 to 1,995 to tens,
  // 1,996 to 19,952 to hundreds and so on); a value below 1 as it is.
  static int CalcCreditSum(int capital, int percent);

  // The dynasty receives the sum ("CreditsTaken"); the times start now. False without dynasty or
  // when the payout is refused.
  virtual bool Start(cl_Dynasty* dynasty);
  // Interest when due, the repayment at the end. False asks the caller to remove the credit: it
  // is not running, or it has been paid back now.
  virtual bool Ping5Minutes(cl_Dynasty* dynasty);
  // The sum with the outstanding interest ("CreditsRepaid", debt allowed); false when not running
  // or without dynasty.
  virtual bool PayBack(cl_Dynasty* dynasty);
  // What paying back now costs.
  virtual int GetTotal() const;

  int GetSum() const { return m_iSum; }
  int GetInterest() const { return m_iInterest; }
  int GetRuntime() const { return m_iRuntime; }
  en_CreditType GetType() const { return m_eType; }
  int GetInterestPayed() const { return m_iInterestPayed; }
  int GetSimID() const { return m_iSimID; }
  cl_OrvelTime const& GetStartTime() const { return m_StartTime; }
  cl_OrvelTime const& GetEndTime() const { return m_EndTime; }
  cl_OrvelTime const& GetNextInterestTime() const { return m_NextInterestTime; }
  void SetStartTime(cl_OrvelTime const& time);
  void SetEndTime(cl_OrvelTime const& time);
  bool IsInProgress() const { return m_bInProgress; }
  bool IsExpired() const { return m_bExpired; }
  void SetExpired(bool expired) { m_bExpired = expired; }

  // The record: type, runtime, sum, interest, interest paid, expired, in progress, sim ID and
  // the three times (round, hour, minute each).
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 protected:
  // One interest payment ("CreditsInterest", debt allowed) while the term has periods left.
  void PayInterest(cl_Dynasty* dynasty);

 private:
  en_CreditType m_eType = EN_CREDIT_NONE;
  int32_t m_iRuntime = 0;
  int32_t m_iSum = 0;
  int32_t m_iInterest = 0;
  bool m_bInProgress = false;
  bool m_bExpired = true;
  int32_t m_iSimID = -1;
  int32_t m_iInterestPayed = 0;
  cl_OrvelTime m_StartTime;
  // An offer's lapse, a running credit's due date.
  cl_OrvelTime m_EndTime;
  cl_OrvelTime m_NextInterestTime;
};

}  // namespace yarvo::orvelgameobjects
