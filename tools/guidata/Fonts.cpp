// The bitmap fonts' glyph sheets, drawn from "gui/fonts.json":
//   {"swatches": [[r, g, b], ...],
//    "fonts": [{"name", "pixels": n, "colour": [r, g, b, a], "sets": [[first, last], ...]},
//              {"name", "cell": [width, height], "sets": [...]}]}
// A font with "pixels" is rendered from the outline font at that pixel size; a font with "cell" is
// a test font whose every glyph is a block of that size. Each set becomes one sheet
// "textures/hud/fonts/<name>_<first>-<last>.png" (the font manager reads the range from that
// name), and glyph i of the set the picture "hud/fonts/<name>_<first>-<last>.png<i>".
//
// Every glyph of a rendered font is as high as the font's line, with the baseline at the same
// height, and as wide as its advance, so that a label can place glyph pictures side by side.
// Codes 128 to 159 hold the characters that Windows code page 1252 puts there (a label shows
// U+2019 as 146). The menus' symbol codes (the ready mark U+07EC and the colour swatches from
// U+07ED on) are drawn pictures, square as the line is high.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Outputs.h"
#include "Pictures.h"

namespace yarvo::tools::guidata {

namespace {

using json = nlohmann::json;
using playcore::cl_TextureManager;

constexpr int kSheetWidth = 512;
constexpr int kGutter = 1;  // transparent pixels between glyphs, so that filtering never bleeds
constexpr int kMaxSetCodes = 4096;
constexpr int kReadyMark = 0x07EC;
constexpr int kFirstSwatch = 0x07ED;
constexpr int kLastSwatch = 0x07FC;

// Windows code page 1252 at 128..159; 0 where it has no character.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;

// One glyph picture before it is placed: its size and how to draw it at a place.
struct st_Glyph {
  int m_Code = 0;
  int m_Width = 0;
  int m_Height = 0;
  enum en_Kind { EN_EMPTY, EN_OUTLINE, EN_BLOCK, EN_READY, EN_SWATCH } m_Kind = EN_EMPTY;
  uint32_t m_Character = 0;  // the Unicode character rendered for EN_OUTLINE
  int m_X = 0;
  int m_Y = 0;
};

// What one font draws with.
struct st_Font {
  std::string m_Name;
  FT_Face m_Face = nullptr;  // null for a test font
  int m_Ascender = 0;
  int m_LineHeight = 0;
  int m_CellWidth = 0;  // a test font's glyph width
  uint32_t m_Colour = 0xFFFFFFFF;
  std::vector<uint32_t> const* m_Swatches = nullptr;
};

uint32_t Rgba(int r, int g, int b, int a) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
         static_cast<uint32_t>(a) << 24;
}

bool GetRgb(json const& value, int channels, uint32_t& rgba) {
  if (!value.is_array() || value.size() != static_cast<std::size_t>(channels)) return false;
  int c[4] = {0, 0, 0, 255};
  for (int i = 0; i < channels; ++i) {
    if (!value[i].is_number_integer()) return false;
    int64_t const channel = value[i].get<int64_t>();
    if (channel < 0 || channel > 255) return false;
    c[i] = static_cast<int>(channel);
  }
  rgba = Rgba(c[0], c[1], c[2], c[3]);
  return true;
}

// The Unicode character a code of a set shows; 0 for none.
uint32_t CharacterOf(int code) {
  if (code < 32 || code == 127) return 0;
  if (code >= 128 && code < 160) return kCp1252High[code - 128];
  return static_cast<uint32_t>(code);
}

// The glyph of one code, sized; false when the font has nothing for it (the entry stays absent
// and the font manager sees a null texture).
bool MeasureGlyph(st_Font const& font, int code, st_Glyph& glyph) {
  glyph.m_Code = code;
  glyph.m_Height = font.m_LineHeight;
  if (!font.m_Face) {  // test font: blocks for printable codes, empty cells for the rest
    glyph.m_Width = font.m_CellWidth;
    glyph.m_Kind = code <= 32 || code == 127 ? st_Glyph::EN_EMPTY : st_Glyph::EN_BLOCK;
    return true;
  }
  if (code == 10 || code == 13) {  // line ends: nothing to see, but the line's height
    glyph.m_Width = 1;
    glyph.m_Kind = st_Glyph::EN_EMPTY;
    return true;
  }
  if (code == kReadyMark || (code >= kFirstSwatch && code <= kLastSwatch)) {
    glyph.m_Width = font.m_LineHeight;
    glyph.m_Kind = code == kReadyMark ? st_Glyph::EN_READY : st_Glyph::EN_SWATCH;
    return true;
  }
  uint32_t const character = CharacterOf(code);
  if (character == 0 || FT_Get_Char_Index(font.m_Face, character) == 0) return false;
  if (FT_Load_Char(font.m_Face, character, FT_LOAD_DEFAULT) != 0) return false;
  glyph.m_Width = std::max(1, static_cast<int>((font.m_Face->glyph->advance.x + 32) >> 6));
  glyph.m_Kind = st_Glyph::EN_OUTLINE;
  glyph.m_Character = character;
  return true;
}

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  double const dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  double const ex = ax + t * dx - px, ey = ay + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

void DrawReadyMark(st_Canvas& canvas, st_Glyph const& glyph) {
  double const side = glyph.m_Width, half = std::max(1.0, side / 10.0);
  for (int y = 0; y < glyph.m_Height; ++y) {
    for (int x = 0; x < glyph.m_Width; ++x) {
      double const px = x + 0.5, py = y + 0.5;
      double const d =
          std::min(SegmentDistance(px, py, 0.18 * side, 0.55 * side, 0.42 * side, 0.8 * side),
                   SegmentDistance(px, py, 0.42 * side, 0.8 * side, 0.84 * side, 0.22 * side));
      if (d <= half) canvas.Set(glyph.m_X + x, glyph.m_Y + y, Rgba(70, 200, 80, 255));
    }
  }
}

void DrawSwatch(st_Canvas& canvas, st_Glyph const& glyph, std::vector<uint32_t> const& swatches) {
  std::size_t const index = static_cast<std::size_t>(glyph.m_Code - kFirstSwatch);
  uint32_t const fill = index < swatches.size() ? swatches[index] : Rgba(0, 0, 0, 0);
  uint32_t const frame = Rgba(30, 20, 10, 255);
  int const inset = std::max(1, glyph.m_Width / 8);
  for (int y = inset; y < glyph.m_Height - inset; ++y) {
    for (int x = inset; x < glyph.m_Width - inset; ++x) {
      bool const edge = y == inset || x == inset || y == glyph.m_Height - inset - 1 ||
                        x == glyph.m_Width - inset - 1;
      canvas.Set(glyph.m_X + x, glyph.m_Y + y, edge ? frame : fill);
    }
  }
}

// Renders an outline glyph at its place: the font's colour, with the coverage as alpha, clipped
// to the glyph's cell.
bool DrawOutline(st_Canvas& canvas, st_Font const& font, st_Glyph const& glyph) {
  if (FT_Load_Char(font.m_Face, glyph.m_Character, FT_LOAD_RENDER) != 0) return false;
  FT_GlyphSlot const slot = font.m_Face->glyph;
  FT_Bitmap const& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return bitmap.rows == 0;
  uint32_t const rgb = font.m_Colour & 0x00FFFFFF;
  int const alpha = static_cast<int>(font.m_Colour >> 24);
  int const left = slot->bitmap_left, top = font.m_Ascender - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    int const y = top + static_cast<int>(row);
    if (y < 0 || y >= glyph.m_Height) continue;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      int const x = left + static_cast<int>(column);
      if (x < 0 || x >= glyph.m_Width) continue;
      int const coverage = bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch + column];
      if (coverage == 0) continue;
      canvas.Set(glyph.m_X + x, glyph.m_Y + y,
                 rgb | static_cast<uint32_t>(coverage * alpha / 255) << 24);
    }
  }
  return true;
}

