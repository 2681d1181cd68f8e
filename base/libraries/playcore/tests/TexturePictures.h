// Small picture files for the GUI's texture tests, one colour each, written with the image
// tests' byte builders: uncompressed 32-bit TGA (top row first) and a 24-bit BMP.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ImageFixtures.h"

namespace guitest {

inline void WriteBytes(std::filesystem::path const& path, std::vector<unsigned char> const& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline void WriteTga32(std::filesystem::path const& path, int width, int height, uint8_t r = 200,
                       uint8_t g = 100, uint8_t b = 50, uint8_t a = 255) {
  // Eight alpha bits, top row first.
  imagetest::Bytes bytes = imagetest::TGAHeader(2, static_cast<uint16_t>(width),
                                                static_cast<uint16_t>(height), 32, 0x28);
  for (int i = 0; i < width * height; ++i) imagetest::PutBytes(bytes, {b, g, r, a});
  WriteBytes(path, bytes);
}

inline void WriteBmp24(std::filesystem::path const& path, int width, int height) {
  int const rowBytes = (width * 3 + 3) / 4 * 4;
  WriteBytes(
      path, imagetest::Bitmap(width, height, 24, 0, {},
                              imagetest::Bytes(static_cast<std::size_t>(rowBytes) * height, 0x80)));
}

}  // namespace guitest
