// Small picture files for the texture tests: uncompressed TGA (32-bit, top row first) and a
// 24-bit BMP, filled with one colour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "os/ByteOrder.h"

namespace guitest {

inline void WriteBytes(std::filesystem::path const& path, std::vector<unsigned char> const& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteTga32(std::filesystem::path const& path, int width, int height,
                       uint8_t r = 200, uint8_t g = 100, uint8_t b = 50, uint8_t a = 255) {
  namespace os = yarvo::platform::os;
  std::vector<unsigned char> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  os::AppendLE16(bytes, static_cast<uint16_t>(width));
  os::AppendLE16(bytes, static_cast<uint16_t>(height));
  bytes.push_back(32);
  bytes.push_back(0x28);  // eight alpha bits, top row first
  for (int i = 0; i < width * height; ++i) bytes.insert(bytes.end(), {b, g, r, a});
  WriteBytes(path, bytes);
}

inline void WriteBmp24(std::filesystem::path const& path, int width, int height) {
  namespace os = yarvo::platform::os;
  int const rowBytes = (width * 3 + 3) / 4 * 4;
  std::vector<unsigned char> bytes = {'B', 'M'};
  os::AppendLE32(bytes, static_cast<uint32_t>(54 + rowBytes * height));
  os::AppendLE32(bytes, 0);
  os::AppendLE32(bytes, 54);
  os::AppendLE32(bytes, 40);
  os::AppendLE32(bytes, static_cast<uint32_t>(width));
  os::AppendLE32(bytes, static_cast<uint32_t>(height));
  os::AppendLE16(bytes, 1);
  os::AppendLE16(bytes, 24);
  for (int i = 0; i < 6; ++i) os::AppendLE32(bytes, 0);
  bytes.resize(bytes.size() + static_cast<std::size_t>(rowBytes) * height, 0x80);
  WriteBytes(path, bytes);
}

}  // namespace guitest
