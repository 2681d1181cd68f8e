// Random numbers. cl_Random is the world's seeded generator: every peer draws the same
// sequence, so its algorithm, its ranges and "one call draws at most once" are part of the
// lockstep contract and of savegames. cl_LocalRand is for presentation only (sounds, pictures,
// ambient extras) and never touches the simulation.
#pragma once

#include <cmath>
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
  // The draws are defined here, so that a caller in another library (the world draws for every
  // sim's needs every five minutes) makes them without a call.
  uint32_t Next() {
    uint64_t const old = m_State;
    m_State = old * ms_Multiplier + ms_Increment;
    uint32_t const shifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    uint32_t const rotation = static_cast<uint32_t>(old >> 59);
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
  }

  // [0, n) from exactly one draw; n <= 0 gives 0 without drawing.
  int Rand(int n) {
    if (n <= 0) return 0;
    return static_cast<int>((static_cast<uint64_t>(Next()) * static_cast<uint64_t>(n)) >> 32);
  }
  // [0, x) from exactly one draw; x <= 0, NaN or infinite gives 0 without drawing.
  float Randf(float x) {
    if (!(x > 0) || !std::isfinite(x)) return 0;
    float result = static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f) * x;
    // The product may round up to x itself; the range stays open at the top.
    if (result >= x) result = std::nextafter(x, 0.0f);
    return result;
  }

  uint64_t GetState() const { return m_State; }
  void SetState(uint64_t state) { m_State = state; }

  // The state as int32 low word, then int32 high word.
  void Save(kernel::i_DataStream& stream) const;
  // False (state unchanged) when the stream is short.
  bool Load(kernel::i_DataStream& stream);

 private:
  static constexpr uint64_t ms_Multiplier = 6364136223846793005ULL;
  static constexpr uint64_t ms_Increment = 1442695040888963407ULL;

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
