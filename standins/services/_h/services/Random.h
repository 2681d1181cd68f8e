// Random numbers. cl_Random is the world's seeded generator: every peer draws the same
// sequence, so its algorithm, its ranges and "one call draws at most once" are part of the
// lockstep contract and of savegames. cl_LocalRand is for presentation only (sounds, pictures,
// ambient extras) and never touches the simulation.
#pragma once

#include <cstdint>

namespace yarvo::kernel {
class i_DataStream;
}

namespace yarvo::services {

// PCG32 (XSH-RR) with a fixed increment.
class cl_Random {
 public:
  cl_Random() = default;
  explicit cl_Random(uint32_t seed) { Seed(seed); }

  void Seed(uint32_t seed);
  // The high 32 bits of the state, without drawing.
  uint32_t GetSeed() const { return static_cast<uint32_t>(m_State >> 32); }
  uint32_t Next();

  // [0, n) from exactly one draw; n <= 0 gives 0 without drawing.
  int Rand(int n);
  // [0, x) from exactly one draw; x <= 0, NaN or infinite gives 0 without drawing.
  float Randf(float x);

  uint64_t GetState() const { return m_State; }
  void SetState(uint64_t state) { m_State = state; }

  // The state as int32 low word, then int32 high word.
  void Save(kernel::i_DataStream& stream) const;
  // False (state unchanged) when the stream is short.
  bool Load(kernel::i_DataStream& stream);

 private:
  uint64_t m_State = 0;
};

// A 15-bit linear congruential generator per thread (state * 214013 + 2531011, result bits
// 16..30), so formulas written for RAND_MAX 32767 hold. Each thread starts from seed 1.
class cl_LocalRand {
 public:
  static constexpr int ms_RandMax = 32767;

  // 0..32767 from the calling thread's generator.
  static int Rand();
  // Reseeds the calling thread's generator.
  static void Srand(uint32_t seed);
  // Reseeds the generators of all threads, as each next draws, so tests see fixed values.
  static void SetSeedForTests(uint32_t seed);
};

}  // namespace yarvo::services
