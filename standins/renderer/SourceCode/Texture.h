// Textures as CPU pixel rows, and the image files behind them: decoding through drawcore's
// image readers, writing as BMP, JPEG or PNG through the services file system.
#pragma once

#include <string>
#include <vector>

#include "drawcore/Texture.h"

namespace yarvo::platform::renderer {

class cl_StandInTexture : public drawcore::i_Texture {
  YARVO_DECLARE_CLASS()

 public:
  // Formats: 2 four bytes a pixel (R, G, B, A), 3 three bytes (R, G, B), 5 render target
  // (four bytes B, G, R, X as captured frames are).
  bool Create(int width, int height, int format);
  static int BytesPerPixel(int format) { return format == 3 ? 3 : 4; }
  std::vector<unsigned char>& Pixels() {
    ++m_Generation;
    return m_Pixels;
  }
  std::vector<unsigned char> const& ReadPixels() const { return m_Pixels; }
  // Reads pixel (x, y) as R, G, B, A whatever the format.
  void GetRGBA(int x, int y, unsigned char rgba[4]) const;
  int GetRenderCount() const { return m_RenderCount; }
  // Grows whenever the pixels may have changed, so a drawing back end knows to upload them again.
  unsigned GetGeneration() const { return m_Generation; }
  void Touch() { ++m_Generation; }
  void CountRender() { ++m_RenderCount; }

  int GetWidth() override { return m_Width; }
  int GetHeight() override { return m_Height; }
  int GetFormat() override { return m_Format; }
  int GetBytesPerPixel() override { return BytesPerPixel(m_Format); }
  bool CopyPixels(unsigned char*& buffer, int& byteSize) override;
  void Reserved06() override {}
  void FillColor(int red, int green, int blue, int alpha) override;
  void Reserved08() override {}
  unsigned char* GetPixels() override;
  bool Unlock(int commit) override;
  void Commit() override;
  bool SaveToFile(char const* fileName, int reserved) override;
  void Reserved13() override {}
  void Reserved14() override {}

 private:
  int m_Width = 0, m_Height = 0, m_Format = 2;
  std::vector<unsigned char> m_Pixels;
  bool m_Locked = false;
  int m_Commits = 0;
  int m_RenderCount = 0;
  unsigned m_Generation = 0;
};

// Reads an image data file and decodes it by its extension with drawcore's image readers into
// RGBA rows from the top. False and a log line when the file is missing or larger than 64 MiB,
// or is no image the readers know, or measures more than 8192 pixels a side.
bool DecodeImageFile(char const* fileName, int& width, int& height,
                     std::vector<unsigned char>& rgba);
// Writes RGBA rows (top first) as BMP, JPEG (".jpg", ".jpeg") or PNG by the name's extension into
// the write root, through the services file system. False and a log line.
bool WriteImageFile(char const* fileName, int width, int height,
                    std::vector<unsigned char> const& rgba);

}  // namespace yarvo::platform::renderer
