/*
 * Turns a description's drawing steps into pixels, and the pixels into the bytes of an image file.
 * A canvas starts out transparent, the steps are painted over it in list order so that a later one
 * covers an earlier one, and an encoder then reads the finished buffer. All painting goes through
 * the canvas's Set, which keeps it inside the buffer. The JSON readers here also serve the writers
 * of other outputs and check kind and range before a value is handed on.
 */
#include "Pictures.h"

#include <png.h>

#include "os/ByteOrder.h"

namespace yarvo::tools::guidata {

namespace os = platform::os;

// The cast comes first so that the product is computed as std::size_t and not as int. Zero bytes
// mean alpha 0, so whatever no step paints stays transparent.
st_Canvas::st_Canvas(int width, int height)
    : m_Width(width), m_Height(height), m_Rgba(static_cast<std::size_t>(width) * height * 4, 0) {}

void st_Canvas::Set(int x, int y, uint32_t rgba) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
  // Stored low byte first on every host, so the bytes lie in memory as R, G, B, A, the order the
  // encoders read. On a canvas 5 wide, pixel (2, 1) starts at byte (1 * 5 + 2) * 4 = 28.
  os::PutLE32(&m_Rgba[(static_cast<std::size_t>(y) * m_Width + x) * 4], rgba);
}

// `value` is written only on success. A number with a fraction part, even 2.0, is not an integer
// to the JSON library and is refused.
bool GetInt(nlohmann::json const& object, char const* key, int low, int high, int& value) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return false;
  // Read as 64 bits so that 4294967297 fails the range test instead of being cut down to 1.
  int64_t const number = found->get<int64_t>();
  if (number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

bool GetText(nlohmann::json const& object, char const* key, std::string& value) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return false;
  value = found->get<std::string>();
  return !value.empty();
}

namespace {

// [r, g, b, a] as the canvas word (R in the low byte).
bool GetColour(nlohmann::json const& value, uint32_t& rgba) {
  if (!value.is_array() || value.size() != 4) return false;
  rgba = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!value[i].is_number_integer()) return false;
    int64_t const channel = value[i].get<int64_t>();
    if (channel < 0 || channel > 255) return false;
    // Channel i lands in byte i: [10, 20, 30, 255] becomes 0xFF1E140A.
    rgba |= static_cast<uint32_t>(channel) << (8 * i);
  }
  return true;
}

void FillRect(st_Canvas& canvas, int x, int y, int width, int height, uint32_t rgba) {
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) canvas.Set(column, row, rgba);
}

}  // namespace

bool Draw(st_Canvas& canvas, int x, int y, int width, int height, nlohmann::json const& steps,
          std::string& error) {
  if (!steps.is_array()) {
    error = "\"draw\" is no list";
    return false;
  }
  // A failing step ends the drawing but leaves the earlier steps on the canvas, so callers must
  // give the canvas up. An empty list succeeds and paints nothing.
  for (nlohmann::json const& step : steps) {
    uint32_t colour = 0, other = 0;
    int size = 0;
    if (step.contains("fill")) {
      // The comma sets the message first and then makes false the returned value.
      if (!GetColour(step["fill"], colour)) return error = "a fill without a colour", false;
      FillRect(canvas, x, y, width, height, colour);
    } else if (step.contains("frame")) {
      if (!GetColour(step["frame"], colour) || !GetInt(step, "thickness", 1, 1024, size)) {
        return error = "a frame needs a colour and a thickness", false;
      }
      // Four bars along the inner edges; the corners are painted twice in the same colour. With x
      // 16, width 16 and thickness 1 the right bar is column 31.
      FillRect(canvas, x, y, width, size, colour);
      FillRect(canvas, x, y + height - size, width, size, colour);
      FillRect(canvas, x, y, size, height, colour);
      FillRect(canvas, x + width - size, y, size, height, colour);
    } else if (step.contains("checker")) {
      nlohmann::json const& colours = step["checker"];
      if (!colours.is_array() || colours.size() != 2 || !GetColour(colours[0], colour) ||
          !GetColour(colours[1], other) || !GetInt(step, "cell", 1, 4096, size)) {
        return error = "a checker needs two colours and a cell size", false;
      }
      // Cells are counted from the rectangle's own corner, not the sheet's. With cell 2, columns 0
      // and 1 of the top row take the first colour, columns 2 and 3 the second, and row 2 starts
      // with the second.
      for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
          canvas.Set(x + column, y + row, ((row / size + column / size) % 2) ? other : colour);
    } else {
      return error = "an unknown drawing step " + step.dump(), false;
    }
  }
  return true;
}

