// Textures as CPU pixel rows, and image files: decoded by drawcore's image readers, written as
// BMP (our writer), JPEG (stb_image_write) or PNG (libpng) through the services file system.
#include "Texture.h"

#include <png.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "Data.h"
#include "drawcore/Image.h"
#include "drawcore/RenderLog.h"
#include "kernel/Ascii.h"
#include "kernel/FileName.h"
#include "os/ByteOrder.h"

namespace yarvo::platform::renderer {

using namespace drawcore;

// Moves pictures between image files, plain RGBA rows and textures held in one of three pixel
// formats. DecodeImageFile reads a whole file and hands back RGBA; WriteImageFile picks an encoder
// by extension and finishes the file in memory before anything is written. A texture has no pixels
// until Create succeeds, and GetRGBA is where its own byte order is translated, so CopyPixels and
// SaveToFile both read through it. Create, FillColor, GetPixels and Commit raise the generation
// counter that tells a drawing back end to upload again.
YARVO_IMPLEMENT_CLASS(cl_StandInTexture, i_Texture, 0)

namespace {

// 64 MiB also keeps the byte count well inside an int, which DecodeImageFile relies on when it
// casts the size for the decoder.
constexpr std::size_t kMaxImageFileBytes = 64u << 20;
// At this limit an RGBA picture takes 8192 * 8192 * 4 = 268435456 bytes, which still fits an int.
constexpr unsigned kMaxImageSide = 8192;
// Screenshots and movie frames: good enough to look at, small enough to write every frame.
constexpr int kJpgQuality = 90;

// The name's extension in ASCII lower case, which picks the image format.
std::string LowerExtension(char const* name) {
  // A null name counts as an empty one and so has no extension, which WriteImageFile treats as
  // PNG. "Shot.JPG" gives "jpg", without the dot.
  return kernel::LowerAscii(std::string(kernel::FileExtension(name ? name : "")));
}

std::vector<unsigned char> EncodeBmp(int width, int height,
                                     std::vector<unsigned char> const& rgba) {
  // BMP rows end on a multiple of four bytes: 5 pixels take 15 bytes, (15 + 3) & ~3 = 16, so one
  // zero byte follows them.
  int rowBytes = (width * 3 + 3) & ~3;
  uint32_t imageBytes = static_cast<uint32_t>(rowBytes) * height;
  std::vector<unsigned char> out;
  out.reserve(54 + imageBytes);
  out.push_back('B'), out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header, so it is also where the pixels
  // start.
  os::AppendLE32(out, 54 + imageBytes);  // file size
  os::AppendLE32(out, 0);                // reserved
  os::AppendLE32(out, 54);               // offset of the pixels
  os::AppendLE32(out, 40);               // info header size
  os::AppendLE32(out, width);
  os::AppendLE32(out, height);  // positive: rows from the bottom
  os::AppendLE16(out, 1);       // planes
  os::AppendLE16(out, 24);      // bits per pixel
  os::AppendLE32(out, 0);       // no compression
  os::AppendLE32(out, imageBytes);
  os::AppendLE32(out, 2835), os::AppendLE32(out, 2835);  // 72 dpi
  os::AppendLE32(out, 0), os::AppendLE32(out, 0);        // no palette
  // Walks from the last row up to match the positive height in the header; the input has its top
  // row first.
  for (int y = height - 1; y >= 0; --y) {
    std::size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      unsigned char const* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // BMP stores blue, green, red, so the channels go out in reverse and alpha is left behind.
      out.push_back(p[2]), out.push_back(p[1]), out.push_back(p[0]);
    }
    while (out.size() - start < static_cast<std::size_t>(rowBytes)) out.push_back(0);
  }
  return out;
}

// False when libpng refuses the picture.
bool EncodePng(int width, int height, std::vector<unsigned char> const& rgba,
               std::vector<unsigned char>& out) {
  png_image image;
  // libpng expects every field it is not told about to be zero, the opaque pointer above all.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // One pass into room for the largest encoding there can be: asking for the size first would
  // encode the picture twice.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  out.resize(size);
  // size goes in as the room available and comes back as the bytes written. The zero row stride
  // means tightly packed rows, and the zero before the pixels leaves 8-bit data as it is.
  bool ok = png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
  // Cuts the worst-case buffer down to the real file, or to nothing on failure, so no unused tail
  // reaches the disk.
  out.resize(ok ? size : 0);
  png_image_free(&image);
  return ok;
}

// Baseline JPEG of the RGB channels (the fourth byte is dropped); false when the encoder refuses.
bool EncodeJpg(int width, int height, std::vector<unsigned char> const& rgba,
               std::vector<unsigned char>& out) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
    rgb[j] = rgba[i], rgb[j + 1] = rgba[i + 1], rgb[j + 2] = rgba[i + 2];
  }
  // The callback only appends, so bytes left from an earlier use would end up in front of the
  // JPEG.
  out.clear();
  // The encoder delivers the file in several pieces; the context pointer carries the output
  // vector, since a plain function pointer allows no captures.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    auto const* begin = static_cast<unsigned char const*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
  };
  return stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), kJpgQuality) != 0 &&
         !out.empty();
}

}  // namespace

