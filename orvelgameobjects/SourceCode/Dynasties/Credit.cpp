#include "orvelgameobjects/Credit.h"

#include <algorithm>
#include <cstdint>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/MathsDeterministic.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Credit, kernel::cl_CoreNode, 1)

bool cl_Credit::s_bShortCreditTime = false;

namespace {

constexpr int kCharisma = 3;
constexpr int kRhetoric = 7;
constexpr int kBargaining = 9;

// The generated offers by type: percent of the capital above the sim's persuasion, interest per
// period, periods.
struct st_OfferTerms {
  int percent;
  int interest;
  int runtime;
};
constexpr st_OfferTerms kOfferTerms[] = {{5, 3, 4}, {15, 6, 2}, {30, 12, 1}};

// Type, runtime, sum, interest, interest paid, two flags, sim ID, three times of three shorts.
constexpr int kRecordBytes = 5 * 4 + 2 + 4 + 3 * 3 * 2;

int32_t Held(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int Skill(cl_Sim& sim, int skill) {
  cl_CharacterSystem const* character = SimCharacterSystem(&sim);
  return character ? std::max(1, character->GetSkillValue(skill)) : 1;
}

cl_OrvelTime Now(cl_Dynasty* dynasty) {
  cl_OrvelWorld* world = dynasty ? dynasty->GetOrvelWorld() : nullptr;
  return world ? world->GetTime() : cl_OrvelTime();
}

// The time moved on by whole interest periods. A runtime that a script or record made too long
// for a date ends at the last date the time holds.
void AddPeriods(cl_OrvelTime& time, int periods) {
  int64_t const period = cl_Credit::s_bShortCreditTime ? cl_OrvelTime::kMinutesPerHour
                                                       : cl_OrvelTime::kMinutesPerRound;
  int64_t const last =
      int64_t{INT16_MAX} * cl_OrvelTime::kMinutesPerRound + cl_OrvelTime::kMinutesPerRound - 1;
  int64_t const total = std::clamp<int64_t>(int64_t{time.GetTotal()} + periods * period, 0, last);
  time = static_cast<int32_t>(total);
}

void SaveTime(kernel::cl_SerializeStream& stream, cl_OrvelTime const& time) {
  stream << static_cast<short>(time.Round()) << static_cast<short>(time.Hour())
         << static_cast<short>(time.Minute());
}

void LoadTime(kernel::cl_SerializeStream& stream, cl_OrvelTime& time) {
  short round = 0;
  short hour = 0;
  short minute = 0;
  stream >> round >> hour >> minute;
  time.Set(round, hour, minute);
}

}  // namespace

cl_Credit::cl_Credit(int sum, int interest, int runtime)
    : m_eType(EN_CREDIT_SCRIPTED),
      m_iRuntime(runtime),
      m_iSum(sum),
      m_iInterest(interest),
      m_bExpired(false) {}

cl_Credit::cl_Credit(cl_Credit const& other) : kernel::cl_CoreNode(other) { *this = other; }

cl_Credit& cl_Credit::operator=(cl_Credit const& other) {
  if (this == &other) return *this;
  m_eType = other.m_eType;
  m_iRuntime = other.m_iRuntime;
  m_iSum = other.m_iSum;
  m_iInterest = other.m_iInterest;
  m_bInProgress = other.m_bInProgress;
  m_bExpired = other.m_bExpired;
  m_iSimID = other.m_iSimID;
  m_iInterestPayed = other.m_iInterestPayed;
  m_StartTime = other.m_StartTime;
  m_EndTime = other.m_EndTime;
  m_NextInterestTime = other.m_NextInterestTime;
  return *this;
}

// ---- terms

int cl_Credit::CalcCreditSum(int capital, int percent) {
  // The product in 64 bits: a capital above some 50 million times a percent leaves 32 bits.
  int const x = Held(int64_t{capital} * percent / 100);
  if (x < 1) return x;
  // Two significant digits, a third from 10^(k + 0.3) on; the logarithm as every peer computes it.
  double const log10 = services::dm::Log(static_cast<double>(x)) / services::dm::Log(10.0);
  int const n = static_cast<int>(log10 + static_cast<double>(0.7f)) - 2;
  if (n < 1) return x;
  int cut = 1;
  for (int i = 0; i < n; ++i) cut *= 10;
  return x - x % cut;
}

bool cl_Credit::Init(en_CreditType type, cl_Sim& sim) {
  cl_Dynasty* dynasty = SimObject(&sim)->GetDynasty();
  if (!dynasty) return false;
  m_iSimID = SimObject(&sim)->GetID();
  m_eType = type;
  m_bExpired = false;
  if (type >= EN_CREDIT_SMALL && type <= EN_CREDIT_LARGE) {
    st_OfferTerms const& terms = kOfferTerms[type];
    int const persuasion = (Skill(sim, kCharisma) + Skill(sim, kRhetoric)) >> 1;
    m_iSum = CalcCreditSum(dynasty->GetCapital(), persuasion + terms.percent);
    m_iInterest = terms.interest;
    m_iRuntime = terms.runtime;
  }
  // Each point of bargaining above 1 takes 5 % of the rate off, to the nearest whole percent.
  int const bargaining = Skill(sim, kBargaining);
  float const rate = static_cast<float>(m_iInterest);
  m_iInterest = std::max(
      1, static_cast<int>(rate - static_cast<float>(bargaining - 1) * 5.0f * rate * 0.01f + 0.5f));
  return true;
}

void cl_Credit::Init(cl_Sim& sim, int sum, int interest, int runtime) {
  m_iSum = sum;
  m_iInterest = interest;
  m_iRuntime = runtime;
  m_iSimID = SimObject(&sim)->GetID();
  m_bExpired = false;
  m_eType = EN_CREDIT_SCRIPTED;
}

void cl_Credit::SetStartTime(cl_OrvelTime const& time) {
  m_StartTime.Set(time.Round(), time.Hour(), time.Minute());
}

void cl_Credit::SetEndTime(cl_OrvelTime const& time) {
  m_EndTime.Set(time.Round(), time.Hour(), time.Minute());
}

// ---- running

bool cl_Credit::Start(cl_Dynasty* dynasty) {
  if (!dynasty) return false;
  if (!dynasty->CreditMoney(static_cast<float>(m_iSum), "CreditsTaken")) return false;
  cl_OrvelTime const now = Now(dynasty);
  m_StartTime = now;
  m_EndTime = now;
  m_NextInterestTime = now;
  m_bInProgress = true;
  m_bExpired = false;
  // From here on the end time is the due date, no longer the lapse of the offer.
  AddPeriods(m_EndTime, m_iRuntime);
  AddPeriods(m_NextInterestTime, 1);
  return true;
}

bool cl_Credit::Ping5Minutes(cl_Dynasty* dynasty) {
  if (!m_bInProgress || !dynasty || m_bExpired) return false;
  cl_OrvelTime const now = Now(dynasty);
  // One payment a call at most: the last period's falls in the call that pays the credit back.
  if (m_NextInterestTime <= now) {
    PayInterest(dynasty);
    AddPeriods(m_NextInterestTime, 1);
  }
  if (now < m_EndTime) return true;
  PayBack(dynasty);
  return false;
}

void cl_Credit::PayInterest(cl_Dynasty* dynasty) {
  if (!dynasty || m_iInterestPayed >= m_iRuntime) return;
  int32_t const amount = Held(int64_t{m_iInterest} * m_iSum / 100);
  dynasty->SpendMoney(static_cast<float>(amount), "CreditsInterest", true);
  ++m_iInterestPayed;
}

bool cl_Credit::PayBack(cl_Dynasty* dynasty) {
  if (!m_bInProgress || !dynasty) return false;
  int const total = GetTotal();
  m_bInProgress = false;
  m_bExpired = true;
  dynasty->SpendMoney(static_cast<float>(total), "CreditsRepaid", true);
  return true;
}

int cl_Credit::GetTotal() const {
  // An outstanding period is valued a hundredth of the product, in double precision from the
  // single-precision hundredth: a product that is a multiple of 100 comes out one lower.
  double const scaled =
      static_cast<double>(int64_t{m_iInterest} * m_iSum) * static_cast<double>(-0.01f);
  int64_t const q = -static_cast<int64_t>(scaled);
  // Terms a record holds may leave 64 bits in the product; the result is held at the ends of int32.
  __int128 const total = __int128{m_iSum} + __int128{int64_t{m_iRuntime} - m_iInterestPayed} * q;
  return static_cast<int32_t>(std::clamp<__int128>(total, INT32_MIN, INT32_MAX));
}

// ---- record

bool cl_Credit::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  // Expired comes before in progress here.
  stream << static_cast<int32_t>(m_eType) << m_iRuntime << m_iSum << m_iInterest << m_iInterestPayed
         << m_bExpired << m_bInProgress << m_iSimID;
  SaveTime(stream, m_StartTime);
  SaveTime(stream, m_EndTime);
  SaveTime(stream, m_NextInterestTime);
  return true;
}

bool cl_Credit::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  if (stream.BytesLeft() < kRecordBytes) return false;
  int32_t type = 0;
  stream >> type >> m_iRuntime >> m_iSum >> m_iInterest >> m_iInterestPayed >> m_bExpired >>
      m_bInProgress >> m_iSimID;
  m_eType = static_cast<en_CreditType>(type);
  LoadTime(stream, m_StartTime);
  LoadTime(stream, m_EndTime);
  LoadTime(stream, m_NextInterestTime);
  return true;
}

}  // namespace yarvo::orvelgameobjects
