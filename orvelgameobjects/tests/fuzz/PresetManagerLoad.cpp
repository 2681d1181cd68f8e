// The preset manager's record, in both class versions the reader knows: the first byte chooses
// the version the record is read as, the rest is the record (the core node's part, the current
// presets, the saved file pairs and the placed objects). Any bytes must end in a manager that read
// the whole record or one left as it was; what loaded saves, loads again and saves to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "orvelgameobjects/PresetManager.h"

using yarvo::orvelgameobjects::cl_PresetManager;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  gamefuzz::StartLibraries();
  if (size < 1 || size > (1u << 16)) return 0;
  unsigned const kept = cl_PresetManager::m_cs.m_ClassVersion;
  cl_PresetManager::m_cs.m_ClassVersion = 1 + data[0] % 2;
  yarvo::cl_SmartPointer<cl_PresetManager> manager = new cl_PresetManager();
  bool const loaded = gamefuzz::LoadBareRecord(data + 1, size - 1, *manager);
  cl_PresetManager::m_cs.m_ClassVersion = kept;
  if (!loaded) {
    if (!manager->GetCurrentPresets().empty() || !manager->GetPresetObjects().empty()) std::abort();
    return 0;
  }
  std::vector<unsigned char> const first = gamefuzz::SavedBareRecord(*manager);
  yarvo::cl_SmartPointer<cl_PresetManager> again = new cl_PresetManager();
  if (!gamefuzz::LoadBareRecord(first.data(), first.size(), *again) ||
      gamefuzz::SavedBareRecord(*again) != first)
    std::abort();
  // Without a world nothing is placed, removed or switched, whatever loaded.
  for (auto const& [building, number] : manager->GetCurrentPresets()) {
    if (manager->GetCurrentPresetNumber(building) != number) std::abort();
    manager->RemovePresetObjects(building, false);
    (void)manager->SwitchPreset(true, building);
    if (manager->AddBestFittingPreset(building, nullptr)) std::abort();
  }
  if (manager->LoadDecosAfterLoading(nullptr) || manager->PrepareForExport(nullptr)) std::abort();
  return 0;
}
