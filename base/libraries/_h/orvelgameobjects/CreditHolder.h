// A bank's credit offers, kept per sim: the bank building's child "CreditHolder", whose children
// are the offer nodes "CO_<sim ID>" with the offers at slots 0 to 2. A sim's dynasty takes an
// offer into its credits. So far offers do not lapse; the bank credits complete it in place.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_Credit;
class cl_Sim;

class cl_CreditHolder : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CreditHolder"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Fills the sim's empty offer slots 0 to 2 with offers of types 0 to 2. False without the
  // sim's dynasty or world, or when the dynasty runs all the credits it may.
  bool GenerateOffers(cl_Sim& sim);
  // The sim's offer at the index; null when there is none.
  cl_Credit* GetCreditOffers(cl_Sim& sim, int index);
  // The sim's dynasty takes the offer at the index; false without dynasty, offer or free slot.
  bool Take(cl_Sim& sim, int index);

 private:
  // The sim's offer node, made when missing and `create`.
  kernel::cl_CoreNode* _GetCreditOffers(cl_Sim& sim, bool create);
};

}  // namespace yarvo::orvelgameobjects
