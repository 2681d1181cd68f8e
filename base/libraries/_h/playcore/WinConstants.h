// The toolkit-wide constants of the GUI. The two colours marked writable are changed by the
// window manager (default colour key and delimiter colour); all others stay as they are.
#pragma once

#include "kernel/Root.h"
#include "playcore/GuiEnums.h"
#include "playcore/WinColor.h"

namespace yarvo::playcore {

class cl_WinConstants : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_WinConstants"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  static constexpr int DEFAULT_BORDER_WIDTH = 10;
  static constexpr int DEFAULT_BORDER_HEIGHT = 10;
  static constexpr int DEFAULT_MARGIN = 0;
  static constexpr int DEFAULT_TEXTURESET_DIMENSION = 256;
  static constexpr int DEFAULT_TEXTURESET_BYTE_PER_PIXEL = 4;
  static constexpr int DEFAULT_TEXTURESET_BORDER = 10;
  static constexpr int MAX_TEXTURESET_DIMENSION = 512;
  static constexpr int MAX_TEXTURESET_BYTE_PER_PIXEL = 4;
  static constexpr int MAX_ALPHA = 255;
  // Passed beside the colour key when a texture is loaded.
  static constexpr int NEIGHBOUR_ALPHA = 32;
  static constexpr int MAX_COLOR = 255;
  static constexpr int DEFAULT_INPUT_CURSOR_SIZE = 10;
  static constexpr EN_2DC_TEXTUREMODE INPUT_CURSOR_TEXTURE_MODE = EN_TEXTUREMODE_TEXTURESIZE;
  // The area at the lower-right corner of a window border that resizes the window.
  static constexpr int DEFAULT_RESIZE_AREA_SIZE = 15;
  static constexpr int DEFAULT_CHARACTER_WIDTH = 20;
  static constexpr int DEFAULT_CHARACTER_HEIGHT = 15;
  static constexpr int DEFAULT_FONT_LETTER_NUMBER = 256;
  // Seconds within which a second click makes a double click.
  static constexpr float DOUBLEKLICK_TIME = 0.5f;
  // Character codes a label draws in white instead of its font colour (both ends inclusive).
  static constexpr int SYMBOL_RANGE_BEGIN = 2000;
  static constexpr int SYMBOL_RANGE_END = 2255;

  static cl_WinColor DEFAULT_COLOR_KEY;  // writable
  static cl_WinColor const DEFAULT_COLOR;
  static cl_WinColor DEFAULT_DELIMITER_COLOR;  // writable
  // The delimiter argument that stands for no delimiter.
  static cl_WinColor const DEFAULT_NO_DELIMITER_COLOR;
  static cl_WinColor const DEFAULT_FONT_COLOR;

  static constexpr char const* DEFAULT_INPUT_CURSOR_TEXTURE = "Hud/Cursors/Cursor.tga";
  static constexpr char const* DEFAULT_FONT_SET = "sylfaen";
  // The sound channel of button and cursor sounds.
  static constexpr char const* GUI_SAMPLE_CHANNEL = "c2";
  // The folder of the texture-set file and the HUD textures.
  static constexpr char const* TEXTURESET_PATH = "textures/hud/";
};

}  // namespace yarvo::playcore
