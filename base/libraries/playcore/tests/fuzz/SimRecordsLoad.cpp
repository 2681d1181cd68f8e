// The records that savegames carry inside a world: measures with their alias holders and run
// contexts, tasks, state machines and the world's message router, animations and path sessions.
// The world's seeds hold none of them, so here each is a stream's root of its own. Any bytes
// must end in a loaded record or a refused load, never in a crash, a hang, a huge allocation or
// a leak; a record that loaded saves again.
//
// Seeds (corpus/SimRecordsLoad/) are saves of one record of each class under two option sets;
// they are made by this file built with -DORVELII_FUZZ_WRITE_SEEDS as a program taking the
// folder.
#include "SimFuzz.h"
#include "kernel/ClassRegistrar.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Animation.h"
#include "playcore/Measure.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSession.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/StateMachine.h"
#include "playcore/StateMachineMsgRouter.h"
#include "playcore/Task.h"

namespace simfuzz {

// A state machine of the game's kind: the records are the base's.
class cl_FuzzStateMachine : public i_StateMachine {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_FuzzStateMachine"; }
  char const* NameOfBaseClass() const override { return "i_StateMachine"; }
  bool States(StateMachineEvent, cl_StateMachineMsgObject*, int) override { return false; }
};
YARVO_IMPLEMENT_CLASS(cl_FuzzStateMachine, i_StateMachine, 0)

}  // namespace simfuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return simfuzz::LoadRoots<yarvo::kernel::cl_Serializeable>(
      data, size, [](yarvo::kernel::cl_Serializeable& root) {
        if (auto* world = yarvo::DynamicCast<yarvo::playcore::cl_SimWorld>(&root)) world->Exit();
      });
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  using namespace yarvo::playcore;
  using yarvo::cl_SmartPointer;
  std::vector<std::pair<std::string, cl_SmartPointer<yarvo::kernel::cl_Serializeable>>> records;

  cl_SmartPointer<cl_AliasDataHolder> holder = new cl_AliasDataHolder();
  holder->SetDataString("Name", "Anna");
  holder->SetDataFloat("Speed", 1.5f);
  records.emplace_back("alias-holder", holder.Get());

  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  measure->SetInterruptValue(3);
  measure->SetTargetFlag("Sim");
  measure->SetDataString("Goal", "Market");
  measure->SetDataHolder(holder);
  records.emplace_back("measure", measure.Get());

  records.emplace_back("run-context", new cl_ScriptRunContext(nullptr, holder, measure));
  records.emplace_back("task", new i_Task());
  cl_SmartPointer<simfuzz::cl_FuzzStateMachine> machine = new simfuzz::cl_FuzzStateMachine();
  machine->SetState(2);
  records.emplace_back("state-machine", machine.Get());
  records.emplace_back("router", new cl_StateMachineMsgRouter());
  records.emplace_back("animation", new cl_Animation());
  records.emplace_back("path-session", new cl_PathSession());

  for (auto& [name, record] : records) {
    for (unsigned options : {0u, 3u}) {
      yarvo::kernel::cl_SerializeStream out;
      out.SetSerializeFlags(options);
      out.AddSerializeable(*record);
      yarvo::services::cl_MemStream memory;
      if (!out.Save(memory)) continue;
      std::ofstream(std::string(argv[1]) + "/" + name + "-" + std::to_string(options),
                    std::ios::binary)
          .write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
    }
  }
  return 0;
}
#endif
