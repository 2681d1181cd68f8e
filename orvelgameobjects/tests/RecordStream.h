// Records written and read through a serialise stream over bytes in memory, without the
// object-graph protocol: what a schedule or a world does when it writes a member's record.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "services/MemStream.h"

namespace recordtest {

using t_Bytes = std::vector<unsigned char>;

// The bytes `write` puts into a serialise stream.
template <class Write>
t_Bytes Written(Write write) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  write(stream);
  stream.SetStream(nullptr);
  return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

// Runs `read` on a serialise stream over `bytes`; its result.
template <class Read>
bool ReadFrom(t_Bytes const& bytes, Read read) {
  yarvo::services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  bool const result = read(stream);
  stream.SetStream(nullptr);
  return result;
}

// A savegame holding `root` alone, written as the game writes savegames.
inline t_Bytes Savegame(yarvo::kernel::cl_Serializeable& root) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
  out.AddSerializeable(root);
  yarvo::services::cl_MemStream memory;
  if (!out.Save(memory)) return {};
  return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

// The first top-level object of class T that loading a savegame made; null when it made none.
template <class T>
yarvo::cl_SmartPointer<T> LoadedFrom(t_Bytes const& bytes) {
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream in;
  in.Load(source);
  for (int i = 0; i < in.GetSerializeableCnt(); ++i)
    if (T* object = yarvo::DynamicCast<T>(in.GetSerializeable(i))) return object;
  return nullptr;
}

inline void PutLE16(t_Bytes& bytes, int value) {
  bytes.push_back(static_cast<unsigned char>(value & 0xFF));
  bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

}  // namespace recordtest
