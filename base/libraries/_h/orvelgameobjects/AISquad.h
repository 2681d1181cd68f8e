// A squad: characters gathered for one joint action of a measure, each on a numbered place that
// asks for a profession. The object that leads it makes it; its members hold it (SquadGet). So
// far the interface the game objects and dynasties call; the computer players complete it in
// place.
#pragma once

#include "playcore/MeasureSimObject.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
class cl_Sim;

class cl_AISquad : public playcore::cl_MeasureSimObject {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "cl_AISquad"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureSimObject"; }

  // The priority of the place the sim holds, else of the first free place for its profession;
  // negative when the squad does not need it.
  virtual int IsNeeded(cl_Sim* sim) = 0;
  // The member leaves its place; the squad goes on without it.
  virtual void RemoveMember(cl_OrvelObject& member) = 0;
};

}  // namespace yarvo::orvelgameobjects
