// An impact effect manager as its savegame record holds it: three floats, a count and that many
// entries. Any bytes must end in a manager that loaded whole or one left as it was, never in an
// allocation the count sizes beyond what the bytes hold; what loaded saves to the same bytes and
// stands showing, placing, value changes and removal of its entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_ImpactEffectMgr;

namespace {

std::vector<unsigned char> SaveManager(cl_ImpactEffectMgr& manager) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  manager.Save(out);
  out.SetStream(nullptr);
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  yarvo::cl_SmartPointer<cl_ImpactEffectMgr> manager = new cl_ImpactEffectMgr();
  bool const loaded = manager->Load(in);
  in.SetStream(nullptr);
  if (!loaded) {
    if (!manager->GetEffects().empty() || manager->GetNextOffset() != 0.0f) std::abort();
    return 0;
  }
  std::size_t const used = static_cast<std::size_t>(source.Tell());
  std::vector<unsigned char> const saved = SaveManager(*manager);
  if (saved.size() != used || !std::equal(saved.begin(), saved.end(), data)) std::abort();
  if (manager->IsShown()) std::abort();
  // Each loaded entry's value is changed by its own behaviour, then taken away.
  std::vector<uint32_t> indices;
  for (auto const* effect : manager->GetEffects()) indices.push_back(effect->m_EffectIdx);
  manager->Show();
  manager->UpdateObjects(nullptr, yarvo::services::cl_Vector3(), 1.0f);
  cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(static_cast<uint32_t>(indices.size()));
  for (uint32_t index : indices) manager->SetEffectValue(index, static_cast<float>(index));
  manager->Hide();
  for (uint32_t index : indices) manager->SetEffectValue(index, 0.0f);
  if (!manager->GetEffects().empty()) std::abort();
  cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(0);
  return 0;
}
