// The font manager: reads the database table "Fonts" once into font groups (a group names one
// font for a screen 800 pixels wide and one for every other width, each with its spacing), loads
// fonts on request and owns them until their last holder gives them back. One per process; the
// window manager destroys it when it goes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/Root.h"
#include "kernel/String.h"

namespace yarvo::playcore {

class cl_WinFont;

class cl_WinFontManager : public cl_Root {
 public:
  // One row of a font group.
  struct st_ScreenResolutionFont {
    kernel::cl_String m_FontName;
    int32_t m_CharSpace = 0;
    int32_t m_LineSpace = 0;
  };

  // Made, reading the table, on the first call.
  static cl_WinFontManager* GetInstance();
  static cl_WinFontManager* PeekInstance() { return ms_pInstance; }
  static void ReleaseInstance();

  char const* NameOfClass() const override { return "cl_WinFontManager"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // The group's font for the current screen width, loaded when needed; null for an empty name,
  // an unknown group or a font without sets. The count is not raised: the caller keeps a font
  // with IncRefcount.
  cl_WinFont* GetFont(kernel::cl_String const& name);
  // One reference back; the last one destroys the font. A font at 0 stays loaded and at 0.
  void ReleaseFont(cl_WinFont* font);
  // Whether the font is the one the group names for the current screen width.
  bool FontInFontgroup(cl_WinFont* font, char const* group);
  // The group is the name up to its first "_" ("sylfaen_10pt" asks for "sylfaen"); the row is
  // the first at a width of 800, the second at any other; null when the group has no such row.
  st_ScreenResolutionFont const* FindFontForCurrentResolution(kernel::cl_String const& name) const;
  // Appends a row, making the group when new; false for a null name.
  bool AddFontToFontGroup(char const* group, char const* font, int charSpace, int lineSpace);

  std::size_t GetLoadedFontCount() const { return m_Fonts.size(); }

 protected:
  cl_WinFontManager();
  ~cl_WinFontManager() override;

  void BuildScreenResolutionFontsMap();

 private:
  std::map<std::string, std::vector<st_ScreenResolutionFont>> m_Groups;
  std::map<std::string, std::unique_ptr<cl_WinFont>> m_Fonts;  // by font name

  static cl_WinFontManager* ms_pInstance;
};

}  // namespace yarvo::playcore
