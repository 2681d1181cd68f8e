// Bank credits as a savegame holds them: a bank's credit holder with its offer nodes, and credits
// with their terms, counters and three times. Any bytes must load or fail without crashing,
// hanging or allocating what the bytes cannot hold; what loaded answers the credit's questions,
// refuses to run without a dynasty and saves again.
//
// Seeds (corpus/CreditLoad/) are a holder with offers and empty slots between them and a credit
// alone; they are made by this file built with -DORVELII_FUZZ_WRITE_SEEDS as a program taking the
// folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/CreditHolder.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(yarvo::kernel::cl_CoreNode& node) {
  if (auto* holder = yarvo::DynamicCast<cl_CreditHolder>(&node)) holder->PingHour(nullptr);
  auto* credit = yarvo::DynamicCast<cl_Credit>(&node);
  if (!credit) return;
  (void)credit->GetTotal();
  // Without a dynasty nothing is paid and nothing changes.
  (void)credit->Ping5Minutes(nullptr);
  (void)credit->PayBack(nullptr);
  credit->SetStartTime(credit->GetStartTime());
  credit->SetEndTime(credit->GetEndTime());
  cl_Credit copy(*credit);
  (void)copy.GetTotal();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  gamefuzz::LoadEachAndSave<yarvo::kernel::cl_CoreNode>(
      data, size, {},
      {{&cl_CreditHolder::m_cs, false},
       {&cl_Credit::m_cs, false},
       {&yarvo::kernel::cl_CoreNode::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      Exercise);
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  gamefuzz::StartLibraries();
  auto put = [&](std::string const& name, yarvo::kernel::cl_CoreNode& root) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                          ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(root);
    yarvo::services::cl_MemStream memory;
    if (!out.Save(memory)) std::abort();
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
  };
  yarvo::cl_SmartPointer<cl_CreditHolder> holder = new cl_CreditHolder();
  holder->SetName("CreditHolder");
  yarvo::cl_SmartPointer<yarvo::kernel::cl_CoreNode> offers =
      new yarvo::kernel::cl_CoreNode("CO_1234");
  holder->AddChild(*offers);
  yarvo::cl_SmartPointer<cl_Credit> small = new cl_Credit(3200, 3, 4);
  small->SetEndTime(cl_OrvelTime(3, 14, 0));
  yarvo::cl_SmartPointer<cl_Credit> scripted = new cl_Credit(900, 4, 3);
  scripted->SetEndTime(cl_OrvelTime(3, 19, 0));
  offers->SetChildAt(small, 0);
  offers->SetChildAt(scripted, 5);
  put("holder-with-offers-and-empty-slots", *holder);
  yarvo::cl_SmartPointer<cl_Credit> alone = new cl_Credit(10000, 3, 4);
  alone->SetStartTime(cl_OrvelTime(7, 23, 15));
  alone->SetEndTime(cl_OrvelTime(11, 23, 15));
  put("credit-alone", *alone);
  return 0;
}
#endif
