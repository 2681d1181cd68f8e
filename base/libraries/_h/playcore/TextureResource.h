// A single texture file read through the services resource manager: the decoded picture of one
// file that is not packed into a texture set. The texture manager asks for it by name.
#pragma once

#include "drawcore/Image.h"
#include "services/Resource.h"

namespace yarvo::playcore {

class cl_TextureResource : public services::i_Resource {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* ms_ClassName = "cl_TextureResource";

  cl_TextureResource() = default;
  ~cl_TextureResource() override;

  char const* NameOfClass() const override { return "cl_TextureResource"; }
  char const* NameOfBaseClass() const override { return "i_Resource"; }

  // Files the class with the resource manager under the folder "textures"; the window manager
  // does this before the first texture is asked for.
  static bool RegisterWithResourceManager();

  // Decodes by the file name's extension; gives width × height × 4, or 0 when the file is no
  // picture the image readers know.
  int MakeBuffer(unsigned char* data, int size, kernel::cl_String& name) override;
  bool CleanBuffer() override;

  // These read (and decode) the file on first use.
  int GetWidth();
  int GetHeight();
  bool HasAlpha();
  // Null when the file could not be decoded.
  drawcore::cl_Image const* GetImage();

 private:
  drawcore::cl_Image m_Image;
  bool m_bHasAlpha = false;
  bool m_bHasImage = false;
};

}  // namespace yarvo::playcore
