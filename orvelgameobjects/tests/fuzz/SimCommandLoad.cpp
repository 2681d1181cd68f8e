// A sim's game command and rename as a peer sends them and as a savegame holds a pending one. The
// first byte chooses: bit 0 the form (0 network, 1 savegame), bit 1 the class of a network form
// (0 game command, 1 rename), bits 2 and 3 the versions (0 or 1) a savegame's records are read as
// where the stream names none; the rest is the bytes. Any bytes must read or fail without
// crashing, hanging or allocating what they cannot hold; a command that was read whole travels
// or saves again in the bytes it came in.
//
// Seeds (corpus/SimCommandLoad/) are both forms of both classes; they are made by this file built
// with -DORVELII_FUZZ_WRITE_SEEDS as a program taking the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/SimGameCommands.h"
#include "playcore/SimCommand.h"
#include "services/MemStream.h"

using yarvo::cl_SmartPointer;
using yarvo::orvelgameobjects::cl_SimChangeNameCommand;
using yarvo::orvelgameobjects::cl_SimGameCommand;
using yarvo::playcore::cl_SimCommand;
using yarvo::services::cl_MemStream;

namespace {

using t_Bytes = std::vector<unsigned char>;

std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> Allowed() {
  return {{&cl_SimGameCommand::m_cs, false},
          {&cl_SimChangeNameCommand::m_cs, false},
          {&yarvo::kernel::cl_PropertyMap::m_cs, false},
          {&yarvo::kernel::cl_PropertyID::m_cs, false},
          {&yarvo::kernel::cl_Property::m_cs, true}};
}

using gamefuzz::Sent;

void NetForm(bool rename, uint8_t const* data, std::size_t size) {
  cl_SmartPointer<cl_SimCommand> command;
  if (rename) {
    command = new cl_SimChangeNameCommand();
  } else {
    command = new cl_SimGameCommand();
  }
  // Whatever was read travels again: the code fits its byte, the name its bound.
  gamefuzz::NetRoundTrip(*command, data, size);
}

t_Bytes Saved(cl_SimCommand& command) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                        ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(command);
  cl_MemStream memory;
  if (!out.Save(memory)) std::abort();
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// What a loaded command saves comes back whole: one command of its class that saves the same bytes.
void RoundTrip(cl_SimCommand& command) {
  t_Bytes const first = Saved(command);
  cl_MemStream source(first.data(), static_cast<int>(first.size()), false);
  yarvo::kernel::cl_SerializeStream in;
  in.LimitClasses(Allowed());
  if (!in.Load(source)) std::abort();
  cl_SimCommand* again = nullptr;
  for (int i = 0; i < in.GetSerializeableCnt() && !again; ++i) {
    again = yarvo::DynamicCast<cl_SimCommand>(in.GetSerializeable(i));
  }
  if (!again || again->GetCreateStruct() != command.GetCreateStruct() || Saved(*again) != first)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  gamefuzz::StartLibraries();
  uint8_t const choice = data[0];
  if ((choice & 1u) == 0) {
    NetForm((choice & 2u) != 0, data + 1, size - 1);
    return 0;
  }
  gamefuzz::LoadEachAndSave<cl_SimCommand>(data + 1, size - 1,
                                           {{cl_SimGameCommand::m_cs, (choice >> 2) & 1u},
                                            {cl_SimChangeNameCommand::m_cs, (choice >> 3) & 1u}},
                                           Allowed(), RoundTrip);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  gamefuzz::StartLibraries();
  auto put = [&](std::string const& name, unsigned char choice, t_Bytes const& bytes,
                 std::size_t skip) {
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    file.put(static_cast<char>(choice));
    file.write(reinterpret_cast<char const*>(bytes.data() + skip),
               static_cast<std::streamsize>(bytes.size() - skip));
  };
  cl_SmartPointer<cl_SimGameCommand> game = new cl_SimGameCommand();
  game->SetTarget(0x0102);
  game->m_Code = cl_SimGameCommand::EN_CODE_BUY_ABILITY;
  game->m_Parameter = 12;
  cl_SmartPointer<cl_SimChangeNameCommand> rename = new cl_SimChangeNameCommand();
  rename->SetTarget(0x0203);
  rename->SetNewName(u"Gunhild");
  // The network forms without the index byte, which the reader of one class does not read.
  put("net-game-command", 0, Sent(*game), 1);
  put("net-rename", 2, Sent(*rename), 1);
  put("save-game-command", 1 | 4 | 8, Saved(*game), 0);
  put("save-rename", 1 | 4 | 8, Saved(*rename), 0);
  return 0;
}
#endif
