// The texture sheets, the set file that places every named picture on its sheet, and the single
// picture files, all drawn from "gui/textures.json":
//   {"sheets": [{"name", "file", "width", "height",
//                "pictures": [{"name", "x", "y", "width", "height", "draw": [steps]}]}],
//    "files": [{"name", "format": "tga32" | "bmp24" | "png", "width", "height", "draw": [steps]}],
//    "resources": [the same as "files", written under Resource/ (the splash pictures)]}
#include "Outputs.h"
#include "Pictures.h"
#include "kernel/Ascii.h"
#include "playcore/TextureManager.h"
#include "playcore/WinConstants.h"

namespace yarvo::tools::guidata {

namespace {

using playcore::cl_TextureManager;
using json = nlohmann::json;

// Sheets no larger than the texture manager reads.
constexpr int kMaxSheetSide = cl_TextureManager::ms_MaxSetSheetSize;
constexpr int kMaxFileSide = cl_TextureManager::ms_MaxSingleSheetSize;

// Each picture is registered and drawn in turn, and the sheet itself is added at the end. That
// order matters, because AddPicture takes the index of the sheet from the number of sheets already
// finished.
bool WriteSheet(char const* description, json const& sheet, st_TextureSets& sets) {
  cl_TextureManager::st_SetFileSet set;
  if (!GetText(sheet, "name", set.m_Name) || !GetText(sheet, "file", set.m_File) ||
      !GetInt(sheet, "width", 1, kMaxSheetSide, set.m_Width) ||
      !GetInt(sheet, "height", 1, kMaxSheetSide, set.m_Height) || !sheet.contains("pictures") ||
      !sheet["pictures"].is_array()) {
    return DescriptionError(description, "a sheet needs name, file, width, height and pictures");
  }
  // front() needs a non-empty text, which GetText has ensured. Two dots are refused anywhere, so
  // "a..b.png" is turned away as well.
  if (set.m_File.find("..") != std::string::npos || set.m_File.front() == '/') {
    return DescriptionError(description, "the sheet file \"" + set.m_File + "\" leaves hud/");
  }
  st_Canvas canvas(set.m_Width, set.m_Height);
  for (json const& picture : sheet["pictures"]) {
    std::string name;
    cl_TextureManager::st_TextureEntry place;
    // The position must be read before the size, because it sets the size's upper limit: on a
    // sheet 8 wide, a picture at x 4 may be at most 4 wide. Each failed test ends the chain, so no
    // limit is computed from an unread position.
    if (!GetText(picture, "name", name) || !GetInt(picture, "x", 0, set.m_Width - 1, place.m_X) ||
        !GetInt(picture, "y", 0, set.m_Height - 1, place.m_Y) ||
        !GetInt(picture, "width", 1, set.m_Width - place.m_X, place.m_Width) ||
        !GetInt(picture, "height", 1, set.m_Height - place.m_Y, place.m_Height)) {
      return DescriptionError(description, "a picture of sheet \"" + set.m_Name +
                                               "\" needs a name and a rectangle inside the sheet");
    }
    if (!AddPicture(description, sets, name, place, set.m_Width, set.m_Height)) return false;
    std::string error;
    // A picture without "draw" gets an empty list: it stays transparent but still has its entry in
    // the set file.
    if (!Draw(canvas, place.m_X, place.m_Y, place.m_Width, place.m_Height,
              picture.value("draw", json::array()), error)) {
      return DescriptionError(description, name + ": " + error);
    }
  }
  return AddSheet(description, sets, std::move(set), canvas);
}

// One picture file under `folder` ("textures/" or "Resource/").
bool WriteSingleFile(char const* description, json const& file, std::string const& folder) {
  // Single files are not entered in the texture sets; they are only drawn, encoded and written
  // under their own name.
  std::string name, format;
  int width = 0, height = 0;
  if (!GetText(file, "name", name) || !GetText(file, "format", format) ||
      !GetInt(file, "width", 1, kMaxFileSide, width) ||
      !GetInt(file, "height", 1, kMaxFileSide, height)) {
    return DescriptionError(description, "a file needs name, format, width and height");
  }
  if (name.find("..") != std::string::npos || name.front() == '/') {
    return DescriptionError(description, "the file \"" + name + "\" leaves " + folder);
  }
  st_Canvas canvas(width, height);
  std::string error;
  if (!Draw(canvas, 0, 0, width, height, file.value("draw", json::array()), error)) {
    return DescriptionError(description, name + ": " + error);
  }
  std::vector<unsigned char> bytes;
  if (format == "tga32") {
    bytes = EncodeTga32(canvas);
  } else if (format == "bmp24") {
    bytes = EncodeBmp24(canvas);
  } else if (format != "png" || !EncodePng(canvas, bytes)) {
    return DescriptionError(description, name + ": unknown format \"" + format + "\"");
  }
  return WriteOutputFile(folder + name, bytes);
}

}  // namespace

bool AddPicture(char const* description, st_TextureSets& sets, std::string const& name,
                cl_TextureManager::st_TextureEntry place, int sheetWidth, int sheetHeight) {
  // One name set serves the whole run, sheets and fonts alike, and its comparison ignores case, so
  // "P" and "p" clash even on different sheets.
  if (!sets.m_Names.insert(name).second) {
    return DescriptionError(description, "the picture \"" + name + "\" is named twice");
  }
  float const width = static_cast<float>(sheetWidth), height = static_cast<float>(sheetHeight);
  // The sheet being drawn is not in m_Sets yet, so the current count is the index it will get. All
  // pictures of a sheet must therefore be added before its AddSheet, and no other sheet may be
  // added in between.
  place.m_SetIndex = static_cast<int32_t>(sets.m_Sets.size());
  // Edges as fractions of the sheet; right and bottom lie just past the last pixel. A picture at x
  // 16, 16 wide, on a sheet 64 wide runs from 0.25 to 0.5.
  place.m_Left = static_cast<float>(place.m_X) / width;
  place.m_Top = static_cast<float>(place.m_Y) / height;
  place.m_Right = static_cast<float>(place.m_X + place.m_Width) / width;
  place.m_Bottom = static_cast<float>(place.m_Y + place.m_Height) / height;
  sets.m_Entries.push_back({name, place});
  return true;
}

bool AddSheet(char const* description, st_TextureSets& sets, cl_TextureManager::st_SetFileSet set,
              st_Canvas const& canvas) {
  std::vector<unsigned char> png;
  if (!EncodePng(canvas, png)) return DescriptionError(description, "cannot encode " + set.m_File);
  // The file is written before the set is recorded, so a sheet that could not be written never
  // enters the list.
  if (!WriteOutputFile(std::string(playcore::cl_WinConstants::TEXTURESET_PATH) + set.m_File, png)) {
    return false;
  }
  sets.m_Sets.push_back(std::move(set));
  return true;
}

// Runs sheets, then single files, then resources, and stops at the first fault; what was written
// before it stays on disk.
bool WriteTextures(char const* description, json const& root, st_TextureSets& sets) {
  // A missing list counts as empty, so {} is a valid description that writes nothing. value()
  // needs a JSON object, which RunOutput has checked before the call.
  json const sheets = root.value("sheets", json::array());
  json const files = root.value("files", json::array());
  json const resources = root.value("resources", json::array());
  if (!sheets.is_array() || !files.is_array() || !resources.is_array()) {
    return DescriptionError(description, "\"sheets\", \"files\" and \"resources\" must be lists");
  }
  for (json const& sheet : sheets) {
    if (!WriteSheet(description, sheet, sets)) return false;
  }
  for (json const& file : files) {
    if (!WriteSingleFile(description, file, "textures/")) return false;
  }
  for (json const& file : resources) {
    if (!WriteSingleFile(description, file, "Resource/")) return false;
  }
  return true;
}

}  // namespace yarvo::tools::guidata
