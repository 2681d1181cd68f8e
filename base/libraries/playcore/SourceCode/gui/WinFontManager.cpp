// The font manager: font groups from the table "Fonts", fonts loaded on request and counted.
#include "playcore/WinFontManager.h"

#include "playcore/WinFont.h"
#include "playcore/WindowManager.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::playcore {

// Keeps one shared manager that turns a font request into a loaded font. The constructor reads the
// table into m_Groups, where the order of rows in a group decides which screen width each row
// serves. GetFont cuts the group out of the requested name, picks a row by screen width and
// returns the font object stored in m_Fonts under the row's font name, loading it first if needed.
// The map owns the fonts, and ReleaseFont erases an entry once its last reference is given back.
cl_WinFontManager* cl_WinFontManager::ms_pInstance = nullptr;

cl_WinFontManager* cl_WinFontManager::GetInstance() {
  if (!ms_pInstance) ms_pInstance = new cl_WinFontManager();
  return ms_pInstance;
}

void cl_WinFontManager::ReleaseInstance() {
  delete ms_pInstance;
  ms_pInstance = nullptr;
}

cl_WinFontManager::cl_WinFontManager() { BuildScreenResolutionFontsMap(); }

// Fonts still in the map go with the manager, whatever their count, so pointers handed out by
// GetFont end here.
cl_WinFontManager::~cl_WinFontManager() {
  m_Groups.clear();
  m_Fonts.clear();
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

// Records in ascending ID, from one to the next: the rows of a walk over every ID up to the
// highest, without visiting each number of a table whose IDs reach into the billions.
void cl_WinFontManager::BuildScreenResolutionFontsMap() {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = database ? database->GetTable("Fonts") : nullptr;
  // Without the table the groups stay empty, and GetFont answers null for each name.
  if (!table) return;
  for (services::cl_Record const* record = table->GetNextRecord(-1); record;
       record = table->GetNextRecord(record->GetID())) {
    char const* group = record->GetString("fontgroup");
    char const* font = record->GetString("fontname");
    // A row lacking either name is skipped and takes no place in its group, so the next valid row
    // moves up.
    if (group && font)
      AddFontToFontGroup(group, font, record->GetInt("charspace"), record->GetInt("linespace"));
  }
}

bool cl_WinFontManager::AddFontToFontGroup(char const* group, char const* font, int charSpace,
                                           int lineSpace) {
  if (!group || !font) return false;
  st_ScreenResolutionFont row;
  row.m_FontName = font;
  row.m_CharSpace = charSpace;
  row.m_LineSpace = lineSpace;
  m_Groups[group].push_back(row);
  return true;
}

cl_WinFontManager::st_ScreenResolutionFont const* cl_WinFontManager::FindFontForCurrentResolution(
    kernel::cl_String const& name) const {
  std::string group(name.GetBuffer(), static_cast<std::size_t>(name.GetLength()));
  // "abc_12" gives "abc"; with no underscore, find returns npos and the whole name is the group.
  group = group.substr(0, group.find('_'));
  auto const found = m_Groups.find(group);
  if (found == m_Groups.end()) return nullptr;
  cl_WindowManager const* manager = cl_WindowManager::PeekInstance();
  // Row 0 serves a width of 800, row 1 any other width or no window manager. A group with a single
  // row therefore yields null unless the width is 800.
  std::size_t const row = manager && manager->GetScreenWidth() == 800 ? 0 : 1;
  return row < found->second.size() ? &found->second[row] : nullptr;
}

cl_WinFont* cl_WinFontManager::GetFont(kernel::cl_String const& name) {
  if (name.IsEmpty()) return nullptr;
  st_ScreenResolutionFont const* row = FindFontForCurrentResolution(name);
  if (!row) return nullptr;
  std::string const key(row->m_FontName.GetBuffer());
  auto const loaded = m_Fonts.find(key);
  if (loaded != m_Fonts.end()) return loaded->second.get();
  auto font = std::make_unique<cl_WinFont>();
  // A font that fails to load is not stored, so the next request tries again.
  if (!font->Init(row->m_FontName, name)) return nullptr;
  font->SetCharSpace(row->m_CharSpace);
  font->SetLineSpace(row->m_LineSpace);
  return m_Fonts.emplace(key, std::move(font)).first->second.get();
}

void cl_WinFontManager::ReleaseFont(cl_WinFont* font) {
  if (!font) return;
  if (font->GetRefcount() <= 0) {
    services::cl_LogSystem::GetInstance()->LogMessage(
        "subsystem", services::EN_LOG_MESSAGE_WARNING,
        "ReleaseFont: font %.200s given back without a reference", font->GetFontName().GetBuffer());
    return;
  }
  // Read before the count drops: from 2 the font stays, from 1 it is erased below and the caller's
  // pointer ends.
  bool const last = font->GetRefcount() == 1;
  font->DecRefcount();
  if (!last) return;
  auto const loaded = m_Fonts.find(std::string(font->GetFontName().GetBuffer()));
  // The pointer is compared too, so a different font object of the same name cannot remove the
  // stored one.
  if (loaded != m_Fonts.end() && loaded->second.get() == font) m_Fonts.erase(loaded);
}

bool cl_WinFontManager::FontInFontgroup(cl_WinFont* font, char const* group) {
  if (!font || !group) return false;
  st_ScreenResolutionFont const* row = FindFontForCurrentResolution(kernel::cl_String(group));
  return row && font->GetFontName() == row->m_FontName;
}

}  // namespace yarvo::playcore
