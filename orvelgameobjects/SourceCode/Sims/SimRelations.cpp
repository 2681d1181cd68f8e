// What a sim's character asks of it: spouse, liaison, children and working place, held by ID;
// the marriage, the liaison and the employer set them.
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

namespace {
// -1 stands for nobody. An ID that belongs to something other than a sim gives null through the
// cast.
cl_Sim* SimByID(cl_Sim const& self, int id) {
  cl_OrvelWorld* world = self.GetOrvelWorld();
  if (!world || id == -1) return nullptr;
  return yarvo::DynamicCast<cl_Sim>(world->GetOrvelObjectByID(id));
}
}  // namespace

// These four look the sim up on each call and leave the stored ID alone when nothing is found.
cl_Sim* cl_Sim::GetSpouse() { return SimByID(*this, m_SpouseID); }
cl_Sim* cl_Sim::GetLiaisonSim() { return SimByID(*this, m_LiaisonSimID); }
cl_Sim* cl_Sim::FamilyGetFather() { return SimByID(*this, m_FatherID); }
cl_Sim* cl_Sim::FamilyGetMother() { return SimByID(*this, m_MotherID); }

// Null can mean a bad index or a child the world no longer finds, so a loop over the children has
// to test each one.
cl_Sim* cl_Sim::FamilyGetChild(int index) {
  if (index < 0 || index >= FamilyGetChildCount()) return nullptr;
  return SimByID(*this, m_Children[static_cast<size_t>(index)]);
}

// From place 12 to 30: 12 fires the sim, the ID becomes -1, 30 hires it, and only then the ID is
// 30. A direct change like this leaves the working day and its appointments alone.
void cl_Sim::SetWorkingPlace(cl_OrvelObject* place) {
  int const id = place ? place->GetID() : -1;
  if (id == m_WorkingPlaceID) return;
  cl_OrvelWorld* world = GetOrvelWorld();
  if (cl_OrvelObject* old =
          world && m_WorkingPlaceID != -1 ? world->GetOrvelObjectByID(m_WorkingPlaceID) : nullptr) {
    old->FireWorker(this);
  }
  m_WorkingPlaceID = -1;
  if (place) {
    place->HireWorker(this);
    m_WorkingPlaceID = id;
    return;
  }
  // Without a workplace the working day ends and its appointments go.
  WorkingTime(false, false);
  if (cl_SimSchedule* schedule = world ? world->GetSchedule() : nullptr) {
    schedule->RemoveEventsByName(this, "GOTO_WORK");
    schedule->RemoveEventsByName(this, "CLOSING_TIME");
  }
}

// The current place goes before the employer. An ID that finds nothing is set to -1 on the way, so
// this getter can change the sim.
cl_OrvelObject* cl_Sim::GetWorkingPlace() {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) return nullptr;
  if (m_CurrentWorkingPlaceID > 0) {
    if (cl_OrvelObject* current = world->GetOrvelObjectByID(m_CurrentWorkingPlaceID))
      return current;
    m_CurrentWorkingPlaceID = -1;
  }
  // A dynasty sim has no employer to fall back on; only a current place counts for it.
  if (IsDynastySim() || m_WorkingPlaceID == -1) return nullptr;
  cl_OrvelObject* employer = world->GetOrvelObjectByID(m_WorkingPlaceID);
  if (!employer) m_WorkingPlaceID = -1;
  return employer;
}

}  // namespace yarvo::orvelgameobjects
