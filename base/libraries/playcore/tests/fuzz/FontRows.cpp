// Fonts as data makes them: the rows of the table "Fonts" (read from a database file, as the game
// reads them), the entries of the font folder whose names carry each set's range, and texts laid
// out in the fonts found. Any rows, names and texts must end in a font or none, never in a crash,
// a hang or a huge allocation.
//
// The input is lines of tab-separated fields:
//   R <id> <group> <font> <charspace> <linespace>   a row of "Fonts"
//   F <name>                                         an entry of the font folder
//   T <group> <text as pairs of bytes, low first>    a text laid out in the group's font
// The folder always holds the sheet "fz_0-255.tga", whose 256 glyphs the texture sets hold.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/Core.h"
#include "kernel/UnicodeString.h"
#include "playcore/Sprite.h"
#include "playcore/TextureManager.h"
#include "playcore/WinContainer.h"
#include "playcore/WinFont.h"
#include "playcore/WinFontManager.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"
#include "services/ResourceManager.h"

using namespace yarvo;
using namespace yarvo::playcore;

namespace {

std::filesystem::path g_Root;

void RemoveRoot() { std::filesystem::remove_all(g_Root); }

std::filesystem::path FontFolder() { return g_Root / "textures/hud/fonts"; }

void SetUp() {
  setenv("ORVELII_LOG_STDERR", "none", 1);
  char name[] = "/tmp/orvelii-fuzz-fontsXXXXXX";
  if (!mkdtemp(name)) std::abort();
  g_Root = name;
  std::atexit(&RemoveRoot);
  std::filesystem::create_directories(FontFolder());
  std::filesystem::create_directories(g_Root / "db");
  std::ofstream(FontFolder() / "fz_0-255.tga");
  std::vector<cl_TextureManager::st_SetFileSet> sets{
      {"fz_0-255.tga", "fonts/fz_0-255.tga", 128, 192}};
  std::vector<cl_TextureManager::st_SetFileEntry> entries;
  for (int i = 0; i < 256; ++i) {
    cl_TextureManager::st_TextureEntry entry;
    entry.m_SetIndex = 0;
    entry.m_X = (i % 16) * 8, entry.m_Y = (i / 16) * 12;
    entry.m_Width = 8 - i % 3, entry.m_Height = 12 - i % 5;
    entries.push_back({"hud/fonts/fz_0-255.tga" + std::to_string(i), entry});
  }
  std::vector<unsigned char> const file = cl_TextureManager::WriteSetFile(sets, entries);
  std::ofstream(g_Root / "textures/hud/Sets.dat", std::ios::binary)
      .write(reinterpret_cast<char const*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!services::cl_FileSystem::GetInstance()->Init(g_Root.c_str(), g_Root.c_str(),
                                                    g_Root.c_str()) ||
      !services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false) ||
      !cl_TextureManager::GetInstance()->Init(true)) {
    std::abort();
  }
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t const tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\0') continue;
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string Number(std::string_view text) {
  return std::to_string(std::strtoll(std::string(text).c_str(), nullptr, 10));
}

// A name the folder can hold: no separator, no NUL, not "." or "..".
bool UsableEntry(std::string_view name) {
  return !name.empty() && name.size() <= 100 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static bool const ready = (SetUp(), true);
  (void)ready;
  static kernel::cl_Core* const core = kernel::cl_Core::GetInstance();
  if (size > 16 * 1024) return 0;

  std::string sql =
      "CREATE TABLE Fonts (id INTEGER PRIMARY KEY, fontgroup TEXT, fontname TEXT, charspace "
      "INTEGER, "
      "linespace INTEGER);";
  std::vector<std::string> entries;
  std::vector<std::pair<std::string, std::u16string>> texts;
  std::string_view rest(reinterpret_cast<char const*>(data), size);
  while (!rest.empty()) {
    std::size_t const end = rest.find('\n');
    std::vector<std::string_view> const fields = Fields(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (fields[0] == "R" && fields.size() == 6) {
      sql += "INSERT OR REPLACE INTO Fonts VALUES (" + Number(fields[1]) + ", " +
             Quoted(fields[2]) + ", " + Quoted(fields[3]) + ", " + Number(fields[4]) + ", " +
             Number(fields[5]) + ");";
    } else if (fields[0] == "F" && fields.size() == 2 && UsableEntry(fields[1]) &&
               entries.size() < 16) {
      entries.emplace_back(fields[1]);
    } else if (fields[0] == "T" && fields.size() == 3) {
      std::u16string text;
      for (std::size_t i = 0; i + 1 < fields[2].size(); i += 2) {
        char16_t const unit = static_cast<char16_t>(static_cast<uint8_t>(fields[2][i]) |
                                                    static_cast<uint8_t>(fields[2][i + 1]) << 8);
        if (unit != 0) text += unit;
      }
      texts.emplace_back(std::string(fields[1]), text);
    }
  }
  std::vector<unsigned char> file;
  if (!services::BuildDatabaseFile({{"fonts.sql", sql}}, file)) return 0;
  std::ofstream(g_Root / "db/tables.dbt", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<char const*>(file.data()), static_cast<std::streamsize>(file.size()));
  for (std::string const& entry : entries) std::ofstream(FontFolder() / entry);

  services::cl_Database* database = services::cl_Database::Create();
  if (database->Import("db/tables.dbt")) {
    core->RegisterNode(*database, "\\Database", true);
    cl_WinFontManager* fonts = cl_WinFontManager::GetInstance();
    for (auto const& [group, text] : texts) {
      cl_WinFont* font = fonts->GetFont(kernel::cl_String(group.c_str()));
      if (!font) continue;
      font->IncRefcount();
      cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 100, 100));
      std::list<cl_SmartPointer<i_2DObject>> laidOut;
      cl_WinCoordinates extent;
      kernel::cl_UnicodeString const unicode(text.c_str());
      font->GetSentence(unicode, laidOut, *box, font->GetLineSpace(), font->GetCharSpace(), 0,
                        extent);
      fonts->FontInFontgroup(font, group.c_str());
      fonts->ReleaseFont(font);
    }
    cl_WinFontManager::ReleaseInstance();
    core->UnregisterNode("\\Database");
  }
  services::cl_Database::DestroyInstance();
  for (std::string const& entry : entries) {
    if (entry != "fz_0-255.tga") std::filesystem::remove(FontFolder() / entry);
  }
  return 0;
}
