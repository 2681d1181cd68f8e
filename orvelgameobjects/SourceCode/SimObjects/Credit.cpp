/*
 * Runs a loan against a dynasty's money. Start pays out the sum and fixes the due times,
 * Ping5Minutes then charges interest as it falls due, and PayBack closes the loan at its end. The
 * running and paid-back flags decide which of these calls still act.
 */
#include "orvelgameobjects/Credit.h"

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Credit, kernel::cl_CoreNode, 0)

bool cl_Credit::s_bShortCreditTime = false;

namespace {

// Game minutes between two interest payments.
int InterestInterval() {
  return cl_Credit::s_bShortCreditTime ? cl_OrvelTime::kMinutesPerHour : cl_OrvelTime::kMinutesPerRound;
}

int32_t Now(cl_Dynasty* dynasty) {
  cl_OrvelWorld* world = dynasty ? dynasty->GetOrvelWorld() : nullptr;
  return world ? world->GetTime().GetTotal() : 0;
}

// Thirty bytes: four ints, two one-byte flags and three times. Keep it in step with the fields
// that Save writes.
constexpr int kRecordBytes = 4 * 4 + 2 + 3 * 4;

}  // namespace

cl_Credit::cl_Credit(int sum, int interestPercent, int payments)
    : m_iSum(sum), m_iInterestPercent(interestPercent), m_iPayments(payments) {}

bool cl_Credit::Start(cl_Dynasty* dynasty) {
  if (!dynasty) return false;
  if (!dynasty->CreditMoney(static_cast<float>(m_iSum), "CreditsTaken")) return false;
  m_bRunning = true;
  m_iStart = Now(dynasty);
  // The last interest and the end fall together: with 4 payments, interest is due after 1, 2, 3
  // and 4 intervals and the end is also at 4.
  m_iEnd = m_iStart + m_iPayments * InterestInterval();
  m_iNextInterest = m_iStart + InterestInterval();
  return true;
}

bool cl_Credit::Ping5Minutes(cl_Dynasty* dynasty) {
  if (!m_bRunning || m_bPaidBack) return false;
  int32_t const now = Now(dynasty);
  // At most one payment is charged per call, and interest comes before the repayment so that
  // PayBack no longer counts the payment just made.
  if (now >= m_iNextInterest) {
    PayInterest(dynasty);
    m_iNextInterest += InterestInterval();
  }
  if (now >= m_iEnd) {
    PayBack(dynasty);
    return false;
  }
  return true;
}

void cl_Credit::PayInterest(cl_Dynasty* dynasty) {
  if (!dynasty || m_iPaid >= m_iPayments) return;
  dynasty->SpendMoney(static_cast<float>(Interest()), "CreditsInterest", true);
  ++m_iPaid;
}

bool cl_Credit::PayBack(cl_Dynasty* dynasty) {
  if (!m_bRunning || !dynasty) return false;
  int const total = GetTotal();
  m_bRunning = false;
  m_bPaidBack = true;
  dynasty->SpendMoney(static_cast<float>(total), "CreditsRepaid", true);
  return true;
}

// Unpaid periods are owed in full, even on early repayment: sum 1000, interest 30 and 1 of 4
// payments made give 1000 + 30 * 3 = 1090.
int cl_Credit::GetTotal() const { return m_iSum + Interest() * (m_iPayments - m_iPaid); }

bool cl_Credit::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_iSum << m_iInterestPercent << m_iPayments << m_iPaid << m_bRunning << m_bPaidBack << m_iStart
         << m_iEnd << m_iNextInterest;
  return true;
}

bool cl_Credit::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // Checked before the first read, so a short record leaves the loan's own fields as they were.
  if (stream.BytesLeft() < kRecordBytes) return false;
  stream >> m_iSum >> m_iInterestPercent >> m_iPayments >> m_iPaid >> m_bRunning >> m_bPaidBack >> m_iStart >>
      m_iEnd >> m_iNextInterest;
  return true;
}

}  // namespace yarvo::orvelgameobjects