bool DecodeImageFile(char const* fileName, int& width, int& height,
                     std::vector<unsigned char>& rgba) {
  std::vector<unsigned char> bytes;
  if (!ReadDataFile(fileName, bytes, kMaxImageFileBytes)) return false;
  drawcore::cl_Image image;
  // The order matters: the picture must be read before it is questioned, and a palette image must
  // be expanded before its pixels are taken as colour words. The outputs are written only when
  // every test has passed.
  bool ok =
      image.Init(LowerExtension(fileName).c_str(), bytes.data(), static_cast<int>(bytes.size())) &&
      image.IsValid() && (!image.GotPalette() || image.PaletteToRaw()) && image.GetWidth() >= 1 &&
      image.GetHeight() >= 1 && image.GetWidth() <= kMaxImageSide &&
      image.GetHeight() <= kMaxImageSide;
  if (ok) {
    width = static_cast<int>(image.GetWidth());
    height = static_cast<int>(image.GetHeight());
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Pixels are words with red in the low byte: R, G, B, A in memory order.
    unsigned int const* pixels = image.GetPixelBuffer();
    // Storing the low byte first puts red at the lowest address whatever the byte order of the
    // machine.
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) os::PutLE32(&rgba[i * 4], pixels[i]);
  } else {
    RenderLog(EN_RENDER_WARNING, "\"%s\" is no usable image", fileName);
  }
  // Reached by success and failure alike; by now rgba holds its own copy, and pixels must not be
  // used past this point.
  image.Dispose();
  return ok;
}

// rgba must hold width * height * 4 bytes, as the encoders index it without checking. An unknown
// extension still yields a file: "shot.tga" keeps its name but contains PNG data.
bool WriteImageFile(char const* fileName, int width, int height,
                    std::vector<unsigned char> const& rgba) {
  std::string ext = LowerExtension(fileName);
  std::vector<unsigned char> bytes;
  bool ok = width > 0 && height > 0;
  if (ok && ext == "bmp") {
    bytes = EncodeBmp(width, height, rgba);
  } else if (ok && (ext == "jpg" || ext == "jpeg")) {
    ok = EncodeJpg(width, height, rgba, bytes);
  } else if (ok) {
    if (ext != "png") RenderLog(EN_RENDER_WARNING, "\"%s\": written as PNG", fileName);
    ok = EncodePng(width, height, rgba, bytes);
  }
  // A failed encoding stops here before WriteDataFile is called, so it leaves no partial file.
  if (!ok || !WriteDataFile(fileName, bytes)) {
    RenderLog(EN_RENDER_WARNING, "cannot write the image \"%s\"", fileName ? fileName : "(null)");
    return false;
  }
  return true;
}

