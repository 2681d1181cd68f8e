// The screen texts' font: the glyph entries of one sheet of the GUI's texture sets, read with the
// texture manager's own reader of the set file.
#include "ScreenFont.h"

#include <algorithm>
#include <string>

#include "drawcore/RenderLog.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Texture.h"
#include "kernel/Ascii.h"
#include "playcore/TextureManager.h"
#include "playcore/WinConstants.h"
#include "services/FileSystem.h"

namespace yarvo::platform::glrenderer {

using drawcore::EN_RENDER_WARNING;
using drawcore::RenderLog;

namespace {
// A small font of the data pack, made by the GUI data tool: glyph i of the sheet is the picture
// "<sheet><i>".
constexpr char const* kSheet = "hud/fonts/sylfaensmall_10_0-255.png";
}  // namespace

// m_Tried is set before Load runs, so a failed attempt counts too: later calls return null at
// once, without reading the set file or logging again. Layout is const and loads nothing itself,
// so it appends quads only after this has returned a sheet.
drawcore::i_Texture* cl_ScreenFont::GetSheet(drawcore::i_Renderer3D& renderer) {
  if (!m_Tried) {
    m_Tried = true;
    // Layout looks at m_spSheet alone, so glyphs that a failed load had already filled in stay
    // unused.
    if (!Load(renderer)) m_spSheet = nullptr;
  }
  return m_spSheet.Get();
}

// The glyph boxes are filled in first and the texture is loaded last, because the sheet's file is
// known only through the set index that the glyphs share.
bool cl_ScreenFont::Load(drawcore::i_Renderer3D& renderer) {
  std::string const path = std::string(playcore::cl_WinConstants::TEXTURESET_PATH) +
                           playcore::cl_TextureManager::ms_SetFileName;
  std::vector<unsigned char> bytes;
  if (!services::cl_FileSystem::GetInstance()->ReadFile(path.c_str(), bytes)) {
    RenderLog(EN_RENDER_WARNING, "cl_GLRenderer: no %s; screen texts are not drawn", path.c_str());
    return false;
  }
  std::vector<playcore::cl_TextureManager::st_TextureSet> sets;
  playcore::cl_TextureManager::TextureMap entries;
  std::string error;
  if (!playcore::cl_TextureManager::ParseSetFile(bytes.data(), bytes.size(), sets, entries,
                                                 error)) {
    RenderLog(EN_RENDER_WARNING, "cl_GLRenderer: %s refused: %s; screen texts are not drawn",
              path.c_str(), error.c_str());
    return false;
  }
  // The key is the lower-case sheet name with the decimal code straight after it: code 65 looks up
  // "hud/fonts/sylfaensmall_10_0-255.png65".
  std::string const prefix = kernel::LowerAscii(kSheet);
  // Stays -1 until the first usable glyph picks the sheet. A later glyph from another set is left
  // absent, since its texture coordinates would be applied to the wrong picture.
  int sheetSet = -1;
  for (int code = 0; code < 256; ++code) {
    auto found = entries.find(prefix + std::to_string(code));
    if (found == entries.end()) continue;
    playcore::cl_TextureManager::st_TextureEntry const& entry = found->second;
    // Every glyph must come from the one sheet.
    if (entry.m_SetIndex < 0 || (sheetSet >= 0 && entry.m_SetIndex != sheetSet)) continue;
    sheetSet = entry.m_SetIndex;
    st_Glyph& glyph = m_Glyphs[static_cast<std::size_t>(code)];
    glyph.m_Present = true;
    glyph.m_Width = static_cast<float>(entry.m_Width);
    glyph.m_Height = static_cast<float>(entry.m_Height);
    glyph.m_UV[0] = entry.m_Left, glyph.m_UV[1] = entry.m_Top;
    glyph.m_UV[2] = entry.m_Right, glyph.m_UV[3] = entry.m_Bottom;
    // The tallest glyph sets the line step for the whole font: heights 9, 12 and 11 give 12.
    m_LineHeight = std::max(m_LineHeight, glyph.m_Height);
  }
  if (sheetSet < 0) {
    RenderLog(EN_RENDER_WARNING,
              "cl_GLRenderer: %s lists no glyph of %s; screen texts are not drawn", path.c_str(),
              kSheet);
    return false;
  }
  char const* file = sets[static_cast<std::size_t>(sheetSet)].m_File.GetBuffer();
  m_spSheet = renderer.LoadTexture(file, false);
  if (!m_spSheet) {
    RenderLog(EN_RENDER_WARNING,
              "cl_GLRenderer: the font sheet %s does not load; screen texts "
              "are not drawn",
              file);
    return false;
  }
  return true;
}

void cl_ScreenFont::Layout(char const* text, int x, int y, std::vector<st_Quad>& quads) const {
  if (!text || !m_spSheet) return;
  float const left = static_cast<float>(x);
  float penX = left, penY = static_cast<float>(y);
  // If the sheet has no glyph for the space, this width is 0 and an absent code does not move the
  // pen.
  st_Glyph const& space = m_Glyphs[' '];
  for (char const* c = text; *c; ++c) {
    // Plain char may be signed; without the cast, bytes from 128 up could become negative indices
    // into m_Glyphs.
    auto const code = static_cast<unsigned char>(*c);
    if (code == '\n') {
      penX = left;
      penY += m_LineHeight;
      continue;
    }
    st_Glyph const& glyph = m_Glyphs[code];
    if (!glyph.m_Present) {
      penX += space.m_Width;
      continue;
    }
    float const x0 = penX, y0 = penY, x1 = penX + glyph.m_Width, y1 = penY + glyph.m_Height;
    float const* uv = glyph.m_UV;
    // Corners and texture coordinates both run top left, top right, bottom right, bottom left. A 6
    // x 12 glyph at (10, 20) spans (10, 20) to (16, 32), and the next one starts at x = 16.
    quads.push_back(st_Quad{{x0, y0, x1, y0, x1, y1, x0, y1},
                            {uv[0], uv[1], uv[2], uv[1], uv[2], uv[3], uv[0], uv[3]},
                            {1, 1, 1, 1}});
    penX += glyph.m_Width;
  }
}

}  // namespace yarvo::platform::glrenderer
