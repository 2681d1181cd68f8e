// A town's citizens: the people of its worker houses, counted every hour and offered to employers.
#include <vector>

#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char kCitizenNode[] = "CitizenNode";
// Citizens under this impact are not offered for work.
constexpr uint32_t kNoWorkImpact = 310;

// Free to be hired: nobody's employee, no dynasty of its own, alive.
bool IsFreeCitizen(cl_Sim const& sim) {
  // A dynasty or workplace id of 0 or below counts as none, and an impact of exactly 0 still
  // leaves the sim free.
  return !sim.IsDynastySim() && sim.GetDynastyId() <= 0 && sim.GetWorkingPlaceId() <= 0 && !sim.GetState(STATE_DEAD) &&
         !sim.GetState(STATE_DYING) && sim.GetImpact(kNoWorkImpact) <= 0.0f;
}

}  // namespace

// Makes the node on first need. Code that only reads or removes citizens uses FindChild instead,
// so asking a town without citizens leaves it unchanged.
kernel::cl_CoreNode* cl_Settlement::GetCitizenNode() {
  if (kernel::cl_CoreNode* node = FindChild(kCitizenNode)) return node;
  cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode();
  node->SetName(kCitizenNode);
  AddChild(*node);
  return node;
}

void cl_Settlement::AddCitizen(cl_Sim* sim) {
  // A trading post's people are foreign merchants, never citizens.
  if (!sim || IsKontor()) return;
  kernel::cl_CoreNode* citizens = GetCitizenNode();
  // The link check keeps a sim from being listed twice, which would make it count double and be
  // offered twice.
  if (!citizens->IsLink(*sim)) citizens->AddLink(*sim);
}

bool cl_Settlement::RemoveCitizen(cl_Sim* sim) {
  kernel::cl_CoreNode* citizens = sim ? FindChild(kCitizenNode) : nullptr;
  if (!citizens || !citizens->IsLink(*sim)) return false;
  return citizens->RemoveLink(*sim);
}

int cl_Settlement::GetRealCitizenCount() {
  kernel::cl_CoreNode* citizens = FindChild(kCitizenNode);
  int count = 0;
  for (int i = 0; citizens && i < citizens->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
    // Only dead sims are left out: a dying one still counts here, although IsFreeCitizen no longer
    // offers it for work.
    if (sim && !sim->GetState(STATE_DEAD)) ++count;
  }
  return count;
}

// Sorts the free citizens into three groups: the wanted profession, no profession (0), and another
// one. Without a list it returns the first sim of the best group that has any. With a list it
// fills that from a single group and returns its first entry; a count of 0 or less sets no limit.
cl_Sim* cl_Settlement::FindWorker(cl_OrvelObject* /*employer*/, int profession, int count,
                                  std::vector<cl_OrvelObject*>* out) {
  kernel::cl_CoreNode* citizens = FindChild(kCitizenNode);
  std::vector<cl_Sim*> groups[3];
  for (int i = 0; citizens && i < citizens->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
    if (!sim || !IsFreeCitizen(*sim)) continue;
    int const own = sim->GetProfession();
    size_t const group = own == profession ? 0 : own == 0 ? 1 : 2;
    groups[group].push_back(sim);
    if (group == 0 && out) {
      out->push_back(sim);
      // Enough sims of the wanted profession end the search early, before the remaining citizens
      // are looked at.
      if (count > 0 && static_cast<int>(out->size()) >= count) return yarvo::DynamicCast<cl_Sim>(out->front());
    }
  }
  for (size_t group = 0; group < 3; ++group) {
    if (!out) {
      if (!groups[group].empty()) return groups[group].front();
      continue;
    }
    // Groups are not mixed: with profession 5, count 3 and citizens of professions 0, 5, 5 and 7,
    // the list keeps the two fives and is not topped up.
    if (!out->empty()) break;
    for (cl_Sim* sim : groups[group]) {
      out->push_back(sim);
      if (count > 0 && static_cast<int>(out->size()) >= count) break;
    }
  }
  return out && !out->empty() ? yarvo::DynamicCast<cl_Sim>(out->front()) : nullptr;
}

}  // namespace yarvo::orvelgameobjects
