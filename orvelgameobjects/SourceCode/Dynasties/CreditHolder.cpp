/*
 * Keeps the credit offers made to sims until one is taken or lapses. Offers for a sim sit as
 * children of a node named after the sim's ID, and the child index is the number by which an offer
 * is asked for and taken. Generated offers fill the free slots among the first three, while a
 * scripted offer replaces whatever its slot holds. The hourly ping drops lapsed offers and then
 * nodes left without one. Taking an offer hands it to the sim's dynasty, which pays out the sum
 * and keeps the running credit.
 */
#include "orvelgameobjects/CreditHolder.h"

#include <string>

#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CreditHolder, kernel::cl_CoreNode, 1)

namespace {

constexpr int kGeneratedOffers = 3;
constexpr char const* kSyncFile = "SourceCode\\SimObjects\\CreditHolder";

// An offer lapses some whole hours from now, drawn from the world's generator.
cl_OrvelTime LapseTime(cl_OrvelWorld& world) {
  cl_OrvelTime lapse = world.GetTime();
  // The hours are added to a copy of the world's time, so the clock itself stays as it is.
  lapse.AddHours(world.WorldRand(1, 9, kSyncFile, __LINE__));
  return lapse;
}

// The limit comes from the dynasty's title: at titles 0 and 1 it is 0, so 0 < 0 fails and no
// offers are generated or shown.
bool MayTakeMore(cl_Dynasty const& dynasty) {
  return dynasty.CreditGetRunningCount() < dynasty.GetMaxCredits();
}

}  // namespace

kernel::cl_CoreNode* cl_CreditHolder::_GetCreditOffers(cl_Sim& sim, bool create) {
  std::string const name = "CO_" + std::to_string(SimObject(&sim)->GetID());
  kernel::cl_CoreNode* node = FindChild(name.c_str());
  if (node || !create) return node;
  cl_SmartPointer<kernel::cl_CoreNode> offers = new kernel::cl_CoreNode();
  offers->SetName(name.c_str());
  // The node has to join the children before the return: the local smart pointer lets go of it
  // there.
  AddChild(*offers);
  return offers;
}

bool cl_CreditHolder::GenerateOffers(cl_Sim& sim) {
  cl_Dynasty* dynasty = SimObject(&sim)->GetDynasty();
  if (!dynasty || !MayTakeMore(*dynasty)) return false;
  kernel::cl_CoreNode* offers = _GetCreditOffers(sim, true);
  cl_OrvelWorld* world = SimObject(&sim)->GetOrvelWorld();
  if (!offers || !world) return false;
  // Lapsed offers go first, because the generator below fills only slots that hold no credit.
  // Offers still open keep their terms and lapse time.
  CheckOffer(world->GetTime(), *offers);
  return _GenerateOffers(sim, *offers);
}

bool cl_CreditHolder::_GenerateOffers(cl_Sim& sim, kernel::cl_CoreNode& offers) {
  cl_OrvelWorld* world = SimObject(&sim)->GetOrvelWorld();
  if (!world) return false;
  // In index order: every peer draws the lapse times in the same sequence.
  for (int index = 0; index < kGeneratedOffers; ++index) {
    if (yarvo::DynamicCast<cl_Credit>(offers.GetChildAt(index))) continue;
    cl_SmartPointer<cl_Credit> credit = new cl_Credit();
    if (!credit->Init(static_cast<en_CreditType>(index), sim)) return false;
    // A capital of nothing or less would make an offer that costs money when taken: none at all.
    if (credit->GetSum() < 1) continue;
    credit->SetEndTime(LapseTime(*world));
    offers.SetChildAt(credit, index);
  }
  return true;
}

// Answers null once the limit is reached, even if offers are still stored.
kernel::cl_CoreNode* cl_CreditHolder::GetCreditOffers(cl_Sim& sim) {
  cl_Dynasty* dynasty = SimObject(&sim)->GetDynasty();
  if (!dynasty || !MayTakeMore(*dynasty)) return nullptr;
  return _GetCreditOffers(sim, false);
}

cl_Credit* cl_CreditHolder::GetCreditOffers(cl_Sim& sim, int index) {
  kernel::cl_CoreNode* offers = GetCreditOffers(sim);
  return offers && index >= 0 ? yarvo::DynamicCast<cl_Credit>(offers->GetChildAt(index)) : nullptr;
}

bool cl_CreditHolder::SetCreditOffer(cl_Sim& sim, int index, int sum, int interest, int runtime) {
  // A sum of 0 passes here, while a generated offer needs at least 1.
  if (index < 0 || index > kMaxOfferIndex || sum < 0 || interest < 0 || runtime < 0) return false;
  cl_OrvelWorld* world = SimObject(&sim)->GetOrvelWorld();
  if (!world || !SimObject(&sim)->GetDynasty()) return false;
  kernel::cl_CoreNode* offers = _GetCreditOffers(sim, true);
  if (!offers) return false;
  cl_SmartPointer<cl_Credit> credit = new cl_Credit();
  credit->Init(sim, sum, interest, runtime);
  credit->SetEndTime(LapseTime(*world));
  offers->SetChildAt(credit, index);
  return true;
}

// The title's limit is not asked here; CreditStart applies it when it looks for a free slot.
bool cl_CreditHolder::Take(cl_Sim& sim, int index) {
  cl_Dynasty* dynasty = SimObject(&sim)->GetDynasty();
  kernel::cl_CoreNode* offers = dynasty ? _GetCreditOffers(sim, false) : nullptr;
  cl_Credit* credit =
      offers && index >= 0 ? yarvo::DynamicCast<cl_Credit>(offers->GetChildAt(index)) : nullptr;
  // The dynasty's credits take the credit out of the offer node.
  return credit && dynasty->CreditStart(credit);
}

int cl_CreditHolder::CheckOffer(cl_OrvelTime const& now, kernel::cl_CoreNode& offers) {
  int left = 0;
  for (int index = 0; index < offers.GetChildCnt(); ++index) {
    auto* credit = yarvo::DynamicCast<cl_Credit>(offers.GetChildAt(index));
    if (!credit) continue;
    // An offer that ends exactly now still counts: one ending at 14:00 survives a check at 14:00
    // and goes at the next later one.
    if (credit->GetEndTime() < now) {
      // Emptying the last slot trims the list: the loop's bound follows it.
      offers.SetChildAt(nullptr, index);
    } else {
      ++left;
    }
  }
  return left;
}

void cl_CreditHolder::PingHour(cl_OrvelWorld* world) {
  if (!world) return;
  for (int index = 0; index < GetChildCnt(); ++index) {
    kernel::cl_CoreNode* offers = GetChildAt(index);
    // Emptied slots can remain between used ones, hence the null test.
    if (offers && CheckOffer(world->GetTime(), *offers) == 0) SetChildAt(nullptr, index);
  }
}

}  // namespace yarvo::orvelgameobjects
