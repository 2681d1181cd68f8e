// Decoding speed of the image readers on 2048-by-2048 images, in bytes of decoded 32-bit pixels
// per second (16 MiB per image). The files are made with the image tests' writers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ImageFixtures.h"
#include "drawcore/Image.h"

using namespace imagetest;
using yarvo::drawcore::cl_Image;

namespace {

// Makes each test file in memory once, as a function-local static, so that neither the writing nor
// a repeated call of the benchmark function counts as decoding time. Every benchmark then hands
// its file and type name to Decode, which runs the whole life of an image per iteration:
// construction, Init, a look at the pixels and Dispose. Fixed seeds give the same bytes in every
// run, which keeps results comparable.
constexpr uint32_t kImageSide = 2048;

// Smooth gradients with a little noise, like a texture: neither all one colour nor random.
struct st_Texture {
  uint32_t m_Seed = 1;
  uint8_t Channel(uint32_t x, uint32_t y, uint32_t c) {
    m_Seed = m_Seed * 1664525u + 1013904223u;
    // At x 100, y 200, c 1 this is 600 / 16 = 37 plus noise of 0 to 7. Larger sums wrap at 256,
    // and c must stay within 0 to 3 because 3 - c is unsigned.
    return uint8_t((x * (c + 1) + y * (3 - c)) / 16 + (m_Seed >> 29));
  }
};

Bytes ImageMakeTGA(bool runLength) {
  Bytes b = TGAHeader(runLength ? 10 : 2, kImageSide, kImageSide, 32,
                      0x28);  // top to bottom, 8 alpha bits
  st_Texture texture;
  for (uint32_t y = 0; y < kImageSide; ++y) {
    for (uint32_t x = 0; x < kImageSide; x += runLength ? 4 : 1) {
      // The top bit marks a run and the low bits hold its length less one, so five bytes stand for
      // four pixels. The side divides by four, so no run crosses a row's end.
      if (runLength) b.push_back(0x83);  // runs of four pixels
      for (uint32_t c = 0; c < 4; ++c) b.push_back(texture.Channel(x, y, c));
    }
  }
  return b;
}

Bytes ImageMakePNG() {
  std::vector<Bytes> rows(kImageSide, Bytes(kImageSide * 4));
  st_Texture texture;
  for (uint32_t y = 0; y < kImageSide; ++y) {
    // Here x counts bytes, not pixels: byte 9 is channel 1 of pixel 2.
    for (uint32_t x = 0; x < kImageSide * 4; ++x) rows[y][x] = texture.Channel(x / 4, y, x % 4);
  }
  return PNG(kImageSide, kImageSide, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows);
}

Bytes MakeDDS(char const* fourcc, uint32_t blockBytes) {
  // One block covers 4 by 4 pixels: 512 * 512 blocks make 2 MiB at 8 bytes each and 4 MiB at 16.
  Bytes data(size_t(kImageSide / 4) * (kImageSide / 4) * blockBytes);
  uint32_t seed = 7;
  for (uint8_t& byte : data) {
    seed = seed * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat after short periods.
    byte = uint8_t(seed >> 24);
  }
  return DDS(fourcc, kImageSide, kImageSide, data);
}

void Decode(benchmark::State& state, char const* type, Bytes const& file) {
  for (auto _ : state) {
    cl_Image image;
    if (!image.Init(type, file.data(), int(file.size()))) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.GetPixelBuffer());
    image.Dispose();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kImageSide * kImageSide * 4);
}

void BM_DecodeTGA(benchmark::State& state) {
  static Bytes const file = ImageMakeTGA(false);
  Decode(state, "tga", file);
}
BENCHMARK(BM_DecodeTGA)->Unit(benchmark::kMillisecond);

void BM_DecodeTGARunLength(benchmark::State& state) {
  static Bytes const file = ImageMakeTGA(true);
  Decode(state, "tga", file);
}
BENCHMARK(BM_DecodeTGARunLength)->Unit(benchmark::kMillisecond);

void BM_DecodePNG(benchmark::State& state) {
  static Bytes const file = ImageMakePNG();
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
