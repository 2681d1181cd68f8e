// Courts as a savegame holds them (their case slots, the cases with judges, evidence and trial
// time, and the running trials, polls of the judges) and the accusation command as a peer sends
// it and a savegame holds it. The first byte chooses: bits 0 and 1 the form (0 court savegame,
// 1 command network form, 2 command savegame), bit 2 the version (0 or 1) a command record is
// read as where the stream names none. Any bytes must load or fail whole without crashing or
// allocating what they cannot hold; a loaded court checks its cases and a loaded trial counts its
// votes, runs out and ends, and all save again; a command read whole travels again in the bytes
// it came in.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/CourtCase.h"
#include "orvelgameobjects/CourtCommand.h"
#include "orvelgameobjects/OrvelWorld.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(yarvo::kernel::cl_Serializeable& object) {
  if (auto* court = yarvo::DynamicCast<cl_Court>(&object)) {
    (void)court->GetSettlement();
    for (int slot = -1; slot <= court->GetCaseSlotCnt(); ++slot) {
      if (cl_CourtCase* courtCase = court->GetCase(slot)) (void)courtCase->GetController();
    }
    court->ProcessCases();
  } else if (auto* trial = yarvo::DynamicCast<cl_CourtCaseController>(&object)) {
    (void)trial->GetCourt();
    (void)trial->GetCourtCase();
    int const winner = trial->GetWinner();
    (void)trial->GetResult(winner);
    trial->ProcessPhysicsEvent(0.0f, 30.0f);
    if (trial->GetFinished()) trial->EndEvent();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  uint8_t const choice = data[0];
  int const form = choice & 3;
  if (form == 1) {
    yarvo::cl_SmartPointer<cl_CourtCommand> command = new cl_CourtCommand();
    gamefuzz::NetRoundTrip(*command, data + 1, size - 1);
    return 0;
  }
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  if (form == 2) {
    std::vector<gamefuzz::ReadAs> const versions = {{cl_CourtCommand::m_cs, (choice >> 2) & 1u}};
    gamefuzz::LoadEachAndSave<cl_CourtCommand>(
        data + 1, size - 1, versions, cl_OrvelWorld::SavegameClasses(),
        [](cl_CourtCommand& command) { (void)command.GetActingSimID(); });
  } else {
    gamefuzz::LoadEachAndSave<yarvo::kernel::cl_Serializeable>(
        data + 1, size - 1, {}, cl_OrvelWorld::SavegameClasses(), Exercise);
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
