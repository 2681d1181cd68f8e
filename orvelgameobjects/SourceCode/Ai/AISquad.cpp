#include "orvelgameobjects/AISquad.h"

#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/SimWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AISquad, playcore::cl_MeasureSimObject, 2)

cl_AISquad::cl_AISquad() = default;
cl_AISquad::~cl_AISquad() = default;

bool cl_AISquad::Run(int measureID, kernel::cl_CoreNode* /*target*/, int /*value*/, char const* leaderBehavior,
                     char const* memberBehavior) {
  if (measureID == -1) return false;
  m_LeaderBehavior = leaderBehavior ? leaderBehavior : "";
  m_MemberBehavior = memberBehavior ? memberBehavior : "";
  return true;
}

bool cl_AISquad::AddRandomMember(int place, int32_t profession) {
  if (m_eState == SQUAD_SHUTDOWN) return false;
  auto found = m_Places.find(place);
  if (found != m_Places.end()) {
    if (found->second.m_Profession == profession) return true;
    if (cl_OrvelObject* member = found->second.m_wpMember.Get()) {
      if (place == 0) {
        Shutdown();
        return false;
      }
      member->SquadSet(nullptr);
    }
  }
  m_Places[place].m_Profession = profession;
  m_eState = SQUAD_INITIALISING;
  return true;
}

bool cl_AISquad::AddMember(int place, cl_OrvelObject* object) {
  if (!object || m_eState == SQUAD_SHUTDOWN) return false;
  if (place == -1) {
    auto* sim = yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(object));
    place = IsNeeded(sim);
    if (place < 0) {
      place = static_cast<int>(m_Places.size());
      AddRandomMember(place, sim ? sim->GetProfession() : 0);
    }
  }
  m_Places[place].m_wpMember = object;
  object->SquadSet(this);
  return true;
}

int cl_AISquad::IsNeeded(cl_Sim* sim) {
  if (sim) {
    for (auto const& [place, member] : m_Places) {
      if (member.m_wpMember.Get() == static_cast<cl_OrvelObject*>(sim)) return place;
    }
  }
  for (auto const& [place, member] : m_Places) {
    if (member.m_wpMember.Get()) continue;
    if (!sim || member.m_Profession == sim->GetProfession()) return place;
  }
  return -1;
}

void cl_AISquad::RemoveMember(cl_OrvelObject& member) {
  for (auto& [place, entry] : m_Places) {
    if (entry.m_wpMember.Get() != &member) continue;
    entry.m_wpMember = nullptr;
    entry.m_bReady = false;
  }
}

void cl_AISquad::Shutdown() {
  if (m_eState == SQUAD_SHUTDOWN) return;
  m_eState = SQUAD_SHUTDOWN;
  cl_SmartPointer<cl_AISquad> keep = this;
  std::map<int32_t, t_SquadMember> places;
  places.swap(m_Places);
  for (auto& [place, entry] : places) {
    cl_OrvelObject* member = entry.m_wpMember.Get();
    if (member && member->SquadGet() == this) member->SquadSet(nullptr);
  }
  if (playcore::cl_SimWorld* world = GetWorld()) world->DetachObject(*this);
}

cl_OrvelObject* cl_AISquad::GetMember(int place) const {
  auto found = m_Places.find(place);
  return found == m_Places.end() ? nullptr : found->second.m_wpMember.Get();
}

}  // namespace yarvo::orvelgameobjects
