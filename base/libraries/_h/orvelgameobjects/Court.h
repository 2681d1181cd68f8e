// A town's court: the cases brought before it and their hearings. The world set-up makes one per
// town by class name and hands it to the settlement, which checks its cases every five minutes.
// So far it holds no cases; the politics of the towns complete it in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Court : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Court();
  ~cl_Court() override;
  char const* NameOfClass() const override { return "cl_Court"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // The five-minute check of the cases, called by the settlement the court serves.
  virtual void ProcessCases() {}
};

}  // namespace yarvo::orvelgameobjects
