// The battle control's record, in both class versions the reader knows: the first byte chooses
// the version the record is read as, the rest is the record (the core node's part, the last
// battle ID, the statistics and the running battles, each set ended by its mark). Any bytes must
// end in a control that read the whole record or one left as it was; what loaded saves, loads
// again and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_BattleCtrl;

namespace {

// The control's own part, apart from the core node's: nothing of it may change on a failed load.
bool Untouched(cl_BattleCtrl const& control) {
  if (control.GetLastBattleID() != 0) return false;
  cl_BattleCtrl::st_BattleStatistic statistic;
  cl_BattleCtrl::st_BattleInfo battle;
  for (int id = -4; id < 64; ++id) {
    if (control.GetBattleStatistic(id, statistic) || control.GetBattleInfo(id, battle))
      return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  gamefuzz::StartLibraries();
  if (size < 1 || size > (1u << 16)) return 0;
  unsigned const kept = cl_BattleCtrl::m_cs.m_ClassVersion;
  cl_BattleCtrl::m_cs.m_ClassVersion = 1 + data[0] % 2;
  yarvo::cl_SmartPointer<cl_BattleCtrl> control = new cl_BattleCtrl();
  control->Init(nullptr);
  bool const loaded = gamefuzz::LoadBareRecord(data + 1, size - 1, *control);
  cl_BattleCtrl::m_cs.m_ClassVersion = kept;
  if (!loaded) {
    if (!Untouched(*control)) std::abort();
    return 0;
  }
  std::vector<unsigned char> const first = gamefuzz::SavedBareRecord(*control);
  yarvo::cl_SmartPointer<cl_BattleCtrl> again = new cl_BattleCtrl();
  if (!gamefuzz::LoadBareRecord(first.data(), first.size(), *again) ||
      gamefuzz::SavedBareRecord(*again) != first)
    std::abort();
  // Every query stands what loaded.
  for (int id = -1; id <= control->GetLastBattleID() + 1 && id < 64; ++id) {
    cl_BattleCtrl::st_BattleStatistic statistic;
    if (control->GetBattleStatistic(id, statistic)) (void)statistic.GetObjectSide(id);
    (void)control->IsValidBattle(id);
    (void)control->GetAction(id);
    // Unbound, the control writes no lines; terminated, a battle leaves nothing behind.
    if (control->LogBattleInfo(id, nullptr) || control->LogBattleStatistic(id, nullptr))
      std::abort();
    control->TerminateBattle(id);
    if (control->IsValidBattle(id) || control->GetBattleStatistic(id, statistic)) std::abort();
  }
  // Without both sides there is no battle, whatever loaded.
  if (control->CreateBattle(nullptr, nullptr) != -1) std::abort();
  return 0;
}
