// Polls as a savegame holds them (elections and re-elections with their voters, results, vote
// matrix and fixed votes) and the event command as a peer sends it and a savegame holds it. The
// first byte chooses: bits 0 and 1 the form (0 poll savegame, 1 command network form, 2 command
// savegame), bit 2 the version (0 or 1) a command record is read as where the stream names none.
// Any bytes must load or fail whole without crashing or allocating what they cannot hold; a
// loaded poll counts its votes, takes every kind of command, runs out and saves again; a command
// read whole travels again in the bytes it came in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PollController.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_PollController& poll, uint8_t choice) {
  (void)poll.GetWinner();
  for (int type = 1; type <= 4; ++type) {
    yarvo::cl_SmartPointer<cl_EventCommand> command = new cl_EventCommand();
    command->SetType(type);
    command->SetValueInt("TargetID", poll.GetVoter(0) ? poll.GetVoter(0)->simID : 0);
    command->SetValueInt("InitiatorID", poll.GetParticipant(0));
    command->SetValueInt("VoterID", choice % 40 - 4);
    command->SetValueInt("ResultID", choice % 5);
    poll.ProcessCommand(*command);
  }
  for (int v = -1; v <= poll.GetVoterCnt(); ++v)
    for (int r = -1; r <= poll.GetResultCnt(); ++r)
      (void)poll.GetVoteValue(static_cast<unsigned>(v), static_cast<unsigned>(r));
  poll.ProcessPhysicsEvent(0.0f, 30.0f);
  (void)poll.GetWinner();
  if (poll.GetFinished()) poll.EndEvent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  uint8_t const choice = data[0];
  int const form = choice & 3;
  if (form == 1) {
    yarvo::cl_SmartPointer<cl_EventCommand> command = new cl_EventCommand();
    gamefuzz::NetRoundTrip(*command, data + 1, size - 1);
    return 0;
  }
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  if (form == 2) {
    std::vector<gamefuzz::ReadAs> const versions = {{cl_EventCommand::m_cs, (choice >> 2) & 1u}};
    gamefuzz::LoadEachAndSave<cl_EventCommand>(
        data + 1, size - 1, versions, cl_OrvelWorld::SavegameClasses(),
        [](cl_EventCommand& command) { (void)command.GetActingSimID(); });
  } else {
    gamefuzz::LoadEachAndSave<cl_PollController>(
        data + 1, size - 1, {}, cl_OrvelWorld::SavegameClasses(),
        [choice](cl_PollController& poll) { Exercise(poll, choice); });
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
