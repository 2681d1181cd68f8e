#include "drawcore/Image.h"

#include <map>

#include "kernel/String.h"

namespace yarvo::drawcore {

namespace {

// Ordered by the string's less-than.
using ImageHolderMap = std::map<kernel::cl_String, fn_ImageHolderCreator>;

// Made on first use, so that holders may register from any static initialiser; lives until
// the process ends.
ImageHolderMap& GetImageHolderMap() {
  static ImageHolderMap* map = new ImageHolderMap();
  return *map;
}

}  // namespace

void cl_Image::RegisterImageHolder(char const* type, fn_ImageHolderCreator creator) {
  if (!type || !creator) return;
  GetImageHolderMap().emplace(kernel::cl_String(type), creator);
}

fn_ImageHolderCreator cl_Image::GetImageHolderCreator(char const* type) {
  if (!type) return nullptr;
  ImageHolderMap const& map = GetImageHolderMap();
  auto found = map.find(kernel::cl_String(type));
  return found == map.end() ? nullptr : found->second;
}

bool cl_Image::Init(char const* type, unsigned char const* buffer, int size) {
  fn_ImageHolderCreator creator = GetImageHolderCreator(type);
  if (!creator) return false;
  m_pHolder = creator();
  if (!m_pHolder) return false;
  return m_pHolder->Init(buffer, size);
}

void cl_Image::Dispose() {
  if (!m_pHolder) return;
  m_pHolder->Dispose();
  delete m_pHolder;
  m_pHolder = nullptr;
}

bool cl_Image::IsValid() const { return m_pHolder && m_pHolder->IsValid(); }

}  // namespace yarvo::drawcore
