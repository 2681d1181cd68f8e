// Squads as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the squad's record is read as when the stream names none, the rest is the
// stream. Any bytes must load or fail without crashing or allocating what the bytes cannot hold;
// a record that fails leaves the squad's own members as they were, and what loaded answers and
// saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "orvelgameobjects/AISquad.h"
#include "playcore/Position.h"

using namespace yarvo::orvelgameobjects;

namespace {

// A loaded squad answers what the scripts and the dynasties ask of it.
void Exercise(cl_AISquad& squad) {
  (void)squad.GetMemberCount(true);
  (void)squad.GetVacantPlace();
  (void)squad.IsReady();
  (void)squad.IsNeeded(nullptr);
  (void)squad.GetLeaderID();
  for (auto const& [place, entry] : squad.GetPlaces()) (void)squad.GetProfession(place);
  (void)squad.GetMeetingPlace();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return gamefuzz::LoadGameRecord<cl_AISquad>(
      data, size, cl_AISquad::m_cs, cl_AISquad::m_cs.m_ClassVersion + 1,
      {{&cl_AISquad::m_cs, false}, {&yarvo::playcore::cl_Position::m_cs, true}},
      [](cl_AISquad& squad) { squad.AddRandomMember(0, 0); },
      [](cl_AISquad& squad) {
        return squad.GetState() == SQUAD_INITIALISING && squad.GetPlaces().size() == 1 &&
               squad.GetLeaderBehavior().IsEmpty();
      },
      Exercise);
}
