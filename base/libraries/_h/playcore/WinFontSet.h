// One font set: the glyph textures of one contiguous range of 16-bit code units, taken from the
// GUI texture sets under the names "<file name><index>". A font (cl_WinFont) owns its sets.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "playcore/WinCoordinates.h"
#include "playcore/WinTexture.h"

namespace yarvo::playcore {

class i_2DObject;
class cl_Sprite;
class cl_WinContainer;

class cl_WinFontSet : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinFontSet() = default;
  // `file` is "hud/fonts/" and the entry's name; it is also the stem of every glyph's name.
  cl_WinFontSet(kernel::cl_String const& file, int first, int last);
  cl_WinFontSet(cl_WinFontSet const&) = delete;
  cl_WinFontSet& operator=(cl_WinFontSet const&) = delete;
  // Gives every glyph back to the texture manager.
  ~cl_WinFontSet() override;

  char const* NameOfClass() const override { return "cl_WinFontSet"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Fetches the glyphs and raises `height` and `width` to the largest glyph's; always true.
  bool CreateFromTexture(int& height, int& width);

  // Null outside the range or where no glyph was found.
  cl_WinTexture* GetCharacterTexture(int code) const;
  cl_WinTexture* GetCharacterTexture(kernel::cl_UnicodeString const& text) const;
  // A new sprite showing the glyph; inside the range but without a glyph it has no texture and
  // no size, outside the range it is returned as made.
  cl_SmartPointer<cl_Sprite> GetCharacter(int code) const;
  cl_SmartPointer<cl_Sprite> GetCharacter(kernel::cl_UnicodeString const& text) const;
  // The text laid out as sprites with this set's glyphs alone (see cl_WinFont::GetSentence);
  // answers the extent.
  cl_WinCoordinates GetSentence(kernel::cl_UnicodeString const& text,
                                std::vector<i_2DObject*>& sprites, cl_WinContainer& container,
                                int lineSpace, int charSpace, int firstIndex);

  void IncRefcount() { ++m_RefCount; }
  int GetFirst() const { return m_First; }
  int GetLast() const { return m_Last; }
  bool Covers(int code) const { return code >= m_First && code <= m_Last; }
  kernel::cl_String const& GetFileName() const { return m_FileName; }
  bool IsCreated() const { return m_Created; }

 private:
  std::vector<cl_SmartPointer<cl_WinTexture>> m_Textures;  // entry i: code unit first + i
  int32_t m_RefCount = 0;
  int32_t m_First = -1;
  int32_t m_Last = -1;
  kernel::cl_String m_FileName;
  bool m_Created = false;
};

}  // namespace yarvo::playcore
