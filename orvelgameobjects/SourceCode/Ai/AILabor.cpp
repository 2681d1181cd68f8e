#include "orvelgameobjects/AILabor.h"

#include <vector>

#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_AILabor, playcore::cl_SimObject, 0)

float cl_AILabor::GetSellFactor(std::array<uint8_t, 15> const& settings) {
  if (settings[0] == 0 || settings[4] == 0) return 1.0f;
  switch (settings[6]) {
    case 0: return 0.5f;
    case 1: return 0.75f;
    case 2: return 1.0f;
    case 3: return 1.25f;
    case 4: return 1.5f;
    default: return 0.0f;
  }
}

cl_Sim* cl_AILabor::HireWorker(cl_OrvelObject* employer, cl_Settlement* settlement, int profession, bool payHandsel,
                               playcore::cl_Measure* measure, kernel::cl_String& reason) {
  return HireFromTown(employer, settlement, profession, payHandsel, measure, reason);
}

cl_Sim* cl_AILabor::HireFromTown(cl_OrvelObject* employer, cl_Settlement* settlement, int profession,
                                 bool payHandsel, playcore::cl_Measure* measure, kernel::cl_String& reason) {
  std::vector<cl_OrvelObject*> candidates;
  cl_Sim* sim = settlement ? settlement->FindWorker(employer, profession, 1, &candidates) : nullptr;
  if (!sim) {
    reason = "NoWorker";
    return nullptr;
  }
  char const* refusal = sim->Hire(employer, profession, payHandsel, measure);
  reason = refusal ? refusal : "";
  return sim;
}

}  // namespace yarvo::orvelgameobjects