bool EncodePng(st_Canvas const& canvas, std::vector<unsigned char>& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.m_Width);
  image.height = static_cast<png_uint_32>(canvas.m_Height);
  image.format = PNG_FORMAT_RGBA;
  // libpng is called twice: without a buffer it only reports the size needed, then it writes into
  // a buffer of that size. The row stride of 0 means tightly packed rows, as the canvas has them.
  png_alloc_size_t size = 0;
  bool ok =
      png_image_write_to_memory(&image, nullptr, &size, 0, canvas.m_Rgba.data(), 0, nullptr) != 0;
  if (ok) {
    out.resize(size);
    ok = png_image_write_to_memory(&image, out.data(), &size, 0, canvas.m_Rgba.data(), 0,
                                   nullptr) != 0;
    // The second call sets `size` to the bytes really written; after a failure nothing
    // half-written is left in `out`.
    out.resize(ok ? size : 0);
  }
  png_image_free(&image);
  return ok;
}

std::vector<unsigned char> EncodeTga32(st_Canvas const& canvas) {
  // Uncompressed true colour, no identification field and no colour map.
  std::vector<unsigned char> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  os::AppendLE16(out, static_cast<uint16_t>(canvas.m_Width));
  os::AppendLE16(out, static_cast<uint16_t>(canvas.m_Height));
  out.push_back(32);
  out.push_back(0x28);  // eight alpha bits, top row first
  for (std::size_t i = 0; i < canvas.m_Rgba.size(); i += 4) {
    unsigned char const* p = &canvas.m_Rgba[i];
    // TGA stores blue before red, so the first three bytes are swapped round.
    out.insert(out.end(), {p[2], p[1], p[0], p[3]});
  }
  return out;
}

std::vector<unsigned char> EncodeBmp24(st_Canvas const& canvas) {
  // BMP rows are padded to a multiple of four bytes: 5 pixels are 15 bytes and take 16.
  int const rowBytes = (canvas.m_Width * 3 + 3) / 4 * 4;
  uint32_t const pixelBytes = static_cast<uint32_t>(rowBytes) * canvas.m_Height;
  std::vector<unsigned char> out = {'B', 'M'};
  os::AppendLE32(out, 54 + pixelBytes);  // file size
  os::AppendLE32(out, 0);                // reserved
  os::AppendLE32(out, 54);               // offset of the pixels
  os::AppendLE32(out, 40);               // information header size
  os::AppendLE32(out, static_cast<uint32_t>(canvas.m_Width));
  os::AppendLE32(out, static_cast<uint32_t>(canvas.m_Height));  // positive: bottom row first
  os::AppendLE16(out, 1);                                       // planes
  os::AppendLE16(out, 24);                                      // bits per pixel
  for (int i = 0; i < 6; ++i)
    os::AppendLE32(out, 0);  // no compression, sizes, resolutions, colours
  // Must run from the bottom up to match the positive height in the header.
  for (int y = canvas.m_Height - 1; y >= 0; --y) {
    std::size_t const start = out.size();
    for (int x = 0; x < canvas.m_Width; ++x) {
      unsigned char const* p =
          &canvas.m_Rgba[(static_cast<std::size_t>(y) * canvas.m_Width + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0]});
    }
    out.resize(start + static_cast<std::size_t>(rowBytes), 0);
  }
  return out;
}

}  // namespace yarvo::tools::guidata
