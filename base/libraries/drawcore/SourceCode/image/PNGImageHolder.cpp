#include "drawcore/PNGImageHolder.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "image/ImageBytes.h"

namespace yarvo::drawcore {

using image::LogImageError;

namespace {

bool const s_PNGImageHolderRegistered =
    (cl_Image::RegisterImageHolder("png", &cl_PNGImageHolder::Create), true);

// What libpng's read callback draws from: the file's bytes and the read position.
struct st_ReadState {
  unsigned char const* m_pBuffer;
  size_t m_Size;
  size_t m_Offset;
};

// libpng's read callback: copies from the file's bytes at the read position, never past their
// end; a read past the end is a libpng error like any other corrupt file.
void PNGIOFunction(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<st_ReadState*>(png_get_io_ptr(png));
  if (length > state->m_Size - state->m_Offset) png_error(png, "the file ends early");
  std::memcpy(data, state->m_pBuffer + state->m_Offset, length);
  state->m_Offset += length;
}

// libpng reports errors here; the jump back to the decode ends it as a failure.
[[noreturn]] void PNGErrorFunction(png_structp png, png_const_charp message) {
  LogImageError("cl_PNGImageHolder: %s", message);
  png_longjmp(png, 1);
}

void PNGWarningFunction(png_structp, png_const_charp) {}

// What libpng may allocate for one chunk: a file may declare chunks of gigabytes in a few bytes.
constexpr png_alloc_size_t kMaxChunkBytes = 4u << 20;
// The chunks beside the header, palette and image data that the reader has no use for: skipped
// unread, whatever size they declare.
constexpr png_byte kUnusedChunks[] =
    "bKGD\0cHRM\0cICP\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "sTER\0tEXt\0tIME\0tRNS\0zTXt";
constexpr int kUnusedChunkCount = int(sizeof kUnusedChunks / 5);

// Everything libpng works on, owned here rather than in the function that sets the jump point,
// so that a jump out of libpng skips no destructor and leaks nothing.
struct st_PngDecode {
  png_structp m_Png = nullptr;
  png_infop m_Info = nullptr;
  png_bytep m_pRowData = nullptr;
  png_bytep* m_pRows = nullptr;
  png_uint_32 m_Width = 0;
  png_uint_32 m_Height = 0;
  int m_BitDepth = 0;
  int m_ColorType = 0;
  // An interlaced image fills its rows pass by pass, so they cannot grow as they arrive: a
  // first read only proves that the data holds every row, a second one keeps them.
  bool m_Proven = false;
  bool m_ReadAgain = false;