bool ValidFontName(std::string const& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool WriteFontSet(char const* description, st_TextureSets& sets, st_Font const& font, int first,
                  int last) {
  std::vector<st_Glyph> glyphs;
  int x = 0, y = 0, rowHeight = 0;
  for (int code = first; code <= last; ++code) {
    st_Glyph glyph;
    if (!MeasureGlyph(font, code, glyph)) continue;
    if (x + glyph.m_Width > kSheetWidth) {
      x = 0;
      y += rowHeight + kGutter;
      rowHeight = 0;
    }
    glyph.m_X = x;
    glyph.m_Y = y;
    x += glyph.m_Width + kGutter;
    rowHeight = std::max(rowHeight, glyph.m_Height);
    glyphs.push_back(glyph);
  }
  std::string const stem =
      font.m_Name + "_" + std::to_string(first) + "-" + std::to_string(last) + ".png";
  cl_TextureManager::st_SetFileSet set;
  set.m_Name = stem.substr(0, stem.size() - 4);
  set.m_File = "fonts/" + stem;
  set.m_Width = glyphs.empty() ? 1 : kSheetWidth;
  set.m_Height = std::max(1, y + rowHeight);
  if (set.m_Height > cl_TextureManager::ms_MaxSetSheetSize) {
    return DescriptionError(description, "the glyphs of " + stem + " do not fit one sheet");
  }
  st_Canvas canvas(set.m_Width, set.m_Height);
  for (st_Glyph const& glyph : glyphs) {
    cl_TextureManager::st_TextureEntry place;
    place.m_X = glyph.m_X;
    place.m_Y = glyph.m_Y;
    place.m_Width = glyph.m_Width;
    place.m_Height = glyph.m_Height;
    std::string const name = "hud/fonts/" + stem + std::to_string(glyph.m_Code - first);
    if (!AddPicture(description, sets, name, place, set.m_Width, set.m_Height)) return false;
    switch (glyph.m_Kind) {
      case st_Glyph::EN_EMPTY:
        break;
      case st_Glyph::EN_BLOCK:  // a one-pixel margin keeps neighbouring blocks apart
        for (int row = 1; row < glyph.m_Height - 1; ++row)
          for (int column = 1; column < glyph.m_Width - 1; ++column)
            canvas.Set(glyph.m_X + column, glyph.m_Y + row, font.m_Colour);
        break;
      case st_Glyph::EN_READY:
        DrawReadyMark(canvas, glyph);
        break;
      case st_Glyph::EN_SWATCH:
        DrawSwatch(canvas, glyph, *font.m_Swatches);
        break;
      case st_Glyph::EN_OUTLINE:
        if (!DrawOutline(canvas, font, glyph)) {
          return DescriptionError(
              description, "cannot render code " + std::to_string(glyph.m_Code) + " of " + stem);
        }
        break;
    }
  }
  return AddSheet(description, sets, std::move(set), canvas);
}

}  // namespace