// A refused call leaves the former size and pixels in place. A successful one zeroes everything,
// which in format 2 means transparent black, and ends the use of pointers got from GetPixels.
bool cl_StandInTexture::Create(int width, int height, int format) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 ||
      (format != 2 && format != 3 && format != 5)) {
    RenderLog(EN_RENDER_WARNING, "texture %d x %d of format %d refused", width, height, format);
    return false;
  }
  m_Width = width, m_Height = height, m_Format = format;
  ++m_Generation;
  m_Pixels.assign(static_cast<std::size_t>(width) * height * BytesPerPixel(format), 0);
  return true;
}

void cl_StandInTexture::GetRGBA(int x, int y, unsigned char rgba[4]) const {
  // There is no range check, so x and y must lie inside the texture. In format 3 with width 4,
  // pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
  std::size_t i = (static_cast<std::size_t>(y) * m_Width + x) * BytesPerPixel(m_Format);
  if (m_Format == 5) {  // B, G, R, X
    rgba[0] = m_Pixels[i + 2], rgba[1] = m_Pixels[i + 1], rgba[2] = m_Pixels[i], rgba[3] = 255;
  } else {
    rgba[0] = m_Pixels[i], rgba[1] = m_Pixels[i + 1], rgba[2] = m_Pixels[i + 2];
    rgba[3] = m_Format == 3 ? 255 : m_Pixels[i + 3];
  }
}

// Gives three bytes a pixel in R, G, B order whatever the format. The buffer comes from new[] and
// belongs to the caller, who frees it with delete[]; on false both outputs are untouched.
bool cl_StandInTexture::CopyPixels(unsigned char*& buffer, int& byteSize) {
  if (m_Pixels.empty()) return false;
  byteSize = m_Width * m_Height * 3;
  buffer = new unsigned char[byteSize];
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      // GetRGBA writes four bytes, so it goes through a local array; writing straight into the
      // buffer would run past its end at the last pixel.
      unsigned char rgba[4];
      GetRGBA(x, y, rgba);
      std::memcpy(buffer + (static_cast<std::size_t>(y) * m_Width + x) * 3, rgba, 3);
    }
  }
  return true;
}

// Components are cut to their low eight bits, so 256 becomes 0. Format 3 copies just the first
// three bytes and drops alpha.
void cl_StandInTexture::FillColor(int red, int green, int blue, int alpha) {
  int bpp = BytesPerPixel(m_Format);
  unsigned char pixel[4] = {static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                            static_cast<unsigned char>(blue), static_cast<unsigned char>(alpha)};
  if (m_Format == 5) std::swap(pixel[0], pixel[2]);
  ++m_Generation;
  for (std::size_t i = 0; i + bpp <= m_Pixels.size(); i += bpp)
    std::memcpy(&m_Pixels[i], pixel, bpp);
}

unsigned char* cl_StandInTexture::GetPixels() {
  if (m_Pixels.empty()) {
    RenderLog(EN_RENDER_WARNING, "GetPixels: the texture has no pixels");
    return nullptr;
  }
  // A flag, not a count: after two GetPixels calls the first Unlock succeeds and the second
  // returns false.
  m_Locked = true;
  ++m_Generation;  // the caller may write through the pointer
  return m_Pixels.data();
}

bool cl_StandInTexture::Unlock(int) {
  if (!m_Locked) {
    RenderLog(EN_RENDER_WARNING, "Unlock: the texture is not locked");
    return false;
  }
  m_Locked = false;
  return true;
}

// Needs no lock and alters no pixels; the raised generation covers bytes written through the
// GetPixels pointer since that call.
void cl_StandInTexture::Commit() {
  ++m_Commits;
  ++m_Generation;
}

// A texture never created is 0 x 0, which WriteImageFile refuses with a log line.
bool cl_StandInTexture::SaveToFile(char const* fileName, int) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(m_Width) * m_Height * 4);
  for (int y = 0; y < m_Height; ++y)
    for (int x = 0; x < m_Width; ++x)
      GetRGBA(x, y, &rgba[(static_cast<std::size_t>(y) * m_Width + x) * 4]);
  return WriteImageFile(fileName, m_Width, m_Height, rgba);
}

}  // namespace yarvo::platform::renderer
