/*
 * Serializes one sim into memory and writes the bytes to four files in the directory named by
 * SEED_DIR, each behind a different first byte. Without that variable the test is skipped.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include "SimsFixture.h"
#include "RecordStream.h"
namespace simfixture {
namespace {
class SeedWriter : public SimFixture {};
TEST_F(SeedWriter, Write) {
  char const* dir = std::getenv("SEED_DIR");
  if (!dir) GTEST_SKIP();
  cl_Sim* sim = NewSim(2, 1, 5, 0);
  sim->GetCharModel()->SetWorld(nullptr);
  sim->SetDynasty(nullptr);
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(*sim);
  yarvo::services::cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  std::vector<unsigned char> bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  ASSERT_FALSE(bytes.empty());
  // The files differ only in the leading byte: read-as-version-9 is the byte 9 and then the same
  // record that follows the 19 in version-19.
  auto write = [&](char const* name, unsigned char first) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.put(static_cast<char>(first));
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("version-19", 19);
  write("read-as-version-9", 9);
  write("read-as-version-3", 3);
  write("read-as-version-16", 16);
}
}  // namespace
}  // namespace simfixture
