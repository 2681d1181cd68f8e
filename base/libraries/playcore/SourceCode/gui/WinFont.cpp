// Fonts: their sets found by name in the font folder, glyph look-up and sprite layout.
#include "playcore/WinFont.h"

#include "FontLayout.h"
#include "kernel/Ascii.h"
#include "playcore/Sprite.h"
#include "playcore/WinContainer.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::playcore {

cl_WinFont::~cl_WinFont() { m_Sets.clear(); }

bool cl_WinFont::Init(kernel::cl_String const& fontName, kernel::cl_String const& groupName) {
  // The name must be stored before the search, because AddFontSet compares each entry with it.
  m_FontName = fontName;
  m_GroupName = groupName;
  FindAllRelatedFontSets();
  for (auto& set : m_Sets) set->CreateFromTexture(m_CharacterHeight, m_CharacterWidth);
  // Success means that at least one set matched; the outcome of creating the textures does not
  // enter into it.
  return !m_Sets.empty();
}

// A listing that fails yields no set: the name a failed search leaves behind is no entry.
void cl_WinFont::FindAllRelatedFontSets() {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  if (!files) return;
  kernel::cl_String name;
  int const handle = files->FindFirst(ms_FontFolder, name, -1);
  if (handle < 0) return;
  // A valid handle with an empty name skips the loop but still reaches FindClose.
  bool more = !name.IsEmpty();
  while (more) {
    kernel::cl_String path(ms_TexturePrefix);
    path += name;
    AddFontSet(path);
    more = files->FindNext(handle, name);
  }
  files->FindClose(handle);
}

// An entry belongs to the font when its name before the range is the font's name (case-blind):
// a font "sylfaen" does not take the sets of "sylfaensmall" or "sylfaengold".
void cl_WinFont::AddFontSet(kernel::cl_String const& path) {
  std::string_view const full(path.GetBuffer(), static_cast<std::size_t>(path.GetLength()));
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
  // as the entry.
  std::string_view entry = full.substr(full.find_last_of('/') + 1);
  // The last underscore separates name and range, so a font name may itself contain underscores:
  // "my_font_0-255" gives "my_font".
  std::size_t const cut = entry.find_last_of('_');
  if (cut == std::string_view::npos) return;
  std::string_view const font(m_FontName.GetBuffer(),
                              static_cast<std::size_t>(m_FontName.GetLength()));
  if (!kernel::EqualsNoCase(entry.substr(0, cut), font)) return;
  int first = -1, last = -1;
  if (!ExtractUnicodeRange(path, first, last)) return;
  // The set is dropped with a warning when its range leaves the code units, so one bad file name
  // does not stop the other sets from loading.
  if (first < 0 || last > ms_MaxCodeUnit) {
    services::cl_LogSystem::GetInstance()->LogMessage(
        "subsystem", services::EN_LOG_MESSAGE_WARNING,
        "font set %.200s: codes %i to %i are no UTF-16 code units", path.GetBuffer(), first, last);
    return;
  }
  m_Sets.push_back(std::make_unique<cl_WinFontSet>(path, first, last));
}

// Reads the range from the text between the last underscore and the first dot after it:
// "sylfaen_32-255.x" yields 32 and 255. On false, first and last keep their old values, so callers
// must check the result before using them.
bool cl_WinFont::ExtractUnicodeRange(kernel::cl_String const& path, int& first, int& last) {
  int const underscore = path.ReverseFind('_');
  if (underscore < 0) return false;
  kernel::cl_String range = path.Mid(underscore + 1);
  int const dot = range.Find('.');
  if (dot >= 0) range = range.Left(dot);
  int const dash = range.Find('-');
  // Rejects a missing dash (-1) as well as a leading one (0), which would leave the first code
  // empty.
  if (dash < 1) return false;
  kernel::cl_String const firstText = range.Left(dash);
  // Empty pieces between adjacent "-" are skipped; the last code ends at the next "-".
  int from = dash;
  while (from < range.GetLength() && range[from] == '-') ++from;
  // For "32--255-2" the dash is at 2, from moves to 4 and to becomes 7, so the last code is 255
  // and the tail is ignored.
  int to = range.Find(from, '-');
  if (to < 0) to = range.GetLength();
  kernel::cl_String const lastText = range.Mid(from, to - from);
  first = firstText.ToInteger();
  last = lastText.ToInteger();
  return true;
}

// The first set that covers the code wins, so where ranges overlap the order in which the folder
// listing gave the files decides. The pointer returned still belongs to m_Sets. Each miss writes a
// warning and returns null, which the character getters pass on.
cl_WinFontSet* cl_WinFont::GetRelatedFontSet(int code) {
  for (auto& set : m_Sets)
    if (set->Covers(code)) return set.get();
  services::cl_LogSystem::GetInstance()->LogMessage("subsystem", services::EN_LOG_MESSAGE_WARNING,
                                                    "no char with unicode %i in font %.200s", code,
                                                    m_FontName.GetBuffer());
  return nullptr;
}

cl_WinTexture* cl_WinFont::GetCharacterTexture(int code) {
  cl_WinFontSet* set = GetRelatedFontSet(code);
  return set ? set->GetCharacterTexture(code) : nullptr;
}

cl_SmartPointer<cl_Sprite> cl_WinFont::GetCharacter(int code) {
  cl_WinFontSet* set = GetRelatedFontSet(code);
  return set ? set->GetCharacter(code) : nullptr;
}

bool cl_WinFont::GetSentence(kernel::cl_UnicodeString const& text,
                             std::list<cl_SmartPointer<i_2DObject>> const& sprites,
                             cl_WinContainer& container, int lineSpace, int charSpace,
                             int firstIndex, cl_WinCoordinates& extent) {
  // Holds plain pointers; the caller's list keeps the sprites alive during the layout. The first
  // firstIndex sprites are left out: with five sprites and firstIndex 2, the last three are passed
  // on.
  std::vector<i_2DObject*> present;
  int index = 0;
  for (auto const& sprite : sprites)
    if (index++ >= firstIndex) present.push_back(sprite.Get());
  // Empty text returns before the layout, so extent keeps the value the caller gave it.
  if (text.IsEmpty()) return true;
  // The layout fetches textures and sprites through these callbacks, so neighbouring characters
  // may come from different sets. Both capture this and can yield null for a code that no set
  // covers.
  fontlayout::st_Glyphs const glyphs{[this](int code) { return GetCharacterTexture(code); },
                                     [this](int code) { return GetCharacter(code); },
                                     /*lineBreakKeepsSize=*/false};
  fontlayout::LayOut(text, present, container, lineSpace, charSpace, glyphs, extent);
  return true;
}

}  // namespace yarvo::playcore
