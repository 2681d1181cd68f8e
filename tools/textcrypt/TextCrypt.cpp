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
#include <filesystem>
#include <string>
#include <vector>

#include "services/Crypt.h"
#include "services/FileSystem.h"

namespace {

using yarvo::services::cl_Crypt;
using yarvo::services::cl_FileSystem;

// Text resources are small; anything near this is not one.
constexpr std::size_t kMaxInputBytes = 256 * 1024 * 1024;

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

std::string LeafOf(char const* path) { return std::filesystem::path(path).filename().string(); }

// Both files go through the file system, rooted at their folders: the output is written whole
// through a fresh temporary file, so a link planted at its name or at the temporary name is
// replaced, never followed, and a failure never leaves half a file.
bool ReadAll(char const* name, std::vector<unsigned char>& out) {
  return cl_FileSystem::GetInstance()->ReadFile(LeafOf(name).c_str(), out,
                                                cl_FileSystem::EN_LOCATION_DATA) &&
         out.size() <= kMaxInputBytes;
}

bool WriteAll(char const* name, std::vector<unsigned char> const& bytes) {
  return cl_FileSystem::GetInstance()->WriteFile(LeafOf(name).c_str(), bytes.data(), bytes.size());
}

bool Encode(std::vector<unsigned char> const& plain, uint32_t seed,
            std::vector<unsigned char>& out) {
  if (plain.empty()) {
    std::fprintf(stderr, "textcrypt: the input is empty; an empty text needs no cipher\n");
    return false;
  }
  return cl_Crypt::WriteContainer(plain.data(), plain.size(), seed, out);
}

bool Decode(std::vector<unsigned char> const& file, uint32_t seed,
            std::vector<unsigned char>& out) {
  if (!cl_Crypt::IsContainer(file.data(), file.size())) {
    std::fprintf(stderr, "textcrypt: the input is not an enciphered text\n");
    return false;
  }
  if (!cl_Crypt::ReadContainer(file.data(), file.size(), seed, out)) {
    std::fprintf(stderr, "textcrypt: checksum mismatch: wrong seed or damaged file\n");
    return false;
  }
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

  struct st_FilesScope {
    ~st_FilesScope() { cl_FileSystem::DestroyInstance(); }
  } filesScope;
  if (!cl_FileSystem::GetInstance()->InitForTool(files[0], files[1])) {
    std::fprintf(stderr, "textcrypt: cannot use the folders of %s and %s\n", files[0], files[1]);
    return 1;
  }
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
