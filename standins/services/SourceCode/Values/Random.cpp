/*
 * Holds two generators: cl_Random, whose 64-bit state can be saved and restored, and cl_LocalRand,
 * which keeps a separate state for each thread. A test seed reaches the threads through a
 * generation counter that Local() checks before handing out the state.
 */
#include "services/Random.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "kernel/DataStream.h"

namespace yarvo::services {

void cl_Random::Seed(uint32_t seed) {
  m_State = 0;
  Next();
  m_State += seed;
  Next();
}

void cl_Random::Save(kernel::i_DataStream& stream) const {
  // Low half first, then high; Load relies on this order.
  stream << static_cast<int>(static_cast<uint32_t>(m_State));
  stream << static_cast<int>(static_cast<uint32_t>(m_State >> 32));
}

bool cl_Random::Load(kernel::i_DataStream& stream) {
  int start = stream.Tell();
  int low = 0, high = 0;
  stream >> low >> high;
  if (stream.Tell() != start + 8) {
    // A truncated record leaves m_State untouched and the stream back at its start.
    stream.Seek(start);
    return false;
  }
  // The casts through uint32_t prevent sign extension: a low half read as -1 would otherwise set
  // the upper 32 bits too.
  m_State = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
  return true;
}

// ---- cl_LocalRand ----

namespace {

// SetSeedForTests raises the generation; each thread's generator notices it on its next draw.
std::atomic<uint32_t> g_TestGeneration{0};
std::atomic<uint32_t> g_TestSeed{1};

struct st_LocalState {
  uint32_t m_State = 1;
  uint32_t m_Generation = 0;
};
thread_local st_LocalState t_Local;

st_LocalState& Local() {
  uint32_t generation = g_TestGeneration.load(std::memory_order_acquire);
  if (t_Local.m_Generation != generation) {
    t_Local.m_Generation = generation;
    t_Local.m_State = g_TestSeed.load(std::memory_order_relaxed);
  }
  return t_Local;
}

}  // namespace

int cl_LocalRand::Rand() {
  st_LocalState& local = Local();
  // From state 1 this gives 2745024, and shifting right by 16 returns 41. Results lie in 0 to
  // 32767.
  local.m_State = local.m_State * 214013u + 2531011u;
  return static_cast<int>((local.m_State >> 16) & 0x7FFF);
}

// Going through Local() first takes up a pending test generation, which would otherwise overwrite
// this seed at the next draw.
void cl_LocalRand::Srand(uint32_t seed) { Local().m_State = seed; }

void cl_LocalRand::SetSeedForTests(uint32_t seed) {
  g_TestSeed.store(seed, std::memory_order_relaxed);
  // The release increment follows the seed store, so a thread that sees the new generation also
  // sees its seed.
  g_TestGeneration.fetch_add(1, std::memory_order_release);
}

}  // namespace yarvo::services
