// Decoding speed of the image readers on 2048-by-2048 images, in bytes of decoded 32-bit pixels
// per second (16 MiB per image).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "drawcore/Image.h"

using yarvo::drawcore::cl_Image;

namespace {

constexpr uint32_t kSide = 2048;
using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}

// Smooth gradients with a little noise, like a texture: neither all one colour nor random.
uint8_t Channel(uint32_t x, uint32_t y, uint32_t c, uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return uint8_t((x * (c + 1) + y * (3 - c)) / 16 + (seed >> 29));
}

Bytes MakeTGA(bool runLength) {
  Bytes b = {0, 0, uint8_t(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, kSide);
  Put16(b, kSide);
  b.push_back(32);
  b.push_back(0x28);  // top to bottom, 8 alpha bits
  uint32_t seed = 1;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; x += runLength ? 4 : 1) {
      if (runLength) b.push_back(0x83);  // runs of four pixels
      for (uint32_t c = 0; c < 4; ++c) b.push_back(Channel(x, y, c, seed));
    }
  }
  return b;
}

Bytes MakePNG() {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  Bytes row(kSide * 4);
  uint32_t seed = 1;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      for (uint32_t c = 0; c < 4; ++c) row[4 * x + c] = Channel(x, y, c, seed);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes MakeDDS(char const* fourcc, uint32_t blockBytes) {
  Bytes b;
  Put32(b, 0x20534444);  // "DDS "
  Put32(b, 124);
  Put32(b, 0x81007);
  Put32(b, kSide);
  Put32(b, kSide);
  b.resize(76);
  Put32(b, 32);
  Put32(b, 4);
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(fourcc[i]));
  b.resize(128);
  uint32_t seed = 7;
  for (uint64_t i = 0; i < uint64_t(kSide / 4) * (kSide / 4) * blockBytes; ++i) {
    seed = seed * 1664525u + 1013904223u;
    b.push_back(uint8_t(seed >> 24));
  }
  return b;
}

void Decode(benchmark::State& state, char const* type, Bytes const& file) {
  for (auto _ : state) {
    cl_Image image;
    if (!image.Init(type, file.data(), int(file.size()))) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.GetPixelBuffer());
    image.Dispose();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_DecodeTGA(benchmark::State& state) {
  static Bytes const file = MakeTGA(false);
  Decode(state, "tga", file);
}
BENCHMARK(BM_DecodeTGA)->Unit(benchmark::kMillisecond);

void BM_DecodeTGARunLength(benchmark::State& state) {
  static Bytes const file = MakeTGA(true);
  Decode(state, "tga", file);
}
BENCHMARK(BM_DecodeTGARunLength)->Unit(benchmark::kMillisecond);

void BM_DecodePNG(benchmark::State& state) {
  static Bytes const file = MakePNG();
  Decode(state, "png", file);
}
BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond);

void BM_DecodeDDS_DXT1(benchmark::State& state) {
  static Bytes const file = MakeDDS("DXT1", 8);
  Decode(state, "dds", file);
}
BENCHMARK(BM_DecodeDDS_DXT1)->Unit(benchmark::kMillisecond);

void BM_DecodeDDS_DXT5(benchmark::State& state) {
  static Bytes const file = MakeDDS("DXT5", 16);
  Decode(state, "dds", file);
}
BENCHMARK(BM_DecodeDDS_DXT5)->Unit(benchmark::kMillisecond);

}  // namespace
