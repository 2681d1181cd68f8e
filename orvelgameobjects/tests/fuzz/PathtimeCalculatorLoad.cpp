// The travel-time estimate's record as a world's record embeds it: the first byte's low bit reads
// it as a world before version 7 (the cache without the node's record), the rest is the record.
// Any bytes must load whole or leave the cache empty, without allocating what the bytes cannot
// hold; what loaded answers for its pairs, and its own save loads again and saves the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PathtimeCalculator.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  unsigned const current = cl_OrvelWorld::m_cs.m_ClassVersion;
  if (data[0] & 1) cl_OrvelWorld::m_cs.m_ClassVersion = 6;
  yarvo::cl_SmartPointer<cl_PathtimeCalculator> calculator = new cl_PathtimeCalculator();
  bool const loaded = gamefuzz::LoadBareRecord(data + 1, size - 1, *calculator);
  cl_OrvelWorld::m_cs.m_ClassVersion = current;
  if (!loaded) {
    if (!calculator->GetCache().empty()) __builtin_trap();  // a damaged record keeps nothing
    return 0;
  }
  // Every cached pair answers in both orders, as far as a few buildings go.
  yarvo::cl_SmartPointer<cl_Building> a = new cl_Building();
  yarvo::cl_SmartPointer<cl_Building> b = new cl_Building();
  int asked = 0;
  for (auto const& [low, inner] : calculator->GetCache()) {
    for (auto const& [high, time] : inner) {
      if (++asked > 64) break;
      a->SetID(low);
      b->SetID(high);
      float const there = calculator->GetCachedTime(a, b);
      float const back = calculator->GetCachedTime(b, a);
      if (!(there == back || (there != there && back != back))) __builtin_trap();
    }
  }
  std::vector<unsigned char> const saved = gamefuzz::SavedBareRecord(*calculator);
  yarvo::cl_SmartPointer<cl_PathtimeCalculator> again = new cl_PathtimeCalculator();
  if (!gamefuzz::LoadBareRecord(saved.data(), saved.size(), *again)) __builtin_trap();
  if (gamefuzz::SavedBareRecord(*again) != saved) __builtin_trap();
  return 0;
}
