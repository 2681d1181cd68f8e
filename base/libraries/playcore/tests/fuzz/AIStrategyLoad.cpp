// A dynasty's strategy in a savegame: two weight tables of a size, a count of free entries and
// 8-byte entries each. Any bytes must end in a loaded strategy or a refused record, never in a
// crash, a huge allocation or a leak. A loaded strategy saves again and keeps its word: each
// table's count of free entries is 0 or the number of its free entries.
#include "SimFuzz.h"
#include "playcore/AIStrategy.h"

namespace {

void Check(yarvo::playcore::cl_StrategyWeights const& table) {
  int free = 0;
  for (int i = 0; i < table.GetSize(); ++i) free += table.IsFixed(i) ? 0 : 1;
  if (table.GetSizeNonFixed() != 0 && table.GetSizeNonFixed() != free) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return simfuzz::LoadRoots<yarvo::playcore::cl_AIStrategy>(
      data, size, [](yarvo::playcore::cl_AIStrategy& strategy) {
        Check(strategy.GetMain());
        Check(strategy.Get());
        // Impacts on whatever loaded stay inside the tables.
        strategy.Impact(yarvo::playcore::en_StrategyValue(1), 0.5f);
        strategy.Impact(yarvo::playcore::en_StrategyValue(-1), 0.5f);
      });
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
int main(int argc, char** argv) {
  using namespace simfuzz;
  if (argc < 2) return 1;
  cl_SmartPointer<cl_AIStrategy> strategy = new cl_AIStrategy();
  strategy->Init(nullptr);
  strategy->GetMain().Modify(1, 0.4f, nullptr);
  strategy->Impact(yarvo::playcore::en_StrategyValue(2), 0.3f);
  simfuzz::WriteSeeds(*strategy, argv[1]);
  return 0;
}
#endif
