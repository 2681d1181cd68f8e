// A recipe's record: a tagged count, then item and amount pairs. Any bytes must end in a recipe
// that merged the whole record or one left as it was, never in an allocation the count sizes
// beyond what the bytes hold; what loaded saves and loads back to the same recipe.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Recipe.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_Recipe;

namespace {

bool LoadFrom(unsigned char const* data, int size, cl_Recipe& recipe) {
  yarvo::services::cl_MemStream source(data, size, false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = recipe.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  cl_Recipe held;
  held.Modify(3, 7, false);
  cl_Recipe const before = held;
  if (!LoadFrom(data, static_cast<int>(size), held)) {
    if (!(held == before)) std::abort();
    return 0;
  }
  cl_Recipe fresh;
  if (!LoadFrom(data, static_cast<int>(size), fresh)) std::abort();
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  fresh.Save(out);
  out.SetStream(nullptr);
  cl_Recipe again;
  if (!LoadFrom(memory.GetData(), memory.GetSize(), again) || !(again == fresh)) std::abort();
  // The loaded amounts stand the arithmetic at their limits.
  fresh *= -32768;
  fresh -= again;
  fresh.SubtractExisting(again, true);
  (void)fresh.ExistingCount(again);
  (void)fresh.TotalAmount();
  return 0;
}
