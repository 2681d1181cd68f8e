// The game's records that arrive from peers and savegames: reading any bytes must never crash,
// hang or allocate what the bytes cannot hold, and a record that fails to read leaves its object
// as it was. The first byte chooses the reader: a command from the wire, a script call record, a
// game time record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "playcore/SimCommand.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_MemStream;

namespace {

// A command that was read whole travels again and reads back.
void Resend(yarvo::playcore::cl_SimCommand& command) {
  cl_MemStream out;
  if (!command.NetSave(out)) return;
  cl_MemStream in(out.GetData(), out.GetSize(), false);
  if (!yarvo::playcore::cl_SimCommand::NetLoadObject(in)) std::abort();
}

// A record read through a serialise stream over the bytes; a failed read must leave `object`
// equal to `untouched`.
template <class T, class Same>
void ReadRecord(cl_MemStream& bytes, T& object, T const& untouched, Same same) {
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  bool const read = object.Load(stream);
  stream.SetStream(nullptr);
  if (!read && !same(object, untouched)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  cl_MemStream in(data + 1, static_cast<int>(size - 1), false);
  switch (data[0] % 3) {
    case 0: {
      if (auto command = yarvo::playcore::cl_SimCommand::NetLoadObject(in)) Resend(*command);
      break;
    }
    case 1: {
      cl_SmartPointer<cl_ScriptCallEvent> call = new cl_ScriptCallEvent();
      call->m_Script = "Kept.lua";
      call->m_iOwnerID = 7;
      yarvo::kernel::cl_SerializeStream stream;
      stream.SetStream(&in);
      bool const read = call->Load(stream);
      stream.SetStream(nullptr);
      if (!read && (call->m_Script != "Kept.lua" || call->m_iOwnerID != 7)) std::abort();
      // A script name that was read stays in the scripts folder.
      if (read && !call->m_Script.IsEmpty() && call->m_Script.GetBuffer()[0] == '/') std::abort();
      break;
    }
    default: {
      cl_OrvelTime const untouched(3, 4, 5);
      cl_OrvelTime time = untouched;
      ReadRecord(in, time, untouched,
                 [](auto const& a, auto const& b) { return a == b && a.Hour() == b.Hour(); });
      break;
    }
  }
  return 0;
}
