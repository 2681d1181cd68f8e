// Font sets: the glyph textures of one code range.
#include "playcore/WinFontSet.h"

#include <cstdint>

#include "FontLayout.h"
#include "playcore/Sprite.h"
#include "playcore/TextureManager.h"
#include "playcore/WinContainer.h"

namespace yarvo::playcore {

// Holds one texture for each code from m_First to m_Last and serves them by code, as bare textures
// or wrapped in new sprites. CreateFromTexture has to run first, since the lookups read the list
// it fills; before that, each code counts as out of range. GetSentence passes both lookups to the
// shared layout code and returns the size of the text.
YARVO_IMPLEMENT_CLASS(cl_WinFontSet, cl_Root, 0)

cl_WinFontSet::cl_WinFontSet(kernel::cl_String const& file, int first, int last)
    : m_First(first), m_Last(last), m_FileName(file) {}

// Gives each texture obtained by CreateFromTexture back to the texture manager; empty slots have
// nothing to return.
cl_WinFontSet::~cl_WinFontSet() {
  cl_TextureManager* textures = cl_TextureManager::GetInstance();
  for (auto& glyph : m_Textures)
    if (glyph) textures->RemoveTexture(*glyph);
  m_Textures.clear();
}

// Height and width are only ever raised, so the caller must set them beforehand and can pass the
// same pair through several sets to get the largest glyph of all.
bool cl_WinFontSet::CreateFromTexture(int& height, int& width) {
  cl_TextureManager* textures = cl_TextureManager::GetInstance();
  // Counting in 64 bits keeps the difference from overflowing; a last code below the first gives
  // no textures and still succeeds.
  for (int64_t i = 0; i <= int64_t{m_Last} - m_First; ++i) {
    kernel::cl_String name = m_FileName;
    name += static_cast<int>(i);
    cl_SmartPointer<cl_WinTexture> glyph = textures->GetTexture(name.GetBuffer());
    if (glyph) {
      cl_WinCoordinates const& size = glyph->GetCoordinates();
      if (size.GetHeight() > height) height = size.GetHeight();
      if (size.GetWidth() > width) width = size.GetWidth();
    }
    // A missing texture is stored as null to keep position equal to code minus m_First: with a
    // first code of 32, code 65 must be at 33.
    m_Textures.push_back(glyph);
  }
  m_Created = true;
  return true;
}

cl_WinTexture* cl_WinFontSet::GetCharacterTexture(int code) const {
  int64_t const index = int64_t{code} - m_First;
  if (index < 0 || index >= static_cast<int64_t>(m_Textures.size())) return nullptr;
  return m_Textures[static_cast<std::size_t>(index)];
}

cl_WinTexture* cl_WinFontSet::GetCharacterTexture(kernel::cl_UnicodeString const& text) const {
  return text.IsEmpty() ? nullptr : GetCharacterTexture(text[0]);
}

cl_SmartPointer<cl_Sprite> cl_WinFontSet::GetCharacter(int code) const {
  cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite());
  int64_t const index = int64_t{code} - m_First;
  // Out of range still yields a sprite, an empty one, so callers need no null check.
  if (index < 0 || index >= static_cast<int64_t>(m_Textures.size())) return sprite;
  cl_WinTexture* glyph = m_Textures[static_cast<std::size_t>(index)];
  sprite->SetBackgroundTextureMode(EN_TEXTUREMODE_TEXTURESIZE);
  sprite->SetBackgroundTexture(glyph, false);
  int const width = glyph ? glyph->GetCoordinates().GetWidth() : 0;
  int const height = glyph ? glyph->GetCoordinates().GetHeight() : 0;
  sprite->SetPosition(0, 0, width, height);
  return sprite;
}

cl_SmartPointer<cl_Sprite> cl_WinFontSet::GetCharacter(kernel::cl_UnicodeString const& text) const {
  // With a first code of zero or more, -1 lies out of range and gives the empty sprite.
  return GetCharacter(text.IsEmpty() ? -1 : text[0]);
}

cl_WinCoordinates cl_WinFontSet::GetSentence(kernel::cl_UnicodeString const& text,
                                             std::vector<i_2DObject*>& sprites,
                                             cl_WinContainer& container, int lineSpace,
                                             int charSpace, int firstIndex) {
  std::vector<i_2DObject*> present;
  // Sprites before firstIndex are left out of the layout; a negative index means all of them, one
  // past the end none.
  for (std::size_t i = firstIndex < 0 ? 0 : static_cast<std::size_t>(firstIndex);
       i < sprites.size(); ++i)
    present.push_back(sprites[i]);
  cl_WinCoordinates extent;
  fontlayout::st_Glyphs const glyphs{[this](int code) { return GetCharacterTexture(code); },
                                     [this](int code) { return GetCharacter(code); },
                                     /*lineBreakKeepsSize=*/true};
  fontlayout::LayOut(text, present, container, lineSpace, charSpace, glyphs, extent);
  return cl_WinCoordinates(0, 0, extent.GetWidth(), extent.GetHeight());
}

}  // namespace yarvo::playcore
