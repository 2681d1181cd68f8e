// Enciphered text containers (shipped text resources, what tools/textcrypt writes and reads):
// any bytes read as a container with a seed give the plain text or a refusal; what is read
// writes back to the same bytes, and any text written as a container reads back whole.
//
// Seeds (corpus/TextCryptContainer/) are containers of small texts under the seed below; they
// are made by this file built with -DORVELII_FUZZ_WRITE_SEEDS as a program taking the folder.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "services/Crypt.h"

using yarvo::services::cl_Crypt;

namespace {
constexpr uint32_t kSeed = 12345;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::vector<unsigned char> plain, again;
  if (cl_Crypt::ReadContainer(data, size, kSeed, plain)) {
    if (!cl_Crypt::WriteContainer(plain.data(), plain.size(), kSeed, again) ||
        again != std::vector<unsigned char>(data, data + size)) {
      __builtin_trap();
    }
  }
  uint32_t const seed =
      size >= 4 ? data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t{data[3]} << 24) : 0;
  if (cl_Crypt::WriteContainer(data, size, seed, again)) {
    if (!cl_Crypt::IsContainer(again.data(), again.size()) ||
        !cl_Crypt::ReadContainer(again.data(), again.size(), seed, plain) ||
        plain != std::vector<unsigned char>(data, data + size)) {
      __builtin_trap();
    }
  } else if (size != 0) {
    __builtin_trap();
  }
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  char const* const texts[] = {"MENU\n\tFILE \"File\";\n\tEDIT \"Edit\";\n", "x", "_OK \"Ok\"\r\n"};
  int number = 0;
  for (char const* text : texts) {
    std::vector<unsigned char> file;
    std::string const plain = text;
    cl_Crypt::WriteContainer(reinterpret_cast<unsigned char const*>(plain.data()), plain.size(),
                             kSeed, file);
    std::ofstream(std::string(argv[1]) + "/text-" + std::to_string(number++), std::ios::binary)
        .write(reinterpret_cast<char const*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  return 0;
}
#endif
