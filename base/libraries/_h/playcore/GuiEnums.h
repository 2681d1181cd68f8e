// Small enumerations shared by the GUI toolkit's elements, textures and layouts.
#pragma once

namespace yarvo::playcore {

// How an element's background texture is fitted to its rectangle.
enum EN_2DC_TEXTUREMODE : int {
  EN_TEXTUREMODE_STRETCH = 0,      // stretched over the rectangle
  EN_TEXTUREMODE_TEXTURESIZE = 1,  // the element takes the texture's width and height
  EN_TEXTUREMODE_REPEAT = 2,       // tiled at the texture's own size
  EN_TEXTUREMODE_KEEP = 3,         // only as an argument: keep the current mode
};

// Text alignment (0 to 4) and the directions of resolution scaling and status bars (5 to 7).
enum EN_2DC_ALIGNMENT : int {
  EN_ALIGN_LEFT = 0,
  EN_ALIGN_RIGHT = 1,
  EN_ALIGN_TOP = 2,
  EN_ALIGN_BOTTOM = 3,
  EN_ALIGN_CENTER = 4,
  EN_ALIGN_HORIZONTAL = 5,
  EN_ALIGN_VERTICAL = 6,
  EN_ALIGN_BOTH = 7,
};

// A button face's state, and the requests that move it. Held states are 0 to 2; 3 and 4 are
// requests only; 5 is what a face without a model answers. A request outside 0 to 4 resets.
enum EN_2DC_BUTTONSTATE : int {
  EN_BUTTON_RELEASED = 0,
  EN_BUTTON_PRESSED = 1,
  EN_BUTTON_CURSOROVER = 2,
  EN_BUTTON_MOVEIN = 3,
  EN_BUTTON_MOVEOUT = 4,
  EN_BUTTON_NOSTATE = 5,
};

}  // namespace yarvo::playcore
