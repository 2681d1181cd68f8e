// The font of the cameras' screen texts (developer overlays): one glyph sheet of the data pack,
// placed as the GUI's texture sets list it ("textures/hud/Sets.dat"). Read once, when the first
// text is drawn; without the set file or the sheet the texts are not drawn (one log line).
#pragma once

#include <array>
#include <vector>

#include "GLDevice.h"
#include "kernel/SmartPointer.h"

namespace yarvo::drawcore {
class i_Renderer3D;
class i_Texture;
}  // namespace yarvo::drawcore

namespace yarvo::platform::glrenderer {

class cl_ScreenFont {
 public:
  // The sheet, loaded through the renderer on first use; null when the font cannot be had.
  drawcore::i_Texture* GetSheet(drawcore::i_Renderer3D& renderer);
  // Appends the quads of `text` with its top left at (x, y): bytes are glyph codes, a line feed
  // starts the next line; a code the sheet lacks takes a space's width.
  void Layout(char const* text, int x, int y, std::vector<st_Quad>& quads) const;

 private:
  struct st_Glyph {
    bool m_Present = false;
    float m_Width = 0.0f, m_Height = 0.0f;
    float m_UV[4] = {};  // left, top, right, bottom
  };
  bool Load(drawcore::i_Renderer3D& renderer);

  bool m_Tried = false;
  cl_SmartPointer<drawcore::i_Texture> m_spSheet;
  std::array<st_Glyph, 256> m_Glyphs;
  float m_LineHeight = 0.0f;
};

}  // namespace yarvo::platform::glrenderer