  ~st_PngDecode() {
    std::free(m_pRows);
    std::free(m_pRowData);
    if (m_Png) png_destroy_read_struct(&m_Png, m_Info ? &m_Info : nullptr, nullptr);
  }
};

bool MakeReadStructs(st_PngDecode& decode) {
  decode.m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PNGErrorFunction,
                                        &PNGWarningFunction);
  if (decode.m_Png) decode.m_Info = png_create_info_struct(decode.m_Png);
  if (!decode.m_Info) {
    LogImageError("cl_PNGImageHolder: libpng's read structures cannot be made");
    return false;
  }
  return true;
}

// The rows are decoded in the holder's own layout, so that the decoded bytes become the pixel
// buffer without a second copy: RGB rows are filled out to four bytes with a zero alpha and,
// on this little-endian machine, red, green, blue and alpha bytes are the 32-bit pixel with red
// in its low byte. Palette rows are the index bytes.
static_assert(std::endian::native == std::endian::little,
              "decoded bytes are taken as 32-bit pixels");

unsigned OutputBytes(int colorType) { return colorType == PNG_COLOR_TYPE_PALETTE ? 1 : 4; }

// The pixel buffer's size: whole words, as the holder's own buffers have.
size_t BufferBytes(st_PngDecode const& decode) {
  return size_t((uint64_t(decode.m_Width) * decode.m_Height * OutputBytes(decode.m_ColorType) + 3) /
                4 * 4);
}

// Rows of a plain image, top to bottom: the store grows as rows decode, so a file that
// declares a huge picture and holds little data never gets memory for the picture.
void ReadGrowingRows(st_PngDecode& decode, size_t rowBytes) {
  size_t const total = BufferBytes(decode);
  size_t capacity = 0;
  for (png_uint_32 y = 0; y < decode.m_Height; ++y) {
    if (y == capacity) {
      capacity = capacity == 0 ? 16 : capacity * 2;
      if (capacity > decode.m_Height) capacity = decode.m_Height;
      size_t const bytes = capacity == decode.m_Height ? total : rowBytes * capacity;
      auto* grown = static_cast<png_bytep>(std::realloc(decode.m_pRowData, bytes));
      if (!grown) png_error(decode.m_Png, "out of memory for the rows");
      decode.m_pRowData = grown;
    }
    png_read_row(decode.m_Png, decode.m_pRowData + y * rowBytes, nullptr);
  }
  // The bytes past the last index, up to the word, are zero as in a buffer the holder makes.
  size_t const used = rowBytes * decode.m_Height;
  if (total > used) std::memset(decode.m_pRowData + used, 0, total - used);
}

// Every row of every pass into one scratch row: fails, like any read, where the data ends.
void ProveInterlacedRows(st_PngDecode& decode, size_t rowBytes, int passes) {
  decode.m_pRowData = static_cast<png_bytep>(std::malloc(rowBytes));
  if (!decode.m_pRowData) png_error(decode.m_Png, "out of memory for a row");
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < decode.m_Height; ++y)
      png_read_row(decode.m_Png, decode.m_pRowData, nullptr);
  }
}

// Reads the header and the whole image, 8 bits per channel or index, into rows. Only plain
// data crosses the jump point: libpng's structures and buffers live in `decode`.
bool ReadRows(st_PngDecode& decode, st_ReadState& state) {
  png_structp png = decode.m_Png;
  png_infop info = decode.m_Info;
  if (setjmp(png_jmpbuf(png))) return false;

  png_set_read_fn(png, &state, &PNGIOFunction);
  png_set_user_limits(png, 1u << 16, 1u << 16);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);
  png_read_info(png, info);
  png_get_IHDR(png, info, &decode.m_Width, &decode.m_Height, &decode.m_BitDepth,
               &decode.m_ColorType, nullptr, nullptr, nullptr);
  int const channels = decode.m_ColorType == PNG_COLOR_TYPE_RGB         ? 3
                       : decode.m_ColorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : decode.m_ColorType == PNG_COLOR_TYPE_PALETTE   ? 1
                                                                        : 0;
  if (channels == 0) {
    LogImageError("cl_PNGImageHolder: greyscale images are not supported");
    return false;
  }
  if (uint64_t(decode.m_Width) * decode.m_Height > image::kMaxImagePixels) {
    LogImageError("cl_PNGImageHolder: an image of %u by %u pixels is not decoded", decode.m_Width,
                  decode.m_Height);
    return false;
  }
  // One byte per channel and per index whatever the file's depth: 16-bit channels lose their
  // low byte, packed indices of 1, 2 or 4 bits get a byte each.
  if (decode.m_BitDepth == 16) png_set_strip_16(png);
  if (decode.m_BitDepth < 8) png_set_packing(png);
  if (decode.m_ColorType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
  int const passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  size_t const rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != size_t(decode.m_Width) * OutputBytes(decode.m_ColorType)) {
    LogImageError("cl_PNGImageHolder: unexpected row size %zu", rowBytes);
    return false;
  }
  if (passes > 1 && !decode.m_Proven) {
    ProveInterlacedRows(decode, rowBytes, passes);
    decode.m_ReadAgain = true;
    return true;
  }
  if (passes > 1) {
    decode.m_pRows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * decode.m_Height));
    if (!decode.m_pRows) {
      LogImageError("cl_PNGImageHolder: out of memory for %u by %u pixels", decode.m_Width,
                    decode.m_Height);
      return false;
    }
    decode.m_pRowData = static_cast<png_bytep>(std::calloc(BufferBytes(decode), 1));
    if (!decode.m_pRowData) {
      LogImageError("cl_PNGImageHolder: out of memory for %u by %u pixels", decode.m_Width,
                    decode.m_Height);
      return false;
    }
    for (png_uint_32 y = 0; y < decode.m_Height; ++y)
      decode.m_pRows[y] = decode.m_pRowData + y * rowBytes;
    png_read_image(png, decode.m_pRows);
  } else {
    ReadGrowingRows(decode, rowBytes);
  }
  return true;
}

}  // namespace

