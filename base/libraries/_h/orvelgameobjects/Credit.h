// A bank credit of a dynasty: a child of the dynasty's node "Credits" in its slot. The sum is
// paid out at the start, interest is paid every hour (a short credit time) or every game day,
// and the sum with the outstanding interest is paid back at the end of the term or earlier.
// The bank's offers come with the town life; so far a credit is made with its terms.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty;

class cl_Credit : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Set from "GAME"/"ShortCreditTime": interest every game hour instead of every game day.
  static bool s_bShortCreditTime;

  cl_Credit() = default;
  // A sum, its interest in percent per payment and the number of payments of its term.
  cl_Credit(int sum, int interestPercent, int payments);
  char const* NameOfClass() const override { return "cl_Credit"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The dynasty receives the sum ("CreditsTaken"); false without dynasty or when that fails.
  virtual bool Start(cl_Dynasty* dynasty);
  // False when not running or paid back, and when the end came (the credit is then paid back).
  virtual bool Ping5Minutes(cl_Dynasty* dynasty);
  // One interest payment ("CreditsInterest", debt allowed) while the term has payments left.
  void PayInterest(cl_Dynasty* dynasty);
  // The sum with the outstanding interest ("CreditsRepaid", debt allowed); false when not
  // running or without dynasty.
  virtual bool PayBack(cl_Dynasty* dynasty);
  // What paying back now costs.
  virtual int GetTotal() const;
  bool IsRunning() const { return m_bRunning; }
  bool IsPaidBack() const { return m_bPaidBack; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  int Interest() const { return m_iSum * m_iInterestPercent / 100; }

  int32_t m_iSum = 0;
  int32_t m_iInterestPercent = 0;
  int32_t m_iPayments = 0;
  int32_t m_iPaid = 0;
  bool m_bRunning = false;
  bool m_bPaidBack = false;
  // Game minutes since the start of the game.
  int32_t m_iStart = 0;
  int32_t m_iEnd = 0;
  int32_t m_iNextInterest = 0;
};

}  // namespace yarvo::orvelgameobjects
