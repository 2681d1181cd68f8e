// A GUI with fonts of its own: glyph sheets of 8 × 12 blocks under textures/hud/fonts (the font
// "test8x12" for the codes 0 to 255 and the pictures 2000 and 2001, and a decoy "test8x12small"
// whose name only begins like it), their glyphs in Sets.dat, and a database whose table "Fonts"
// names the groups the tests ask for.
#pragma once

#include <string>
#include <vector>

#include "GuiFixture.h"
#include "playcore/WinFont.h"
#include "playcore/WinFontManager.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"

namespace guitest {

class FontFixture : public GuiFixture {
 protected:
  static constexpr int kGlyphWidth = 8;
  static constexpr int kGlyphHeight = 12;

  void SetUp() override {
    GuiFixture::SetUp();
    std::vector<cl_TextureManager::st_SetFileSet> sets;
    std::vector<cl_TextureManager::st_SetFileEntry> entries;
    AddSheet("test8x12_0-255.tga", 0, 255, 255, 255, 255, sets, entries);
    AddSheet("test8x12_2000-2001.tga", 2000, 2001, 0, 0, 255, sets, entries);
    AddSheet("test8x12small_0-255.tga", 0, 255, 0, 255, 0, sets, entries);
    WriteBytes(m_Root / "textures/hud/Sets.dat", cl_TextureManager::WriteSetFile(sets, entries));
    // A fresh texture manager: the one the window manager started holds single files already,
    // whose set numbers the set file's entries would not know.
    cl_TextureManager::ReleaseInstance();
    ASSERT_TRUE(cl_TextureManager::GetInstance()->Init(true));
    MakeFontTable(
        "INSERT INTO Fonts VALUES (0, 'test8x12', 'test8x12', 0, 0);"
        "INSERT INTO Fonts VALUES (1, 'test8x12', 'test8x12', 0, 0);"
        "INSERT INTO Fonts VALUES (2, 'spaced', 'test8x12', 2, 3);"
        "INSERT INTO Fonts VALUES (3, 'spaced', 'test8x12', 2, 3);"
        "INSERT INTO Fonts VALUES (4, 'single', 'test8x12', 1, 1);"
        "INSERT INTO Fonts VALUES (6, NULL, 'test8x12', 1, 1);"
        "INSERT INTO Fonts VALUES (7, 'sylfaengold', 'test8x12small', 0, 0);"
        "INSERT INTO Fonts VALUES (8, 'sylfaengold', 'test8x12small', 0, 0);");
    // The window manager's start made a font manager before the table existed.
    cl_WinFontManager::ReleaseInstance();
  }

  void TearDown() override {
    cl_WindowManager::ReleaseInstance();
    auto* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
    GuiFixture::TearDown();
  }

  // A sheet of 16 × 16 glyph cells, every glyph one solid block, and its Sets.dat entries.
  void AddSheet(std::string const& file, int first, int last, uint8_t r, uint8_t g, uint8_t b,
                std::vector<cl_TextureManager::st_SetFileSet>& sets,
                std::vector<cl_TextureManager::st_SetFileEntry>& entries) {
    int const set = static_cast<int>(sets.size());
    WriteTga32(m_Root / "textures/hud/fonts" / file, 16 * kGlyphWidth, 16 * kGlyphHeight, r, g, b,
               255);
    sets.push_back({file, "fonts/" + file, 16 * kGlyphWidth, 16 * kGlyphHeight});
    for (int i = 0; i <= last - first; ++i) {
      cl_TextureManager::st_TextureEntry entry;
      entry.m_SetIndex = set;
      entry.m_X = (i % 16) * kGlyphWidth, entry.m_Y = (i / 16) * kGlyphHeight;
      entry.m_Width = kGlyphWidth, entry.m_Height = kGlyphHeight;
      entries.push_back({"hud/fonts/" + file + std::to_string(i), entry});
    }
  }

  void MakeFontTable(std::string const& rows) {
    std::string const sql =
        "CREATE TABLE Fonts (id INTEGER PRIMARY KEY, fontgroup TEXT, fontname TEXT, charspace "
        "INTEGER, "
        "linespace INTEGER);" +
        rows;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(services::BuildDatabaseFile({{"fonts.sql", sql}}, bytes));
    WriteBytes(m_Root / "db/tables.dbt", bytes);
    services::cl_Database* database = services::cl_Database::Create();
    ASSERT_TRUE(database->Import("db/tables.dbt"));
    kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
  }

  cl_WinFont* Font(char const* group = "test8x12") {
    return cl_WinFontManager::GetInstance()->GetFont(group);
  }
};

}  // namespace guitest
