// Pending orders to buildings and build orders as the simulation's savegame holds them. The first
// byte chooses the class versions the stream's records are read as where it names none (bit 0:
// the result command's 0 or 1, bit 1: the build order's 0 or 1); the rest is the stream. Any
// bytes must load or fail without crashing, hanging or allocating what they cannot hold; each
// order that loaded saves, loads again and saves to the same bytes.
//
// Seeds (corpus/BuildingCommandRecordLoad/) are saves of the orders by code, a credit order with
// its properties and build orders of both versions; they are made by this file built with
// -DORVELII_FUZZ_WRITE_SEEDS as a program taking the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "playcore/SimCommand.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_BuildBuildingCommand;
using yarvo::orvelgameobjects::cl_BuildingCommand;
using yarvo::playcore::cl_SimCommand;
using yarvo::playcore::cl_SimResultCommand;

namespace {

using t_Bytes = std::vector<unsigned char>;

std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> Allowed() {
  return {{&cl_BuildingCommand::m_cs, false},
          {&cl_BuildBuildingCommand::m_cs, false},
          {&yarvo::kernel::cl_PropertyMap::m_cs, false},
          {&yarvo::kernel::cl_PropertyID::m_cs, false},
          {&yarvo::kernel::cl_Property::m_cs, true}};
}

// The command alone as a savegame stream, as the simulation state writes a pending one.
t_Bytes Saved(cl_SimCommand& command) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                        ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(command);
  yarvo::services::cl_MemStream memory;
  if (!out.Save(memory)) std::abort();
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

cl_SimCommand* FirstCommand(yarvo::kernel::cl_SerializeStream& in) {
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    if (auto* command = yarvo::DynamicCast<cl_SimCommand>(in.GetSerializeable(i))) return command;
  }
  return nullptr;
}

// What a loaded order saves comes back whole: one command of its class that saves the same bytes.
void RoundTrip(cl_SimCommand& command) {
  (void)command.GetTarget();
  t_Bytes const first = Saved(command);
  yarvo::services::cl_MemStream source(first.data(), static_cast<int>(first.size()), false);
  yarvo::kernel::cl_SerializeStream in;
  in.LimitClasses(Allowed());
  if (!in.Load(source)) std::abort();
  cl_SimCommand* again = FirstCommand(in);
  if (!again || again->GetCreateStruct() != command.GetCreateStruct() || Saved(*again) != first)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  gamefuzz::StartLibraries();
  gamefuzz::LoadEachAndSave<cl_SimCommand>(data + 1, size - 1,
                                           {{cl_SimResultCommand::m_cs, data[0] & 1u},
                                            {cl_BuildBuildingCommand::m_cs, (data[0] >> 1) & 1u}},
                                           Allowed(), RoundTrip);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  gamefuzz::StartLibraries();
  // Each as a savegame writes it (member tables name the versions) and as a stream without
  // member tables, read as the older versions.
  auto write = [&](std::string const& name, cl_SimCommand& command) {
    for (unsigned flags : {0u, static_cast<unsigned>(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                                                     ~yarvo::kernel::EN_SERIALIZE_COMPRESS)}) {
      yarvo::kernel::cl_SerializeStream out;
      out.SetSerializeFlags(flags);
      out.AddSerializeable(command);
      yarvo::services::cl_MemStream memory;
      if (!out.Save(memory)) return;
      std::ofstream file(std::string(argv[1]) + "/" + name + (flags ? "-savegame" : "-plain"),
                         std::ios::binary);
      file.put(static_cast<char>(flags ? 3 : 0));
      file.write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
    }
  };
  for (int code : {cl_BuildingCommand::EN_CODE_BUY_CART, cl_BuildingCommand::EN_CODE_VIEW_CLOSE,
                   cl_BuildingCommand::EN_CODE_AI_SETTING}) {
    yarvo::cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
    order->SetTarget(0x0102);
    order->SetSourceCoreID(33);
    order->m_Code = code;
    order->m_Param = code == cl_BuildingCommand::EN_CODE_AI_SETTING ? 0x0E05u : 3u;
    order->m_bResult = code == cl_BuildingCommand::EN_CODE_BUY_CART;
    write("order-code-" + std::to_string(code), *order);
  }
  yarvo::cl_SmartPointer<cl_BuildingCommand> credit = new cl_BuildingCommand();
  credit->SetTarget(21);
  credit->m_Code = cl_BuildingCommand::EN_CODE_TAKE_CREDIT;
  credit->SetValueInt(cl_BuildingCommand::kSimID, 4711);
  credit->SetValueInt(cl_BuildingCommand::kCreditNumber, 2);
  write("order-credit-with-properties", *credit);

  yarvo::cl_SmartPointer<cl_BuildBuildingCommand> build = new cl_BuildBuildingCommand();
  build->SetTarget(0);
  build->SetOwnerID(-1);
  build->SetCity(7);
  build->SetProto(-2);
  build->SetAreaID(200);
  build->SetPosition({1.5f, -2.0f, 3.0f});
  build->SetRotation({0.0f, 90.0f, -0.5f});
  write("build-order", *build);
  return 0;
}
#endif
