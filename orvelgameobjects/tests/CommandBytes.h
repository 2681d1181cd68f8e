// Commands in their network form: the bytes a command sends, one command read back from bytes,
// and little-endian values for golden bytes; and commands in a savegame: a root saved with its
// links, and the first object of a class read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "playcore/SimCommand.h"
#include "services/MemStream.h"

namespace commandbytes {

using t_Bytes = std::vector<unsigned char>;

inline t_Bytes NetBytes(yarvo::playcore::cl_SimCommand& command) {
  yarvo::services::cl_MemStream out;
  EXPECT_TRUE(command.NetSave(out)) << command.NameOfClass();
  return t_Bytes(out.GetData(), out.GetData() + out.GetSize());
}

// One command read from the bytes; null when they do not make one whole command or leave bytes
// over.
inline yarvo::cl_SmartPointer<yarvo::playcore::cl_SimCommand> NetRead(t_Bytes const& bytes) {
  yarvo::services::cl_MemStream in(bytes.data(), static_cast<int>(bytes.size()), false);
  auto command = yarvo::playcore::cl_SimCommand::NetLoadObject(in);
  if (command && in.GetSize() != in.Tell()) return nullptr;
  return command;
}

inline void PutLE32(t_Bytes& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
inline void PutFloat(t_Bytes& bytes, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  PutLE32(bytes, bits);
}

inline t_Bytes SaveRoot(yarvo::kernel::cl_Serializeable& root) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                        ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(root);
  yarvo::services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

// The first object of class T that the bytes hold; null when they do not load.
template <class T>
yarvo::cl_SmartPointer<T> LoadRoot(t_Bytes const& bytes) {
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream in;
  if (!in.Load(source)) return nullptr;
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    if (T* found = yarvo::DynamicCast<T>(in.GetSerializeable(i))) return found;
  }
  return nullptr;
}

}  // namespace commandbytes