i_ImageHolder* cl_PNGImageHolder::Create() { return new (std::nothrow) cl_PNGImageHolder(); }

bool cl_PNGImageHolder::Decode(unsigned char const* buffer, size_t size) {
  if (size < 8 || png_sig_cmp(buffer, 0, 8) != 0) {
    LogImageError("cl_PNGImageHolder: this is not a PNG file");
    return false;
  }
  st_PngDecode first;
  st_ReadState state{buffer, size, 0};
  if (!MakeReadStructs(first) || !ReadRows(first, state)) return false;
  st_PngDecode second;
  if (first.m_ReadAgain) {
    second.m_Proven = true;
    state.m_Offset = 0;
    if (!MakeReadStructs(second) || !ReadRows(second, state)) return false;
  }
  st_PngDecode& decode = first.m_ReadAgain ? second : first;
  // The decoded bytes are the pixel buffer from here on.
  ImageWordBuffer pixels(reinterpret_cast<uint32_t*>(decode.m_pRowData));
  decode.m_pRowData = nullptr;

  m_Width = decode.m_Width;
  m_Height = decode.m_Height;
  m_BitsPerPixel = static_cast<uint32_t>(decode.m_BitDepth);
  switch (decode.m_ColorType) {
    case PNG_COLOR_TYPE_RGB:
      return DecodeRGB(std::move(pixels));
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return DecodeRGBA(std::move(pixels));
    default: {
      png_colorp palette = nullptr;
      int entries = 0;
      if (!png_get_PLTE(decode.m_Png, decode.m_Info, &palette, &entries) || entries <= 0) {
        LogImageError("cl_PNGImageHolder: a palette image without a palette");
        return false;
      }
      unsigned char rgb[3 * PNG_MAX_PALETTE_LENGTH];
      entries = entries > PNG_MAX_PALETTE_LENGTH ? PNG_MAX_PALETTE_LENGTH : entries;
      for (int i = 0; i < entries; ++i) {
        rgb[3 * i] = palette[i].red;
        rgb[3 * i + 1] = palette[i].green;
        rgb[3 * i + 2] = palette[i].blue;
      }
      return DecodePalettized(std::move(pixels), rgb, entries);
    }
  }
}

bool cl_PNGImageHolder::DecodeRGB(ImageWordBuffer pixels) {
  m_pPixels = std::move(pixels);
  m_Valid = true;
  return true;
}

bool cl_PNGImageHolder::DecodeRGBA(ImageWordBuffer pixels) {
  m_pPixels = std::move(pixels);
  m_Alpha = true;
  m_Valid = true;
  return true;
}

bool cl_PNGImageHolder::DecodePalettized(ImageWordBuffer indices, unsigned char const* palette,
                                         int entries) {
  if (!AllocatePalette(static_cast<uint32_t>(entries))) return false;
  for (int i = 0; i < entries; ++i) {
    m_pPalette[i] =
        cl_Image::CreateColorRGB(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
  }
  m_pPixels = std::move(indices);
  m_Valid = true;
  return true;
}

}  // namespace yarvo::drawcore