bool WriteFonts(char const* description, json const& root, st_TextureSets& sets) {
  json const fonts = root.value("fonts", json::array());
  json const swatchList = root.value("swatches", json::array());
  if (!fonts.is_array() || !swatchList.is_array()) {
    return DescriptionError(description, "\"fonts\" and \"swatches\" must be lists");
  }
  std::vector<uint32_t> swatches;
  for (json const& swatch : swatchList) {
    uint32_t rgba = 0;
    if (!GetRgb(swatch, 3, rgba)) return DescriptionError(description, "a swatch is [r, g, b]");
    swatches.push_back(rgba);
  }
  LibraryPtr library;
  FacePtr face;
  for (json const& described : fonts) {
    st_Font font;
    font.m_Swatches = &swatches;
    int pixels = 0;
    if (!GetText(described, "name", font.m_Name) || !ValidFontName(font.m_Name) ||
        !described.contains("sets") || !described["sets"].is_array()) {
      return DescriptionError(description,
                              "a font needs a name of letters, digits and '_', and sets");
    }
    if (described.contains("colour") && !GetRgb(described["colour"], 4, font.m_Colour)) {
      return DescriptionError(description, font.m_Name + ": a colour is [r, g, b, a]");
    }
    if (described.contains("cell")) {
      json const& cell = described["cell"];
      if (!cell.is_array() || cell.size() != 2 || !cell[0].is_number_integer() ||
          !cell[1].is_number_integer() || cell[0].get<int64_t>() < 1 ||
          cell[0].get<int64_t>() > 256 || cell[1].get<int64_t>() < 1 ||
          cell[1].get<int64_t>() > 256) {
        return DescriptionError(description,
                                font.m_Name + ": a cell is [width, height], 1 to 256 each");
      }
      font.m_CellWidth = cell[0].get<int>();
      font.m_LineHeight = cell[1].get<int>();
    } else if (GetInt(described, "pixels", 4, 256, pixels)) {
      if (!face) {
        FT_Library made = nullptr;
        FT_Face opened = nullptr;
        if (FT_Init_FreeType(&made) != 0)
          return DescriptionError(description, "FreeType does not start");
        library.reset(made);
        if (sets.m_FontFile.empty() ||
            FT_New_Face(library.get(), sets.m_FontFile.c_str(), 0, &opened) != 0) {
          return DescriptionError(description,
                                  "cannot open the outline font \"" + sets.m_FontFile + "\"");
        }
        face.reset(opened);
      }
      if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixels)) != 0) {
        return DescriptionError(
            description, font.m_Name + ": the outline font has no size " + std::to_string(pixels));
      }
      font.m_Face = face.get();
      FT_Size_Metrics const& metrics = face->size->metrics;
      font.m_Ascender = static_cast<int>((metrics.ascender + 63) >> 6);
      font.m_LineHeight = font.m_Ascender - static_cast<int>(metrics.descender >> 6);
    } else {
      return DescriptionError(description,
                              font.m_Name + ": a font needs \"pixels\" (4 to 256) or \"cell\"");
    }
    for (json const& range : described["sets"]) {
      if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() ||
          !range[1].is_number_integer()) {
        return DescriptionError(description, font.m_Name + ": a set is [first, last]");
      }
      int64_t const first = range[0].get<int64_t>(), last = range[1].get<int64_t>();
      if (first < 0 || last > 0xFFFF || last < first || last - first >= kMaxSetCodes) {
        return DescriptionError(description,
                                font.m_Name + ": a set covers 1 to 4096 codes of 0 to 65535");
      }
      if (!WriteFontSet(description, sets, font, static_cast<int>(first), static_cast<int>(last)))
        return false;
    }
  }
  return true;
}

}  // namespace yarvo::tools::guidata
