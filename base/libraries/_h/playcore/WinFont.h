// A bitmap font: one or more font sets, each covering a range of code units, found in the folder
// "textures/hud/fonts" by the font's name. The font manager loads fonts by group and owns them;
// windows hold a counted reference and labels ask the font for each character's glyph.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "playcore/WinCoordinates.h"
#include "playcore/WinFontSet.h"

namespace yarvo::playcore {

class i_2DObject;
class cl_Sprite;
class cl_WinContainer;

class cl_WinFont : public cl_Root {
 public:
  // Where the font files lie, as the file system lists it, and the stem of their texture names.
  static constexpr char const* ms_FontFolder = "textures/hud/fonts";
  static constexpr char const* ms_TexturePrefix = "hud/fonts/";
  // Texts are UTF-16: a set whose name gives a range reaching past the code units is no font
  // set (it would ask for a texture, and keep a slot, for each of up to 2^32 codes).
  static constexpr int ms_MaxCodeUnit = 0xFFFF;

  cl_WinFont() = default;
  cl_WinFont(cl_WinFont const&) = delete;
  cl_WinFont& operator=(cl_WinFont const&) = delete;
  ~cl_WinFont() override;

  char const* NameOfClass() const override { return "cl_WinFont"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Stores both names, finds the font sets and builds them; true when at least one was found.
  bool Init(kernel::cl_String const& fontName, kernel::cl_String const& groupName);

  // The glyph of the first set that covers the code (not counted); null, with a warning, when
  // no set covers it.
  cl_WinTexture* GetCharacterTexture(int code);
  cl_SmartPointer<cl_Sprite> GetCharacter(int code);
  // Lays the text out as sprites: the sprites of the list from `firstIndex` on are reused, new
  // ones are registered with the container; line ends start a new line (hidden sprites); the
  // extent is only ever raised.
  bool GetSentence(kernel::cl_UnicodeString const& text,
                   std::list<cl_SmartPointer<i_2DObject>> const& sprites,
                   cl_WinContainer& container, int lineSpace, int charSpace, int firstIndex,
                   cl_WinCoordinates& extent);

  int GetCharacterWidth() const { return m_CharacterWidth; }
  int GetCharacterHeight() const { return m_CharacterHeight; }
  int GetCharSpace() const { return m_CharSpace; }
  int GetLineSpace() const { return m_LineSpace; }
  void SetCharSpace(int space) { m_CharSpace = space; }
  void SetLineSpace(int space) { m_LineSpace = space; }

  void IncRefcount() { ++m_RefCount; }
  // Never below 0: a font given back more often than it was taken stays at 0.
  void DecRefcount() {
    if (m_RefCount > 0) --m_RefCount;
  }
  int GetRefcount() const { return m_RefCount; }
  kernel::cl_String const& GetFontName() const { return m_FontName; }
  kernel::cl_String const& GetGroupName() const { return m_GroupName; }
  std::size_t GetFontSetCount() const { return m_Sets.size(); }

  // The range an entry's name carries after its last "_" and before the next ".", as
  // "<first>-<last>"; false when there is none.
  static bool ExtractUnicodeRange(kernel::cl_String const& path, int& first, int& last);

 protected:
  void FindAllRelatedFontSets();
  // A set for the path when the entry belongs to this font and names a range.
  void AddFontSet(kernel::cl_String const& path);
  cl_WinFontSet* GetRelatedFontSet(int code);

 private:
  std::vector<std::unique_ptr<cl_WinFontSet>> m_Sets;  // in listing order
  int32_t m_RefCount = 0;
  kernel::cl_String m_FontName;
  kernel::cl_String m_GroupName;
  int32_t m_CharSpace = 0;
  int32_t m_LineSpace = 0;
  int32_t m_CharacterWidth = 0;
  int32_t m_CharacterHeight = 0;
};

}  // namespace yarvo::playcore
