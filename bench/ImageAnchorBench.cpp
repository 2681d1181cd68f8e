// The image readers beside the decoders a user would pick instead, in the same binary: a
// 32-bit TGA of 1024 by 1024 against stb_image, and an RGBA PNG of 4096 by 4096 against plain
// libpng reading into one pixel buffer. Both sides produce the same bytes (red, green, blue,
// alpha per pixel, rows top to bottom); the counters are milliseconds per image and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "AnchorRatio.h"
#include "ImageFixtures.h"
#include "drawcore/Image.h"
#include "stb_image.h"

using namespace imagetest;
using yarvo::drawcore::cl_Image;

namespace {

// Smooth gradients with a little noise, like a texture: neither all one colour nor random.
uint8_t Texel(uint32_t& seed, uint32_t x, uint32_t y, uint32_t c) {
  seed = seed * 1664525u + 1013904223u;
  return uint8_t((x * (c + 1) + y * (3 - c)) / 16 + (seed >> 29));
}

// descriptor 0x08: rows stored bottom to top (the usual file); 0x28: top to bottom.
Bytes ImageAnchorMakeTGA(uint32_t side, uint8_t descriptor) {
  Bytes b = TGAHeader(2, side, side, 32, descriptor);
  uint32_t seed = 1;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x)
      for (uint32_t c = 0; c < 4; ++c) b.push_back(Texel(seed, x, y, c));
  return b;
}

Bytes ImageAnchorMakePNG(uint32_t side) {
  std::vector<Bytes> rows(side, Bytes(size_t(side) * 4));
  uint32_t seed = 1;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side * 4; ++x) rows[y][x] = Texel(seed, x / 4, y, x % 4);
  return PNG(side, side, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows);
}

double DecodeOurs(char const* type, Bytes const& file, uint32_t& check) {
  auto const start = std::chrono::steady_clock::now();
  cl_Image image;
  image.Init(type, file.data(), int(file.size()));
  check += image.GetPixelBuffer() ? static_cast<uint32_t const*>(image.GetPixelBuffer())[0] : 0;
  image.Dispose();
  return yarvo::bench::MillisecondsSince(start);
}

double DecodeStb(Bytes const& file, uint32_t& check) {
  auto const start = std::chrono::steady_clock::now();
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
  if (pixels) check += pixels[0];
  stbi_image_free(pixels);
  return yarvo::bench::MillisecondsSince(start);
}

struct st_Reader {
  Bytes const* file;
  size_t offset;
};

// Plain libpng as its manual shows it: rows decoded straight into one RGBA buffer.
double DecodeLibpng(Bytes const& file, uint32_t& check) {
  auto const start = std::chrono::steady_clock::now();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  uint8_t* pixels = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] pixels;
    return yarvo::bench::MillisecondsSince(start);
  }
  st_Reader reader{&file, 0};
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t length) {
    auto* r = static_cast<st_Reader*>(png_get_io_ptr(p));
    if (length > r->file->size() - r->offset) png_error(p, "read past the end");
    std::memcpy(data, r->file->data() + r->offset, length);
    r->offset += length;
  });
  png_read_info(png, info);
  png_uint_32 const w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  size_t const stride = png_get_rowbytes(png, info);
  pixels = new uint8_t[stride * h];
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + y * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  check += pixels[0] + w;
  delete[] pixels;
  return yarvo::bench::MillisecondsSince(start);
}

// Interleaved decodes, so both sides see the same machine load: the times are per image, the
// ratio is the median of the rounds' ratios.
template <typename Anchor>
void ImageAnchorCompare(benchmark::State& state, char const* type, Bytes const& file, Anchor anchor,
                        char const* anchorName, int rounds) {
  std::vector<double> ours, theirs;
  uint32_t check = 0;
  for (auto _ : state) {
    state.counters["ratio"] =
        yarvo::bench::MedianRatio([&] { return ours.emplace_back(DecodeOurs(type, file, check)); },
                                  [&] { return theirs.emplace_back(anchor(file, check)); }, rounds);
  }
  benchmark::DoNotOptimize(check);
  state.counters["ms_ours"] = std::accumulate(ours.begin(), ours.end(), 0.0) / double(ours.size());
  state.counters[anchorName] =
      std::accumulate(theirs.begin(), theirs.end(), 0.0) / double(theirs.size());
}

void BM_TGA32Bit1024AgainstStbImage(benchmark::State& state) {
  static Bytes const bottomUp = ImageAnchorMakeTGA(1024, 0x08);
  ImageAnchorCompare(state, "tga", bottomUp, DecodeStb, "ms_stb_image", 51);
}
BENCHMARK(BM_TGA32Bit1024AgainstStbImage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TGA32Bit1024TopDownAgainstStbImage(benchmark::State& state) {
  static Bytes const topDown = ImageAnchorMakeTGA(1024, 0x28);
  ImageAnchorCompare(state, "tga", topDown, DecodeStb, "ms_stb_image", 51);
}
BENCHMARK(BM_TGA32Bit1024TopDownAgainstStbImage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PNG4096AgainstLibpng(benchmark::State& state) {
  static Bytes const file = ImageAnchorMakePNG(4096);
  ImageAnchorCompare(state, "png", file, DecodeLibpng, "ms_libpng", 5);
}
BENCHMARK(BM_PNG4096AgainstLibpng)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
