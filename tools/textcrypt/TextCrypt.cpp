// textcrypt encode|decode --seed N <in> <out>
//
// Writes and reads the container of enciphered text resources: the marker 0xFFFFFFFF, the
// CRC-32 of the plain text, then the enciphered text, the two words little-endian. Decoding
// checks the CRC, so a wrong seed or a damaged file writes nothing and fails. The seed is never
// printed: it is the data's setting GUI/TextResourceSeed.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "os/ByteOrder.h"
#include "services/Crypt.h"

namespace {

using yarvo::services::cl_Crypt;
namespace os = yarvo::platform::os;

constexpr uint32_t kMarker = 0xFFFFFFFFu;
constexpr int kHeaderBytes = 8;
// Text resources are small; anything near this is not one.
constexpr std::streamoff kMaxInputBytes = 256 * 1024 * 1024;

int Usage() {
  std::fprintf(stderr, "usage: textcrypt encode|decode --seed N <in> <out>\n");
  return 2;
}

bool ParseSeed(char const* text, uint32_t& seed) {
  if (!text || !*text || *text == '-') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 0);
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return false;
  seed = static_cast<uint32_t>(value);
  return true;
}

bool ReadAll(char const* name, std::vector<unsigned char>& out) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxInputBytes) return false;
  in.seekg(0);
  out.resize(static_cast<std::size_t>(size));
  return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Through a temporary file beside the target, so a failure never leaves half a file.
bool WriteAll(char const* name, std::vector<unsigned char> const& bytes) {
  std::string temp = std::string(name) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), name) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool Encode(std::vector<unsigned char> const& plain, uint32_t seed,
            std::vector<unsigned char>& out) {
  if (plain.empty()) {
    std::fprintf(stderr, "textcrypt: the input is empty; an empty text needs no cipher\n");
    return false;
  }
  cl_Crypt crypt(plain.data(), static_cast<int>(plain.size()));
  crypt.SetRandomSeed(seed);
  if (!crypt.Encode()) return false;
  out.resize(kHeaderBytes + plain.size());
  os::PutLE32(out.data(), kMarker);
  os::PutLE32(out.data() + 4, crypt.GetCheckSum());
  std::memcpy(out.data() + kHeaderBytes, crypt.GetBuffer(), plain.size());
  return true;
}

bool Decode(std::vector<unsigned char> const& file, uint32_t seed,
            std::vector<unsigned char>& out) {
  if (file.size() <= static_cast<std::size_t>(kHeaderBytes) ||
      os::GetLE32(file.data()) != kMarker) {
    std::fprintf(stderr, "textcrypt: the input is not an enciphered text\n");
    return false;
  }
  cl_Crypt crypt(file.data() + kHeaderBytes, static_cast<int>(file.size() - kHeaderBytes));
  crypt.SetRandomSeed(seed);
  if (!crypt.Decode()) return false;
  if (crypt.GetCheckSum() != os::GetLE32(file.data() + 4)) {
    std::fprintf(stderr, "textcrypt: checksum mismatch: wrong seed or damaged file\n");
    return false;
  }
  out.assign(crypt.GetBuffer(), crypt.GetBuffer() + crypt.GetBufferSize());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string const mode = argv[1];
  if (mode != "encode" && mode != "decode") return Usage();
  bool haveSeed = false;
  uint32_t seed = 0;
  std::vector<char const*> files;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0) {
      if (i + 1 >= argc || !ParseSeed(argv[i + 1], seed)) {
        std::fprintf(stderr, "textcrypt: --seed needs a number from 0 to 4294967295\n");
        return 2;
      }
      haveSeed = true;
      ++i;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (!haveSeed || files.size() != 2) return Usage();

  std::vector<unsigned char> input;
  if (!ReadAll(files[0], input)) {
    std::fprintf(stderr, "textcrypt: cannot read %s\n", files[0]);
    return 1;
  }
  std::vector<unsigned char> output;
  bool done = mode == "encode" ? Encode(input, seed, output) : Decode(input, seed, output);
  if (!done) return 1;
  if (!WriteAll(files[1], output)) {
    std::fprintf(stderr, "textcrypt: cannot write %s\n", files[1]);
    return 1;
  }
  return 0;
}
