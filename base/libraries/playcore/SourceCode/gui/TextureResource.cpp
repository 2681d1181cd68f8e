/*
 * Holds one decoded picture as a resource. MakeBuffer decodes the file's bytes into m_Image,
 * CleanBuffer drops it, and the getters call FillBuffer before they look at m_bHasImage, the flag
 * that says whether m_Image may be read.
 */
#include "playcore/TextureResource.h"

#include <climits>
#include <string>

#include "kernel/Ascii.h"
#include "kernel/FileName.h"
#include "services/Log.h"
#include "services/ResourceManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_TextureResource, services::i_Resource, 0)

cl_TextureResource::~cl_TextureResource() { CleanBuffer(); }

bool cl_TextureResource::RegisterWithResourceManager() {
  return services::cl_ResourceManager::GetInstance()->RegisterResourceClass(ms_ClassName,
                                                                            "textures", false);
}

// Returns the decoded size in bytes, four a pixel, or 0 on failure: 256 x 128 gives 131072. The
// file's extension chooses the image reader.
int cl_TextureResource::MakeBuffer(unsigned char* data, int size, kernel::cl_String& name) {
  CleanBuffer();
  // The image readers are registered under lower-case extensions.
  std::string const type = kernel::LowerAscii(std::string(kernel::FileExtension(name.GetBuffer())));
  bool ok = m_Image.Init(type.c_str(), data, size) && m_Image.IsValid();
  // The decoded size must fit the resource's int.
  int64_t const bytes = ok ? int64_t{m_Image.GetWidth()} * m_Image.GetHeight() * 4 : 0;
  // The product is worked out in 64 bits: 32768 x 32768 pixels need 4294967296 bytes, more than an
  // int holds, and are refused.
  if (!ok || bytes <= 0 || bytes > INT_MAX) {
    m_Image.Dispose();
    services::cl_LogSystem::GetInstance()->LogMessage("subsystem", services::EN_LOG_MESSAGE_ERROR,
                                                      "File %s, Line %d\t %s", __FILE__, __LINE__,
                                                      "Could not decompress the texture");
    return 0;
  }
  m_bHasImage = true;
  m_bHasAlpha = m_Image.GotAlpha();
  return static_cast<int>(bytes);
}

bool cl_TextureResource::CleanBuffer() {
  // The flag makes a second call harmless, as when the destructor follows an earlier clean.
  if (m_bHasImage) m_Image.Dispose();
  m_bHasImage = false;
  m_bHasAlpha = false;
  return true;
}

int cl_TextureResource::GetWidth() {
  FillBuffer();
  return m_bHasImage ? static_cast<int>(m_Image.GetWidth()) : 0;
}

int cl_TextureResource::GetHeight() {
  FillBuffer();
  return m_bHasImage ? static_cast<int>(m_Image.GetHeight()) : 0;
}

bool cl_TextureResource::HasAlpha() {
  FillBuffer();
  return m_bHasAlpha;
}

// The pointer refers to this resource's own m_Image, so it serves no longer than the resource or
// its next CleanBuffer.
drawcore::cl_Image const* cl_TextureResource::GetImage() {
  FillBuffer();
  return m_bHasImage ? &m_Image : nullptr;
}

}  // namespace yarvo::playcore
