// A texture: CPU pixel rows that a drawing back end uploads; also the target a camera renders into.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::drawcore {

// A texture.
class i_Texture : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Texture() = default;
  i_Texture(i_Texture const&) = default;
  i_Texture& operator=(i_Texture const&) = default;
  ~i_Texture() override = default;

  // 1. Size in pixels.
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // 3. The format code of CreateTexture (2, 3 or 5).
  virtual int GetFormat() = 0;
  // 4. The size of one pixel of GetPixels.
  virtual int GetBytesPerPixel() = 0;
  // 5. A new buffer (new[]) of the pixels, three bytes each, row after row; the caller frees it.
  virtual bool CopyPixels(unsigned char*& buffer, int& byteSize) = 0;
  virtual void Reserved06() = 0;
  virtual void FillColor(int red, int green, int blue, int alpha) = 0;
  virtual void Reserved08() = 0;
  // 9. The pixels, row after row without gaps; opens them for writing until Unlock.
  virtual unsigned char* GetPixels() = 0;
  // 10. Ends the access of GetPixels.
  virtual bool Unlock(int commit) = 0;
  // 11. Makes written pixels visible to drawing.
  virtual void Commit() = 0;
  // 12. Writes an image file of the name's extension.
  virtual bool SaveToFile(char const* fileName, int reserved) = 0;
  virtual void Reserved13() = 0;
  virtual void Reserved14() = 0;
};

}  // namespace yarvo::drawcore
