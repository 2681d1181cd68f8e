/*
 * Keeps up to three loan offers for each sim, in a child node named after the sim's ID.
 * GenerateOffers fills the empty slots from the dynasty's capital and the sim's skills,
 * GetCreditOffers looks one up, and Take hands the chosen one to the dynasty to start. Only
 * GenerateOffers creates the node, so the other two find nothing until it has run.
 */
#include "orvelgameobjects/CreditHolder.h"

#include <algorithm>
#include <string>

#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CreditHolder, kernel::cl_CoreNode, 1)

namespace {

constexpr int kOfferSlots = 3;
constexpr int kCharisma = 3;
constexpr int kRhetoric = 7;
constexpr int kBargaining = 9;

// The terms of the three offers: percent of the capital above the sim's persuasion, interest
// per period, periods.
struct st_OfferTerms {
  int percent;
  int interest;
  int runtime;
};
constexpr st_OfferTerms kOfferTerms[kOfferSlots] = {{5, 3, 4}, {15, 6, 2}, {30, 12, 1}};

// A missing character system counts as skill 1, and lower values are raised to 1, so the interest
// formula never sees a negative discount step.
int Skill(cl_CharacterSystem const* character, int skill) {
  return character ? std::max(1, character->GetSkillValue(skill)) : 1;
}

// The capital's share, cut to about two significant digits.
int CalcCreditSum(int capital, int percent) {
  // The product is formed in long long because capital times percent can exceed an int.
  int x = static_cast<int>(static_cast<long long>(capital) * percent / 100);
  if (x < 1) return x;
  int digits = 0;
  for (int rest = x; rest >= 10; rest /= 10) ++digits;
  // trunc(log10(x) + 0.7) - 2 without the logarithm: one more digit from 10^(n + 0.3) on.
  int power = 1;
  for (int i = 0; i < digits; ++i) power *= 10;
  // For 3703, digits is 3 and 3703 is above 1995.26, so n is 2 and the result is 3700. For 1234, n
  // is 1 and the result is 1230.
  int const n = digits - 2 + (static_cast<double>(x) >= static_cast<double>(power) * 1.9952623149688795 ? 1 : 0);
  if (n < 1) return x;
  int cut = 1;
  for (int i = 0; i < n; ++i) cut *= 10;
  return x - x % cut;
}

}  // namespace

kernel::cl_CoreNode* cl_CreditHolder::_GetCreditOffers(cl_Sim& sim, bool create) {
  std::string const name = "CO_" + std::to_string(sim.GetID());
  kernel::cl_CoreNode* node = FindChild(name.c_str());
  if (node || !create) return node;
  cl_SmartPointer<kernel::cl_CoreNode> offers = new kernel::cl_CoreNode();
  offers->SetName(name.c_str());
  AddChild(*offers);
  return offers;
}

bool cl_CreditHolder::GenerateOffers(cl_Sim& sim) {
  cl_Dynasty* dynasty = sim.GetDynasty();
  if (!dynasty || dynasty->CreditGetRunningCount() >= dynasty->GetMaxCredits()) return false;
  kernel::cl_CoreNode* offers = _GetCreditOffers(sim, true);
  if (!sim.GetOrvelWorld() || !offers) return false;
  cl_CharacterSystem const* character = sim.GetCharacterSystem();
  // The average rounds down: skills 3 and 6 give 4, so the first offer is 4 + 5 = 9 percent of the
  // capital.
  int const persuasion = (Skill(character, kCharisma) + Skill(character, kRhetoric)) >> 1;
  int const bargaining = Skill(character, kBargaining);
  for (int slot = 0; slot < kOfferSlots; ++slot) {
    // A slot that already holds a credit keeps its terms, so calling again does not reroll the
    // offers.
    if (yarvo::DynamicCast<cl_Credit>(offers->GetChildAt(slot))) continue;
    st_OfferTerms const& terms = kOfferTerms[slot];
    int const sum = CalcCreditSum(dynasty->GetCapital(), persuasion + terms.percent);
    float const rate = static_cast<float>(terms.interest);
    // Each bargaining point above 1 takes 5 percent off the rate, rounded to the nearest whole
    // number and never below 1. Rate 12 with bargaining 5 gives 12 - 2.4 + 0.5 = 10.1, so 10.
    int const interest =
        std::max(1, static_cast<int>(rate - static_cast<float>(bargaining - 1) * 5.0f * rate * 0.01f + 0.5f));
    offers->SetChildAt(new cl_Credit(sum, interest, terms.runtime), slot);
  }
  return true;
}

cl_Credit* cl_CreditHolder::GetCreditOffers(cl_Sim& sim, int index) {
  cl_Dynasty* dynasty = sim.GetDynasty();
  if (!dynasty || dynasty->CreditGetRunningCount() >= dynasty->GetMaxCredits()) return nullptr;
  kernel::cl_CoreNode* offers = _GetCreditOffers(sim, false);
  return offers ? yarvo::DynamicCast<cl_Credit>(offers->GetChildAt(index)) : nullptr;
}

bool cl_CreditHolder::Take(cl_Sim& sim, int index) {
  cl_Dynasty* dynasty = sim.GetDynasty();
  kernel::cl_CoreNode* offers = _GetCreditOffers(sim, false);
  auto* credit = offers && dynasty ? yarvo::DynamicCast<cl_Credit>(offers->GetChildAt(index)) : nullptr;
  return credit && dynasty->CreditStart(credit);
}

}  // namespace yarvo::orvelgameobjects
