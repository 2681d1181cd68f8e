// The outputs of guidata: each reads one description under the data folder and writes its
// files into the output data folder. Adding an output is one writer and one row of the table
// in Main.cpp.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kernel/SmartPointer.h"
#include "playcore/TextureManager.h"

namespace yarvo::kernel {
class cl_PropertyHolder;
}
namespace yarvo::playcore {
class i_2DObject;
}

namespace yarvo::tools::guidata {

struct st_Canvas;

// The texture sets of one run: every output that draws sheets adds to them, and the run writes
// them as textures/hud/Sets.dat at its end.
struct st_TextureSets {
  std::vector<playcore::cl_TextureManager::st_SetFileSet> m_Sets;
  std::vector<playcore::cl_TextureManager::st_SetFileEntry> m_Entries;
  std::set<std::string, playcore::cl_TextureManager::st_NoCaseLess> m_Names;
  std::string m_FontFile;  // the outline font the glyph sheets are rendered from; may be empty
};

// Adds one picture at `place` of the next sheet (the one AddSheet writes next); false with a log
// line when the name is taken.
bool AddPicture(char const* description, st_TextureSets& sets, std::string const& name,
                playcore::cl_TextureManager::st_TextureEntry place, int sheetWidth,
                int sheetHeight);
// Writes the sheet as PNG under textures/hud/<set.m_File> and adds it to the sets.
bool AddSheet(char const* description, st_TextureSets& sets,
              playcore::cl_TextureManager::st_SetFileSet set, st_Canvas const& canvas);

// Writes files into the output data folder through the services file system (folders are made
// as needed); logs what it could not write.
bool WriteOutputFile(std::string const& name, std::vector<unsigned char> const& bytes);

// Logs a fault of a description, naming its file.
bool DescriptionError(char const* description, std::string const& what);

// "gui/textures.json": texture sheets as PNG under textures/hud/, their textures/hud/Sets.dat,
// and single picture files (32-bit TGA, 24-bit BMP, PNG) under textures/.
bool WriteTextures(char const* description, nlohmann::json const& root, st_TextureSets& sets);

// "gui/fonts.json": the bitmap fonts' glyph sheets under textures/hud/fonts/, one per font set,
// named "<font>_<first>-<last>.png", each glyph the picture "hud/fonts/<sheet><index>"; glyphs
// are rendered from the outline font, drawn as blocks for a test font, or drawn as symbols.
bool WriteFonts(char const* description, nlohmann::json const& root, st_TextureSets& sets);

// "gui/styles.json": style files (.gst) under gui/styles/, each one property holder written
// through the serialise stream.
bool WriteStyles(char const* description, nlohmann::json const& root, st_TextureSets& sets);

// One described property ({"name", and one of "int", "float", "string", "vector"}) set on the
// holder through its change callbacks; false for a malformed one.
bool SetDescribedProperty(kernel::cl_PropertyHolder& holder, nlohmann::json const& property);

// "guidata layout <description.json> <out.gui>": a readable tree of GUI elements made through the
// class registry and written as a layout. "guidata dump <file.gui>" prints a layout's trees.
int RunLayout(char const* description, char const* output);
// The element trees of a description's text; false, with the error logged, for a text that is
// no description or names anything but GUI elements.
bool MakeLayout(char const* description, std::string const& text,
                std::vector<cl_SmartPointer<playcore::i_2DObject>>& roots);
int RunDump(char const* file);

}  // namespace yarvo::tools::guidata
