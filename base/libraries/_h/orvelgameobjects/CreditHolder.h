// A bank's credit offers, kept per sim: the bank building's child "CreditHolder", whose children
// are the offer nodes "CO_<sim ID>" with the offers at their indices (the generated ones at 0 to
// 2). An offer lapses at its end time; a sim's dynasty takes one into its credits.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_Credit;
class cl_OrvelTime;
class cl_OrvelWorld;
class cl_Sim;

class cl_CreditHolder : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The highest index a script may put an offer at: the offer node grows to it.
  static constexpr int kMaxOfferIndex = 63;

  char const* NameOfClass() const override { return "cl_CreditHolder"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Drops the sim's lapsed offers and fills its empty slots 0 to 2 with offers of types 0 to 2,
  // each lapsing some hours from now. False without the sim's dynasty or world, or when the
  // dynasty runs all the credits it may.
  bool GenerateOffers(cl_Sim& sim);
  // The sim's offer node, or its offer at the index; null without dynasty, when the dynasty runs
  // all the credits it may, or when there is none.
  kernel::cl_CoreNode* GetCreditOffers(cl_Sim& sim);
  cl_Credit* GetCreditOffers(cl_Sim& sim, int index);
  // A script's offer at the index, replacing what stood there. False for a negative argument, an
  // index above kMaxOfferIndex, or without world or dynasty.
  bool SetCreditOffer(cl_Sim& sim, int index, int sum, int interest, int runtime);
  // The sim's dynasty takes the offer at the index; false without dynasty, offer or free slot.
  bool Take(cl_Sim& sim, int index);
  // Drops lapsed offers, and the offer nodes left empty.
  void PingHour(cl_OrvelWorld* world);

 private:
  // The sim's offer node, made when missing and `create`.
  kernel::cl_CoreNode* _GetCreditOffers(cl_Sim& sim, bool create);
  bool _GenerateOffers(cl_Sim& sim, kernel::cl_CoreNode& offers);
  // Empties the slots whose offer lapsed before `now`; the number of offers left.
  int CheckOffer(cl_OrvelTime const& now, kernel::cl_CoreNode& offers);
};

}  // namespace yarvo::orvelgameobjects
